// System settings: "SYS.CFG" with its four folder groups, and the folder search built on
// them. Lookups never change the process's current folder; they try absolute paths.
#include "base/Kel_CFG.h"

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_View.h"
#include "base/Kel_FILE.h"

#include <string>

namespace {

// Rows are groups 1 to 4 and columns are entries 0 to 3, so the row index is always the group
// number less 1. Entry and SetDefaults both do that subtraction; a new group needs a row here and
// a higher kGroups.
const char* const kDefaults[Kel_CFG_SYS::kGroups][Kel_CFG_SYS::kEntries] = {
    {"KORVAT", "SYSDAT", "", ""},
    {"OLVI", "", "", ""},
    {"TXT\\DE", "", "", ""},
    {"TestData\\PROG", "TestData\\DATA", "TestData\\ORGA", "TestData\\PREP"},
};

constexpr std::int32_t kEntryRoom = 36;

// Taken as it stands by the search: a root or network path, a drive, or a '.' path.
bool StandsAlone(const std::string& folder) {
  // A '.' path counts here but not in IsAbsolute: "..\X" is not put below the root folder, yet
  // Resolve still places it under the working folder.
  return !folder.empty() &&
         (folder[0] == '\\' || folder[0] == '.' || (folder.size() > 1 && folder[1] == ':'));
}

bool IsAbsolute(const std::string& folder, char drive) {
  // The drive is the one the file itself holds. When it has one, the folder already belongs to
  // that drive and must not get the working folder in front.
  return drive != 0 || (!folder.empty() && folder[0] == '\\') ||
         (folder.size() > 1 && folder[1] == ':');
}

// The folder as the file system is asked for it: under the working folder unless absolute.
std::string Resolve(const Kel_BLC& working, const std::string& folder, char drive) {
  return IsAbsolute(folder, drive) ? folder : Kel_JoinPath(Kel_BLC_String(working), folder);
}

}  // namespace

bool Kel_CFG_CopyNew(const Kel_BLC& src, Kel_BLC** dst) {
  if (dst == nullptr) {
    return false;
  }
  if (*dst == nullptr) {
    *dst = new Kel_BLC_STR();
  }
  // Without this test SetText would be handed a pointer into the very buffer it is about to fill.
  if (*dst == &src) {
    return true;
  }
  return (*dst)->SetText(src.Text());
}

bool Kel_CFG_LineReadsBack(std::int32_t prefix, const Kel_BLC& text) {
  // The prefix counts towards the line length, so a text that fits alone can still be refused.
  if (prefix + text.Length() > kLineMax) {
    return false;
  }
  for (std::int32_t i = 0; i < text.Length(); ++i) {
    if (text.Data()[i] < 0x14) {
      return false;
    }
  }
  return true;
}

Kel_CFG_SYS::Kel_CFG_SYS() {
  AllocEntries();
  SetDefaults();
}

Kel_CFG_SYS::~Kel_CFG_SYS() = default;

void Kel_CFG_SYS::AllocEntries() {
  for (auto& group : m_entries) {
    for (Kel_BLC_STR& e : group) {
      e.Alloc(kEntryRoom);
    }
  }
}

void Kel_CFG_SYS::SetDefaults() {
  // Group numbers start at 1 and both loops stay inside Entry's range, so the pointer needs no
  // null check.
  for (int g = GROUP_INSTALL; g <= GROUP_DATA; ++g) {
    for (int i = 0; i < kEntries; ++i) {
      Entry(g, i)->SetText(kDefaults[g - GROUP_INSTALL][i]);
    }
  }
}

Kel_BLC_STR* Kel_CFG_SYS::Entry(int g, int i) {
  return (g >= GROUP_INSTALL && g <= GROUP_DATA && i >= 0 && i < kEntries)
             ? &m_entries[g - GROUP_INSTALL][i]
             : nullptr;
}

