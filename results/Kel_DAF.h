// Names of the test data's files: the loaded program's name and the current result data's
// name, which program file kind was found, the folders of programs and results, and the
// numbering of new result data by the data-file counter.
#ifndef SERANTO_RESULTS_KEL_DAF_H
#define SERANTO_RESULTS_KEL_DAF_H

#include <windows.h>

#include <cstdint>

#include "base/Kel_BLC.h"
#include "base/Kel_FILE.h"
#include "results/Kel_CTR_DNO.h"

class Kel_FILE_DIR;
class Kel_TMOD;
class Kel_WP_CL;

// Program file kinds, as LocateProgram found them.
inline constexpr std::int16_t DAF_KIND_NONE = 0;
inline constexpr std::int16_t DAF_KIND_TEXT_LINES = 10;
inline constexpr std::int16_t DAF_KIND_RECORD_LINES = 11;

// Test-data folders of the configuration.
inline constexpr int DAF_FOLDER_PROGRAMS = 0;
inline constexpr int DAF_FOLDER_RESULTS = 1;
inline constexpr int DAF_FOLDER_ORGANISATION = 2;
inline constexpr int DAF_FOLDER_PREPARED = 3;

class Kel_DAF {
 public:
  static constexpr const char* kStartProgramName = "TEMP";
  static constexpr const char* kStartDataName = "TEST";
  static constexpr const char* kDefaultProgramName = "TestProg";
  static constexpr const char* kProgramExtension = "DP1";
  static constexpr const char* kTextProgramExtension = "DPP";
  static constexpr const char* kResultExtension = "DUS";
  static constexpr const char* kLogExtension = "DUR";
  // User-settings entries: the exchange folder and the folder of the program folders.
  static constexpr int kExchangeEntry = 2;
  static constexpr int kProgramFoldersEntry = 7;
  static constexpr const char* kFolderProgramFile = "TestProg.DPP";
  static constexpr const char* kLegacyProgramFile = "TESTPROG.DPP";
  static constexpr int kDupFolderEntry = 8;
  static constexpr const char* kDupExtension = "DUP";
  // SYS.TSY: the description of the new numbered entry in the result-file choice.
  static constexpr std::int16_t kMsgNewResultEntry = 10;

  Kel_DAF();
  Kel_DAF(const Kel_DAF&) = delete;
  Kel_DAF& operator=(const Kel_DAF&) = delete;
  virtual ~Kel_DAF();
  // The file's folder := test-data folder n.
  virtual bool GetPath(int n, Kel_FILE* file) const;

  void Init();
  bool GetProgramName(Kel_BLC* text) const;
  bool GetDataName(Kel_BLC* text) const;
  // Upper-cases the given text in place, then takes it as the program name.
  void SetProgramName(Kel_BLC* text);
  void SetDataName(const Kel_BLC* text);

  void DefaultProgramFile(Kel_FILE* file) const;
  static void SetResultExtension(Kel_FILE* file);
  static void SetLogExtension(Kel_FILE* file);
  static void SetProgramExtension(Kel_FILE* file);

  // The program's file in the program folder into the target; with `test` only when it
  // exists as a record-line file or else as a text-line file, whose kind is then noted.
  bool LocateProgram(Kel_FILE* target, bool test);
  // The program file located and its folder there; without recorded results (by the test
  // mode) the data name is emptied.
  bool PrepareProgramFolder(bool test, const Kel_TMOD& mode);
  // The result file of the data name in the result folder into the target; true when it
  // exists.
  bool GetResultFile(Kel_FILE* target) const;
  bool ResultFileExists() const { return GetResultFile(nullptr); }

  // The first free numbered result name becomes the data name; the counter is stepped past
  // it and saved.
  bool NextDataName();
  // The same search without saving the counter; the name into the text, in upper case.
  bool FreeDataName(Kel_BLC* text);

  // The choose windows. Each copies the choice into the target only when the user chose, and
  // fails when the folder of the choice does not exist.
  // A program file of the program folder; the chosen name becomes the program name.
  bool ChooseProgram(Kel_FILE* target, bool allowNew);
  // A file of the target's kind ("DP1" and the program name where it has none) in the
  // preparation folder, or with `exchange` in the exchange folder (created after asking).
  bool ChooseFile(Kel_FILE* target, bool allowNew, bool exchange);
  // A result file of the result folder; the chosen name becomes the data name.
  bool ChooseResultFile(Kel_FILE* target, bool allowNew);
  // The result files of the result folder with the next free numbered name at their head;
  // the chosen name (an existing one or the new one) becomes the data name.
  bool ChooseNumberedResultFile(Kel_FILE* target);
  // A result file of the target's folder (an exchange folder), existing files only; the
  // chosen name becomes the data name.
  bool ChooseImportFile(Kel_FILE* target);
  // A program folder below the program-folders entry; the chosen folder's name becomes the
  // program name and the target its "TestProg.DPP".
  bool ChooseProgramFolder(Kel_FILE* target, bool allowNew);
  // A copy of a series ("DUP") in the program's own folder below the program-folders entry,
  // in its sub-folder named by user entry 8; the chosen name becomes the data name.
  bool ChooseDupFile(Kel_FILE* target, bool allowNew);
  // An older program's folder below the program-folders entry: its name becomes the program
  // name and the target that folder's "TESTPROG.DPP".
  bool ChooseLegacyFolder(Kel_FILE* target);
  // For the selected box of the pane's form when it shows a text or a hidden text bound to a
  // text: a program file of the program folder chosen in a window over the form, its name
  // written into that text (the program name stays). False for any other box, or when
  // nothing was chosen.
  bool ChooseProgramForBox(Kel_WP_CL* pane);

  Kel_CTR_DNO& Counter() { return m_counter; }
  Kel_BLC_STR& ProgramName() { return m_programName; }
  Kel_BLC_STR& DataName() { return m_dataName; }
  Kel_BLC_STR& NameText3() { return m_name3; }
  Kel_BLC_STR& NameText4() { return m_name4; }
  std::int16_t FileKind() const { return m_fileKind; }
  void SetFileKind(std::int16_t kind) { m_fileKind = kind; }
  std::int32_t& Number() { return m_number; }
  std::int16_t& ShortNumber() { return m_shortNumber; }
  DWORD FirstStamp() const { return m_stamp1; }
  DWORD SecondStamp() const { return m_stamp2; }
  // The creation time of the result data and the time of its last stored piece.
  void SetStamps(DWORD first, DWORD second) {
    m_stamp1 = first;
    m_stamp2 = second;
  }

 private:
  // A file of the result folder with the result extension.
  bool ResultFolderFile(Kel_FILE* file) const;
  // The file choice over the prepared object; into the target when chosen in a folder that
  // exists.
  static bool ChooseInto(Kel_FILE_DIR* dir, Kel_FILE* target, bool allowNew);
  // A sub-folder of the program-folders entry chosen; the target its program file.
  bool ChooseFolderProgram(Kel_FILE* target, bool allowNew, const char* programFile);

  Kel_CTR_DNO m_counter;
  Kel_BLC_STR m_programName;
  Kel_BLC_STR m_dataName;
  Kel_BLC_STR m_name3;
  Kel_BLC_STR m_name4;
  std::int32_t m_number = 0;
  std::int16_t m_shortNumber = 0;
  std::int16_t m_fileKind = DAF_KIND_NONE;
  DWORD m_stamp1 = 0;
  DWORD m_stamp2 = 0;
};

#endif
