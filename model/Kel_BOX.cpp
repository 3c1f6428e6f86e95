// Box kinds and box extensions.
#include "model/Kel_BOX.h"

#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "base/Kel_FILE.h"

// ---- Kel_BEX: the plain field's faces, called past the field's own slots

Kel_BEX::~Kel_BEX() = default;

// True when the last counted reference goes, and also when none was ever taken, so an extension
// that was never attached may be deleted by its holder.
bool Kel_BEX::Release() {
  if (m_refs < 1) {
    return true;
  }
  --m_refs;
  return m_refs < 1;
}

// The qualified call goes past virtual dispatch. A plain call would land in
// Kel_BOX::WriteValueToLine(), which hands the work to this extension again and would never end.
// The other faces below are written the same way for the same reason.
bool Kel_BEX::WriteValueToLine(Kel_BOX* field, Kel_BLC* line, std::int16_t row) {
  return field != nullptr && field->Kel_BOX0::WriteValueToLine(line, row);
}

void Kel_BEX::Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus) {
  if (field != nullptr) {
    field->Kel_BOX0::Draw(row, dc, focus);
  }
}

bool Kel_BEX::PrintToPage(Kel_BOX* field, std::int16_t columnOffset, std::int16_t rowOffset) {
  return field != nullptr && field->Kel_BOX0::PrintToPage(columnOffset, rowOffset);
}

void Kel_BEX::FullRect(Kel_BOX* field, RECT* out) {
  if (field != nullptr) {
    field->Kel_BOX0::FullRect(out);
  }
}

std::int16_t Kel_BEX::HandleKey(Kel_BOX* field, std::int16_t column, std::int16_t row) {
  return field != nullptr ? field->Kel_BOX0::HandleKey(column, row) : 0;
}

bool Kel_BEX::CursorPos(Kel_BOX* field, std::int16_t& column, std::int16_t& row) {
  return field != nullptr && field->Kel_BOX0::CursorPos(column, row);
}

// ---- Kel_BOX

Kel_BOX::~Kel_BOX() {
  // Gives back this field's reference; the extension is deleted here if no other field holds one.
  SetExtension(nullptr);
}

// Extensions are shared by count, and the field that drops the last reference deletes the object.
// Setting the extension already held takes its count from 1 to 2 and back to 1; releasing first
// would delete the object that is about to be stored.
bool Kel_BOX::SetExtension(Kel_BEX* extension) {
  if (extension != nullptr) {
    extension->AddRef();
  }
  if (m_extension != nullptr && m_extension->Release()) {
    delete m_extension;
  }
  m_extension = extension;
  return extension != nullptr;
}

// Names are loaded at the first draw or line output, when the format is known. If the file cannot
// be read the extension stays attached, so later draws do not try again, and without an entry the
// plain number is shown.
void Kel_BOX::EnsureNameExtension() {
  if (DisplayType() == kShowName && m_extension == nullptr) {
    MakeNameExtension();
  }
}

bool Kel_BOX::MakeNameExtension() {
  if (m_extension == nullptr) {
    auto* made = new (std::nothrow) Kel_BEX_NAME();
    if (made == nullptr) {
      return false;
    }
    SetExtension(made);
  }
  // A field that already carries another kind of extension keeps it, and the call returns false.
  auto* names = dynamic_cast<Kel_BEX_NAME*>(m_extension);
  return names != nullptr && names->ReadNames(this);
}

bool Kel_BOX::WriteValueToLine(Kel_BLC* line, std::int16_t row) {
  EnsureNameExtension();
  if (m_extension != nullptr) {
    return m_extension->WriteValueToLine(this, line, row);
  }
  return Kel_BOX0::WriteValueToLine(line, row);
}

bool Kel_BOX::WriteValueExt(Kel_BLC* line) {
  return WriteValueToLine(line, 0);
}

std::int16_t Kel_BOX::HandleKey(std::int16_t column, std::int16_t row) {
  if (m_extension != nullptr) {
    return m_extension->HandleKey(this, column, row);
  }
  return Kel_BOX0::HandleKey(column, row);
}

void Kel_BOX::FullRect(RECT* out) {
  if (m_extension != nullptr) {
    m_extension->FullRect(this, out);
    return;
  }
  Kel_BOX0::FullRect(out);
}

bool Kel_BOX::PrintToPage(std::int16_t columnOffset, std::int16_t rowOffset) {
  if (m_extension != nullptr) {
    return m_extension->PrintToPage(this, columnOffset, rowOffset);
  }
  return Kel_BOX0::PrintToPage(columnOffset, rowOffset);
}

