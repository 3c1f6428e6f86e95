// The text table and its reference resolution.
#include "model/Kel_LDBO_TXT.h"

#include <new>

#include "base/Kel_CFG.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MASKE.h"

namespace {

// Plain function that PlugIntoFields hands to Kel_BOX0, so field code reaches the global table
// through a function pointer.
void ResolveThroughTable(Kel_BLC* text) {
  g_TextTable.ResolveText(text);
}

}  // namespace

Kel_LDBE_TXT::~Kel_LDBE_TXT() = default;

bool Kel_LDBE_TXT::ParseLine(Kel_BLC* line) {
  Clear();
  if (line == nullptr || line->Length() <= 1) {
    return false;
  }
  line->SetPos(0);
  Kel_BLC_STR part;
  // What stands before the first ';' picks the form: in "12;3;4;A;B" it is "12", short enough for
  // a numbered line, while "{A1}Hello;" gives name "A1" and text "Hello".
  line->ReadUntil(&part, ';');
  line->SetPos(0);
  if (part.Length() <= 2) {
    ParseNumbered(line);
    return true;
  }
  part.SetPos(0);
  // A longer tag without '{' puts nothing into name or text, yet the line counts as parsed.
  if (!part.SkipPastChar('{')) {
    return true;
  }
  part.ReadUntil(&m_name, '}');
  part.Terminate(0);
  if (part.SkipPastChar('}')) {
    part.ReadRest(&m_text);
  }
  m_name.Terminate(0);
  m_text.Terminate(0);
  return true;
}

Kel_LDBO_TXT::Kel_LDBO_TXT() = default;
Kel_LDBO_TXT::~Kel_LDBO_TXT() = default;

Kel_ELLI* Kel_LDBO_TXT::NewElement() {
  auto* e = new (std::nothrow) Kel_LDBE_TXT();
  if (e != nullptr) {
    e->Clear();
  }
  return e;
}

bool Kel_LDBO_TXT::MergeFile(const char* name, bool reportLanguage) {
  m_file.Folder().Clear();
  m_file.SetPath(name);
  const bool found =
      reportLanguage ? g_Cfg.LocateReportFile(&m_file) : g_Cfg.LocateTextFile(&m_file);
  return found && LoadFrom(true);
}

void Kel_LDBO_TXT::PlugIntoFields() {
  Kel_BOX0::SetTextResolver(ResolveThroughTable);
}

bool Kel_LDBO_TXT::LoadDefault() {
  PlugIntoFields();
  // The merges below keep what the list already holds, so without this a reload would hold on to
  // old texts.
  Clear();
  MergeFile("REPORT.TXT", true);
  MergeFile("USR.TXT", false);
  return MergeFile("SYS.TXT", false);
}

void Kel_LDBO_TXT::ResolveText(Kel_BLC* text) {
  if (text == nullptr || text->Length() < 3 || text->Data() == nullptr) {
    return;
  }
  const unsigned char* p = text->Data();
  const std::int32_t len = text->Length();
  std::int32_t from = 0;
  std::int32_t replaced = 0;
  Kel_BLC_STR key;
  if (p[0] == '#' && p[1] == 'B') {
    // The key starts after "#B" and one more character: "#B:K1" gives "K1", and the whole text is
    // replaced.
    text->SetPos(3);
    text->ReadRest(&key);
    replaced = len;
  } else {
    from = -1;
    for (std::int32_t i = 0; i + 1 < len; ++i) {
      if (p[i] == '#' && p[i + 1] == '{') {
        from = i;
        break;
      }
    }
    if (from < 0) {
      return;
    }
    text->SetPos(from + 2);
    text->ReadUntil(&key, '}');
    // The 3 stands for "#{" and '}': in "ab#{K1}cd" five characters go. With no closing brace the
    // sum passes the end, hence the cut below.
    replaced = key.Length() + 3;
    if (from + replaced > len) {
      replaced = len - from;
    }
  }
  key.Terminate(0);
  // Reports resolve texts on the run's thread while forms do on this one: the lookup
  // leaves the cursor alone.
  const Kel_LDBE* entry = PeekName(&key);
  if (entry == nullptr) {
    text->SetPos(0);
    return;
  }
  text->SetPos(from);
  text->DeleteChars(replaced);
  text->InsertBlock(&entry->Text());
  text->Terminate(0);
  text->SetPos(0);
}

void Kel_LDBO_TXT::ResolveInField(Kel_BOX0* field) {
  if (field == nullptr) {
    return;
  }
  // A reference further inside a label, as in "Max #{K1}", is not resolved here.
  for (Kel_BLC_STR* t : {field->Format().label, field->Format().unit}) {
    if (t != nullptr && t->Length() > 2 && t->Data()[0] == '#') {
      ResolveText(t);
    }
  }
}
