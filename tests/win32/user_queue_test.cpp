// Message queues: the order in which kinds of messages are taken, the queue status, timers
// on a virtual clock, and the paths other threads use (posting, sending, painting, ends of
// threads, a nested wait ended by a worker's result).
#include <windows.h>
#include <process.h>

#include <atomic>
#include <functional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "user_log.h"

namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using userlog::Child;
using userlog::Lines;
using userlog::Take;
using userlog::Top;

// Each test starts with a shown main window and pane, nothing left to paint and an empty log. On
// the virtual clock time moves only through AdvanceClock, so a timer is due at an exact step. Pump
// then takes whatever is queued, and Take hands over the logged lines and empties the log.
class UserQueue : public userlog::Fixture {
 protected:
  void SetUp() override {
    userlog::Fixture::SetUp();
    w32::test::UseVirtualClock(true);
    main_ = Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    pane_ = Child("pane", main_, 0, 0, 100, 50);
    userlog::Pump();
    Take();
  }
  HWND main_ = nullptr;
  HWND pane_ = nullptr;
};

TEST_F(UserQueue, PostedFirstThenInputThenPaintThenTimer) {
  // The four kinds are arranged in the reverse of the order expected, with the timer already due
  // first and the posts last. Taking messages simply in order of arrival would therefore fail.
  SetTimer(pane_, 3, 100, nullptr);
  w32::test::AdvanceClock(100);
  InvalidateRect(pane_, nullptr, TRUE);
  w32::test::PressKey('Q');
  PostMessageA(pane_, WM_APP + 1, 1, 0);
  PostMessageA(main_, WM_APP + 1, 2, 0);
  userlog::Pump();
  // The key goes to main, which has the focus. 81 is the key code of Q and 113 the character q, as
  // no Shift is held; WM_CHAR comes between the key going down and up. The erase is sent from
  // inside the pane's painting.
  EXPECT_THAT(Take(), ElementsAre("pane WM_APP+1 1 posted", "main WM_APP+1 2 posted",
                                  "main WM_KEYDOWN 81 posted", "main WM_CHAR 113 posted",
                                  "main WM_KEYUP 81 posted", "pane WM_PAINT posted",
                                  "pane WM_ERASEBKGND sent", "pane WM_TIMER 3 posted"));
}

// One call of GetQueueStatus after some preparation.
struct StatusCase {
  const char* name;
  // Runs on the test's own thread just before the status is read, and leaves the queue in the
  // state to be reported.
  std::function<void(HWND pane)> arrange;
  UINT flags;
  // The high word holds the kinds now waiting, the low word those that arrived since the status
  // was last asked for.
  DWORD expected;
};

// GoogleTest finds this overload through the argument's type and prints the name where it would
// otherwise print the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class UserQueueStatus : public UserQueue, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(UserQueueStatus, ReportsOnlyWhatIsStillQueued) {
  GetParam().arrange(pane_);
  EXPECT_EQ(GetQueueStatus(GetParam().flags), GetParam().expected);
}

// Waiting and not yet reported: the same bit in both words.
const DWORD kPostedNew = (QS_POSTMESSAGE << 16) | QS_POSTMESSAGE;

