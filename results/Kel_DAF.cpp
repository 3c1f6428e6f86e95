// Data-file naming: program files in test-data folder 0, result files in folder 1, new result
// names numbered by the counter of "SYSDAT\DATEI.DNO".
#include "results/Kel_DAF.h"

#include <cstdio>
#include <string>

#include "base/Kel_BLC_View.h"
#include "base/Kel_CFG.h"
#include "base/Kel_UHR.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_FILE_DIR.h"
#include "model/Kel_MSK.h"
#include "tester/Kel_TMOD.h"

// Both stamps start at the same moment. The second copies the first, which works because m_stamp1
// is declared before m_stamp2 and members are set in that order; swapped declarations would read
// it unset.
Kel_DAF::Kel_DAF()
    : m_programName(kStartProgramName),
      m_dataName(kStartDataName),
      m_stamp1(CurrentDosDateTime()),
      m_stamp2(m_stamp1) {}

Kel_DAF::~Kel_DAF() = default;

// The lookups of the program, preparation and result folders in this source go through this
// virtual method, so an override moves them together. The folders taken from the user settings do
// not pass here.
bool Kel_DAF::GetPath(int n, Kel_FILE* file) const {
  return file != nullptr && g_Cfg.Sys().ApplyDataFolder(n, file);
}

// The stamps and the third and fourth name texts keep their values.
void Kel_DAF::Init() {
  m_number = 0;
  m_shortNumber = 0;
  m_fileKind = DAF_KIND_NONE;
  m_programName.SetText(kStartProgramName);
  m_dataName.SetText(kStartDataName);
  m_counter.Sync();
}

bool Kel_DAF::GetProgramName(Kel_BLC* text) const {
  return text != nullptr && text->Assign(&m_programName);
}

bool Kel_DAF::GetDataName(Kel_BLC* text) const {
  return text != nullptr && text->Assign(&m_dataName);
}

void Kel_DAF::SetProgramName(Kel_BLC* text) {
  if (text == nullptr) {
    return;
  }
  text->ToUpper();
  m_programName.Assign(text);
}

void Kel_DAF::SetDataName(const Kel_BLC* text) {
  m_dataName.Assign(text);
}

// Sets name and extension but no folder; callers apply one with GetPath. A program name shorter
// than two characters counts as none: "A" gives TestProg.DP1, "AB" gives AB.DP1.
void Kel_DAF::DefaultProgramFile(Kel_FILE* file) const {
  if (file == nullptr) {
    return;
  }
  if (m_programName.Length() < 2) {
    file->SetNameText(kDefaultProgramName);
  } else {
    file->SetName(&m_programName);
  }
  file->SetExtension(kProgramExtension);
}

void Kel_DAF::SetResultExtension(Kel_FILE* file) {
  if (file != nullptr) {
    file->SetExtension(kResultExtension);
  }
}

void Kel_DAF::SetLogExtension(Kel_FILE* file) {
  if (file != nullptr) {
    file->SetExtension(kLogExtension);
  }
}

void Kel_DAF::SetProgramExtension(Kel_FILE* file) {
  if (file != nullptr) {
    file->SetExtension(kProgramExtension);
  }
}

// Without the test no file is looked for and the noted kind stays. With it, DP1 wins over DPP when
// both exist, and a failed search also leaves the former kind in place.
bool Kel_DAF::LocateProgram(Kel_FILE* target, bool test) {
  Kel_FILE file;
  DefaultProgramFile(&file);
  if (!GetPath(DAF_FOLDER_PROGRAMS, &file)) {
    return false;
  }
  if (target != nullptr) {
    // Filled before the existence test, so a caller whose test fails still gets the DP1 name.
    target->CopyName(&file);
  }
  if (!test) {
    return true;
  }
  if (file.Exists()) {
    m_fileKind = DAF_KIND_RECORD_LINES;
    return true;
  }
  file.SetExtension(kTextProgramExtension);
  if (file.Exists()) {
    if (target != nullptr) {
      target->CopyName(&file);
    }
    m_fileKind = DAF_KIND_TEXT_LINES;
    return true;
  }
  return false;
}

bool Kel_DAF::PrepareProgramFolder(bool test, const Kel_TMOD& mode) {
  Kel_FILE file;
  // Everything is checked before the data name is touched, so a failure leaves it as it was. The
  // folder check matters most when test is false, as LocateProgram then does not look for the
  // file.
  if (!LocateProgram(&file, test) || !file.FolderExists()) {
    return false;
  }
  if (!mode.IsResultFileOn()) {
    m_dataName.SetText("");
  }
  return true;
}

bool Kel_DAF::ResultFolderFile(Kel_FILE* file) const {
  return GetPath(DAF_FOLDER_RESULTS, file);
}

