// The form: loading of form sections, builders, binders, focus walk, clicks and text lines.
#include "model/Kel_MSK.h"

#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "base/Kel_FILE.h"
#include "base/Kel_REPORT.h"
#include "model/Kel_BIG.h"
#include "model/Kel_BOX.h"
#include "model/Kel_LDBO_TXT.h"
#include "base/Kel_Saturate.h"

namespace {

// Taken by Load when it gets a null or empty file name.
constexpr const char* kDefaultFormFile = "TXT.TSY";
constexpr const char* kFallbackFile = "SYS.TSY";

// The copy gets a variable of its own holding the value the source points to now.
void FreezeBinding(Kel_BOX0* copy, const Kel_BOX0* source) {
  const void* from = source->Bound();
  if (from == nullptr) {
    return;
  }
  const std::uint8_t code = source->DataType();
  // WithDataType turns the run-time code into a type, so the branches below are chosen at compile
  // time for that type. A false result leads to the Unbind at the end.
  const bool frozen = Kel_BOX0::WithDataType(code, [&](auto tag) {
    using T = typename decltype(tag)::Type;
    if constexpr (std::is_same_v<T, std::uint8_t>) {
      // A field owns no byte: the value lives on in a 16-bit variable.
      std::int32_t v = 0;
      source->GetInt(v);
      if (copy->BindNew(Kel_BOX0::kDataShort)) {
        copy->SetInt(v);
      }
      return true;
    } else if constexpr (Kel_BOX0::kOwnableType<T>) {
      if (!copy->BindNew(code)) {
        return false;
      }
      auto* to = static_cast<T*>(copy->Bound());
      const auto* value = static_cast<const T*>(from);
      if constexpr (std::is_same_v<T, Kel_BLC>) {
        to->Assign(value);
      } else if constexpr (std::is_same_v<T, Kel_BIG>) {
        // This type is copied by way of its text form; the position goes back to the start so that
        // the reading covers the whole text.
        Kel_BLC_STR text;
        value->WriteText(&text);
        text.SetPos(0);
        to->ReadText(&text);
      } else {
        *to = *value;
      }
      return true;
    } else {
      return false;
    }
  });
  if (!frozen) {
    // With no variable of its own the copy is left unbound, rather than pointing at a source
    // variable that may change or go away.
    copy->Unbind();
  }
}

}  // namespace

Kel_MSK::Kel_MSK() {
  SetNumberingMode(kNumberKeep);
}

Kel_MSK::~Kel_MSK() = default;

Kel_ELLI* Kel_MSK::NewElement() {
  auto* box = new (std::nothrow) Kel_BOX();
  if (box != nullptr) {
    box->Clear();
  }
  return box;
}

// An index out of range gives null, so callers may pass a selection of -1 or the index after the
// last box untested. An element that is not a Kel_BOX gives null as well.
Kel_BOX* Kel_MSK::BoxAt(std::int32_t i) {
  if (i < 0 || i >= Count()) {
    return nullptr;
  }
  return dynamic_cast<Kel_BOX*>(At(i));
}

// ---- loading

bool Kel_MSK::Load(const char* fileName, std::int16_t n) {
  Kel_FILE file;
  file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file.SetPath(fileName != nullptr && fileName[0] != '\0' ? fileName : kDefaultFormFile);
  return LoadFrom(&file, n);
}

void Kel_MSK::ReadFallback() {
  Kel_FILE file;
  file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file.SetPath(kFallbackFile);
  ReadSection(&file, kFallbackSection);
}

// False tells that the requested section was not read, even when the fallback then filled the
// form. The form is not emptied here, so the fields read are added to those it already has.
bool Kel_MSK::LoadFrom(Kel_FILE* file, std::int16_t n) {
  if (ReadSection(file, n) == ST_OK) {
    return true;
  }
  ReadFallback();
  return false;
}

// A file that cannot be located and one that cannot be loaded give the same code. A section whose
// first line is not a form line gives ST_NO_DATA instead.
std::int16_t Kel_MSK::ReadSection(Kel_FILE* file, std::int16_t n) {
  if (file == nullptr) {
    return ST_NO_PROGRAM;
  }
  if (!g_Cfg.LocateTextFile(file)) {
    return ST_NOT_FOUND;
  }
  Kel_BLC_ASC text;
  if (!text.LoadFile(file)) {
    return ST_NOT_FOUND;
  }
  return ReadSectionText(&text, n);
}