const StatusCase kStatus[] = {
    {"Empty", [](HWND) {}, QS_POSTMESSAGE, 0},
    {"Posted", [](HWND p) { PostMessageA(p, WM_APP, 0, 0); }, QS_POSTMESSAGE, kPostedNew},
    {"PostedAndAlreadyLookedAt",
     [](HWND p) {
       PostMessageA(p, WM_APP, 0, 0);
       // This call uses up the "new" bit but takes no message, so the next one reports the high
       // word alone.
       GetQueueStatus(QS_POSTMESSAGE);
     },
     QS_POSTMESSAGE, QS_POSTMESSAGE << 16},
    {"PostedAndTaken",
     [](HWND p) {
       PostMessageA(p, WM_APP, 0, 0);
       // Once the message is dispatched neither word may mention it, even though no status was
       // asked for in between.
       userlog::Pump();
     },
     QS_POSTMESSAGE, 0},
    {"PostedForAWindowDestroyedSince",
     [](HWND p) {
       PostMessageA(p, WM_APP, 0, 0);
       // The window's posted messages go with it, and the status must not count one that can never
       // be delivered.
       DestroyWindow(p);
     },
     QS_POSTMESSAGE, 0},
    {"TimerOnlyIsNotPosted",
     [](HWND p) {
       SetTimer(p, 1, 100, nullptr);
       w32::test::AdvanceClock(100);
     },
     QS_POSTMESSAGE, 0},
    {"TimerOnlyAskedForTimers",
     [](HWND p) {
       SetTimer(p, 1, 100, nullptr);
       w32::test::AdvanceClock(100);
     },
     QS_TIMER, (QS_TIMER << 16) | QS_TIMER},
    {"TimerNotYetDue",
     [](HWND p) {
       SetTimer(p, 1, 100, nullptr);
       // One millisecond short of the interval, so no timer bit may show yet.
       w32::test::AdvanceClock(99);
     },
     QS_TIMER, 0},
    {"PaintOnlyIsNotPosted", [](HWND p) { InvalidateRect(p, nullptr, TRUE); }, QS_POSTMESSAGE, 0},
    {"PaintOnlyAskedForPaints", [](HWND p) { InvalidateRect(p, nullptr, TRUE); }, QS_PAINT,
     (QS_PAINT << 16) | QS_PAINT},
    {"PaintOfAHiddenWindowIsNone",
     [](HWND p) {
       ShowWindow(p, SW_HIDE);
       // Without this pump the parent's own pending paint would set QS_PAINT and hide what the
       // case asks.
       userlog::Pump();  // the parent repaints where the pane was
       // Marking a hidden window must not count as a paint, since no WM_PAINT can come of it.
       InvalidateRect(p, nullptr, TRUE);
     },
     QS_PAINT, 0},
    {"KeysAreInputNotPosted", [](HWND) { w32::test::PressKey(VK_F10); }, QS_POSTMESSAGE, 0},
    {"QuitCountsAsPosted", [](HWND) { PostQuitMessage(0); }, QS_POSTMESSAGE, kPostedNew},
};
// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Status, UserQueueStatus, ::testing::ValuesIn(kStatus),
                         [](const auto& info) { return std::string(info.param.name); });

// A timer with its interval in milliseconds and a series of steps on the virtual clock.
struct TimerCase {
  const char* name;
  UINT interval;
  // Each step advances the clock (negative: restart the timer with its interval), then
  // pumps; `ticks` is how many WM_TIMER that step dispatched.
  std::vector<std::pair<int, int>> steps;  // {advance, ticks}
};

void PrintTo(const TimerCase& c, std::ostream* os) {
  *os << c.name;
}

class UserTimer : public UserQueue, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(UserTimer, TicksOnlyWhenDueAndAtMostOncePending) {
  const TimerCase& c = GetParam();
  // For a timer that belongs to a window, SetTimer returns the id it was given.
  ASSERT_EQ(SetTimer(pane_, 15, c.interval, nullptr), 15u);
  int step = 0;
  for (auto [advance, ticks] : c.steps) {
    if (advance < 0) {
      // Setting the same id on the same window replaces the timer and counts from now. In
      // SettingAgainRestartsIt 60 ms pass before the restart and 60 after it without a tick; 40
      // more complete the new 100.
      SetTimer(pane_, 15, c.interval, nullptr);
    } else if (advance == 0) {
      // A step of zero kills the timer, so the steps after it expect no ticks.
      KillTimer(pane_, 15);
    } else {
      w32::test::AdvanceClock(static_cast<DWORD>(advance));
    }
    userlog::Pump();
    Lines got = Take();
    // Take has emptied the log, so the count belongs to this step alone.
    EXPECT_EQ(static_cast<int>(got.size()), ticks) << "step " << step;
    for (const auto& line : got) {
      EXPECT_EQ(line, "pane WM_TIMER 15 posted");
    }
    ++step;
  }
}

