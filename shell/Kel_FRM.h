// The main frame: the main window and what is fixed on it (the main pane with the page, the
// status line, the menu bar built from the home table, the title), the home page shown while
// no command runs, and the message boxes made from records of the text files.
#ifndef SERANTO_SHELL_KEL_FRM_H
#define SERANTO_SHELL_KEL_FRM_H

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "base/Kel_MSG.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_WP_MODU.h"
#include "shell/Kel_WP_SUB_RUN.h"
#include "shell/Kel_WP_SZ.h"

class Kel_BLC;
class Kel_DOKU_PAGE;
class Kel_FILE;
class Kel_KOPF;
class Kel_MSK;
class Kel_WP_MSK;

// Status-field writes queued by another thread wait for the interface thread on this message.
inline constexpr UINT WMU_STATUS_PENDING = WM_APP + 9;
// Calls other threads leave for the interface thread wait on this message.
inline constexpr UINT WMU_INTERFACE_CALLS = WM_APP + 11;

// A call another thread asks the interface thread to make, with its context.
using Kel_InterfaceCall = void (*)(void* context);

// Messages of "SYS.TSY" that the frame and the application show.
inline constexpr std::int16_t MSG_PAGE_NOT_FOUND = 50;
inline constexpr std::int16_t MSG_PAGE_FAILED = 51;
inline constexpr std::int16_t MSG_MENU_FILE = 52;
inline constexpr std::int16_t MSG_ENTRY_NOT_FOUND = 53;
inline constexpr std::int16_t MSG_MENU_RECORD = 54;

// What the main menu's reader does with the records of a menu file; the frame's own sink
// builds Win32 menus and fills the application's command entries.
class Kel_MENU_SINK {
 public:
  virtual ~Kel_MENU_SINK() = default;
  virtual void OpenDropDown(const std::string& caption) = 0;
  // flags: MF_STRING, MF_GRAYED or MF_SEPARATOR.
  virtual void AddItem(UINT flags, std::uint16_t id, const std::string& caption) = 0;
  virtual void AddHelpEntry(std::uint16_t id, const std::string& reference,
                            const std::string& caption) = 0;
  virtual void AddCommandEntry(std::uint16_t id, std::int16_t page, std::int16_t item,
                               std::int16_t form, const std::string& file) = 0;
  // A record refused: its line number (from 1) in the file.
  virtual void Refused(int line) = 0;
  // After the last record: a drop-down still open goes onto the bar.
  virtual void Finish() = 0;
};

// What the home table says besides its menus.
struct Kel_MENU_HOME {
  std::uint16_t flags = 0;
  std::int16_t startPage = 0;
  std::int16_t startItem = 0;
  std::string homeTitle;
  std::string helpFile = "F1.HTM";
  std::string subtitle;
  bool subtitleSet = false;
  std::string startFile = "SYS.TSY";
  std::int16_t startRecord = 98;
  std::int16_t startColor = 20;
};

// Reads the records of a menu file's lines (line 10 on) into the sink and the home values.
void Kel_ParseMenuLines(const std::vector<std::string>& lines, Kel_MENU_HOME* home,
                        Kel_MENU_SINK* sink);

// The name of the home table that a command line asks for: the text after the closing
// quote of a quoted program path, trimmed; empty when there is none.
std::string Kel_CommandLineMenuName(const char* commandLine);

// Offered the main pane's messages first: on the home page the end key (F10, Esc, F9, F12),
// which a page takes to end, opens the menu bar, as F10 does in every Windows program.
class Kel_FRM_HOME_KEYS : public Kel_WP_HOOK {
 public:
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// What the report writer asks of the frame: the main pane's window, the running menu page's
// document and the station's heading.
class Kel_FRM_DOKU_HOST : public Kel_DOKU_HOST {
 public:
  void WriteCurrentDocument() override;
  HWND MainPaneWindow() override;
  void Heading(Kel_BLC* out) override;
};

// Where the theme menus' topics come from: the topics table lives above the frame.
class Kel_THEME_TOPICS {
 public:
  virtual ~Kel_THEME_TOPICS() = default;
  // The user picks a topic: its name; false when the topics cannot be loaded or none was
  // chosen.
  virtual bool ChooseTopic(std::string* name) = 0;
  // The user edits the topics list, which is written back.
  virtual void EditTopics() = 0;
};

class Kel_FRM : public Kel_MSG_SINK {
 public:
  static constexpr std::int16_t kMinWidth = 300;
  static constexpr std::int16_t kMinHeight = 200;
  static constexpr int kCaptionMax = 80;
  static constexpr int kTextMax = 254;

