// The X11 back end on a virtual display: the same pixels as headless, keys and the mouse as
// xdotool sends them, the window manager's close box, maximise, resize and minimise, a
// worker's post waking a loop blocked on the connection, message boxes as real windows, and
// the choice of back end at start-up.
#include <windows.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scenes.h"
#include "win32/user_log.h"
#include "xclient.h"

namespace {

using ::testing::ElementsAreArray;
using userlog::Take;
using xclient::XId;

using Clock = std::chrono::steady_clock;
// Limit for one wait, in PumpUntil and in the threads that play the user. A wait ends as soon as
// its condition holds, so the long limit costs time just when something fails.
constexpr auto kPatience = std::chrono::seconds(30);

// Runs the layer's messages until `done` holds or the patience is used up.
bool PumpUntil(const std::function<bool()>& done) {
  Clock::time_point giveUp = Clock::now() + kPatience;
  for (;;) {
    // Pending messages run before each check, so `done` sees their effects. The deadline is looked
    // at after the check, which means the condition is tried at least once and a late success
    // still counts.
    w32::test::RunUntilIdle();
    if (done()) {
      return true;
    }
    if (Clock::now() >= giveUp) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// What a command printed on stdout and stderr, and its exit status.
struct Outcome {
  // Stays -1 when the command could not be started or did not exit by itself, for instance after a
  // signal; no normal exit status is negative.
  int status = -1;
  std::string output;
};

// The command goes through the shell, so callers can put variable settings such as
// SERANTO_W32_BACKEND=headless in front of the program. Errors are folded into the same output,
// where the tests look for them.
Outcome RunCommand(const std::string& command) {
  Outcome run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    return run;
  }
  char buffer[256];
  // Reading goes on until the pipe ends, and before pclose, so a child with much to print cannot
  // block on a full pipe. The last piece may be short, hence the append by count.
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
    run.output.append(buffer, n);
  }
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The process id keeps test programs running side by side apart. Within one process the same stem
// gives the same path again, so a test removes its picture when done.
std::string TempPng(const std::string& stem) {
  return (std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()) + ".png"))
      .string();
}

// Base of the tests that need a real display. The layer's windows live in this process and move on
// when PumpUntil runs their messages; observer_ looks at the same windows from the X side. A test
// typically acts on one side, pumps, and compares with the other.
class X11 : public userlog::Fixture {
 protected:
  void SetUp() override {
    // An empty DISPLAY counts as none, the same as an unset one.
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
      GTEST_SKIP() << "no X display (the test command runs this under xvfb-run)";
    }
    if (std::string(w32::test::BackendName()) != "x11") {
      GTEST_SKIP() << "the layer did not choose the X11 back end";
    }
    ASSERT_TRUE(observer_.ok());
    userlog::Fixture::SetUp();
    // The class is registered for each test anew, after the base set-up, because scenes.h asks for
    // it again after a layer reset.
    scenes::RegisterClasses();
  }

  void NeedXdotool() {
    if (!xclient::HaveXdotool()) {
      GTEST_SKIP() << "xdotool is not installed (scripts/deps.sh installs it)";
    }
  }

  // Called from X11Managed's SetUp, where a skip keeps the test body from running.
  void NeedWindowManager() {
    if (!wm_.Start(observer_)) {
      GTEST_SKIP() << "openbox could not be started (scripts/deps.sh installs it)";
    }
  }

  // The X window of a layer window titled `utf8`, once it is on the screen.
  XId Shown(const std::string& utf8) {
    // Searched again on each round, since the window may not exist on the display yet. The result
    // is 0 when the title never turned up, which callers check before using the id.
    XId id = 0;
    PumpUntil([&] {
      id = observer_.FindByTitle(utf8);
      return id && observer_.Viewable(id);
    });
    return id;
  }

  // A logged top-level window with the keyboard.
  std::pair<HWND, XId> FocusedWindow(const char* name, DWORD style = WS_OVERLAPPEDWINDOW) {
    HWND hwnd = userlog::Top(name, style);
    // The window gets its log name as title too, because Shown finds it by title.
    SetWindowTextA(hwnd, name);
    ShowWindow(hwnd, SW_SHOW);
    XId id = Shown(name);
    EXPECT_NE(id, 0u) << name;
    xclient::Xdotool("windowfocus --sync " + std::to_string(id));
    // xdotool returns once the X server has moved the focus; the layer learns of it from an event
    // that still has to be pumped. Keys sent earlier could miss the window.
    PumpUntil([&] { return GetActiveWindow() == hwnd; });
    // Throws away the log of creating, showing and activating, so a test starts with the messages
    // it causes itself.
    Take();
    return {hwnd, id};
  }

  // A menu bar with "&File": "&Open" (101) and "&Save" (102), once the window took it.
  bool SetFileMenu(HWND top, const std::string& name) {
    HMENU bar = CreateMenu();
    HMENU file = CreateMenu();
    AppendMenuA(file, MF_STRING, 101, "&Open");
    AppendMenuA(file, MF_STRING, 102, "&Save");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    if (!SetMenu(top, bar)) {
      return false;
    }
    // The new bar changes the client area, which arrives as WM_SIZE. Waiting for it here means
    // that callers measure and click after the change, and that its log line is already used up.
    Await(name, {"WM_SIZE"}, {"WM_SIZE"});
    return true;
  }

  // Log lines of `window` from the messages in `only` (prefixes), without "sent"/"posted".
  static std::vector<std::string> Only(const std::vector<std::string>& lines,
                                       const std::string& window,
                                       const std::vector<std::string>& only) {
    // For window "keys", a line "keys WM_CHAR 97 posted" loses the name in front and the last
    // word, which leaves "WM_CHAR 97". That is the form in which the tests write their
    // expectations.
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      // The space belongs to the comparison: without it a window "menu" would also collect the
      // lines of one called "menus".
      if (line.rfind(window + " ", 0) != 0) {
        continue;
      }
      std::string rest = line.substr(window.size() + 1);
      rest = rest.substr(0, rest.rfind(' '));
      // These are prefixes, so "WM_LBUTTON" takes presses, releases and double clicks alike. A
      // line is added once for each prefix it matches; they must not overlap, or it would be
      // counted twice.
      for (const std::string& prefix : only) {
        if (rest.rfind(prefix, 0) == 0) {
          out.push_back(rest);
        }
      }
    }
    return out;
  }

  // Waits until `window`'s lines of the given messages are `want`; gives what came.
  std::vector<std::string> Await(const std::string& window, const std::vector<std::string>& only,
                                 const std::vector<std::string>& want) {
    // Take empties the log, so the lines of all rounds are gathered here and filtered as a whole,
    // in the order they came.
    std::vector<std::string> lines;
    std::vector<std::string> got;
    PumpUntil([&] {
      for (auto& l : Take()) {
        lines.push_back(l);
      }
      got = Only(lines, window, only);
      // Just the number of lines ends the wait; comparing their text is left to the caller, whose
      // failure message then shows what really came. With an empty `want` the first round is
      // enough, and the time below becomes a check that nothing arrives.
      return got.size() >= want.size();
    });
    // A moment more, so that a message too many would show.
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(200);
    while (Clock::now() < until) {
      w32::test::RunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (auto& l : Take()) {
      lines.push_back(l);
    }
    return Only(lines, window, only);
  }

  xclient::Observer observer_;
  // Stays idle unless NeedWindowManager starts it, so the plain X11 tests do not start a manager
  // of their own.
  xclient::WindowManager wm_;
};

