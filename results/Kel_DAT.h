// The test data: the loaded program and everything a test station keeps between two pieces -
// the file names, the run log, the counts, the result table, the result header and the part
// counters - with the bookkeeping of every tested piece, the result data file, the loading
// and saving of the program and the result file sets.
#ifndef SERANTO_RESULTS_KEL_DAT_H
#define SERANTO_RESULTS_KEL_DAT_H

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_FILE.h"
#include "base/Kel_KOPF.h"
#include "model/Kel_ORGA.h"
#include "results/Kel_CTR_DNO.h"
#include "results/Kel_DAF.h"
#include "results/Kel_DUR.h"
#include "results/Kel_DUR_MS.h"
#include "results/Kel_SUM.h"
#include "results/Kel_TBL.h"
#include "testprog/Kel_PRG.h"

class Kel_BOX0;
class Kel_DC;
class Kel_DHW;
class Kel_MSK;
class Kel_PZE_DIA;
class Kel_TMOD;

// Message records of "SYS.TSY" (#1 the path).
inline constexpr std::int16_t MSG_RESULTS_DAMAGED = 165;
inline constexpr std::int16_t MSG_RESULTS_NOT_SAVED = 166;
inline constexpr std::int16_t MSG_DATASET_REFUSED = 168;

// What the test data asks of the user: the file and folder choices, the forms of a save and
// the messages. The default chooses no file or folder, so a caller without an interface
// changes no file; the save forms run on the installed form page, cancelled without one.
class Kel_DAT_UI {
 public:
  virtual ~Kel_DAT_UI();
  // A file chosen into `file`, whose folder and extension the caller preset; `otherFolder`
  // chooses in the folder of user-settings entry 2 instead of the preparation folder.
  virtual bool ChooseFile(Kel_FILE* file, std::int16_t otherFolder, bool create);
  // A program file of the program folder that `file` was preset to; by default the same as
  // ChooseFile in the preparation folder.
  virtual bool ChooseProgram(Kel_FILE* file, bool create);
  // An existing result file in the folder that `file` was preset to (an exchange folder); by
  // default the same as ChooseFile.
  virtual bool ChooseImportFile(Kel_FILE* file);
  // A copy of a series ("DUP") in the program's folder; by default the same as ChooseFile.
  virtual bool ChooseDupFile(Kel_FILE* file);
  // A result file of the data folder (an existing one, or with `create` a new name).
  virtual bool ChooseResultFile(Kel_FILE* file, bool create);
  // A sub-folder of the folder in `folder`, into `folder`; `allowNew` lets the user name one.
  virtual bool ChooseFolder(Kel_FILE* folder, bool allowNew);
  // The 8 header lines edited; the key that ended the form (2 or 52 confirm).
  virtual std::int16_t EditHeader(Kel_KOPF* header);
  // The save form with the header lines and the load and save options; true when confirmed.
  virtual bool EditSaveOptions(Kel_KOPF* header, Kel_PRG* program);
  // Error message `record` of "SYS.TSY" with the path.
  virtual void Message(std::int16_t record, const char* path);
};

// The interface in use; never null. Null restores the default; the previous one is given back.
Kel_DAT_UI* Kel_GetDatUi();
Kel_DAT_UI* Kel_SetDatUi(Kel_DAT_UI* ui);

class Kel_DAT {
 public:
  static constexpr const char* kResultMark = "DUS";
  static constexpr const char* kExportCounterFile = "EXPFILE";
  static constexpr const char* kDupExtension = "DUP";
  static constexpr std::int16_t kExchangeEntry = 0;
  static constexpr const char* kTestFormFile = "TEST.TXF";
  static constexpr std::int16_t kCounterForm = 40;
  static constexpr std::int16_t kProgramFoldersEntry = 7;
  static constexpr const char* kLegacyName = "TESTPROG";
  static constexpr std::uint16_t kStepTablesMask = 82;
  static constexpr std::uint16_t kPositionTablesMask = 1548;
  static constexpr std::int16_t kExportEntry = 3;
  static constexpr const char* kDupLogExtension = "DUK";
  static constexpr std::int32_t kBlockRoom = 65535;
  static constexpr std::int16_t kResultGroup = 2;
  static constexpr std::uint8_t kStateMask = 0xE7;

