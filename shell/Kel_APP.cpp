/*
 * Carries the program from start-up through its message loop and turns window messages into
 * commands. OnMessage passes a command identifier to OnCommand, which decodes it and runs either a
 * page through RunPage or a registered help or checklist entry through RunEntry. m_running marks
 * the page at work and keeps a second command out, while m_command numbers the commands so that
 * help texts from a worker thread reach only the command they were sent for. Checklists start
 * pages through RunMenuItem and may open further checklists.
 */
#include "shell/Kel_APP.h"

#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_MSG.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"

// The window procedure an edit control had before EditSubclassProc took its place; unhandled work
// goes back to it.
WNDPROC Kel_EditPrevProc = nullptr;

void Kel_HLP_SINK::ShowReference(const char*) {}
void Kel_HLP_SINK::Open(const char*, const char*) {}

void Kel_SplitReference(const std::string& reference, std::string* file, std::string* anchor) {
  // Splits at the first '#': "A.HTM#B" gives "A.HTM" and "B". Without one, find returns npos, the
  // whole text becomes the file and the anchor is empty. Both output pointers must be valid.
  const std::size_t hash = reference.find('#');
  *file = reference.substr(0, hash);
  *anchor = hash == std::string::npos ? std::string() : reference.substr(hash + 1);
}

Kel_APP::Kel_APP() = default;

Kel_APP::~Kel_APP() = default;

void Kel_APP::SetMessageSource(GetMessageFn source) {
  Kel_WP_MODU::SetMessageSource(source);
}

// Start-up and loops.

bool Kel_APP::Init(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  m_instance = instance;
  // The window comes first, since the menu and the start command that follow both need it.
  if (!g_Frame.CreateMainWindow(instance, show)) {
    return false;
  }
  // A missing start-up function counts as 0, and 0 is treated as a cancelled start.
  const std::int16_t started = m_startUp ? m_startUp() : 0;
  if (started == 0) {
    MessageBoxA(nullptr, "Programm abgebrochen! / Program cancelled!", "INITIALIZE", MB_ICONERROR);
    return false;
  }
  g_Frame.ShowMainMenu();
  // Bit 0 asks for the start command, which is posted once the main menu is up.
  if (g_Cfg.startFlags & 1) {
    g_Cfg.PostStartCommand();
  }
  return true;
}

int Kel_APP::RunMessageLoop() {
  int code = 0;
  for (;;) {
    const Kel_Pumped pumped = Kel_PumpOne(false, &code);
    if (pumped == Kel_Pumped::Message) {
      continue;
    }
    if (pumped == Kel_Pumped::Failed) {
      // The queue is gone: no message will ever come again.
      code = 1;
    }
    // Reached on quit, with the exit code Kel_PumpOne has stored, and on failure, with code 1.
    break;
  }
  // Runs on both ways out of the loop, after the last message has been handled.
  if (m_shutdown) {
    m_shutdown();
  }
  return code;
}

bool Kel_APP::PumpOneMessage() {
  return Kel_PumpOne(true, nullptr) == Kel_Pumped::Message;
}

// Command identifiers.

std::uint16_t Kel_APP::EncodeCommandId(std::int16_t page, std::int16_t item) {
  return Kel_EncodeCommandId(page, item);
}

void Kel_APP::DecodeCommandId(std::uint16_t id, std::int16_t* page, std::int16_t* item) {
  std::int16_t p = 0;
  std::int16_t i = 0;
  // The top two bits must be 01; below them come seven bits of page and seven of item. 0x4283
  // gives 0x0283 / 128 = 5 and 0x03 = 3, so page 5, item 3. Any other pattern yields page 0, item
  // 0, which OnCommand takes as not its own.
  if ((id & 0xC000) == 0x4000) {
    p = static_cast<std::int16_t>((id & 0x3FFF) / 128);
    i = static_cast<std::int16_t>(id & 0x7F);
  }
  if (page) {
    *page = p;
  }
  if (item) {
    *item = i;
  }
}

