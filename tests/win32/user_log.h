// Message-sequence logs for the window-system tests: a window class whose procedure writes
// "<window> <message> <detail> sent|posted" lines, and a pump that marks what it dispatched.
#ifndef SERANTO_TESTS_WIN32_USER_LOG_H
#define SERANTO_TESTS_WIN32_USER_LOG_H

#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "w32/user_test.h"

namespace userlog {

using Lines = std::vector<std::string>;

// Per-message hooks a test may add to a window: run after logging, before DefWindowProcA;
// returning true stops the message there (result in *result).
using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)>;

// State shared by the window procedure, the pump and the tests. The mutex is not recursive, so
// helpers let go of it before they call another helper that locks.
struct Log {
  std::mutex mutex;
  Lines lines;
  std::map<HWND, std::string> names;
  std::map<std::string, std::vector<Hook>> hooks;  // by window name
  const MSG* dispatching = nullptr;                // the message the pump is handing over now
  bool enabled = true;
};

// A static inside an inline function is one object for the whole program, built at first use.
inline Log& L() {
  static Log log;
  return log;
}

// Takes the lock itself, so it must not be called with the mutex held. A null handle gives "0", an
// unknown one "?".
inline std::string NameOf(HWND hwnd) {
  if (!hwnd) {
    return "0";
  }
  std::lock_guard<std::mutex> lock(L().mutex);
  auto it = L().names.find(hwnd);
  return it == L().names.end() ? "?" : it->second;
}

// Writes the message and the details the tests compare. It calls NameOf for some messages, so the
// mutex must be free here too.
inline std::string Describe(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE:
      return "WM_NCCREATE";
    case WM_CREATE:
      return "WM_CREATE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_NCDESTROY:
      return "WM_NCDESTROY";
    case WM_MOVE:
      // The casts to short keep positions left of or above the origin negative: a word of 0xFFF6
      // is logged as -10, not 65526.
      return "WM_MOVE " + std::to_string(static_cast<short>(LOWORD(l))) + "," +
             std::to_string(static_cast<short>(HIWORD(l)));
    case WM_SIZE:
      return "WM_SIZE " + std::to_string(w) + " " + std::to_string(LOWORD(l)) + "x" +
             std::to_string(HIWORD(l));
    case WM_ACTIVATE:
      return "WM_ACTIVATE " + std::to_string(LOWORD(w)) + " " + NameOf(reinterpret_cast<HWND>(l));
    case WM_SETFOCUS:
      return "WM_SETFOCUS " + NameOf(reinterpret_cast<HWND>(w));
    case WM_KILLFOCUS:
      return "WM_KILLFOCUS " + NameOf(reinterpret_cast<HWND>(w));
    case WM_SHOWWINDOW:
      return "WM_SHOWWINDOW " + std::to_string(w);
    case WM_ENABLE:
      return "WM_ENABLE " + std::to_string(w);
    case WM_PARENTNOTIFY:
      return std::string("WM_PARENTNOTIFY ") + (LOWORD(w) == WM_CREATE ? "create " : "destroy ") +
             NameOf(reinterpret_cast<HWND>(l));
    case WM_PAINT:
      return "WM_PAINT";
    case WM_ERASEBKGND:
      return "WM_ERASEBKGND";
    case WM_TIMER:
      return "WM_TIMER " + std::to_string(w);
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_SYSCOMMAND:
      return "WM_SYSCOMMAND " + std::to_string(w);
    case WM_COMMAND:
      return "WM_COMMAND " + std::to_string(LOWORD(w));
    case WM_KEYDOWN:
      return "WM_KEYDOWN " + std::to_string(w);
    case WM_KEYUP:
      return "WM_KEYUP " + std::to_string(w);
    case WM_CHAR:
      return "WM_CHAR " + std::to_string(w);
    case WM_LBUTTONDOWN:
      return "WM_LBUTTONDOWN " + std::to_string(LOWORD(l)) + "," + std::to_string(HIWORD(l));
    case WM_LBUTTONUP:
      return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
      return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN:
      return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP:
      return "WM_RBUTTONUP";
    case WM_RBUTTONDBLCLK:
      return "WM_RBUTTONDBLCLK";
    case WM_MOUSEWHEEL:
      // The macro yields a signed value, so turning the wheel back one notch is logged as -120.
      return "WM_MOUSEWHEEL " + std::to_string(GET_WHEEL_DELTA_WPARAM(w));
    case WM_NULL:
      return "WM_NULL";
    default:
      // Tested before WM_USER because WM_APP is the higher value and would match that test too.
      // WM_APP + 3 with wParam 0 gives "WM_APP+3 0".
      if (m >= WM_APP) {
        return "WM_APP+" + std::to_string(m - WM_APP) + " " + std::to_string(w);
      }
      if (m >= WM_USER) {
        return "WM_USER+" + std::to_string(m - WM_USER);
      }
      (void)hwnd;
      return "msg " + std::to_string(m);
  }
}

inline bool Quiet(UINT m) {
  return m == WM_SETTEXT || m == WM_GETTEXT || m == WM_GETTEXTLENGTH;
}