  Kel_FRM();
  ~Kel_FRM() override;
  Kel_FRM(const Kel_FRM&) = delete;
  Kel_FRM& operator=(const Kel_FRM&) = delete;

  // Main window and layout.
  bool CreateMainWindow(HINSTANCE instance, int show);
  void Layout();
  HWND MainWindow() const { return m_mainWindow; }
  Kel_WP_MODU& MainPane() { return m_mainPane; }
  // Forgets the main window once it is destroyed.
  void MainWindowGone();
  // Ends the main window and releases the page, the status line and the menus while the
  // window system is still there: at process exit it may be gone before the frame.
  void Close();
  // The main pane takes the screen template's fonts and palette, which exist only once the
  // main window does, and the main window its background from that palette.
  void TakeTemplate();

  // Menus and title.
  bool ShowMainMenu();
  bool HideMenuBar();
  void SetTitleBlock(const char* text);
  bool ApplyTitle();
  void AppendToTitle(const char* text);
  void ResetTitle();
  const std::string& TitleText() const { return m_title; }
  HMENU MainMenu() const { return m_mainMenu; }
  // Detaches and destroys the menu bar built from the home table.
  void ReleaseMenus();
  // The heading before " - " in the title (the hardware data's heading).
  void SetHeading(const Kel_BLC* heading) { m_heading = heading; }
  // Header lines 1 and 2 of the hardware data, the units of home fields 10 and 11.
  void SetHeaderBlock(const Kel_KOPF* header) { m_header = header; }
  const Kel_BLC* Heading() const { return m_heading; }
  Kel_DOKU_HOST* DokuHost() { return &m_dokuHost; }

  // Command mode and home page.
  void EnterCommandMode();
  void LeaveCommandMode();
  bool ShowHomePage();
  // The page that is shown ends; the main pane keeps its window.
  void ClearPage();
  // A form page in the main pane: key bar from the record, title from the next, the form
  // from the one after; the form shown, null when no page could be opened.
  Kel_MSK* OpenFormPage(const char* file, std::int16_t record, std::int16_t flags);
  // Modal pages in the main pane (Kel_FRM_PAGE.cpp). A runner clears the page, shows its
  // key bar, title and body, waits for its ending code and ends the page again.
  void EndPage();
  void EndFormPage() { EndPage(); }
  void EndPanePage() { EndPage(); }
  std::int16_t WaitForCode();
  Kel_WP_MSK* CurrentFormPane() const;
  Kel_MSK* CurrentForm() const;
  void RepaintBody(bool erase);
  bool RefreshForm(bool updateEditable, bool selectFirst);
  std::int16_t RunFormPage(const char* file, std::int16_t keyBar, std::int16_t title,
                           Kel_MSK* form);
  std::int16_t RunMaskPage(Kel_MSK* form) { return RunFormPage("", 1, 0, form); }
  std::int16_t RunPanePage(const char* file, std::int16_t keyBar, std::int16_t title,
                           Kel_WP_MSK* pane);
  std::int16_t RunPanePageDefault(Kel_WP_MSK* pane) { return RunPanePage("", 1, 0, pane); }
  bool ShowPaneInMain(const char* file, std::int16_t keyBar, std::int16_t title, Kel_WP_CL* pane);
  std::int16_t RunPaneUntilCommand(const char* file, std::int16_t keyBar, std::int16_t title,
                                   Kel_WP_CL* pane);
  bool ShowMaskPage(const char* file, std::int16_t record, Kel_WP_MSK* pane);
  void RunDocumentPage();
  void ShowPageDocument(Kel_DOKU_PAGE* page);
  std::int16_t RunTextEditorPage(Kel_BLC* text);
  std::int16_t RunCurrentForm(bool updateEditable);
  bool ConfirmCurrentForm(bool updateEditable);
  // A form page with a new empty form of the pane's own: the caller's form pane (lent) or
  // a new one the page owns becomes the body; false when either cannot be made.
  bool OpenFormPage(std::int16_t flags);
  bool OpenFormPageWith(Kel_WP_MSK* pane, std::int16_t flags);
  // Loads the body's form from section record + 2 of the file, the key bar from record
  // and the title from record + 1. A form that cannot be read is replaced by the fallback
  // form with its own key bar and title, and the answer is false.
  bool LoadFormPage(Kel_FILE* file, std::int16_t record);
  bool LoadFormByName(const char* file, std::int16_t record);
  // Opens and loads; a page whose form cannot be loaded is ended again.
  bool OpenFormFromFile(Kel_FILE* file, std::int16_t record, std::int16_t flags);
  bool OpenFileFormPage(Kel_FILE* file, std::int16_t record, std::int16_t flags) {
    return OpenFormFromFile(file, record, flags);
  }
  // A form page of that file and record, its title appended to the window title.
  bool ShowFormPage(const char* file, std::int16_t record, std::int16_t flags);
  // The same on a body of that palette colour.
  bool ShowColouredFormPage(const char* file, std::int16_t record, std::int16_t flags,
                            std::int16_t colour);
  // Text record `title` of a table file appended to the window title and as the main pane's
  // text; with the key bar of record `keyBar` ("" means "MENU.TSY" for it, and no title).
  void ShowPageTitle(const char* file, std::int16_t title);
  void ShowPageTitleText(const std::string& text);
  void ShowPageHeading(const char* file, std::int16_t keyBar, std::int16_t title);
  // The posted messages still queued for an ended page, taken one by one with a pause
  // before each, at most `rounds` of them; a quit stops it and stays queued.
  static int DrainPosted(int rounds, DWORD pause);
  static constexpr int kDrainRounds = 1000;
  static constexpr DWORD kDrainPause = 10;