std::int16_t Kel_MSK::ReadSectionText(Kel_BLC_ASC* text, std::int16_t n) {
  // Lines count from 1; a smaller number would silently read from the first line.
  if (text == nullptr || n < 1) {
    return ST_NOT_FOUND;
  }
  text->SetPos(0);
  if (!text->GotoLine(n) || text->Pos() >= text->Length()) {
    return ST_NOT_FOUND;
  }
  Kel_BLC_STR line;
  bool any = false;
  while (text->Pos() < text->Length()) {
    // The result is kept until the line has been parsed, so a last line for which it is false
    // still adds its field.
    const bool ended = text->ReadLine(&line);
    // A section has no end mark of its own: the first line whose type lies outside the known range
    // ends it.
    if (!ParseFormLine(&line)) {
      break;
    }
    any = true;
    if (!ended) {
      break;
    }
  }
  return any ? ST_OK : ST_NO_DATA;
}

Kel_BOX* Kel_MSK::FieldAt(std::int32_t k) {
  // An index from the file beyond any real form would create that many fields.
  if (k < 0 || k >= kMaxIndex) {
    return nullptr;
  }
  return dynamic_cast<Kel_BOX*>(AtGrow(k));
}

// Searches by number, not by index, and takes the first match if a number occurs twice. With null
// the caller skips the line.
Kel_BOX* Kel_MSK::FieldNumbered(std::int32_t k) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box != nullptr && box->GetNumber() == k) {
      return box;
    }
  }
  return nullptr;
}

namespace {

// Which field a form line addresses by its k.
enum class Addressing : std::uint8_t {
  kNone,           // no field
  kIndex,          // field k, created with all before it; number k + 1
  kIndexNoNumber,  // field k, created with all before it
  kNumber,         // the field numbered k; none when no field has it
  kIndexOrAppend,  // k < 99 as kIndex, otherwise a new field whose number stays 0
  kAppend,         // a new field numbered k
};

// The reading steps of a form line, in the order they take the line's fields.
enum class Step : std::uint8_t {
  kEnd,
  kLayout,            // type word .. max
  kSkip,              // one character
  kTexts,             // label;unit;
  kUnitRest,          // the rest of the line is the unit text
  kLooks,             // graphic kind, marker bits, format kind
  kElementKeys,       // element class id, sub-element
  kFormatText,        // the whole record in its text form
  kKindFromDecimals,  // the older format kind in the decimals' top bits
  kUpgrade,           // the older layout of type word and colours
};

// A row names its steps in reading order. Places left open are zero, which is kEnd, so short rows
// end by themselves; the longest row has six steps and leaves one place for it.
struct LineKind {
  Addressing addressing;
  Step steps[7];
};

// Line types 20 .. 29.
constexpr LineKind kLineKinds[] = {
    {Addressing::kNone, {}},
    {Addressing::kIndex, {Step::kLayout, Step::kUpgrade}},
    {Addressing::kIndexNoNumber, {Step::kTexts}},
    {Addressing::kIndexNoNumber, {Step::kUnitRest}},
    {Addressing::kIndexNoNumber, {Step::kUnitRest}},
    {Addressing::kNumber, {Step::kTexts}},
    {Addressing::kIndexOrAppend,
     {Step::kLayout, Step::kSkip, Step::kTexts, Step::kKindFromDecimals, Step::kUpgrade}},
    {Addressing::kAppend, {Step::kLooks, Step::kLayout, Step::kSkip, Step::kTexts, Step::kUpgrade}},
    {Addressing::kAppend,
     {Step::kLayout, Step::kElementKeys, Step::kLooks, Step::kSkip, Step::kTexts, Step::kUpgrade}},
    {Addressing::kAppend, {Step::kFormatText}},
};

// The steps share the line's position, each reading step going on where the one before stopped.
// Changing a row's order in the table therefore changes which numbers land in which field.
void ReadStep(Step step, Kel_BOX* box, Kel_BLC* line) {
  Kel_MASKE& f = box->Format();
  auto readShort = [&] {
    // Numbers from the file are clamped, not wrapped: 40000 becomes 32767 here, and -1 becomes 0
    // in the unsigned reader below.
    return SaturateTo<std::int16_t>(static_cast<std::int64_t>(line->ReadInt()));
  };
  auto readUShort = [&] {
    return SaturateTo<std::uint16_t>(static_cast<std::int64_t>(line->ReadInt()));
  };
  switch (step) {
    case Step::kLayout:
      box->ReadLayout(line);
      break;
    case Step::kSkip:
      line->Skip(1);
      break;
    case Step::kTexts:
      box->ReadTexts(line);
      break;
    case Step::kUnitRest:
      box->ReadUnitRest(line);
      break;
    case Step::kLooks:
      f.graphicKind = readUShort();
      f.markerBits = readUShort();
      f.numberFormat = readShort();
      break;
    case Step::kElementKeys:
      f.classId = readShort();
      f.subElement = readShort();
      break;
    case Step::kFormatText:
      // The text form has access and colours as numbers of their own, so its row in the table has
      // no kUpgrade, which would replace access with the type word's bits.
      box->ReadFormatText(line);
      break;
    case Step::kKindFromDecimals:
      // Takes nothing from the line; it works on the decimals, so it has to follow kLayout.
      f.TakeFormatKindFromDecimals();
      break;
    case Step::kUpgrade:
      // Also works on what is already in the record, which is why it stands last in its rows.
      box->UpgradeFormat();
      break;
    case Step::kEnd:
      break;
  }
}

}  // namespace

