// List databases: entry lines "111;kind;number;name;text;;;;;" below an eight-line header.
#include "model/Kel_LDBO.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_Helpers.h"
#include "base/Kel_MSG.h"
#include "model/Kel_BOX0.h"

namespace {

constexpr unsigned char kSep = ';';

// ';' and the bytes the line reader ends lines at, expands or drops (CR, LF, TAB and
// every byte below 0x14).
bool HoldsLineBreaker(const Kel_BLC& b) {
  const unsigned char* p = b.Data();
  for (std::int32_t i = 0; p != nullptr && i < b.Length(); ++i) {
    if (p[i] == kSep || p[i] < 0x14) {
      return true;
    }
  }
  return false;
}

// The name as a hash key, ASCII case folded as EqualsNoCase compares.
std::string FoldedKey(const Kel_BLC& name) {
  std::string key(static_cast<std::size_t>(name.Length()), '\0');
  for (std::int32_t i = 0; i < name.Length(); ++i) {
    key[static_cast<std::size_t>(i)] = static_cast<char>(ToUpperAscii(name.Data()[i]));
  }
  return key;
}

}  // namespace

void Kel_LDBE::ReadLineField(Kel_BLC* line, Kel_BLC* out) {
  out->Clear();
  if (line->AtEnd()) {
    return;
  }
  line->ReadUntil(out, kSep);
  line->Terminate(0);
  unsigned char c = 0;
  if (line->PeekChar(c) && c == kSep) {
    line->Skip(1);
  }
}

Kel_LDBE::~Kel_LDBE() = default;

bool Kel_LDBE::CopyFrom(const Kel_BAS* other) {
  const auto* o = dynamic_cast<const Kel_LDBE*>(other);
  if (o == nullptr) {
    return false;
  }
  Kel_ELLI::CopyFrom(o);
  m_name.Assign(&o->m_name);
  m_text.Assign(&o->m_text);
  return true;
}

void Kel_LDBE::Clear() {
  Kel_ELE::Clear();
  m_name.Clear();
  m_text.Clear();
}

bool Kel_LDBE::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  const std::int16_t id = fieldId < 1 ? field->GetFieldId() : fieldId;
  switch (id) {
    case kFieldName:
    case kFieldNameAlt:
      return BindLineText(field, &m_name);
    case kFieldText:
    case kFieldTextAlt:
      return BindLineText(field, &m_text);
    default:
      return Kel_ELE::BindBox(field, fieldId);
  }
}

bool Kel_LDBE::TakesFieldText(const Kel_BLC* text) {
  return text == nullptr || !HoldsLineBreaker(*text);
}

bool Kel_LDBE::BindLineText(Kel_BOX0* field, Kel_BLC* text) {
  if (!field->BindString(text)) {
    return false;
  }
  field->SetTextRule(&Kel_LDBE::TakesFieldText);
  return true;
}

bool Kel_LDBE::FitsLine() const {
  return !HoldsLineBreaker(m_name) && !HoldsLineBreaker(m_text);
}

bool Kel_LDBE::WriteLine(Kel_BLC* line) const {
  if (line == nullptr || !FitsLine()) {
    return false;
  }
  // Room for the whole line, so that a long one is measured, not cut.
  line->Clear();
  line->Alloc(m_name.Length() + m_text.Length() + 255);
  line->AppendText("111;");
  line->AppendInt(m_kind, 1, kSep);
  line->AppendInt(m_number, 1, kSep);
  line->Append(&m_name);
  line->AppendText(";");
  line->Append(&m_text);
  line->AppendText(";;;;;");
  line->ExtendLenToPos();
  line->Terminate(0);
  return true;
}

bool Kel_LDBE::FitsLineLength(const Kel_BLC& line) {
  return line.Length() <= kLineMax;
}

void Kel_LDBE::ParseNumbered(Kel_BLC* line) {
  Kel_BLC_STR field;
  ReadLineField(line, &field);  // the tag
  ReadLineField(line, &field);
  field.SetPos(0);
  m_kind = static_cast<std::int16_t>(field.ReadInt());
  ReadLineField(line, &field);
  field.SetPos(0);
  if (field.Length() > 0) {
    m_number = field.ReadInt();
  }
  ReadLineField(line, &m_name);
  ReadLineField(line, &m_text);
}

