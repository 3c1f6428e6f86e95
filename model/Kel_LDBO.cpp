// List databases: entry lines "111;kind;number;name;text;;;;;" below an eight-line header.
#include "model/Kel_LDBO.h"

#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_MSG.h"
#include "model/Kel_BOX0.h"

namespace {

constexpr unsigned char kSep = ';';

bool HoldsLineBreaker(const Kel_BLC& b) {
  const unsigned char* p = b.Data();
  for (std::int32_t i = 0; p != nullptr && i < b.Length(); ++i) {
    if (p[i] == kSep || p[i] == '\r' || p[i] == '\n') {
      return true;
    }
  }
  return false;
}

// The field up to the next ';' (or the end) into out; the position passes the ';'.
void ReadField(Kel_BLC* line, Kel_BLC* out) {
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

}  // namespace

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
      return field->BindString(&m_name);
    case kFieldText:
    case kFieldTextAlt:
      return field->BindString(&m_text);
    default:
      return Kel_ELE::BindBox(field, fieldId);
  }
}

bool Kel_LDBE::FitsLine() const {
  return !HoldsLineBreaker(m_name) && !HoldsLineBreaker(m_text);
}

bool Kel_LDBE::WriteLine(Kel_BLC* line) const {
  if (line == nullptr || !FitsLine()) {
    return false;
  }
  line->Clear();
  line->Alloc(255);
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

void Kel_LDBE::ParseNumbered(Kel_BLC* line) {
  Kel_BLC_STR field;
  ReadField(line, &field);  // the tag
  ReadField(line, &field);
  field.SetPos(0);
  m_kind = static_cast<std::int16_t>(field.ReadInt());
  ReadField(line, &field);
  field.SetPos(0);
  if (field.Length() > 0) {
    m_number = field.ReadInt();
  }
  ReadField(line, &m_name);
  ReadField(line, &m_text);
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
  if (file == nullptr) {
    return false;
  }
  file->SetPath("DB.TSY");
  return g_Cfg.LocateTextFile(file);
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

bool Kel_LDBO::Load() {
  return LoadFrom(false);
}

bool Kel_LDBO::LoadFrom(bool merge) {
  m_file.Init(1, 1);
  Kel_BLC_ASC text;
  if (!text.LoadFile(&m_file)) {
    return false;
  }
  if (!merge) {
    Clear();
  }
  text.SetPos(0);
  text.ReadHeaderBlock(&m_header);
  Kel_BLC_STR line;
  while (text.Pos() < text.Length()) {
    // The block's closing bytes give a last, empty and unended line: no entry.
    if (!text.ReadLine(&line) && line.Length() == 0) {
      break;
    }
    Kel_ELLI* e = AtGrow(Count());
    auto* entry = dynamic_cast<Kel_LDBE*>(e);
    if (entry == nullptr) {
      continue;
    }
    entry->ParseLine(&line);
    if (merge) {
      // An earlier file keeps its text for a key: drop the later twin, and keyless lines.
      const std::int32_t self = CursorIndex();
      bool twin = entry->Name().Length() == 0;
      for (std::int32_t i = 0; i < self && !twin; ++i) {
        auto* other = dynamic_cast<Kel_LDBE*>(At(i));
        twin = other != nullptr && other->Name().EqualsNoCase(&entry->Name());
      }
      Seek(self);
      if (twin) {
        RemoveAtCursor();
        continue;
      }
    }
    RecomputeHighest();
  }
  return true;
}

bool Kel_LDBO::BuildFileText(Kel_BLC_ASC* text) {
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