  // Marker and hit codes of the home page's fields.
  void OnStartPageCommand(std::int16_t code);
  // Home state: the home page shown, no command and no modal main-pane page.
  bool InHomeState() const { return m_home && m_busy == 0; }
  Kel_MSK* HomeForm() const { return m_homeForm; }

  // One guard for every modal page in the main pane: menu commands are dropped while set.
  bool MainPaneBusy() const { return m_busy > 0; }
  class BusyScope {
   public:
    explicit BusyScope(Kel_FRM& frame) : m_frame(frame) { ++m_frame.m_busy; }
    ~BusyScope() { --m_frame.m_busy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    Kel_FRM& m_frame;
  };

  // Status line. Any thread may call the setters; off the interface thread they are queued
  // and applied by the interface thread, which alone touches the pane.
  void CreateStatusLine();
  void DropStatusLine();
  Kel_WP_SZ* StatusPane() const { return m_status; }
  void DefineStatusField(std::int16_t field, std::int16_t sortKey, std::int16_t column,
                         std::int16_t width, std::int16_t background, std::int16_t textColor);
  void DefineCommandStatusFields();
  void DefineRunStatusFields();
  void DefineEditStatusFields();
  void ShowEditStatus(std::int16_t field, const char* text, const char* programName);
  void SetStatusText(std::int16_t field, const char* text);
  void SetStatusString(std::int16_t field, const Kel_BLC* text);
  void SetStatusNumber(std::int16_t field, std::int32_t value, std::int16_t width, char pad);
  void SetStatusColors(std::int16_t field, std::int16_t background, std::int16_t textColor);
  void ClearStatusField(std::int16_t field);
  // Offered every click on a status field before the field shows its own text; none: the
  // field always shows it.
  void SetStatusClickOffer(Kel_SZ_ClickHandler offer);
  // A field's whole text in the popup display, or the display hidden when it is shown.
  void ToggleStatusPopup(const char* text);
  // Applies the writes queued by other threads (interface thread).
  void ApplyPendingStatus();
  bool OnInterfaceThread() const;
  // Posts to the main window from any thread; false when there is none.
  bool PostToMainWindow(UINT msg, WPARAM wParam, LPARAM lParam);
  // Queues a call for the interface thread, which makes the queued calls in order when it
  // next pumps; false when there is no main window to wake it (the call stays queued).
  bool PostInterfaceCall(Kel_InterfaceCall call, void* context);
  // Makes the queued calls (interface thread); the number made.
  int RunInterfaceCalls();
  // Forgets the queued calls with this context (an object going away).
  void DropInterfaceCalls(const void* context);

  // The popup display, dropped at the end of every page.
  Kel_POPUP& Popup() { return m_popup; }

  // Message boxes.
  int ShowBox(const char* caption, const char* text, std::uint32_t type) override;
  int MessageFromText(const char* record, std::uint32_t type, const char* replacement);
  int MessageFromCatalogue(const char* file, std::int16_t record, std::uint32_t type,
                           const char* replacement) override;
  int MessageFromCatalogueBlock(const char* file, std::int16_t record, std::uint32_t type,
                                const Kel_BLC* replacement);
  int MessageFromFile(Kel_FILE* file, std::int16_t record, std::uint32_t type,
                      const Kel_BLC* replacement);
  int MessageFromFileType(Kel_FILE* file, std::int16_t record, std::uint32_t type);
  int ShowMessage(const char* file, std::int16_t record, std::uint32_t type);
  int ShowError(const char* file, std::int16_t record);
  int ShowErrorWithText(const char* file, std::int16_t record, const char* text) override;
  int ShowErrorWithBlock(const char* file, std::int16_t record, const Kel_BLC* block);
  int ShowErrorFromFile(Kel_FILE* file, std::int16_t record);
  int ShowStatusMessage(std::int16_t status, const char* file, std::int16_t base,
                        const Kel_BLC* block);
  int ShowStatusMessageText(std::int16_t status, const char* file, std::int16_t base,
                            const char* text);
  static std::int16_t StatusClass(std::int16_t status);
  HWND OwnerWindow();
  // Codes 1..79 and 85..88 that reach the main window.
  void OnMainCommand(std::int16_t code, bool pageRunning);