// Logs one line. A message counts as posted when it equals the one the pump is handing over;
// otherwise it was sent.
inline void Record(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  bool posted = false;
  {
    std::lock_guard<std::mutex> lock(L().mutex);
    if (!L().enabled || Quiet(m)) {
      return;
    }
    const MSG* d = L().dispatching;
    if (d && d->hwnd == hwnd && d->message == m && d->wParam == w && d->lParam == l) {
      posted = true;
      // The mark is used up by the first match, so an identical message sent from inside the
      // handler is logged as sent.
      L().dispatching = nullptr;
    }
  }
  // Built between the two locked sections, since NameOf locks the mutex itself.
  std::string line = NameOf(hwnd) + " " + Describe(hwnd, m, w, l) + (posted ? " posted" : " sent");
  std::lock_guard<std::mutex> lock(L().mutex);
  L().lines.push_back(line);
}

// Names the window, logs the message, runs the hooks of that name in turn and falls back to
// DefWindowProcA when none of them stops it.
inline LRESULT CALLBACK LoggedProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(l);
    std::lock_guard<std::mutex> lock(L().mutex);
    // The creation parameter carries the log name. It is stored before Record runs, so the
    // WM_NCCREATE line already shows it.
    L().names[hwnd] = cs->lpCreateParams ? static_cast<const char*>(cs->lpCreateParams) : "?";
  }
  Record(hwnd, m, w, l);
  std::vector<Hook> hooks;
  {
    std::string name = NameOf(hwnd);
    std::lock_guard<std::mutex> lock(L().mutex);
    auto it = L().hooks.find(name);
    if (it != L().hooks.end()) {
      // Copied so that the hooks run without the lock. They may send messages, which come back
      // into this procedure, or add hooks without disturbing the loop.
      hooks = it->second;
    }
  }
  for (auto& hook : hooks) {
    LRESULT r = 0;
    if (hook(hwnd, m, w, l, &r)) {
      return r;
    }
  }
  return DefWindowProcA(hwnd, m, w, l);
}

// Hooks are found by name, so one can be added before its window exists. They run in the order
// they were added.
inline void OnMessage(const std::string& window, Hook hook) {
  std::lock_guard<std::mutex> lock(L().mutex);
  L().hooks[window].push_back(std::move(hook));
}

// Returns the lines so far and leaves the log empty, so the next call starts from here.
inline Lines Take() {
  std::lock_guard<std::mutex> lock(L().mutex);
  Lines out;
  out.swap(L().lines);
  return out;
}

// Translates and dispatches a message taken from the queue, logged as posted.
inline void DispatchMarked(const MSG& msg) {
  {
    std::lock_guard<std::mutex> lock(L().mutex);
    L().dispatching = &msg;
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  std::lock_guard<std::mutex> lock(L().mutex);
  L().dispatching = nullptr;  // a nested wait's messages were marked on their own
}

// Takes and dispatches what is queued now, marking posted messages; false at WM_QUIT.
inline bool Pump() {
  // The limit turns a queue that keeps refilling, such as a window that posts to itself without
  // end, into a test failure rather than a hang.
  for (int guard = 0; guard < 10000; ++guard) {
    // The high word tells which kinds of message are waiting now. At zero the pump stops, because
    // GetMessageA would block.
    if (HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) {
      return true;
    }
    MSG msg;
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      return false;
    }
    {
      std::lock_guard<std::mutex> lock(L().mutex);
      L().dispatching = &msg;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    std::lock_guard<std::mutex> lock(L().mutex);
    // Clears a mark that no logging procedure used up, before msg goes out of scope and the
    // pointer dangles.
    L().dispatching = nullptr;
  }
  ADD_FAILURE() << "the queue never ran dry";
  return true;
}

// Registers the logging classes: "Logged" (a white brush, CS_DBLCLKS) and "LoggedPlain".
inline void RegisterClasses() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = LoggedProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour in place of a brush is given as its index plus 1, so that index 0 is not taken
  // for no brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "Logged";
  RegisterClassExA(&wc);
  // The structure is used again; just the double-click style and the name change.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpszClassName = "LoggedPlain";
  RegisterClassExA(&wc);
}

// The name travels as the creation parameter, where LoggedProc reads it; the window text stays
// empty. The width and height are those of the whole window, not of its client area.
inline HWND Top(const char* name, DWORD style = WS_OVERLAPPEDWINDOW, int w = 400, int h = 300) {
  return CreateWindowExA(0, "Logged", nullptr, style, 10, 20, w, h, nullptr, nullptr, nullptr,
                         const_cast<char*>(name));
}

// For a child window the menu argument holds its id, hence the cast.
inline HWND Child(const char* name, HWND parent, int x = 0, int y = 0, int w = 100, int h = 50,
                  DWORD style = WS_CHILD | WS_VISIBLE, int id = 1, const char* cls = "Logged") {
  return CreateWindowExA(0, cls, nullptr, style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                         const_cast<char*>(name));
}

// A fresh layer and log for each test.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before RegisterClasses, so the classes are registered in the fresh layer.
    w32::test::Reset();
    {
      std::lock_guard<std::mutex> lock(L().mutex);
      L().lines.clear();
      // Names go by handle value, so old entries must not label a window of this test.
      L().names.clear();
      L().hooks.clear();
      L().enabled = true;
    }
    RegisterClasses();
  }
  void TearDown() override {
    {
      // Hooks may refer to the test's locals, gone before the windows are.
      std::lock_guard<std::mutex> lock(L().mutex);
      L().hooks.clear();
    }
    w32::test::Reset();
  }
};

}  // namespace userlog

#endif