// --- Pixels ---------------------------------------------------------------------------------

class X11Pixels : public X11, public ::testing::WithParamInterface<int> {};

// Draws each scene twice from the same table: in a child process forced to the headless back end,
// which leaves a picture, and in this process on the display. The part of the picture that the X
// window covers must match it in each pixel.
TEST_P(X11Pixels, TheDisplayShowsWhatHeadlessDraws) {
  const scenes::Scene& scene = scenes::kScenes[GetParam()];
  std::string png = TempPng("scene");
  Outcome dump = RunCommand("SERANTO_W32_BACKEND=headless " SCENE_PROGRAM " " +
                            std::to_string(GetParam()) + " " + png);
  ASSERT_EQ(dump.status, 0) << dump.output;
  xclient::Image headless = xclient::ReadPng(png);
  std::filesystem::remove(png);
  ASSERT_GT(headless.width, 0);

  // The X window shows the client area and the scroll bars; the frame is the manager's.
  auto compare = [&](HWND hwnd, XId id, size_t* differences) {
    RECT window;
    // The picture includes the frame and the caption, the X window does not. The client origin
    // relative to the window's corner is therefore the offset to cut at: with a frame of 4 and a
    // caption of 19 that is 4, 23. The size comes from the X window, so scroll bars are compared
    // as well.
    GetWindowRect(hwnd, &window);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    xclient::Image shown = observer_.Capture(id);
    xclient::Image expected = xclient::Crop(headless, origin.x - window.left, origin.y - window.top,
                                            shown.width, shown.height);
    *differences = xclient::Differences(shown, expected);
    return *differences == 0;
  };

  size_t differences = 0;
  if (scene.build) {
    HWND top = scene.build();
    XId id = Shown(w32::test::WindowText(top));
    ASSERT_NE(id, 0u);
    // A window can be on the screen before its contents are painted, so the comparison is repeated
    // until it fits or the time is up.
    EXPECT_TRUE(PumpUntil([&] { return compare(top, id, &differences); }))
        << scene.name << ": " << differences << " pixels differ";
    return;
  }
  // The box is modal: the user's side looks at it from another thread, then answers it.
  NeedXdotool();
  // Written by the user thread while this one sits in MessageBoxA, and read after the join; `last`
  // keeps the latest count for the failure message.
  std::atomic<bool> same{false};
  std::atomic<size_t> last{0};
  std::thread user([&] {
    // The thread opens an Observer of its own instead of sharing observer_, whose display
    // connection belongs to the main thread.
    xclient::Observer eye;
    XId id = 0;
    Clock::time_point giveUp = Clock::now() + kPatience;
    while (Clock::now() < giveUp && !same) {
      if (!id) {
        id = eye.FindByTitle(scene.name);
      }
      if (id) {
        xclient::Image shown = eye.Capture(id);
        // The box's frame (dialog frame and caption) is left to the window manager.
        int frame = GetSystemMetrics(SM_CXDLGFRAME);
        int caption = GetSystemMetrics(SM_CYCAPTION);
        xclient::Image expected =
            xclient::Crop(headless, frame, frame + caption, shown.width, shown.height);
        last = xclient::Differences(shown, expected);
        // An empty capture has no pixels that could differ, so a width above 0 is needed before
        // equality counts.
        same = shown.width > 0 && last == 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The key is sent even when the pictures never matched: MessageBoxA returns once the box is
    // answered, and the join waits behind it. Return presses the default button, the first one,
    // hence IDYES below.
    if (id) {
      xclient::Xdotool("windowfocus --sync " + std::to_string(id) + " key Return");
    }
  });
  int answer = MessageBoxA(nullptr, scene.boxText, scene.name, scene.boxType);
  user.join();
  EXPECT_TRUE(same) << last << " pixels differ";
  EXPECT_EQ(answer, IDYES);
}

// Range leaves out its end, so the four rows of the table give the parameters 0 to 3; the last is
// the message box, which has no build function.
INSTANTIATE_TEST_SUITE_P(Scenes, X11Pixels, ::testing::Range(0, scenes::kSceneCount));

// Covers part of a window and takes the cover away again. The X server may have dropped the pixels
// underneath, so the layer has to bring them back from what it already drew: the picture must be
// whole again with no WM_PAINT in the log.
TEST_F(X11, AnUncoveredWindowIsRepaintedWithoutWmPaint) {
  HWND top = scenes::kScenes[1].build();
  XId id = Shown(w32::test::WindowText(top));
  ASSERT_NE(id, 0u);
  std::string png = TempPng("exposed");
  auto same = [&] {
    xclient::Image shown = observer_.Capture(id);
    // The reference here is the layer's own picture of the living window, written anew on each
    // try, not one from a headless process.
    if (!w32::test::DumpWindowPng(top, png.c_str())) {
      return false;
    }
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    RECT window;
    GetWindowRect(top, &window);
    xclient::Image expected = xclient::Crop(xclient::ReadPng(png), origin.x - window.left,
                                            origin.y - window.top, shown.width, shown.height);
    return shown.width > 0 && xclient::Differences(shown, expected) == 0;
  };
  ASSERT_TRUE(PumpUntil(same));
  // Empties the log once the first picture is right, so paint messages from showing the window do
  // not count in the check at the end.
  Take();
  // Another client's window over ours, then gone again.
  int x, y, w, h;
  ASSERT_TRUE(observer_.Geometry(id, &x, &y, &w, &h));
  Display* d = observer_.display();
  XId cover = XCreateSimpleWindow(d, DefaultRootWindow(d), x + 10, y + 10, 200, 150, 0, 0, 0);
  XMapRaised(d, cover);
  // Xlib buffers requests; the sync makes sure that the server has carried out the mapping before
  // anyone waits for its result.
  XSync(d, False);
  PumpUntil([&] { return observer_.Viewable(cover); });
  XDestroyWindow(d, cover);
  XSync(d, False);
  EXPECT_TRUE(PumpUntil(same));
  std::filesystem::remove(png);
  for (const std::string& line : Take()) {
    EXPECT_EQ(line.find("WM_PAINT"), std::string::npos) << line;
  }
}

// --- Keys -----------------------------------------------------------------------------------

TEST_F(X11, KeysArriveAsKeyDownCharAndKeyUp) {
  NeedXdotool();
  observer_.MapSpareKeys({XK_adiaeresis, XK_ssharp, XK_EuroSign});
  struct Case {
    const char* keys;  // xdotool key names
    std::vector<std::string> messages;
  };
  // WM_KEYDOWN and WM_KEYUP carry the virtual key, WM_CHAR the character: "a" is key 65 but
  // character 97, and with Shift character 65. Ctrl+C gives 67 - 64 = 3. Keys that make no
  // character, such as F1 or the arrows, have no WM_CHAR, and the keypad's End reports the same
  // key 35 as the other one.
  const Case cases[] = {
      {"a", {"WM_KEYDOWN 65", "WM_CHAR 97", "WM_KEYUP 65"}},
      // xdotool lets the modifier go first.
      {"shift+a", {"WM_KEYDOWN 16", "WM_KEYDOWN 65", "WM_CHAR 65", "WM_KEYUP 16", "WM_KEYUP 65"}},
      {"ctrl+c", {"WM_KEYDOWN 17", "WM_KEYDOWN 67", "WM_CHAR 3", "WM_KEYUP 17", "WM_KEYUP 67"}},
      {"7", {"WM_KEYDOWN 55", "WM_CHAR 55", "WM_KEYUP 55"}},
      {"F1", {"WM_KEYDOWN 112", "WM_KEYUP 112"}},
      {"F10", {"WM_KEYDOWN 121", "WM_KEYUP 121"}},
      {"F12", {"WM_KEYDOWN 123", "WM_KEYUP 123"}},
      {"Left", {"WM_KEYDOWN 37", "WM_KEYUP 37"}},
      {"Up", {"WM_KEYDOWN 38", "WM_KEYUP 38"}},
      {"Right", {"WM_KEYDOWN 39", "WM_KEYUP 39"}},
      {"Down", {"WM_KEYDOWN 40", "WM_KEYUP 40"}},
      {"Prior", {"WM_KEYDOWN 33", "WM_KEYUP 33"}},
      {"Next", {"WM_KEYDOWN 34", "WM_KEYUP 34"}},
      {"Home", {"WM_KEYDOWN 36", "WM_KEYUP 36"}},
      {"End", {"WM_KEYDOWN 35", "WM_KEYUP 35"}},
      {"Insert", {"WM_KEYDOWN 45", "WM_KEYUP 45"}},
      {"Delete", {"WM_KEYDOWN 46", "WM_KEYUP 46"}},
      {"Tab", {"WM_KEYDOWN 9", "WM_CHAR 9", "WM_KEYUP 9"}},
      {"Return", {"WM_KEYDOWN 13", "WM_CHAR 13", "WM_KEYUP 13"}},
      {"Escape", {"WM_KEYDOWN 27", "WM_CHAR 27", "WM_KEYUP 27"}},
      {"BackSpace", {"WM_KEYDOWN 8", "WM_CHAR 8", "WM_KEYUP 8"}},
      {"KP_Enter", {"WM_KEYDOWN 13", "WM_CHAR 13", "WM_KEYUP 13"}},
      {"KP_Add", {"WM_KEYDOWN 107", "WM_CHAR 43", "WM_KEYUP 107"}},
      {"KP_Multiply", {"WM_KEYDOWN 106", "WM_CHAR 42", "WM_KEYUP 106"}},
      {"KP_End", {"WM_KEYDOWN 35", "WM_KEYUP 35"}},
      // Characters without a virtual key of their own come as WM_CHAR in CP1252.
      {"adiaeresis", {"WM_CHAR 228"}},
      {"ssharp", {"WM_CHAR 223"}},
      {"EuroSign", {"WM_CHAR 128"}},
  };
  HWND hwnd;
  XId id;
  std::tie(hwnd, id) = FocusedWindow("keys");
  ASSERT_NE(id, 0u);
  for (const Case& c : cases) {
    ASSERT_TRUE(xclient::Xdotool(std::string("key ") + c.keys)) << c.keys;
    // Each row is awaited to its end before the next key is sent, so a late or surplus message is
    // charged to the key that caused it.
    EXPECT_THAT(Await("keys", {"WM_KEYDOWN", "WM_KEYUP", "WM_CHAR"}, c.messages),
                ElementsAreArray(c.messages))
        << c.keys;
  }
}

TEST_F(X11, ModifierStateAndAutoRepeat) {
  NeedXdotool();
  HWND hwnd;
  XId id;
  std::tie(hwnd, id) = FocusedWindow("mods");
  ASSERT_NE(id, 0u);
  std::vector<std::string> states;
  userlog::OnMessage("mods", [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    // The virtual key stays 'B' whatever modifier is held, so each press of b adds one entry, and
    // presses of the modifiers themselves add none.
    if (m == WM_KEYDOWN && w == 'B') {
      // GetKeyState is negative while a key is down, as of the message being handled, which is why
      // it is asked here and not after the loop. Bit 30 of `l` tells whether the key was down
      // before. The text always names Shift before Ctrl before Alt, whatever order the keys were
      // pressed in.
      states.push_back(std::string(GetKeyState(VK_SHIFT) < 0 ? "shift " : "") +
                       (GetKeyState(VK_CONTROL) < 0 ? "ctrl " : "") +
                       (GetKeyState(VK_MENU) < 0 ? "alt " : "") +
                       ((l & (1L << 30)) ? "repeat" : "first"));
    }
    // Returning false leaves the message to its usual handling; the handler merely listens.
    return false;
  });
  for (const char* keys : {"b", "shift+b", "ctrl+b", "alt+b", "shift+ctrl+b"}) {
    ASSERT_TRUE(xclient::Xdotool(std::string("key ") + keys));
  }
  PumpUntil([&] { return states.size() >= 5; });
  EXPECT_THAT(states, ElementsAreArray(
                          {"first", "shift first", "ctrl first", "alt first", "shift ctrl first"}));
  // Held down, the key repeats as further WM_KEYDOWN with the previous state set.
  states.clear();
  ASSERT_TRUE(xclient::Xdotool("keydown b"));
  PumpUntil([&] { return states.size() >= 3; });
  // Let go before the recorded states are judged: a failed ASSERT leaves the test, and a key still
  // held would go on repeating on the display.
  ASSERT_TRUE(xclient::Xdotool("keyup b"));
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states[0], "first");
  EXPECT_EQ(states[1], "repeat");
  // The layer's key state changes when the release is processed, not when xdotool returns, so the
  // messages have to run first.
  PumpUntil([&] { return GetKeyState('B') >= 0; });
  EXPECT_GE(GetKeyState('B'), 0) << "released";
}

// --- Mouse ----------------------------------------------------------------------------------

TEST_F(X11, ClicksDoubleClicksAndTheWheel) {
  NeedXdotool();
  HWND top;
  XId id;
  std::tie(top, id) = FocusedWindow("mouse");
  ASSERT_NE(id, 0u);
  HWND child = userlog::Child("child", top, 200, 100, 100, 80);
  int x, y, w, h;
  ASSERT_TRUE(observer_.Geometry(id, &x, &y, &w, &h));
  // Turns client coordinates into the screen positions xdotool wants. The window's place was read
  // once above, so the window must not move during the test; without a menu bar the X window's
  // corner is also the client area's.
  auto at = [&](int cx, int cy) {
    return "mousemove " + std::to_string(x + cx) + " " + std::to_string(y + cy);
  };
  struct Case {
    std::string actions;  // xdotool commands
    const char* window;
    std::vector<std::string> messages;
  };
  // X numbers the buttons 1 for left, 3 for right, and 4 and 5 for one wheel step up and down,
  // which arrive as 120 and -120. The child's corner is at 200, 100, so a click at 210, 115
  // reaches it as 10, 15.
  const Case cases[] = {
      {at(20, 30) + " click 1", "mouse", {"WM_LBUTTONDOWN 20,30", "WM_LBUTTONUP"}},
      {at(20, 30) + " click 3", "mouse", {"WM_RBUTTONDOWN", "WM_RBUTTONUP"}},
      {at(40, 50) + " click --repeat 2 --delay 80 1",
       "mouse",
       {"WM_LBUTTONDOWN 40,50", "WM_LBUTTONUP", "WM_LBUTTONDBLCLK", "WM_LBUTTONUP"}},
      // A third press starts afresh. (Each row starts where the last did not end: a press
      // close to the last row's would rightly make a double click.)
      {at(70, 60) + " click --repeat 3 --delay 80 1",
       "mouse",
       {"WM_LBUTTONDOWN 70,60", "WM_LBUTTONUP", "WM_LBUTTONDBLCLK", "WM_LBUTTONUP",
        "WM_LBUTTONDOWN 70,60", "WM_LBUTTONUP"}},
      // Too far apart for a double click.
      {at(100, 50) + " click 1 " + at(110, 50) + " click 1",
       "mouse",
       {"WM_LBUTTONDOWN 100,50", "WM_LBUTTONUP", "WM_LBUTTONDOWN 110,50", "WM_LBUTTONUP"}},
      // Too slow for one: well beyond the double-click time.
      {at(40, 120) + " click --repeat 2 --delay 1500 1",
       "mouse",
       {"WM_LBUTTONDOWN 40,120", "WM_LBUTTONUP", "WM_LBUTTONDOWN 40,120", "WM_LBUTTONUP"}},
      // A child gets its clicks in its own coordinates.
      {at(210, 115) + " click 1", "child", {"WM_LBUTTONDOWN 10,15", "WM_LBUTTONUP"}},
      // The wheel goes to the focus.
      {at(20, 30) + " click 4 click 5", "mouse", {"WM_MOUSEWHEEL 120", "WM_MOUSEWHEEL -120"}},
  };
  ASSERT_NE(child, nullptr);
  for (const Case& c : cases) {
    ASSERT_TRUE(xclient::Xdotool(c.actions)) << c.actions;
    EXPECT_THAT(Await(c.window, {"WM_LBUTTON", "WM_RBUTTON", "WM_MOUSEWHEEL"}, c.messages),
                ElementsAreArray(c.messages))
        << c.actions;
  }
}

// The menu bar lies in the X window above the client area: a click opens a drop-down drawn
// over the window, a second click chooses; the close box does nothing while the system
// menu's close command is greyed.
TEST_F(X11, TheMenuBarTakesClicksAndGreyedCloseIgnoresTheCloseBox) {
  NeedXdotool();
  HWND top;
  XId id;
  std::tie(top, id) = FocusedWindow("menus");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(SetFileMenu(top, "menus"));
  int x, y, w, h;
  ASSERT_TRUE(observer_.Geometry(id, &x, &y, &w, &h));
  int menu = GetSystemMetrics(SM_CYMENU);
  // The X window begins with the menu bar, so client row 0 lies `menu` pixels below its top. A
  // negative `cy` points into the bar: -menu / 2 is its middle.
  auto at = [&](int cx, int cy) {
    return "mousemove " + std::to_string(x + cx) + " " + std::to_string(y + menu + cy);
  };
  Take();
  // Save is the second item: 2 + 18 + 9 below the client area's top.
  ASSERT_TRUE(xclient::Xdotool(at(5, -menu / 2) + " click 1 sleep 0.2 " + at(10, 29) + " click 1"));
  EXPECT_THAT(Await("menus", {"WM_COMMAND"}, {"WM_COMMAND 102"}),
              ElementsAreArray({"WM_COMMAND 102"}));

  EnableMenuItem(GetSystemMenu(top, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  observer_.SendDelete(id);
  // Nothing is expected, so Await just listens for its short extra time; a WM_SYSCOMMAND or
  // WM_CLOSE in it would fail the test.
  EXPECT_THAT(Await("menus", {"WM_SYSCOMMAND", "WM_CLOSE"}, {}), ElementsAreArray<std::string>({}));
  EXPECT_TRUE(IsWindow(top));
}

// A menu chosen from the keyboard: the letters the menu takes type nothing into the window,
// neither the one that chose nor one that named no item.
TEST_F(X11, TheMenusLettersTypeNothing) {
  NeedXdotool();
  HWND top;
  XId id;
  std::tie(top, id) = FocusedWindow("menu keys");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(SetFileMenu(top, "menu keys"));
  Take();
  // Alt+F opens "&File", q names no item, s chooses "&Save" with 102, and a comes after the menu
  // has closed. The one character allowed is therefore 97; a 113 or 115 would be a letter that
  // leaked out of the menu.
  ASSERT_TRUE(xclient::Xdotool("key alt+f sleep 0.2 key q sleep 0.2 key s sleep 0.2 key a"));
  EXPECT_THAT(Await("menu keys", {"WM_COMMAND", "WM_CHAR"}, {"WM_COMMAND 102", "WM_CHAR 97"}),
              ElementsAreArray({"WM_COMMAND 102", "WM_CHAR 97"}));
}

TEST_F(X11, TheCaretBlinksWhileTheLoopWaits) {
  HWND top;
  XId id;
  std::tie(top, id) = FocusedWindow("blink");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(CreateCaret(top, nullptr, 2, 16));
  ASSERT_TRUE(ShowCaret(top));
  int flips = 0;
  bool last = w32::test::Caret().blinkOn;
  // A real loop blocked in GetMessageA; a timer ends it after about three blink times.
  SetTimer(top, 7, 1700, nullptr);
  MSG m;
  // Blinking has to go on without help from the test, so this is an ordinary message loop and not
  // PumpUntil, which would wake up every 10 milliseconds by itself.
  while (GetMessageA(&m, nullptr, 0, 0)) {
    if (m.message == WM_TIMER && m.wParam == 7) {
      break;
    }
    DispatchMessageA(&m);
    bool now = w32::test::Caret().blinkOn;
    // A changed state adds 1. Two changes between two messages would cancel out, so the count is a
    // lower bound, and the test asks for one flip at least.
    flips += now != last;
    last = now;
  }
  KillTimer(top, 7);
  bool now = w32::test::Caret().blinkOn;
  // The timer's message leaves the loop before the comparison, so a flip during the last wait is
  // counted here.
  flips += now != last;
  EXPECT_GE(flips, 1);
  DestroyCaret();
}

// The edit control's cut and paste go through the CLIPBOARD selection: another client reads
// what was copied (CP1252 as UTF-8), and a paste takes another client's text.
TEST_F(X11, TheEditControlCopiesAndPastesThroughTheClipboard) {
  HWND top;
  XId id;
  std::tie(top, id) = FocusedWindow("clip");
  ASSERT_NE(id, 0u);
  HWND edit = CreateWindowExA(0, "edit", nullptr, 0x50B000C4, 0, 0, 200, 100, top,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  SetWindowTextA(edit, "h\xE4llo");
  // With the caret at the start of the text, Shift+End selects all of it for the copy. These keys
  // are fed straight into the layer, so this test works without xdotool.
  w32::test::KeyDown(VK_SHIFT);
  w32::test::PressKey(VK_END);
  w32::test::KeyUp(VK_SHIFT);
  w32::test::KeyDown(VK_CONTROL);
  w32::test::PressKey('C');
  w32::test::KeyUp(VK_CONTROL);
  w32::test::RunUntilIdle();

  Display* d = observer_.display();
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom property = XInternAtom(d, "TEST_CLIP", False);
  // A window that is never mapped is enough to take part in selections: first it asks for the
  // clipboard, later it owns it.
  XId other = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(d, clipboard, utf8, property, other, CurrentTime);
  XFlush(d);
  XEvent ev{};
  // The owner asked here is the layer in this same process, and it answers while its messages run.
  // Waiting without pumping would never end.
  ASSERT_TRUE(PumpUntil([&] { return XCheckTypedWindowEvent(d, other, SelectionNotify, &ev); }));
  // A refused request would carry no property, so this tells an answer with data from a plain no.
  ASSERT_EQ(ev.xselection.property, property);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(d, other, property, 0, 1024, True, AnyPropertyType, &type, &format,
                               &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  // The CP1252 byte E4 must come out as the two bytes C3 A4; the length is taken from the
  // property, not from a terminating null.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), count), "h\xC3\xA4llo");
  XFree(data);

  // Now the other client holds the clipboard and answers from a thread of its own, as the
  // layer waits for it inside the paste.
  XSetSelectionOwner(d, clipboard, other, CurrentTime);
  XSync(d, False);
  std::atomic<bool> stop{false};
  // Until the join this thread alone uses `d`: the main thread feeds keys to the layer in the
  // meantime and returns to the connection afterwards.
  std::thread answer([&] {
    while (!stop) {
      XEvent r;
      if (!XCheckTypedWindowEvent(d, other, SelectionRequest, &r)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const std::string text = "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC";  // Grüß €
      XChangeProperty(d, r.xselectionrequest.requestor, r.xselectionrequest.property, utf8, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
      // The text is stored on the asking window before the notice goes out, since the notice tells
      // it to read. The notice repeats the fields of the request so that the receiver can match
      // them.
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.xselectionrequest.requestor;
      reply.xselection.selection = r.xselectionrequest.selection;
      reply.xselection.target = r.xselectionrequest.target;
      reply.xselection.property = r.xselectionrequest.property;
      reply.xselection.time = r.xselectionrequest.time;
      XSendEvent(d, r.xselectionrequest.requestor, False, NoEventMask, &reply);
      XFlush(d);
    }
  });
  w32::test::KeyDown(VK_CONTROL);
  // The text is still selected from the copy, and a paste would replace it. Ctrl+End drops the
  // selection and puts the caret behind the last character, so the paste appends.
  w32::test::PressKey(VK_END);
  w32::test::PressKey('V');
  w32::test::KeyUp(VK_CONTROL);
  w32::test::RunUntilIdle();
  // The pasting is over once the messages have run out, so no request is left that the thread
  // would have to answer.
  stop = true;
  answer.join();
  char text[64] = {};
  GetWindowTextA(edit, text, sizeof text);
  // The old text with the other client's behind it: C3 BC became FC, C3 9F became DF and the three
  // bytes of the euro sign became 80.
  EXPECT_STREQ(text, "h\xE4lloGr\xFC\xDF \x80");
  XDestroyWindow(d, other);
  XFlush(d);
}

TEST_F(X11, FocusInAndOutOfTheTopLevelWindow) {
  NeedXdotool();
  HWND first;
  XId firstId;
  std::tie(first, firstId) = FocusedWindow("first");
  HWND second;
  XId secondId;
  std::tie(second, secondId) = FocusedWindow("second");
  ASSERT_NE(firstId, 0u);
  ASSERT_NE(secondId, 0u);
  HWND pane = userlog::Child("pane", first);
  SetFocus(pane);  // activates the first window, which the display follows
  // Waits until the X server itself reports the focus on the first window. A request still under
  // way could otherwise arrive after the switch to the second one and undo it.
  PumpUntil([&] {
    XId focus;
    int revert;
    XGetInputFocus(observer_.display(), &focus, &revert);
    return focus == firstId;
  });
  xclient::Xdotool("windowfocus --sync " + std::to_string(secondId));
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == second; }));
  xclient::Xdotool("windowfocus --sync " + std::to_string(firstId));
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == first; }));
  EXPECT_TRUE(PumpUntil([&] { return GetFocus() == pane; })) << "the focus inside comes back";
  // With the focus on the root window no window of the layer has it, so there must be no active
  // window either.
  xclient::Xdotool("windowfocus --sync " + std::to_string(DefaultRootWindow(observer_.display())));
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == nullptr; }));
}

