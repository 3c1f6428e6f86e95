// Default window behaviour: texts, paint validation and erasing with the class brush,
// closing through WM_CLOSE, system commands, activation focus and the wheel for the parent.
#include <algorithm>
#include <cstring>

#include "user/backend.h"
#include "user/internal.h"
#include "w32/gdi.h"

using namespace w32::user;

namespace {

// A null text is stored as an empty one. The backend hears of top-level windows only, and after
// the lock is released, which is why the style is read into a local first.
void StoreText(HWND hwnd, const char* text) {
  bool topLevel;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      return;
    }
    w->text = text ? text : "";
    topLevel = !(w->style & WS_CHILD);
  }
  if (topLevel) {
    CurrentBackend().WindowChanged(hwnd);
  }
}

}  // namespace

extern "C" {

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The menu code gets each message first; what it handles does not reach the switch.
  if (MenuDefault(hwnd, message, wParam, lParam)) {
    return 0;
  }
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (cs && cs->lpszName) {
        StoreText(hwnd, cs->lpszName);
      }
      return TRUE;
    }
    case WM_SETTEXT:
      StoreText(hwnd, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) {
        return 0;
      }
      char* out = reinterpret_cast<char*>(lParam);
      Lock lock = Guard();
      Window* w = Find(hwnd);
      if (!w) {
        return 0;
      }
      // The buffer size includes the terminator: with wParam 5, a text of 8 bytes is cut to 4 plus
      // the null, and 4 is returned.
      size_t n = std::min<size_t>(w->text.size(), wParam - 1);
      std::memcpy(out, w->text.data(), n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      Lock lock = Guard();
      Window* w = Find(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The Begin/End pair validates the update region; without it the system would keep sending
      // WM_PAINT.
      if (BeginPaint(hwnd, &ps)) {
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush;
      {
        Lock lock = Guard();
        Window* w = Find(hwnd);
        brush = w ? w->cls->brush : nullptr;
      }
      if (!brush) {
        // Zero says that the background was not erased, which BeginPaint passes on in fErase.
        return 0;
      }
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
      return 1;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved, so they are masked off before
      // comparing: 0xF063 still counts as SC_CLOSE (0xF060).
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // Sent as a message rather than destroying directly, so the program's own window
          // procedure can ask the user or refuse.
          SendMessageA(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
        default:
          break;  // unknown commands, e.g. items the program added itself
      }
      return 0;
    case WM_ACTIVATE:
      // A minimized window has no visible client area to type into, so activating it leaves the
      // focus alone.
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) {
        SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEWHEEL: {
      // An unhandled wheel message climbs from parent to parent until a window procedure takes it
      // or there is no parent left.
      HWND parent = GetParent(hwnd);
      return parent ? SendMessageA(parent, message, wParam, lParam) : 0;
    }
    default:
      return 0;
  }
}

}  // extern "C"