  Kel_DAT();
  Kel_DAT(const Kel_DAT&) = delete;
  Kel_DAT& operator=(const Kel_DAT&) = delete;
  virtual ~Kel_DAT();

  // Start-up on the given hardware data (read from its file first) and test mode (none
  // records results).
  bool Init(Kel_DHW* hardware, const Kel_TMOD* mode);

  // Resets.
  void Reset();
  void ResetStatistics();
  void ResetRun();

  // Bookkeeping of one piece; StoreRun, FillBlockResult, CopyCountersForRun,
  // CountRepeatedDiagnosis, CommitPartCounters and TargetReached run on the worker.
  void RecomputeResults();
  void AccumulateRun();
  // False when results are recorded and the piece's block did not reach the run log: the
  // run takes that as a device error, and the piece is not stamped as stored.
  bool StoreRun();
  void FillBlockResult();
  void CommitPartCounters();
  void CopyCountersToBlock();
  void CopyCountersForRun(bool good);
  void StepPartCounters(bool good);
  std::int32_t CountResults();
  void RelinkAndCount();
  bool CountRepeatedDiagnosis(Kel_PZE_DIA* row);
  bool TargetReached(std::int16_t mode);
  static std::int16_t StateClass(std::uint16_t state);
  void EditTestCounter(bool ask);
  // The result table's heads from the test steps, its positions and cells from the points,
  // laid out for the report writer's line width.
  bool BuildResultTable(std::int16_t kind);
  // The result table emptied: its rows point into the program's steps and points.
  void DropResultTable();
  void SetStatPage(std::int16_t page);
  void StepStatPage(std::int16_t step) {
    SetStatPage(static_cast<std::int16_t>(m_statPage + step));
  }
  std::int16_t StatPage() const { return m_statPage; }
  bool RepeatFlag() const { return m_repeatFlag != 0; }
  std::uint16_t RepeatCount() const { return m_repeatCount; }

  // Boxes bound by field id (counters, names, hardware data, the program header above 100)
  // and by the class id a form line gives them (header, texts, program header, the lists).
  bool BindField(Kel_BOX0* box, std::int16_t base);
  std::int32_t BindFields(Kel_MSK* form);
  bool BindFormBox(Kel_BOX0* box);
  std::int32_t BindForm(Kel_MSK* form);

  // Result data file.
  bool WriteResultHeader(Kel_BLC_PZ* stream);
  bool WriteResultBlock(Kel_FILE* file);
  bool WriteResultFile(Kel_FILE* file);
  bool ReadHeaderRecord(Kel_BLC* line, std::int16_t group, std::int16_t subtype);
  // A file that is no whole result data file (no "DUS" header, a table without its end) is
  // refused, with a message, and the test data stays as it was.
  bool ReadResultFile(Kel_FILE* file);
  // The same over bytes already loaded; the path only names them in the message.
  bool ReadResultData(Kel_BLC_PZ* block, const char* path);
  // The whole file as it would be written, into the block.
  bool BuildResultBlock(Kel_BLC_PZ* block);
  // Whether the bytes are a whole result data file.
  static bool IsWholeResultBlock(const Kel_BLC* block);
  bool WriteDataSet(Kel_BLC_ASC* block);
  // An edited data set: taken only when every line is understood, else refused with a
  // message and the test data left as it was.
  bool ReadRecords(Kel_BLC_ASC* block);

