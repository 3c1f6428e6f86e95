// The installation's configuration: system settings ("SYS.CFG"), user settings ("USR.CFG"),
// the start-up, printers, and the folder search and text service built on them.
#ifndef SERANTO_BASE_KEL_CFG_H
#define SERANTO_BASE_KEL_CFG_H

#include "base/Kel_BLC.h"
#include "base/Kel_Codes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Kel_BLC_ASC;
class Kel_BOX0;
class Kel_CFG_TEXTS;
class Kel_FILE;
class Kel_KOPF;
class Kel_LDBO;
class Kel_MSK;
class Kel_WP_CL;

// Copies src into *dst, first creating a heap Kel_BLC_STR there when *dst is null (the
// caller owns it). False for a null dst.
bool Kel_CFG_CopyNew(const Kel_BLC& src, Kel_BLC** dst);

// Whether a settings line of `prefix` and `text` reads back as it stands: no byte that the
// line reader drops or expands, and not longer than the reader delivers.
bool Kel_CFG_LineReadsBack(std::int32_t prefix, const Kel_BLC& text);

// A printer as EnumPrintersA (level 1) lists it.
struct Kel_CFG_PRINTER {
  std::string name;
  std::string description;
};
std::vector<Kel_CFG_PRINTER> Kel_CFG_EnumPrinters(DWORD flags);

// System settings: the working folder and four groups of four folder names.
class Kel_CFG_SYS {
 public:
  static constexpr int kGroups = 4;
  static constexpr int kEntries = 4;
  // The groups as "SYS.CFG" numbers them, and the entries of the installation group.
  static constexpr int GROUP_INSTALL = 1;
  static constexpr int GROUP_SEARCH = 2;
  static constexpr int GROUP_TEXT = 3;
  static constexpr int GROUP_DATA = 4;
  static constexpr int ENTRY_ROOT = 0;
  static constexpr int ENTRY_SYS_DATA = 1;
  // Longest working folder taken from the process.
  static constexpr int kWorkingFolderMax = 1265;

  Kel_CFG_SYS();
  virtual ~Kel_CFG_SYS();
  Kel_CFG_SYS(const Kel_CFG_SYS&) = delete;
  Kel_CFG_SYS& operator=(const Kel_CFG_SYS&) = delete;

  virtual bool Load() { return LoadSysCfg(); }

  void AllocEntries();
  void SetDefaults();

  bool LoadSysCfg();
  bool SaveSysCfg();
  bool ParseLines(Kel_BLC_ASC* text);
  // False when an entry would not read back as it stands (too long for a line, or holding
  // a byte the line reader changes); the text is then not to be saved.
  bool FormatLines(Kel_BLC_ASC* text);

  // Group g (GROUP_INSTALL to GROUP_DATA), index i (0-3); null outside.
  Kel_BLC_STR* Entry(int g, int i);
  const Kel_BLC_STR* Entry(int g, int i) const;
  Kel_BLC_STR& WorkingFolder() { return m_working; }
  const Kel_BLC_STR& WorkingFolder() const { return m_working; }

  bool GetDataFolder(int i, Kel_BLC** dst) const;
  bool GetDataFolder(int i, Kel_FILE* file) const { return ApplyDataFolder(i, file); }
  bool ApplyDataFolder(int i, Kel_FILE* file) const;
  bool ApplyInstallFolder(int i, Kel_FILE* file) const;

  // Lookups. None changes the process's current folder: every candidate is tried, and a
  // found file named, by its absolute path built from the working folder.
  bool LocateInSearchFolders(Kel_FILE* file) const;
  bool LocateInTextFolders(Kel_FILE* file, std::int16_t preferred) const;
  bool LocateSysFile(Kel_FILE* file) const;
  // The text folder of language index i, null outside 0-3.
  const Kel_BLC_STR* TextFolder(int i) const { return Entry(GROUP_TEXT, i); }

  // Names the file `name` in the system-data folder, under the working folder unless the
  // folder is absolute.
  void NameSysDataFile(Kel_FILE* file, const char* name) const;

  // Changes the process's current folder to the working folder. The lookups do not need
  // it; it is kept for callers that hand relative paths to other programs.
  bool EnterWorkingFolder() const;

  // The folder texts in a form: field d / 10 (1-4) the group, d % 10 (0-3) the entry,
  // 4-9 unbound. Form 310 of "CFG.TXF", written to "SYS.CFG" when confirmed. Both need the
  // forms and the frame and are defined with them (shell/Kel_CFG_FORMS.cpp).
  void BindSysForm(Kel_MSK* form);
  bool EditSysSettings();

 private:
  // Sets the file's folder to the candidate, resolved under the working folder unless it
  // is absolute; TryFolder also tells whether the file exists there.
  void SetResolvedFolder(Kel_FILE* file, const std::string& folder) const;
  bool TryFolder(Kel_FILE* file, const std::string& folder) const;

  Kel_BLC_STR m_working;
  Kel_BLC_STR m_entries[kGroups][kEntries];
};

