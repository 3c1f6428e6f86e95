// Window tree: the messages and their order for creation, moving, showing, focus and
// destruction, the non-client sizes, window slots, class brushes and texts.
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "user_log.h"

namespace {

using userlog::Child;
using userlog::Lines;
using userlog::Take;
using userlog::Top;

// Windows the cases refer to.
HWND g_main, g_other, g_a, g_b, g_c;

// One row of a message-order test. The messages of arrange are pumped and dropped; what act
// causes, up to an empty queue, must equal expected line by line. "sent" marks a direct call of
// the window procedure, "posted" a message taken from the queue. The functions have no parameters,
// so arrange hands its windows to act through the globals above.
struct SequenceCase {
  const char* name;
  std::function<void()> arrange;  // what is sent here is not logged
  std::function<void()> act;
  Lines expected;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << c.name;
}

class UserSequence : public userlog::Fixture, public ::testing::WithParamInterface<SequenceCase> {
 protected:
  void SetUp() override {
    userlog::Fixture::SetUp();
    // Handles left by the case before belong to windows of an earlier test.
    g_main = g_other = g_a = g_b = g_c = nullptr;
  }
};

TEST_P(UserSequence, SendsMessagesInWindowsOrder) {
  const SequenceCase& c = GetParam();
  // A row may give nullptr for arrange, and calling an empty std::function would throw.
  if (c.arrange) {
    c.arrange();
  }
  // The pump comes before Take so that the first paints of the arranged windows are dropped too.
  ASSERT_TRUE(userlog::Pump());
  Take();
  c.act();
  // Posted messages, paints and timers show up only once the queue is pumped.
  userlog::Pump();
  EXPECT_THAT(Take(), ::testing::ElementsAreArray(c.expected));
}

// Never shown, so its first size and move are still held back; the cases that show it later depend
// on this.
void HiddenMain() {
  g_main = Top("main");
}
void ShownMain() {
  // The expected lines below build on this window: its client is 400 - 8 = 392 wide and 300 - 8 -
  // 19 = 273 high, and starts on the screen at (10 + 4, 20 + 4 + 19) = (14, 43).
  g_main = Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
}
void ShownMainWithChildren() {
  ShownMain();
  // The children do not overlap: this one ends at y 50 and the next starts at 60. Even when
  // SizeOnly makes it 120 x 60, it does not reach its sibling.
  g_a = Child("a", g_main, 0, 0, 100, 50);
  g_b = Child("b", g_main, 0, 60, 100, 50, WS_CHILD | WS_VISIBLE, 2);
}

// WS_OVERLAPPEDWINDOW at (10,20) 400 x 300: a 4-pixel frame and a 19-pixel caption.
const SequenceCase kCreation[] = {
    {"HiddenOverlappedHearsOfItsSizeOnlyWhenShown",
     nullptr,
     [] { HiddenMain(); },
     {"main WM_NCCREATE sent", "main WM_CREATE sent"}},
    {"FirstShowingSendsTheHeldBackSize",
     HiddenMain,
     [] { ShowWindow(g_main, SW_SHOW); },
     {"main WM_SHOWWINDOW 1 sent", "main WM_ACTIVATE 1 0 sent", "main WM_SETFOCUS 0 sent",
      "main WM_SIZE 0 392x273 sent", "main WM_MOVE 14,43 sent", "main WM_PAINT posted",
      "main WM_ERASEBKGND sent"}},
    {"PopupHearsOfItsSizeAtOnce",
     nullptr,
     [] { g_main = Top("main", WS_POPUP); },
     {"main WM_NCCREATE sent", "main WM_CREATE sent", "main WM_SIZE 0 400x300 sent",
      "main WM_MOVE 10,20 sent"}},
    {"VisibleTopLevelIsActivatedAndFocused",
     nullptr,
     [] { ShownMain(); },
     {"main WM_NCCREATE sent", "main WM_CREATE sent", "main WM_SHOWWINDOW 1 sent",
      "main WM_ACTIVATE 1 0 sent", "main WM_SETFOCUS 0 sent", "main WM_SIZE 0 392x273 sent",
      "main WM_MOVE 14,43 sent", "main WM_PAINT posted", "main WM_ERASEBKGND sent"}},
    {"VisibleChildNotifiesParentBeforeShowing",
     HiddenMain,
     [] { g_a = Child("a", g_main, 5, 6); },
     {"a WM_NCCREATE sent", "a WM_CREATE sent", "a WM_SIZE 0 100x50 sent", "a WM_MOVE 5,6 sent",
      "main WM_PARENTNOTIFY create a sent", "a WM_SHOWWINDOW 1 sent"}},
    {"BorderedChildAtZeroSize",
     HiddenMain,
     [] { g_a = Child("a", g_main, 0, 0, 0, 0, WS_CHILD | WS_VISIBLE | WS_BORDER); },
     {"a WM_NCCREATE sent", "a WM_CREATE sent", "a WM_SIZE 0 0x0 sent", "a WM_MOVE 1,1 sent",
      "main WM_PARENTNOTIFY create a sent", "a WM_SHOWWINDOW 1 sent"}},
    {"CreateRefusedEndsWithNcDestroyOnly",
     HiddenMain,
     [] {
       // Answering WM_CREATE with -1 refuses the window. The result is set for every message, but
       // it counts only where the handler returns true, which is for WM_CREATE alone.
       userlog::OnMessage("a", [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
         *r = -1;
         return m == WM_CREATE;
       });
       // The refused window gets no size, move or WM_DESTROY, and its parent is not notified, as
       // the window was never finished.
       EXPECT_EQ(Child("a", g_main), nullptr);
     },
     {"a WM_NCCREATE sent", "a WM_CREATE sent", "a WM_NCDESTROY sent"}},
};
INSTANTIATE_TEST_SUITE_P(Create, UserSequence, ::testing::ValuesIn(kCreation),
                         [](const auto& info) { return std::string(info.param.name); });

// Only what really changes is reported, the move before the size. A child's place counts from its
// parent's client area, a top-level window's from the screen: main at (0, 0) with 300 x 200 has
// its client at (4, 23), 292 x 173 in size. The calls that pass FALSE for the repaint expect no
// paint.
const SequenceCase kMoves[] = {
    {"SameRectangleSendsNothing",
     ShownMainWithChildren,
     [] { MoveWindow(g_a, 0, 0, 100, 50, TRUE); },
     {}},
    {"MoveOnly",
     ShownMainWithChildren,
     [] { MoveWindow(g_a, 10, 12, 100, 50, TRUE); },
     {"a WM_MOVE 10,12 sent"}},
    {"SizeOnly",
     ShownMainWithChildren,
     [] { MoveWindow(g_a, 0, 0, 120, 60, TRUE); },
     {"a WM_SIZE 0 120x60 sent", "a WM_PAINT posted", "a WM_ERASEBKGND sent"}},
    {"MoveThenSize",
     ShownMainWithChildren,
     [] { MoveWindow(g_a, 3, 4, 0, 0, FALSE); },
     {"a WM_MOVE 3,4 sent", "a WM_SIZE 0 0x0 sent"}},
    {"TopLevelInScreenCoordinates",
     ShownMain,
     [] { MoveWindow(g_main, 0, 0, 300, 200, FALSE); },
     {"main WM_MOVE 4,23 sent", "main WM_SIZE 0 292x173 sent"}},
};
INSTANTIATE_TEST_SUITE_P(Move, UserSequence, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// ShowWindow returns whether the window was visible before, which the two child cases check.
// Maximising on the default 1280 x 1024 screen leaves a client of 1280 x 1005 below the 19-pixel
// caption, and the 2 in WM_SIZE is SIZE_MAXIMIZED. The held-back first size is not sent as well,
// since the window goes straight to its new place.
const SequenceCase kShows[] = {
    {"ShowHiddenChild",
     [] {
       HiddenMain();
       // Created without WS_VISIBLE, so that showing it is the change under test.
       g_a = Child("a", g_main, 0, 0, 100, 50, WS_CHILD);
     },
     [] { EXPECT_FALSE(ShowWindow(g_a, SW_SHOW)); },
     {"a WM_SHOWWINDOW 1 sent"}},
    {"ShowVisibleChildSendsNothing",
     ShownMainWithChildren,
     [] { EXPECT_TRUE(ShowWindow(g_a, SW_SHOW)); },
     {}},
    {"HidingTheFocusGivesItToTheParent",
     [] {
       ShownMainWithChildren();
       // The focus has to sit in the window that is about to be hidden, or nothing would be handed
       // over.
       SetFocus(g_a);
     },
     [] {
       ShowWindow(g_a, SW_HIDE);
       // A hidden window cannot keep the focus, so it moves to the parent, which also repaints the
       // area uncovered.
       EXPECT_EQ(GetFocus(), g_main);
     },
     {"a WM_SHOWWINDOW 0 sent", "a WM_KILLFOCUS main sent", "main WM_SETFOCUS a sent",
      "main WM_PAINT posted", "main WM_ERASEBKGND sent"}},
    {"MaximisedActivatesBeforeTheNewPlace",
     HiddenMain,
     [] { ShowWindow(g_main, SW_SHOWMAXIMIZED); },
     {"main WM_SHOWWINDOW 1 sent", "main WM_ACTIVATE 1 0 sent", "main WM_SETFOCUS 0 sent",
      "main WM_MOVE 0,19 sent", "main WM_SIZE 2 1280x1005 sent", "main WM_PAINT posted",
      "main WM_ERASEBKGND sent"}},
    {"RestoreReturnsToTheEarlierPlace",
     [] {
       ShownMain();
       // The window is already active at this point, so restoring it sends only the new place and
       // the paint.
       ShowWindow(g_main, SW_SHOWMAXIMIZED);
     },
     [] { ShowWindow(g_main, SW_RESTORE); },
     {"main WM_MOVE 14,43 sent", "main WM_SIZE 0 392x273 sent", "main WM_PAINT posted",
      "main WM_ERASEBKGND sent"}},
};
INSTANTIATE_TEST_SUITE_P(Show, UserSequence, ::testing::ValuesIn(kShows),
                         [](const auto& info) { return std::string(info.param.name); });

// The old window loses the focus before the new one gains it, and each message names the other
// window, with 0 for none. SetFocus returns the window that had the focus before the call.
const SequenceCase kFocus[] = {
    {"ToAChild",
     ShownMainWithChildren,
     [] { EXPECT_EQ(SetFocus(g_a), g_main); },
     {"main WM_KILLFOCUS a sent", "a WM_SETFOCUS main sent"}},
    {"ToTheFocusAgainSendsNothing",
     [] {
       ShownMainWithChildren();
       SetFocus(g_a);
     },
     [] { EXPECT_EQ(SetFocus(g_a), g_a); },
     {}},
    {"ToNothing",
     ShownMainWithChildren,
     [] { EXPECT_EQ(SetFocus(nullptr), g_main); },
     {"main WM_KILLFOCUS 0 sent"}},
    {"ForwardedFromSetFocus",
     [] {
       ShownMainWithChildren();
       userlog::OnMessage("a", [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
         if (m == WM_SETFOCUS) {
           // The focus already belongs to this window when it hears of it, so the nested call
           // takes it away from here, and the log shows a second complete pair of messages.
           SetFocus(g_b);
         }
         return false;
       });
     },
     [] {
       // The outer call still reports main, the holder before it began, although the focus has
       // moved twice since.
       EXPECT_EQ(SetFocus(g_a), g_main);
       EXPECT_EQ(GetFocus(), g_b);
     },
     {"main WM_KILLFOCUS a sent", "a WM_SETFOCUS main sent", "a WM_KILLFOCUS b sent",
      "b WM_SETFOCUS a sent"}},
    {"IntoAnInactiveTopLevelActivatesItFirst",
     [] {
       ShownMainWithChildren();
       // Shown last, this window is the active one. Focusing a child of main must first activate
       // main, which takes the focus itself before passing it to the child.
       g_other = Top("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
     },
     [] { SetFocus(g_a); },
     {"other WM_ACTIVATE 0 main sent", "main WM_ACTIVATE 1 other sent",
      "other WM_KILLFOCUS main sent", "main WM_SETFOCUS other sent", "main WM_KILLFOCUS a sent",
      "a WM_SETFOCUS main sent"}},
};
INSTANTIATE_TEST_SUITE_P(Focus, UserSequence, ::testing::ValuesIn(kFocus),
                         [](const auto& info) { return std::string(info.param.name); });

// Adds a window inside b, so that the order of destruction can be seen over two levels.
void Tree() {
  ShownMainWithChildren();
  g_c = Child("c", g_b, 0, 0, 10, 10);
}

// WM_DESTROY runs from the parent down: main, a, b, c. WM_NCDESTROY comes once a window's children
// are gone: a, c, b, main. A top-level window is first deactivated and loses the focus, here to
// nobody. In the last row 61536 is SC_CLOSE, which DefWindowProc turns into WM_CLOSE and that into
// the destruction.
const SequenceCase kDestroy[] = {
    {"TopLevelWithItsTree",
     [] {
       Tree();
       // With the focus in a child, the WM_KILLFOCUS goes there and not to main.
       SetFocus(g_a);
     },
     [] { EXPECT_TRUE(DestroyWindow(g_main)); },
     {"main WM_ACTIVATE 0 0 sent", "a WM_KILLFOCUS 0 sent", "main WM_DESTROY sent",
      "a WM_DESTROY sent", "b WM_DESTROY sent", "c WM_DESTROY sent", "a WM_NCDESTROY sent",
      "c WM_NCDESTROY sent", "b WM_NCDESTROY sent", "main WM_NCDESTROY sent"}},
    {"WindowsDestroyingThemselvesAgainInWmDestroy",
     [] {
       Tree();
       for (const char* name : {"main", "b", "c"}) {
         userlog::OnMessage(name, [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
           if (m == WM_DESTROY) {
             // A window already being destroyed must refuse a second DestroyWindow. If it started
             // over, this handler would call itself without end and the messages would come twice.
             EXPECT_FALSE(DestroyWindow(h));
           }
           return false;
         });
       }
     },
     [] { EXPECT_TRUE(DestroyWindow(g_main)); },
     {"main WM_ACTIVATE 0 0 sent", "main WM_KILLFOCUS 0 sent", "main WM_DESTROY sent",
      "a WM_DESTROY sent", "b WM_DESTROY sent", "c WM_DESTROY sent", "a WM_NCDESTROY sent",
      "c WM_NCDESTROY sent", "b WM_NCDESTROY sent", "main WM_NCDESTROY sent"}},
    {"ChildWithTheFocusInside",
     [] {
       Tree();
       // Destroying b hides it first, and as the focus lies inside it, main receives the focus
       // before any WM_DESTROY is sent.
       SetFocus(g_c);
     },
     [] { DestroyWindow(g_b); },
     {"main WM_PARENTNOTIFY destroy b sent", "b WM_SHOWWINDOW 0 sent", "c WM_KILLFOCUS main sent",
      "main WM_SETFOCUS c sent", "b WM_DESTROY sent", "c WM_DESTROY sent", "c WM_NCDESTROY sent",
      "b WM_NCDESTROY sent", "main WM_PAINT posted", "main WM_ERASEBKGND sent"}},
    {"ItsPostedMessagesAndTimersGoWithIt",
     [] {
       Tree();
       // On the virtual clock both timers fall due at the same step, so a missing tick can only
       // mean that its timer is gone.
       w32::test::UseVirtualClock(true);
       SetTimer(g_c, 5, 100, nullptr);
       SetTimer(g_a, 6, 100, nullptr);
     },
     [] {
       // One message for a window that will be destroyed along with its parent, and one for a
       // window that stays; only the second may arrive.
       PostMessageA(g_c, WM_APP + 1, 1, 0);
       PostMessageA(g_a, WM_APP + 1, 2, 0);
       // Logging is off during the destruction, whose own messages other rows check.
       userlog::L().enabled = false;
       DestroyWindow(g_b);
       userlog::L().enabled = true;
       // Enough for both timers, but only the one of the surviving window may tick.
       w32::test::AdvanceClock(100);
     },
     {"a WM_APP+1 2 posted", "main WM_PAINT posted", "main WM_ERASEBKGND sent",
      "a WM_TIMER 6 posted"}},
    {"CloseBoxThroughDefWindowProc",
     ShownMain,
     [] { PostMessageA(g_main, WM_SYSCOMMAND, SC_CLOSE, 0); },
     {"main WM_SYSCOMMAND 61536 posted", "main WM_CLOSE sent", "main WM_ACTIVATE 0 0 sent",
      "main WM_KILLFOCUS 0 sent", "main WM_DESTROY sent", "main WM_NCDESTROY sent"}},
};
INSTANTIATE_TEST_SUITE_P(Destroy, UserSequence, ::testing::ValuesIn(kDestroy),
                         [](const auto& info) { return std::string(info.param.name); });

class UserWindow : public userlog::Fixture {};

TEST_F(UserWindow, ClientAreaLeavesOutTheFrameParts) {
  struct Case {
    DWORD style;
    DWORD exStyle;
    SIZE client;  // of a 200 x 100 window
  };
  // Each part takes its own share. A border costs 1 pixel a side, a client edge 2, a scroll bar
  // 16: with border and vertical bar 200 - 2 - 16 = 182. The sizing frame takes 4 a side and its
  // small caption 15, so 100 - 8 - 15 = 77; the fixed frame takes 3 and the normal caption 19, so
  // 100 - 6 - 19 = 75.
  const Case cases[] = {
      {WS_CHILD, 0, {200, 100}},
      {WS_CHILD | WS_BORDER, 0, {198, 98}},
      {WS_CHILD | WS_BORDER | WS_VSCROLL, 0, {182, 98}},
      {WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, {184, 84}},
      {WS_CHILD, WS_EX_CLIENTEDGE, {196, 96}},
      {0x50CC0000, WS_EX_PALETTEWINDOW, {192, 77}},  // sizing frame, small caption
      {WS_CHILD | WS_CAPTION, 0, {194, 75}},         // fixed frame, caption
  };
  HWND main = Top("main");
  for (const Case& c : cases) {
    // The last argument is the name under which the log lists the window.
    HWND w = CreateWindowExA(c.exStyle, "Logged", nullptr, c.style, 5, 6, 200, 100, main, nullptr,
                             nullptr, const_cast<char*>("w"));
    RECT rc;
    ASSERT_TRUE(GetClientRect(w, &rc));
    EXPECT_EQ(rc.right, c.client.cx) << std::hex << c.style;
    EXPECT_EQ(rc.bottom, c.client.cy) << std::hex << c.style;
    RECT wr;
    GetWindowRect(w, &wr);
    EXPECT_EQ(wr.left, 14 + 5);  // main's client starts at (14, 43) on the screen
    // The window rectangle keeps its full height whatever the frame takes from the client area.
    EXPECT_EQ(wr.bottom - wr.top, 100);
    DestroyWindow(w);
  }
}

TEST_F(UserWindow, NewChildLiesAboveItsEarlierSiblings) {
  HWND main = Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND low = Child("low", main, 0, 0, 50, 50);
  HWND high = Child("high", main, 25, 0, 50, 50);
  // Each paints its own colour; the overlap shows which lies on top.
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // The brush is captured by value because the returned handler lives on after this call.
  auto paintWith = [](HBRUSH brush) {
    return [brush](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m != WM_PAINT) {
        return false;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(dc, &rc, brush);
      EndPaint(h, &ps);
      return true;
    };
  };
  userlog::OnMessage("low", paintWith(red));
  userlog::OnMessage("high", paintWith(blue));
  InvalidateRect(low, nullptr, TRUE);
  InvalidateRect(high, nullptr, TRUE);
  userlog::Pump();
  // The first window covers x 0 to 50 and the second 25 to 75. So x 10 shows only the lower one,
  // 60 only the upper one, and 30 lies where they overlap.
  EXPECT_EQ(w32::test::PixelAt(main, 10, 10), 0xFF0000u);
  EXPECT_EQ(w32::test::PixelAt(main, 30, 10), 0x0000FFu);
  EXPECT_EQ(w32::test::PixelAt(main, 60, 10), 0x0000FFu);
  DestroyWindow(high);
  // Nothing is pumped after the destruction, so the lower window cannot have painted again: its
  // own pixels must have survived under the other.
  EXPECT_EQ(w32::test::PixelAt(main, 30, 10), 0xFF0000u);
  // The windows go before the brushes, since their paint handlers still use them.
  DestroyWindow(low);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST_F(UserWindow, SlotsSubclassingAndInstance) {
  // The value only has to come back unchanged from GWLP_HINSTANCE.
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(0x400000);
  HWND main = CreateWindowExA(0, "Logged", "Title", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, inst, const_cast<char*>("main"));
  // For a child window the menu argument is its id, read back below through GWLP_ID.
  HWND pane = CreateWindowExA(0, "Logged", nullptr, WS_CHILD, 0, 0, 10, 10, main,
                              reinterpret_cast<HMENU>(7), inst, const_cast<char*>("pane"));
  EXPECT_EQ(GetWindowLongPtrA(pane, GWLP_USERDATA), 0);
  // SetWindowLongPtrA returns the value it replaces, which is 0 in a new window.
  EXPECT_EQ(SetWindowLongPtrA(pane, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(pane, GWLP_USERDATA), 1234);
  EXPECT_EQ(GetWindowLongPtrA(pane, GWLP_ID), 7);
  EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(pane, GWLP_HINSTANCE)), inst);
  EXPECT_EQ(GetParent(pane), main);
  EXPECT_EQ(GetParent(main), nullptr);

  // Static because only a lambda without captures converts to a WNDPROC, and such a lambda cannot
  // reach ordinary locals.
  static WNDPROC previous;
  static std::vector<UINT> seen;
  // A static keeps its content when the test is repeated in the same process.
  seen.clear();
  WNDPROC sub = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    seen.push_back(m);
    // Passing the message on to the earlier procedure is what lets it still reach the log.
    return CallWindowProcA(previous, h, m, w, l);
  };
  previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(pane, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub)));
  EXPECT_EQ(previous, &userlog::LoggedProc);
  // Drops the lines of creation, so that the log holds just the message sent next.
  Take();
  SendMessageA(pane, WM_APP + 3, 9, 0);
  EXPECT_EQ(seen, std::vector<UINT>{WM_APP + 3});
  EXPECT_THAT(Take(), ::testing::ElementsAre("pane WM_APP+3 9 sent"));
  EXPECT_EQ(w32::test::WindowText(main), "Title");
}

