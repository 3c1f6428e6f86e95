// The test run's display and keys on the interface thread: the page for each phase and for
// the pause, error and hold states, the keys of the four key modes as requests that the
// worker applies at its next step, the hold pages of the start wait (also when the posted
// code went missing), the popup with messages and link errors, on the headless back end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_SUB.h"
#include "shell/frame_fixture.h"
#include "tester/Kel_TST_VIEW.h"
#include "testprog/Kel_PRG.h"
#include "w32/user_test.h"

namespace {

// The test data as the view asks it: a program for the overall result, the repeat flag,
// and what the view showed.
class ViewData : public Kel_TST_DATA {
 public:
  Kel_PRG* Program() override { return &program; }
  bool RepeatFlag() override { return repeat; }
  bool ShowTestView(std::int16_t kind) override {
    views.push_back(kind);
    return true;
  }
  void EditGoodCounter() override { ++counterDialogs; }

  Kel_PRG program;
  bool repeat = false;
  std::vector<std::int16_t> views;
  int counterDialogs = 0;
};

// A run whose worker-side state the test sets, as the worker would have left it.
class ViewRun : public Kel_TST {
 public:
  void Set(std::int16_t phase, bool paused, bool error, bool hold, bool armed) {
    m_phase.store(phase);
    m_paused.store(paused ? 1 : 0);
    m_errorActive.store(error ? 1 : 0);
    m_errorCode.store(error ? ST_NO_PROGRAM : 0);
    m_holdWait.store(hold ? 1 : 0);
    m_startArmed.store(armed ? 1 : 0);
    m_runRequest.store(1);
  }
  // The worker begins a start wait and posts its code.
  void BeginHold() {
    m_holdAnswer.store(0);
    m_holdRound.fetch_add(1);
    m_holdWait.store(1);
  }
  void RaiseError(std::int16_t code) {
    m_errorCode.store(code);
    m_errorActive.store(1);
    RequestRefresh();
  }
  void SetResultReady(bool on) { m_resultReady.store(on ? 1 : 0); }
  void SetLinkPopupShown(bool on) { m_linkPopupShown.store(on ? 1 : 0); }
  bool RecoverAsked() const { return m_recoverRequest.load() != 0; }
  bool LeaveErrorAsked() const { return m_leaveErrorRequest.load() != 0; }
};

class RunView : public FrameTest, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
  std::string Lang() const { return GetParam() == 0 ? "de" : "en"; }
  void SetUp() override {
    FrameTest::SetUp();
    run.SetData(&data);
    run.SetTestMode(&mode);
  }
  void TearDown() override {
    g_Frame.Popup().DropPopup();
    FrameTest::TearDown();
  }
  void SetHold(std::uint8_t holdFlags, bool goodHoldBit) {
    Kel_TMOD_VALUES v = mode.Values();
    v.holdFlags = holdFlags;
    v.numberFlags = goodHoldBit ? 0x10 : 0;
    mode.SetValues(v);
  }
  // The run's page opened as the automatic run opens it.
  void OpenPage() {
    ASSERT_TRUE(g_Frame.OpenFormPage(14));
    g_Frame.MainPane().LoadKeyBar(kTstTextFile, 5);
    g_Frame.DefineRunStatusFields();
    g_Frame.Layout();
  }
  void Dump(const std::string& name) {
    w32::test::RunUntilIdle();
    const std::string path = ::testing::TempDir() + name + "_" + Lang() + ".png";
    EXPECT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), path.c_str())) << path;
  }

  ViewData data;
  Kel_TMOD mode;
  ViewRun run;
};