// The addressing comes in as a plain byte because its enum lives in this source file's unnamed
// namespace, where the class declaration cannot name it.
Kel_BOX* Kel_MSK::AddressedField(std::uint8_t addressing, std::int32_t k) {
  switch (static_cast<Addressing>(addressing)) {
    case Addressing::kIndex:
    case Addressing::kIndexNoNumber:
      return FieldAt(k);
    case Addressing::kNumber:
      return FieldNumbered(k);
    case Addressing::kIndexOrAppend:
      if (k < 0) {
        return nullptr;
      }
      // With the limit at 99, index 12 addresses the thirteenth field, created if need be, while
      // 99 appends a new one.
      return k < kAppendIndex ? FieldAt(k) : AppendBox();
    case Addressing::kAppend:
      return AppendBox();
    case Addressing::kNone:
      break;
  }
  return nullptr;
}

// True means that the line belongs to the section, even if it addresses no field, so
// ReadSectionText reads on. False means a foreign line, and its position is put back to where it
// was.
bool Kel_MSK::ParseFormLine(Kel_BLC* line) {
  if (line == nullptr) {
    return false;
  }
  const std::int32_t start = line->Pos();
  const std::int32_t t = line->ReadInt();
  const std::int32_t k = line->ReadInt();
  // Wide, so that no line type from a file overflows the subtraction.
  const std::int64_t kind = static_cast<std::int64_t>(t) - m_firstLineType;
  if (kind < 0 || kind >= static_cast<std::int64_t>(std::size(kLineKinds))) {
    line->SetPos(start);
    return false;
  }
  line->Skip(1);
  const LineKind& lineKind = kLineKinds[kind];
  Kel_BOX* box = AddressedField(static_cast<std::uint8_t>(lineKind.addressing), k);
  // A reference to a missing field, or a failed creation, drops this one line and not the rest of
  // the section.
  if (box == nullptr) {
    return true;
  }
  if (lineKind.addressing == Addressing::kAppend) {
    // Appended fields take k as it stands, indexed ones k + 1: index 4 gets number 5, and a later
    // line that addresses by number finds it as 5.
    box->SetNumber(k);
  } else if (lineKind.addressing == Addressing::kIndex ||
             (lineKind.addressing == Addressing::kIndexOrAppend && k < kAppendIndex)) {
    box->SetNumber(k + 1);
  }
  for (Step step : lineKind.steps) {
    if (step == Step::kEnd) {
      break;
    }
    ReadStep(step, box, line);
  }
  // Label and unit are complete only after the last step. A reference whose key the table lacks
  // stays in the text as written, so the table should be loaded before the forms.
  g_TextTable.ResolveInField(box);
  return true;
}

// ---- building

Kel_BOX* Kel_MSK::AppendBox() {
  Kel_ELLI* e = AppendNew();
  return e != nullptr ? dynamic_cast<Kel_BOX*>(e) : nullptr;
}

