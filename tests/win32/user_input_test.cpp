// Keyboard and mouse input: where keys go, virtual keys to CP1252 characters, key state,
// double clicks only for CS_DBLCLKS classes, and the wheel handed up to the parent.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "user_log.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using userlog::Child;
using userlog::Lines;
using userlog::Take;
using userlog::Top;

// One top window holds the initial focus and has two children that differ in their class: pane is
// "Logged", which has CS_DBLCLKS, and plain is "LoggedPlain", which lacks it.
class UserInput : public userlog::Fixture {
 protected:
  void SetUp() override {
    userlog::Fixture::SetUp();
    main_ = Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    pane_ = Child("pane", main_, 0, 0, 100, 50);
    plain_ = Child("plain", main_, 0, 60, 100, 50, WS_CHILD | WS_VISIBLE, 2, "LoggedPlain");
    userlog::Pump();
    // Drops the lines from creation and activation, so a test sees what it caused itself.
    Take();
  }
  HWND main_ = nullptr;
  HWND pane_ = nullptr;
  HWND plain_ = nullptr;
};

struct KeyCase {
  UINT modifier;  // held around the key, 0 for none
  UINT vk;
  int ch;  // the WM_CHAR code, -1 for none
};

// Runs each key through the queue and compares the whole sequence, so a missing, extra or
// misplaced WM_CHAR fails as well as a wrong code.
TEST_F(UserInput, KeysBecomeCharactersOfTheirLayout) {
  const KeyCase cases[] = {
      {0, 'A', 'a'},
      {VK_SHIFT, 'A', 'A'},
      {0, '1', '1'},
      {VK_SHIFT, '1', '!'},
      {0, VK_RETURN, 13},
      {0, VK_BACK, 8},
      {0, VK_TAB, 9},
      {0, VK_ESCAPE, 27},
      {0, VK_SPACE, ' '},
      {0, VK_ADD, '+'},
      {0, VK_SUBTRACT, '-'},
      {0, VK_OEM_MINUS, '-'},
      {VK_SHIFT, VK_OEM_PLUS, '+'},
      {0, VK_NUMPAD0 + 7, '7'},
      {VK_CONTROL, 'C', 3},
      {0, VK_F10, -1},
      {0, VK_LEFT, -1},
      {0, VK_DELETE, -1},
  };
  SetFocus(pane_);
  for (const KeyCase& c : cases) {
    // Clears the WM_SETFOCUS lines before the first case.
    Take();
    if (c.modifier) {
      w32::test::KeyDown(c.modifier);
    }
    w32::test::PressKey(c.vk);
    if (c.modifier) {
      w32::test::KeyUp(c.modifier);
    }
    userlog::Pump();
    // The character comes between the key's down and up. For Ctrl+C the details are 17 down, 67
    // down, character 3, 67 up, 17 up.
    Lines expected;
    if (c.modifier) {
      expected.push_back("pane WM_KEYDOWN " + std::to_string(c.modifier) + " posted");
    }
    expected.push_back("pane WM_KEYDOWN " + std::to_string(c.vk) + " posted");
    if (c.ch >= 0) {
      expected.push_back("pane WM_CHAR " + std::to_string(c.ch) + " posted");
    }
    expected.push_back("pane WM_KEYUP " + std::to_string(c.vk) + " posted");
    if (c.modifier) {
      expected.push_back("pane WM_KEYUP " + std::to_string(c.modifier) + " posted");
    }
    EXPECT_THAT(Take(), ElementsAreArray(expected)) << "key " << c.vk;
  }
}

TEST_F(UserInput, CharactersAboveAsciiArriveAsTyped) {
  SetFocus(pane_);
  Take();
  // Bytes 0xE4 and 0x95 are 228 and 149. Both are above 127, so a sign-extended char would show up
  // as a different number.
  w32::test::TypeText("\xe4\x95");
  userlog::Pump();
  EXPECT_THAT(Take(), ElementsAre("pane WM_CHAR 228 posted", "pane WM_CHAR 149 posted"));
}

TEST_F(UserInput, KeysGoToTheFocusWhenTakenElseToTheActiveWindow) {
  w32::test::PressKey(VK_F1);  // the focus is on the main window after activation
  SetFocus(nullptr);
  userlog::Pump();
  // WM_KILLFOCUS comes first although F1 was pressed earlier: it is sent inside SetFocus, while
  // the keys wait in the queue until Pump takes them.
  EXPECT_THAT(Take(), ElementsAre("main WM_KILLFOCUS 0 sent", "main WM_KEYDOWN 112 posted",
                                  "main WM_KEYUP 112 posted"));
  w32::test::PressKey(VK_F2);
  SetFocus(pane_);  // before the keys are taken: they go to the new focus
  userlog::Pump();
  EXPECT_THAT(Take(), ElementsAre("pane WM_SETFOCUS 0 sent", "pane WM_KEYDOWN 113 posted",
                                  "pane WM_KEYUP 113 posted"));
}