  // The program.
  bool ProgramAvailable();
  bool EnsureProgramLoaded();
  bool ChooseAndOpenProgram();
  bool LoadCurrentProgram();
  bool LoadProgramFile(Kel_FILE* file);
  bool OpenProgramFile(std::int16_t otherFolder);
  bool OpenProgramFileOfKind(std::int16_t otherFolder, std::int16_t kind, const char* ext);
  bool OpenNumberedProgram(std::int16_t otherFolder, std::int16_t n);
  // The load options asked on their form; the tables of the steps (steps, procedures,
  // tolerances) or of the positions (positions, DPA table, program header, texts) merged in.
  bool LoadProgramWithOptions(std::int16_t otherFolder);
  bool MergeStepTables(std::int16_t otherFolder, const char* ext);
  bool MergePositionTables(std::int16_t otherFolder, const char* ext);
  // A program folder (a sub-folder of user-settings entry 7, named as the program) chosen:
  // its program in either form, or the older file set imported.
  bool OpenProgram();
  bool ImportLegacyProgram();
  // From a sibling of the current program's folder: "TESTPROG.DPP", or the older table files;
  // the statistics stay.
  void ImportTestprogFiles();
  void ImportTableFile();
  bool SaveProgram(std::int16_t mode);
  // The program saved without its statistics; those in memory stay.
  bool WriteProgramFile(Kel_FILE* file);
  bool SaveProgramBlock(std::int16_t otherFolder);
  // The save with the header and the options: the tables the options select and the
  // characteristics; the header edits go only into the file.
  bool SaveProgramAs(std::int16_t otherFolder);
  bool SaveProgramBlockAs(std::int16_t otherFolder, const char* ext);
  bool SaveNumberedProgram(std::int16_t otherFolder, std::int16_t n);

  // Result file sets.
  bool OpenOrCreateResults();
  bool CreateResultFile();
  bool ReloadProgramForResults();
  bool CreateResultsAfterReload();
  bool CreateResultFileAt(Kel_FILE* file);
  bool OpenResultLog(bool mayChoose);
  bool ChooseAndReadResults();
  bool LoadResults(Kel_FILE* file);
  // The text-form exchange set: "DUP" result file, "DUK" run log, "DHW" hardware data.
  bool LoadDupResults();
  // Writes a snapshot of the results taken under the lock the worker stores under; the
  // pending mark is set again when the save fails. A missing result file is told once.
  bool SaveResults(std::int16_t mode);
  bool SaveResultsAs();
  void RebuildStatistics();
  // The exchange folder (user-settings entry 0) and the export folder (entry 3).
  bool ImportResults();
  bool ExportResultsTo();
  bool ExportResults();
  // The result file, its run log and the hardware-data copy beside the source.
  bool CopyResultFiles(Kel_FILE* source, Kel_FILE* target);

  // Reports from the installation's templates: "REP#.TXR" on pages (PrintReport) or into
  // the document list (RunReport), "RepBLC.TXR" for the block report.
  void PrintReport(std::int16_t number);
  void RunTemplateFile(const char* name);
  void WriteTemplateLines(Kel_BLC_ASC* block);
  void WriteCommandBlock(const char* commands);
  // The count command at the start of `line`; the characters it consumed.
  std::int32_t WriteCountCommand(const char* line);
  bool RunReport(std::int16_t number);
  bool ProcessReportTemplate(const char* name);
  // The document-list pass over a template's text; `path` names it in the long-line warning.
  void ProcessTemplateText(Kel_BLC_ASC* text, const char* path);
  void AddReportCommand(char command);
  std::int32_t AddCountCommand(const char* line);
  void PrintRunRows(std::int16_t selection);
  void AddRunRows(std::int16_t selection);
  void BuildBlockReport();
  void BuildBlockReportOfKind(std::int16_t kind);
  // Prints the block report; on the interface thread only (the report writer refuses output
  // from any other thread), false elsewhere.
  bool PrintBlockReport();
  // From the test-run worker: asks the interface thread to print the block report after
  // this piece. Only queues; true when the request reached the interface thread's queue.
  bool RequestBlockReport();
  // On the interface thread: prints the block reports asked for since the last call; the
  // number printed.
  std::int32_t PrintRequestedBlockReports();
  std::int32_t BlockReportsRequested() const { return m_blockReportsAsked.load(); }
  void FormatProgramLine(Kel_BLC* out);
  void AddNamesBlock();
  void AddHardwareDataLine();

