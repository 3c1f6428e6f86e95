// Menus: the bar walked by keyboard and mouse gives the WM_COMMAND ids (none for greyed
// items and separators), SetMenu resizes the client area, the system menu's close command,
// item states, and a tracking loop that keeps timers and posted messages going.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "user_log.h"
#include "w32/user_test.h"

namespace {

using w32::test::Click;
using w32::test::KeyDown;
using w32::test::KeyUp;
using w32::test::PressKey;
using w32::test::TypeChar;

// File: Open 101, separator, Close 102 (greyed), Save 103 | Edit: Cut 201, Copy 202, Paste 101
// (the same id as Open) | Help: About 301, Übersicht 302 (a CP1252 mnemonic).
HMENU MakeBar() {
  // Attaching a drop-down with MF_POPUP hands it to the bar, so destroying the bar destroys all
  // three.
  HMENU bar = CreateMenu();
  HMENU file = CreateMenu();
  AppendMenuA(file, MF_STRING, 101, "&Open");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "&Close");
  // The tab separates the label from the shortcut text; the mnemonic is still S.
  AppendMenuA(file, MF_STRING, 103, "&Save\tCtrl+S");
  HMENU edit = CreateMenu();
  AppendMenuA(edit, MF_STRING, 201, "Cu&t");
  AppendMenuA(edit, MF_STRING, 202, "&Copy");
  AppendMenuA(edit, MF_STRING, 101, "&Paste");
  HMENU help = CreateMenu();
  AppendMenuA(help, MF_STRING, 301, "&About");
  // The literal is split because a hex escape takes every hex digit that follows, and the b and e
  // of the rest would count as such.
  AppendMenuA(help, MF_STRING, 302,
              "&\xDC"
              "bersicht");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
  return bar;
}

// Shows a window with the bar and collects the id of each WM_COMMAND it receives in commands_, in
// order of arrival.
class Menus : public userlog::Fixture {
 protected:
  void SetUp() override {
    userlog::Fixture::SetUp();
    main_ = userlog::Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    bar_ = MakeBar();
    ASSERT_TRUE(SetMenu(main_, bar_));
    // Capturing this is sound because TearDown clears the hooks while the fixture still exists.
    userlog::OnMessage("main", [this](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
      if (m == WM_COMMAND) {
        commands_.push_back(LOWORD(w));
      }
      return false;
    });
    // Handles what showing the window and setting the menu left in the queue, so the tests begin
    // with an idle window.
    userlog::Pump();
    commands_.clear();
  }
  HWND main_ = nullptr;
  HMENU bar_ = nullptr;
  std::vector<int> commands_;
};

// Holds Alt around the whole key press, unlike a lone Alt press and release, which just activates
// the bar.
void Alt(UINT vk) {
  KeyDown(VK_MENU);
  PressKey(vk);
  KeyUp(VK_MENU);
}

// Drop-down items lie below the bar, from client y 2, 18 pixels each (separators 8).
constexpr int kOpenY = 11;
// Each constant is the middle of its row: Open covers 2 to 20, the separator 20 to 28, Close 28 to
// 46 and Save 46 to 64.
constexpr int kSeparatorY = 24;
constexpr int kCloseY = 37;
constexpr int kSaveY = 55;
// The bar lies above the client area, so its client y is negative.
constexpr int kBarY = -10;

// One walk: the input is queued as a whole, then the ids that arrive are compared with commands.
// An empty list means that nothing may be chosen.
struct WalkCase {
  const char* name;
  std::function<void(HWND)> input;
  std::vector<int> commands;
};

