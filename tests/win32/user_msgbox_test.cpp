// Message boxes answered from the script: answers and default buttons, the owner disabled
// while a box is up, the box's own loop keeping timers and results flowing, boxes and the
// bell on a worker thread.
#include <windows.h>

#include <atomic>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "user_log.h"

namespace {

using ::testing::Contains;
using userlog::Child;
using userlog::Take;
using userlog::Top;

// Nobody clicks in these tests. Each MessageBoxA takes the next entry queued with
// ScriptMessageBoxes, or its default button once the script is empty, and is recorded for
// ShownMessageBoxes. An entry holds the answer and a condition that keeps the box up until it
// returns true; nullptr means no waiting.
class UserMessageBox : public userlog::Fixture {};

TEST_F(UserMessageBox, UnscriptedBoxesTakeTheirDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  };
  // MB_DEFBUTTON2 and MB_DEFBUTTON3 pick the default by position among the box's own buttons, so
  // the third of Yes, No, Cancel is Cancel.
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_ICONWARNING, IDYES},  // 0x34
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY},  // no third button: the first
      {MB_ICONERROR, IDOK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", c.type), c.answer) << c.type;
  }
  auto shown = w32::test::ShownMessageBoxes();
  // This has to be an ASSERT, since the line after it reads the first element.
  ASSERT_EQ(shown.size(), std::size(cases));
  EXPECT_FALSE(shown[0].scripted);
}

TEST_F(UserMessageBox, ScriptedAnswersInOrderAndWhatWasShown) {
  HWND main = Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND pane = Child("pane", main);
  // Two answers for three boxes: the last box shows what happens once the script has run out.
  w32::test::ScriptMessageBoxes({{IDNO, nullptr}, {IDCANCEL, nullptr}});
  // The text is split after \xfc because a hex escape swallows every hex digit that follows, and
  // the b of the next word is one.
  EXPECT_EQ(MessageBoxA(pane,
                        "Datei \xfc"
                        "berschreiben?\nJa oder nein",
                        "FRAGE", 0x34),
            IDNO);
  EXPECT_TRUE(IsWindowEnabled(main)) << "enabled again after the box";
  EXPECT_EQ(MessageBoxA(nullptr, "Programm abgebrochen!", nullptr, MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_YESNO), IDYES) << "script used up";
  auto shown = w32::test::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 3u);
  // The record keeps the child window that was passed, although it is the top-level window above
  // it that gets disabled.
  EXPECT_EQ(shown[0].owner, pane);
  EXPECT_EQ(shown[0].caption, "FRAGE");
  EXPECT_EQ(shown[0].text,
            "Datei \xfc"
            "berschreiben?\nJa oder nein");
  EXPECT_EQ(shown[0].type, 0x34u);
  EXPECT_EQ(shown[0].answer, IDNO);
  EXPECT_TRUE(shown[0].ownerDisabled) << "the owner's top-level window takes no input";
  EXPECT_TRUE(shown[0].scripted);
  EXPECT_EQ(shown[1].owner, nullptr);
  EXPECT_EQ(shown[1].caption, "Error") << "no caption given";
  EXPECT_FALSE(shown[1].ownerDisabled);
  EXPECT_FALSE(shown[2].scripted);
}

TEST_F(UserMessageBox, QuitDuringABoxEndsItsLoopAndStaysForTheOuterOne) {
  // The quit is pending before the box opens and the condition never turns true, so only the quit
  // can end the box's loop. The box must put it back: otherwise the GetMessageA below would not
  // return 0 with exit code 3, and a program's main loop would run on.
  PostQuitMessage(3);
  w32::test::ScriptMessageBoxes({{IDOK, [] { return false; }}});
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OK), IDOK);
  MSG m;
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 3u);
}

class UserThreadsMessageBox : public userlog::Fixture {};

TEST_F(UserThreadsMessageBox, BoxLoopKeepsTimersAndWorkerResultsFlowing) {
  HWND main = Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND pane = Child("pane", main);
  std::atomic<int> ticks{0};
  std::atomic<bool> result{false};
  // The handler only takes notes; returning false leaves the message to its usual handling.
  userlog::OnMessage("pane", [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_TIMER) {
      ++ticks;
    }
    if (m == WM_APP + 7) {
      result = true;
    }
    return false;
  });
  SetTimer(pane, 15, 10, nullptr);
  std::thread worker;
  // The box stays up until the worker's result and two ticks went through its loop.
  w32::test::ScriptMessageBoxes({{IDOK, [&] { return result && ticks >= 2; }}});
  // Whether this post arrives before or after the box opens does not matter. The test itself pumps
  // nothing in between, so both it and the ticks can reach the pane only through the box's loop.
  worker = std::thread([pane] { PostMessageA(pane, WM_APP + 7, 211, 0); });
  EXPECT_EQ(MessageBoxA(pane, "running", "TEST", MB_OK), IDOK);
  worker.join();
  EXPECT_TRUE(result);
  EXPECT_GE(ticks, 2);
  EXPECT_THAT(Take(), Contains(::testing::StartsWith("pane WM_APP+7 211")));
}

TEST_F(UserThreadsMessageBox, BoxAndBellOnAWorkerThread) {
  HWND main = Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  w32::test::ScriptMessageBoxes({{IDYES, nullptr}});
  std::atomic<int> answer{0};
  std::thread worker([&] {
    // No owner is passed, so main, which belongs to the test's thread, must stay enabled.
    answer = MessageBoxA(nullptr, "Simulation", "LINK", MB_YESNO);
    MessageBeep(0);
    MessageBeep(MB_ICONHAND);
  });
  // Joined before the answer and the beeps are read, so both calls to MessageBeep have been
  // recorded.
  worker.join();
  EXPECT_EQ(answer.load(), IDYES);
  EXPECT_EQ(w32::test::Beeps(), (std::vector<UINT>{0, MB_ICONHAND}));
  EXPECT_TRUE(IsWindowEnabled(main));
}

}  // namespace
