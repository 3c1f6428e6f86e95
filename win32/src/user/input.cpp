// Keyboard and mouse: focus and activation, key state, virtual keys to CP1252 characters,
// and input queued as a display delivers it.
#include <algorithm>

#include "user/backend.h"
#include "user/internal.h"

namespace w32::user {

namespace {

// Changes the focus and sends WM_KILLFOCUS / WM_SETFOCUS; returns the previous focus.
HWND MoveFocus(HWND hwnd) {
  HWND previous;
  // Held as a shared pointer because the queue is used again after the lock has been dropped for
  // WM_KILLFOCUS.
  std::shared_ptr<Queue> q;
  {
    Lock lock = Guard();
    q = CurrentQueueLocked();
    previous = q->focus;
    if (previous == hwnd) {
      return previous;
    }
    // Stored before any message goes out, so a handler that calls GetFocus already sees the new
    // window.
    q->focus = hwnd;
  }
  if (previous) {
    Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  }
  {
    // The WM_KILLFOCUS handler runs unlocked and may itself set the focus. Without this second
    // look, WM_SETFOCUS would go to a window that no longer has it.
    Lock lock = Guard();
    if (q->focus != hwnd) {
      return previous;  // moved on by the WM_KILLFOCUS handler
    }
  }
  if (hwnd) {
    Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  return previous;
}

// Bit 0x80 of a key's byte means held down. The caller must hold the lock.
WPARAM Modifiers(const Queue& q) {
  WPARAM m = 0;
  if (q.keys[VK_SHIFT] & 0x80) {
    m |= MK_SHIFT;
  }
  if (q.keys[VK_CONTROL] & 0x80) {
    m |= MK_CONTROL;
  }
  return m;
}

// The US layout, which is all a headless keyboard needs; other characters come as WM_CHAR.
int KeyToChar(UINT vk, const BYTE* keys) {
  bool shift = keys[VK_SHIFT] & 0x80;
  bool ctrl = keys[VK_CONTROL] & 0x80;
  bool caps = keys[VK_CAPITAL] & 0x01;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) {
      // Control with a letter gives codes 1 to 26: Ctrl+C is 67 - 65 + 1 = 3, whatever Shift and
      // Caps Lock say.
      return static_cast<int>(vk - 'A' + 1);
    }
    // Shift and Caps Lock cancel each other: either one alone gives upper case, both together give
    // lower case.
    return (shift != caps) ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  }
  if (ctrl) {
    if (vk == VK_RETURN) {
      return 10;
    }
    if (vk == VK_BACK) {
      return 127;
    }
    return -1;
  }
  if (vk >= '0' && vk <= '9') {
    // The digit indexes the string of shifted characters, which starts at 0: Shift+2 picks index
    // 2, '@'.
    return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    return static_cast<int>('0' + vk - VK_NUMPAD0);
  }
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_BACK:
      return 8;
    case VK_TAB:
      return 9;
    case VK_RETURN:
      return 13;
    case VK_ESCAPE:
      return 27;
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    case VK_OEM_PLUS:
      return shift ? '+' : '=';
    case VK_OEM_MINUS:
      return shift ? '_' : '-';
    case VK_OEM_COMMA:
      return shift ? '<' : ',';
    case VK_OEM_PERIOD:
      return shift ? '>' : '.';
    default:
      return -1;
  }
}

}  // namespace

void QueueClick(HWND hwnd, int x, int y, bool left, bool secondOfDouble) {
  WPARAM mods;
  bool dblclks;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      return;
    }
    mods = Modifiers(*w->queue);
    dblclks = (w->cls->style & CS_DBLCLKS) != 0;
    // Just above the client area of a window with a menu bar: a press on the bar, in
    // screen coordinates as non-client messages carry them.
    int bar = MenuBarHeightLocked(*w);
    // The bar lies at negative client y. With a bar 20 high, y from -20 to -1 hits it and y = 0 is
    // already client area.
    if (bar > 0 && y < 0 && y >= -bar) {
      POINT origin = ClientOriginOnScreen(*w);
      LPARAM screen = MAKELPARAM(origin.x + x, origin.y + y);
      // QueueInput takes the same non-recursive mutex, so holding it here would deadlock.
      lock.unlock();
      if (left) {
        QueueInput(hwnd, WM_NCLBUTTONDOWN, HTMENU, screen);
        QueueInput(hwnd, WM_NCLBUTTONUP, HTMENU, screen);
      }
      return;
    }
  }
  LPARAM at = MAKELPARAM(x, y);
  UINT down = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  if (secondOfDouble && dblclks) {
    down = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
  }
  // The press carries its own button's bit in wParam; the release below does not, since the button
  // is up by then.
  QueueInput(hwnd, down, mods | (left ? MK_LBUTTON : MK_RBUTTON), at);
  QueueInput(hwnd, left ? WM_LBUTTONUP : WM_RBUTTONUP, mods, at);
}

void QueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Lock lock = Guard();
  std::shared_ptr<Queue> q = CurrentQueueLocked();
  if (hwnd) {
    Window* w = Find(hwnd);
    if (!w) {
      return;
    }
    // A window's input goes to the queue of the thread that owns it, whichever thread calls; a
    // null window leaves it with the calling thread.
    q = w->queue;
  }
  q->input.push_back(MSG{hwnd, message, wParam, lParam, MessageTime(), POINT{0, 0}});
  q->newBits |= (message >= WM_KEYDOWN && message <= WM_SYSCHAR) ? QS_KEY : QS_MOUSEBUTTON;
  Wake(*q);
}

