// The application: the program's start, its one message loop and the pump every modal wait
// uses, the menu-command identifiers and their dispatch to the menu pages, and the command
// entries (help pages and checklists) that the home table registers.
#ifndef SERANTO_SHELL_KEL_APP_H
#define SERANTO_SHELL_KEL_APP_H

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/Kel_Codes.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_UVT.h"

// A page's help texts written by another thread wait for the interface thread on this.
inline constexpr UINT WMU_PAGE_HELP = WM_APP + 10;

// The help viewer as the application uses it; it does nothing until one is installed.
class Kel_HLP_SINK {
 public:
  virtual ~Kel_HLP_SINK() = default;
  // A reference "FILE.HTM" or "FILE.HTM#ANCHOR", with a history entry.
  virtual void ShowReference(const char* reference);
  virtual void Open(const char* file, const char* topic);
};

// One command entry: a help reference (kind 1) or a checklist (kind 2) for one identifier.
struct Kel_APP_ENTRY {
  static constexpr std::uint8_t kHelp = 1;
  static constexpr std::uint8_t kChecklist = 2;
  std::uint16_t id = 0;
  std::uint8_t kind = kHelp;
  std::string name;     // help reference, or the checklist's table file
  std::string caption;  // help entries: the menu item's caption
  std::int16_t form = 0;
  std::int16_t page = 0;
  std::int16_t item = 0;
};

// Splits "FILE#ANCHOR" into its file and anchor.
void Kel_SplitReference(const std::string& reference, std::string* file, std::string* anchor);

class Kel_APP {
 public:
  Kel_APP();
  virtual ~Kel_APP();
  Kel_APP(const Kel_APP&) = delete;
  Kel_APP& operator=(const Kel_APP&) = delete;

  bool Init(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
  int RunMessageLoop();
  // One message; false when the application is closing (the quit request is posted again so
  // that every enclosing loop ends too) or the queue failed.
  bool PumpOneMessage();
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool OnCommand(std::uint16_t id);

  static std::uint16_t EncodeCommandId(std::int16_t page, std::int16_t item);
  static void DecodeCommandId(std::uint16_t id, std::int16_t* page, std::int16_t* item);

  bool AddPage(Kel_UVT* page, std::int16_t number);
  void AddHelpEntry(std::uint16_t id, const char* reference, const char* caption);
  void AddCommandEntry(std::uint16_t id, std::int16_t page, std::int16_t item, std::int16_t form,
                       const char* file);
  void ClearEntries() { m_entries.clear(); }
  const Kel_APP_ENTRY* FindEntry(std::uint16_t id) const;
  bool RunEntry(std::uint16_t id);
  std::int16_t RunChecklist(const char* file, std::int16_t form);
  bool RunMenuItem(std::int16_t page, std::int16_t item, const char* help);
  void SetCommandHelp(std::uint16_t id, Kel_UVT* page);
  // Any thread; off the interface thread the texts go to the page through the queue.
  void SetPageHelp(const char* file, const char* topic);
  void ShowHelp(const char* file, const char* topic) { Help().Open(file, topic); }
  void ShowContextHelp();
  void ShowDocumentHelp();
  void ShowManual();
  void PostClose();

  HINSTANCE Instance() const { return m_instance; }
  Kel_UVT* RunningPage() const { return m_running; }
  Kel_HVT& Pages() { return m_pages; }
  // The form drawn straight onto the main window while the main pane has no window; a click
  // on its field 2 posts the start command.
  Kel_MSK& MainForm() { return m_mainForm; }
  void OnMainFormClick(int x, int y);

  // What the start-up needs of the edition, and what ends with the loop (the serial link).
  void SetStartUp(std::function<std::int16_t()> startUp) { m_startUp = std::move(startUp); }
  void SetShutdown(std::function<void()> shutdown) { m_shutdown = std::move(shutdown); }
  Kel_HLP_SINK& Help() { return m_help ? *m_help : m_noHelp; }
  void SetHelp(Kel_HLP_SINK* help) { m_help = help; }

  // How the loops take their messages; tests replace it to make the queue fail.
  using GetMessageFn = BOOL(WINAPI*)(LPMSG, HWND, UINT, UINT);
  static void SetMessageSource(GetMessageFn source);

 private:
  // One item of a page in command mode; help null: the menu command's own help entry.
  bool RunPage(Kel_UVT* page, std::uint16_t id, std::int16_t item, const char* help);
  void ApplyPendingHelp();

  HINSTANCE m_instance = nullptr;
  Kel_UVT* m_running = nullptr;
  Kel_HVT m_pages;
  std::vector<Kel_APP_ENTRY> m_entries;
  std::function<std::int16_t()> m_startUp;
  std::function<void()> m_shutdown;
  Kel_HLP_SINK m_noHelp;
  Kel_HLP_SINK* m_help = nullptr;
  Kel_MSK m_mainForm;

  std::atomic<unsigned> m_command{0};  // changes whenever a command starts or ends
  std::mutex m_helpLock;
  unsigned m_helpCommand = 0;
  bool m_helpPending = false;
  Kel_UVT* m_helpPage = nullptr;
  std::string m_helpFile;
  std::string m_helpTopic;
};

extern Kel_APP g_App;

// The procedure of the main window: the application's OnMessage.
LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The edit control's subclass; the previous procedure is kept in Kel_EditPrevProc.
LRESULT CALLBACK EditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void NotifyParentFocus(HWND hwnd, WPARAM code);
extern WNDPROC Kel_EditPrevProc;

#endif
