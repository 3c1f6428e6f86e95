// Test windows that log every message they get, and a comparison of the log with a table of
// expected messages ({who, message, sent/posted, ...}) over a chosen set of watched messages.
#ifndef SERANTO_CONFORMANCE_MSGLOG_H
#define SERANTO_CONFORMANCE_MSGLOG_H

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "harness.h"

namespace conf {

// Flags of an expected message: how it must have arrived and which parameters count.
enum MsgFlag : unsigned {
  kSent = 1,           // through SendMessage or from inside a call
  kPosted = 2,         // taken from the queue by the pump
  kWParam = 4,         // wParam must match
  kLParam = 8,         // lParam must match
  kClientSize = 16,    // lParam must be the window's client size when the log is compared
  kWParamWho = 32,     // wParam must be the window of the role given as wParam (kNone: NULL)
  kOptional = 64,      // may be missing (a repeat one system sends and another does not)
  kClientOrigin = 128  // lParam must be the client origin (screen coordinates for top-levels)
};

// Windows are named in tables by role.
enum Who { kTop = 0, kA = 1, kB = 2, kC = 3, kNone = 9 };

struct Msg {
  int who;
  UINT message;
  unsigned flags;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
using Seq = std::vector<Msg>;

// What a test window does besides logging.
struct Behaviour {
  bool reinvalidateOnce = false;  // invalidate again between BeginPaint and EndPaint, once
  HWND forwardFocus = nullptr;    // SetFocus(forwardFocus) on WM_SETFOCUS
  bool killTimerOnTick = false;
  std::function<void(HWND, UINT, WPARAM, LPARAM)> hook;  // runs after the message is logged
  // Filled on every WM_PAINT from the PAINTSTRUCT.
  RECT lastPaint{};
  BOOL lastErase = FALSE;
  int paints = 0;
};

// Creates a logged test window with the given role.
HWND Make(int who, DWORD style, int x, int y, int w, int h, HWND parent = nullptr,
          DWORD exStyle = 0, int id = 0);
HWND Win(int who);
Behaviour& Of(int who);
void DestroyAll();

void ClearLog();
// Dispatches until nothing is queued (sent, posted, input, paint or timer).
void Pump();
void Dispatch(const MSG& msg);

// Compares the messages logged since ClearLog (those in `watched`, plus every application
// message) with `expected`; a difference fails the current case and prints both.
using Watched = std::vector<UINT>;
void ExpectLog(const Seq& expected, const Watched& watched);

// Sleeps and pumps until the window system has settled (X events for new top-levels).
void Settle();

// A table row: windows set up, one action, the messages sent inside the action and the
// messages the pump delivers afterwards.
struct SeqCase {
  const char* name;
  void (*setup)();
  void (*action)();
  Seq inCall;
  Seq afterPump;
  Mark mark = NO_MARK;
  Watched watchOnly = {};  // when set, replaces the table's watched messages for this row
};
void RunSeqCases(const char* area, const std::vector<SeqCase>& cases, const Watched& watched);

}  // namespace conf

#endif