Kel_BOX* Kel_MSK::AddTextBox(const char* text, std::int16_t column, std::int16_t row,
                             std::int16_t font, std::int16_t textColor, std::int16_t background) {
  if (text == nullptr) {
    return nullptr;
  }
  Kel_BOX* box = AppendBox();
  if (box == nullptr) {
    return nullptr;
  }
  Kel_MASKE& f = box->Format();
  f.typeWord = Kel_BOX0::kShowStatic;
  f.column = column;
  f.row = row;
  f.font = font;
  f.textColor = textColor;
  // Text colour 0 on background 0 would put equal colours on each other, so that pair gets
  // background 7; other pairs are kept.
  f.background = (textColor == 0 && background == 0) ? 7 : background;
  box->SetUnitTextFit(text);
  return box;
}

// The last three parameters run background, text colour, font, the reverse of AddTextBox. They
// share one type, so the compiler does not notice a mix-up.
bool Kel_MSK::AddValueBox(const char* text, std::int16_t column, std::int16_t row,
                          std::int16_t background, std::int16_t textColor, std::int16_t font) {
  if (text == nullptr) {
    return false;
  }
  Kel_BOX* box = AppendBox();
  if (box == nullptr) {
    return false;
  }
  Kel_MASKE& f = box->Format();
  f.typeWord = Kel_BOX0::kShowTextOrReal;
  f.column = column;
  f.row = row;
  f.background = background;
  f.textColor = textColor;
  f.font = font;
  box->SetUnitTextFit(text);
  return true;
}

// Appends a copy of each box of the source, moved by dx and dy. A form cannot be appended to
// itself, since the list would grow while it is being walked. When a copy fails, those made before
// it stay in the form.
bool Kel_MSK::AppendCopies(Kel_MSK* source, std::int16_t dx, std::int16_t dy, bool freeze) {
  if (source == nullptr || source == this) {
    return false;
  }
  const std::int32_t n = source->Count();
  for (std::int32_t i = 0; i < n; ++i) {
    Kel_BOX* original = source->BoxAt(i);
    if (original == nullptr) {
      continue;
    }
    auto* copy = dynamic_cast<Kel_BOX*>(AppendCopyOf(original));
    if (copy == nullptr) {
      return false;
    }
    copy->Format().column = static_cast<std::int16_t>(copy->Format().column + dx);
    copy->Format().row = static_cast<std::int16_t>(copy->Format().row + dy);
    if (freeze) {
      // Done per copy while the original is at hand, because the value is read through the
      // original's binding.
      FreezeBinding(copy, original);
    }
  }
  return true;
}

bool Kel_MSK::AppendBoxesShifted(Kel_MSK* source, std::int16_t dx, std::int16_t dy) {
  return AppendCopies(source, dx, dy, false);
}

bool Kel_MSK::AppendBoxesFrozen(Kel_MSK* source, std::int16_t dx, std::int16_t dy) {
  return AppendCopies(source, dx, dy, true);
}

// Boxes in row 1 stay where they are. After a call with row 1 every box is there, and later calls
// move none of them.
void Kel_MSK::MoveToLine(std::int16_t row) {
  if (row < 1) {
    return;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box != nullptr && box->GetRow() != 1) {
      box->SetRow(row);
    }
  }
}

void Kel_MSK::MakeLabelRow(std::int16_t dx, std::int16_t row) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_BOX* box = BoxAt(i)) {
      box->MakeLabelText(dx, row);
    }
  }
}

void Kel_MSK::MakeUnitRow(std::int16_t dx, std::int16_t row) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_BOX* box = BoxAt(i)) {
      box->MakeUnitText(dx, row);
    }
  }
}

void Kel_MSK::MoveToRow(std::int16_t dx, std::int16_t row) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_BOX* box = BoxAt(i)) {
      // The qualified name calls the base class version directly, passing by whatever Kel_BOX
      // declares under that name.
      box->Kel_BOX0::MoveToRow(dx, row);
    }
  }
}

// ---- binding

