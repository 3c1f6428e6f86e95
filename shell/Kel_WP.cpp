/*
 * Couples each child window to a C++ pane through the window's user-data slot. Attach creates the
 * window, stores the pane pointer there and takes the handle over. From then on PaneWindowProc
 * finds the pane, offers each message to the hook, then to the virtual HandleMessage, and leaves
 * the unhandled rest to Windows. DefaultHandling paints through the pane's surface and passes
 * keys, commands and results to the parent window, so they climb from pane to pane. The slot must
 * be cleared before a pane dies, and a running-handler count postpones deletion requested from
 * inside a handler.
 */
#include "shell/Kel_WP.h"

#include <cstring>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_View.h"
#include "base/Kel_CFG.h"
#include "shell/Kel_HLP.h"
#include <string>

namespace {

void EnsureClass(const char* name) {
  // Registering a class that exists fails harmlessly.
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  // Without this style Windows sends no double-click messages to the panes.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &Kel_WP::PaneWindowProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

}  // namespace

namespace {
// Borrowed, not owned: the surface must outlive its use here by constructors, Reset and
// MoveInsideParent.
const Kel_DC* g_template = nullptr;
}

// Existing panes hold copies of the settings, so a new template reaches them only through Reset.
void Kel_WP::SetTemplate(const Kel_DC* surface) {
  g_template = surface;
}

const Kel_DC* Kel_WP::Template() {
  return g_template;
}

Kel_WP::Kel_WP() {
  if (g_template) {
    m_surface.CopySettings(g_template);
  }
}

// A virtual call in a destructor runs this class's DestroyWindow, not an override. The window goes
// before the hook, so no message can arrive for a hook already deleted.
Kel_WP::~Kel_WP() {
  DestroyWindow();
  ReleaseHook();
}

bool Kel_WP::SetFocus() {
  if (!m_hwnd) {
    return false;
  }
  return ::SetFocus(m_hwnd) != nullptr;
}

bool Kel_WP::Reset() {
  // A window that lives on must not keep pointing at this pane: its next message would find
  // a pane that may be gone by then.
  if (m_hwnd && IsWindow(m_hwnd) && FromWindow(m_hwnd) == this) {
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
  }
  // The window is only forgotten, not destroyed; whoever else holds the handle remains responsible
  // for it.
  m_hwnd = nullptr;
  if (const Kel_DC* pattern = Template()) {
    m_surface.CopySettings(pattern);
  }
  m_waiting = false;
  m_result = 0;
  return true;
}

// The handle and the slot are cleared before the window is destroyed, so WM_DESTROY and the
// messages around it go straight to DefWindowProcA and never enter this pane. A nested second call
// finds no handle and returns.
void Kel_WP::DestroyWindow() {
  if (!m_hwnd) {
    return;
  }
  HWND hwnd = m_hwnd;
  m_hwnd = nullptr;
  if (IsWindow(hwnd)) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd);
  }
}

void Kel_WP::Hide() {
  ShowWindow(m_hwnd, SW_HIDE);
}

void Kel_WP::Show() {
  ShowWindow(m_hwnd, SW_SHOW);
}

// Takes the window over and destroys the one held before, so hwnd must not be the window the pane
// already has.
void Kel_WP::SetWindow(HWND hwnd) {
  DestroyWindow();
  m_hwnd = hwnd;
}

void Kel_WP::FillParent() {
  HWND parent = m_hwnd ? GetParent(m_hwnd) : nullptr;
  RECT rc{};
  if (!parent || !GetClientRect(parent, &rc)) {
    return;
  }
  Move(0, 0, rc.right - rc.left, rc.bottom - rc.top);
}

// Sizes are narrowed to 16 bits for the call, so width and height must stay within 32767. The
// stored size changes only when Windows accepted the move.
bool Kel_WP::Move(int x, int y, int width, int height) {
  if (!MoveWindow(m_hwnd, x, y, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                  TRUE)) {
    return false;
  }
  m_height = height;
  m_width = width;
  Repaint(true);
  return true;
}

// The window starts with size 0 by 0 and shows nothing until one of the move methods places it.
// For a child window the menu argument carries the control id.
HWND Kel_WP::CreatePaneWindow(HWND parent, const char* className, DWORD style, int controlId,
                              DWORD exStyle) {
  EnsurePaneClass(className);
  return CreateWindowExA(exStyle, className, "", style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), nullptr,
                         nullptr);
}

