// The logged test window class and the log comparison.
#include "msglog.h"

#include <cstdio>
#include <map>
#include <string>

#include "harness.h"

namespace conf {
namespace {

// The role is looked up when the message arrives, so an entry can still be named after its window
// is gone.
struct Entry {
  int who;
  UINT message;
  bool posted;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Entry> logged;
// Handle to role, for live windows: an entry goes at WM_NCDESTROY, so a handle the system uses
// again can take a new role.
std::map<HWND, int> roles;
// Role to handle. Entries outlive the window and stay until DestroyAll, so a test can still ask
// about a destroyed one.
std::map<int, HWND> windows;
std::map<int, Behaviour> behaviours;
// The role waiting for the window now being created, or -1 when there is none.
int pendingRole = -1;
// The message Dispatch is delivering, until the window procedure recognises it; null at other
// times.
const MSG* dispatching = nullptr;

const char* Name(UINT m) {
  switch (m) {
    case WM_NULL:
      return "WM_NULL";
    case WM_CREATE:
      return "WM_CREATE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_MOVE:
      return "WM_MOVE";
    case WM_SIZE:
      return "WM_SIZE";
    case WM_ACTIVATE:
      return "WM_ACTIVATE";
    case WM_SETFOCUS:
      return "WM_SETFOCUS";
    case WM_KILLFOCUS:
      return "WM_KILLFOCUS";
    case WM_PAINT:
      return "WM_PAINT";
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_ERASEBKGND:
      return "WM_ERASEBKGND";
    case WM_SHOWWINDOW:
      return "WM_SHOWWINDOW";
    case WM_NCCREATE:
      return "WM_NCCREATE";
    case WM_NCDESTROY:
      return "WM_NCDESTROY";
    case WM_COMMAND:
      return "WM_COMMAND";
    case WM_SYSCOMMAND:
      return "WM_SYSCOMMAND";
    case WM_TIMER:
      return "WM_TIMER";
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    case WM_CHAR:
      return "WM_CHAR";
    case WM_VSCROLL:
      return "WM_VSCROLL";
    case WM_HSCROLL:
      return "WM_HSCROLL";
    default:
      return nullptr;
  }
}

std::string Describe(int who, UINT message, bool posted, WPARAM w, LPARAM l) {
  char buf[120];
  const char* name = Name(message);
  // Declared outside the branch because name may point into it until the final snprintf.
  char num[24];
  if (!name) {
    // WM_APP lies above WM_USER, so it must be tested first: 0x8001 prints as WM_APP+1.
    if (message >= WM_APP) {
      std::snprintf(num, sizeof num, "WM_APP+%u", message - WM_APP);
    } else if (message >= WM_USER) {
      std::snprintf(num, sizeof num, "WM_USER+%u", message - WM_USER);
    } else {
      std::snprintf(num, sizeof num, "0x%04x", message);
    }
    name = num;
  }
  static const char* const whoNames[] = {"top", "A", "B", "C"};
  std::snprintf(buf, sizeof buf, "%s %s %s w=%llx l=%llx",
                who >= 0 && who < 4 ? whoNames[who] : "?", name, posted ? "posted" : "sent",
                (unsigned long long)w, (unsigned long long)(ULONG_PTR)l);
  return buf;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = roles.find(hwnd);
  // Messages arrive before CreateWindowExA returns the handle, so the first one from an unknown
  // window claims the waiting role. It is cleared at once so that no second window can claim it.
  if (found == roles.end() && pendingRole >= 0) {
    found = roles.emplace(hwnd, pendingRole).first;
    windows[pendingRole] = hwnd;
    pendingRole = -1;
  }
  int who = found == roles.end() ? -1 : found->second;
  bool posted = false;
  // A message counts as posted only if it matches the one being dispatched in all four values, and
  // only once. An identical message sent from inside its handler is thus logged as sent.
  if (dispatching && dispatching->hwnd == hwnd && dispatching->message == message &&
      dispatching->wParam == wParam && dispatching->lParam == lParam) {
    posted = true;
    dispatching = nullptr;
  }
  if (who >= 0) {
    // Logged before the hook and the handling below, so whatever they send comes after its cause
    // in the log.
    logged.push_back({who, message, posted, wParam, lParam});
  }
  Behaviour* b = who >= 0 ? &behaviours[who] : nullptr;
  if (b && b->hook) {
    b->hook(hwnd, message, wParam, lParam);
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (b) {
        b->lastPaint = ps.rcPaint;
        b->lastErase = ps.fErase;
        ++b->paints;
        if (b->reinvalidateOnce) {
          // Cleared before invalidating, so the extra paint does not ask for another.
          b->reinvalidateOnce = false;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      (void)dc;
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS:
      if (b && b->forwardFocus) {
        SetFocus(b->forwardFocus);
      }
      return 0;
    case WM_TIMER:
      if (b && b->killTimerOnTick) {
        KillTimer(hwnd, wParam);
      }
      return 0;
    case WM_NCDESTROY:
      // The role keeps naming the handle, so a log compared afterwards can still name it.
      if (found != roles.end()) {
        roles.erase(found);
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

const char* ClassName() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Proc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "CONF_LOGGED";
    // On failure the flag stays false and the next call tries again. The name is returned either
    // way; window creation then fails and Make reports it.
    registered = RegisterClassExA(&wc) != 0;
    if (!registered) {
      std::printf("RegisterClassExA failed: %lu\n", (unsigned long)GetLastError());
    }
  }
  return "CONF_LOGGED";
}

}  // namespace

// Resets the role's behaviour, so settings made through Of must come after this call. The role has
// to be waiting before the window is created, because its first messages arrive inside that call.
HWND Make(int who, DWORD style, int x, int y, int w, int h, HWND parent, DWORD exStyle, int id) {
  behaviours[who] = Behaviour{};
  pendingRole = who;
  HWND hwnd = CreateWindowExA(exStyle, ClassName(), "", style, x, y, w, h, parent,
                              (HMENU)(INT_PTR)id, nullptr, nullptr);
  pendingRole = -1;
  if (!hwnd) {
    Fail(__FILE__, __LINE__, "CreateWindowExA failed");
  }
  return hwnd;
}

// Null for a role not made since the last DestroyAll; otherwise the handle, even if its window has
// been destroyed.
HWND Win(int who) {
  auto found = windows.find(who);
  return found == windows.end() ? nullptr : found->second;
}

// Creates a default entry for an unknown role. Adding entries to a map does not move the others,
// so the reference stays valid when further windows are made.
Behaviour& Of(int who) {
  return behaviours[who];
}

void DestroyAll() {
  // Children go before the top-level window, and IsWindow skips those a test has already
  // destroyed.
  for (int who : {kC, kB, kA, kTop}) {
    HWND hwnd = Win(who);
    if (hwnd && IsWindow(hwnd)) {
      DestroyWindow(hwnd);
    }
  }
  windows.clear();
  // Drain what the destruction left in the queue, then drop its log entries, so the next case
  // starts empty.
  Pump();
  ClearLog();
}

void ClearLog() {
  logged.clear();
}

void Dispatch(const MSG& msg) {
  dispatching = &msg;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  // No window may have claimed the message, for instance if its window is gone, and the pointer
  // must not outlive the caller's MSG.
  dispatching = nullptr;
}

void Pump() {
  // The high word tells what is waiting now, so GetMessage is called only when there is something
  // to take. The limit on rounds ends a pump that a window keeps feeding, such as one that
  // invalidates itself on every paint.
  for (int round = 0; round < 10000 && HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0; ++round) {
    MSG msg;
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
      Fail(__FILE__, __LINE__, "unexpected WM_QUIT while pumping");
      return;
    }
    Dispatch(msg);
  }
}

void Settle() {
  for (int i = 0; i < 3; ++i) {
    Pump();
    Sleep(30);
  }
  // Catches what arrived during the last sleep. Clearing the log then keeps set-up messages out of
  // the comparison.
  Pump();
  ClearLog();
}

void ExpectLog(const Seq& expected, const Watched& watched) {
  // These point into the log, so nothing may be logged until the comparison is done.
  std::vector<const Entry*> actual;
  for (const Entry& e : logged) {
    // The application range is always compared. From 0xC000 on come the registered messages, which
    // count only if listed.
    bool watch = e.message >= WM_USER && e.message < 0xC000;
    for (UINT m : watched) {
      watch = watch || m == e.message;
    }
    if (watch) {
      actual.push_back(&e);
    }
  }
  std::string why;
  size_t i = 0;
  for (const Msg& x : expected) {
    const Entry* a = i < actual.size() ? actual[i] : nullptr;
    LPARAM wantL = x.lParam;
    if (x.flags & kClientSize) {
      RECT rc{};
      GetClientRect(Win(x.who), &rc);
      // Width goes in the low word and height in the high word: 100 by 60 gives 0x003C0064.
      wantL = MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top);
    }
    if (x.flags & kClientOrigin) {
      POINT origin{0, 0};
      ClientToScreen(Win(x.who), &origin);
      // A child's origin is measured in its parent's client area; a top-level window without an
      // owner keeps screen coordinates.
      if (HWND parent = GetParent(Win(x.who))) {
        ScreenToClient(parent, &origin);
      }
      wantL = MAKELPARAM(origin.x, origin.y);
    }
    WPARAM wantW = x.wParam;
    if (x.flags & kWParamWho) {
      wantW = x.wParam == kNone ? 0 : (WPARAM)Win((int)x.wParam);
    }
    std::string at = " at message " + std::to_string(i);
    if (!a) {
      why = "missing" + at;
    } else if (a->who != x.who || a->message != x.message) {
      why = "different" + at;
    } else if (((x.flags & kSent) && a->posted) || ((x.flags & kPosted) && !a->posted)) {
      why = "came the wrong way" + at;
    } else if ((x.flags & (kWParam | kWParamWho)) && a->wParam != wantW) {
      why = "wParam differs" + at;
    } else if ((x.flags & (kLParam | kClientSize | kClientOrigin)) && a->lParam != wantL) {
      why = "lParam differs" + at;
    }
    // A mismatch on an optional message only skips that expectation. The index stays put, so the
    // same logged message is tried against the next one: with an optional X then Y expected and
    // only Y logged, Y matches.
    if (!why.empty() && (x.flags & kOptional)) {
      why.clear();
      continue;
    }
    if (!why.empty()) {
      break;
    }
    ++i;
  }
  if (why.empty() && actual.size() > i) {
    why = "extra messages";
  }
  if (why.empty()) {
    return;
  }
  std::string text = why + "\n    expected:";
  for (const Msg& x : expected) {
    // The expected side prints the values from the table, so a size or origin computed above does
    // not appear here.
    text += "\n      " + Describe(x.who, x.message, x.flags & kPosted, x.wParam, x.lParam);
  }
  text += "\n    logged:";
  for (const Entry* a : actual) {
    text += "\n      " + Describe(a->who, a->message, a->posted, a->wParam, a->lParam);
  }
  Fail(__FILE__, __LINE__, text);
}

void RunSeqCases(const char* area, const std::vector<SeqCase>& cases, const Watched& watched) {
  for (const SeqCase& row : cases) {
    Case c(area, row.name, row.mark);
    if (!c.Runs()) {
      continue;
    }
    if (row.setup) {
      row.setup();
    }
    Settle();
    row.action();
    const Watched& watch = row.watchOnly.empty() ? watched : row.watchOnly;
    ExpectLog(row.inCall, watch);
    // Drop the messages already compared, so the second list covers only what the pump delivers.
    ClearLog();
    Pump();
    ExpectLog(row.afterPump, watch);
    DestroyAll();
  }
}

}  // namespace conf