bool Kel_BOX::CursorPos(std::int16_t& column, std::int16_t& row) {
  if (m_extension != nullptr) {
    return m_extension->CursorPos(this, column, row);
  }
  return Kel_BOX0::CursorPos(column, row);
}

void Kel_BOX::Draw(std::int16_t row, Kel_DC* dc, bool focus) {
  EnsureNameExtension();
  if (m_extension != nullptr) {
    m_extension->Draw(this, row, dc, focus);
    return;
  }
  Kel_BOX0::Draw(row, dc, focus);
}

// Pads from the line's current position to the end of the field. For column 10, a width of 5 and
// position 8 the count is 10 + 5 - 1 - 8 = 6, which ends at position 14. A line that is already
// that far is left alone and still counts as success; a row above 0 must be the field's own.
bool Kel_BOX::PadLine(Kel_BLC* line, std::int16_t row) {
  if (line == nullptr || (row > 0 && row != m_format.row)) {
    return false;
  }
  const std::int32_t w =
      m_format.valueWidth < LabelWidth() ? m_format.valueWidth : m_format.LabelWidth();
  const std::int32_t count = m_format.column + w - 1 - line->Pos();
  if (count >= 1) {
    line->PutChars(' ', count);
    // The blanks only count as part of the line once its length reaches the new position.
    line->ExtendLenToPos();
  }
  return true;
}

// The array and its strings stay the caller's and must live as long as the binding. A negative
// count is taken as 0, and a null array leaves the former binding in place.
bool Kel_BOX::BindStringArray(Kel_BLC_STR** array, std::int16_t count) {
  if (array == nullptr) {
    return false;
  }
  m_stringCount = count > 0 ? count : 0;
  m_format.decimals = m_stringCount;
  return Bind(kDataStringArray, array);
}

Kel_BLC_STR* const* Kel_BOX::StringArray() const {
  // Only a binding of the array kind is read as one.
  return m_dataType == kDataStringArray ? static_cast<Kel_BLC_STR* const*>(m_bound) : nullptr;
}

// ---- Kel_BOX_TXT, Kel_BOX_ELLI

Kel_BOX_TXT::Kel_BOX_TXT() {
  m_flags = 2;
}

Kel_BOX_TXT::~Kel_BOX_TXT() = default;

bool Kel_BOX_TXT::PrintToPage(std::int16_t, std::int16_t) {
  return false;
}

bool Kel_BOX_TXT::RowText(std::int16_t i, Kel_BLC* out) const {
  Kel_BLC_STR* const* array = StringArray();
  if (out == nullptr || array == nullptr || i < 0 || i >= StringCount() || array[i] == nullptr) {
    return false;
  }
  out->Assign(array[i]);
  // A negative value width means uncut; a width of 0 gives an empty text.
  if (m_format.valueWidth >= 0) {
    out->Truncate(m_format.valueWidth);
  }
  out->Terminate(0);
  return true;
}

void Kel_BOX_TXT::Draw(std::int16_t row, Kel_DC* dc, bool) {
  if (!DrawnRow(dc, row)) {
    return;
  }
  dc->Transparent();
  Kel_BLC_STR text;
  for (std::int16_t i = 0; i < StringCount(); ++i) {
    if (RowText(i, &text)) {
      // String i goes i rows below the first; a missing string leaves its row free instead of
      // moving the later ones up.
      dc->TextAtCell(&text, m_format.column, row + i);
    }
  }
}

void Kel_BOX_ELLI::Draw(std::int16_t row, Kel_DC* dc, bool focus) {
  if (dc == nullptr || (m_format.typeWord & Kel_MASKE::kNeverDrawn) != 0 || IsInputBlocked()) {
    return;
  }
  if (m_dataType == kDataElement && m_bound != nullptr) {
    // The cast relies on kDataElement being bound with a Kel_ELLI pointer, as SetElement() does.
    // Row 0 stands for the field's own row.
    static_cast<Kel_ELLI*>(m_bound)->DrawLine(this, row != 0 ? row : m_format.row, dc, focus);
  }
}

Kel_BOX_ELLI::~Kel_BOX_ELLI() = default;

bool Kel_BOX_ELLI::SetElement(Kel_ELLI* element) {
  if (element == nullptr) {
    return false;
  }
  return Bind(kDataElement, element);
}

// ---- Kel_BEX_DUMP

Kel_BEX_DUMP::~Kel_BEX_DUMP() = default;