const Kel_BLC_STR* Kel_CFG_SYS::Entry(int g, int i) const {
  return (g >= GROUP_INSTALL && g <= GROUP_DATA && i >= 0 && i < kEntries)
             ? &m_entries[g - GROUP_INSTALL][i]
             : nullptr;
}

void Kel_CFG_SYS::NameSysDataFile(Kel_FILE* file, const char* name) const {
  // The name goes in before the folder because SetResolvedFolder looks at the drive the file has
  // by then.
  file->SetPath(name);
  SetResolvedFolder(file, Kel_BLC_String(*Entry(GROUP_INSTALL, ENTRY_SYS_DATA)));
}

bool Kel_CFG_SYS::LoadSysCfg() {
  Kel_FILE file;
  // The folder comes from the entries as they stand before parsing: on a fresh object that is the
  // default "SYSDAT", under the working folder if one is set.
  NameSysDataFile(&file, "SYS.CFG");
  Kel_BLC_ASC text;
  if (!text.LoadFile(&file)) {
    return false;
  }
  return ParseLines(&text);
}

bool Kel_CFG_SYS::ParseLines(Kel_BLC_ASC* text) {
  if (text == nullptr) {
    return false;
  }
  text->SetPos(0);
  Kel_BLC_STR line;
  while (text->ReadLine(&line)) {
    // For "1 1 SYSDAT" the two numbers select group 1, entry 1, Skip passes the blank, and
    // "SYSDAT" is the rest.
    const std::int32_t g = line.ReadInt();
    const std::int32_t i = line.ReadInt();
    line.Skip(1);
    Kel_BLC_STR* entry = Entry(g, i);
    // Lines with a group or index out of range are passed over. Entries without a line keep their
    // present value, since nothing is reset here, unlike in Kel_CFG_USR::ParseLines.
    if (entry != nullptr) {
      line.ReadRest(entry);
    }
  }
  return true;
}

bool Kel_CFG_SYS::FormatLines(Kel_BLC_ASC* text) {
  if (text == nullptr || !text->Alloc(256)) {
    return false;
  }
  for (int g = GROUP_INSTALL; g <= GROUP_DATA; ++g) {
    for (int i = 0; i < kEntries; ++i) {
      const Kel_BLC_STR& e = *Entry(g, i);
      if (e.Length() == 0) {
        continue;
      }
      // A cut folder would send the next start elsewhere: refuse instead.
      if (!Kel_CFG_LineReadsBack(4, e)) {
        return false;
      }
      // The part before the folder, such as "2 1 ", is the 4 characters given to the check above.
      // That holds only while group and entry numbers have one digit.
      std::string line = std::to_string(g) + ' ' + std::to_string(i) + ' ' + Kel_BLC_String(e);
      if (!text->AppendLineText(line.c_str())) {
        return false;
      }
    }
  }
  return true;
}

bool Kel_CFG_SYS::SaveSysCfg() {
  Kel_BLC_ASC text;
  // The whole text is built before the file is touched, so a refused entry leaves the old
  // "SYS.CFG" in place.
  if (!FormatLines(&text)) {
    return false;
  }
  Kel_FILE file;
  NameSysDataFile(&file, "SYS.CFG");
  file.SetMode(FILE_MODE_ASK);
  return text.SaveFile(&file);
}

bool Kel_CFG_SYS::GetDataFolder(int i, Kel_BLC** dst) const {
  const Kel_BLC_STR* e = Entry(GROUP_DATA, i);
  return e != nullptr && Kel_CFG_CopyNew(*e, dst);
}

bool Kel_CFG_SYS::ApplyDataFolder(int i, Kel_FILE* file) const {
  const Kel_BLC_STR* e = Entry(GROUP_DATA, i);
  // The folder is set as stored, without the working folder in front; SetResolvedFolder is the one
  // that adds it.
  return e != nullptr && file != nullptr && file->SetFolder(e);
}