  // Listings and statistics documents.
  void PrintStatPage(Kel_DC* surface);
  void SetStatTitle();
  void WriteStatDocument();
  void PrintPositionTable();
  void WriteListingHeader(const char* title);
  void AddListingHeader(const char* heading);
  void WriteRunTable(std::int16_t selection);
  void WriteResultTable(std::int16_t n);
  void WritePointList(std::int16_t selection);
  void WritePointDump();
  void ListRunLog();
  void WriteRunLog();
  void ListWorkStatus();
  void PrintSpecification();

  // The stored pieces as a ';'-separated file in the export folder.
  bool ExportCsv();
  bool WriteCsv(Kel_FILE* file);
  // The five head lines, and the line of the piece the run log read last.
  void AppendCsvHead(Kel_BLC_ASC* text);
  void AppendCsvPiece(Kel_BLC_ASC* text, std::string& line);
  // On screen (Kel_DSP.cpp): the statistics display pages of "DATdisp.TXF" (section
  // 30 * page + 10), the data forms of "DAT.TXF", the characteristics, and the run's view
  // in the frame's popup display (kind 5 the piece's result, 6 the numbering before it).
  static constexpr const char* kDisplayFile = "DATdisp.TXF";
  static constexpr std::int16_t kDisplayKeyBar = 3;
  static constexpr std::int16_t kDisplayTitle = 4;
  static constexpr std::int16_t kCharacteristicsSection = 250;
  static constexpr const char* kDataFormFile = "DAT.TXF";
  static constexpr const char* kMrkFormFile = "PzMRK.TXF";
  static constexpr std::int16_t kMrkKeyBar = 130;
  static constexpr std::int16_t kMrkRowForm = 132;
  static constexpr std::int16_t kMrkTablePage = 210;
  static constexpr const char* kStatFile = "STAT.TSY";
  static constexpr std::int16_t kResultTitle = 130;
  static constexpr const char* kRunTextFile = "TEST.TSY";
  static constexpr std::int16_t kNumberingTitle = 9;
  static constexpr std::int16_t kNumberingForm = 12;
  static constexpr std::int16_t kViewResult = 5;
  static constexpr std::int16_t kViewNumbering = 6;
  void RunDisplayPages();
  // Whether the page changed or a piece was evaluated: the page is to be built again.
  bool OnDisplayKey(std::int16_t code);
  // The page wrapped into 0..9 (written back), then built into the form.
  bool ShowDisplayPage(std::int16_t& page, Kel_MSK* form);
  // False when the page's section could not be read (the fallback form is shown).
  bool BuildDisplayPage(std::int16_t page, Kel_MSK* form);
  // The page a display page stands for: 0 is the test mode's page after a good or a failed
  // piece, else 1.
  std::int16_t ShownDisplayPage(std::int16_t page) const;
  bool ShowDatForm(std::uint16_t n);
  void ShowCharacteristics();
  void ShowCharacteristicTable();
  void AddCharacteristicRows(Kel_MSK* form, std::int16_t column, std::int16_t row);
  void AddCharacteristicColumns(Kel_MSK* form, std::int16_t column, std::int16_t row,
                                std::int16_t type);
  bool ShowTestView(std::int16_t kind);
  bool OnViewClick(std::int16_t kind, UINT msg);
  // The key bar of "TEST.TSY" the run holds on at its start wait (0 when it does not hold);
  // the test run installs it, read on the interface thread only.
  void SetHoldPageSource(std::function<std::int16_t()> source) { m_holdPage = std::move(source); }