TEST_P(RunView, PagesFollowThePhaseAndThePauseAndErrorStates) {
  struct Case {
    std::int16_t phase;
    bool paused;
    bool error;
    bool endRequested;
    std::int16_t page;
  } cases[] = {
      {1, false, false, false, 11}, {2, false, false, false, 12},  {3, false, false, false, 13},
      {7, false, false, false, 13}, {11, false, false, false, 13}, {5, false, false, true, 14},
      {1, true, false, false, 21},  {2, true, false, false, 22},   {6, true, false, false, 23},
      {6, true, false, true, 24},   {1, false, true, false, 31},   {2, false, true, false, 32},
      {4, false, true, false, 33},  {4, false, true, true, 34},    {4, true, true, false, 20},
      {0, false, false, false, 10}, {202, false, true, false, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << " paused " << c.paused << " error "
                                    << c.error << " end " << c.endRequested);
    run.Set(c.phase, c.paused, c.error, false, false);
    run.SetEndRequested(c.endRequested);
    run.SetPage();
    EXPECT_EQ(run.WantedPage(), c.page);
  }
}

// One key in one state: what the interface asks of the worker and which page it wants.
struct KeyCase {
  const char* what;
  std::int16_t phase;
  bool paused;
  bool error;
  bool hold;
  bool armed;
  std::int16_t code;
  bool taken;
  // What the key asked for.
  bool pausedAfter;
  std::int16_t phaseRequest;
  bool endRequested;
  bool abortRequested;
  bool startKey;
  bool recover;
  bool leaveError;
  std::int16_t holdAnswer;  // 0: no answer
  bool endsLoop;
};