bool Kel_MSK::FindNextFieldId(std::int16_t id) {
  const std::int32_t from = CursorIndex();
  // The scan flag tells whether the cursor's box was already looked at. The first search includes
  // that box and later ones start one further on: with ids 3, 5, 3 the calls for 3 stop at index
  // 0, then 2, then fail.
  if (ScanFlag() && !Next()) {
    return false;
  }
  SetScanFlag(true);
  for (std::int32_t i = CursorIndex(); i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box != nullptr && box->GetFieldId() == id) {
      Seek(i);
      return true;
    }
  }
  // A miss puts the cursor back, so it stays on the last hit.
  Seek(from);
  return false;
}

bool Kel_MSK::BindStringById(std::int16_t id, Kel_BLC* string) {
  Rewind();
  bool any = false;
  while (FindNextFieldId(id)) {
    // The bind call stands left of the || so that it runs for every hit; the other way round,
    // binding would stop after the first success.
    any = BoxAt(CursorIndex())->BindString(string) || any;
  }
  return any;
}

// Gives the number of boxes that took the variable, where BindStringById tells only whether there
// was one.
std::int32_t Kel_MSK::BindShortById(std::int16_t* variable, std::int16_t id) {
  Rewind();
  std::int32_t n = 0;
  while (FindNextFieldId(id)) {
    if (BoxAt(CursorIndex())->BindShort(variable)) {
      ++n;
    }
  }
  return n;
}

bool Kel_MSK::BindLongByKeys(std::int32_t* variable, std::int16_t classId, std::int16_t subElement,
                             std::int16_t fieldId) {
  bool any = false;
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box == nullptr) {
      continue;
    }
    const Kel_MASKE& f = box->Format();
    // A key of 0 matches anything: (0, 0, 5) binds every box with field id 5, and three zeros try
    // every box in the form.
    if ((classId != 0 && f.classId != classId) || (subElement != 0 && f.subElement != subElement) ||
        (fieldId != 0 && f.fieldId != fieldId)) {
      continue;
    }
    any = box->BindLong(variable) || any;
  }
  return any;
}

void Kel_MSK::BindOnlyValueField(const Kel_BOX0* source) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box == nullptr) {
      continue;
    }
    // Boxes with field id 1 take over the source's binding and the others lose theirs. A null
    // source therefore unbinds the whole form.
    if (box->GetFieldId() == 1 && source != nullptr) {
      box->CopyBinding(source);
    } else {
      box->Unbind();
    }
  }
}

// Row 0 stands for every row. Boxes without a positive field id keep their binding.
void Kel_MSK::UnbindRow(std::int16_t row) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box != nullptr && box->GetFieldId() > 0 && (row == 0 || box->GetRow() == row)) {
      box->Unbind();
    }
  }
}

void Kel_MSK::UpdateEditable(std::int16_t fieldId) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    // A field id below 1 addresses every box.
    if (box != nullptr && (fieldId < 1 || box->GetFieldId() == fieldId)) {
      box->SetEditable(true);
    }
  }
}

// The result is the extension's own reference count, not the number of boxes matched here. An id
// of 0 or less attaches it to every box.
std::int16_t Kel_MSK::AttachExtension(Kel_BEX* extension, std::int16_t fieldId) {
  if (extension == nullptr || Count() == 0) {
    return 0;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box != nullptr && (fieldId <= 0 || box->GetFieldId() == fieldId)) {
      box->SetExtension(extension);
    }
  }
  return extension->RefCount();
}

// ---- focus

Kel_BOX* Kel_MSK::SelectedBox() {
  return BoxAt(SelectedIndex());
}

// Moves the cursor but not the selection; the caller turns the hit into a selection with
// SelectCursor. The cursor's own box is not tried.
bool Kel_MSK::NextFocusable() {
  const std::int32_t from = CursorIndex();
  for (std::int32_t i = from + 1; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box != nullptr && box->CanTakeFocus(FocusMode(), true)) {
      Seek(i);
      return true;
    }
  }
  Seek(from);
  return false;
}

Kel_BOX* Kel_MSK::SelectNextFocusable() {
  if (SelectedIndex() < 0) {
    return nullptr;
  }
  // The search runs from the cursor, which may stand elsewhere after a scan, so it is first set on
  // the selection.
  Seek(SelectedIndex());
  if (!NextFocusable()) {
    return nullptr;
  }
  SelectCursor();
  return BoxAt(CursorIndex());
}