bool Kel_CFG_SYS::ApplyInstallFolder(int i, Kel_FILE* file) const {
  const Kel_BLC_STR* e = Entry(GROUP_INSTALL, i);
  return e != nullptr && file != nullptr && file->SetFolder(e);
}

void Kel_CFG_SYS::SetResolvedFolder(Kel_FILE* file, const std::string& folder) const {
  file->SetFolderText(Resolve(m_working, folder, file->Drive()).c_str());
}

bool Kel_CFG_SYS::TryFolder(Kel_FILE* file, const std::string& folder) const {
  // The file keeps this folder even when it is not found there, so callers must set or pass the
  // folder anew for the next try.
  SetResolvedFolder(file, folder);
  return file->Exists();
}

bool Kel_CFG_SYS::LocateInSearchFolders(Kel_FILE* file) const {
  if (file == nullptr) {
    return false;
  }
  // Copied first, because each try overwrites the file's folder and the later candidates still
  // need the original.
  const std::string own = Kel_BLC_String(file->Folder());
  if (TryFolder(file, own)) {
    return true;
  }

  // The root folder when it exists, else the parent folder in its place.
  std::string base = Kel_BLC_String(*Entry(GROUP_INSTALL, ENTRY_ROOT));
  SetResolvedFolder(file, base);
  if (!file->FolderExists()) {
    // Like the root folder, this is resolved under the working folder, so it means the parent of
    // that one and not of the process's current folder.
    base = "..\\";
  }

  for (int i = 1; i < kEntries; ++i) {
    const std::string search = Kel_BLC_String(*Entry(GROUP_SEARCH, i));
    // With root "KORVAT", search folder "LIB" and own folder "TXT\DE", the candidate is
    // "KORVAT\LIB\TXT\DE"; with "D:\LIB" the root is left out and it is "D:\LIB\TXT\DE".
    std::string candidate = StandsAlone(search) ? search : Kel_JoinPath(base, search);
    candidate = Kel_JoinPath(candidate, own);
    if (TryFolder(file, candidate)) {
      return true;
    }
  }
  return false;
}

bool Kel_CFG_SYS::LocateInTextFolders(Kel_FILE* file, std::int16_t preferred) const {
  if (file == nullptr) {
    return false;
  }
  // A folder the caller has set wins over the text folders; one of a single character counts as
  // none.
  if (file->Folder().Length() > 1 && LocateInSearchFolders(file)) {
    return true;
  }
  // An index outside 0-3 is no error, it only means that no language goes first.
  const bool hasPreferred = preferred >= 0 && preferred < kEntries;
  if (hasPreferred && TextFolder(preferred)->Length() > 1) {
    file->SetFolder(TextFolder(preferred));
    if (LocateInSearchFolders(file)) {
      return true;
    }
  }
  for (int i = 0; i < kEntries; ++i) {
    if ((hasPreferred && i == preferred) || TextFolder(i)->Length() <= 1) {
      continue;
    }
    // Needed on every round, since a failed search leaves its last candidate in the file. With
    // preferred 2 the order is 2, 0, 1, 3.
    file->SetFolder(TextFolder(i));
    if (LocateInSearchFolders(file)) {
      return true;
    }
  }
  return false;
}

bool Kel_CFG_SYS::LocateSysFile(Kel_FILE* file) const {
  if (file == nullptr) {
    return false;
  }
  // Replaces whatever folder the file had, so only its name matters to the search.
  file->SetFolder(Entry(GROUP_INSTALL, ENTRY_SYS_DATA));
  return LocateInSearchFolders(file);
}

bool Kel_CFG_SYS::EnterWorkingFolder() const {
  // An empty working folder leaves the current folder alone. The change applies to the whole
  // process, including relative paths used by other threads.
  if (m_working.Length() > 0) {
    SetCurrentDirectoryA(m_working.Text());
  }
  return true;
}
