/*
 * Runs the application's main window: it registers the window classes, creates the window and
 * places the main pane above the status line. CreateMainWindow has to come first, since layout,
 * menus and posting depend on the handle it sets. EnterCommandMode and LeaveCommandMode switch
 * between a running command and the home page, changing the menu bar, the close item and the
 * status line on the way. Status writes and interface calls from other threads are queued under
 * m_pendingLock, and a posted message brings the interface thread to carry them out.
 */
#include "shell/Kel_FRM.h"

#include <algorithm>
#include <cstring>

#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_KOPF.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM_EL_PAGES.h"
#include "shell/Kel_HLP.h"
#include "shell/Kel_UVT.h"
#include "shell/Kel_WP_MSK.h"

namespace {

struct ClassRow {
  const char* name;
  UINT style;
  bool icon;
  int background;  // system colour + 1
  WNDPROC proc;
};

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The report writer's own document window: the writer sees every message first.
LRESULT CALLBACK DokuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_Doku.OnMessage(hwnd, msg, wParam, lParam)) {
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The menu record of a key bar without its bar text ("$FT..."), so another can go first.
std::string WithoutBarText(const std::string& record) {
  // Everything from the first semicolon on is cut off, then the rest is split at each "$F". From
  // "$FTHome$F1Help;x" the part "$FTHome" is dropped and "$F1Help" returned.
  const std::string body = record.substr(0, record.find(';'));
  std::string out;
  std::size_t at = 0;
  while (at < body.size()) {
    // The search starts two characters on, or it would find the "$F" that opens the current part
    // and never advance.
    std::size_t next = body.find("$F", at + 2);
    if (next == std::string::npos) {
      next = body.size();
    }
    const std::string part = body.substr(at, next - at);
    const bool barText = part.size() >= 3 && part[0] == '$' && part[1] == 'F' &&
                         (part[2] == 'T' || part[2] == 'D' || part[2] == 'E');
    if (!barText) {
      out += part;
    }
    at = next;
  }
  return out;
}

}  // namespace

void Kel_FRM_DOKU_HOST::WriteCurrentDocument() {
  if (Kel_UVT* page = g_App.RunningPage()) {
    page->WriteDocument();
  }
}

HWND Kel_FRM_DOKU_HOST::MainPaneWindow() {
  return g_Frame.MainPane().Hwnd();
}

void Kel_FRM_DOKU_HOST::Heading(Kel_BLC* out) {
  const Kel_BLC* heading = g_Frame.Heading();
  if (out != nullptr) {
    out->SetText(heading != nullptr && heading->Text() ? heading->Text() : "");
  }
}

Kel_FRM::Kel_FRM() : m_interfaceThread(std::this_thread::get_id()) {
  m_mainPane.SetHook(&m_homeKeys, true);
}

bool Kel_FRM_HOME_KEYS::HandleMessage(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WMU_COMMAND || static_cast<std::int16_t>(wParam) != KEY_EXIT) {
    return false;
  }
  // The key is taken only on an idle home page; while the pane waits or a page runs, it is
  // reported as unhandled so that it can serve them.
  if (!g_Frame.InHomeState() || g_Frame.MainPane().Waiting() || g_App.RunningPage()) {
    return false;
  }
  DefWindowProcA(g_Frame.MainWindow(), WM_KEYDOWN, VK_F10, 0);
  return true;
}

Kel_FRM::~Kel_FRM() {
  DropStatusLine();
  ReleaseMenus();
}

// Detaches the bar before destroying it, because a window destroys the menu still attached to it.
// The cleared handle makes a second call do nothing, which matters as both Close and the
// destructor come here.
void Kel_FRM::ReleaseMenus() {
  if (!m_mainMenu) {
    return;
  }
  if (m_mainWindow && GetMenu(m_mainWindow) == m_mainMenu) {
    SetMenu(m_mainWindow, nullptr);
  }
  DestroyMenu(m_mainMenu);
  m_mainMenu = nullptr;
  m_currentMenu = nullptr;
}