  // Stored pieces not yet in the result data file.
  bool ResultsPending() const { return m_pending.load(); }
  bool RecordingRefused() const { return m_refused; }
  std::mutex& Lock() { return m_lock; }

  Kel_DAF names;
  Kel_PRG prg;
  Kel_DUR log;
  Kel_SUM parts;
  Kel_SUM pieces;
  Kel_TBL table;
  Kel_KOPF resultHeader;
  Kel_DEX counters;
  Kel_CTR_DNO exportCounter;
  std::uint8_t resultsOpen = 0;
  std::uint8_t resultsLoaded = 0;
  Kel_DHW* hardware = nullptr;
  const Kel_TMOD* testMode = nullptr;

 private:
  static std::string PathOf(const Kel_FILE* file);
  bool Records() const;
  // The hardware-data copy beside the file, named by the result header's line 7.
  void HardwareCopy(const Kel_FILE* beside, Kel_FILE* copy) const;
  void HardwareBeside(const Kel_FILE* beside, const Kel_BLC* name, Kel_FILE* copy) const;
  bool ReadResultBlock(Kel_BLC_PZ* block);
  // After a result file was read: references, counts and points; both result flags set.
  bool TakeLoadedResults();
  bool ExportInto(std::int16_t entry, bool chooseSubFolder);
  // A program file of the program folder chosen, with the extension preset when given.
  bool ChooseProgramFile(Kel_FILE* file, std::int16_t otherFolder, const char* ext, bool create);
  bool ChooseProgramFolder(Kel_FILE* folder, bool fromCurrent);
  void ImportFromFolder(bool textForm);
  // The save dialogs: the header form alone, or with the options.
  bool SaveProgramWithForm(std::int16_t otherFolder, const char* ext, bool options);
  bool MergeTables(std::int16_t otherFolder, const char* ext, std::uint16_t mask,
                   std::int16_t kind);
  bool SaveProgramCopy(Kel_FILE* file);
  void WriteHardwareBeside(Kel_FILE* file);
  bool ReadRecordsInto(Kel_BLC_ASC* block, std::int32_t* untaken);

  // Every whole stored block of the run log, turned back into results; false when the log
  // cannot be opened.
  bool ForEachStoredPiece(const std::function<void()>& each);
  bool RowSelected(std::int16_t selection);
  // The test mode's report kind (3 bits); 0 without a test mode.
  std::int16_t ReportKind() const;
  static void PrintRequestedOf(void* dat);
  // The run-log listing into the document list or onto pages.
  void RunLogLines(bool list);

  Kel_DUR_MS_POINTS m_logPoints;
  Kel_PZE_DIA* m_lastDiagnosis = nullptr;
  std::uint16_t m_repeatCount = 0;
  std::uint8_t m_repeatFlag = 0;
  std::int16_t m_statPage = 0;
  std::mutex m_lock;
  std::atomic<bool> m_pending{false};
  bool m_missingTold = false;
  bool m_refused = false;
  std::atomic<std::int32_t> m_blockReportsAsked{0};
  Kel_BLC_STR m_csvField{64};
  std::function<std::int16_t()> m_holdPage;
};

// What the organisation asks of the loaded program, answered by a test data object.
class Kel_DAT_ORGA : public Kel_ORGA_PROGRAM {
 public:
  explicit Kel_DAT_ORGA(Kel_DAT* dat) : m_dat(dat) {}
  ~Kel_DAT_ORGA() override;
  bool ProgramName(Kel_BLC* name) override;
  bool LoadProgram(Kel_BLC* name) override;
  bool ProgramTexts(Kel_BLC* title, Kel_BLC* headerLine) override;
  bool ChooseProgramFile(Kel_WP_CL* pane) override;

 private:
  Kel_DAT* m_dat;
};

extern Kel_DAT g_Dat;

#endif
