// Message orders of creating, moving, showing, focusing and destroying windows.
#include <windows.h>

#include "harness.h"
#include "msglog.h"

#ifndef ERROR_INVALID_WINDOW_HANDLE
// Used only where the included headers lack it. The L makes it signed, so the comparison with
// GetLastError casts it to DWORD.
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif

namespace conf {
namespace {

// Where the background is erased (inside ShowWindow, or in BeginPaint) is left open: the
// program only relies on the erase happening before its paint.
const Watched kWatched = {WM_NCCREATE, WM_CREATE,     WM_SIZE,   WM_MOVE,    WM_SHOWWINDOW,
                          WM_SETFOCUS, WM_KILLFOCUS,  WM_PAINT,  WM_DESTROY, WM_NCDESTROY,
                          WM_CLOSE,    WM_SYSCOMMAND, WM_COMMAND};

// The WS_VISIBLE in here decides whether a row expects WM_SHOWWINDOW: creating or destroying such
// a child sends it, while a child made with plain WS_CHILD gets none.
const DWORD kChild = WS_CHILD | WS_VISIBLE;

// Packs two values as WM_SIZE and WM_MOVE carry them in lParam, width or x in the low word and
// height or y in the high word. Pair(50, 40) is 40 * 65536 + 50 = 2621490.
LPARAM Pair(int lo, int hi) {
  return MAKELPARAM(lo, hi);
}

// What creating a child sends inside CreateWindowEx.
Seq ChildCreated(int w, int h, int x, int y, bool shown) {
  // Size comes before position here, the reverse of MoveWindow. Both describe the client area, so
  // callers pass values with the border taken off: a bordered child placed at 0,0 is expected at
  // 1,1.
  Seq seq = {{kA, WM_NCCREATE, kSent},
             {kA, WM_CREATE, kSent},
             {kA, WM_SIZE, kSent | kWParam | kLParam, SIZE_RESTORED, Pair(w, h)},
             {kA, WM_MOVE, kSent | kLParam, 0, Pair(x, y)}};
  // The message comes last and only for a child created with WS_VISIBLE, even if its parent is
  // hidden.
  if (shown) {
    seq.push_back({kA, WM_SHOWWINDOW, kSent | kWParam, TRUE});
  }
  return seq;
}

// The top-level is never shown, so rows built on it can expect an empty list of queued messages:
// nothing inside a hidden window is painted.
void HiddenTop() {
  Make(kTop, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
}

// The child has the visible style although its parent hides it from the screen. ShowWindow
// therefore reports it as shown before, and hiding or destroying it sends WM_SHOWWINDOW.
void HiddenTopWithChild() {
  HiddenTop();
  Make(kA, kChild, 10, 20, 50, 40, Win(kTop), 0, 1);
}

// Without WS_VISIBLE the child counts as hidden itself, so ShowWindow returns FALSE for it and
// DestroyWindow sends no WM_SHOWWINDOW.
void HiddenTopWithHiddenChild() {
  HiddenTop();
  Make(kA, WS_CHILD, 10, 20, 50, 40, Win(kTop), 0, 1);
}

void HiddenTopWithTwoChildren() {
  HiddenTopWithChild();
  // The child kA covers x from 10 to 59 and kB starts at 70, so the two never overlap and hiding
  // or destroying one uncovers only the parent.
  Make(kB, kChild, 70, 20, 50, 40, Win(kTop), 0, 2);
}

void ShownTop() {
  Make(kTop, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
  ShowWindow(Win(kTop), SW_SHOW);
  // Takes the first paint of the top-level during setup, so that it does not turn up among the
  // messages of the row's action.
  UpdateWindow(Win(kTop));
}

void ShownTopWithTwoChildren() {
  ShownTop();
  Make(kA, kChild, 10, 20, 50, 40, Win(kTop), 0, 1);
  Make(kB, kChild, 70, 20, 50, 40, Win(kTop), 0, 2);
  Settle();
  // Puts the focus in a known place as the last step. Rows that expect kTop to lose the focus, or
  // SetFocus to return it, depend on this.
  SetFocus(Win(kTop));
}

// Goes one step further than its base and leaves kA with the focus, which the rows on siblings, on
// hiding and on destroying the focused child start from.
void FocusOnA() {
  ShownTopWithTwoChildren();
  Settle();
  SetFocus(Win(kA));
}

// In these rows the first function prepares, with nullptr for no windows at all, and the second is
// the action under test. The first message list is what arrives inside the action, the second what
// comes from the queue afterwards. Some rows end with their own list of watched messages in place
// of the common one.
const std::vector<SeqCase> kCreation = {
    {"CreateWindowEx of a hidden top-level sends WM_CREATE inside the call, WM_SIZE not yet",
     nullptr,
     [] { Make(kTop, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200); },
     {{kTop, WM_NCCREATE, kSent}, {kTop, WM_CREATE, kSent}},
     {}},
    {"the first ShowWindow of a top-level sends the held-back WM_SIZE and WM_MOVE",
     HiddenTop,
     [] { ShowWindow(Win(kTop), SW_SHOW); },
     {{kTop, WM_SHOWWINDOW, kSent | kWParam, TRUE},
      {kTop, WM_SIZE, kSent | kWParam | kClientSize, SIZE_RESTORED},
      {kTop, WM_MOVE, kSent}},
     {{kTop, WM_PAINT, kPosted}},
     NO_MARK,
     {WM_SHOWWINDOW, WM_SIZE, WM_MOVE, WM_PAINT}},
    {"CreateWindowEx of a visible top-level shows and focuses it inside the call",
     nullptr,
     [] {
       Make(kTop, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
       // The row's own watch list leaves out WM_SETFOCUS, so the focus is checked here, while
       // still inside the action.
       CONF_EQ(GetFocus(), Win(kTop));
     },
     {{kTop, WM_NCCREATE, kSent},
      {kTop, WM_CREATE, kSent},
      {kTop, WM_SHOWWINDOW, kSent | kWParam, TRUE},
      {kTop, WM_SIZE, kSent | kWParam | kClientSize, SIZE_RESTORED},
      {kTop, WM_MOVE, kSent}},
     {{kTop, WM_PAINT, kPosted}},
     NO_MARK,
     {WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW, WM_SIZE, WM_MOVE, WM_PAINT}},
    {"CreateWindowEx visible child gives size and position in parent client coordinates",
     HiddenTop,
     [] { Make(kA, kChild, 10, 20, 50, 40, Win(kTop), 0, 1); },
     ChildCreated(50, 40, 10, 20, true),
     {}},
    {"CreateWindowEx hidden child gets no WM_SHOWWINDOW",
     HiddenTop,
     [] { Make(kA, WS_CHILD, 10, 20, 50, 40, Win(kTop), 0, 1); },
     ChildCreated(50, 40, 10, 20, false),
     {}},
    {"CreateWindowEx 0x0 child with border has an empty client area",
     HiddenTop,
     [] { Make(kA, kChild | WS_BORDER, 0, 0, 0, 0, Win(kTop), 0, 1); },
     ChildCreated(0, 0, 1, 1, true),
     {}},
    {"CreateWindowEx child of a shown window is painted from the queue",
     ShownTop,
     [] { Make(kA, kChild, 10, 20, 50, 40, Win(kTop), 0, 1); },
     ChildCreated(50, 40, 10, 20, true),
     {{kA, WM_PAINT, kPosted}}},
};

// Most rows start from a child at 10,20 sized 50x40 and change only the part named. A changed
// position gives WM_MOVE, a changed size WM_SIZE, both give them in that order, and neither gives
// nothing.
const std::vector<SeqCase> kMoving = {
    {"MoveWindow position only sends WM_MOVE alone",
     HiddenTopWithChild,
     [] { MoveWindow(Win(kA), 15, 25, 50, 40, TRUE); },
     {{kA, WM_MOVE, kSent | kLParam, 0, Pair(15, 25)}},
     {}},
    {"MoveWindow size only sends WM_SIZE alone",
     HiddenTopWithChild,
     [] { MoveWindow(Win(kA), 10, 20, 60, 30, TRUE); },
     {{kA, WM_SIZE, kSent | kWParam | kLParam, SIZE_RESTORED, Pair(60, 30)}},
     {}},
    {"MoveWindow position and size sends WM_MOVE then WM_SIZE",
     HiddenTopWithChild,
     [] { MoveWindow(Win(kA), 15, 25, 60, 30, TRUE); },
     {{kA, WM_MOVE, kSent | kLParam, 0, Pair(15, 25)},
      {kA, WM_SIZE, kSent | kWParam | kLParam, SIZE_RESTORED, Pair(60, 30)}},
     {}},
    {"MoveWindow to the same place sends nothing",
     HiddenTopWithChild,
     [] { MoveWindow(Win(kA), 10, 20, 50, 40, TRUE); },
     {},
     {}},
    {"MoveWindow of a bordered child reports the client area inside the border",
     [] {
       HiddenTop();
       // The one-pixel border shifts and shrinks what is reported: a move to 5,6 with 100x50 gives
       // the client origin 6,7 and the size 98x48.
       Make(kA, kChild | WS_BORDER, 0, 0, 0, 0, Win(kTop), 0, 1);
     },
     [] { MoveWindow(Win(kA), 5, 6, 100, 50, TRUE); },
     {{kA, WM_MOVE, kSent | kLParam, 0, Pair(6, 7)},
      {kA, WM_SIZE, kSent | kWParam | kLParam, SIZE_RESTORED, Pair(98, 48)}},
     {}},
    {"MoveWindow of a top-level takes screen coordinates and reports its client area",
     HiddenTop,
     [] {
       // The window rectangle includes the frame, so it is the given corner plus the size: 50 +
       // 400 = 450 and 60 + 300 = 360. The messages speak of the client area, which depends on the
       // system's frame sizes, and so the rows compare them through flags instead of fixed
       // numbers.
       MoveWindow(Win(kTop), 50, 60, 400, 300, TRUE);
       RECT rc{};
       GetWindowRect(Win(kTop), &rc);
       CONF_EQ(rc.left, 50);
       CONF_EQ(rc.top, 60);
       CONF_EQ(rc.right, 450);
       CONF_EQ(rc.bottom, 360);
     },
     {{kTop, WM_MOVE, kSent | kClientOrigin},
      {kTop, WM_SIZE, kSent | kWParam | kClientSize, SIZE_RESTORED}},
     {}},
    {"MoveWindow of a hidden child in a shown parent paints nothing of the child",
     [] {
       // The parent has to be shown here. Under a hidden parent no paint could come anyway, and
       // the row would prove nothing about the hidden child.
       ShownTop();
       Make(kA, WS_CHILD, 10, 20, 50, 40, Win(kTop), 0, 1);
     },
     [] { MoveWindow(Win(kA), 10, 20, 60, 30, TRUE); },
     {{kA, WM_SIZE, kSent | kWParam | kLParam, SIZE_RESTORED, Pair(60, 30)}},
     {}},
};

// ShowWindow returns whether the window was visible before, not whether the call worked. FALSE is
// thus the right answer when a hidden child is shown, and any nonzero value when it was visible.
const std::vector<SeqCase> kShowing = {
    {"ShowWindow SW_SHOW of a hidden child",
     HiddenTopWithHiddenChild,
     [] { CONF_EQ(ShowWindow(Win(kA), SW_SHOW), FALSE); },
     {{kA, WM_SHOWWINDOW, kSent | kWParam, TRUE}},
     {}},
    {"ShowWindow SW_SHOW of a shown child sends nothing",
     HiddenTopWithChild,
     [] { CONF_CHECK(ShowWindow(Win(kA), SW_SHOW) != FALSE); },
     {},
     {}},
    {"ShowWindow SW_HIDE of a shown child",
     HiddenTopWithChild,
     [] { CONF_CHECK(ShowWindow(Win(kA), SW_HIDE) != FALSE); },
     {{kA, WM_SHOWWINDOW, kSent | kWParam, FALSE}},
     {}},
    {"ShowWindow SW_HIDE of a hidden child sends nothing",
     HiddenTopWithHiddenChild,
     [] { CONF_EQ(ShowWindow(Win(kA), SW_HIDE), FALSE); },
     {},
     {}},
    {"ShowWindow SW_SHOW of a child in a shown parent paints it from the queue",
     [] {
       ShownTop();
       // Created hidden, so that the child's paint can only come from the ShowWindow under test.
       Make(kA, WS_CHILD, 10, 20, 50, 40, Win(kTop), 0, 1);
     },
     [] { ShowWindow(Win(kA), SW_SHOW); },
     {{kA, WM_SHOWWINDOW, kSent | kWParam, TRUE}},
     {{kA, WM_PAINT, kPosted}}},
    {"ShowWindow SW_SHOWMAXIMIZED sends WM_SIZE with SIZE_MAXIMIZED inside the call",
     HiddenTop,
     [] {
       ShowWindow(Win(kTop), SW_SHOWMAXIMIZED);
       RECT rc{};
       GetClientRect(Win(kTop), &rc);
       // Only the width is compared with the screen, because the caption takes part of the height.
       CONF_EQ(rc.right, GetSystemMetrics(SM_CXSCREEN));
       // WM_SETFOCUS is not in this row's watch list; asking for the focus covers it.
       CONF_EQ(GetFocus(), Win(kTop));
     },
     {{kTop, WM_SIZE, kSent | kWParam | kClientSize, SIZE_MAXIMIZED},
      {kTop, WM_SIZE, kSent | kWParam | kClientSize | kOptional, SIZE_MAXIMIZED}},
     {{kTop, WM_PAINT, kPosted}},
     NO_MARK,
     {WM_SIZE, WM_PAINT}},
    {"ShowWindow SW_HIDE of the focused child moves the focus to its parent",
     FocusOnA,
     [] {
       ShowWindow(Win(kA), SW_HIDE);
       // Checked before any queued message is handled: the focus has to move within ShowWindow
       // itself.
       CONF_EQ(GetFocus(), Win(kTop));
     },
     {{kA, WM_SHOWWINDOW, kSent | kWParam, FALSE},
      {kA, WM_KILLFOCUS, kSent | kWParamWho, kTop},
      {kTop, WM_SETFOCUS, kSent | kWParamWho, kA}},
     {},
     NO_MARK,
     {WM_SHOWWINDOW, WM_KILLFOCUS, WM_SETFOCUS}},
    {"ShowWindow SW_HIDE of a child repaints the parent under it",
     ShownTopWithTwoChildren,
     [] { ShowWindow(Win(kA), SW_HIDE); },
     {{kA, WM_SHOWWINDOW, kSent | kWParam, FALSE}},
     {{kTop, WM_PAINT, kPosted}}},
};

// Each change tells the loser first and the winner second, and each message names the other window
// in wParam. SetFocus returns the window that had the focus before, which the actions check along
// with the messages.
const std::vector<SeqCase> kFocus = {
    {"SetFocus from the top-level to a child",
     ShownTopWithTwoChildren,
     [] { CONF_EQ(SetFocus(Win(kA)), Win(kTop)); },
     {{kTop, WM_KILLFOCUS, kSent | kWParamWho, kA}, {kA, WM_SETFOCUS, kSent | kWParamWho, kTop}},
     {}},
    {"SetFocus between siblings",
     FocusOnA,
     [] { CONF_EQ(SetFocus(Win(kB)), Win(kA)); },
     {{kA, WM_KILLFOCUS, kSent | kWParamWho, kB}, {kB, WM_SETFOCUS, kSent | kWParamWho, kA}},
     {}},
    {"SetFocus to the focused window sends nothing",
     FocusOnA,
     [] { CONF_EQ(SetFocus(Win(kA)), Win(kA)); },
     {},
     {}},
    {"SetFocus called again from WM_SETFOCUS passes the focus on",
     ShownTopWithTwoChildren,
     [] {
       // Makes kA hand the focus to kB from its own WM_SETFOCUS, so a second SetFocus runs inside
       // the first.
       Of(kA).forwardFocus = Win(kB);
       // The outer call still returns kTop, the holder when it was made, although the focus has
       // passed through kA to kB by the time it returns.
       CONF_EQ(SetFocus(Win(kA)), Win(kTop));
       CONF_EQ(GetFocus(), Win(kB));
     },
     {{kTop, WM_KILLFOCUS, kSent | kWParamWho, kA},
      {kA, WM_SETFOCUS, kSent | kWParamWho, kTop},
      {kA, WM_KILLFOCUS, kSent | kWParamWho, kB},
      {kB, WM_SETFOCUS, kSent | kWParamWho, kA}},
     {}},
    {"SetFocus(NULL) takes the focus away",
     FocusOnA,
     [] {
       CONF_EQ(SetFocus(nullptr), Win(kA));
       // With no new holder there is no WM_SETFOCUS, and the WM_KILLFOCUS names no window.
       CONF_EQ(GetFocus(), (HWND) nullptr);
     },
     {{kA, WM_KILLFOCUS, kSent | kWParamWho, kNone}},
     {}},
};

// WM_DESTROY reaches a parent while its children still exist, and WM_NCDESTROY reaches it after
// they are gone. Children destroyed along with their parent get no WM_SHOWWINDOW, unlike a visible
// child destroyed directly. The last row only posts its message, so all it expects stands in the
// second list.
const std::vector<SeqCase> kDestroying = {
    {"DestroyWindow sends WM_DESTROY parent first and WM_NCDESTROY children first",
     HiddenTopWithTwoChildren,
     [] { CONF_CHECK(DestroyWindow(Win(kTop))); },
     {{kTop, WM_DESTROY, kSent},
      {kA, WM_DESTROY, kSent},
      {kB, WM_DESTROY, kSent},
      {kA, WM_NCDESTROY, kSent},
      {kB, WM_NCDESTROY, kSent},
      {kTop, WM_NCDESTROY, kSent}},
     {}},
    {"DestroyWindow of the focused child gives the focus to the parent",
     FocusOnA,
     [] {
       DestroyWindow(Win(kA));
       // The focus leaves before WM_DESTROY is sent, so the child no longer has it when it handles
       // that message.
       CONF_EQ(GetFocus(), Win(kTop));
     },
     {{kA, WM_SHOWWINDOW, kSent | kWParam, FALSE},
      {kA, WM_KILLFOCUS, kSent | kWParamWho, kTop},
      {kTop, WM_SETFOCUS, kSent | kWParamWho, kA},
      {kA, WM_DESTROY, kSent},
      {kA, WM_NCDESTROY, kSent}},
     {},
     NO_MARK,
     {WM_SHOWWINDOW, WM_KILLFOCUS, WM_SETFOCUS, WM_DESTROY, WM_NCDESTROY}},
    {"DestroyWindow of a shown child repaints the parent under it",
     ShownTopWithTwoChildren,
     [] { DestroyWindow(Win(kB)); },
     {{kB, WM_SHOWWINDOW, kSent | kWParam, FALSE},
      {kB, WM_DESTROY, kSent},
      {kB, WM_NCDESTROY, kSent}},
     {{kTop, WM_PAINT, kPosted}}},
    {"DestroyWindow drops the window's posted messages and timers",
     HiddenTopWithChild,
     [] {
       // The handle is kept because it is needed after the window has been created and filled with
       // work; the message and the timer below are both left pending on purpose.
       HWND a = Win(kA);
       PostMessageA(a, WM_APP + 1, 0, 0);
       SetTimer(a, 1, 1, nullptr);
       DestroyWindow(a);
       // Long enough for the timer to come due if it had outlived its window; without the wait the
       // check could pass too early.
       Sleep(30);
       // The high word shows what is still queued. The low word would not do, as it also reports
       // what arrived since the last call, even if it was dropped.
       CONF_EQ(HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_TIMER)), 0);
     },
     {{kA, WM_SHOWWINDOW, kSent | kWParam, FALSE},
      {kA, WM_DESTROY, kSent},
      {kA, WM_NCDESTROY, kSent}},
     {}},
    {"DestroyWindow of a destroyed window fails",
     HiddenTopWithHiddenChild,
     [] {
       HWND a = Win(kA);
       DestroyWindow(a);
       // Fails without sending anything: the two messages the row expects come from the first
       // call.
       CONF_EQ(DestroyWindow(a), FALSE);
       CONF_EQ(IsWindow(a), FALSE);
     },
     {{kA, WM_DESTROY, kSent}, {kA, WM_NCDESTROY, kSent}},
     {}},
    {"DestroyWindow of a destroyed window sets ERROR_INVALID_WINDOW_HANDLE",
     HiddenTopWithHiddenChild,
     [] {
       HWND a = Win(kA);
       DestroyWindow(a);
       // Cleared after the first DestroyWindow, so that the code read below can only come from the
       // second.
       SetLastError(0);
       DestroyWindow(a);
       CONF_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
     },
     {{kA, WM_DESTROY, kSent}, {kA, WM_NCDESTROY, kSent}},
     {},
     WINE_DIFF("Wine checks the thread before the handle and sets ERROR_ACCESS_DENIED")},
    {"WM_SYSCOMMAND SC_CLOSE through DefWindowProc closes and destroys",
     HiddenTopWithChild,
     [] { PostMessageA(Win(kTop), WM_SYSCOMMAND, SC_CLOSE, 0); },
     {},
     {{kTop, WM_SYSCOMMAND, kPosted | kWParam, SC_CLOSE},
      {kTop, WM_CLOSE, kSent},
      {kTop, WM_DESTROY, kSent},
      {kA, WM_DESTROY, kSent},
      {kA, WM_NCDESTROY, kSent},
      {kTop, WM_NCDESTROY, kSent}}},
};

void Run() {
  RunSeqCases("windows", kCreation, kWatched);
  RunSeqCases("windows", kMoving, kWatched);
  RunSeqCases("windows", kShowing, kWatched);
  RunSeqCases("windows", kFocus, kWatched);
  RunSeqCases("windows", kDestroying, kWatched);
}

// Hands Run to the harness while the program's static objects are set up; nothing else in these
// tests calls it.
const Area area("windows", Run);

}  // namespace
}  // namespace conf