// The target's own extension is kept when it has one, its name is replaced by the data name. It is
// filled even when the file does not exist, so false means either no folder or no file. Null just
// asks for existence.
bool Kel_DAF::GetResultFile(Kel_FILE* target) const {
  Kel_FILE file;
  if (target != nullptr) {
    file.CopyName(target);
  }
  if (!ResultFolderFile(&file)) {
    return false;
  }
  if (file.Extension().Length() == 0) {
    SetResultExtension(&file);
  }
  file.SetName(&m_dataName);
  if (target != nullptr) {
    target->CopyName(&file);
  }
  return file.Exists();
}

// The extension has to be set before the search, because a number is free or taken by the whole
// file name: the same number with another extension does not block it.
bool Kel_DAF::NextDataName() {
  Kel_FILE file;
  SetResultExtension(&file);
  if (!ResultFolderFile(&file) || !m_counter.NextFreeFile(&file)) {
    return false;
  }
  m_dataName.Assign(&file.Name());
  return true;
}

bool Kel_DAF::FreeDataName(Kel_BLC* text) {
  Kel_FILE file;
  SetResultExtension(&file);
  if (text == nullptr || !ResultFolderFile(&file)) {
    return false;
  }
  // At most 100 names are tried. When all are taken, the text is left holding the last one tried,
  // so callers must go by the return value.
  for (int i = 0; i < Kel_CTR_DNO::kSearchSteps; ++i) {
    m_counter.FormatValue(text);
    file.SetName(text);
    if (!file.Exists()) {
      text->ToUpper();
      return true;
    }
    // Moves the counter on in memory, so the next round renders another number.
    m_counter.SetPending();
  }
  return false;
}

// The choose windows.

bool Kel_DAF::ChooseInto(Kel_FILE_DIR* dir, Kel_FILE* target, bool allowNew) {
  // The folder is checked after the choice, and the target is written last, so a cancelled choice
  // or a missing folder leaves it unchanged.
  if (!dir->ChooseFile(nullptr, allowNew) || !dir->FolderExists()) {
    return false;
  }
  if (target != nullptr) {
    target->CopyName(dir);
  }
  return true;
}

bool Kel_DAF::ChooseProgram(Kel_FILE* target, bool allowNew) {
  Kel_FILE_DIR dir;
  if (!LocateProgram(&dir, false) || !ChooseInto(&dir, target, allowNew)) {
    return false;
  }
  // The target was already filled by ChooseInto, so it keeps the chosen spelling; the upper-casing
  // here reaches just the local name.
  SetProgramName(&dir.Name());
  return true;
}

// Neither the program name nor the data name changes here, unlike in ChooseProgram and
// ChooseResultFile.
bool Kel_DAF::ChooseFile(Kel_FILE* target, bool allowNew, bool exchange) {
  if (target == nullptr) {
    return false;
  }
  Kel_FILE_DIR dir;
  dir.CopyName(target);
  if (dir.Extension().Length() == 0) {
    SetProgramExtension(&dir);
  }
  if (dir.Name().Length() == 0) {
    dir.SetName(&m_programName);
  }
  if (exchange) {
    // The root is tested before EnsureFolder, so nobody is asked to create a folder on a drive
    // that is not there.
    if (!g_Cfg.Usr().ApplyEntryFolder(kExchangeEntry, &dir) || !dir.RootExists() ||
        !dir.EnsureFolder(true)) {
      return false;
    }
  } else if (!GetPath(DAF_FOLDER_PREPARED, &dir)) {
    return false;
  }
  return ChooseInto(&dir, target, allowNew);
}

bool Kel_DAF::ChooseResultFile(Kel_FILE* target, bool allowNew) {
  Kel_FILE_DIR dir;
  if (target != nullptr) {
    dir.CopyName(target);
  }
  if (!ResultFolderFile(&dir)) {
    return false;
  }
  // The result is ignored on purpose of the preset: a data name without a file still fills the
  // window's name.
  GetResultFile(&dir);
  if (!ChooseInto(&dir, target, allowNew)) {
    return false;
  }
  SetDataName(&dir.Name());
  return true;
}