// In LateTicksAreCoalesced 5000 ms hold 25 intervals of 200 but give a single WM_TIMER, and the
// next is due a full interval later: nothing after 199 ms, one after 200. IntervalBelowTheMinimum
// asks for 1 ms and gets the minimum of 10, hence no tick at 5 and one at 10.
const TimerCase kTimers[] = {
    {"NotBeforeItsInterval", 200, {{199, 0}, {1, 1}}},
    {"LateTicksAreCoalesced", 200, {{5000, 1}, {199, 0}, {1, 1}}},
    {"Periodic", 100, {{100, 1}, {100, 1}, {100, 1}}},
    {"KilledTimerIsSilent", 100, {{50, 0}, {0, 0}, {500, 0}}},
    {"SettingAgainRestartsIt", 100, {{60, 0}, {-1, 0}, {60, 0}, {40, 1}}},
    {"IntervalBelowTheMinimum", 1, {{5, 0}, {5, 1}}},
};
INSTANTIATE_TEST_SUITE_P(Timers, UserTimer, ::testing::ValuesIn(kTimers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserQueue, QuitEndsTheLoopAfterPostedMessages) {
  // The quit is asked for first yet has to come last: it is held back until the posted messages
  // have been taken.
  PostQuitMessage(7);
  PostMessageA(pane_, WM_APP + 2, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 2));
  // GetMessageA returns 0 for WM_QUIT, which is what ends a normal loop, and the exit code arrives
  // in wParam.
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 7u);
}

// Threads: run under ThreadSanitizer too.
class UserThreads : public UserQueue {
 protected:
  // The base fixture switches the virtual clock on. These tests block in GetMessageA and need real
  // time, as nobody would advance the clock while the thread waits.
  void SetUp() override {
    UserQueue::SetUp();
    w32::test::UseVirtualClock(false);
  }

  // Takes and dispatches messages until `done`; the worker's posts wake each wait.
  static void PumpUntil(const std::function<bool()>& done) {
    // The condition is tested before each wait, so one that already holds does not block. It has
    // to come true through a message, because nothing else ends the wait in GetMessageA.
    while (!done()) {
      MSG m;
      ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
      userlog::DispatchMarked(m);
    }
  }
};

TEST_F(UserThreads, PostFromAnotherThreadWakesABlockedGetMessage) {
  // The post may come before the wait begins or during it; both must end with the message being
  // returned.
  std::thread worker([this] { PostMessageA(pane_, WM_APP + 7, 211, 0); });
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  worker.join();
  EXPECT_EQ(m.hwnd, pane_);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 7));
  EXPECT_EQ(m.wParam, 211u);
}

// The worker gets a null argument and finds its target here. It is atomic because two threads use
// it.
std::atomic<HWND> g_resultTarget;

void __cdecl PostResultAndEnd(void*) {
  PostMessageA(g_resultTarget.load(), WM_APP + 7, 211, 0);
}

TEST_F(UserThreads, NestedWaitEndedByAResultFromAWorker) {
  g_resultTarget = pane_;
  bool finished = false;
  // This handler is entered again while it runs: its WM_APP+5 call is still waiting in PumpUntil
  // when WM_APP+7 arrives and sets the flag for which that call waits.
  userlog::OnMessage("pane", [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_APP + 7) {
      finished = true;
    }
    if (m != WM_APP + 5) {
      return false;
    }
    // The command starts the worker and waits, taking every message of the thread.
    finished = false;
    // _beginthread reports failure as -1, not as zero.
    EXPECT_NE(_beginthread(PostResultAndEnd, 0, nullptr), static_cast<uintptr_t>(-1));
    PumpUntil([&] { return finished; });
    // The lines are guarded by the log's mutex. It is taken only after the wait, so it is not held
    // while the nested loop dispatches messages.
    std::lock_guard<std::mutex> lock(userlog::L().mutex);
    userlog::L().lines.push_back("wait ended " + std::to_string(w));
    return true;
  });
  PostMessageA(pane_, WM_APP + 5, 4, 0);
  PostMessageA(main_, WM_APP + 1, 1, 0);  // taken by the nested wait, as every message is
  // The first message dispatched here runs the whole command, whose nested loop takes the others.
  // The flag is set when that returns, so this loop ends without waiting again.
  PumpUntil([&] { return finished; });
  EXPECT_THAT(Take(), ElementsAre("pane WM_APP+5 4 posted", "main WM_APP+1 1 posted",
                                  "pane WM_APP+7 211 posted", "wait ended 4"));
}