// Pages and entries.

bool Kel_APP::AddPage(Kel_UVT* page, std::int16_t number) {
  if (!page) {
    return false;
  }
  // The page gets its number before it joins the list, because FindPage looks pages up by number.
  page->Init(number);
  return m_pages.Append(page);
}

// The result points into the m_entries vector, so it is good only until the next registration,
// which may move the rows.
const Kel_APP_ENTRY* Kel_APP::FindEntry(std::uint16_t id) const {
  for (const Kel_APP_ENTRY& e : m_entries) {
    if (e.id == id) {
      return &e;
    }
  }
  return nullptr;
}

namespace {
// The row of an identifier, made what a registration makes it: nothing of an earlier kind
// stays (a help entry over a checklist entry is a help entry).
Kel_APP_ENTRY& FreshRow(std::vector<Kel_APP_ENTRY>& entries, std::uint16_t id, std::uint8_t kind) {
  Kel_APP_ENTRY* row = nullptr;
  for (Kel_APP_ENTRY& e : entries) {
    if (e.id == id) {
      row = &e;
      break;
    }
  }
  if (!row) {
    // Growing the vector can move its rows, so the reference returned here is meant to be filled
    // at once and not kept.
    row = &entries.emplace_back();
  }
  *row = Kel_APP_ENTRY{};
  // The reset above has also cleared the identifier, so it is written again for a reused row.
  row->id = id;
  row->kind = kind;
  return *row;
}
}  // namespace

void Kel_APP::AddHelpEntry(std::uint16_t id, const char* reference, const char* caption) {
  // Identifier 0 stands for no entry: RunMenuItem passes it on and RunEntry refuses it.
  if (id == 0 || !reference) {
    return;
  }
  Kel_APP_ENTRY& e = FreshRow(m_entries, id, Kel_APP_ENTRY::kHelp);
  e.name = reference;
  e.caption = caption ? caption : "";
}

void Kel_APP::AddCommandEntry(std::uint16_t id, std::int16_t page, std::int16_t item,
                              std::int16_t form, const char* file) {
  if (id == 0 || !file) {
    return;
  }
  Kel_APP_ENTRY& e = FreshRow(m_entries, id, Kel_APP_ENTRY::kChecklist);
  // `name` holds the checklist file here and a help reference in a help entry; `kind` tells
  // RunEntry which it is.
  e.name = file;
  e.page = page;
  e.item = item;
  e.form = form;
}

bool Kel_APP::RunEntry(std::uint16_t id) {
  const Kel_APP_ENTRY* entry = id ? FindEntry(id) : nullptr;
  if (!entry) {
    return false;
  }
  if (entry->kind == Kel_APP_ENTRY::kHelp) {
    Help().ShowReference(entry->name.c_str());
    return true;
  }
  if (entry->kind == Kel_APP_ENTRY::kChecklist) {
    // Copies: the checklist may run a command that reads the home table again.
    const std::string name = entry->name;
    const std::int16_t form = entry->form;
    // A checklist without a page to show it on did not run.
    return RunChecklist(name.c_str(), form) != ST_NOT_FOUND;
  }
  return false;
}

// Commands.

bool Kel_APP::OnCommand(std::uint16_t id) {
  std::int16_t page = 0;
  std::int16_t item = 0;
  // The page number picks the route: 10 closes the program, 0 is not a command, other numbers
  // below 100 are looked up as pages, and 100 to 127 run registered entries. Identifiers from
  // 0x7200, which is 0x4000 + 100 * 128, therefore go to RunEntry.
  DecodeCommandId(id, &page, &item);
  if (page == 10) {
    PostClose();
    return true;
  }
  if (page == 0) {
    return false;
  }
  if (page < 100) {
    Kel_UVT* target = m_pages.FindPage(page);
    if (!target) {
      g_Frame.ShowError(kSysMessageFile, MSG_PAGE_NOT_FOUND);
      return false;
    }
    // Null help tells RunPage to use the help registered for this identifier.
    return RunPage(target, id, item, nullptr);
  }
  if (!RunEntry(id)) {
    g_Frame.ShowError(kSysMessageFile, MSG_ENTRY_NOT_FOUND);
    return false;
  }
  return true;
}