  // Menu files.
  bool LoadStartMenu(const char* defaultName, std::int16_t spare = 0);
  bool ParseMenuFile(Kel_FILE* file);
  const std::string& Subtitle() const { return m_subtitle; }
  const std::string& StartPageFile() const { return m_startFile; }
  std::int16_t StartPageRecord() const { return m_startRecord; }
  std::int16_t StartPageColor() const { return m_startColor; }

  // Theme menus: a menu file of the topic's name with the extension TMU replaces the menu
  // bar, the start command and the home values while the program runs.
  void SetThemeTopics(Kel_THEME_TOPICS* topics) { m_topics = topics; }
  void ChooseThemeMenu();
  // The theme menu of the menu file in use, read again (after a change of language); true
  // when one was read.
  bool ReloadThemeMenu();
  void EditThemeList();
  void ReloadTopics() { EditThemeList(); }
  // A start command asked for while a command runs waits for its end: posted inside it, a
  // page's wait would drop it or the command's end would run it inside the command.
  void PostStartCommandAfterCommand();
  bool StartCommandPending() const { return m_startPending; }

 private:
  // One change of a status field, made on the interface thread or queued for it.
  struct StatusWrite {
    enum Kind { Text, Clear, Colors };
    std::int16_t field;
    Kind kind;
    std::string text;
    std::int16_t background;
    std::int16_t textColor;
    // Text and Clear set the same thing of a field; Colors another.
    bool SameTarget(const StatusWrite& o) const {
      return field == o.field && (kind == Colors) == (o.kind == Colors);
    }
    bool operator==(const StatusWrite&) const = default;
  };
  // The page's key bar and body go; EndPage drains the queue and resets the title before.
  void DropPage();
  // Waits until a code for which `ends` is true; 10 when the page is gone.
  template <typename Ends>
  std::int16_t WaitUntil(Ends ends);

  void ApplyStatus(const StatusWrite& write);
  void WriteStatus(StatusWrite write);
  // 0: every field.
  void ForgetShownStatus(std::int16_t field);
  // A record with a block's text for the placeholders; a null block leaves them.
  int MessageWithBlock(const std::string& record, std::uint32_t type, const Kel_BLC* replacement);
  void RepaintStatus();

  Kel_WP_MODU m_mainPane;
  // After the main pane: its window may be a child of the page's, so it goes first.
  Kel_POPUP m_popup{[this] { return OwnerWindow(); }};
  Kel_FRM_HOME_KEYS m_homeKeys;
  Kel_FRM_DOKU_HOST m_dokuHost;
  Kel_SZ_ClickHandler m_statusClickOffer;
  Kel_WP_SZ* m_status = nullptr;
  HWND m_mainWindow = nullptr;
  HMENU m_currentMenu = nullptr;
  std::string m_title;
  std::string m_subtitle;
  std::string m_startFile = "SYS.TSY";
  std::int16_t m_startColor = 20;
  std::int16_t m_startRecord = 98;
  HMENU m_mainMenu = nullptr;

  const Kel_BLC* m_heading = nullptr;
  const Kel_KOPF* m_header = nullptr;
  Kel_MSK* m_homeForm = nullptr;
  bool m_home = false;
  int m_busy = 0;
  bool m_inCommand = false;
  bool m_startPending = false;
  Kel_THEME_TOPICS* m_topics = nullptr;
  std::thread::id m_interfaceThread;
  HWND m_postTarget = nullptr;  // the main window, for other threads (under the lock)

  std::mutex m_pendingLock;
  std::vector<StatusWrite> m_pending;
  // What each field shows, as far as queued writes know it: a worker that writes the same
  // text at every poll must not keep the queue busy, or keys and timers never come through.
  std::vector<StatusWrite> m_shownStatus;
  bool m_pendingPosted = false;
  std::vector<std::pair<Kel_InterfaceCall, void*>> m_calls;
  bool m_callsPosted = false;
};

extern Kel_FRM g_Frame;

#endif