TEST_F(UserThreads, BlockedGetMessageWakesForADueTimer) {
  // No other message is due, so the wait itself has to notice the timer running out.
  SetTimer(pane_, 4, 10, nullptr);
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(m.wParam, 4u);
}

void __cdecl DoNothing(void*) {}

TEST_F(UserThreads, EndOfAThreadWakesItsStarter) {
  ASSERT_NE(_beginthread(DoNothing, 0, nullptr), static_cast<uintptr_t>(-1));
  MSG m;
  // The thread posts nothing, so the WM_NULL without a window comes from its end. It lets a loop
  // that waits for a thread wake up and look at its condition again.
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_NULL));
  EXPECT_EQ(m.hwnd, nullptr);
}

TEST_F(UserThreads, SendFromAnotherThreadRunsOnTheWindowsThread) {
  std::thread::id ranOn;
  userlog::OnMessage("pane", [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_APP + 2) {
      return false;
    }
    // Stored by the window procedure and compared below with the test's own thread, which created
    // the pane.
    ranOn = std::this_thread::get_id();
    *r = 42;
    return true;
  });
  std::atomic<LRESULT> answer{0};
  std::thread worker([&] {
    // The worker blocks here until the owner, inside its message loop, has run the window
    // procedure. The post after it therefore tells the loop that the answer is already there.
    answer = SendMessageA(pane_, WM_APP + 2, 0, 0);
    PostMessageA(pane_, WM_APP + 9, 0, 0);
  });
  bool posted = false;
  // A second handler for the same window joins the first: the answer 42 still has to come from the
  // earlier one.
  userlog::OnMessage("pane", [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    posted = posted || m == WM_APP + 9;
    return false;
  });
  PumpUntil([&] { return posted; });
  worker.join();
  EXPECT_EQ(answer.load(), 42);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(UserThreads, RepaintFromAWorkerIsPaintedByTheOwner) {
  const std::thread::id owner = std::this_thread::get_id();
  std::atomic<bool> paintedElsewhere{false};
  userlog::OnMessage("pane", [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_PAINT && std::this_thread::get_id() != owner) {
      paintedElsewhere = true;
    }
    return false;
  });
  std::thread worker([this] {
    // The mark is set on the worker, but the painting belongs to the thread that created the
    // window.
    InvalidateRect(pane_, nullptr, TRUE);
    UpdateWindow(pane_);  // waits until the owner has painted
    PostMessageA(pane_, WM_APP + 9, 0, 0);
  });
  MSG m{};
  // Comparing with zero ends the loop on WM_QUIT, which gives 0, and also on an error, which gives
  // -1.
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    userlog::DispatchMarked(m);
    if (m.message == WM_APP + 9) {
      break;
    }
  }
  worker.join();
  // Mostly the worker's UpdateWindow sends the paint. The owner's loop may take it from its
  // queue first, as on Windows: then UpdateWindow finds nothing left to paint, or, when it
  // looked before the owner's BeginPaint, sends a WM_PAINT that finds nothing to paint.
  EXPECT_THAT(
      Take(),
      AnyOf(
          ElementsAre("pane WM_PAINT sent", "pane WM_ERASEBKGND sent", "pane WM_APP+9 0 posted"),
          ElementsAre("pane WM_PAINT posted", "pane WM_ERASEBKGND sent", "pane WM_APP+9 0 posted"),
          ElementsAre("pane WM_PAINT posted", "pane WM_ERASEBKGND sent", "pane WM_PAINT sent",
                      "pane WM_APP+9 0 posted")));
  EXPECT_FALSE(paintedElsewhere);
}

TEST_F(UserThreads, ManyPostersLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) {
        // wParam carries the poster and lParam its running number, which is all the receiver needs
        // to check the order.
        PostMessageA(pane_, WM_APP + 3, t, i);
      }
    });
  }
  std::vector<int> next(kThreads, 0);
  int taken = 0;
  while (taken < kThreads * kEach) {
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    if (m.message != WM_APP + 3) {
      continue;
    }
    // Each poster's messages come in the order it posted them.
    EXPECT_EQ(m.lParam, next[m.wParam]++);
    ++taken;
  }
  for (auto& w : workers) {
    w.join();
  }
}

}  // namespace