// --- Window manager -------------------------------------------------------------------------

TEST_F(X11, TitlesInUtf8AndTheMinimumSize) {
  HWND hwnd = userlog::Top("title");
  // Installed before the window is shown, so the minimum size can be asked from it in time.
  // Returning true means that the message is answered, with the result in `r`; false passes it on.
  userlog::OnMessage("title", [](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m != WM_GETMINMAXINFO) {
      return false;
    }
    reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{300, 200};
    *r = 0;
    return true;
  });
  SetWindowTextA(hwnd, "title");
  ShowWindow(hwnd, SW_SHOW);
  XId id = Shown("title");
  ASSERT_NE(id, 0u);
  SetWindowTextA(hwnd,
                 "Pr\xfc"
                 "fplatz \x80 \xdf");  // CP1252
  const std::string utf8 =
      "Pr\xc3\xbc"
      "fplatz \xe2\x82\xac \xc3\x9f";
  // FC, 80 and DF are one byte each in CP1252 and become two, three and two bytes in UTF-8. Both
  // title properties must hold the converted text.
  EXPECT_TRUE(PumpUntil([&] { return observer_.NetWmName(id) == utf8; }))
      << observer_.NetWmName(id);
  EXPECT_EQ(observer_.WmName(id), utf8);
  XSizeHints hints{};
  ASSERT_TRUE(observer_.NormalHints(id, &hints));
  ASSERT_TRUE(hints.flags & PMinSize);
  int frame = GetSystemMetrics(SM_CXFRAME);
  // The program states its minimum with frame and caption, while the X window has neither, so they
  // are taken off: a frame of 4 and a caption of 19 turn 300 x 200 into 292 x 173.
  EXPECT_EQ(hints.min_width, 300 - 2 * frame);
  EXPECT_EQ(hints.min_height, 200 - 2 * frame - GetSystemMetrics(SM_CYCAPTION));
  SetWindowTextA(hwnd, "Neu");
  EXPECT_TRUE(PumpUntil([&] { return observer_.NetWmName(id) == "Neu"; }));
}

