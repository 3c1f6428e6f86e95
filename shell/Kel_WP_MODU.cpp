/*
 * Runs a page window with a key bar on top, a body pane below it and a modal wait that turns
 * window messages into one result code. The page is attached to a parent first, since the body and
 * key bar attach to its m_hwnd; text records then fill the form, title and bar, and LayoutChildren
 * divides the client area. RunModal pumps messages until HandleMessage clears m_waiting, the
 * window goes or a quit request arrives. m_result carries the code between the two, and
 * m_bodyOwned decides whether dropping the body also deletes it.
 */
#include "shell/Kel_WP_MODU.h"

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_View.h"
#include "base/Kel_CFG.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_WP_MSK.h"

namespace {
// Shared by every wait that goes through Kel_PumpOne, and never null: SetMessageSource puts
// GetMessageA back when it is given null.
Kel_WP_MODU::GetMessageFn g_getMessage = &GetMessageA;
Kel_WP_MODU::HelpAction g_closeHelp = nullptr;
Kel_WP_MODU::HelpAction g_showContextHelp = nullptr;

// The form's extent as a character grid: at least 20 columns and 3 rows, one cell more each.
void GridOfForm(Kel_MSK* form, int extraRows, std::int16_t& columns, std::int32_t& rows) {
  // Only the right and bottom edges count. An extent with right 12 and bottom 6 and two extra rows
  // gives 21 columns (20 is the minimum, plus one) and 9 rows (6 + 2 + 1).
  RECT extent{};
  form->GetExtent(&extent);
  const int right = extent.right < 20 ? 20 : static_cast<int>(extent.right);
  const int bottom =
      extent.bottom + extraRows < 3 ? 3 : static_cast<int>(extent.bottom) + extraRows;
  columns = static_cast<std::int16_t>(right + 1);
  rows = bottom + 1;
}

Kel_WP_MSK* FormPane(Kel_WP_CL* body) {
  return dynamic_cast<Kel_WP_MSK*>(body);
}

}  // namespace