TEST_P(RunView, KeysOfEachModeBecomeRequests) {
  const KeyCase cases[] = {
      // Paused (mode A).
      {"A 2 resumes", 5, true, false, false, false, 2, true, false, 0, false, false, false, false,
       false, 0, false},
      {"A 52 resumes", 5, true, false, false, false, 52, true, false, 0, false, false, false, false,
       false, 0, false},
      {"A 1 outside the error state", 5, true, false, false, false, 1, false, true, 0, false, false,
       false, false, false, 0, false},
      {"A 1 in the error state recovers", 5, true, true, false, false, 1, true, true, 0, false,
       false, false, true, false, 0, false},
      {"A 4 restarts the piece", 5, true, false, false, false, 4, true, false, 2, false, false,
       false, false, false, 0, false},
      {"A 4 before the piece started", 2, true, false, false, false, 54, false, true, 0, false,
       false, false, false, false, 0, false},
      {"A 8 ends after the piece", 5, true, false, false, false, 58, true, false, 0, true, false,
       false, false, false, 0, false},
      {"A 9 aborts", 5, true, false, false, false, 9, true, false, Kel_TST::kPhaseEnded, true, true,
       false, false, false, 0, true},
      {"A end key aborts", 5, true, false, false, false, KEY_EXIT, true, false,
       Kel_TST::kPhaseEnded, true, true, false, false, false, 0, true},
      {"A 3 is not taken", 5, true, false, false, false, 3, false, true, 0, false, false, false,
       false, false, 0, false},
      // Error state (mode B).
      {"B 1 recovers", 5, false, true, false, false, 51, true, false, 0, false, false, false, true,
       false, 0, false},
      {"B 2 leaves the error state", 5, false, true, false, false, 2, true, false, 0, false, false,
       false, false, true, 0, false},
      {"B 3 pauses", 5, false, true, false, false, 53, true, true, 0, false, false, false, false,
       false, 0, false},
      {"B 4 restarts the piece", 5, false, true, false, false, 4, true, false, 2, false, false,
       false, false, true, 0, false},
      {"B 8 ends after the piece", 5, false, true, false, false, 8, true, false, 0, true, false,
       false, false, true, 0, false},
      {"B 59 aborts", 5, false, true, false, false, 59, true, false, Kel_TST::kPhaseEnded, true,
       true, false, false, true, 0, true},
      // Hold page (mode C).
      {"C 2 goes on", 7, false, false, true, false, 2, true, false, 0, false, false, false, false,
       false, ST_DONE, false},
      {"C 10 goes on", 7, false, false, true, false, KEY_EXIT, true, false, 0, false, false, false,
       false, false, ST_DONE, false},
      {"C 3 measures again", 7, false, false, true, false, 53, true, false, 0, false, false, false,
       false, false, ST_BACK, false},
      {"C 5 the good-part counter", 7, false, false, true, false, 55, true, false, 0, false, false,
       false, false, false, ST_NO_DATA, false},
      {"C 8 is not taken", 7, false, false, true, false, 8, false, false, 0, false, false, false,
       false, false, 0, false},
      // Running (mode D).
      {"D 2 armed starts", 2, false, false, false, true, 52, true, false, 0, false, false, true,
       false, false, 0, false},
      {"D 2 not armed", 2, false, false, false, false, 2, false, false, 0, false, false, false,
       false, false, 0, false},
      {"D 3 pauses", 5, false, false, false, false, 3, true, true, 0, false, false, false, false,
       false, 0, false},
      {"D 8 armed ends now", 2, false, false, false, true, 8, true, false, 11, true, false, false,
       false, false, 0, false},
      {"D 8 running ends after the piece", 5, false, false, false, false, 58, true, false, 0, true,
       false, false, false, false, 0, false},
      {"D 9 armed aborts", 2, false, false, false, true, 9, true, false, 11, false, true, false,
       false, false, 0, true},
      {"D 9 not armed only pauses", 5, false, false, false, false, 59, true, true, 0, false, false,
       false, false, false, 0, false},
      {"D 4 is not taken", 5, false, false, false, false, 4, false, false, 0, false, false, false,
       false, false, 0, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ViewRun r;
    r.SetData(&data);
    r.SetTestMode(&mode);
    r.Set(c.phase, c.paused, c.error, c.hold, c.armed);
    EXPECT_EQ(r.DispatchKey(c.code), c.taken);
    EXPECT_EQ(r.Paused(), c.pausedAfter);
    EXPECT_EQ(r.PhaseRequest(), c.phaseRequest);
    EXPECT_EQ(r.Phase(), c.phase) << "keys never write the phase";
    EXPECT_EQ(r.EndRequested(), c.endRequested);
    EXPECT_EQ(r.AbortRequested(), c.abortRequested);
    EXPECT_EQ(r.StartKey(), c.startKey);
    EXPECT_EQ(r.RecoverAsked(), c.recover);
    EXPECT_EQ(r.LeaveErrorAsked(), c.leaveError);
    EXPECT_EQ(r.HoldAnswer(), c.holdAnswer);
    EXPECT_EQ(r.HoldWait(), c.hold && c.holdAnswer == 0);
    ViewRun again;
    again.SetData(&data);
    again.SetTestMode(&mode);
    again.Set(c.phase, c.paused, c.error, c.hold, c.armed);
    EXPECT_EQ(again.Key(c.code), c.endsLoop);
  }
  EXPECT_EQ(data.counterDialogs, 2) << "the hold page's key 5, once per run object";
}

TEST_P(RunView, TheWorkerAppliesTheKeysBetweenItsSteps) {
  // Key 3 pauses (base + 20), key 2 resumes (base + 10).
  run.Set(5, false, false, false, false);
  run.HandleKey(3);
  EXPECT_EQ(run.WantedPage(), 23);
  run.HandleKey(2);
  EXPECT_EQ(run.WantedPage(), 13);

  // Key 8 at the start: the run ends, it is not prepared again.
  run.Set(2, false, false, false, true);
  run.HandleKey(8);
  run.ApplyRequests();
  EXPECT_EQ(run.Phase(), 11);
  ASSERT_TRUE(run.TakePageRequest()) << "the worker asks for the page of its new phase";
  run.SetPage();
  EXPECT_EQ(run.WantedPage(), 14) << "later phases with the end requested";

  // In the error state key 2 leaves it at the worker's next step; the phase stays.
  run.Set(5, false, true, false, false);
  run.SetEndRequested(false);
  run.SetPage();
  EXPECT_EQ(run.WantedPage(), 33);
  run.HandleKey(2);
  run.ApplyRequests();
  EXPECT_FALSE(run.ErrorActive());
  EXPECT_EQ(run.Phase(), 5);
  ASSERT_TRUE(run.TakePageRequest());
  run.SetPage();
  EXPECT_EQ(run.WantedPage(), 13);

  // Key 4 in the error state measures the piece again from its start.
  run.Set(6, false, true, false, false);
  run.HandleKey(4);
  run.ApplyRequests();
  EXPECT_EQ(run.Phase(), 2);
  EXPECT_FALSE(run.ErrorActive());

  // Key 9 while paused ends the run: the worker's next step answers the end.
  run.Set(5, true, false, false, false);
  EXPECT_TRUE(run.Key(9));
  run.ApplyRequests();
  EXPECT_EQ(run.Phase(), Kel_TST::kPhaseEnded);
  EXPECT_EQ(run.StopLevel(), 10);
  EXPECT_EQ(run.RunPhaseStep(), ST_END) << "an ended run is not prepared again";
}

TEST_P(RunView, HoldPageFromTheResultAndTheTestMode) {
  struct Case {
    const char* what;
    std::uint16_t verdict;
    std::uint8_t holdFlags;
    bool goodHoldBit;
    bool repeat;
    std::int16_t page;  // 0: no hold
  } cases[] = {
      {"good, hold after good", 4, 0, true, false, 42},
      {"failed, hold after good only", 12, 0, true, false, 0},
      {"failed, hold after not good", 12, 0x02, true, false, 41},
      {"good, hold always", 4, 0x01, false, false, 41},
      {"error, hold after error", 20, 0x04, false, false, 41},
      {"failed, hold after error only", 12, 0x04, false, false, 0},
      {"repeat flag, hold on repeat", 12, 0x08, false, true, 43},
      {"hold on repeat without the flag", 12, 0x08, false, false, 0},
      {"no hold at all", 4, 0, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewRun r;
    r.SetData(&data);
    r.SetTestMode(&mode);
    SetHold(c.holdFlags, c.goodHoldBit);
    data.program.points.Result().flags = c.verdict;
    data.repeat = c.repeat;
    r.Set(7, false, false, false, false);
    r.SetPage();
    r.BeginHold();
    r.ChooseHoldPage();
    if (c.page == 0) {
      EXPECT_FALSE(r.HoldWait()) << "answered at once";
      EXPECT_EQ(r.HoldAnswer(), ST_NOT_HANDLED);
      EXPECT_EQ(r.WantedPage(), 13);
    } else {
      EXPECT_TRUE(r.HoldWait()) << "the worker waits for the operator";
      EXPECT_EQ(r.WantedPage(), c.page);
      r.SetPage();
      EXPECT_EQ(r.WantedPage(), c.page) << "the hold page stays while the hold lasts";
      r.HandleKey(2);
      EXPECT_EQ(r.HoldAnswer(), ST_DONE);
      EXPECT_EQ(r.WantedPage(), 13);
    }
  }
}

TEST_P(RunView, AHoldWhosePostedCodeWentMissingIsShownAtTheNextTick) {
  OpenPage();
  SetHold(0, true);
  data.program.points.Result().flags = 4;
  run.Set(7, false, false, false, false);
  run.SetPage();
  run.BeginHold();  // its CMD_WAIT_START was taken by a message box's loop
  run.OnTimer();
  EXPECT_EQ(run.WantedPage(), 42);
  EXPECT_EQ(run.ShownPage(), 42);
  EXPECT_EQ(data.views, std::vector<std::int16_t>{Kel_TST::kViewResult})
      << "the result view with the hold page's keys";
  Dump("run_hold");
  run.ChooseHoldPage();  // the posted code comes late: the same wait is not asked again
  EXPECT_EQ(run.WantedPage(), 42);
  run.HandleKey(3);
  EXPECT_EQ(run.HoldAnswer(), ST_BACK);
  run.OnTimer();
  EXPECT_EQ(run.ShownPage(), 13);
}

TEST_P(RunView, TicksShowMessagesAndLinkErrorsInThePopup) {
  OpenPage();
  run.Set(2, false, false, false, true);
  run.SetPage();
  run.OnTimer();
  EXPECT_EQ(run.ShownPage(), 12) << "the key bar of the start";
  EXPECT_NE(g_Frame.MainPane().KeyBar(), nullptr);

  run.ShowMessageRecord(kTstTextFile, MSG_TST_PREPARING);
  EXPECT_TRUE(run.OnTimer());
  EXPECT_TRUE(g_Frame.Popup().Shown());
  EXPECT_EQ(run.Message().state, 2) << "shown";
  Dump("run_message");

  // An error: the link's popup replaces the message, which comes back after it.
  run.RaiseError(ST_DEVICE_ERROR);
  run.TakePageRequest();
  run.SetPage();
  EXPECT_TRUE(run.OnTimer());
  EXPECT_TRUE(run.LinkPopupShown());
  EXPECT_EQ(run.ShownPage(), 32);
  Dump("run_device_error");
  run.RaiseError(ST_LINK_ERROR);
  EXPECT_TRUE(run.OnTimer());
  Kel_BLC_STR record;
  ASSERT_TRUE(g_Cfg.GetText("COM.TSY", 40, &record)) << "40 + the link's connect state (none: 0)";
  const std::string caption(record.Text(), std::string(record.Text()).find(';'));
  EXPECT_EQ(std::string(g_Frame.Popup().Display()->LastTitle()), caption);
  run.RaiseError(ST_NO_PROGRAM);
  EXPECT_TRUE(run.OnTimer());
  EXPECT_FALSE(g_Frame.Popup().Shown()) << "no popup for other codes";

  run.Set(2, false, false, false, true);
  run.SetLinkPopupShown(true);
  run.RequestRefresh();
  EXPECT_TRUE(run.OnTimer());
  EXPECT_FALSE(run.LinkPopupShown());
  EXPECT_EQ(run.Message().state, 2) << "the message shown again";

  run.HideMessage();
  EXPECT_TRUE(run.OnTimer());
  EXPECT_EQ(run.Message().state, 0);
  EXPECT_FALSE(g_Frame.Popup().Shown());
  EXPECT_FALSE(run.OnTimer()) << "nothing to refresh";
}

TEST_P(RunView, WithTheTesterStartOnlyTheRunningPagesTakeKeyMaskFour) {
  OpenPage();
  for (std::uint8_t runFlags : {0, 1, 2, 3, 6}) {
    SCOPED_TRACE(static_cast<int>(runFlags));
    Kel_TMOD_VALUES v = mode.Values();
    v.runFlags = runFlags;
    mode.SetValues(v);
    run.Set(runFlags % 2 == 0 ? 3 : 2, false, false, false, false);
    run.SetPage();
    run.ShowPage();
    ASSERT_NE(g_Frame.MainPane().KeyBar(), nullptr);
    EXPECT_EQ(g_Frame.MainPane().KeyBar()->KeyMask(), (runFlags & 3) == 2 ? 4 : 0);
  }
}

TEST_P(RunView, TheResultViewComesWithTheResultAndGoesWithIt) {
  OpenPage();
  run.Set(6, false, false, false, false);
  run.SetResultReady(true);
  run.OnTimer();
  EXPECT_TRUE(run.ResultViewShown());
  run.OnTimer();
  EXPECT_EQ(data.views.size(), 1u) << "shown once";
  run.SetResultReady(false);
  run.OnTimer();
  EXPECT_FALSE(run.ResultViewShown());
  EXPECT_FALSE(g_Frame.Popup().Shown());
}

class RunViewThreads : public RunView {};

TEST_P(RunViewThreads, StatusCellsTheWorkerWritesArePaintedAtTheNextTick) {
  OpenPage();
  Kel_TST_FRAME_UI ui;
  run.SetUi(&ui);
  run.Set(2, false, false, false, true);
  std::thread worker([&] {
    run.SetError(ST_NO_PROGRAM, Kel_TST::kContextPhase);
    run.HandleError();
  });
  worker.join();
  Kel_ELO_SZ& fields = g_Frame.StatusPane()->Fields();
  EXPECT_EQ(fields.Field(4)->ShownText().find("223E"), std::string::npos)
      << "the worker never touches the pane";
  EXPECT_TRUE(run.OnTimer());
  EXPECT_NE(fields.Field(3)->ShownText().find("0x"), std::string::npos)
      << fields.Field(3)->ShownText();
  EXPECT_NE(fields.Field(4)->ShownText().find("223E"), std::string::npos)
      << fields.Field(4)->ShownText();
  EXPECT_EQ(run.ShownPage(), 32) << "the error page of the start";
  run.SetUi(nullptr);
}

// The interface's keys and ticks while a worker takes the requests between its steps: every
// field they share is an atomic or behind a lock, so this runs clean under the race detector.
TEST_P(RunViewThreads, KeysAndTicksWhileTheWorkerTakesTheRequests) {
  OpenPage();
  run.Set(5, false, false, false, false);
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop.load()) {
      run.ApplyRequests();
      run.ShowMessageText("step", 0);
      run.RequestRefresh();
      Sleep(1);
    }
  });
  const std::int16_t keys[] = {3, 2, 3, 4, 2, 8, 3, 2};
  for (int round = 0; round < 20; ++round) {
    for (std::int16_t key : keys) {
      run.HandleKey(key);
      run.OnTimer();
    }
  }
  stop.store(true);
  worker.join();
  run.ApplyRequests();
  EXPECT_EQ(run.Phase(), 2) << "key 4 while paused measured the piece again";
  EXPECT_TRUE(run.EndRequested());
  EXPECT_FALSE(run.Paused());
}