bool Kel_LDBE::ParseLine(Kel_BLC* line) {
  Clear();
  if (line == nullptr || line->Length() <= 1) {
    return false;
  }
  line->SetPos(0);
  ParseNumbered(line);
  return true;
}

Kel_LDBO::Kel_LDBO() {
  SetNumberingMode(kNumberNext);
}

Kel_LDBO::~Kel_LDBO() = default;

Kel_ELLI* Kel_LDBO::NewElement() {
  auto* e = new (std::nothrow) Kel_LDBE();
  if (e != nullptr) {
    e->Clear();
  }
  return e;
}

bool Kel_LDBO::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, "DB.TSY");
}

bool Kel_LDBO::EnsureCurrent() {
  if (Count() == 0 && !AppendOne()) {
    return false;
  }
  if (SelectedIndex() < 0) {
    Select(0);
  }
  return true;
}

bool Kel_LDBO::LoadDefault() {
  m_file.SetPath("THEMEN.TME");
  return g_Cfg.LocateTextFile(&m_file) && Load();
}

bool Kel_LDBO::SetFile() {
  return true;
}

bool Kel_LDBO::Reload() {
  // A default list that is not there is not written from an empty one.
  if (!LoadDefault()) {
    return false;
  }
  const std::int16_t code = EditInFrameWith(0, 1, 0);
  if (!KeepsEdit(code)) {
    return false;
  }
  return SaveAfterEdit(code);
}

bool Kel_LDBO::KeepsEdit(std::int16_t code) {
  // Esc discards; 14 and 26 say the loop could not show its page, so nothing was edited.
  return code != KEY_EXIT && code != 14 && code != 26;
}

bool Kel_LDBO::SaveAfterEdit(std::int16_t code) {
  if (!KeepsEdit(code)) {
    return false;
  }
  if (Save()) {
    return true;
  }
  char path[kPathSize] = {};
  m_file.FullPath(path, kPathSize);
  Kel_GetMessageSink()->ShowErrorWithText(kSysMessageFile, kMsgNotSaved, path);
  return false;
}

std::int16_t Kel_LDBO::EditList(std::int16_t mode, std::int16_t listForm, std::int16_t detailForm) {
  if (!Load()) {
    return 0;
  }
  const std::int16_t code = Edit(mode, listForm, detailForm);
  SaveAfterEdit(code);
  return code;
}

bool Kel_LDBO::Choose(std::int16_t kind) {
  if (!Load()) {
    return false;
  }
  // The pane gives an empty list one blank entry to stand on; that one is no choice.
  const bool empty = Count() == 0;
  const Kel_ELLI* last = Scratch();
  std::int32_t number = last != nullptr ? last->GetNumber() : 0;
  if (!ChooseInFrame(number) || empty) {
    return false;
  }
  auto* chosen = dynamic_cast<Kel_LDBE*>(Selected());
  if (chosen == nullptr || !SeekSelected()) {
    return false;
  }
  if (kind > 0) {
    chosen->SetKind(kind);
    // A kind that cannot be kept is shown by the save; the choice stands.
    SaveAfterEdit(KEY_F2);
  }
  return SaveCurrentToScratch();
}

bool Kel_LDBO::Load() {
  return LoadFrom(false);
}

bool Kel_LDBO::LoadFrom(bool merge) {
  m_file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  Kel_BLC_ASC text;
  if (!text.LoadFile(&m_file)) {
    return false;
  }
  ReadFileText(&text, merge);
  if (m_cut) {
    ReportCut();
  }
  return true;
}

void Kel_LDBO::ReportCut() {
  char path[kPathSize] = {};
  m_file.FullPath(path, kPathSize);
  Kel_GetMessageSink()->ShowErrorWithText(kSysMessageFile, kMsgListCut, path);
}