void Kel_WP::SetClassBrush(HWND hwnd, int n) {
  // The class is shared: the last window made decides for all of them.
  if (hwnd) {
    SetClassLongPtrA(
        hwnd, GCLP_HBRBACKGROUND,
        reinterpret_cast<LONG_PTR>(m_surface.PaletteBrush(static_cast<std::int16_t>(n))));
  }
}

void Kel_WP::SetBackground(int n) {
  SetClassBrush(m_hwnd, n);
}

void Kel_WP::EnsurePaneClass(const char* className) {
  EnsureClass(className);
}

HWND Kel_WP::CreateWindow(HWND parent) {
  HWND hwnd = CreatePaneWindow(parent, "KORVAT_WP_WIN", WS_CHILD | WS_VISIBLE | WS_BORDER, 1);
  SetClassBrush(hwnd, 15);
  return hwnd;
}

// If creation fails the pane keeps its present window, because SetWindow is reached only with a
// valid new handle.
HWND Kel_WP::Attach(HWND parent) {
  HWND hwnd = CreateWindow(parent);
  if (!hwnd) {
    return nullptr;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  // Set only now: the pane never sees the messages of its window's creation.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindow(hwnd);
  return hwnd;
}

void Kel_WP::Repaint(bool erase) {
  InvalidateRect(m_hwnd, nullptr, erase ? TRUE : FALSE);
  // Sends WM_PAINT directly instead of waiting for the queue, so painting is finished when this
  // returns.
  UpdateWindow(m_hwnd);
}

void Kel_WP::RepaintParent(bool erase) {
  HWND parent = m_hwnd ? GetParent(m_hwnd) : nullptr;
  InvalidateRect(parent, nullptr, erase ? TRUE : FALSE);
  UpdateWindow(parent);
}

// With no callback given, ticks arrive as WM_TIMER in the window procedure, where a hook or an
// override of HandleMessage can act on them.
void Kel_WP::StartTimer(std::uint16_t id, UINT milliseconds) {
  SetTimer(m_hwnd, id, milliseconds, nullptr);
}

void Kel_WP::StopTimer(std::uint16_t id) {
  KillTimer(m_hwnd, id);
}

void Kel_WP::RestartTimer(std::uint16_t id, UINT milliseconds) {
  KillTimer(m_hwnd, id);
  SetTimer(m_hwnd, id, milliseconds, nullptr);
}

// Returns before the code is handled, while SendResult waits for it. Widening through INT_PTR
// keeps the sign: -1 sets every bit of wParam, and a receiver casting back to 16 bits reads -1
// again.
void Kel_WP::PostResult(std::int16_t code) {
  PostMessageA(m_hwnd, WMU_RESULT, static_cast<WPARAM>(static_cast<INT_PTR>(code)), 0);
}

void Kel_WP::SendResult(std::int16_t code) {
  SendMessageA(m_hwnd, WMU_RESULT, static_cast<WPARAM>(static_cast<INT_PTR>(code)), 0);
}

void Kel_WP::PostToWindow(UINT msg, WPARAM wParam, LPARAM lParam) {
  PostMessageA(m_hwnd, msg, wParam, lParam);
}

// Example: VK_F10 is 121, so 121 - 112 + 1 gives 10. Escape, 27, lies outside the range and stays
// 27.
std::int16_t Kel_WP::KeyToCode(UINT key) {
  if (key >= VK_F1 && key <= VK_F1 + 12) {
    return static_cast<std::int16_t>(key - VK_F1 + 1);
  }
  return static_cast<std::int16_t>(key);
}

// Callers take 0 as "not a command" and pass the raw key on. Escape becomes VK_F10 here and then
// 10 in KeyToCode, so a parent sees one code for all four leaving keys.
UINT Kel_WP::CommandKey(WPARAM key) {
  switch (key) {
    case VK_ESCAPE:
    case VK_F9:
    case VK_F10:
    case VK_F12:
      return VK_F10;
    case VK_F1:
    case VK_F2:
    case VK_F3:
    case VK_F4:
    case VK_F5:
    case VK_F6:
    case VK_F7:
    case VK_F8:
    case VK_F11:
      return static_cast<UINT>(key);
    default:
      return 0;
  }
}

LRESULT Kel_WP::SendKeyCode(HWND hwnd, UINT key) {
  return SendMessageA(hwnd, WMU_COMMAND, static_cast<WPARAM>(KeyToCode(key)),
                      reinterpret_cast<LPARAM>(hwnd));
}

// The message goes to the parent, but lParam names the child, so the receiver can tell which
// window the key came from.
LRESULT Kel_WP::SendKeyCodeToParent(HWND hwnd, UINT key) {
  HWND parent = hwnd ? GetParent(hwnd) : nullptr;
  if (!parent) {
    return 0;
  }
  return SendMessageA(parent, WMU_COMMAND, static_cast<WPARAM>(KeyToCode(key)),
                      reinterpret_cast<LPARAM>(hwnd));
}

void Kel_WP::PostToParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND parent = hwnd ? GetParent(hwnd) : nullptr;
  if (parent) {
    PostMessageA(parent, msg, wParam, lParam);
  }
}