bool Kel_APP::RunMenuItem(std::int16_t page, std::int16_t item, const char* help) {
  // One command at a time: a second one would end the first one's pages under it.
  if (m_running) {
    return false;
  }
  Kel_UVT* target = m_pages.FindPage(page);
  if (!target) {
    g_Frame.ShowError(kSysMessageFile, MSG_PAGE_NOT_FOUND);
    return false;
  }
  // Null is turned into an empty text, because null would make RunPage look up help for an
  // identifier this call does not have.
  return RunPage(target, 0, item, help ? help : "");
}

bool Kel_APP::RunPage(Kel_UVT* page, std::uint16_t id, std::int16_t item, const char* help) {
  // Set before the page runs, so OnMessage and RunMenuItem refuse further commands until it is
  // cleared below.
  m_running = page;
  // Counted up at the start and again at the end, so running and idle times have different
  // numbers. With 4 while idle, this command is 5 and the idle time after it 6; a help text sent
  // under 5 is then dropped.
  ++m_command;
  // Held until the home page is back, so that no command starts while the page ends.
  Kel_FRM::BusyScope busy(g_Frame);
  g_Frame.EnterCommandMode();
  bool ok = false;
  if (help) {
    // Outside the menu: the caller's help, and no lock.
    std::string file;
    std::string anchor;
    Kel_SplitReference(help, &file, &anchor);
    page->SetHelp(file, anchor);
    // PreExecute is left out on this route; the item is executed directly.
    ok = page->Execute(item);
  } else {
    SetCommandHelp(id, page);
    // A page that takes the item before it runs has handled it.
    ok = page->PreExecute(item) || page->Execute(item);
  }
  if (!ok) {
    g_Frame.ShowError(kSysMessageFile, MSG_PAGE_FAILED);
  }
  m_running = nullptr;
  // Help texts still on their way from this command no longer match from here on.
  ++m_command;
  g_Frame.LeaveCommandMode();
  return ok;
}

void Kel_APP::SetCommandHelp(std::uint16_t id, Kel_UVT* page) {
  if (!page) {
    return;
  }
  // The lock lives for one command: an earlier command's help must not hold for this one.
  page->ClearLocked();
  const Kel_APP_ENTRY* entry = FindEntry(id);
  if (!entry) {
    return;
  }
  std::string file;
  std::string anchor;
  Kel_SplitReference(entry->name, &file, &anchor);
  // Locked only if the page accepted the help, so a refused reference leaves the page free to set
  // its own.
  if (page->SetHelp(file, anchor)) {
    page->SetLocked();
  }
}

void Kel_APP::SetPageHelp(const char* file, const char* topic) {
  // On the interface thread the running page can be changed directly; without a running page the
  // texts are dropped.
  if (g_Frame.OnInterfaceThread()) {
    if (m_running) {
      m_running->SetHelpStr(file, topic);
    }
    return;
  }
  // The worker: the page's texts belong to the interface thread, which takes them over.
  std::lock_guard<std::mutex> lock(m_helpLock);
  m_helpFile = file ? file : "";
  m_helpTopic = topic ? topic : "";
  // Remembers which command was running, for the comparison in ApplyPendingHelp.
  m_helpCommand = m_command.load();
  // One message is enough while it is pending: newer texts overwrite the stored ones and the last
  // wins. If posting fails, the flag stays false and the next call tries again. The lock is held
  // across the post, so the interface thread cannot look at the flag before it is set.
  if (!m_helpPending) {
    m_helpPending = g_Frame.PostToMainWindow(WMU_PAGE_HELP, 0, 0);
  }
}