class MenuWalk : public Menus, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MenuWalk, GivesTheCommands) {
  // The pump takes the first key or click and the menu's own loop consumes those that follow, so
  // the input has to be queued before pumping.
  GetParam().input(main_);
  userlog::Pump();
  EXPECT_EQ(commands_, GetParam().commands);
  // The menu is closed again.
  EXPECT_EQ(w32::test::PixelAt(main_, 10, kOpenY), 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuWalk,
    ::testing::Values(WalkCase{"F10EnterEnter",
                               [](HWND) {
                                 // F10 activates the bar at File, the first Enter opens it with
                                 // Open selected, and the second chooses 101.
                                 PressKey(VK_F10);
                                 PressKey(VK_RETURN);
                                 PressKey(VK_RETURN);
                               },
                               {101}},
                      WalkCase{"DownSkipsTheSeparatorToAGreyedItem",
                               [](HWND) {
                                 // The first Down opens File on Open and the second passes the
                                 // separator to Close. Enter on the greyed item gives no command.
                                 PressKey(VK_F10);
                                 PressKey(VK_DOWN);
                                 PressKey(VK_DOWN);
                                 PressKey(VK_RETURN);
                               },
                               {}},
                      WalkCase{"UpWrapsToTheLastItem",
                               [](HWND) {
                                 // Down opens File on Open; Up from the first item goes round to
                                 // Save, 103.
                                 PressKey(VK_F10);
                                 PressKey(VK_DOWN);
                                 PressKey(VK_UP);
                                 PressKey(VK_RETURN);
                               },
                               {103}},
                      WalkCase{"RightMovesToTheNextMenu",
                               [](HWND) {
                                 // Right moves to Edit while nothing is open. The first Down opens
                                 // it on Cut and the second reaches Copy, 202.
                                 PressKey(VK_F10);
                                 PressKey(VK_RIGHT);
                                 PressKey(VK_DOWN);
                                 PressKey(VK_DOWN);
                                 PressKey(VK_RETURN);
                               },
                               {202}},
                      WalkCase{"LeftWrapsToTheLastMenu",
                               [](HWND) {
                                 // Left from File, the first menu, goes round to Help. Enter opens
                                 // it on About and Enter again gives 301.
                                 PressKey(VK_F10);
                                 PressKey(VK_LEFT);
                                 PressKey(VK_RETURN);
                                 PressKey(VK_RETURN);
                               },
                               {301}},
                      WalkCase{"RightWithTheDropDownOpenOpensTheNext",
                               [](HWND) {
                                 // Down opens File, and Right then swaps it for the open Edit menu
                                 // with Cut selected, so a single Enter gives 201.
                                 PressKey(VK_F10);
                                 PressKey(VK_DOWN);
                                 PressKey(VK_RIGHT);
                                 PressKey(VK_RETURN);
                               },
                               {201}},
                      WalkCase{"AltMnemonicThenItemMnemonic",
                               [](HWND) {
                                 // Alt+F opens File at once, without an Enter, and S then chooses
                                 // Save.
                                 Alt('F');
                                 PressKey('S');
                               },
                               {103}},
                      WalkCase{"DuplicateIdsAreKept",
                               [](HWND) {
                                 // Paste shares id 101 with Open in another drop-down; the id is
                                 // reported for the item chosen, whichever menu holds it.
                                 Alt('E');
                                 PressKey('P');
                               },
                               {101}},
                      WalkCase{"AltAloneThenACp1252Mnemonic",
                               [](HWND) {
                                 // Alt alone activates the bar and H opens Help. Character 0xFC is
                                 // the small form of the mnemonic 0xDC, so matching must ignore
                                 // case beyond ASCII as well.
                                 KeyDown(VK_MENU);
                                 KeyUp(VK_MENU);
                                 PressKey('H');
                                 TypeChar(0xFC);
                               },
                               {302}},
                      WalkCase{"GreyedMnemonicDoesNothing",
                               [](HWND) {
                                 // C belongs to the greyed Close and leaves File open. That is why
                                 // two Escapes follow, one for the drop-down and one for the bar.
                                 Alt('F');
                                 PressKey('C');
                                 PressKey(VK_ESCAPE);
                                 PressKey(VK_ESCAPE);
                               },
                               {}},
                      WalkCase{"EscapeClosesTheDropDownThenTheMenu",
                               [](HWND) {
                                 PressKey(VK_F10);
                                 PressKey(VK_DOWN);
                                 PressKey(VK_ESCAPE);
                                 PressKey(VK_ESCAPE);
                                 PressKey(VK_RETURN);  // reaches the window, no menu
                               },
                               {}},
                      WalkCase{"F10AgainLeaves",
                               [](HWND) {
                                 // The second F10 leaves the bar, so Enter arrives as an ordinary
                                 // key and opens nothing.
                                 PressKey(VK_F10);
                                 PressKey(VK_F10);
                                 PressKey(VK_RETURN);
                               },
                               {}},
                      WalkCase{"ClickBarThenItem",
                               [](HWND h) {
                                 // At x 5 the click lands on File, the first entry of the bar.
                                 Click(h, 5, kBarY);
                                 Click(h, 10, kOpenY);
                               },
                               {101}},
                      WalkCase{"ClickBarThenTheLastItem",
                               [](HWND h) {
                                 Click(h, 5, kBarY);
                                 Click(h, 10, kSaveY);
                               },
                               {103}},
                      WalkCase{"ClicksOnGreyedItemsAndSeparatorsAreIgnored",
                               [](HWND h) {
                                 // The two ignored clicks must also leave the menu open, or the
                                 // last click could not choose Open.
                                 Click(h, 5, kBarY);
                                 Click(h, 10, kCloseY);
                                 Click(h, 10, kSeparatorY);
                                 Click(h, 10, kOpenY);
                               },
                               {101}},
                      WalkCase{"ClickElsewhereCloses",
                               [](HWND h) {
                                 // The point 300,200 is inside the window but outside the
                                 // drop-down, so this click just closes the menu.
                                 Click(h, 5, kBarY);
                                 Click(h, 300, 200);
                                 Click(h, 10, kOpenY);  // the menu is gone: a plain click
                               },
                               {}},
                      WalkCase{"ClickTheOpenMenuAgainCloses",
                               [](HWND h) {
                                 // The second click on File closes it again; Enter would otherwise
                                 // have chosen Open.
                                 Click(h, 5, kBarY);
                                 Click(h, 5, kBarY);
                                 PressKey(VK_RETURN);
                               },
                               {}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

// The menu is left open with no more input queued. The timer posts a message, and handling that
// message presses the keys that end the menu, so Pump returns only if both get through.
TEST_F(Menus, TimersAndPostedMessagesGoOnWhileAMenuIsOpen) {
  int ticks = 0;
  bool posted = false;
  userlog::OnMessage("main", [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    // The timer repeats, so just the first tick posts; further posts would press the keys again.
    if (m == WM_TIMER && ++ticks == 1) {
      PostMessageA(h, WM_APP + 3, 0, 0);
    }
    if (m == WM_APP + 3) {
      posted = true;
      PressKey(VK_RETURN);  // File opens
      PressKey(VK_RETURN);  // Open
    }
    return false;
  });
  SetTimer(main_, 1, 10, nullptr);
  PressKey(VK_F10);
  userlog::Pump();  // the menu's loop waits for the timer
  KillTimer(main_, 1);
  EXPECT_GE(ticks, 1);
  EXPECT_TRUE(posted);
  // The keys pressed from inside the hook went to the loop that was already running, which gives
  // one command and no more.
  EXPECT_EQ(commands_, std::vector<int>{101});
}

TEST_F(Menus, DrawsTheBarAndTheOpenDropDown) {
  int closedBlue = 0;
  for (int x = 0; x < 60; ++x) {
    // Each comparison adds 0 or 1. With the menu closed, no pixel along this stretch of the bar
    // may have the highlight colour.
    closedBlue += w32::test::PixelAt(main_, x, kBarY) == 0x0A246Au;
  }
  EXPECT_EQ(closedBlue, 0);
  // Pump does not return while the menu is open, so the open state is checked from a timer message
  // handled inside the menu's loop.
  userlog::OnMessage("main", [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_TIMER) {
      // Stopped first, so the checks run once and no further Escapes are queued.
      KillTimer(h, 2);
      // The open drop-down covers the client area; Open is highlighted, File too.
      EXPECT_EQ(w32::test::PixelAt(h, 3, kBarY), 0x0A246Au);
      EXPECT_EQ(w32::test::PixelAt(h, 4, kOpenY), 0x0A246Au);
      // Save is not selected, so this pixel has no highlight; it merely has to differ from the
      // white client area beneath.
      EXPECT_NE(w32::test::PixelAt(h, 4, kSaveY), 0xFFFFFFu);
      // One Escape closes the drop-down and one leaves the bar, which lets Pump return.
      PressKey(VK_ESCAPE);
      PressKey(VK_ESCAPE);
    }
    return false;
  });
  PressKey(VK_F10);
  PressKey(VK_DOWN);
  SetTimer(main_, 2, 10, nullptr);  // comes once the keys are taken
  userlog::Pump();
  EXPECT_EQ(w32::test::PixelAt(main_, 4, kOpenY), 0xFFFFFFu);
}

// A change between having a bar and having none, with the client height it gains or loses in
// pixels.
struct SetMenuCase {
  const char* name;
  bool attachFirst;  // a bar is there before the call
  bool attach;       // the call attaches one (else removes it)
  int heightChange;  // of the client area
};

class SetMenuSize : public userlog::Fixture, public ::testing::WithParamInterface<SetMenuCase> {};

TEST_P(SetMenuSize, SendsWmSizeWithTheNewClientHeight) {
  HWND main = userlog::Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU bar = MakeBar();
  if (GetParam().attachFirst) {
    SetMenu(main, bar);
  }
  userlog::Pump();
  RECT before;
  GetClientRect(main, &before);
  RECT window;
  GetWindowRect(main, &window);
  // Empties the log so that it holds just what the next SetMenu call sends.
  userlog::Take();
  ASSERT_TRUE(SetMenu(main, GetParam().attach ? bar : nullptr));
  RECT after;
  GetClientRect(main, &after);
  EXPECT_EQ(after.bottom - before.bottom, GetParam().heightChange);
  EXPECT_EQ(after.right, before.right);
  userlog::Lines lines = userlog::Take();
  POINT origin{0, 0};
  // Read after the call, so this is the new client origin. WM_MOVE is expected although the window
  // stays put, because the bar shifts the client area within it.
  ClientToScreen(main, &origin);
  std::string move =
      "main WM_MOVE " + std::to_string(origin.x) + "," + std::to_string(origin.y) + " sent";
  std::string size = "main WM_SIZE 0 " + std::to_string(after.right) + "x" +
                     std::to_string(after.bottom) + " sent";
  // Both messages are sent during SetMenu, so they are in the log without any pumping, the move
  // before the size.
  EXPECT_THAT(lines, ::testing::ElementsAre(move, size));
  EXPECT_EQ(GetMenu(main), GetParam().attach ? bar : nullptr);
  RECT windowAfter;
  GetWindowRect(main, &windowAfter);
  EXPECT_EQ(windowAfter.bottom, window.bottom);  // the window keeps its size
  // A bar taken off its window is no longer destroyed with it, so the test has to do that. An
  // attached one goes with the window.
  if (!GetParam().attach) {
    DestroyMenu(bar);
  }
}

// Attaching the bar takes 19 pixels from the client height and removing it gives them back.
INSTANTIATE_TEST_SUITE_P(Cases, SetMenuSize,
                         ::testing::Values(SetMenuCase{"Attach", false, true, -19},
                                           SetMenuCase{"Remove", true, false, 19}),
                         [](const ::testing::TestParamInfo<SetMenuCase>& info) {
                           return info.param.name;
                         });

TEST_F(Menus, ItemStatesAndEnabling) {
  UINT state = GetMenuState(bar_, 0, MF_BYPOSITION);
  EXPECT_EQ(state & MF_POPUP, static_cast<UINT>(MF_POPUP));
  // For an entry with a drop-down the bits above the low byte hold its item count. File has Open,
  // the separator, Close and Save, so 4.
  EXPECT_EQ(state >> 8, 4u);  // items in the drop-down
  // Asked by command id, the search goes from the bar down into the drop-downs.
  EXPECT_EQ(GetMenuState(bar_, 102, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(bar_, 103, MF_BYCOMMAND), 0u);
  EXPECT_EQ(GetMenuState(bar_, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  // The return value is the state before the call, so Close reports greyed and Save enabled. An
  // unknown id gives -1.
  EXPECT_EQ(EnableMenuItem(bar_, 102, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(bar_, 103, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(bar_, 999, MF_BYCOMMAND | MF_GRAYED), -1);
  // Now Close can be chosen and Save cannot.
  Alt('F');
  // S now meets a greyed item and leaves File open, so C can still choose Close. The one command
  // is 102.
  PressKey('S');
  PressKey('C');
  userlog::Pump();
  EXPECT_EQ(commands_, std::vector<int>{102});
  // A handle that no menu belongs to is refused by both calls.
  EXPECT_FALSE(AppendMenuA(reinterpret_cast<HMENU>(0x1234), MF_STRING, 1, "x"));
  EXPECT_FALSE(SetMenu(main_, reinterpret_cast<HMENU>(0x1234)));
}

// Alt+F4 goes by the state of the Close item: greyed, it produces no WM_CLOSE and the window
// survives; enabled again, the same keys destroy it.
TEST_F(Menus, CloseGreyedInTheSystemMenuStopsAltF4) {
  HMENU system = GetSystemMenu(main_, FALSE);
  ASSERT_NE(system, nullptr);
  // Asking again gives the same handle, so a change made through it lasts.
  EXPECT_EQ(GetSystemMenu(main_, FALSE), system);
  EXPECT_EQ(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND), 0u);
  EXPECT_EQ(EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  userlog::Take();
  Alt(VK_F4);
  userlog::Pump();
  userlog::Lines lines = userlog::Take();
  // Looks through each line for WM_CLOSE instead of expecting an empty log, since the keys may log
  // other messages.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("WM_CLOSE"), std::string::npos) << line;
  }
  EXPECT_TRUE(IsWindow(main_));
  EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  Alt(VK_F4);
  userlog::Pump();
  // No hook stops WM_CLOSE, so the default procedure destroys the window.
  EXPECT_FALSE(IsWindow(main_));
}

}  // namespace