LRESULT Kel_WP::SendToParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND parent = hwnd ? GetParent(hwnd) : nullptr;
  return parent ? SendMessageA(parent, msg, wParam, lParam) : 0;
}

void Kel_WP::SetTitle(const char* text) {
  if (!text) {
    return;
  }
  // At most 81 bytes are read, so a longer text is cut and one without a terminator in that span
  // is still handled; the copy supplies the terminator.
  std::string title(text, strnlen(text, 81));
  SetWindowTextA(m_hwnd, title.c_str());
}

void Kel_WP::SetTitleFromText(const char* file, std::int16_t record) {
  Kel_BLC_STR text(256);
  if (file && record > 0 && g_Cfg.GetText(file, record, &text)) {
    SetTitle(Kel_BLC_String(text).c_str());
  }
}

void Kel_WP::SetTitleFromFile(Kel_FILE* file, std::int16_t record) {
  Kel_BLC_STR text(256);
  if (file && record > 0 && g_Cfg.GetTextOf(file, record, &text)) {
    SetTitle(Kel_BLC_String(text).c_str());
  }
}

void Kel_WP::MoveToRect(const RECT& pixels) {
  Move(pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top);
}

void Kel_WP::MoveInsideParent(const RECT& cells) {
  HWND parent = m_hwnd ? GetParent(m_hwnd) : nullptr;
  RECT client{};
  const Kel_DC* pattern = Template();
  if (!parent || !GetClientRect(parent, &client) || !pattern) {
    return;
  }
  RECT r = cells;
  r.top -= 1;  // a cell row r begins at pixel row r - 1
  if (!pattern->RectCellsToPixels(r)) {
    return;
  }
  const int width = client.right - client.left;
  // Example with a client height of 600: a rectangle from pixel row 400 to 450 leaves 150 below
  // and 400 above, so the pane gets rows 0 to 400. From 100 to 150 it goes below, at 150 with
  // height 450. Equal room also chooses below.
  if (client.bottom - r.bottom < r.top - client.top) {
    Move(0, client.top, width, r.top - client.top);
  } else {
    Move(0, r.bottom, width, client.bottom - r.bottom);
  }
}

// Windows limits the position to maximum - page + 1: with a maximum of 99 and a page of 20 the
// last reachable position is 80. The mask and the minimum set for the vertical bar serve the
// horizontal one too.
void Kel_WP::SetScrollRanges(HWND hwnd, int horizontalPage, int verticalPage, int horizontalMax,
                             int verticalMax) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = verticalMax;
  info.nPage = static_cast<UINT>(verticalPage);
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  info.nMax = horizontalMax;
  info.nPage = static_cast<UINT>(horizontalPage);
  SetScrollInfo(hwnd, SB_HORZ, &info, TRUE);
}

void Kel_WP::SetVScrollPos(int n) {
  if (!m_hwnd) {
    return;
  }
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = n;
  SetScrollInfo(m_hwnd, SB_VERT, &info, TRUE);
}

int Kel_WP::VScrollTrackDelta(HWND hwnd) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS | SIF_TRACKPOS;
  if (!GetScrollInfo(hwnd, SB_VERT, &info)) {
    return 0;
  }
  // While the thumb is dragged the track position runs ahead of the set position; the difference
  // is positive when dragging down.
  return info.nTrackPos - info.nPos;
}

// The old position comes from the scroll bar and the new one from the surface, so the result is
// right only while both agree beforehand. Example: bar at 10, surface at 30 afterwards, result 20.
// If the bar cannot be read, the request is dropped and nothing scrolls.
std::int32_t Kel_WP::Scroll(HWND hwnd, UINT msg, WPARAM request) {
  const int bar = msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  if (!GetScrollInfo(hwnd, bar, &info)) {
    return 0;
  }
  const std::int32_t before = info.nPos;
  m_surface.HandleScroll(hwnd, msg, request, 0);
  const std::int32_t after =
      bar == SB_VERT ? m_surface.VerticalOffset() : m_surface.HorizontalOffset();
  return after - before;
}

