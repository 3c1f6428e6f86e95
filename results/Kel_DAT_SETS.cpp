// Loading and saving the test program, and the result file sets: created, opened, loaded,
// saved, rebuilt into statistics and copied.
#include <memory>
#include <string>

#include "base/Kel_CFG.h"
#include "base/Kel_UHR.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "tester/Kel_TMOD.h"

namespace {

// Any other key makes SaveProgramWithForm leave without writing a file.
bool Confirmed(std::int16_t key) {
  return key == 2 || key == 52;
}

// "DP0" with the digit of n as third character.
std::string NumberedExtension(std::int16_t n) {
  std::string ext = "DP0";
  // Kept to one digit: 3 gives DP3, 12 gives DP9 and -1 gives DP0.
  ext[2] = static_cast<char>('0' + (n < 0 ? 0 : (n > 9 ? 9 : n)));
  return ext;
}

}  // namespace

// The program.

bool Kel_DAT::ProgramAvailable() {
  if (testMode != nullptr) {
    return names.PrepareProgramFolder(true, *testMode);
  }
  Kel_FILE file;
  return names.LocateProgram(&file, true) && file.FolderExists();
}

// A program that is available is not loaded here; OpenOrCreateResults loads it later when it
// creates a new series. After a choice the check runs again, as the chosen program may not be
// available either.
bool Kel_DAT::EnsureProgramLoaded() {
  return ProgramAvailable() || (ChooseAndOpenProgram() && ProgramAvailable());
}

bool Kel_DAT::ChooseAndOpenProgram() {
  Kel_FILE file;
  names.LocateProgram(&file, false);
  if (!Kel_GetDatUi()->ChooseProgram(&file, false)) {
    return false;
  }
  // LoadCurrentProgram finds the file through this name, so it is set first, and it stays set when
  // the load fails.
  names.SetProgramName(&file.Name());
  const bool ok = LoadCurrentProgram();
  ResetStatistics();
  return ok;
}

bool Kel_DAT::LoadCurrentProgram() {
  Kel_FILE file;
  return names.LocateProgram(&file, true) && LoadProgramFile(&file);
}