TEST_F(X11, TheClassIconBecomesTheWindowIcon) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("icons-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Wider than high on purpose of the checks below: swapped sides would show as 8, 16 instead of
  // 16, 8.
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 8);
  cairo_t* cr = cairo_create(picture);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(picture, (dir / "IDI_TEST.png").c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(picture);
  setenv("SERANTO_W32_ICONS", dir.c_str(), 1);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hIcon = LoadIconA(nullptr, "IDI_TEST");
  wc.lpszClassName = "WithIcon";
  RegisterClassExA(&wc);
  // The variable is set just around loading the icon and registering the class, so icon loads in
  // later tests do not see the directory.
  unsetenv("SERANTO_W32_ICONS");
  HWND hwnd = CreateWindowExA(0, "WithIcon", "iconic", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                              100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  XId id = Shown("iconic");
  std::filesystem::remove_all(dir);  // read when the window was made
  ASSERT_NE(id, 0u);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // Asks for up to 1024 values, well above the 130 expected: width, height and 16 x 8 pixels. Xlib
  // hands out 32-bit property data as an array of long, whatever the size of a long.
  ASSERT_EQ(XGetWindowProperty(observer_.display(), id,
                               XInternAtom(observer_.display(), "_NET_WM_ICON", False), 0, 1024,
                               False, XA_CARDINAL, &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  ASSERT_EQ(count, 2u + 16u * 8u);
  EXPECT_EQ(values[0], 16u);
  EXPECT_EQ(values[1], 8u);
  EXPECT_EQ(values[2] & 0xFFFFFFFFu, 0xFFFF0000u) << "opaque red, ARGB";  // Xlib widens to long
  XFree(data);
}

// Runs each test twice, once on the bare display and once with openbox, as the way to the same
// messages differs: requests go through the manager or straight to the window.
class X11Managed : public X11, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    X11::SetUp();
    // A skip in the base set-up returns from that function alone. Without this check a window
    // manager would be started although there is no usable display.
    if (IsSkipped()) {
      return;
    }
    if (GetParam()) {
      NeedWindowManager();
    }
  }
};

TEST_P(X11Managed, TheCloseBoxAsksTheProgram) {
  HWND hwnd;
  XId id;
  std::tie(hwnd, id) = FocusedWindow("closing");
  ASSERT_NE(id, 0u);
  bool refuse = true;
  // While `refuse` holds, WM_CLOSE is answered here and never reaches the default handling, which
  // would destroy the window. Other messages pass through.
  userlog::OnMessage("closing", [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    *r = 0;
    return m == WM_CLOSE && refuse;
  });
  // With a manager the request goes to the root window, as from a taskbar, and the manager
  // forwards it; without one the window is sent the delete message directly.
  auto close = [&] {
    if (GetParam()) {
      observer_.SendToRoot(id, "_NET_CLOSE_WINDOW", CurrentTime, 2);
    } else {
      observer_.SendDelete(id);
    }
  };
  close();
  // 61536 is SC_CLOSE: the close box first arrives as a system command, whose default handling
  // then sends WM_CLOSE. The order is part of what the test checks.
  EXPECT_THAT(Await("closing", {"WM_SYSCOMMAND", "WM_CLOSE"}, {"WM_SYSCOMMAND 61536", "WM_CLOSE"}),
              ElementsAreArray({"WM_SYSCOMMAND 61536", "WM_CLOSE"}));
  EXPECT_TRUE(IsWindow(hwnd)) << "the program said no";
  refuse = false;
  close();
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_TRUE(PumpUntil([&] { return observer_.FindByTitle("closing") == 0; }));
}

TEST_P(X11Managed, MaximisedByTheProgramTheWindowFillsTheScreen) {
  HWND hwnd = userlog::Top("big");
  SetWindowTextA(hwnd, "big");
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  XId id = Shown("big");
  ASSERT_NE(id, 0u);
  int sw = GetSystemMetrics(SM_CXSCREEN);
  int sh = GetSystemMetrics(SM_CYSCREEN);
  int x = 0, y = 0, w = 0, h = 0;
  // The server's size and the layer's client area change at different moments, so the wait ends
  // when the window fills the screen and both agree. The last values are kept outside for the
  // failure message.
  EXPECT_TRUE(PumpUntil([&] {
    observer_.Geometry(id, &x, &y, &w, &h);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // With a manager its title bar takes the top; without one the screen is all the window's.
    bool filled =
        GetParam() ? (w == sw && h < sh && h > sh / 2) : (x == 0 && y == 0 && w == sw && h == sh);
    return filled && rc.right == w && rc.bottom == h;
  })) << x
      << "," << y << " " << w << "x" << h;
  EXPECT_TRUE(IsZoomed(hwnd));
  if (GetParam()) {
    auto state = observer_.NetWmState(id);
    EXPECT_THAT(state, ::testing::Contains("_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_THAT(state, ::testing::Contains("_NET_WM_STATE_MAXIMIZED_HORZ"));
  }
  auto sizes = Only(Take(), "big", {"WM_SIZE"});
  ASSERT_FALSE(sizes.empty());
  // Sizes on the way to the final one are allowed; the last must be type 2, maximised, with the
  // size the server reports.
  EXPECT_EQ(sizes.back(), "WM_SIZE 2 " + std::to_string(w) + "x" + std::to_string(h));
}

TEST_P(X11Managed, ResizeAndMoveFromOutsideArriveAsSizeAndMove) {
  HWND hwnd;
  XId id;
  std::tie(hwnd, id) = FocusedWindow("sized");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(xclient::Xdotool("windowsize --sync " + std::to_string(id) + " 500 300"));
  // The X window of a window without menu or scroll bars is its client area, so the 500 x 300 set
  // from outside arrive unchanged. One WM_SIZE is expected; a second one for the same change would
  // fail.
  EXPECT_THAT(Await("sized", {"WM_SIZE"}, {"WM_SIZE 0 500x300"}),
              ElementsAreArray({"WM_SIZE 0 500x300"}));
  RECT rc;
  GetClientRect(hwnd, &rc);
  EXPECT_EQ(rc.right, 500);
  EXPECT_EQ(rc.bottom, 300);
  ASSERT_TRUE(xclient::Xdotool("windowmove --sync " + std::to_string(id) + " 200 150"));
  // The layer's position is compared with the server's and not with 200, 150, because a manager
  // may count its own frame into the move.
  EXPECT_TRUE(PumpUntil([&] {
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    int x, y, w, h;
    observer_.Geometry(id, &x, &y, &w, &h);
    return origin.x == x && origin.y == y;
  }));
  auto moves = Only(Take(), "sized", {"WM_MOVE"});
  EXPECT_FALSE(moves.empty());
}

TEST_P(X11Managed, MaximiseAndMinimiseFromTheWindowManager) {
  if (!GetParam()) {
    GTEST_SKIP() << "without a window manager no one but the program maximises";
  }
  NeedXdotool();
  HWND hwnd;
  XId id;
  std::tie(hwnd, id) = FocusedWindow("states");
  ASSERT_NE(id, 0u);
  Atom vert = XInternAtom(observer_.display(), "_NET_WM_STATE_MAXIMIZED_VERT", False);
  Atom horz = XInternAtom(observer_.display(), "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  // The 1 asks the manager to add the two states that follow; a window counts as maximised when
  // both directions are set.
  observer_.SendToRoot(id, "_NET_WM_STATE", 1, static_cast<long>(vert), static_cast<long>(horz));
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(hwnd); }));
  auto sizes = Await("states", {"WM_SIZE 2"}, {"WM_SIZE 2"});
  EXPECT_FALSE(sizes.empty());
  ASSERT_TRUE(xclient::Xdotool("windowminimize --sync " + std::to_string(id)));
  EXPECT_TRUE(PumpUntil([&] { return IsIconic(hwnd); }));
  EXPECT_THAT(Await("states", {"WM_SIZE"}, {"WM_SIZE 1 0x0"}), ElementsAreArray({"WM_SIZE 1 0x0"}));
  ASSERT_TRUE(xclient::Xdotool("windowactivate --sync " + std::to_string(id)));
  EXPECT_TRUE(PumpUntil([&] { return !IsIconic(hwnd); }));
  // One size line ends the wait, whatever its type, and the last one is judged below. The window
  // was maximised before it was minimised, so it has to come back as type 2 and not in its normal
  // size.
  auto back = Await("states", {"WM_SIZE"}, {"WM_SIZE 2"});
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back.back().rfind("WM_SIZE 2 ", 0), 0u) << "restored to maximised";
}