void Kel_APP::ApplyPendingHelp() {
  std::string file;
  std::string topic;
  unsigned command = 0;
  {
    std::lock_guard<std::mutex> lock(m_helpLock);
    if (!m_helpPending) {
      return;
    }
    // Cleared together with taking the copies, so a text that arrives afterwards posts a new
    // message. The page is updated outside the lock, which keeps the worker from waiting on it.
    m_helpPending = false;
    file = m_helpFile;
    topic = m_helpTopic;
    command = m_helpCommand;
  }
  // Only for the command that was running when the texts were sent.
  if (m_running && command == m_command.load()) {
    m_running->SetHelpStr(file.c_str(), topic.c_str());
  }
}

void Kel_APP::ShowContextHelp() {
  if (m_running) {
    std::string file;
    std::string topic;
    m_running->GetHelp(&file, &topic);
    Help().Open(file.c_str(), topic.c_str());
    return;
  }
  // With no page running, the configured help file is used if its name has at least four
  // characters; a shorter or empty one leads to the manual.
  if (g_Cfg.HelpFile().Length() >= 4) {
    Help().ShowReference(g_Cfg.HelpFile().Text());
  } else {
    Help().Open("MANUAL.HTM", "START");
  }
}

void Kel_APP::ShowDocumentHelp() {
  std::string file;
  std::string topic;
  // Falls back to the general document both without a running page and when the page has no help
  // to give.
  if (m_running && m_running->GetHelp(&file, &topic)) {
    Help().Open(file.c_str(), topic.c_str());
  } else {
    Help().Open("SERANTO.HTM", "DOKU");
  }
}

void Kel_APP::ShowManual() {
  Help().Open("MANUAL.HTM", "DMU");
}