void Kel_LDBO::ReadFileText(Kel_BLC_ASC* text, bool merge) {
  if (!merge) {
    Clear();
    m_cut = false;
  }
  // Keys held so far: a merge compares by hash, not with every earlier entry.
  std::unordered_set<std::string> keys;
  std::int32_t highest = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    auto* held = dynamic_cast<Kel_LDBE*>(At(i));
    if (held == nullptr) {
      continue;
    }
    if (held->GetNumber() > highest) {
      highest = held->GetNumber();
    }
    if (merge) {
      keys.insert(FoldedKey(held->Name()));
    }
  }
  const std::unique_ptr<Kel_ELLI> owned(merge ? NewElement() : nullptr);
  auto* probe = dynamic_cast<Kel_LDBE*>(owned.get());
  if (merge && probe == nullptr) {
    return;
  }
  text->SetPos(0);
  text->ReadHeaderBlock(&m_header);
  Kel_BLC_STR line;
  while (text->Pos() < text->Length()) {
    // The block's closing bytes give a last, empty and unended line: no entry.
    if (!text->ReadLine(&line) && line.Length() == 0) {
      break;
    }
    // An earlier file keeps its text for a key: the later twin, and keyless lines, are
    // dropped before they are appended. They still use up the number appending gives.
    if (merge) {
      probe->ParseLine(&line);
      if (probe->Name().Length() == 0 || !keys.insert(FoldedKey(probe->Name())).second) {
        if (NumberingMode() == kNumberNext && HighestNumber() < INT32_MAX) {
          SetHighestNumber(HighestNumber() + 1);
        }
        continue;
      }
    }
    if (Count() >= kMaxCount) {
      m_cut = true;
      break;
    }
    auto* entry = dynamic_cast<Kel_LDBE*>(AtGrow(Count()));
    if (entry == nullptr) {
      continue;
    }
    entry->ParseLine(&line);
    // The highest of the entries held, as recomputing after every line would give it.
    if (entry->GetNumber() > highest) {
      highest = entry->GetNumber();
    }
    SetHighestNumber(highest);
  }
}

bool Kel_LDBO::BuildFileText(Kel_BLC_ASC* text) {
  if (m_cut) {
    ReportCut();
    return false;
  }
  if (!text->Alloc(65535) || !text->AppendHeaderBlock(&m_header)) {
    return false;
  }
  Kel_BLC_STR line;
  line.Alloc(2000);
  for (std::int32_t i = 0; i < Count(); ++i) {
    auto* entry = dynamic_cast<Kel_LDBE*>(At(i));
    if (entry == nullptr) {
      continue;
    }
    if (!entry->WriteLine(&line)) {
      Kel_GetMessageSink()->ShowErrorWithText(kSysMessageFile, kMsgBadEntryText,
                                              entry->Name().Text());
      return false;
    }
    // The line reader keeps kLineMax bytes of a line; a longer one would come back cut.
    if (!Kel_LDBE::FitsLineLength(line)) {
      Kel_GetMessageSink()->ShowErrorWithText(kSysMessageFile, kMsgEntryTooLong,
                                              entry->Name().Text());
      return false;
    }
    // Grown by doubling: a block grown line by line to the exact size copies the file over
    // and over.
    const std::int32_t room = text->Capacity() - text->Pos();
    if (room <= line.Length() + 2 && !text->Reserve(text->Capacity() + line.Length() + 2)) {
      return false;
    }
    if (!text->AppendLine(&line)) {
      return false;
    }
  }
  text->ExtendLenToPos();
  return true;
}

bool Kel_LDBO::Save() {
  m_file.SetMode(0);
  Kel_BLC_ASC text;
  // Nothing is written unless every line could be built.
  return BuildFileText(&text) && text.SaveFile(&m_file);
}

Kel_LDBE* Kel_LDBO::PeekName(const Kel_BLC* name) const {
  if (name == nullptr) {
    return nullptr;
  }
  return static_cast<Kel_LDBE*>(FindWhere([name](const Kel_ELLI& e) {
    const auto* entry = dynamic_cast<const Kel_LDBE*>(&e);
    return entry != nullptr && entry->Name().EqualsNoCase(name);
  }));
}

bool Kel_LDBO::FindName(const Kel_BLC* name) {
  const std::int32_t count = Count();
  if (name == nullptr || count == 0) {
    return false;
  }
  std::int32_t start = CursorIndex();
  if (start < 0 || start >= count) {
    start = 0;
  }
  auto test = [&](std::int32_t i) {
    auto* entry = dynamic_cast<Kel_LDBE*>(At(i));
    return entry != nullptr && entry->Name().EqualsNoCase(name);
  };
  for (std::int32_t i = start; i < count; ++i) {
    if (test(i)) {
      return true;
    }
  }
  for (std::int32_t i = 0; i <= start; ++i) {
    if (test(i)) {
      return true;
    }
  }
  Seek(start);
  return false;
}
