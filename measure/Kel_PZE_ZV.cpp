// Measuring modules: fields, form binding, the module's own file names, and the module's
// record line (type 2) and text line (kind 0).
#include "measure/Kel_PZE_ZV.h"

#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "base/Kel_HELP.h"
#include "measure/Kel_LINES.h"
#include "model/Kel_Append.h"
#include "model/Kel_BOX0.h"

namespace {

// Keeps a measuring module's fields and moves them between the row, the edit form, a record line
// and a text line. AppendFields and ReadFields fix the field order that both line forms share, so
// they have to change together. ModuleName joins the prefix and the file-name text; ShowHelp and
// FindFile try that name first and fall back to a general page or a default file. The table class
// creates cleared rows and passes a help request on to the selected module.
constexpr std::int16_t kModuleLine = 2;
constexpr std::int16_t kModuleKind = 0;
// Written where the tag word would stand.
constexpr std::int32_t kWrittenTag = 1011;

}  // namespace

Kel_ER_ZV::~Kel_ER_ZV() = default;

// Gives null both when no row is bound and when the bound row is of another class, so callers have
// to test the result.
Kel_PZE_ZV* Kel_ER_ZV::Row() const {
  return dynamic_cast<Kel_PZE_ZV*>(m_row);
}

Kel_PZE_ZV::Kel_PZE_ZV() = default;

Kel_PZE_ZV::~Kel_PZE_ZV() = default;

std::int16_t Kel_PZE_ZV::ClassId() const {
  return kClassId;
}

void Kel_PZE_ZV::Clear() {
  for (int i = 0; i < 8; ++i) {
    firstSet[i] = 0;
    secondSet[i] = 0;
  }
  defaultDefinition = 0;
  selectorMask = 0;
  tag = 0;
  moduleWord = 0;
  fileName.Clear();
  Kel_PZE::Clear();
}

bool Kel_PZE_ZV::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_ZV*>(other);
  // A source of another class, or the row itself, has nothing more to give: the base part is done
  // and the copy still counts as successful.
  if (src == nullptr || src == this) {
    return true;
  }
  for (int i = 0; i < 8; ++i) {
    firstSet[i] = src->firstSet[i];
    secondSet[i] = src->secondSet[i];
  }
  defaultDefinition = src->defaultDefinition;
  selectorMask = src->selectorMask;
  tag = src->tag;
  moduleWord = src->moduleWord;
  fileName.Assign(&src->fileName);
  return true;
}

bool Kel_PZE_ZV::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  // An empty optional means the id is not a common field and the search goes on here. A contained
  // false is a final answer and is returned as it is.
  if (const std::optional<bool> common = BindCommonBox(field, fieldId)) {
    return *common;
  }
  switch (fieldId) {
    case kFieldDefault:
      return field->BindLong(&defaultDefinition);
    case kFieldMask:
      return field->BindUShort(&selectorMask);
    case kFieldWord:
      return field->BindUShort(&moduleWord);
    case kFieldFileName:
      return field->BindString(&fileName);
    case kFieldTag:
      return field->BindUShort(&tag);
    default:
      break;
  }
  // The offset from the first id picks the array element: id 33 binds firstSet[3], id 47 binds
  // secondSet[7].
  if (fieldId >= kFieldFirstSet && fieldId < kFieldFirstSet + 8) {
    return field->BindShort(&firstSet[fieldId - kFieldFirstSet]);
  }
  if (fieldId >= kFieldSecondSet && fieldId < kFieldSecondSet + 8) {
    return field->BindShort(&secondSet[fieldId - kFieldSecondSet]);
  }
  return false;
}

void Kel_PZE_ZV::ModuleName(Kel_BLC* text) const {
  if (text == nullptr) {
    return;
  }
  // Whatever the caller had in the text is lost. The result is not terminated here, so a caller
  // that needs a C string has to do that after its last append.
  text->Clear();
  AppendWholeText(text, kPrefix);
  AppendWhole(text, &fileName);
}

void Kel_PZE_ZV::ShowHelp(HWND) {
  Kel_HELP_SINK* help = Kel_GetHelpSink();
  // Without a file-name text only the bare prefix would be left, so the lookup is skipped. With
  // the text ABC the page looked for is ZV_ABC.HTM.
  if (fileName.Length() > 0) {
    Kel_BLC_STR page;
    ModuleName(&page);
    AppendWholeText(&page, ".HTM");
    page.Terminate();
    if (help->FindPage(page.Text())) {
      help->Show(page.Text(), kHelpAnchor);
      return;
    }
  }
  help->Show(kHelpPage, kHelpAnchor);
}