// User settings: user texts, header lines, settings (password, printers...) and numbers.
class Kel_CFG_USR {
 public:
  static constexpr int kUserEntries = 22;
  static constexpr int kHeaderLines = 8;
  static constexpr int kSettings = 8;
  static constexpr int kNumbers = 8;

  static constexpr int SET_PASSWORD = 2;
  static constexpr int SET_HOME_TABLE = 3;
  static constexpr int SET_PRINTER_1 = 4;
  static constexpr int SET_PRINTER_2 = 5;
  static constexpr int SET_PDF_VIEWER = 7;
  static constexpr int NUM_TEXT_LANGUAGE = 4;
  static constexpr int NUM_REPORT_LANGUAGE = 5;

  Kel_CFG_USR();
  virtual ~Kel_CFG_USR();
  Kel_CFG_USR(const Kel_CFG_USR&) = delete;
  Kel_CFG_USR& operator=(const Kel_CFG_USR&) = delete;

  virtual bool Load() { return LoadUsrCfg(); }

  // The system settings whose system-data folder holds "USR.CFG" (the defaults without).
  void SetSystemSettings(const Kel_CFG_SYS* sys) { m_sys = sys; }

  void SetDefaults();

  bool LoadUsrCfg();
  // Writes nothing, and keeps the old file, when any line cannot be built.
  bool SaveUsrCfg();
  bool ParseLines(Kel_BLC_ASC* text);
  // Also replaces a plain password of an older file by its hash. False when any line
  // cannot be built or would not read back as it stands.
  bool FormatLines(Kel_BLC_ASC* text);

  bool GetEntry(int i, Kel_BLC** dst) const;
  bool ApplyEntryFolder(int i, Kel_FILE* file) const;

  // Null outside the ranges.
  Kel_BLC_STR* UserEntry(int i);
  Kel_BLC_STR* HeaderLineText(int i);
  const Kel_BLC_STR* HeaderLineText(int i) const;
  Kel_BLC_STR* Setting(int i);
  const Kel_BLC_STR* Setting(int i) const;
  std::int32_t Number(int i) const { return (i >= 0 && i < kNumbers) ? m_numbers[i] : 0; }
  std::int32_t* NumberSlot(int i) { return (i >= 0 && i < kNumbers) ? &m_numbers[i] : nullptr; }
  void SetNumber(int i, std::int32_t v) {
    if (i >= 0 && i < kNumbers) {
      m_numbers[i] = v;
    }
  }
  // The language indices as the lookups take them: the low 16 bits, signed.
  std::int16_t TextLanguage() const { return static_cast<std::int16_t>(m_numbers[4] & 0xFFFF); }
  std::int16_t ReportLanguage() const { return static_cast<std::int16_t>(m_numbers[5] & 0xFFFF); }

  // The access password. The typed text is hashed at once and never kept; an empty text
  // removes the lock. False (entry unchanged) when the hash could not be made.
  bool SetPassword(const char* typed, std::size_t len);
  // True when no password is set or the typed text matches it.
  bool PasswordMatches(const char* typed, std::size_t len) const;

 private:
  void NameFile(Kel_FILE* file) const;

  Kel_BLC_STR m_user[kUserEntries];
  Kel_BLC_STR m_header[kHeaderLines];
  Kel_BLC_STR m_settings[kSettings];
  std::int32_t m_numbers[kNumbers] = {};
  const Kel_CFG_SYS* m_sys = nullptr;
};

// The texts of the hardware and calibration data that header lines show: its heading for
// "#s" and line 2 of its header block for "#S". The measuring data registers its own.
struct Kel_CFG_HEAD {
  const Kel_BLC* heading = nullptr;
  const Kel_KOPF* header = nullptr;
};

class Kel_CFG {
 public:
  Kel_CFG();
  virtual ~Kel_CFG();
  Kel_CFG(const Kel_CFG&) = delete;
  Kel_CFG& operator=(const Kel_CFG&) = delete;

  bool Start(const char* title);

  bool GetDefaultPrinter(Kel_BLC* dst) const;
  // Printer 1 or 2 of the settings, the other one when it is empty, and the system's first
  // local printer when both are: printers are asked for only when printing needs one.
  bool GetPrinterName(int which, Kel_BLC** dst) const;
  bool GetSysDataFolder(Kel_BLC** dst) const;
  bool GetSysDataFolder(Kel_FILE* file) const;

  // Lookups along the text folders, the interface or the report language first.
  bool LocateTextFile(Kel_FILE* file) const;
  bool LocateReportFile(Kel_FILE* file) const;

  // Text n (line n, from 1) of a file; an empty or null name means "TXT.TSY". A file once
  // found and read is kept until the folder settings change or the program writes a file.
  bool GetText(const char* name, std::int16_t n, Kel_BLC* dst) const;
  bool GetTextOf(Kel_FILE* file, std::int16_t n, Kel_BLC* dst) const;
  bool GetTextByName(const Kel_BLC* name, std::int16_t n, Kel_BLC* dst) const;
  bool GetReportText(const char* name, std::int16_t n, Kel_BLC* dst) const;
  bool GetReportTextOf(Kel_FILE* file, std::int16_t n, Kel_BLC* dst) const;
  bool AppendCatalogText(const char* name, std::int16_t n, Kel_BLC* dst) const;
  bool LoadSysFile(const char* name, Kel_BLC_ASC* dst) const;
  // The text folder of the interface language; false, and empty, for an index outside 0-3.
  bool GetTextFolder(Kel_BLC** dst) const;
  bool GetTextFolder(Kel_FILE* file) const;
  bool HeaderLine(int i, Kel_BLC* dst) const;