std::int32_t Kel_WP::OnVScroll(HWND hwnd, WPARAM request) {
  return Scroll(hwnd, WM_VSCROLL, request);
}

std::int32_t Kel_WP::OnHScroll(HWND hwnd, WPARAM request) {
  return Scroll(hwnd, WM_HSCROLL, request);
}

std::int16_t Kel_WP::OpenSelectedHelpLink() {
  return Kel_TheHelpViewer().OpenSelectedLink();
}

void Kel_WP::MoveInCells(int column, int row, int columns, int rows) {
  std::int32_t x = column;
  std::int32_t y = row;
  // The pane never gets smaller than 10 columns by 5 rows.
  std::int32_t w = columns < 10 ? 10 : columns;
  std::int32_t h = rows < 5 ? 5 : rows;
  m_surface.CellToPixel(x, y, false);
  // A size converts as the cell distance from column/row 1.
  std::int32_t cw = w + 1;
  std::int32_t ch = h + 1;
  m_surface.CellToPixel(cw, ch, false);
  // Subtracting the pixel of cell 1 cancels any offset of the grid's origin. Example: 4 columns
  // are raised to 10, and with cells 8 pixels wide column 11 less column 1 gives 80.
  std::int32_t ox = 1;
  std::int32_t oy = 1;
  m_surface.CellToPixel(ox, oy, false);
  Move(x, y, cw - ox, ch - oy);
}

void Kel_WP::SetHook(Kel_WP_HOOK* hook, bool borrowed) {
  // Must come before the flag changes: the old hook is deleted or spared according to its own
  // borrowed flag.
  ReleaseHook();
  m_hookBorrowed = borrowed;
  if (hook) {
    m_hook = hook;
  }
}

void Kel_WP::ReleaseHook() {
  if (m_hook && !m_hookBorrowed) {
    delete m_hook;
  }
  m_hook = nullptr;
}

bool Kel_WP::DefaultHandling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      // Only forget the dying window; it is already being destroyed.
      if (hwnd == m_hwnd) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        m_hwnd = nullptr;
      }
      return false;
    case WM_PAINT:
      if (m_surface.BeginPaint(hwnd)) {
        PaintBackground();
        Paint();
        m_surface.EndPaint(hwnd);
      } else {
        // An empty paint cycle marks the area as valid; otherwise Windows would send WM_PAINT
        // again and again.
        PAINTSTRUCT ps;
        ::BeginPaint(hwnd, &ps);
        ::EndPaint(hwnd, &ps);
      }
      return true;
    case WM_KEYDOWN:
    case WMU_FIELD_KEY:
      if (const UINT key = CommandKey(wParam)) {
        SendKeyCodeToParent(hwnd, key);
      } else {
        SendToParent(hwnd, msg, wParam, lParam);
      }
      return true;
    case WM_COMMAND:
      SendToParent(hwnd, msg, wParam, lParam);
      return true;
    case WMU_COMMAND:
    case WMU_RESULT:
      SendToParent(hwnd, msg, wParam, lParam);
      return true;
    default:
      return false;
  }
}

bool Kel_WP::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefaultHandling(hwnd, msg, wParam, lParam);
}

Kel_WP* Kel_WP::FromWindow(HWND hwnd) {
  return reinterpret_cast<Kel_WP*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void Kel_WP::Delete(Kel_WP* pane) {
  if (!pane) {
    return;
  }
  if (pane->m_running > 0) {
    // Still on the stack below us: no more messages reach it, the memory goes later.
    pane->DestroyWindow();
    // PaneWindowProc deletes the pane when its count falls to zero.
    pane->m_deletePending = true;
    return;
  }
  delete pane;
}

LRESULT CALLBACK Kel_WP::PaneWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Kel_WP* pane = FromWindow(hwnd);
  if (!pane) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  // Handlers nest: a Repaint inside one sends WM_PAINT and raises the count to 2. A Delete made
  // there waits through the drop to 1 and takes effect at 0.
  ++pane->m_running;
  bool handled = false;
  if (pane->m_hook) {
    handled = pane->m_hook->HandleMessage(hwnd, msg, wParam, lParam);
  }
  if (!handled) {
    handled = pane->HandleMessage(hwnd, msg, wParam, lParam);
  }
  if (--pane->m_running == 0 && pane->m_deletePending) {
    delete pane;
  }
  // The pane may be gone by now, so only locals are used. A handled message answers 0, whatever a
  // parent returned for it.
  return handled ? 0 : DefWindowProcA(hwnd, msg, wParam, lParam);
}