TEST_F(UserInput, ShiftStateSeenWhileTheKeyIsHandled) {
  SetFocus(pane_);
  std::vector<bool> shifted;
  // The hook samples the state in the middle of handling and returns false, so the message still
  // goes on to the default procedure.
  userlog::OnMessage("pane", [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_KEYDOWN && w == VK_TAB) {
      // The high bit of the SHORT means down, which makes the value negative.
      shifted.push_back(GetKeyState(VK_SHIFT) < 0);
    }
    return false;
  });
  w32::test::KeyDown(VK_SHIFT);
  w32::test::PressKey(VK_TAB);
  w32::test::KeyUp(VK_SHIFT);
  w32::test::PressKey(VK_TAB);
  userlog::Pump();
  // Shift is already up again before the first Tab is handled. The state must therefore follow the
  // messages taken from the queue, or both samples would be false.
  EXPECT_EQ(shifted, (std::vector<bool>{true, false}));
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

struct ClickCase {
  const char* window;
  bool twice;
  w32::test::Button button;
  Lines expected;
};

// On pane the second press arrives as a double-click message in place of a button-down. On plain
// the same input gives two ordinary button-downs.
TEST_F(UserInput, DoubleClicksOnlyForClassesThatAskForThem) {
  const ClickCase cases[] = {
      {"pane",
       false,
       w32::test::Button::Left,
       {"pane WM_LBUTTONDOWN 7,9 posted", "pane WM_LBUTTONUP posted"}},
      {"pane",
       true,
       w32::test::Button::Left,
       {"pane WM_LBUTTONDOWN 7,9 posted", "pane WM_LBUTTONUP posted",
        "pane WM_LBUTTONDBLCLK posted", "pane WM_LBUTTONUP posted"}},
      {"pane",
       true,
       w32::test::Button::Right,
       {"pane WM_RBUTTONDOWN posted", "pane WM_RBUTTONUP posted", "pane WM_RBUTTONDBLCLK posted",
        "pane WM_RBUTTONUP posted"}},
      {"plain",
       true,
       w32::test::Button::Left,
       {"plain WM_LBUTTONDOWN 7,9 posted", "plain WM_LBUTTONUP posted",
        "plain WM_LBUTTONDOWN 7,9 posted", "plain WM_LBUTTONUP posted"}},
  };
  for (const ClickCase& c : cases) {
    HWND target = std::string(c.window) == "pane" ? pane_ : plain_;
    if (c.twice) {
      w32::test::DoubleClick(target, 7, 9, c.button);
    } else {
      w32::test::Click(target, 7, 9, c.button);
    }
    userlog::Pump();
    EXPECT_THAT(Take(), ElementsAreArray(c.expected)) << c.window << " twice " << c.twice;
  }
  EXPECT_EQ(GetFocus(), main_) << "a click does not move the focus by itself";
}

TEST_F(UserInput, DisabledWindowsTakeNoInput) {
  SetFocus(pane_);
  // Disabling the top window also blocks its child: pane stays enabled and had the focus, yet gets
  // neither the click nor the key.
  EnableWindow(main_, FALSE);
  Take();
  w32::test::Click(pane_, 1, 1);
  w32::test::PressKey(VK_RETURN);
  userlog::Pump();
  EXPECT_THAT(Take(), ElementsAre());
  EnableWindow(main_, TRUE);
  // Removes what EnableWindow itself logged, so the list below holds input alone.
  Take();
  w32::test::Click(pane_, 1, 1);
  w32::test::PressKey(VK_RETURN);
  userlog::Pump();
  EXPECT_THAT(Take(), ElementsAre("pane WM_LBUTTONDOWN 1,1 posted", "pane WM_LBUTTONUP posted",
                                  "pane WM_KEYDOWN 13 posted", "pane WM_CHAR 13 posted",
                                  "pane WM_KEYUP 13 posted"));
}

// WHEEL_DELTA is 120. The pane has no hook, so the message reaches DefWindowProcA, which sends it
// to the parent; that is why the second line ends in "sent".
TEST_F(UserInput, WheelAtAFocusedChildEndsUpWithItsParent) {
  SetFocus(pane_);
  Take();
  w32::test::Wheel(-WHEEL_DELTA);
  userlog::Pump();
  EXPECT_THAT(Take(),
              ElementsAre("pane WM_MOUSEWHEEL -120 posted", "main WM_MOUSEWHEEL -120 sent"));
}

}  // namespace