TEST_F(UserWindow, TextsAreCutToTheBuffer) {
  HWND w = Top("main");
  // The text is split after \xfc because the f that follows would be read as part of the hex
  // escape.
  ASSERT_TRUE(SetWindowTextA(w,
                             "Pr\xfc"
                             "fplatz"));
  // The length counts bytes without the terminator; the \xfc is a single one.
  EXPECT_EQ(GetWindowTextLengthA(w), 9);
  struct Case {
    int size;
    int copied;
    const char* text;
  };
  // The size includes the terminator: 4 leaves room for three characters, 1 for none, and 10 just
  // fits all nine. A size of 0 must leave the buffer untouched.
  const Case cases[] = {{0, 0, ""},
                        {1, 0, ""},
                        {4, 3, "Pr\xfc"},
                        {10, 9,
                         "Pr\xfc"
                         "fplatz"},
                        {50, 9,
                         "Pr\xfc"
                         "fplatz"}};
  for (const Case& c : cases) {
    char buf[64];
    // The filler makes every byte that is written, even a zero, visible.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetWindowTextA(w, buf, c.size), c.copied) << c.size;
    // With size 0 no terminator is written, and comparing strings would run through the filler.
    if (c.size > 0) {
      EXPECT_STREQ(buf, c.text) << c.size;
    }
    // Looks at the first byte behind the terminator: index 4 for size 4, since three characters
    // and the zero take 0 to 3. For size 0 it is the very first byte.
    EXPECT_EQ(buf[c.size > 0 ? c.copied + 1 : 0], 'x') << "wrote past the text";
  }
}