// Guards the casts to Kel_BLC in this class: only a bound block shown byte by byte is treated as a
// grid, and any other field gets the plain behaviour of Kel_BEX.
bool Kel_BEX_DUMP::Applies(const Kel_BOX* field) {
  return field != nullptr && field->DisplayType() == Kel_BOX0::kShowBlockByte &&
         field->DataType() == Kel_BOX0::kDataBlock && field->Bound() != nullptr;
}

std::int32_t Kel_BEX_DUMP::CellsPerRow(const Kel_BOX* field) {
  const double max = field->Format().max;
  // Saturated, so a huge or odd maximum from a file stays a sane count.
  if (!(max >= 1.0)) {
    // The negated test also catches a maximum that is not a number. The count is therefore at
    // least 1, and the divisions by it cannot fail.
    return 1;
  }
  return max > 4096.0 ? 4096 : static_cast<std::int32_t>(max);
}

// The unit width serves as the gap between cells: 3 digits and a unit width of 1 give cells 4
// columns apart.
std::int32_t Kel_BEX_DUMP::CellWidth(const Kel_BOX* field) {
  return static_cast<std::int32_t>(field->Format().valueWidth) + field->Format().unitWidth;
}

// The block's mark is the selected byte, and the position follows from it. With 16 cells per row,
// cells 4 wide and the field at column 5, row 3, mark 18 gives column 5 + 2 * 4 = 13 and row 3 + 1
// = 4. A negative mark counts as byte 0.
bool Kel_BEX_DUMP::CursorPos(Kel_BOX* field, std::int16_t& column, std::int16_t& row) {
  if (!Applies(field)) {
    return Kel_BEX::CursorPos(field, column, row);
  }
  const auto* block = static_cast<const Kel_BLC*>(field->Bound());
  const std::int32_t i = block->Mark() > 0 ? block->Mark() : 0;
  const std::int32_t n = CellsPerRow(field);
  column = static_cast<std::int16_t>(field->Format().column + (i % n) * CellWidth(field));
  row = static_cast<std::int16_t>(field->Format().row + i / n);
  return true;
}

void Kel_BEX_DUMP::FullRect(Kel_BOX* field, RECT* out) {
  if (!Applies(field) || out == nullptr) {
    Kel_BEX::FullRect(field, out);
    return;
  }
  const auto* block = static_cast<const Kel_BLC*>(field->Bound());
  const std::int32_t n = CellsPerRow(field);
  out->left = field->Format().column;
  out->top = field->Format().row;
  out->right = field->Format().column + n * CellWidth(field);
  // The bottom row is included in the rectangle: 40 bytes in rows of 16 end two rows below the
  // top.
  out->bottom = field->Format().row + block->Length() / n;
}

// The inverse of CursorPos(): a hit at column 13, row 4 of the grid described there gives (4 - 3)
// * 16 + 8 / 4 = 18. The mark set here selects the byte that the field's FormatValue() and
// ParseValue() work on.
std::int16_t Kel_BEX_DUMP::HandleKey(Kel_BOX* field, std::int16_t column, std::int16_t row) {
  if (!Applies(field)) {
    return Kel_BEX::HandleKey(field, column, row);
  }
  RECT r{};
  FullRect(field, &r);
  if (column < r.left || column > r.right || row < r.top || row > r.bottom) {
    return 0;
  }
  const std::int32_t c = CellWidth(field);
  // Cells one column wide or less are counted by column, which also avoids a division by 0.
  const std::int32_t across = c > 1 ? (column - r.left) / c : column - r.left;
  auto* block = static_cast<Kel_BLC*>(field->Bound());
  block->SetMark((row - r.top) * CellsPerRow(field) + across);
  return KEY_HIT_VALUE;
}

void Kel_BEX_DUMP::Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus) {
  if (!Applies(field)) {
    Kel_BEX::Draw(field, row, dc, focus);
    return;
  }
  if (dc == nullptr) {
    return;
  }
  auto* block = static_cast<Kel_BLC*>(field->Bound());
  const std::int32_t mark = block->Mark();
  Kel_BLC_STR text;
  for (std::int32_t i = 0; i < block->Length(); ++i) {
    // The mark doubles as the loop's cursor, because CursorPos() and FormatValue() both find their
    // byte through it. The user's selection is saved before the loop and put back after it.
    block->SetMark(i);
    std::int16_t column = 0;
    std::int16_t cellRow = 0;
    CursorPos(field, column, cellRow);
    if (dc->IsRowInRange(cellRow)) {
      text.Clear();
      field->FormatValue(&text);
      dc->TextAtCell(&text, column, cellRow);
    }
  }
  block->SetMark(mark);
}