// Unlike the forward step, this returns the box already selected when nothing before it can take
// the focus. With boxes 1 and 2 focusable and box 0 not, going back from 2 gives 1, from 1 gives 1
// again, and from 0 gives null.
Kel_BOX* Kel_MSK::SelectPrevFocusable() {
  const std::int32_t selected = SelectedIndex();
  if (selected <= 0) {
    return nullptr;
  }
  for (std::int32_t i = selected - 1; i >= 0; --i) {
    Kel_BOX* box = BoxAt(i);
    if (box != nullptr && box->CanTakeFocus(FocusMode(), true)) {
      Select(i);
      return box;
    }
  }
  return BoxAt(selected);
}

// Looks forward from the selection and does not wrap, so null is possible although an earlier box
// could take the focus.
Kel_BOX* Kel_MSK::FocusSelectedOrNext() {
  Kel_BOX* box = SelectedBox();
  if (box != nullptr && box->CanTakeFocus(FocusMode(), true)) {
    return box;
  }
  return SelectNextFocusable();
}

// The selection may end up on a box after i when box i cannot take the focus.
bool Kel_MSK::SelectFocusable(std::int32_t i) {
  Select(i);
  return FocusSelectedOrNext() != nullptr;
}

// ---- mouse

std::int16_t Kel_MSK::HitTest(std::int16_t column, std::int16_t row) {
  // Runs from the end because later boxes are drawn over earlier ones; where two overlap, the one
  // on top gets the click.
  for (std::int32_t i = Count() - 1; i >= 0; --i) {
    Kel_BOX* box = BoxAt(i);
    if (box == nullptr) {
      continue;
    }
    const std::int16_t code = box->HandleKey(column, row);
    if (code != 0) {
      Select(i);
      return code;
    }
  }
  return 0;
}

// Searches in list order, the opposite of HitTest. Hits on a label or unit are passed over, so a
// box further on whose value covers the same cell can still answer.
std::int16_t Kel_MSK::ClickFirst(std::int16_t column, std::int16_t row) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box == nullptr) {
      continue;
    }
    const std::int16_t code = box->FormHit(column, row);
    if (code == 0 || code == KEY_HIT_LABEL || code == KEY_HIT_UNIT) {
      continue;
    }
    Select(i);
    if (code == KEY_HIT_VALUE) {
      // When the next box's value covers the same point, that box is selected instead: of boxes 4
      // and 5 on one cell, 5 wins. Just the direct neighbour is tried, and after the last box
      // BoxAt gives null.
      Kel_BOX* next = BoxAt(i + 1);
      if (next != nullptr && next->FormHit(column, row) == KEY_HIT_VALUE) {
        Select(i + 1);
      }
    }
    return code;
  }
  return 0;
}

// ---- extent and drawing

bool Kel_MSK::GetExtent(RECT* out) {
  if (out == nullptr) {
    return false;
  }
  *out = RECT{0, 0, 0, 0};
  bool any = false;
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box == nullptr) {
      continue;
    }
    RECT r{};
    box->FullRect(&r);
    // The first box sets the rectangle as a whole. Extending the zero rectangle instead would
    // stretch the extent to the origin.
    if (!any) {
      *out = r;
      any = true;
    } else {
      box->ExtendRect(out, r);
    }
  }
  return any;
}

// Works out the draw rule for the form's group mask and stores the outcome in the field before it
// is drawn. False means blocked, and DrawRange then leaves the field out.
bool Kel_MSK::PrepareForDraw(Kel_BOX0* field) {
  if (field == nullptr) {
    return false;
  }
  const Kel_BOX0::AccessEffect e = field->Access(Kel_BOX0::kAccessRuleDraw, m_groupMask);
  field->SetHighlight(e.highlight);
  field->SetInputBlocked(e.blocked);
  return !e.blocked;
}

void Kel_MSK::DrawBoxes(std::int16_t row, Kel_DC* dc, bool focus) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_BOX* box = BoxAt(i)) {
      box->Draw(row, dc, focus);
    }
  }
}

void Kel_MSK::FitDc(Kel_DC* dc) {
  if (dc == nullptr) {
    return;
  }
  RECT r{};
  GetExtent(&r);
  // Takes the right and bottom edges, not width and height, because boxes are placed from the
  // grid's origin: a form from column 10 to 40 needs 40 columns.
  dc->SetCells(static_cast<std::int16_t>(r.right), r.bottom);
}