TEST_F(UserWindow, ClassBrushIsSharedByItsWindows) {
  HWND a = Top("a", WS_POPUP | WS_VISIBLE, 20, 20);
  HWND b = Top("b", WS_POPUP | WS_VISIBLE, 20, 20);
  userlog::Pump();
  DWORD window = GetSysColor(COLOR_WINDOW);
  // Swaps the red and blue bytes, as GetSysColor gives red lowest and PixelAt gives it highest.
  DWORD expectedWindow = ((window & 0xFF) << 16) | (window & 0xFF00) | ((window >> 16) & 0xFF);
  EXPECT_EQ(w32::test::PixelAt(a, 5, 5), expectedWindow);
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  // A class may name a system colour in place of a brush, stored as the colour's index plus one;
  // that is the old value returned here.
  EXPECT_EQ(SetClassLongPtrA(a, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(green)),
            static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  // The brush was set through the other window and belongs to the class. This window shows it only
  // after an erase, hence the TRUE.
  InvalidateRect(b, nullptr, TRUE);
  userlog::Pump();
  EXPECT_EQ(w32::test::PixelAt(b, 5, 5), 0x00C800u);
  DestroyWindow(a);
  DestroyWindow(b);
  DeleteObject(green);
}

TEST_F(UserWindow, DisabledOwnerAndIconicState) {
  HWND main = Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Take();
  // EnableWindow returns whether the window was disabled before the call: no here, yes on the
  // second call.
  EXPECT_FALSE(EnableWindow(main, FALSE));
  EXPECT_FALSE(IsWindowEnabled(main));
  EXPECT_TRUE(EnableWindow(main, TRUE));
  // Disabling takes the focus away before WM_ENABLE is sent, and enabling does not give it back.
  EXPECT_THAT(Take(), ::testing::ElementsAre("main WM_KILLFOCUS 0 sent", "main WM_ENABLE 0 sent",
                                             "main WM_ENABLE 1 sent"));
  // Posted like a click in the window's menu, so the command takes effect only when the pump hands
  // it to the window procedure.
  PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  userlog::Pump();
  EXPECT_TRUE(IsIconic(main));
  PostMessageA(main, WM_SYSCOMMAND, SC_RESTORE, 0);
  PostMessageA(main, WM_SYSCOMMAND, 2, 0);  // an id of the program's own: ignored
  userlog::Pump();
  // The restore must have worked, and the unknown command after it must neither minimise nor close
  // the window.
  EXPECT_FALSE(IsIconic(main));
  EXPECT_TRUE(IsWindow(main));
}

}  // namespace