void ActivateWindow(HWND hwnd) {
  HWND previous;
  {
    Lock lock = Guard();
    std::shared_ptr<Queue> q = CurrentQueueLocked();
    previous = q->active;
    if (previous == hwnd) {
      return;
    }
    // Set before the messages, so a handler that activates the same window again returns at once
    // instead of recursing.
    q->active = hwnd;
  }
  if (previous) {
    Send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(previous) ? 1 : 0),
         reinterpret_cast<LPARAM>(hwnd));
  }
  if (hwnd) {
    CurrentBackend().WindowChanged(hwnd);  // a display hands its keyboard over
    // DefWindowProcA gives the focus to the window itself.
    Send(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0),
         reinterpret_cast<LPARAM>(previous));
  } else {
    // With no new window there is no WM_ACTIVATE whose default handling would move the focus, so
    // it is cleared directly.
    MoveFocus(nullptr);
  }
}

// Moves focus and activation away from a window and its descendants. A child passes the focus to
// its parent; a top-level window passes activation to another window of the same thread. Windows
// of other threads are ignored.
void FocusLeavesTree(HWND hwnd) {
  HWND parent = nullptr;
  bool focusInside = false;
  bool wasActive = false;
  HWND next = nullptr;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w || w->queue != CurrentQueueLocked()) {
      return;
    }
    Queue& q = *w->queue;
    // Climbs from the focus window through its parents, so a focused grandchild counts as inside
    // too.
    for (Window* f = Find(q.focus); f; f = Find(f->parent)) {
      if (f == w) {
        focusInside = true;
      }
    }
    parent = w->parent;
    wasActive = q.active == hwnd;
    if (wasActive) {
      // The list runs bottom to top, so walking it backwards finds the topmost visible, enabled
      // candidate. If there is none, next stays null and activation is cleared.
      for (auto it = S().topLevels.rbegin(); it != S().topLevels.rend(); ++it) {
        Window* o = Find(*it);
        if (o && o != w && o->queue == w->queue && (o->style & WS_VISIBLE) && !o->destroying &&
            !(o->style & WS_DISABLED)) {
          next = o->handle;
          break;
        }
      }
    }
  }
  if (parent) {
    if (focusInside) {
      SetFocus(parent);
    }
    return;
  }
  if (wasActive) {
    ActivateWindow(next);
  }
  // Looks again because activation ran handlers that may have moved the focus. Only a focus still
  // inside the tree is cleared.
  Lock lock = Guard();
  std::shared_ptr<Queue> q = CurrentQueueLocked();
  bool still = false;
  for (Window* f = Find(q->focus); f; f = Find(f->parent)) {
    if (f->handle == hwnd) {
      still = true;
    }
  }
  lock.unlock();
  if (still) {
    MoveFocus(nullptr);
  }
}

}  // namespace w32::user

using namespace w32::user;

extern "C" {

HWND WINAPI SetFocus(HWND hwnd) {
  HWND top = nullptr;
  {
    Lock lock = Guard();
    std::shared_ptr<Queue> q = CurrentQueueLocked();
    if (hwnd) {
      Window* w = Find(hwnd);
      // Only windows of the calling thread can take the focus; for others the result is null and
      // nothing changes.
      if (!w || w->queue != q) {
        return nullptr;
      }
      if (q->focus == hwnd) {
        return hwnd;
      }
      top = RootOfLocked(hwnd);
      if (q->active == top) {
        top = nullptr;
      }
    }
  }
  if (top) {
    // Focus into another top-level window activates it first, as on Windows.
    ActivateWindow(top);
    Lock lock = Guard();
    // Activation handlers may have destroyed the window or activated another one; the focus change
    // is then abandoned.
    if (!Find(hwnd) || CurrentQueueLocked()->active != top) {
      return nullptr;
    }
  }
  return MoveFocus(hwnd);
}

HWND WINAPI GetFocus(void) {
  Lock lock = Guard();
  return CurrentQueueLocked()->focus;
}

HWND WINAPI GetActiveWindow(void) {
  Lock lock = Guard();
  return CurrentQueueLocked()->active;
}

SHORT WINAPI GetKeyState(int vk) {
  Lock lock = Guard();
  BYTE k = CurrentQueueLocked()->keys[vk & 0xFF];
  // A held key sets the high bits, making the result negative; bit 0 keeps the toggle state. A
  // byte of 0x81 becomes 0xFF81, or -127.
  return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg) {
    return FALSE;
  }
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) {
    return FALSE;
  }
  // Releases count as translated but produce no character, and so do keys whose characters the
  // display has already queued.
  if (m == WM_KEYUP || m == WM_SYSKEYUP || (msg->lParam & kCharsQueued)) {
    return TRUE;
  }
  int ch;
  {
    Lock lock = Guard();
    ch = KeyToChar(static_cast<UINT>(msg->wParam), CurrentQueueLocked()->keys);
  }
  // A key without a character yields -1 and posts nothing, yet the function still returns TRUE.
  if (ch >= 0 && msg->hwnd) {
    PostMessageA(msg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(ch),
                 msg->lParam);
  }
  return TRUE;
}

}  // extern "C"
