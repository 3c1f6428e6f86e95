// The counter file: line 1 the counter's text form, line 2 the extension, line 3 the folder,
// each ended by CR LF.
#include "results/Kel_CTR_DNO.h"

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_MSG.h"
#include "model/Kel_MSK.h"
#include "tester/Kel_FRM_SEAM.h"

namespace {

// A line exists when it was ended or holds bytes (the last line may lack its end).
bool NextLine(Kel_BLC_ASC& text, Kel_BLC* line) {
  // A last line "ABC" without its line end gives false from ReadLine but a length of 3, so it
  // still counts.
  const bool ended = text.ReadLine(line);
  return ended || line->Length() > 0;
}

bool EndsDialog(std::int16_t code) {
  switch (code) {
    case 2:
    case 9:
    case 10:
    case 13:
    case 52:
    case 59:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The counter lives in memory and in this file, and three flags keep them in step: m_loaded says
// the value was read or set, m_changed that the file is behind, m_pending that a step is still to
// be taken.
Kel_CTR_DNO::Kel_CTR_DNO() {
  m_file.SetPath(kDefaultPath);
}

Kel_CTR_DNO::~Kel_CTR_DNO() = default;

void Kel_CTR_DNO::ResetAll() {
  Kel_CTR_TX::ResetAll();
  m_file.SetPath(kDefaultPath);
  m_loaded = false;
  m_changed = false;
}

void Kel_CTR_DNO::Set(std::int32_t value, bool pending) {
  // The comparison must come before the base call, which overwrites the old value.
  if (value != m_value || pending != m_pending) {
    m_changed = true;
  }
  Kel_CTR_TX::Set(value, pending);
  // Counts as loaded, so that Sync does not replace the value just set with the one in the file.
  m_loaded = true;
}

std::int32_t Kel_CTR_DNO::CommitAndGet() {
  if (Commit()) {
    m_changed = true;
  }
  return m_value;
}

bool Kel_CTR_DNO::SetFile(const Kel_BLC* name) {
  return m_file.SetName(name);
}

bool Kel_CTR_DNO::Load() {
  Kel_BLC_ASC text;
  return text.LoadFile(&m_file) && ReadText(&text);
}

bool Kel_CTR_DNO::ReadText(Kel_BLC_ASC* text) {
  Kel_BLC_STR line;
  if (text == nullptr || !NextLine(*text, &line)) {
    return false;
  }
  Parse(&line);
  // Both texts are emptied first, so a file with only one line does not keep those of an earlier
  // counter.
  Extension().SetText("");
  Folder().SetText("");
  if (NextLine(*text, &line)) {
    Extension().Assign(&line);
    if (NextLine(*text, &line)) {
      Folder().Assign(&line);
    }
  }
  m_loaded = true;
  m_pending = false;
  m_changed = false;
  return true;
}

bool Kel_CTR_DNO::WriteText(Kel_BLC_ASC* text) const {
  Kel_BLC_STR line;
  if (text == nullptr || !text->Alloc(kLineMax) || !line.Alloc(kLineMax) || !Serialize(&line)) {
    return false;
  }
  // A line the reader would cut is not written: the file would read back another counter.
  const Kel_BLC_STR* const parts[] = {&line, &Extension(), &Folder()};
  for (const Kel_BLC_STR* part : parts) {
    if (part->Length() >= kLineMax || !text->AppendLine(part)) {
      return false;
    }
  }
  return true;
}

bool Kel_CTR_DNO::Save() {
  // A pending step is taken before writing, so the file holds the stepped value.
  CommitAndGet();
  Kel_BLC_ASC text;
  if (!WriteText(&text)) {
    return false;
  }
  m_file.SetMode(FILE_MODE_OVERWRITE);
  if (!text.SaveFile(&m_file)) {
    return false;
  }
  // Cleared only after a successful save; after a failed one the next Sync tries again.
  m_changed = false;
  return true;
}

void Kel_CTR_DNO::Sync() {
  // The step comes first: when it changes the counter, m_changed keeps the load below from
  // overwriting it.
  if (m_pending) {
    CommitAndGet();
  }
  if (!m_loaded && !m_changed) {
    Load();
  }
  if (m_changed) {
    Save();
  }
}

bool Kel_CTR_DNO::NextFreeFile(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  Sync();
  MakeFileName(file);
  Kel_BLC_STR name;
  // Each round asks for one more step and forms the name anew, until a name is free or
  // kSearchSteps is used up.
  for (int i = 0; i < kSearchSteps && file->Exists(); ++i) {
    m_pending = true;
    FormatValue(&name);
    file->SetName(&name);
  }
  // One more step is taken and saved, so the next call starts beyond the name given out here.
  m_pending = true;
  m_changed = true;
  Sync();
  // The name can still be taken when the search ran out of steps.
  if (file->Exists()) {
    Kel_BLC_STR path;
    file->GetFullPath(&path);
    Kel_ShowSysError(MSG_COUNTER_NO_FREE_NAME, path.Text());
    return false;
  }
  return true;
}

bool Kel_CTR_DNO::StepIfNameMatches(const Kel_BLC* text) {
  Kel_BLC_STR name;
  // Only the counter's present name causes a step; any other text leaves the counter and its file
  // alone.
  FormatValue(&name);
  if (text == nullptr || !name.Equals(text)) {
    return false;
  }
  m_pending = true;
  Sync();
  return true;
}

std::int16_t Kel_CTR_DNO::EditDialog(Kel_CTR* counter, const char* formFile, std::int16_t form) {
  Kel_FORM_PAGE* page = Kel_GetFormPage();
  if (counter == nullptr || page == nullptr) {
    return 0;
  }
  Kel_MSK* boxes = page->Show(formFile, form);
  if (boxes == nullptr) {
    return 0;
  }
  counter->BindForm(boxes);
  page->Refresh();
  Kel_BLC_STR name;
  Kel_BLC_STR path;
  boxes->BindStringById(19, &name);
  boxes->BindStringById(18, &path);
  std::int16_t code = 0;
  do {
    // Both texts are formed again before each wait, so they follow what was just edited.
    counter->FormatValue(&name);
    counter->Render(&path);
    code = page->WaitForCode();
  } while (!EndsDialog(code));
  // The two texts end here; the form must not keep pointing at them.
  boxes->UnbindAll();
  page->End();
  return code;
}

bool Kel_CTR_DNO::EditAndSave(const char* formFile, std::int16_t form) {
  Load();
  // The form edits the counter itself: a dialog not confirmed must leave it as it was.
  const Kel_CTR_TX kept = *this;
  // The copy above holds only the base part, so this flag is kept separately.
  const bool changed = m_changed;
  const std::int16_t code = EditDialog(formFile, form);
  if (code == 0 || !Kel_IsConfirmCode(code)) {
    static_cast<Kel_CTR_TX&>(*this) = kept;
    m_changed = changed;
    // The dialog loop does not end on code 0, so false here means the form was not shown; a
    // cancelled dialog gives true.
    return code != 0;
  }
  // With width 4 a pattern of 6 characters is cut to 4; width 0 leaves it whole.
  if (Width() > 0 && Pattern().Length() > Width()) {
    Pattern().Truncate(Width());
  }
  return Save();
}