bool Kel_PZE_ZV::FindFile(Kel_FILE* file, const char* defaultName) const {
  if (file == nullptr || defaultName == nullptr) {
    return false;
  }
  // The default goes in first so that SetName has a complete path in which to replace the name.
  file->SetPath(defaultName);
  Kel_BLC_STR name;
  ModuleName(&name);
  file->SetName(&name);
  if (g_Cfg.LocateTextFile(file)) {
    return true;
  }
  // The first search leaves the module's own name in the file object, so the default has to be set
  // again before the second search.
  file->SetPath(defaultName);
  return g_Cfg.LocateTextFile(file);
}

void Kel_PZE_ZV::AppendFields(Kel_BLC* line) const {
  AppendNumbers(line, {defaultDefinition, selectorMask, moduleWord});
  for (const std::int16_t w : firstSet) {
    line->AppendInt(w, 0, ' ');
  }
  for (const std::int16_t w : secondSet) {
    line->AppendInt(w, 0, ' ');
  }
  // These four zeros hold places that ReadFields reads and discards. Removing them on one side
  // only would shift the tag and the file name.
  AppendWholeText(line, " 0 0 0 0 ");
  line->AppendInt(kWrittenTag, 0, ' ');
  AppendWhole(line, &fileName);
}

void Kel_PZE_ZV::ReadFields(Kel_BLC* line) {
  defaultDefinition = line->ReadInt();
  selectorMask = static_cast<std::uint16_t>(line->ReadInt());
  moduleWord = static_cast<std::uint16_t>(line->ReadInt());
  for (std::int16_t& w : firstSet) {
    w = static_cast<std::int16_t>(line->ReadInt());
  }
  for (std::int16_t& w : secondSet) {
    w = static_cast<std::int16_t>(line->ReadInt());
  }
  for (int i = 0; i < 4; ++i) {
    line->ReadInt();
  }
  tag = static_cast<std::uint16_t>(line->ReadInt());
  line->Skip(1);
  fileName.Clear();
  // The name takes everything up to the end of the line, so it has to stay the last field; it is
  // then cut to kFileNameMax.
  line->ReadRest(&fileName);
  LimitText(fileName, kFileNameMax);
}

bool Kel_PZE_ZV::WriteRecords(Kel_BLC_PZ* stream) {
  const RowStart start = StartRecords(*this, stream);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  Kel_BLC_STR& line = stream->Line();
  AppendNumbers(&line, {kClassId, kModuleLine});
  AppendFields(&line);
  return stream->WriteLine();
}

std::int16_t Kel_PZE_ZV::ReadExtraRecord(Kel_BLC_PZ* stream) {
  // The type is tested before the line is touched, so a refused line can still be read by another
  // reader from its start.
  if (stream == nullptr || stream->Type() != kModuleLine) {
    return ST_NOT_MINE;
  }
  ReadFields(&stream->Line());
  return ST_OK;
}

bool Kel_PZE_ZV::WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                                bool strict) {
  Kel_BLC_STR line;
  const RowStart start = StartTextLines(*this, block, index, firstId, strict, line);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  AppendNumbers(&line, {firstId + kModuleKind, index});
  AppendFields(&line);
  return block->AppendLine(&line);
}

void Kel_PZE_ZV::ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                              Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  if (kind == kModuleKind) {
    ReadFields(line);
    return;
  }
  Kel_PZE::ReadTextLine(kind, index, format, line);
}

Kel_PZO_ZV::Kel_PZO_ZV() {
  m_firstId = kFirstId;
  m_lastId = kLastId;
}

Kel_PZO_ZV::~Kel_PZO_ZV() {
  // Clearing here, not in a base destructor, means that virtual calls made meanwhile still reach
  // this class's overrides.
  Clear();
}

Kel_ELLI* Kel_PZO_ZV::NewElement() {
  auto* row = new (std::nothrow) Kel_PZE_ZV();
  // A failed allocation is handed back as null and the row is not touched.
  if (row != nullptr) {
    row->Clear();
  }
  return row;
}

bool Kel_PZO_ZV::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

Kel_PZE_ZV* Kel_PZO_ZV::ModuleAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_ZV*>(RowAt(i));
}

void Kel_PZO_ZV::ShowHelp(HWND owner) {
  if (auto* row = dynamic_cast<Kel_PZE_ZV*>(Selected())) {
    row->ShowHelp(owner);
    return;
  }
  Kel_GetHelpSink()->Show(Kel_PZE_ZV::kHelpPage, Kel_PZE_ZV::kHelpAnchor);
}