Kel_Pumped Kel_PumpOne(bool repostQuit, int* quitCode) {
  MSG msg{};
  const BOOL got = g_getMessage(&msg, nullptr, 0, 0);
  // GetMessage reports failure as -1, which a plain non-zero test would take for a message, and
  // msg would then be dispatched without having been filled.
  if (got == -1) {
    return Kel_Pumped::Failed;
  }
  // GetMessageA returns 0 for WM_QUIT; the second test also catches a replaced source that hands
  // the message over with a non-zero return.
  if (got == 0 || msg.message == WM_QUIT) {
    if (quitCode) {
      *quitCode = static_cast<int>(msg.wParam);
    }
    if (repostQuit) {
      PostQuitMessage(static_cast<int>(msg.wParam));
    }
    return Kel_Pumped::Quit;
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return Kel_Pumped::Message;
}

void Kel_WP_MODU::SetHelpActions(HelpAction closeHelp, HelpAction showContextHelp) {
  g_closeHelp = closeHelp;
  g_showContextHelp = showContextHelp;
}

void Kel_WP_MODU::SetMessageSource(GetMessageFn source) {
  g_getMessage = source ? source : &GetMessageA;
}

Kel_WP_MODU::Kel_WP_MODU() {
  SetKeyBarHeight();
}

Kel_WP_MODU::~Kel_WP_MODU() {
  DropBody();
  DropKeyBar();
}

// Forgets the children without deleting them, so they have to be dropped beforehand, as OpenForm
// does by calling Close first.
bool Kel_WP_MODU::Reset() {
  Kel_WP::Reset();
  m_body = nullptr;
  m_bodyOwned = false;
  m_keyBar = nullptr;
  SetKeyBarHeight();
  return true;
}

void Kel_WP_MODU::SetKeyBarHeight() {
  // One and a half text lines: a line height of 16 gives 24. A result below 8, such as 7 from a
  // line height of 5, is replaced by 20.
  const int height = m_surface.LineHeight() * 3 / 2;
  m_keyBarHeight = static_cast<std::int16_t>(height < 8 ? 20 : height);
}

// With a body this is the body's window, not the page's own. Code that means the page itself uses
// m_hwnd.
HWND Kel_WP_MODU::GetHwnd() {
  return m_body ? m_body->GetHwnd() : m_hwnd;
}

bool Kel_WP_MODU::IsExitCode(std::int16_t code) const {
  if (code == KEY_EXIT) {
    return true;
  }
  if (!m_keyBar) {
    return false;
  }
  // Codes 1 to 9 and 51 to 59 stand for the same nine labels: 52 gives tens 5 and digit 2, so it
  // ends the page only if label 2 has a width. 10 and 50 fail on digit 0, 12 fails on tens 1.
  const int tens = code / 10;
  const int digit = code % 10;
  if ((tens != 0 && tens != 5) || digit < 1 || digit > 9) {
    return false;
  }
  return m_keyBar->LabelWidth(digit, 0) != 0;
}

// HandleMessage ends the wait from inside the dispatch by setting m_result and clearing m_waiting.
// The loop also watches m_hwnd, because a dispatched message may destroy the window; the result is
// then KEY_EXIT whatever was stored before.
std::int16_t Kel_WP_MODU::RunModal() {
  m_waiting = true;
  m_result = 0;
  m_quitTaken = false;
  if (m_body) {
    m_body->BeginModal();
  }
  while (m_waiting && m_hwnd) {
    if (Kel_PumpOne(true, nullptr) != Kel_Pumped::Message) {
      // The application is closing, or the queue is gone: the page ends here.
      m_quitTaken = true;
      m_result = kQuitResult;
      m_waiting = false;
      break;
    }
    Sleep(20);
  }
  // The body is tested again because a message handled during the loop may have dropped it.
  if (m_body) {
    m_body->EndModal();
  }
  if (!m_hwnd) {
    m_result = KEY_EXIT;
  }
  m_waiting = false;
  return m_result;
}

// The former body is only replaced, not dropped, so call DropBody first if there is one. A null
// body with owned set gets a new form pane; null without it leaves the page empty and returns
// false. If Attach fails the body stays set, so that DropBody can still dispose of it.
bool Kel_WP_MODU::SetBody(Kel_WP_CL* body, bool owned) {
  m_bodyOwned = owned;
  if (!body && owned) {
    body = new Kel_WP_MSK();
  }
  m_body = body;
  if (!m_body) {
    return false;
  }
  if (!m_body->Attach(m_hwnd)) {
    return false;
  }
  m_body->SetFocus();
  return true;
}

bool Kel_WP_MODU::SetDefaultBody() {
  m_bodyOwned = true;
  m_body = new Kel_WP_MSK();
  const bool attached = m_body->Attach(m_hwnd) != nullptr;
  m_body->SetFocus();
  return attached;
}

// A false return undoes nothing: what was created by then stays with the page until the next Close
// or its destructor.
bool Kel_WP_MODU::OpenForm(HWND parent, std::int16_t flags) {
  Close();
  Reset();
  if (!Attach(parent)) {
    return false;
  }
  auto* pane = new Kel_WP_MSK();
  if (!SetBody(pane, true)) {
    return false;
  }
  return pane->SetMask(nullptr, flags, true);
}

// With record 10 the key bar comes from 10, the title from 11 and the form from 12. Title and key
// bar are loaded even when the form fails, and the return value speaks for the form alone.
bool Kel_WP_MODU::LoadForm(const char* file, std::int16_t record) {
  Kel_MSK* form = m_body ? m_body->Content() : nullptr;
  if (!form) {
    return false;
  }
  // The editor must not keep a field of the form it had.
  if (Kel_WP_MSK* pane = FormPane(m_body)) {
    pane->ReleaseField();
  }
  form->Clear();
  const bool loaded = form->Load(file, static_cast<std::int16_t>(record + 2));
  SetTitleFromText(file, static_cast<std::int16_t>(record + 1));
  LoadKeyBarFrom(file, record);
  Kel_WP::SetFocus();
  return loaded;
}

// The children go first, while the window they are attached to still exists.
void Kel_WP_MODU::Close() {
  DropKeyBar();
  DropBody();
  DestroyWindow();
}

bool Kel_WP_MODU::RefreshBodyForm(bool updateEditable, bool selectFirst) {
  Kel_WP_MSK* pane = FormPane(m_body);
  Kel_MSK* form = pane ? pane->Content() : nullptr;
  if (!form) {
    return false;
  }
  if (updateEditable) {
    form->UpdateEditable(0);
  }
  if (selectFirst) {
    form->SelectFocusable(0);
  }
  pane->AttachFieldEditor();
  return true;
}

void Kel_WP_MODU::FitToBodyForm(int column, int row) {
  if (m_body && m_body->Content()) {
    FitToForm(m_body->Content(), column, row);
  } else {
    MoveInCells(column, row, 40, 15);
  }
}

// Changes the cell grids of page and body together but leaves the window size alone; FitToForm is
// the one that also moves and sizes the window.
void Kel_WP_MODU::SetGridFromForm(Kel_MSK* form, int extraRows) {
  if (!form) {
    return;
  }
  std::int16_t columns = 0;
  std::int32_t rows = 0;
  GridOfForm(form, extraRows, columns, rows);
  m_surface.SetGrid(columns, rows);
  if (m_body) {
    m_body->Surface().SetGrid(columns, rows);
    m_body->Surface().UpdateScrollBars(m_body->Hwnd());
  }
}

// Sizes the window in two passes: it is first moved to the wanted size, then the client area is
// measured and the part lost to the frame, caption and key bar is added.
void Kel_WP_MODU::FitToForm(Kel_MSK* form, int column, int row) {
  if (!form) {
    return;
  }
  std::int16_t columns = 0;
  std::int32_t rows = 0;
  GridOfForm(form, 0, columns, rows);
  m_surface.SetGrid(columns, rows);
  if (m_body) {
    m_body->Surface().SetGrid(columns, rows);
  }
  std::int32_t width = columns + 2;
  std::int32_t height = rows + 2;
  std::int32_t x = column;
  std::int32_t y = row;
  if (!m_surface.CellsToPixels(width, height) || !m_surface.CellToPixel(x, y, false)) {
    return;
  }
  // A kept position replaces the requested column and row but not the size, so the limits below
  // work from where the window will really stand.
  if (m_keptPosition) {
    x = m_keptPosition->x;
    y = m_keptPosition->y;
  }
  RECT parent{};
  if (HWND p = GetParent(m_hwnd); p && GetClientRect(p, &parent)) {
    // A page reaching past the parent's edge is cut, not shifted. With a parent 800 wide, x 600,
    // width 300 and cells of 8, the width becomes 800 - 600 - 8 = 192. At the bottom five text
    // lines are left free.
    if (x + width > parent.right) {
      width = parent.right - x - m_surface.CellWidth();
    }
    if (y + height > parent.bottom) {
      height = parent.bottom - y - 5 * m_surface.LineHeight();
    }
  }
  MoveWindow(m_hwnd, x, y, width, height, TRUE);
  RECT client{};
  if (GetClientRect(m_hwnd, &client)) {
    // The frame and caption come on top of the client area that the form needs.
    int clientHeight = client.bottom - client.top;
    const int clientWidth = client.right - client.left;
    if (m_keyBar) {
      clientHeight -= m_keyBarHeight;
    }
    if (clientHeight < height) {
      // Adds the missing part, height - clientHeight. If a height of 300 leaves 238 below the key
      // bar, 62 is missing and the window becomes 362 high.
      height = 2 * height - clientHeight;
    }
    if (clientWidth < width) {
      width = 2 * width - clientWidth;
    }
  }
  Move(x, y, width, height);
}

// A body that is not owned loses its window here but its object stays with the caller. The members
// are cleared before Delete, so messages that reach the page afterwards find no body to forward
// to.
void Kel_WP_MODU::DropBody() {
  if (m_body) {
    m_body->DestroyWindow();
    Kel_WP_CL* body = m_body;
    const bool owned = m_bodyOwned;
    m_body = nullptr;
    m_bodyOwned = false;
    Sleep(10);
    if (owned) {
      // The body may be running a handler below us (a code it forwarded came back as this
      // drop): its memory goes when that handler has returned.
      Kel_WP::Delete(body);
    }
    return;
  }
  m_bodyOwned = false;
}

void Kel_WP_MODU::DropKeyBar() {
  if (m_keyBar) {
    Kel_WP::Delete(m_keyBar);
    m_keyBar = nullptr;
  }
}

void Kel_WP_MODU::SetKeyMask(std::uint16_t mask) {
  if (m_keyBar) {
    m_keyBar->SetKeyMask(mask);
  }
}

// The old bar is gone in either case. A null record leaves a new bar without labels and returns
// false before the children are laid out.
bool Kel_WP_MODU::SetKeyBarRecord(const char* record) {
  DropKeyBar();
  m_keyBar = new Kel_WP_RMU();
  m_keyBar->Attach(m_hwnd);
  if (!record) {
    return false;
  }
  m_keyBar->SetFromRecord(record);
  LayoutChildren();
  return true;
}

bool Kel_WP_MODU::LoadKeyBar(const char* file, std::int16_t record) {
  // Null returns before anything is dropped, so the present bar stays; an empty name selects the
  // standard menu file.
  if (!file) {
    return false;
  }
  return LoadKeyBarFrom(*file ? file : "MENU.TSY", record);
}

bool Kel_WP_MODU::LoadKeyBarFrom(const char* file, std::int16_t record) {
  Kel_BLC_STR text(256);
  const bool read = g_Cfg.GetText(file, record, &text);
  // The record's bytes as a string of their own: the block holds no terminator.
  return SetKeyBarRecord(read ? Kel_BLC_String(text).c_str() : nullptr);
}

// The title is optional: if its record cannot be read the old title stays and the result is still
// true.
bool Kel_WP_MODU::LoadKeyBarAndTitle(const char* file, std::int16_t record) {
  if (!LoadKeyBarFrom(file, record)) {
    return false;
  }
  Kel_BLC_STR text(256);
  if (g_Cfg.GetText(file, static_cast<std::int16_t>(record + 1), &text)) {
    SetTitle(Kel_BLC_String(text).c_str());
  }
  return true;
}

// The body gets what the bar leaves: with a client height of 400 and a bar of 24 it starts at 24
// and is 376 high. Without a bar it fills the whole client area.
void Kel_WP_MODU::LayoutChildren() {
  RECT rc{};
  if (!m_hwnd || !GetClientRect(m_hwnd, &rc)) {
    return;
  }
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  int top = 0;
  if (m_keyBar) {
    m_keyBar->Move(0, 0, width, m_keyBarHeight);
    top = m_keyBarHeight;
  }
  if (m_body) {
    m_body->Move(0, top, width, height - top);
  }
}

bool Kel_WP_MODU::Move(int x, int y, int width, int height) {
  const bool moved = MoveWindow(m_hwnd, x, y, width, height, TRUE) != FALSE;
  // Needed besides the WM_SIZE case, because a move that keeps the size sends no WM_SIZE and the
  // bar or body may be new since the last layout.
  LayoutChildren();
  return moved;
}

bool Kel_WP_MODU::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      DefaultHandling(hwnd, msg, wParam, lParam);
      return false;
    case WM_SIZE:
      LayoutChildren();
      return false;
    case WM_SETFOCUS:
      if (m_body) {
        m_body->SetFocus();
      }
      return false;
    case WM_KEYDOWN:
    case WMU_FIELD_KEY:
      // CommandKey has the first say. F9 and F10 are not in the fallback range, so they produce a
      // code only if CommandKey gives one.
      if (const UINT key = CommandKey(wParam)) {
        SendKeyCode(hwnd, key);
      } else if ((wParam >= VK_F1 && wParam <= VK_F8) || wParam == VK_F11) {
        // The function keys of a body without key handling of its own (the edit control
        // forwards them) become their codes here.
        SendKeyCode(hwnd, static_cast<UINT>(wParam));
      }
      return false;
    case WM_TIMER:
      // A timer tick is handed on as a result too, so a caller's loop has to expect KEY_TIMER and
      // wait again.
      PostResult(KEY_TIMER);
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (m_body) {
        m_body->SetFocus();
      } else {
        ::SetFocus(hwnd);
      }
      return false;
    case WMU_NOTIFY:
      if (wParam == 1 && m_keyBar) {
        m_keyBar->SetKeyMask(static_cast<std::uint16_t>(lParam & 0xFFFF));
      }
      return false;
    case WMU_RESULT: {
      const auto code = static_cast<std::int16_t>(wParam);
      // A repaint request leaves the wait running; another code ends it, and RunModal sees the
      // cleared flag on its next turn.
      if (code == CMD_REPAINT) {
        Repaint(true);
      } else {
        m_result = code;
        m_waiting = false;
      }
      return true;
    }
    case WMU_COMMAND:
      // Only WMU_COMMAND leaves the switch this way, so everything below deals with command codes
      // alone.
      break;
    default:
      return false;
  }
  const auto code = static_cast<std::int16_t>(wParam);
  switch (code) {
    case KEY_CLOSE_HELP:
      if (g_closeHelp) {
        g_closeHelp();
      }
      return true;
    case KEY_F1:
    case KEY_BUTTON_BASE + 1:
      // Context help belongs to the application; the code goes no further.
      if (g_showContextHelp) {
        g_showContextHelp();
      }
      return false;
    case KEY_HIT_LABEL:
    case KEY_HIT_VALUE:
    case KEY_HIT_UNIT:
    case 95:
      SendToParent(hwnd, WMU_COMMAND, wParam, lParam);
      return true;
    // The different ways to leave are folded into KEY_EXIT, so a caller compares with one code.
    case 9:
    case KEY_EXIT:
    case KEY_BUTTON_BASE + 9:
    case KEY_BUTTON_BASE + 10:  // the button of key 10 ends a page like F10
      PostResult(KEY_EXIT);
      return true;
    default:
      break;
  }
  // The help and exit codes in this range were taken above. A code such as 52 ends a running wait;
  // when nobody waits it is sent to the parent, which may be waiting instead.
  if (code >= 1 && code <= 89) {
    m_result = code;
    if (m_waiting) {
      PostResult(code);
    } else {
      SendToParent(hwnd, WMU_COMMAND, wParam, lParam);
    }
    return true;
  }
  return false;
}