bool Kel_FRM::OnInterfaceThread() const {
  return std::this_thread::get_id() == m_interfaceThread;
}

bool Kel_FRM::CreateMainWindow(HINSTANCE instance, int) {
  // A window's messages go to the thread that created it, so this thread replaces the one noted in
  // the constructor.
  m_interfaceThread = std::this_thread::get_id();
  const ClassRow classes[] = {
      {"KORVAT_MAIN_WIN", CS_HREDRAW | CS_VREDRAW, true, COLOR_WINDOW + 1, &MainWindowProc},
      {"KORVAT_WP_WIN", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, false, COLOR_WINDOW + 1,
       &Kel_WP::PaneWindowProc},
      {"KORVAT_WP_RMU_WIN", CS_HREDRAW | CS_VREDRAW, false, COLOR_WINDOW + 1,
       &Kel_WP::PaneWindowProc},
      {"KORVAT_WP_FT_WIN", CS_HREDRAW | CS_VREDRAW, false, COLOR_WINDOW + 1,
       &Kel_WP::PaneWindowProc},
      {"KORVAT_WP_CL_WIN", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, false, COLOR_WINDOW + 1,
       &Kel_WP::PaneWindowProc},
      {"KORVAT_SZ_WIN", CS_HREDRAW | CS_VREDRAW, false, COLOR_APPWORKSPACE + 1,
       &Kel_WP::PaneWindowProc},
      {"KORVAT_NAV_WIN", CS_HREDRAW | CS_VREDRAW, false, COLOR_WINDOW + 1, &PlainWindowProc},
      {"KORVAT_DOKU_WIN", CS_HREDRAW | CS_VREDRAW, false, COLOR_WINDOW + 1, &DokuWindowProc},
  };
  for (const ClassRow& row : classes) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = row.style;
    wc.lpfnWndProc = row.proc;
    wc.hInstance = instance;
    if (row.icon) {
      wc.hIcon = LoadIconA(instance, "IDI_ICON2");
      wc.hIconSm = wc.hIcon;
    }
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(row.background));
    wc.lpszClassName = row.name;
    // The result is not needed: when an earlier main window already registered the class, this
    // call fails and the class stays usable. A class that is really absent shows up when its
    // window is created.
    RegisterClassExA(&wc);
  }
  m_mainWindow = CreateWindowExA(0, "KORVAT_MAIN_WIN", nullptr, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 instance, nullptr);
  if (!m_mainWindow) {
    return false;
  }
  {
    // Other threads post through m_postTarget and read it under this lock; m_mainWindow is set
    // without it.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    m_postTarget = m_mainWindow;
  }
  g_Cfg.SetCommandWindow(m_mainWindow);
  Kel_SetMessageSink(this);
  // F1 on any page asks the application, 27 closes the help window.
  Kel_InstallHelpViewer();
  Kel_DC::SetMainWindow(m_mainWindow);
  // The report writer's screen lives as long as the program; the main pane's copy of a
  // template may be older than the window.
  if (HBRUSH brush = g_Doku.OwnScreen().PaletteBrush(20)) {
    SetClassLongPtrA(m_mainWindow, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
  }
  ShowWindow(m_mainWindow, SW_SHOWMAXIMIZED);
  UpdateWindow(m_mainWindow);
  // A page of an earlier window goes with its panes before the main pane starts afresh.
  ClearPage();
  if (!m_mainPane.Reset()) {
    return false;
  }
  if (!m_mainPane.Attach(m_mainWindow)) {
    return false;
  }
  Kel_InstallFramePages(*this);
  Layout();
  return true;
}

