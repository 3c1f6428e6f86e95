// Painting, posted against sent messages, their order with timers and paints, GetQueueStatus
// and WM_QUIT.
#include <windows.h>

#include "harness.h"
#include "msglog.h"

#ifndef _WIN32
#include "w32/user_test.h"
#endif

namespace conf {
namespace {

// Messages from WM_USER up to 0xBFFF are compared whatever this list says, so the WM_APP ones need
// no entry.
const Watched kWatched = {WM_PAINT, WM_ERASEBKGND, WM_TIMER, WM_NULL};

// The last call paints the top-level window at once. The children are each 100 by 60 and lie side
// by side, so painting one does not invalidate the other.
void ShownTopWithTwoChildren() {
  Make(kTop, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
  ShowWindow(Win(kTop), SW_SHOW);
  Make(kA, WS_CHILD | WS_VISIBLE, 10, 20, 100, 60, Win(kTop), 0, 1);
  Make(kB, WS_CHILD | WS_VISIBLE, 120, 20, 100, 60, Win(kTop), 0, 2);
  UpdateWindow(Win(kTop));
}

void InvalidateA(BOOL erase) {
  InvalidateRect(Win(kA), nullptr, erase);
}

// Each row is settled after its setup, so the first list holds just what the action causes before
// it returns, and the second what the pump delivers later.
const std::vector<SeqCase> kPainting = {
    {"InvalidateRect with erase and UpdateWindow paint inside the call",
     ShownTopWithTwoChildren,
     [] {
       // BeginPaint sends WM_ERASEBKGND from inside the WM_PAINT handler, which is why the erase
       // is logged after the paint.
       InvalidateA(TRUE);
       UpdateWindow(Win(kA));
     },
     {{kA, WM_PAINT, kSent}, {kA, WM_ERASEBKGND, kSent}},
     {}},
    {"InvalidateRect without erase sends no WM_ERASEBKGND",
     ShownTopWithTwoChildren,
     [] {
       InvalidateA(FALSE);
       UpdateWindow(Win(kA));
     },
     {{kA, WM_PAINT, kSent}},
     {}},
    {"UpdateWindow of a valid window sends nothing",
     ShownTopWithTwoChildren,
     [] { UpdateWindow(Win(kA)); },
     {},
     {}},
    {"InvalidateRect alone paints once from the queue",
     ShownTopWithTwoChildren,
     [] {
       InvalidateA(TRUE);
       // The second call only adds to an update region that is already pending; paints are not
       // queued one by one.
       InvalidateA(TRUE);
     },
     {},
     {{kA, WM_PAINT, kPosted}, {kA, WM_ERASEBKGND, kSent}}},
    {"InvalidateRect of a hidden window paints nothing",
     [] {
       ShownTopWithTwoChildren();
       ShowWindow(Win(kB), SW_HIDE);
     },
     [] {
       InvalidateRect(Win(kB), nullptr, TRUE);
       UpdateWindow(Win(kB));
     },
     {},
     {}},
    {"BeginPaint validates, so an invalidation before EndPaint gives one more paint",
     ShownTopWithTwoChildren,
     [] {
       // The test window invalidates itself right after BeginPaint, without erase. The second
       // WM_PAINT therefore comes from the queue with no WM_ERASEBKGND, and since the flag is
       // cleared on use there is no third.
       Of(kA).reinvalidateOnce = true;
       InvalidateA(TRUE);
       UpdateWindow(Win(kA));
     },
     {{kA, WM_PAINT, kSent}, {kA, WM_ERASEBKGND, kSent}},
     {{kA, WM_PAINT, kPosted}}},
    {"a posted message comes before the paint",
     ShownTopWithTwoChildren,
     [] {
       InvalidateA(TRUE);
       PostMessageA(Win(kA), WM_APP + 1, 0, 0);
     },
     {},
     {{kA, WM_APP + 1, kPosted}, {kA, WM_PAINT, kPosted}, {kA, WM_ERASEBKGND, kSent}}},
    {"a paint comes before a due timer, a posted message before both",
     ShownTopWithTwoChildren,
     [] {
       // A 10 ms timer left running would keep ticking while the pump works and add messages to
       // the log.
       Of(kA).killTimerOnTick = true;
       SetTimer(Win(kA), 7, 10, nullptr);
       Sleep(60);
       // The timer is due first, then the paint is requested, then the message is posted, yet
       // delivery is expected in the reverse order: the kind of message decides, not its age.
       InvalidateA(FALSE);
       PostMessageA(Win(kB), WM_APP + 2, 0, 0);
     },
     {},
     {{kB, WM_APP + 2, kPosted}, {kA, WM_PAINT, kPosted}, {kA, WM_TIMER, kPosted | kWParam, 7}}},
    {"a blocked GetMessage wakes for a timer",
     ShownTopWithTwoChildren,
     [] {
       SetTimer(Win(kA), 11, 30, nullptr);
       MSG msg{};
       // The message is taken here and not dispatched, so no window logs it and both lists stay
       // empty.
       CONF_CHECK(GetMessageA(&msg, nullptr, 0, 0) > 0);
       CONF_EQ(msg.message, (UINT)WM_TIMER);
       CONF_EQ(msg.wParam, (WPARAM)11);
       KillTimer(Win(kA), 11);
     },
     {},
     {}},
    {"a timer due many times over gives one WM_TIMER",
     ShownTopWithTwoChildren,
     [] {
       Of(kA).killTimerOnTick = true;
       SetTimer(Win(kA), 8, 20, nullptr);
       // About twelve periods of 20 ms pass, but WM_TIMER is made only when the queue is read, so
       // the missed ticks fold into one.
       Sleep(250);
     },
     {},
     {{kA, WM_TIMER, kPosted | kWParam, 8}}},
    {"KillTimer of a due timer drops its tick",
     ShownTopWithTwoChildren,
     [] {
       SetTimer(Win(kA), 9, 10, nullptr);
       Sleep(60);
       // The timer is due, but nothing has read the queue yet, so no WM_TIMER exists that could
       // outlive the timer.
       CONF_CHECK(KillTimer(Win(kA), 9));
     },
     {},
     {}},
    {"SetTimer with the same id restarts the timer instead of adding one",
     ShownTopWithTwoChildren,
     [] {
       Of(kA).killTimerOnTick = true;
       SetTimer(Win(kA), 10, 10, nullptr);
       SetTimer(Win(kA), 10, 10, nullptr);
       Sleep(60);
     },
     {},
     {{kA, WM_TIMER, kPosted | kWParam, 10}}},
};

// What DefWindowProc does with messages the program leaves to it.
const std::vector<SeqCase> kDefaults = {
    {"DefWindowProc passes WM_MOUSEWHEEL on to the parent",
     ShownTopWithTwoChildren,
     [] { SendMessageA(Win(kA), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(20, 30)); },
     {{kA, WM_MOUSEWHEEL, kSent | kWParam | kLParam, MAKEWPARAM(0, 120), MAKELPARAM(20, 30)},
      {kTop, WM_MOUSEWHEEL, kSent | kWParam | kLParam, MAKEWPARAM(0, 120), MAKELPARAM(20, 30)}},
     {}},
    {"DefWindowProc ignores an unknown WM_SYSCOMMAND",
     ShownTopWithTwoChildren,
     [] {
       SendMessageA(Win(kTop), WM_SYSCOMMAND, 2, 0);
       CONF_CHECK(IsWindow(Win(kTop)));
     },
     {{kTop, WM_SYSCOMMAND, kSent | kWParam, 2}},
     {}},
    {"DefWindowProc turns WM_CLOSE into DestroyWindow",
     [] { Make(kTop, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200); },
     [] {
       SendMessageA(Win(kTop), WM_CLOSE, 0, 0);
       // DestroyWindow runs inside the send, so the handle is already dead here. DestroyAll checks
       // for that and skips it.
       CONF_EQ(IsWindow(Win(kTop)), FALSE);
     },
     {{kTop, WM_CLOSE, kSent}, {kTop, WM_DESTROY, kSent}},
     {}},
};

const std::vector<SeqCase> kOrder = {
    {"posted messages keep one order across the thread's windows",
     ShownTopWithTwoChildren,
     [] {
       PostMessageA(Win(kA), WM_APP + 1, 1, 0);
       PostMessageA(Win(kB), WM_APP + 2, 2, 0);
       PostMessageA(Win(kA), WM_APP + 3, 3, 0);
     },
     {},
     {{kA, WM_APP + 1, kPosted}, {kB, WM_APP + 2, kPosted}, {kA, WM_APP + 3, kPosted}}},
    {"a message sent from a handler runs at once, one posted from it afterwards",
     ShownTopWithTwoChildren,
     [] {
       // The hook runs after its message is logged, so the WM_APP+1 entry comes first. The post is
       // made before the send, but the send calls the window procedure directly and so is logged
       // ahead of it.
       Of(kA).hook = [](HWND, UINT m, WPARAM, LPARAM) {
         if (m == WM_APP + 1) {
           PostMessageA(Win(kB), WM_APP + 2, 0, 0);
           SendMessageA(Win(kB), WM_APP + 3, 0, 0);
         }
       };
       PostMessageA(Win(kA), WM_APP + 1, 0, 0);
     },
     {},
     {{kA, WM_APP + 1, kPosted}, {kB, WM_APP + 3, kSent}, {kB, WM_APP + 2, kPosted}}},
    {"SendMessage up the parent chain is synchronous and re-entrant",
     ShownTopWithTwoChildren,
     [] {
       Of(kA).hook = [](HWND hwnd, UINT m, WPARAM w, LPARAM) {
         if (m == WM_APP + 4) {
           SendMessageA(GetParent(hwnd), WM_APP + 5, w, 0);
         }
       };
       Of(kTop).hook = [](HWND, UINT m, WPARAM w, LPARAM) {
         // The count in wParam ends the recursion. Starting at 1: A gets 1, the top gets 1 and
         // sends 0 back, A gets 0, the top gets 0 and stops, which makes the four entries below.
         if (m == WM_APP + 5 && w > 0) {
           SendMessageA(Win(kA), WM_APP + 4, w - 1, 0);
         }
       };
       SendMessageA(Win(kA), WM_APP + 4, 1, 0);
     },
     {{kA, WM_APP + 4, kSent | kWParam, 1},
      {kTop, WM_APP + 5, kSent | kWParam, 1},
      {kA, WM_APP + 4, kSent | kWParam, 0},
      {kTop, WM_APP + 5, kSent | kWParam, 0}},
     {}},
};

// The mask goes to GetQueueStatus and the whole result is compared. Its low word holds the kinds
// that arrived since the queue was last examined, its high word the kinds still waiting.
struct QueueCase {
  const char* name;
  void (*prepare)();
  UINT flags;
  DWORD want;
  Mark mark = NO_MARK;
};

// Blocks on an empty queue, so a message must have been posted first.
void TakeOne() {
  MSG msg;
  GetMessageA(&msg, nullptr, 0, 0);
  Dispatch(msg);
}

const std::vector<QueueCase> kQueue = {
    {"empty queue", [] {}, QS_POSTMESSAGE, 0},
    {"a new posted message is reported in both words",
     [] { PostMessageA(Win(kA), WM_APP + 1, 0, 0); }, QS_POSTMESSAGE,
     MAKELONG(QS_POSTMESSAGE, QS_POSTMESSAGE)},
    {"a posted message already reported stays in the high word",
     [] {
       PostMessageA(Win(kA), WM_APP + 1, 0, 0);
       // Asking clears the "new" bits, so the query under test finds the message in the high word
       // only.
       GetQueueStatus(QS_POSTMESSAGE);
     },
     QS_POSTMESSAGE, MAKELONG(0, QS_POSTMESSAGE)},
    {"a taken posted message is gone",
     [] {
       PostMessageA(Win(kA), WM_APP + 1, 0, 0);
       TakeOne();
     },
     QS_POSTMESSAGE, 0},
    {"one of two posted messages taken leaves the other reported",
     [] {
       PostMessageA(Win(kA), WM_APP + 1, 0, 0);
       PostMessageA(Win(kA), WM_APP + 2, 0, 0);
       // GetMessage clears the "new" bits as well. The second message was never reported, yet it
       // shows in the high word alone.
       TakeOne();
     },
     QS_POSTMESSAGE, MAKELONG(0, QS_POSTMESSAGE)},
    {"a pending paint is no posted message", [] { InvalidateA(TRUE); }, QS_POSTMESSAGE, 0},
    {"a pending paint shows as QS_PAINT", [] { InvalidateA(TRUE); }, QS_PAINT,
     MAKELONG(QS_PAINT, QS_PAINT)},
    {"a due timer is no posted message",
     [] {
       SetTimer(Win(kA), 3, 10, nullptr);
       Sleep(60);
     },
     QS_POSTMESSAGE, 0},
    {"a due timer shows as QS_TIMER",
     [] {
       SetTimer(Win(kA), 3, 10, nullptr);
       Sleep(60);
     },
     QS_TIMER, MAKELONG(QS_TIMER, QS_TIMER)},
    {"a timer not yet due is not reported", [] { SetTimer(Win(kA), 3, 5000, nullptr); }, QS_TIMER,
     0},
    {"the mask limits the answer",
     [] {
       PostMessageA(Win(kA), WM_APP + 1, 0, 0);
       // Both a message and a paint are waiting; only the paint is asked for, so the posted
       // message must not show.
       InvalidateA(TRUE);
     },
     QS_PAINT, MAKELONG(QS_PAINT, QS_PAINT)},
};

void RunQueue() {
  for (const QueueCase& row : kQueue) {
    Case c("messages", std::string("GetQueueStatus: ") + row.name, row.mark);
    if (!c.Runs()) {
      continue;
    }
    ShownTopWithTwoChildren();
    // Left-over paints or input would show up in the answer. Settling empties the queue, and its
    // own GetQueueStatus calls clear the "new" bits before the row adds anything.
    Settle();
    row.prepare();
    CONF_EQ(GetQueueStatus(row.flags), row.want);
    // Only the timer rows set this id. For the others the call finds nothing, and its result is
    // not checked.
    KillTimer(Win(kA), 3);
    DestroyAll();
  }
}

// A pixel of a window's client area as it shows on the screen.
COLORREF ClientPixel(HWND hwnd, int x, int y) {
#ifdef _WIN32
  // GetPixel already answers in COLORREF order, with red in the low byte, so only the top byte is
  // masked off.
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c & 0xFFFFFF;
#else
  DWORD rgb = w32::test::PixelAt(hwnd, x, y);  // 0x00RRGGBB
  // The test hook has red in the high byte, so red and blue change places: 0x00FF0000 becomes
  // RGB(255, 0, 0), which is 0x000000FF.
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
#endif
}

// All test windows share one class that stays registered for the whole run, so the change made
// here must be undone before the next case. The brush is set through A and checked on B first,
// which shows that it belongs to the class and not to the window.
void RunClassBrush() {
  Case c("messages",
         "SetClassLongPtr(GCLP_HBRBACKGROUND) changes the erase of every window of the class");
  ShownTopWithTwoChildren();
  Settle();
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  ULONG_PTR old = SetClassLongPtrA(Win(kA), GCLP_HBRBACKGROUND, (LONG_PTR)red);
  // This is the value the test class is registered with; the two must change together.
  CONF_EQ(old, (ULONG_PTR)(COLOR_WINDOW + 1));
  InvalidateRect(Win(kB), nullptr, TRUE);
  UpdateWindow(Win(kB));
  CONF_EQ(ClientPixel(Win(kB), 5, 5), RGB(255, 0, 0));
  // And the window it was changed through, once it is erased again.
  InvalidateRect(Win(kA), nullptr, TRUE);
  UpdateWindow(Win(kA));
  CONF_EQ(ClientPixel(Win(kA), 50, 30), RGB(255, 0, 0));
  // Put the old brush back before the red one is deleted, or the class would keep a dead handle
  // for later cases.
  SetClassLongPtrA(Win(kA), GCLP_HBRBACKGROUND, (LONG_PTR)old);
  DestroyAll();
  DeleteObject(red);
}

// TranslateMessage of a posted key press: which WM_CHAR follows (0: none). No shift is down.
struct KeyCase {
  const char* name;
  UINT vk;
  UINT scan;
  WPARAM ch;
};

const KeyCase kKeys[] = {
    {"a letter gives the small letter", 'A', 0x1E, 'a'},
    {"a digit gives the digit", '1', 0x02, '1'},
    {"space gives a blank", VK_SPACE, 0x39, ' '},
    {"Enter gives CR", VK_RETURN, 0x1C, '\r'},
    {"Backspace gives BS", VK_BACK, 0x0E, '\b'},
    {"Tab gives TAB", VK_TAB, 0x0F, '\t'},
    {"Esc gives ESC", VK_ESCAPE, 0x01, 27},
    {"F1 gives no character", VK_F1, 0x3B, 0},
    {"an arrow gives no character", VK_LEFT, 0x4B, 0},
    {"Delete gives no character", VK_DELETE, 0x53, 0},
};

void RunKeys() {
  for (const KeyCase& row : kKeys) {
    Case c("messages", std::string("TranslateMessage: ") + row.name);
    ShownTopWithTwoChildren();
    Settle();
    // The low word is the repeat count and the scan code starts at bit 16: for the letter A, scan
    // 0x1E gives 0x001E0001.
    LPARAM lp = 1 | (LPARAM)row.scan << 16;
    PostMessageA(Win(kA), WM_KEYDOWN, row.vk, lp);
    // Dispatch translates each message before delivering it. TranslateMessage posts the WM_CHAR,
    // so a later round of the same pump delivers it as a posted message.
    Pump();
    Seq want = {{kA, WM_KEYDOWN, kPosted | kWParam, row.vk}};
    // With no character the list ends at the key press. WM_CHAR is still watched, so one that
    // arrives anyway fails the case as an extra message.
    if (row.ch) {
      want.push_back({kA, WM_CHAR, kPosted | kWParam, row.ch});
    }
    ExpectLog(want, {WM_KEYDOWN, WM_CHAR});
    DestroyAll();
  }
}

void RunQuit() {
  {
    Case c("messages", "GetMessage returns 0 for WM_QUIT with the exit code");
    PostQuitMessage(3);
    MSG msg{};
    // The quit has to be taken here: left in the queue, it would make the next Pump fail. The
    // request belongs to the thread, so the case needs no window.
    CONF_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    CONF_EQ(msg.message, (UINT)WM_QUIT);
    CONF_EQ(msg.wParam, (WPARAM)3);
  }
  {
    Case c("messages", "WM_QUIT waits until the posted messages before and after it are taken");
    ShownTopWithTwoChildren();
    Settle();
    PostMessageA(Win(kA), WM_APP + 1, 0, 0);
    // Quitting is a state of the thread and not an entry in the queue, so the message posted after
    // it is still handed out first.
    PostQuitMessage(4);
    PostMessageA(Win(kA), WM_APP + 2, 0, 0);
    MSG msg{};
    CONF_CHECK(GetMessageA(&msg, nullptr, 0, 0) > 0);
    CONF_EQ(msg.message, (UINT)(WM_APP + 1));
    CONF_CHECK(GetMessageA(&msg, nullptr, 0, 0) > 0);
    CONF_EQ(msg.message, (UINT)(WM_APP + 2));
    // This also uses up the quit, so the pump inside DestroyAll does not meet it.
    CONF_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    CONF_EQ(msg.wParam, (WPARAM)4);
    DestroyAll();
  }
}

void Run() {
  RunSeqCases("messages", kPainting, kWatched);
  RunSeqCases("messages", kOrder, kWatched);
  // These rows are about messages the shared list leaves out, so the table brings its own. The
  // WM_DESTROY of the clean-up does no harm, as DestroyAll clears the log.
  RunSeqCases("messages", kDefaults, {WM_MOUSEWHEEL, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
  {
    Case c("messages", "BeginPaint reports the bounding box of the invalid area");
    ShownTopWithTwoChildren();
    Settle();
    RECT one{10, 10, 20, 20};
    RECT two{30, 5, 40, 15};
    // The two rectangles do not overlap. Their bounding box takes the smallest left and top, 10
    // and 5, and the largest right and bottom, 40 and 20.
    InvalidateRect(Win(kA), &one, TRUE);
    InvalidateRect(Win(kA), &two, FALSE);
    UpdateWindow(Win(kA));
    // UpdateWindow has already run the handler, so the record is filled. The reference is good
    // until Make resets this role.
    const RECT& got = Of(kA).lastPaint;
    CONF_EQ(got.left, 10);
    CONF_EQ(got.top, 5);
    CONF_EQ(got.right, 40);
    CONF_EQ(got.bottom, 20);
    // The class brush erased the background inside BeginPaint.
    CONF_EQ(Of(kA).lastErase, FALSE);
    DestroyAll();
  }
  RunQueue();
  RunClassBrush();
  RunKeys();
  RunQuit();
}

const Area area("messages", Run);

}  // namespace
}  // namespace conf