void Kel_APP::PostClose() {
  // Posted, not sent, so the current handler returns before the window starts to close.
  PostMessageA(g_Frame.MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Checklists.

namespace {

bool OneOf(std::int16_t code, std::initializer_list<std::int16_t> codes) {
  for (std::int16_t c : codes) {
    if (c == code) {
      return true;
    }
  }
  return false;
}

// Never null. The text still belongs to the field, so a caller that needs it after the sheet is
// gone has to copy it.
const char* LabelOf(Kel_BOX0* field) {
  const Kel_BLC_STR* label = field->Format().label;
  return label && label->Text() ? label->Text() : "";
}

}  // namespace

// Shows a sheet and acts on its codes until it is confirmed or cancelled. Returns ST_OK or
// ST_CANCELLED, or ST_NOT_FOUND when there is no file or the page does not open. It calls itself
// for a line that names another checklist.
std::int16_t Kel_APP::RunChecklist(const char* file, std::int16_t form) {
  if (!file) {
    return ST_NOT_FOUND;
  }
  const std::string name = file;
  Kel_FRM::BusyScope busy(g_Frame);
  std::int16_t result = ST_NOT_MINE;
  std::int32_t remembered = 0;
  bool again = true;
  // Opens the sheet anew after each entry that was run, because the entry may have put its own
  // page in the pane. `remembered` brings the selection back to the same line.
  while (again) {
    again = false;
    // Form flags 1: the page reports the fields' hits as results.
    Kel_MSK* sheet = g_Frame.OpenFormPage(name.c_str(), form, 1);
    if (!sheet) {
      return ST_NOT_FOUND;
    }
    sheet->Select(remembered);
    sheet->FocusSelectedOrNext();
    bool waiting = true;
    while (waiting) {
      // A pane without a body counts as code 10, which is one of the cancel codes below, so the
      // loop cannot wait on a page that is gone.
      const std::int16_t code = g_Frame.MainPane().Body() ? g_Frame.MainPane().RunModal() : 10;
      // Null when nothing is selected or the element is not a box; the branches below check for
      // that.
      auto* field = dynamic_cast<Kel_BOX0*>(sheet->Selected());
      if (OneOf(code, {1, 3, 20, 51, 53, 80, 112, 114})) {
        if (field) {
          const std::int16_t type = field->DisplayType();
          // For these types the label itself is the help reference. A type 37 line without a class
          // opens another checklist, so its label is a file name and it gets the general checklist
          // help instead.
          if (type == 3 || type == 28 || (type == 37 && field->Format().classId != 0)) {
            Help().ShowReference(LabelOf(field));
          } else if (type == 37) {
            Help().Open("SERANTO.HTM", "CKL_SUB");
          }
        }
      } else if (OneOf(code, {2, 52, 113})) {
        result = ST_OK;
        waiting = false;
      } else if (OneOf(code, {9, 10, 59, 120})) {
        result = ST_CANCELLED;
        waiting = false;
      } else if (OneOf(code, {4, 22, 54, 81, 94, 115}) && field) {
        // Index, label and numbers are taken out of the field first. Running the entry can replace
        // the sheet, and neither `field` nor its label may be touched after that.
        remembered = sheet->SelectedIndex();
        const std::string label = LabelOf(field);
        const std::int16_t classId = field->Format().classId;
        const std::int16_t sub = field->Format().subElement;
        const std::int16_t type = field->DisplayType();
        // A positive class is the page number and the sub-element its item, with the label as
        // help. The page's result does not matter here: the sheet comes back either way.
        if (classId > 0) {
          RunMenuItem(classId, sub, label.c_str());
        } else if (type == 37 && RunChecklist(label.c_str(), sub) == ST_CANCELLED) {
          // Cancelling an inner checklist cancels the outer ones too. After ST_OK or ST_NOT_FOUND
          // this sheet is shown again.
          result = ST_CANCELLED;
          waiting = false;
          // Skips `again = true`, so both loops end.
          continue;
        }
        again = true;
        waiting = false;
      } else if (code == KEY_EXIT || !g_Frame.MainPane().Hwnd()) {
        // The exit key, or a main pane without a window, counts as cancelling. A code that matches
        // no branch is ignored and the sheet keeps waiting.
        result = ST_CANCELLED;
        waiting = false;
      }
    }
  }
  g_Frame.ClearPage();
  g_Frame.LeaveCommandMode();
  return result;
}

// The main window.

void Kel_APP::OnMainFormClick(int x, int y) {
  std::int32_t column = x;
  std::int32_t row = y;
  // Converts both values in place; a point that cannot be converted is ignored.
  if (!g_Doku.OwnScreen().PixelsToCells(column, row)) {
    return;
  }
  // The form is asked with the cell numbers plus one, so cell 0, 0 is tested as 1, 1. The hit test
  // comes before Selected(), which is read for the field that was hit.
  if (m_mainForm.HitTest(static_cast<std::int16_t>(column + 1),
                         static_cast<std::int16_t>(row + 1)) == 0) {
    return;
  }
  if (Kel_ELLI* field = m_mainForm.Selected(); field && field->GetNumber() == 2) {
    g_Cfg.PostStartCommand();
  }
}

// True means handled, and MainWindowProc then answers 0; false hands the message to the default
// procedure. Some cases do their work and still return false so that Windows does its part as
// well.
bool Kel_APP::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      return true;
    case WM_DESTROY:
      g_Frame.MainWindowGone();
      // Puts the quit message in the queue that ends RunMessageLoop, with exit code 0.
      PostQuitMessage(0);
      return true;
    case WM_SIZE:
      // A minimised window has no room to lay panes out in.
      if (wParam != SIZE_MINIMIZED) {
        g_Frame.Layout();
      }
      return false;
    case WM_PAINT:
      // The main form is painted only while no pane stands in front of it. Otherwise the default
      // procedure handles the message, which also marks the area as painted.
      if (g_Frame.MainPane().Hwnd()) {
        return false;
      }
      if (g_Doku.OwnScreen().BeginPaint(hwnd)) {
        m_mainForm.Draw(&g_Doku.OwnScreen());
        g_Doku.OwnScreen().EndPaint(hwnd);
        return true;
      }
      return false;
    case WM_LBUTTONDOWN:
      // The cast to 16 bits keeps the sign: 0xFFFF becomes -1, not 65535.
      OnMainFormClick(static_cast<std::int16_t>(LOWORD(lParam)),
                      static_cast<std::int16_t>(HIWORD(lParam)));
      return false;
    case WM_KEYDOWN:
    case WMU_FIELD_KEY:
      if (HWND pane = g_Frame.MainPane().Hwnd()) {
        // Keys that reach the main window belong to the open pane, which gets them through its own
        // queue entry. F1 opens the manual only when there is no pane.
        PostMessageA(pane, msg, wParam, lParam);
        return true;
      }
      if (wParam == VK_F1) {
        ShowManual();
        return true;
      }
      return false;
    case WMU_STATUS_PENDING:
      g_Frame.ApplyPendingStatus();
      return true;
    case WMU_PAGE_HELP:
      ApplyPendingHelp();
      return true;
    case WMU_INTERFACE_CALLS:
      g_Frame.RunInterfaceCalls();
      return true;
    case WMU_COMMAND: {
      const auto code = static_cast<std::int16_t>(wParam);
      // Small codes are fixed commands of the frame. A number outside both ranges falls through
      // and is read as a command identifier: 0x4283 is 17027, far above 94, and goes to OnCommand.
      if ((code >= 80 && code <= 84) || (code >= 92 && code <= 94)) {
        g_Frame.OnStartPageCommand(code);
        return true;
      }
      if ((code >= 1 && code <= 79) || (code >= 85 && code <= 88)) {
        g_Frame.OnMainCommand(code, m_running != nullptr);
        return true;
      }
      [[fallthrough]];
    }
    case WM_COMMAND:
      // One command at a time; a command asked for meanwhile is dropped, not kept.
      if (m_running || g_Frame.MainPaneBusy()) {
        return false;
      }
      // Only the low word is the identifier; for WM_COMMAND the high word carries a notification
      // code.
      return OnCommand(LOWORD(wParam));
    default:
      (void)hwnd;
      (void)lParam;
      return false;
  }
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_App.OnMessage(hwnd, msg, wParam, lParam)) {
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void NotifyParentFocus(HWND hwnd, WPARAM code) {
  // Sent, not posted, so the parent has dealt with the focus change before the edit control goes
  // on. The control's own handle travels in lParam.
  SendMessageA(GetParent(hwnd), WMU_NOTIFY, code, reinterpret_cast<LPARAM>(hwnd));
}

LRESULT CALLBACK EditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETFOCUS) {
    NotifyParentFocus(hwnd, 256);
  } else if (msg == WM_KILLFOCUS) {
    NotifyParentFocus(hwnd, 512);
  } else if (msg == WM_KEYDOWN) {
    // Keys that move between fields or call functions also go to the parent. There is no return
    // afterwards, so the edit control still sees them, as it must see the focus messages to handle
    // its caret.
    const bool forwarded = wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE ||
                           wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_UP ||
                           wParam == VK_DOWN || (wParam >= VK_F1 && wParam <= VK_F12);
    if (forwarded) {
      SendMessageA(GetParent(hwnd), WMU_FIELD_KEY, wParam, reinterpret_cast<LPARAM>(hwnd));
    }
  }
  // Without a stored procedure the default one takes over, since there is nothing to call back.
  if (!Kel_EditPrevProc) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  return CallWindowProcA(Kel_EditPrevProc, hwnd, msg, wParam, lParam);
}