void Kel_FRM::TakeTemplate() {
  if (const Kel_DC* pattern = Kel_WP::Template()) {
    m_mainPane.Surface().CopySettings(pattern);
    m_mainPane.SetKeyBarHeight();
  }
  if (m_mainWindow) {
    if (HBRUSH brush = m_mainPane.Surface().PaletteBrush(20)) {
      SetClassLongPtrA(m_mainWindow, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
    }
  }
}

// The page and the status line go while their parent window still exists. ReleaseMenus follows
// DestroyWindow for the case that the menu bar was detached, as in command mode, and so did not go
// with the window.
void Kel_FRM::Close() {
  ClearPage();
  m_inCommand = false;
  m_startPending = false;
  Kel_RemoveFramePages();
  DropStatusLine();
  if (m_mainWindow) {
    DestroyWindow(m_mainWindow);
  }
  ReleaseMenus();
  m_mainPane.DestroyWindow();
}

void Kel_FRM::MainWindowGone() {
  // The window takes the menu bar attached to it along.
  if (m_mainMenu && GetMenu(m_mainWindow) == m_mainMenu) {
    m_mainMenu = nullptr;
    m_currentMenu = nullptr;
  }
  // With m_postTarget cleared under the lock, no thread can post to the dead handle:
  // PostToMainWindow then returns false and WriteStatus only queues.
  std::lock_guard<std::mutex> lock(m_pendingLock);
  m_postTarget = nullptr;
  m_pending.clear();
  m_mainWindow = nullptr;
  g_Cfg.SetCommandWindow(nullptr);
  Kel_DC::SetMainWindow(nullptr);
}

void Kel_FRM::Layout() {
  if (!m_mainWindow) {
    return;
  }
  // A minimised window keeps the size it will be restored to.
  if (IsIconic(m_mainWindow)) {
    return;
  }
  RECT outer{};
  if (GetWindowRect(m_mainWindow, &outer)) {
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    if (width < kMinWidth || height < kMinHeight) {
      // The client area is read after this call, so the panes below are placed for the enlarged
      // window.
      MoveWindow(m_mainWindow, outer.left, outer.top, width < kMinWidth ? kMinWidth : width,
                 height < kMinHeight ? kMinHeight : height, TRUE);
    }
  }
  RECT client{};
  if (!GetClientRect(m_mainWindow, &client)) {
    return;
  }
  const int width = client.right - client.left;
  int height = client.bottom - client.top;
  if (m_status) {
    // The report writer sizes the line to its screen font once it is set up.
    const int statusHeight = g_Doku.StatusLineHeight();
    // With a client height of 700 and a status line of 22, the line starts at 678 and the main
    // pane gets the 678 rows above it.
    m_status->Move(0, height - statusHeight, width, statusHeight);
    height -= statusHeight;
  }
  if (m_mainPane.Hwnd()) {
    m_mainPane.Move(0, 0, width, height);
  }
}

// Menus and title.

bool Kel_FRM::ShowMainMenu() {
  ResetTitle();
  if (!m_mainMenu) {
    return false;
  }
  SetMenu(m_mainWindow, m_mainMenu);
  m_currentMenu = m_mainMenu;
  return m_mainWindow != nullptr;
}

bool Kel_FRM::HideMenuBar() {
  // This detaches the bar without destroying it, so ShowMainMenu can attach the same handle again.
  SetMenu(m_mainWindow, nullptr);
  return true;
}

void Kel_FRM::SetTitleBlock(const char* text) {
  m_title = text ? text : "";
  ApplyTitle();
}

// Only the first 81 characters reach the window, while m_title keeps the whole text for
// AppendToTitle to extend. An empty title gives false even when the window accepted it.
bool Kel_FRM::ApplyTitle() {
  const std::string shown = m_title.substr(0, 81);
  const bool set = SetWindowTextA(m_mainWindow, shown.c_str()) != FALSE;
  return set && !m_title.empty();
}

void Kel_FRM::AppendToTitle(const char* text) {
  m_title += ":  ";
  m_title += text ? text : "";
  ApplyTitle();
}

void Kel_FRM::ResetTitle() {
  std::string title;
  if (m_heading && m_heading->Text()) {
    title = m_heading->Text();
  }
  title += " - ";
  title += m_subtitle;
  SetTitleBlock(title.c_str());
}

// Command mode and home page.

void Kel_FRM::EnterCommandMode() {
  m_home = false;
  m_inCommand = true;
  HideMenuBar();
  // Keeps the window from being closed through its system menu while a command runs; ShowHomePage
  // enables the item again.
  EnableMenuItem(GetSystemMenu(m_mainWindow, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  g_App.MainForm().Clear();
  if (Kel_WP_CL* body = m_mainPane.Body()) {
    if (Kel_MSK* form = body->Content()) {
      form->Clear();
    }
  }
  DefineCommandStatusFields();
}

void Kel_FRM::LeaveCommandMode() {
  DropStatusLine();
  ShowHomePage();
  m_inCommand = false;
  if (m_startPending) {
    // Queued behind the command, it runs as the next one from the application's loop.
    m_startPending = false;
    g_Cfg.PostStartCommand();
  }
}

void Kel_FRM::ClearPage() {
  m_home = false;
  // Cleared before DropPage so that it cannot point at a form of the page being dropped.
  m_homeForm = nullptr;
  DropPage();
  SetWindowTextA(m_mainPane.Hwnd(), "");
  // A page may have changed the main pane's surface; the next starts from the template.
  if (const Kel_DC* pattern = Kel_WP::Template()) {
    m_mainPane.Surface().CopySettings(pattern);
  }
  m_mainPane.SetKeyBarHeight();
}

// Any failure before the form is open leaves m_home false, as ClearPage set it. The flag goes up
// only once the fields are filled, so OnStartPageCommand ignores a half-built page.
bool Kel_FRM::ShowHomePage() {
  ShowMainMenu();
  ClearPage();
  EnableMenuItem(GetSystemMenu(m_mainWindow, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  if (!m_mainPane.Hwnd()) {
    return false;
  }
  const std::string file = m_startFile.substr(0, 60);
  Kel_MSK* form = OpenFormPage(file.c_str(), m_startRecord, 0);
  if (!form) {
    return false;
  }
  Kel_WP_CL* body = m_mainPane.Body();
  body->SetBackground(m_startColor);
  const bool showTitle = (g_Cfg.startFlags & 4) != 0;
  if (showTitle) {
    // The home title stands in for the record's own bar text.
    Kel_BLC_STR keys(256);
    // The title is put in front as a new "$FT" part: with the title "Plant", a record
    // "$FTMenu$F1Help" becomes "$FTPlant$F1Help". If the record cannot be read, the title stands
    // alone.
    std::string record = "$FT";
    record += g_Cfg.HomeTitle().Text() ? g_Cfg.HomeTitle().Text() : "";
    if (g_Cfg.GetText(file.c_str(), m_startRecord, &keys) && keys.Text()) {
      record += WithoutBarText(keys.Text());
    }
    m_mainPane.SetKeyBarRecord(record.c_str());
  } else {
    m_mainPane.DropKeyBar();
  }
  m_homeForm = form;
  auto field = [form](std::int32_t n) { return dynamic_cast<Kel_BOX0*>(form->FindByNumber(n)); };
  for (std::int32_t n : {2, 22}) {
    if (Kel_BOX0* box = field(n)) {
      if (showTitle) {
        // Keeps the low seven bits only, so besides 0x80 any higher bits go too: 0x0185 becomes
        // 0x05.
        box->Format().typeWord &= 0x7F;
        if (n == 2) {
          box->SetLabelText(g_Cfg.HomeTitle().Text() ? g_Cfg.HomeTitle().Text() : "");
        }
      } else {
        box->Format().typeWord |= 0x80;
      }
    }
  }
  for (std::int32_t n : {10, 11}) {
    if (Kel_BOX0* box = field(n)) {
      const Kel_BLC_STR* line = m_header ? m_header->Line(n - 9) : nullptr;
      box->SetUnitText(line && line->Text() ? line->Text() : "");
    }
  }
  m_home = true;
  m_mainPane.RefreshBodyForm(false, false);
  m_mainPane.LayoutChildren();
  body->Repaint(true);
  return true;
}

Kel_MSK* Kel_FRM::OpenFormPage(const char* file, std::int16_t record, std::int16_t flags) {
  if (!file) {
    ClearPage();
    return nullptr;
  }
  if (!OpenFormPage(flags)) {
    return nullptr;
  }
  // The form from section record + 2, the title from record + 1, the key bar from record; a
  // form that cannot be read is replaced by the fallback form.
  m_mainPane.LoadForm(file, record);
  m_mainPane.RefreshBodyForm(false, false);
  m_mainPane.LayoutChildren();
  Layout();
  return CurrentForm();
}

void Kel_FRM::OnStartPageCommand(std::int16_t) {
  // Only the home page acts: from any other page these fields would start a second command
  // inside the running one.
  if (!InHomeState() || g_App.RunningPage() || !m_homeForm) {
    return;
  }
  auto* field = dynamic_cast<Kel_BOX0*>(m_homeForm->Selected());
  if (!field) {
    return;
  }
  // Label, class and sub-element are read out before the switch, so no branch needs the field once
  // it has started something that may clear this form.
  const Kel_BLC_STR* labelText = field->Format().label;
  const std::string label = labelText && labelText->Text() ? labelText->Text() : "";
  const std::int16_t classId = field->Format().classId;
  const std::int16_t sub = field->Format().subElement;
  switch (field->GetNumber()) {
    case 2:
    case 22:
      g_Cfg.PostStartCommand();
      break;
    case 10:
    case 11:
    case 12:
      g_App.Help().Open("MANUAL.HTM", "START");
      break;
    case 41:
      g_App.Help().Open("SERANTO.HTM", "START");
      break;
    case 50:
      g_App.Help().ShowReference(label.c_str());
      break;
    case 51:
      g_App.RunMenuItem(classId, sub, label.c_str());
      break;
    case 52:
      g_App.RunChecklist(label.c_str(), sub);
      break;
    default:
      break;
  }
}

// Status line.

void Kel_FRM::ForgetShownStatus(std::int16_t field) {
  std::lock_guard<std::mutex> lock(m_pendingLock);
  std::erase_if(m_shownStatus,
                [field](const StatusWrite& w) { return field == 0 || w.field == field; });
}

void Kel_FRM::CreateStatusLine() {
  DropStatusLine();
  ForgetShownStatus(0);
  m_status = new Kel_WP_SZ();
  m_status->Fields().SetClickHandler(m_statusClickOffer);
  m_status->Attach(m_mainWindow);
  Layout();
  m_status->Repaint(true);
}

void Kel_FRM::SetStatusClickOffer(Kel_SZ_ClickHandler offer) {
  m_statusClickOffer = std::move(offer);
  if (m_status) {
    m_status->Fields().SetClickHandler(m_statusClickOffer);
  }
}

void Kel_FRM::ToggleStatusPopup(const char* text) {
  // A popup already on screen is closed without calling ShowPopup; one that fails to open takes
  // the same way out.
  if (m_popup.Shown() || !m_popup.ShowPopup()) {
    m_popup.HidePopup();
    return;
  }
  Kel_WP_DSP* display = m_popup.Display();
  display->ShowLines(text ? text : "");
  display->FitToForm(&display->Form(), 10, 3);
}

void Kel_FRM::DropStatusLine() {
  if (!m_status) {
    return;
  }
  Kel_WP::Delete(m_status);
  // Cleared before Layout, which then gives the main pane the full height.
  m_status = nullptr;
  ForgetShownStatus(0);
  Layout();
}

void Kel_FRM::DefineStatusField(std::int16_t field, std::int16_t sortKey, std::int16_t column,
                                std::int16_t width, std::int16_t background,
                                std::int16_t textColor) {
  if (!m_status) {
    CreateStatusLine();
  }
  m_status->Fields().DefineField(field, sortKey, column, width, background, textColor);
  ForgetShownStatus(field);
}

namespace {
// Each row holds the arguments of one DefineStatusField call in order. Columns and widths leave
// one column free between neighbours: in kRunFields, field 3 covers columns 15 to 21 and field 4
// starts at 23.
struct FieldRow {
  std::int16_t field, sortKey, column, width, background, text;
};
constexpr FieldRow kCommandFields[] = {
    {1, 1, 2, 8, 7, 1}, {3, 3, 15, 7, 8, 15}, {4, 4, 23, 45, 7, 1}};
constexpr FieldRow kRunFields[] = {{2, 2, 1, 4, 7, 1},   {1, 1, 6, 8, 8, 15},
                                   {3, 3, 15, 7, 8, 15}, {4, 4, 23, 25, 27, 0},
                                   {5, 5, 49, 8, 8, 1},  {6, 6, 58, 23, 15, 1}};
constexpr FieldRow kEditFields[] = {
    {7, 1, 2, 10, 15, 1},   {8, 2, 14, 10, 14, 1},  {9, 3, 25, 10, 12, 1}, {10, 4, 36, 10, 11, 1},
    {11, 5, 47, 10, 17, 1}, {12, 6, 58, 10, 15, 1}, {13, 7, 69, 10, 15, 1}};
}  // namespace

void Kel_FRM::DefineCommandStatusFields() {
  // Commands start with a fresh line, while the run and edit fields are added to the one in place.
  // The edit fields use numbers 7 to 13 and so do not redefine 1 to 6.
  DropStatusLine();
  for (const FieldRow& r : kCommandFields) {
    DefineStatusField(r.field, r.sortKey, r.column, r.width, r.background, r.text);
  }
  RepaintStatus();
}

void Kel_FRM::DefineRunStatusFields() {
  for (const FieldRow& r : kRunFields) {
    DefineStatusField(r.field, r.sortKey, r.column, r.width, r.background, r.text);
  }
  RepaintStatus();
}

void Kel_FRM::DefineEditStatusFields() {
  for (const FieldRow& r : kEditFields) {
    DefineStatusField(r.field, r.sortKey, r.column, r.width, r.background, r.text);
  }
  RepaintStatus();
}

void Kel_FRM::ShowEditStatus(std::int16_t field, const char* text, const char* programName) {
  DefineEditStatusFields();
  // The name goes in first, so a call with field 7 ends up showing text instead of the name.
  SetStatusText(7, programName ? programName : "");
  SetStatusText(field, text);
}

void Kel_FRM::RepaintStatus() {
  if (m_status) {
    m_status->Repaint(true);
  }
}

void Kel_FRM::ApplyStatus(const StatusWrite& write) {
  if (!m_status) {
    return;
  }
  {
    // The write is noted as shown so that WriteStatus can compare other threads' writes with it.
    // The lock ends with this block, before the fields are changed and repainted, so a waiting
    // thread is not held up by drawing.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    auto shown = std::find_if(m_shownStatus.begin(), m_shownStatus.end(),
                              [&](const StatusWrite& w) { return w.SameTarget(write); });
    if (shown != m_shownStatus.end()) {
      *shown = write;
    } else {
      m_shownStatus.push_back(write);
    }
  }
  Kel_ELO_SZ& fields = m_status->Fields();
  switch (write.kind) {
    case StatusWrite::Text:
      fields.SetFieldTextC(write.field, write.text.c_str());
      break;
    case StatusWrite::Clear:
      fields.ClearFieldText(write.field);
      break;
    case StatusWrite::Colors:
      fields.SetFieldColors(write.field, write.background, write.textColor);
      break;
  }
  RepaintStatus();
}

void Kel_FRM::WriteStatus(StatusWrite write) {
  if (OnInterfaceThread()) {
    ApplyStatus(write);
    return;
  }
  // Another thread: the interface thread takes the write over when it next pumps. A field
  // keeps only its latest queued write, and a write of what it already shows is dropped.
  std::lock_guard<std::mutex> lock(m_pendingLock);
  auto same = [&](const StatusWrite& w) { return w.SameTarget(write); };
  // The queue has to be searched before the shown writes. If a field shows "A", "B" is queued and
  // "A" comes again, it must replace "B"; comparing with the shown text first would drop it and
  // leave "B" to appear.
  if (auto queued = std::find_if(m_pending.begin(), m_pending.end(), same);
      queued != m_pending.end()) {
    *queued = std::move(write);
    return;
  }
  if (auto shown = std::find_if(m_shownStatus.begin(), m_shownStatus.end(), same);
      shown != m_shownStatus.end() && *shown == write) {
    return;
  }
  m_pending.push_back(std::move(write));
  // One message serves the whole queue. If posting fails, the flag stays false and the next write
  // added to the queue tries again.
  if (!m_pendingPosted && m_postTarget) {
    m_pendingPosted = PostMessageA(m_postTarget, WMU_STATUS_PENDING, 0, 0) != FALSE;
  }
}

bool Kel_FRM::PostToMainWindow(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Held across the post as well, so MainWindowGone cannot clear the target between the test and
  // the call.
  std::lock_guard<std::mutex> lock(m_pendingLock);
  return m_postTarget && PostMessageA(m_postTarget, msg, wParam, lParam) != FALSE;
}

// Queues a call for the interface thread; context has to stay valid until the call has run or
// DropInterfaceCalls has removed it. False for a non-null call means that no message is on its
// way, but the entry stays queued for the next RunInterfaceCalls.
bool Kel_FRM::PostInterfaceCall(Kel_InterfaceCall call, void* context) {
  if (call == nullptr) {
    return false;
  }
  std::lock_guard<std::mutex> lock(m_pendingLock);
  m_calls.emplace_back(call, context);
  if (!m_callsPosted && m_postTarget) {
    m_callsPosted = PostMessageA(m_postTarget, WMU_INTERFACE_CALLS, 0, 0) != FALSE;
  }
  return m_callsPosted;
}

int Kel_FRM::RunInterfaceCalls() {
  if (!OnInterfaceThread()) {
    return 0;
  }
  std::vector<std::pair<Kel_InterfaceCall, void*>> calls;
  {
    // The queue is taken over under the lock and run without it, so a call may itself use
    // PostInterfaceCall. With the flag reset, such a new entry gets its own message and runs in a
    // later round.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    calls.swap(m_calls);
    m_callsPosted = false;
  }
  for (const auto& [call, context] : calls) {
    call(context);
  }
  return static_cast<int>(calls.size());
}

// Reaches only entries still queued; those RunInterfaceCalls has already taken over are no longer
// in m_calls.
void Kel_FRM::DropInterfaceCalls(const void* context) {
  std::lock_guard<std::mutex> lock(m_pendingLock);
  std::erase_if(m_calls, [context](const auto& call) { return call.second == context; });
}

void Kel_FRM::SetStatusText(std::int16_t field, const char* text) {
  WriteStatus({field, StatusWrite::Text, text ? text : "", 0, 0});
}

void Kel_FRM::SetStatusString(std::int16_t field, const Kel_BLC* text) {
  SetStatusText(field, text && text->Text() ? text->Text() : "");
}

void Kel_FRM::SetStatusNumber(std::int16_t field, std::int32_t value, std::int16_t width,
                              char pad) {
  SetStatusText(field, Kel_SZ_NumberText(value, width, pad).c_str());
}

void Kel_FRM::SetStatusColors(std::int16_t field, std::int16_t background, std::int16_t textColor) {
  WriteStatus({field, StatusWrite::Colors, {}, background, textColor});
}

void Kel_FRM::ClearStatusField(std::int16_t field) {
  WriteStatus({field, StatusWrite::Clear, {}, 0, 0});
}

void Kel_FRM::ApplyPendingStatus() {
  std::vector<StatusWrite> pending;
  {
    // ApplyStatus takes the same non-recursive mutex, so the lock must be released before the
    // loop. Resetting the flag together with the swap lets a write that arrives meanwhile post its
    // own message.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    pending.swap(m_pending);
    m_pendingPosted = false;
  }
  for (const StatusWrite& write : pending) {
    ApplyStatus(write);
  }
}