// Not a check: the run's page with a message and then a link error, kept on the screen for
// SERANTO_VIEW_SECONDS (default 8) so that it can be looked at on a display, e.g.
// screenshot.sh OUT.png -- env SERANTO_W32_BACKEND=x11 tests/tester_tests
// --gtest_also_run_disabled_tests --gtest_filter='*/RunView.DISABLED_StaysOnTheScreen/1'.
TEST_P(RunView, DISABLED_StaysOnTheScreen) {
  OpenPage();
  g_Frame.ShowPageTitleText("SERANTO");  // a named window, for the screenshot tool to find
  const char* seconds = std::getenv("SERANTO_VIEW_SECONDS");
  const DWORD ms = 1000u * static_cast<DWORD>(seconds != nullptr ? std::atoi(seconds) : 8);
  run.Set(5, false, false, false, false);
  run.SetPage();
  run.ShowMessageRecord(kTstTextFile, MSG_TST_PREPARING);
  run.OnTimer();
  const DWORD start = GetTickCount();
  // A timer keeps the queue going: each of its ticks is one tick of the run's page.
  SetTimer(g_Frame.MainWindow(), 1, 100, nullptr);
  bool error = false;
  MSG msg;
  while (GetTickCount() - start < ms && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (!error && GetTickCount() - start > ms / 2) {
      run.RaiseError(ST_LINK_ERROR);
      run.TakePageRequest();
      run.SetPage();
      error = true;
    }
    run.OnTimer();
  }
  KillTimer(g_Frame.MainWindow(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, RunView, ::testing::Values(0, 1));
INSTANTIATE_TEST_SUITE_P(BothLanguages, RunViewThreads, ::testing::Values(0, 1));

}  // namespace