bool Kel_DAT::LoadProgramFile(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  // Done before the lock and before any row changes, so a failure here leaves the loaded program
  // as it was.
  if (hardware != nullptr && !hardware->LoadDefault()) {
    return false;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  // The program's rows are replaced; a table built on the old ones must not outlive them.
  DropResultTable();
  bool ok = false;
  // The file kind held by the naming picks the reader, so a caller that wants another form must
  // set the kind before calling.
  switch (names.FileKind()) {
    case DAF_KIND_NONE:
    case DAF_KIND_RECORD_LINES:
      ok = prg.LoadFile(file);
      break;
    case DAF_KIND_TEXT_LINES:
      ok = prg.LoadTextFile(file);
      break;
    default:
      return false;
  }
  return ok && prg.BuildDerived();
}

// The current program's place is only the proposal for the window, so the result of LocateProgram
// is not checked. A null ext keeps the proposed extension.
bool Kel_DAT::ChooseProgramFile(Kel_FILE* file, std::int16_t otherFolder, const char* ext,
                                bool create) {
  names.LocateProgram(file, false);
  if (ext != nullptr) {
    file->SetExtension(ext);
  }
  return Kel_GetDatUi()->ChooseFile(file, otherFolder, create);
}

bool Kel_DAT::OpenProgramFileOfKind(std::int16_t otherFolder, std::int16_t kind, const char* ext) {
  Kel_FILE file;
  if (!ChooseProgramFile(&file, otherFolder, ext, false)) {
    return false;
  }
  names.SetProgramName(&file.Name());
  // A negative kind, as OpenProgramFile passes, keeps the kind in use. It has to be set before
  // LoadProgramFile, which chooses its reader by it.
  if (kind >= 0) {
    names.SetFileKind(kind);
  }
  const bool ok = LoadProgramFile(&file);
  ResetStatistics();
  return ok;
}

bool Kel_DAT::OpenProgramFile(std::int16_t otherFolder) {
  return OpenProgramFileOfKind(otherFolder, -1, nullptr);
}

bool Kel_DAT::OpenNumberedProgram(std::int16_t otherFolder, std::int16_t n) {
  return OpenProgramFileOfKind(otherFolder, DAF_KIND_RECORD_LINES, NumberedExtension(n).c_str());
}

bool Kel_DAT::LoadProgramWithOptions(std::int16_t otherFolder) {
  Kel_FILE file;
  if (!ChooseProgramFile(&file, otherFolder, nullptr, false)) {
    return false;
  }
  bool ok = false;
  {
    // The lock ends with this block, so ResetStatistics runs without it, as at its other calls
    // here.
    std::lock_guard<std::mutex> hold(m_lock);
    ok = prg.AskAndLoad(&file);
  }
  ResetStatistics();
  return ok;
}

bool Kel_DAT::MergeTables(std::int16_t otherFolder, const char* ext, std::uint16_t mask,
                          std::int16_t kind) {
  Kel_FILE file;
  if (!ChooseProgramFile(&file, otherFolder, ext, false)) {
    return false;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  // LoadWithOptions gets its choices through these members instead of arguments, so they are set
  // under the same lock as the load that uses them.
  prg.tableMask = mask;
  prg.loadKind = kind;
  prg.extraValue = 0;
  return prg.LoadWithOptions(&file);
}

bool Kel_DAT::MergeStepTables(std::int16_t otherFolder, const char* ext) {
  return MergeTables(otherFolder, ext, kStepTablesMask, 2);
}

bool Kel_DAT::MergePositionTables(std::int16_t otherFolder, const char* ext) {
  return MergeTables(otherFolder, ext, kPositionTablesMask, 1);
}

// On success the folder is the chosen one and the naming already has the new program name; callers
// only add the file name and extension.
bool Kel_DAT::ChooseProgramFolder(Kel_FILE* folder, bool fromCurrent) {
  if (!g_Cfg.Usr().ApplyEntryFolder(kProgramFoldersEntry, folder)) {
    return false;
  }
  // The choice among the current program's sibling folders starts at its own.
  if (fromCurrent) {
    folder->AddFolder(&names.ProgramName());
  }
  if (!Kel_GetDatUi()->ChooseFolder(folder, false)) {
    return false;
  }
  // The folder's own name is the program's.
  Kel_FILE parent;
  parent.CopyName(folder);
  Kel_BLC_STR name;
  // A folder kept with its closing backslash gives an empty last part first.
  while (parent.PopFolder(&name) && name.Length() == 0) {
  }
  names.SetProgramName(&name);
  return true;
}

bool Kel_DAT::OpenProgram() {
  Kel_FILE file;
  if (!ChooseProgramFolder(&file, false)) {
    return false;
  }
  file.SetNameText(Kel_DAF::kDefaultProgramName);
  file.SetExtension(Kel_DAF::kTextProgramExtension);
  // The kind stays at the form tried last, so a later LoadCurrentProgram reads the program in the
  // form that worked here.
  names.SetFileKind(DAF_KIND_RECORD_LINES);
  bool ok = LoadProgramFile(&file);
  if (!ok) {
    // The older folders hold the program in its text form.
    names.SetFileKind(DAF_KIND_TEXT_LINES);
    ok = LoadProgramFile(&file);
  }
  ResetStatistics();
  return ok;
}

bool Kel_DAT::ImportLegacyProgram() {
  Kel_FILE file;
  if (!ChooseProgramFolder(&file, false)) {
    return false;
  }
  file.SetNameText(kLegacyName);
  file.SetExtension(Kel_DAF::kTextProgramExtension);
  Kel_DPP& p = prg.program;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    prg.points.DropAll();
    p.Clear();
    Kel_BLC_ASC text;
    // The text file is used if it exists and can be loaded; otherwise the older set of files in
    // the same folder is imported.
    if (file.Exists() && text.LoadFile(&file)) {
      p.ReadTextLines(&text);
      // text2 has its value only after ReadTextLines, and from there it becomes both the header's
      // first line and the caption.
      p.header.SetLine(&p.general.text2, 0);
      p.texts.caption.text.Assign(&p.general.text2);
      for (std::int16_t& f : p.general.flags) {
        f = 0;
      }
      // Modes 1 to 6 are switched to 0 and mode 7 to 1, whatever the text said; mode 0 keeps its
      // value.
      for (int k = 1; k <= 6; ++k) {
        p.general.modes[k] = 0;
      }
      p.general.modes[7] = 1;
      p.ResolveAll();
      // The second resolving is needed only if rows were really moved.
      if (p.procedures.MoveChannel5StatsOfOlderRows() > 0) {
        p.ResolveAll();
      }
    } else {
      p.ImportOlderSet(&file);
      p.ResolveAll();
    }
    p.header.SetLine(&names.ProgramName(), 2);
    // ReadResultBlock sets this to 1; a program taken from its own files sets it back.
    p.fromResultFile = 0;
  }
  ResetStatistics();
  return true;
}

// Unlike ImportLegacyProgram it reads just the form asked for and does not fall back to the other.
// The choice starts at the current program's own folder.
void Kel_DAT::ImportFromFolder(bool textForm) {
  Kel_FILE file;
  if (!ChooseProgramFolder(&file, true)) {
    return;
  }
  file.SetNameText(kLegacyName);
  Kel_DPP& p = prg.program;
  std::lock_guard<std::mutex> hold(m_lock);
  prg.points.DropAll();
  // Cleared before the file is read, so if the text cannot be loaded the program stays empty
  // except for its name in the header.
  p.Clear();
  if (textForm) {
    file.SetExtension(Kel_DAF::kTextProgramExtension);
    Kel_BLC_ASC text;
    if (text.LoadFile(&file)) {
      p.ReadTextLines(&text);
    }
  } else {
    p.ImportOlderSet(&file);
  }
  p.header.SetLine(&names.ProgramName(), 2);
  p.ResolveAll();
  p.fromResultFile = 0;
}

void Kel_DAT::ImportTestprogFiles() {
  ImportFromFolder(true);
}

void Kel_DAT::ImportTableFile() {
  ImportFromFolder(false);
}

// Saves by way of a second program object: the current program is written into a block, read back
// into the copy, and only the copy's statistics are reset before it goes to disk.
bool Kel_DAT::SaveProgramCopy(Kel_FILE* file) {
  // The copy carries no statistics; those the pieces gathered in memory stay for the
  // result data file.
  if (!prg.program.ConfirmSave()) {
    return false;
  }
  Kel_BLC_PZ block;
  {
    // Only the snapshot needs the lock; the copy made from it belongs to this call alone.
    std::lock_guard<std::mutex> hold(m_lock);
    if (!prg.program.WriteRecordBlock(&block)) {
      return false;
    }
  }
  auto copy = std::make_unique<Kel_PRG>();
  copy->LinkLists(hardware);
  // Writing has moved the position, and reading has to begin at the start.
  block.SetPos(0);
  if (!copy->Read(&block)) {
    return false;
  }
  copy->program.ResetStatistics();
  return copy->SaveFile(file);
}

// Replaces a copy that is already there, where WriteResultFile would keep it. The result of the
// write is not passed on, so the program counts as saved without it.
void Kel_DAT::WriteHardwareBeside(Kel_FILE* file) {
  if (hardware == nullptr) {
    return;
  }
  Kel_FILE copy;
  HardwareBeside(file, hardware->header.Line(7), &copy);
  hardware->SaveBlock(&copy, FILE_MODE_OVERWRITE);
}

bool Kel_DAT::WriteProgramFile(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  // Set before SaveProgramCopy takes its snapshot, so that the names reach the file. Here they
  // also stay in the program in memory, which SaveProgramWithForm avoids.
  prg.program.header.SetLine(&names.ProgramName(), 2);
  if (hardware != nullptr) {
    prg.program.header.SetLine(&hardware->dataFileName, 7);
  }
  if (!SaveProgramCopy(file)) {
    return false;
  }
  WriteHardwareBeside(file);
  return true;
}

bool Kel_DAT::SaveProgram(std::int16_t mode) {
  Kel_FILE file;
  names.LocateProgram(&file, false);
  file.SetMode(mode);
  return WriteProgramFile(&file);
}

bool Kel_DAT::SaveProgramWithForm(std::int16_t otherFolder, const char* ext, bool options) {
  Kel_KOPF& header = prg.program.header;
  // The program name in the header wins: it goes to the naming and comes back as the naming holds
  // it, so both agree before the file window opens.
  Kel_BLC_STR name;
  name.Assign(header.Line(2));
  names.SetProgramName(&name);
  header.SetLine(&names.ProgramName(), 2);
  Kel_FILE file;
  file.SetMode(FILE_MODE_ASK);
  if (!ChooseProgramFile(&file, otherFolder, ext, true)) {
    return false;
  }
  // The header edits and names go into the saved file only.
  Kel_KOPF kept;
  // Taken after the names were brought into agreement, so that change stays, while everything from
  // here on is undone at the end, whether the save worked, failed or was cancelled.
  kept.CopyFrom(&header);
  header.SetLine(&file.Name(), 2);
  bool ok = false;
  if (options) {
    if (Kel_GetDatUi()->EditSaveOptions(&header, &prg)) {
      // Locked only after the form has closed, so an open window does not block other threads. The
      // other branch takes no lock here because SaveProgramCopy locks for itself.
      std::lock_guard<std::mutex> hold(m_lock);
      ok = prg.SaveWithMarks(&file);
    }
  } else {
    if (hardware != nullptr) {
      header.SetLine(&hardware->dataFileName, 7);
    }
    if (Confirmed(Kel_GetDatUi()->EditHeader(&header))) {
      ok = SaveProgramCopy(&file);
      if (ok) {
        WriteHardwareBeside(&file);
      }
    }
  }
  header.CopyFrom(&kept);
  return ok;
}

bool Kel_DAT::SaveProgramBlockAs(std::int16_t otherFolder, const char* ext) {
  return SaveProgramWithForm(otherFolder, ext, false);
}

bool Kel_DAT::SaveProgramAs(std::int16_t otherFolder) {
  return SaveProgramWithForm(otherFolder, nullptr, true);
}

bool Kel_DAT::SaveProgramBlock(std::int16_t otherFolder) {
  return SaveProgramBlockAs(otherFolder, nullptr);
}

bool Kel_DAT::SaveNumberedProgram(std::int16_t otherFolder, std::int16_t n) {
  return SaveProgramBlockAs(otherFolder, NumberedExtension(n).c_str());
}

// Result file sets.

bool Kel_DAT::OpenOrCreateResults() {
  if (!EnsureProgramLoaded()) {
    return false;
  }
  Kel_FILE file;
  names.GetResultFile(&file);
  if (!Kel_GetDatUi()->ChooseResultFile(&file, true)) {
    return false;
  }
  names.SetDataName(&file.Name());
  // The answer decides the path: true loads the existing series and reopens its run log, false
  // creates a new series from the reloaded program.
  if (names.GetResultFile(&file)) {
    resultsOpen = 1;
    if (!LoadResults(&file)) {
      return false;
    }
    log.File().CopyName(&file);
    log.SetExtension();
    // A series whose run log went missing goes on in an empty one.
    return log.File().Exists() ? log.Open(true) : log.Create(&file);
  }
  if (!CreateResultsAfterReload()) {
    return false;
  }
  // Reached only after the new files were created, so a failed creation does not move the counter.
  names.Counter().StepIfNameMatches(&names.DataName());
  // With 0, a following CreateResultFile loads the program from its file again instead of keeping
  // the one in memory.
  resultsOpen = 0;
  return true;
}

// Brings everything to the start of a series: the program from its file, then empty statistics,
// links made on the new rows and cleared counters.
bool Kel_DAT::ReloadProgramForResults() {
  if (!LoadCurrentProgram()) {
    return false;
  }
  ResetStatistics();
  RelinkAndCount();
  counters.Clear();
  return true;
}

bool Kel_DAT::CreateResultsAfterReload() {
  if (!ReloadProgramForResults()) {
    return false;
  }
  Kel_FILE file;
  names.GetResultFile(&file);
  return CreateResultFileAt(&file);
}

bool Kel_DAT::CreateResultFile() {
  log.Close();
  // With results open, the program that came with them stays and only its statistics start again;
  // otherwise it is loaded from its file.
  if (resultsOpen != 0) {
    ResetStatistics();
    RelinkAndCount();
  } else if (!ReloadProgramForResults()) {
    return false;
  }
  Kel_FILE file;
  names.GetResultFile(&file);
  return CreateResultFileAt(&file);
}

bool Kel_DAT::CreateResultFileAt(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  const DWORD now = CurrentDosDateTime();
  // Only the first stamp is renewed. It must be set before the write, because the "02 03" record
  // carries both.
  names.SetStamps(now, names.SecondStamp());
  file->SetMode(FILE_MODE_OVERWRITE);
  if (!WriteResultFile(file)) {
    return false;
  }
  // Cleared only once the new file is on disk: saving is allowed again after a refused file, the
  // missing-file message may come once more, and nothing waits to be saved.
  m_refused = false;
  m_missingTold = false;
  m_pending = false;
  return log.Create(file);
}

// mayChoose allows a window when the current result file is missing, and it is handed on to
// log.Open. A log that is already open is kept. A missing log gives false here, whereas
// OpenOrCreateResults would create one.
bool Kel_DAT::OpenResultLog(bool mayChoose) {
  if (!names.ResultFileExists()) {
    if (!mayChoose || !ChooseAndReadResults() || !names.ResultFileExists()) {
      return false;
    }
  }
  if (log.File().IsOpen()) {
    return true;
  }
  Kel_FILE file;
  names.GetResultFile(&file);
  log.File().CopyName(&file);
  log.SetExtension();
  if (!log.File().Exists()) {
    return false;
  }
  return log.Open(mayChoose);
}

bool Kel_DAT::ChooseAndReadResults() {
  Kel_FILE file;
  names.GetResultFile(&file);
  if (!Kel_GetDatUi()->ChooseResultFile(&file, false)) {
    return false;
  }
  names.SetDataName(&file.Name());
  return LoadResults(&file);
}

bool Kel_DAT::LoadResults(Kel_FILE* file) {
  // Read first, so a refused file leaves the open run log and the hardware data untouched.
  if (!ReadResultFile(file)) {
    return false;
  }
  log.Close();
  // The log only gets its name here; OpenResultLog or OpenOrCreateResults opens it.
  log.File().CopyName(file);
  log.SetExtension();
  if (hardware != nullptr) {
    Kel_FILE copy;
    // The copy's name comes from the header just read, so this cannot move before the reading. A
    // failed LoadBlock does not stop the load.
    HardwareCopy(file, &copy);
    hardware->LoadBlock(&copy);
  }
  return TakeLoadedResults();
}

// Common end of LoadResults and LoadDupResults. It locks m_lock itself, so callers must not hold
// it, and the flags change only after the derived data was built.
bool Kel_DAT::TakeLoadedResults() {
  std::lock_guard<std::mutex> hold(m_lock);
  RelinkAndCount();
  if (!prg.BuildDerived()) {
    return false;
  }
  resultsOpen = 1;
  resultsLoaded = 1;
  m_pending = false;
  m_missingTold = false;
  return true;
}

bool Kel_DAT::LoadDupResults() {
  Kel_FILE file;
  names.GetResultFile(&file);
  file.SetExtension(kDupExtension);
  if (!Kel_GetDatUi()->ChooseDupFile(&file) || !ReadResultFile(&file)) {
    return false;
  }
  // Reading the file has set the data name from its own record; the name of the chosen file
  // replaces it.
  names.SetDataName(&file.Name());
  log.Close();
  log.File().CopyName(&file);
  log.File().SetExtension(kDupLogExtension);
  if (hardware != nullptr) {
    // Here the hardware data comes from a text file beside the results, not from the block copy
    // that LoadResults uses.
    Kel_FILE text;
    text.CopyName(&file);
    text.SetName(resultHeader.Line(7));
    text.SetExtension(Kel_DHW::kTextExtension);
    hardware->LoadText(&text, 0);
  }
  return TakeLoadedResults();
}

bool Kel_DAT::SaveResults(std::int16_t mode) {
  Kel_FILE file;
  // What is in memory does not stem from the refused file, so saving it would overwrite that file.
  if (m_refused) {
    return false;
  }
  if (!names.GetResultFile(&file)) {
    // Told once; the results stay in memory for a save under another name.
    if (!m_missingTold) {
      m_missingTold = true;
      Kel_GetDatUi()->Message(MSG_RESULTS_NOT_SAVED, PathOf(&file).c_str());
    }
    return false;
  }
  // Cleared before the snapshot is taken: a piece stored meanwhile marks it again.
  m_pending = false;
  file.SetMode(mode);
  if (!WriteResultFile(&file)) {
    // The pieces are still unsaved, so the mark is set again for a later try.
    m_pending = true;
    return false;
  }
  return true;
}

bool Kel_DAT::SaveResultsAs() {
  Kel_FILE file;
  names.GetResultFile(&file);
  if (!Kel_GetDatUi()->ChooseResultFile(&file, true)) {
    return false;
  }
  names.SetDataName(&file.Name());
  file.SetMode(FILE_MODE_ASK);
  // Writes the header as it stands; stamping the time and adding the hardware copy are left to
  // WriteResultFile.
  if (!WriteResultBlock(&file)) {
    return false;
  }
  m_missingTold = false;
  m_pending = false;
  return true;
}

// Replays the run log from its first block as if the pieces were measured again. With the log
// closed, the statistics just stay reset.
void Kel_DAT::RebuildStatistics() {
  ResetStatistics();
  log.Set().SetIndex(0);
  if (!log.File().IsOpen()) {
    return;
  }
  // A short block is stepped over, not taken for the end of the log, even when ReadTestBlock
  // returns false for it.
  while (log.ReadTestBlock() || log.ShortBlock()) {
    if (log.ShortBlock()) {
      continue;
    }
    // Computed before the run is added, so the statistics follow the program as it is now.
    RecomputeResults();
    AccumulateRun();
  }
}

// Copies the result file, then the run log, then the hardware copy, and stops at the first
// failure; files copied by then stay. The extensions of source and target are changed on the way,
// so callers need only give folder and name.
bool Kel_DAT::CopyResultFiles(Kel_FILE* source, Kel_FILE* target) {
  if (source == nullptr || target == nullptr) {
    return false;
  }
  source->SetExtension(Kel_DAF::kResultExtension);
  Kel_BLC_PZ head;
  Kel_KOPF header;
  if (!head.LoadFileMax(source, 300) || !head.ReadHeaderBlock(&header)) {
    return false;
  }
  // Files already at the target are replaced only when the user agrees.
  target->SetMode(FILE_MODE_ASK);
  target->SetExtension(Kel_DAF::kResultExtension);
  if (!source->CopyTo(target)) {
    return false;
  }
  source->SetExtension(Kel_DAF::kLogExtension);
  target->SetExtension(Kel_DAF::kLogExtension);
  // The series' own run log is read through a closed file; it opens again when needed.
  if (log.File().IsOpen() && PathOf(&log.File()) == PathOf(source)) {
    log.Close();
  }
  if (!source->CopyTo(target)) {
    return false;
  }
  // The hardware data the series was recorded with is the copy beside it, not the one the
  // station holds now.
  Kel_FILE from;
  HardwareBeside(source, header.Line(7), &from);
  Kel_FILE to;
  HardwareBeside(target, header.Line(7), &to);
  to.SetMode(FILE_MODE_NEVER);
  return from.CopyTo(&to);
}

bool Kel_DAT::ImportResults() {
  Kel_FILE folder;
  if (!g_Cfg.Usr().ApplyEntryFolder(kExchangeEntry, &folder) || !folder.RootExists() ||
      !folder.FolderExists()) {
    return false;
  }
  if (!Kel_GetDatUi()->ChooseFolder(&folder, false)) {
    return false;
  }
  Kel_FILE file;
  file.CopyName(&folder);
  file.SetName(&names.DataName());
  file.SetExtension(Kel_DAF::kResultExtension);
  if (!Kel_GetDatUi()->ChooseImportFile(&file)) {
    return false;
  }
  // The series is loaded from where it lies, without copying it into the program's own folders.
  // The data name is set before the load and stays when that fails.
  names.SetDataName(&file.Name());
  return LoadResults(&file);
}

// Copies the files as they are on disk, so results still waiting in memory are not included.
// Choosing the source also makes it the current data name.
bool Kel_DAT::ExportInto(std::int16_t entry, bool chooseSubFolder) {
  Kel_FILE source;
  names.GetResultFile(&source);
  if (!Kel_GetDatUi()->ChooseResultFile(&source, false)) {
    return false;
  }
  names.SetDataName(&source.Name());
  Kel_FILE target;
  // The root is checked first, so no folder is attempted on a drive that is not there.
  if (!g_Cfg.Usr().ApplyEntryFolder(entry, &target) || !target.RootExists() ||
      !target.EnsureFolder(true)) {
    return false;
  }
  // The window may return a new folder that does not exist yet, which the second EnsureFolder then
  // makes.
  if (chooseSubFolder &&
      (!Kel_GetDatUi()->ChooseFolder(&target, true) || !target.EnsureFolder(true))) {
    return false;
  }
  target.SetName(&source.Name());
  return CopyResultFiles(&source, &target);
}

bool Kel_DAT::ExportResultsTo() {
  return ExportInto(kExchangeEntry, true);
}

bool Kel_DAT::ExportResults() {
  return ExportInto(kExportEntry, false);
}

// The organisation's questions.

Kel_DAT_ORGA::~Kel_DAT_ORGA() = default;

bool Kel_DAT_ORGA::ProgramName(Kel_BLC* name) {
  if (name == nullptr || m_dat->names.ProgramName().Length() == 0) {
    return false;
  }
  return name->Assign(&m_dat->names.ProgramName());
}

bool Kel_DAT_ORGA::LoadProgram(Kel_BLC* name) {
  if (name == nullptr || name->Length() == 0) {
    return false;
  }
  // The name is changed before the load and stays changed if that fails; the statistics are reset
  // either way.
  m_dat->names.SetProgramName(name);
  const bool ok = m_dat->LoadCurrentProgram();
  m_dat->ResetStatistics();
  return ok;
}

// Either target may be null when the caller wants only the other text.
bool Kel_DAT_ORGA::ProgramTexts(Kel_BLC* title, Kel_BLC* headerLine) {
  if (title != nullptr) {
    title->Assign(&m_dat->prg.program.general.text1);
  }
  if (headerLine != nullptr) {
    headerLine->Assign(m_dat->prg.program.header.Line(0));
  }
  return true;
}

bool Kel_DAT_ORGA::ChooseProgramFile(Kel_WP_CL* pane) {
  return m_dat->names.ChooseProgramForBox(pane);
}