bool Kel_DAF::ChooseNumberedResultFile(Kel_FILE* target) {
  Kel_FILE_DIR dir;
  if (!ResultFolderFile(&dir) || !dir.FolderExists()) {
    return false;
  }
  GetResultFile(&dir);
  Kel_ELO_DIR list;
  if (list.AddMatchingFiles(dir)) {
    list.SortByName(Kel_ELO_DIR::kDescending);
  }
  Kel_BLC_STR fresh;
  // When no free number is found the list is offered without a new entry, and existing files can
  // still be chosen.
  if (FreeDataName(&fresh)) {
    // The new entry has no file on disk, so a zeroed find record carrying just the name stands in
    // for one; description and time are then filled by hand.
    WIN32_FIND_DATAA found{};
    const std::string name = Kel_BLC_String(fresh) + "." + Kel_BLC_String(dir.Extension());
    std::snprintf(found.cFileName, sizeof found.cFileName, "%s", name.c_str());
    if (Kel_ELE_DIR* entry = list.OfferEntry(found, dir)) {
      g_Cfg.GetText("SYS.TSY", kMsgNewResultEntry, &entry->Description());
      GetLocalTime(&entry->Time());
    }
  }
  list.Chosen().Assign(&dir.Name());
  if (!list.Choose(true)) {
    return false;
  }
  // The list yields a name alone; folder and extension stay those prepared in dir.
  dir.SetName(&list.Chosen());
  SetDataName(&list.Chosen());
  if (target != nullptr) {
    target->CopyName(&dir);
  }
  return true;
}

bool Kel_DAF::ChooseImportFile(Kel_FILE* target) {
  if (target == nullptr) {
    return false;
  }
  Kel_FILE_DIR dir;
  dir.CopyName(target);
  SetResultExtension(&dir);
  dir.SetName(&m_dataName);
  if (!ChooseInto(&dir, target, false)) {
    return false;
  }
  SetDataName(&dir.Name());
  return true;
}

bool Kel_DAF::ChooseProgramFolder(Kel_FILE* target, bool allowNew) {
  return ChooseFolderProgram(target, allowNew, kFolderProgramFile);
}

bool Kel_DAF::ChooseLegacyFolder(Kel_FILE* target) {
  return ChooseFolderProgram(target, false, kLegacyProgramFile);
}

// The chosen name is both sub-folder and program name: choosing ABC gives the file programFile in
// folder ABC below the entry, and program name ABC. The program name changes after the folder was
// found to exist.
bool Kel_DAF::ChooseFolderProgram(Kel_FILE* target, bool allowNew, const char* programFile) {
  Kel_FILE_DIR dir;
  if (!g_Cfg.Usr().ApplyEntryFolder(kProgramFoldersEntry, &dir)) {
    return false;
  }
  dir.SetKind(Kel_FILE_DIR::kProgramFolders);
  Kel_BLC_STR name;
  name.Assign(&m_programName);
  if (!dir.ChooseFolder(&name, allowNew)) {
    return false;
  }
  dir.AddFolder(&name);
  if (!dir.FolderExists()) {
    return false;
  }
  const Kel_BLC_STR file(programFile);
  dir.SetNameAndExt(&file);
  SetProgramName(&name);
  if (target != nullptr) {
    target->CopyName(&dir);
  }
  return true;
}

bool Kel_DAF::ChooseDupFile(Kel_FILE* target, bool allowNew) {
  Kel_FILE_DIR dir;
  // A missing entry fails, but an empty one is allowed: the file then lies directly in the
  // program's own folder.
  const Kel_BLC_STR* sub = g_Cfg.Usr().UserEntry(kDupFolderEntry);
  if (!g_Cfg.Usr().ApplyEntryFolder(kProgramFoldersEntry, &dir) || sub == nullptr ||
      !dir.AddFolder(&m_programName) || (sub->Length() > 0 && !dir.AddFolder(sub))) {
    return false;
  }
  dir.SetExtension(kDupExtension);
  dir.SetName(&m_dataName);
  if (!ChooseInto(&dir, target, allowNew)) {
    return false;
  }
  SetDataName(&dir.Name());
  return true;
}

bool Kel_DAF::ChooseProgramForBox(Kel_WP_CL* pane) {
  Kel_MSK* form = pane != nullptr ? Kel_GetListUI()->PaneForm(pane) : nullptr;
  Kel_BOX0* box = form != nullptr ? form->SelectedBox() : nullptr;
  // The cast of the bound pointer to a text further down relies on this test of data type and
  // binding.
  if (box == nullptr || box->DataType() != Kel_BOX0::kDataString || !box->IsBound()) {
    return false;
  }
  const std::int16_t shown = box->DisplayType();
  if (shown != Kel_BOX0::kShowText && shown != Kel_BOX0::kShowHidden) {
    return false;
  }
  Kel_FILE_DIR dir;
  DefaultProgramFile(&dir);
  if (!GetPath(DAF_FOLDER_PROGRAMS, &dir)) {
    return false;
  }
  auto* text = static_cast<Kel_BLC*>(box->Bound());
  // The window works on a copy, so the box's text stays as it was when nothing is chosen.
  Kel_BLC_STR name;
  name.Assign(text);
  if (!dir.ChooseFileInForm(pane, &name, false) || !dir.FolderExists()) {
    return false;
  }
  return text->Assign(&name);
}