TEST_P(X11Managed, MinimisedByTheProgramTheWindowLeavesTheScreen) {
  HWND hwnd;
  XId id;
  std::tie(hwnd, id) = FocusedWindow("icon");
  ASSERT_NE(id, 0u);
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(PumpUntil([&] { return !observer_.Viewable(id); }));
  EXPECT_TRUE(IsIconic(hwnd));
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_TRUE(PumpUntil([&] { return observer_.Viewable(id); }));
  EXPECT_FALSE(IsIconic(hwnd));
  auto sizes = Only(Take(), "icon", {"WM_SIZE"});
  // Minimising gives type 1 with no area, restoring type 0 with the old client area: 400 less 4 of
  // frame on each side is 392, and 300 less 8 of frame and 19 of caption is 273.
  std::vector<std::string> want = {"WM_SIZE 1 0x0", "WM_SIZE 0 392x273"};  // 400 x 300 framed
  EXPECT_THAT(sizes, ElementsAreArray(want));
}

// The parameter becomes part of the test's name, "none" or "openbox", so a failure tells which
// half it belongs to.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutManager, X11Managed, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "openbox" : "none"; });

// --- Threads --------------------------------------------------------------------------------

TEST_F(X11, AWorkersPostWakesALoopBlockedOnTheConnection) {
  HWND hwnd;
  XId id;
  std::tie(hwnd, id) = FocusedWindow("waiting");
  ASSERT_NE(id, 0u);
  PumpUntil([] { return true; });  // the display is up to date: the loop will block
  std::atomic<bool> got{false};
  std::atomic<bool> rescued{false};
  std::thread worker([&, target = hwnd, xid = id] {
    // Gives the main thread time to reach GetMessageA and block there; a post that came earlier
    // would be found in the queue without waking anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PostMessageA(target, WM_APP + 3, 42, 0);
    // Should the post not wake the loop, an event on the connection ends the wait.
    Clock::time_point giveUp = Clock::now() + kPatience;
    while (!got && Clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!got) {
      // Noted before the rescue, so the test fails with a message instead of hanging. Clearing a
      // pixel with exposures switched on makes the server send the window an event, which ends the
      // wait.
      rescued = true;
      xclient::Observer rescue;
      XClearArea(rescue.display(), xid, 0, 0, 1, 1, True);
      XFlush(rescue.display());
    }
  });
  MSG m{};
  // Ends with the posted message still in `m`, not dispatched, so that its fields can be checked
  // below.
  while (GetMessageA(&m, nullptr, 0, 0) && m.message != WM_APP + 3) {
    DispatchMessageA(&m);
  }
  // Must come before the join: the worker waits for this flag, and without it would sit out its
  // whole time and report a rescue.
  got = true;
  worker.join();
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 3));
  EXPECT_EQ(m.wParam, 42u);
  EXPECT_FALSE(rescued) << "the post did not wake the loop";
}