bool Kel_BEX_DUMP::PrintToPage(Kel_BOX* field, std::int16_t columnOffset, std::int16_t rowOffset) {
  if (!Applies(field)) {
    return Kel_BEX::PrintToPage(field, columnOffset, rowOffset);
  }
  return false;
}

// ---- name list and name extension

Kel_ELLI_NAME::~Kel_ELLI_NAME() = default;

void Kel_ELLI_NAME::Clear() {
  Kel_ELLI::Clear();
  m_name.Clear();
  m_text.Clear();
}

Kel_OLLI_NAME::~Kel_OLLI_NAME() = default;

Kel_ELLI* Kel_OLLI_NAME::NewElement() {
  auto* e = new (std::nothrow) Kel_ELLI_NAME();
  if (e != nullptr) {
    e->Clear();
  }
  return e;
}

// The tag is checked before an entry is appended, so a refused line leaves the list unchanged. A
// line with n = 3 makes entry 4, which EntryFor() finds for the value 3.
bool Kel_OLLI_NAME::ReadNameLine(Kel_BLC* line) {
  if (line == nullptr) {
    return false;
  }
  line->SetPos(0);
  std::int32_t tag = 0;
  if (!line->TryReadInt(tag) || tag != 11) {
    return false;
  }
  auto* entry = dynamic_cast<Kel_ELLI_NAME*>(AppendNew());
  if (entry == nullptr) {
    return false;
  }
  const std::int32_t n = line->ReadInt();
  // The largest int is kept as it is, since adding 1 would overflow.
  entry->SetNumber(n < 0x7FFFFFFF ? n + 1 : n);
  line->Skip(1);
  line->ReadUntil(&entry->Name(), ';');
  line->Skip(1);
  line->ReadUntil(&entry->Text(), ';');
  entry->Name().Terminate(0);
  entry->Text().Terminate(0);
  return true;
}

Kel_BEX_NAME::~Kel_BEX_NAME() = default;

// The unit text names the file and the decimals give the line where this field's list starts, so
// one file can hold several lists. Reading ends at the first line ReadNameLine() refuses; the
// result is true once at least one entry was read.
bool Kel_BEX_NAME::ReadNames(Kel_BOX* field) {
  const Kel_BLC_STR* unit = field != nullptr ? field->Format().unit : nullptr;
  if (unit == nullptr || unit->Length() == 0) {
    return false;
  }
  Kel_FILE file;
  file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file.SetPath(unit->Text());
  if (!g_Cfg.LocateTextFile(&file)) {
    return false;
  }
  Kel_BLC_ASC text;
  if (!text.LoadFile(&file)) {
    return false;
  }
  text.SetPos(0);
  if (field->Format().decimals < 1 || !text.GotoLine(field->Format().decimals)) {
    return false;
  }
  Kel_BLC_STR line;
  bool any = false;
  while (text.Pos() < text.Length()) {
    const bool ended = text.ReadLine(&line);
    // Parsed before the result of ReadLine() is looked at, so the text of the last line is used
    // even when that result ends the loop.
    if (!m_names.ReadNameLine(&line)) {
      break;
    }
    any = true;
    if (!ended) {
      break;
    }
  }
  return any;
}

// Null for a field without an integer value and for a value not in the list; the callers then show
// the plain number. The largest int is refused because the lookup number v + 1 would overflow.
Kel_ELLI_NAME* Kel_BEX_NAME::EntryFor(Kel_BOX* field) {
  std::int32_t v = 0;
  if (field == nullptr || !field->GetInt(v) || v == 0x7FFFFFFF) {
    return nullptr;
  }
  return dynamic_cast<Kel_ELLI_NAME*>(m_names.FindByNumber(v + 1));
}

bool Kel_BEX_NAME::WriteValueToLine(Kel_BOX* field, Kel_BLC* line, std::int16_t row) {
  Kel_ELLI_NAME* entry = EntryFor(field);
  if (entry == nullptr) {
    return Kel_BEX::WriteValueToLine(field, line, row);
  }
  Kel_BLC_STR name;
  // A copy, because WriteTextAtValue() cuts and aligns its text in place and would otherwise
  // shorten the name in the list for good.
  name.Assign(&entry->Name());
  return field->WriteTextAtValue(&name, line, row);
}

void Kel_BEX_NAME::Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus) {
  Kel_ELLI_NAME* entry = EntryFor(field);
  if (entry == nullptr) {
    Kel_BEX::Draw(field, row, dc, focus);
    return;
  }
  field->DrawLabelUnit(row, dc);
  Kel_BLC_STR name;
  name.Assign(&entry->Name());
  field->DrawValueLeft(&name, row, dc, focus);
}
