// Topics: located along the text folders, read one row per line, edited, saved back where
// they were found (or into the first text folder when they were found nowhere).
#include "testprog/Kel_PZO_THM.h"

#include <new>
#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"

namespace {

// A line in any format other than the text-line table's own: one new row per line.
constexpr std::int16_t kRowPerLine = 2;

bool IsAbsoluteFolder(const std::string& folder) {
  return (!folder.empty() && folder[0] == '\\') || (folder.size() > 1 && folder[1] == ':');
}

}  // namespace

Kel_PZE_THM::~Kel_PZE_THM() = default;

Kel_PZO_THM::~Kel_PZO_THM() {
  Clear();
}

Kel_ELLI* Kel_PZO_THM::NewElement() {
  return new (std::nothrow) Kel_PZE_THM();
}

bool Kel_PZO_THM::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, "PzTHM.TSY");
}

bool Kel_PZO_THM::Load() {
  m_file.SetPath(kFileName);
  m_located = g_Cfg.LocateTextFile(&m_file);
  return m_located && ReadFile();
}

bool Kel_PZO_THM::ReadFile() {
  m_file.Init(FILE_MODE_ASK, 0);
  Kel_BLC_ASC text;
  if (!text.LoadFile(&m_file)) {
    return false;
  }
  return ReadTextLines(&text, kRowPerLine);
}

void Kel_PZO_THM::NameInFirstTextFolder() {
  const Kel_BLC_STR* folder = g_Cfg.Sys().TextFolder(0);
  std::string path = folder != nullptr ? folder->Text() : "";
  if (!IsAbsoluteFolder(path)) {
    const std::string working = g_Cfg.Sys().WorkingFolder().Text();
    if (!working.empty()) {
      path = working.back() == '\\' || path.empty() ? working + path : working + '\\' + path;
    }
  }
  m_file.SetPath(kFileName);
  m_file.SetFolderText(path.c_str());
}

bool Kel_PZO_THM::SaveFile(std::int16_t mode) {
  m_file.SetMode(mode);
  Kel_BLC_ASC text;
  if (!text.Alloc(kSaveRoom)) {
    return false;
  }
  if (!WriteTextLines(&text, false)) {
    return false;
  }
  text.Terminate();
  return text.SaveFile(&m_file);
}

void Kel_PZO_THM::Reload() {
  // A file found nowhere gets its place before the edit, so the save does not go to the
  // last folder the search tried.
  if (!Load() && !m_located) {
    NameInFirstTextFolder();
  }
  EditInFrameWith(0, 1, 0);
  SaveFile(0);
}