void Kel_MSK::DrawRange(Kel_DC* dc, std::int16_t fromRow, std::int16_t toRow) {
  if (dc == nullptr) {
    return;
  }
  FitDc(dc);
  dc->Transparent();
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box == nullptr || !InRows(box, fromRow, toRow) || !PrepareForDraw(box)) {
      continue;
    }
    const std::int16_t type = box->DisplayType();
    // The background goes down before the box, whose text is drawn transparently over it. Boxes
    // without a type or field id, and those with a look of their own, get none here.
    if (type != 0 && type != Kel_BOX0::kShowBlockByte && type != Kel_BOX0::kShowElement &&
        box->GetFieldId() != 0 && (box->Format().access & Kel_BOX0::kAccessOwnLook) == 0) {
      box->DrawBackground(dc);
    }
    box->Draw(0, dc, true);
  }
}

// Draws the form whole, without the sizing, row limits and access check of DrawRange.
void Kel_MSK::DrawAll(Kel_DC* dc) {
  if (dc == nullptr) {
    return;
  }
  dc->Transparent();
  DrawBoxes(0, dc, true);
}

void Kel_MSK::DrawPage(Kel_DC* dc, bool frames) {
  constexpr std::uint16_t kPageMark = 12;
  if (dc == nullptr) {
    return;
  }
  dc->Opaque();
  // In list order: each page mark ends its page before the boxes after it are drawn, so
  // every box lands on its own page.
  std::int16_t shift = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box == nullptr) {
      continue;
    }
    const Kel_MASKE& f = box->Format();
    // A page mark starts the new page before it is drawn itself. The shift is replaced, not added
    // up, since rows count through the whole form: after a mark in row 50 the shift is 52, and a
    // box in row 53 lands in row 1.
    if (f.typeWord == Kel_BOX0::kShowPageHeader && f.graphicKind == kPageMark) {
      dc->NewPage(f.numberFormat);
      shift = static_cast<std::int16_t>(f.row + 2);
    } else if (frames && f.fieldId != 0 && f.typeWord != 0 &&
               f.typeWord != Kel_BOX0::kShowBlockByte) {
      box->DrawBackground(dc);
    }
    box->Draw(static_cast<std::int16_t>(box->GetRow() - shift), dc, true);
  }
}

void Kel_MSK::PrintToReport() {
  Kel_REPORT* report = g_Report;
  RECT extent{};
  if (report == nullptr || !GetExtent(&extent)) {
    return;
  }
  if (report->Line() - extent.top + extent.bottom > report->LinesPerPage()) {
    report->NewPage();
  }
  // Both offsets are worked out after the possible page change, as that moves the current line.
  const std::int32_t dx = report->LeftColumn() - extent.left;
  const std::int32_t dy = report->Line() - extent.top + 1;
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_BOX* box = BoxAt(i)) {
      box->PrintToPage(static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy));
    }
  }
  report->GoToLine(dy + extent.bottom + 1);
}

// ---- text lines

bool Kel_MSK::InRows(const Kel_BOX0* field, std::int16_t fromRow, std::int16_t toRow) const {
  const std::int16_t r = field->GetRow();
  // A limit of 0 is open on its side: (3, 0) takes row 3 and below, (0, 0) takes every row.
  return (fromRow == 0 || r >= fromRow) && (toRow == 0 || r <= toRow);
}

void Kel_MSK::WriteRowText(Kel_BLC* line, std::int16_t fromRow, std::int16_t toRow) {
  if (line == nullptr) {
    return;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box == nullptr || !InRows(box, fromRow, toRow)) {
      continue;
    }
    // The block state depends on the form's group mask, so it is brought up to date before being
    // asked for.
    box->UpdateInputBlock(m_groupMask);
    if (box->IsInputBlocked()) {
      // A blocked value is left out but its place is still padded, so that the values after it
      // keep their columns.
      box->PadLineTo(line);
    } else {
      box->WriteValueExt(line);
    }
  }
}

// Labels are written without the access check of WriteRowText, so a blocked field still shows its
// label.
void Kel_MSK::WriteLabelsToLine(Kel_BLC* line, std::int16_t fromRow, std::int16_t toRow) {
  if (line == nullptr) {
    return;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_BOX* box = BoxAt(i);
    if (box != nullptr && InRows(box, fromRow, toRow)) {
      box->WriteLabelToLine(line);
    }
  }
}