  void SetHeadTexts(const Kel_CFG_HEAD& head) { m_head = head; }

  // Posts the start command (start page and item) as WM_COMMAND to the window that takes
  // commands, while the start flags are not 0; false when nothing was posted.
  bool PostStartCommand() const;
  void SetCommandWindow(HWND hwnd) { m_commandWindow = hwnd; }

  // Settings forms, printer choice and the access check. They need the forms, the list
  // dialogs and the frame's pages, and are defined with them (shell/Kel_CFG_FORMS.cpp).
  static constexpr const char* kFormFile = "CFG.TXF";
  static constexpr const char* kTextFile = "CFG.TSY";
  static constexpr std::int16_t kSysForm = 310;
  static constexpr std::int16_t kPasswordPage = 210;
  static constexpr std::int16_t kPasswordField = 99;
  static constexpr std::int16_t kPrinterChoosePage = 100;
  static constexpr std::int16_t kMsgNoPrinter = 122;
  static constexpr std::int16_t kFieldPassword = 42;
  static constexpr std::int16_t kFieldPrinter1 = 44;
  static constexpr std::int16_t kFieldPrinter2 = 45;

  // Field id minus base (0-99) bound to its setting; false when none was bound.
  bool BindSettingField(Kel_BOX0* box, std::int16_t base);
  // Every field in list order; true when at least one was bound.
  bool BindSettingsForm(Kel_MSK* form, std::int16_t base);
  // Form n of "CFG.TXF" on the settings; true when confirmed. Saves nothing; a page left
  // without confirming leaves the settings as they were.
  bool ShowSettingsForm(std::int16_t n);
  // The editing loop over settings form n of the file; true when "USR.CFG" was written.
  bool EditSettings(const char* file, std::int16_t n);
  // Appends a row (name, description) for every printer EnumPrintersA lists with the flags.
  bool ListPrinters(DWORD flags, Kel_LDBO* list);
  // Printer 1 or 2 chosen among the installed ones, the list below the box of the pane.
  bool ChoosePrinter(int which, Kel_WP_CL* pane, Kel_BOX0* box);
  // The printer choice for the pane's selected field when it is a printer field; the
  // selected field's id, 0 when none is selected.
  std::int16_t OnPrinterField(Kel_WP_CL* pane);
  // The access check against the stored password; true when no lock is set.
  bool CheckPassword();
  bool AskPassword(const Kel_BLC* stored);
  // What was typed into the password field of a settings form; applied on confirming.
  Kel_BLC_STR& NewPassword() { return m_newPassword; }

  Kel_CFG_SYS& Sys() { return m_sys; }
  const Kel_CFG_SYS& Sys() const { return m_sys; }
  Kel_CFG_USR& Usr() { return m_usr; }
  const Kel_CFG_USR& Usr() const { return m_usr; }

  Kel_BLC_STR& Title() { return m_title; }
  Kel_BLC_STR& CommandLine() { return m_commandLine; }
  Kel_BLC_STR& StartMenuFile() { return m_startMenu; }
  Kel_BLC_STR* FreeText(int i) { return (i >= 0 && i < 8) ? &m_free[i] : nullptr; }
  Kel_BLC_STR& HomeTitle() { return m_homeTitle; }
  Kel_BLC_STR& HelpFile() { return m_helpFile; }

  std::uint16_t startFlags = 0;
  std::uint16_t startPage = 0;
  std::uint16_t startItem = 0;
  std::int16_t formNumberB = 3;
  std::int16_t formNumberA = 3;
  std::uint8_t formFlags = 0;

 private:
  bool ReadLineOf(Kel_FILE* file, std::int16_t language, std::int16_t n, Kel_BLC* dst) const;
  // The new password of the settings form, hashed into the settings and wiped; a lock
  // already set must be answered first. False when it was refused or not taken.
  bool TakeNewPassword();

  Kel_CFG_SYS m_sys;
  Kel_CFG_USR m_usr;
  Kel_BLC_STR m_title;
  Kel_BLC_STR m_commandLine;
  Kel_BLC_STR m_startMenu;
  Kel_BLC_STR m_free[8];
  Kel_BLC_STR m_homeTitle;
  Kel_BLC_STR m_helpFile;
  Kel_CFG_HEAD m_head;
  HWND m_commandWindow = nullptr;
  std::unique_ptr<Kel_CFG_TEXTS> m_texts;
  // Never the stored hash: the form's password field shows and takes only a new text.
  Kel_BLC_STR m_newPassword;
};

extern Kel_CFG g_Cfg;

// The start-up message when "SYS.CFG" cannot be read.
inline constexpr const char* kSysCfgMissingText =
    "SYSConfig file not found! / SYSConfig Datei nicht gefunden!";

#endif