// --- Message boxes --------------------------------------------------------------------------

TEST_F(X11, MessageBoxesAnswerTheKeyboard) {
  NeedXdotool();
  struct Case {
    UINT type;
    const char* keys;
    int answer;
  };
  // Boxes start on the first button unless the type says otherwise. "Tab Return" on OK and Cancel
  // moves one on and presses Cancel; Left from the second button of Yes and No gives Yes; Down
  // twice goes from Yes over No to Cancel; Shift+Tab on the first button wraps round to the last.
  const Case cases[] = {
      {MB_OK, "Return", IDOK},
      {MB_OK, "Escape", IDOK},
      {MB_OKCANCEL, "Escape", IDCANCEL},
      {MB_OKCANCEL, "Tab Return", IDCANCEL},
      {MB_YESNO, "Escape Right Return", IDNO},  // no Cancel: Esc does nothing
      {MB_YESNO | MB_DEFBUTTON2, "Left Return", IDYES},
      {MB_YESNOCANCEL, "Down Down Return", IDCANCEL},
      {MB_YESNOCANCEL, "shift+Tab Return", IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, "Return", IDRETRY},
  };
  HWND main;
  XId mainId;
  std::tie(main, mainId) = FocusedWindow("owner");
  ASSERT_NE(mainId, 0u);
  HWND pane = userlog::Child("pane", main);
  SetFocus(pane);
  int n = 0;
  for (const Case& c : cases) {
    // Each box has a caption of its own, so the thread cannot take the previous box for the new
    // one while that is still leaving the screen.
    std::string caption = "Box " + std::to_string(++n);
    std::atomic<bool> disabled{false};
    std::thread user([&] {
      xclient::Observer eye;
      XId id = 0;
      Clock::time_point giveUp = Clock::now() + kPatience;
      while (!id && Clock::now() < giveUp) {
        id = eye.FindByTitle(caption);
        if (!id || !eye.Viewable(id)) {
          // A window found but not yet on the screen is forgotten again, so the loop goes on until
          // it can take the focus.
          id = 0;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      // Read while the box is up and before the keys that answer it, for the owner is enabled
      // again afterwards.
      disabled = !IsWindowEnabled(main);
      if (id) {
        xclient::Xdotool("windowfocus --sync " + std::to_string(id) + " key --delay 50 " + c.keys);
      }
    });
    // The owner passed is the child pane, yet it is the top-level window around it that must be
    // disabled, and the pane that must have the focus again at the end.
    int answer = MessageBoxA(pane, "Weiter?", caption.c_str(), c.type);
    user.join();
    EXPECT_EQ(answer, c.answer) << c.keys;
    EXPECT_TRUE(disabled) << "the owner takes no input while the box is up";
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetFocus(), pane) << "the focus comes back";
  }
  auto shown = w32::test::ShownMessageBoxes();
  // One record for each row. `scripted` is false because the answer came from keys on the display
  // and was not prepared by the test.
  ASSERT_EQ(shown.size(), std::size(cases));
  EXPECT_EQ(shown[0].text, "Weiter?");
  EXPECT_FALSE(shown[0].scripted);
}

TEST_F(X11, AMessageBoxTakesClicksOnItsButtons) {
  NeedXdotool();
  std::thread user([&] {
    xclient::Observer eye;
    XId id = 0;
    Clock::time_point giveUp = Clock::now() + kPatience;
    while (Clock::now() < giveUp && !(id && eye.Viewable(id))) {
      id = eye.FindByTitle("Klick");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int x, y, w, h;
    if (id && eye.Geometry(id, &x, &y, &w, &h)) {
      // Two buttons centred in the bottom row: the second one's middle.
      int middle = x + w / 2 + 4 + 75 / 2;
      // The point is 4 + 37 = 41 pixels right of the box's middle and 12 + 11 = 23 above its lower
      // edge, which falls on the No button.
      xclient::Xdotool("mousemove --sync " + std::to_string(middle) + " " +
                       std::to_string(y + h - 12 - 11) + " click 1");
    }
  });
  int answer = MessageBoxA(nullptr, "Ja oder nein?", "Klick", MB_YESNO);
  user.join();
  EXPECT_EQ(answer, IDNO);
}

// --- Choice of back end ---------------------------------------------------------------------

TEST(X11Choice, WithoutADisplayHeadlessUnlessX11IsAskedFor) {
  // Each case asks a fresh helper process, as the environment differs from one to the next. The
  // test uses no fixture and so runs without a display too.
  Outcome fallback =
      RunCommand("env -u DISPLAY -u SERANTO_W32_BACKEND " SCENE_PROGRAM " --backend");
  EXPECT_EQ(fallback.status, 0);
  EXPECT_EQ(fallback.output, "headless\n");
  Outcome asked = RunCommand("env -u DISPLAY SERANTO_W32_BACKEND=x11 " SCENE_PROGRAM " --backend");
  EXPECT_NE(asked.status, 0);
  // Asked for by name, X11 must not fall back silently: the program fails with one single line,
  // which names the setting. Errors are part of the output, so a second line would be counted.
  EXPECT_EQ(std::count(asked.output.begin(), asked.output.end(), '\n'), 1) << asked.output;
  EXPECT_THAT(asked.output, ::testing::HasSubstr("BACKEND=x11"));
  Outcome unreachable =
      RunCommand("DISPLAY=:7777 SERANTO_W32_BACKEND=x11 " SCENE_PROGRAM " --backend");
  EXPECT_NE(unreachable.status, 0);
  // Here a display is named but cannot be reached, and the message has to say which one.
  EXPECT_THAT(unreachable.output, ::testing::HasSubstr(":7777"));
  Outcome forced = RunCommand("SERANTO_W32_BACKEND=headless " SCENE_PROGRAM " --backend");
  EXPECT_EQ(forced.output, "headless\n");
  // That X11 is chosen by itself can be tested just where there is a display; the cases above hold
  // without one.
  if (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) {
    Outcome chosen = RunCommand("env -u SERANTO_W32_BACKEND " SCENE_PROGRAM " --backend");
    EXPECT_EQ(chosen.output, "x11\n");
  }
}

}  // namespace
