// The edition's test run against the simulated tester, stepped as the automatic worker steps
// it: the demo program from the start signal to the stored piece, the operator's answers at
// the start wait, ends and aborts, an empty point list, and the device and link errors with
// their recovery.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <string>

#include "link_fixture.h"
#include "test_run_fixture.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_TST_Z81.h"

namespace {

// Reads the script in binary mode, so its line ends reach the simulator unchanged. A file that
// cannot be opened gives an empty string without any failure here; Start would then run on the
// extra lines alone.
std::string DemoScript() {
  std::ifstream in(std::string(SERANTO_INSTALL_DIR) + "/TESTER/DEMO.SIM", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A failed U/I/R/T measurement: the resistance channel out of its limits.
const char* const kFailedResult = "result 33 0xE0 0x2E 0xB8 0x0B 0x40 0xF6 0x02 0x00\n";

// Worker, operator and simulated tester share one thread in all tests but the last. A test calls
// Start, then steps passes until a state is reached, and reads the outcome from three recorders:
// ui for posted commands, cell texts and beeps, data for what was stored, and run for phase and
// error state.
class TestRunPiece : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartOnInstallation(1));
    ASSERT_TRUE(data.built);
    run.SetUi(&ui);
    run.SetData(&data);
    // The interface and the data are attached before the reload, and the tester is not started
    // yet; each test does that through Start once it knows its script lines.
    ASSERT_TRUE(run.Reload());
    Mode(0, 0);
  }

  // The demo tester with `extra` lines after its script; the run opened as a run mode opens it.
  void Start(const std::string& extra) {
    // A test may call Start more than once. The assignment destroys the previous simulator before
    // the new one is started, so two never run at the same time.
    tester_ = std::make_unique<SimulatedTester>();
    // The extra lines are appended without a separator, so each must bring its own line end.
    ASSERT_TRUE(tester_->Start(DemoScript() + extra, Transport::kInProcess));
    com_.SetSettings(TestSettings());
    run.ResetFlags();
  }
  // Sets the whole value record, not just two bytes: the other values return to their defaults,
  // which would undo a target mode or result display set earlier.
  void Mode(std::uint8_t runFlags, std::uint8_t outputFlags) {
    Kel_TMOD_VALUES values;
    values.runFlags = runFlags;
    values.outputFlags = outputFlags;
    run.TestMode().SetValues(values);
  }

  // Worker passes with the operator between them until `done`; false when it never came.
  bool StepUntil(const std::function<bool()>& done, int passes = 3000) {
    // The condition is checked before each pass, so one that already holds costs no pass, and once
    // more after the last pass. The limit counts passes, not time.
    for (int i = 0; i < passes; ++i) {
      if (done()) {
        return true;
      }
      // Kept because the end of a run shows only in what a pass returns; the tests of an ended run
      // wait for ST_END here.
      last = WorkerPass(run);
      op.Tick(run);
      // The key is pressed only while the run is in phase 2 and has armed the start, as a press at
      // another moment is not what these tests are about.
      if (pressStart && run.StartArmed() && run.Phase() == 2) {
        run.PressStartKey();
      }
    }
    return done();
  }
  // Where the run stands, for a failure's message.
  std::string Where() {
    // Streamed into an assertion it is evaluated only on failure, after the stepping stopped, so
    // it tells the state the run got stuck in.
    return "phase " + std::to_string(run.Phase()) + " sub " + std::to_string(run.PhaseSubState()) +
           " sequence " + std::to_string(run.SequenceState()) + " loop " +
           std::to_string(run.LoopState()) + " error " + std::to_string(run.ErrorCode()) +
           (run.ErrorActive() ? " active" : "") + " last " + std::to_string(last);
  }
  // Storing happens in phase 7, so waiting for phase 8 as well makes sure the run has moved past
  // it. It watches the fixture's data only; a test with its own data needs its own condition.
  bool StoredPieces(std::size_t n) {
    return StepUntil([&] { return data.stored.size() >= n && run.Phase() >= 8; });
  }
  int PointsWithValues() {
    int n = 0;
    for (std::int32_t i = 0; i < data.prg.points.Count(); ++i) {
      n += data.prg.points.PointAt(i)->HasValue() ? 1 : 0;
    }
    return n;
  }

  std::unique_ptr<SimulatedTester> tester_;
  Kel_COM_Z81 com_;
  // The hardware keeps a pointer to the link and the run one to the hardware, so the declaration
  // order matters: each is built after what it points to and destroyed before it.
  Kel_HW_Z81 hw_{&com_};
  RecordingRunUi ui;
  DemoRunData data;
  Kel_TST_Z81 run{&hw_};
  Operator op;
  // Off by default, so a piece starts only by the tester's signal unless a test asks for the key.
  bool pressStart = false;
  std::int16_t last = ST_CONTINUE;
};

// The run passes phase 2 twice: at the first start, and again after the piece is stored, when it
// must wait for a new signal.
TEST_F(TestRunPiece, TheTestersStartSignalRunsTheDemoPieceToItsStoredResult) {
  Start("start-after 1\n");
  ASSERT_TRUE(StepUntil([&] { return run.Phase() == 2; }, 300)) << Where();
  // The preparation showed its message and hid it again.
  EXPECT_EQ(run.Message().record, MSG_TST_PREPARING);
  EXPECT_EQ(run.Message().state, 3);
  ASSERT_TRUE(StoredPieces(1));
  // Each stored piece adds one entry, true for a good one, so this checks the count and the
  // verdict together.
  EXPECT_EQ(data.stored, std::vector<bool>{true});
  EXPECT_TRUE(data.prg.points.Result().IsGood());
  EXPECT_EQ(PointsWithValues(), 6);
  EXPECT_EQ(ui.Posted(CMD_CYCLE_DONE), 1);
  EXPECT_EQ(ui.Posted(CMD_WAIT_START), 1);
  EXPECT_TRUE(run.ResultReady());
  EXPECT_TRUE(run.TakeResultWrite());
  EXPECT_EQ(data.copied, std::vector<bool>{true});
  EXPECT_EQ(data.filled, 1);
  EXPECT_EQ(data.stamps, 1);
  EXPECT_EQ(ui.Cell(Kel_TST::kCellCounter), "No. 7");
  EXPECT_FALSE(run.ErrorActive());
  // The next piece waits for its start again.
  EXPECT_TRUE(StepUntil([&] { return run.Phase() == 2 && run.PhaseSubState() == 3; }));
  EXPECT_EQ(ui.Cell(Kel_TST::kCellState), "=>START");
}

TEST_F(TestRunPiece, TheOperatorsStartKeyRunsAPieceWhenTheTesterMayNotStartIt) {
  // With run flags 1 the script has no start line and the key is the only source of a start; flags
  // 2 in the next test turn this round.
  Mode(1, 0);
  Start("");
  pressStart = true;
  ASSERT_TRUE(StoredPieces(1));
  EXPECT_EQ(data.stored, std::vector<bool>{true});
}

TEST_F(TestRunPiece, WithoutAStartSignalThePieceWaits) {
  Mode(2, 0);
  Start("");
  pressStart = true;
  EXPECT_TRUE(StepUntil([&] { return run.Phase() == 2 && run.SequenceState() == 3; }));
  // Only the tester may start, and it does not.
  EXPECT_FALSE(StepUntil([&] { return run.Phase() != 2; }, 30));
  EXPECT_TRUE(data.stored.empty());
}

// One case: the verdict the script leads to, the output flags set, and the exact list of beeps
// expected, empty for silence.
struct Beeping {
  const char* name;
  bool failed;
  std::uint8_t outputFlags;
  std::vector<UINT> beeps;
};

TEST_F(TestRunPiece, APieceBeepsOnceAsTheTestModeAsks) {
  // Both verdicts are crossed with both flags: 0x20 sounds for a good piece only, 0x40 for a
  // failed one only, and each has its own sound.
  const Beeping cases[] = {
      {"good with beep on good", false, 0x20, {0}},
      {"failed with beep on failed", true, 0x40, {MB_ICONHAND}},
      {"good with beep on failed only", false, 0x40, {}},
      {"failed with beep on good only", true, 0x20, {}},
  };
  for (const Beeping& b : cases) {
    SCOPED_TRACE(b.name);
    Mode(0, b.outputFlags);
    Start(std::string("start-after 1\n") + (b.failed ? kFailedResult : ""));
    // Both recorders outlive a case. Without clearing, the entries of the previous case would
    // still be there and the comparisons below would fail.
    ui.beeps.clear();
    data.stored.clear();
    ASSERT_TRUE(StoredPieces(1));
    EXPECT_EQ(data.stored, std::vector<bool>{!b.failed});
    EXPECT_EQ(ui.beeps, b.beeps);
  }
}

TEST_F(TestRunPiece, APieceOfOnlySimpleStepsAddsNoPointButEndsItsCycle) {
  DemoRunData simple;
  simple.demo.steps.Clear();
  // Group 0 takes the waiting time out of the step, so the piece does not stop at it.
  simple.demo.AddStep(1, "WAIT", 5, 1, 0, 0, 0)->SetGroup(0);
  simple.demo.AddStep(2, "DONE", 6, 1, 0, 0, 0);
  simple.demo.AddStep(3, "END", 4, 1, 0, 0, 0);
  FillDemoSet(simple.prg.program, simple.demo);
  ASSERT_TRUE(simple.prg.BuildDerived());
  // The list must hold points although none of them measures; an empty one would end in the
  // ST_NO_PROGRAM error instead.
  ASSERT_GT(simple.prg.points.Count(), 0);
  run.SetData(&simple);
  Start("start-after 1\n");
  ASSERT_TRUE(StepUntil([&] { return !simple.stored.empty() && run.Phase() >= 8; })) << Where();
  EXPECT_EQ(ui.Posted(CMD_CYCLE_DONE), 1);
  // No point was added: nothing decided the piece.
  EXPECT_EQ(simple.prg.points.Result().deciding, nullptr);
  // The run outlives the local data, so it is pointed back at the fixture's before that goes out
  // of scope.
  run.SetData(&data);
}

TEST_F(TestRunPiece, ResultDisplayBit7KeepsTheResultViewAway) {
  Kel_TMOD_VALUES values;
  values.resultDisplay = 0x80;
  run.TestMode().SetValues(values);
  Start("start-after 1\n");
  ASSERT_TRUE(StoredPieces(1));
  // Only the view is held back: the piece is stored and its cycle reported as usual.
  EXPECT_FALSE(run.ResultReady());
  EXPECT_EQ(ui.Posted(CMD_CYCLE_DONE), 1);
}

TEST_F(TestRunPiece, MeasureAgainAtTheStartWaitStoresNothing) {
  Start("start-after 1\n");
  op.answer = ST_BACK;
  // Phase 2 alone is also reached before the first start. The posted start wait shows that a piece
  // has been measured in between.
  ASSERT_TRUE(StepUntil([&] { return ui.Posted(CMD_WAIT_START) == 1 && run.Phase() == 2; }));
  EXPECT_TRUE(data.stored.empty());
  EXPECT_TRUE(run.TakeViewRequests() & Kel_TST::kViewShowAgain);
  // Measured again and then taken.
  op.answer = ST_DONE;
  ASSERT_TRUE(StoredPieces(1));
  // Both measurements end a cycle, but only the second one is stored.
  EXPECT_EQ(ui.Posted(CMD_CYCLE_DONE), 2);
  EXPECT_EQ(data.stored.size(), 1u);
}

TEST_F(TestRunPiece, AnAnswerOnlyCountsOnceTheDisplayHasTheResult) {
  Start("start-after 1\n");
  op.answers = false;
  ASSERT_TRUE(StepUntil([&] { return run.HoldWait(); })) << Where();
  op.answers = true;
  run.AnswerHold(ST_DONE);
  // The answer is given while a refresh is still pending. The passes below leave out the
  // operator's tick, so the test alone decides when the display has caught up.
  run.RequestRefresh();
  for (int i = 0; i < 5; ++i) {
    WorkerPass(run);
  }
  EXPECT_TRUE(data.stored.empty());
  // Taking the refresh stands for the display having drawn the result; the answer given earlier
  // then counts without being repeated.
  run.TakeRefresh();
  EXPECT_TRUE(StepUntil([&] { return !data.stored.empty(); }, 5));
}

TEST_F(TestRunPiece, AStoreThatFailsIsADeviceErrorAndNotCountedAsStored) {
  Start("start-after 1\n");
  data.storeOk = false;
  ASSERT_TRUE(StepUntil([&] { return run.ErrorActive(); }));
  EXPECT_EQ(run.ErrorCode(), ST_DEVICE_ERROR);
  // The run stays in the storing phase, and no result write is left pending for the interface.
  EXPECT_EQ(run.Phase(), 7);
  EXPECT_FALSE(run.ResultWritePending());
}

TEST_F(TestRunPiece, AnEndRequestEndsTheRunAfterThePiece) {
  Start("start-after 1\n");
  ASSERT_TRUE(StepUntil([&] { return run.Phase() == 5; }));
  // The request comes in the middle of the measuring loop, yet the piece is finished and stored
  // before a pass returns ST_END.
  run.SetEndRequested(true);
  ASSERT_TRUE(StepUntil([&] { return last == ST_END; }));
  EXPECT_EQ(data.stored.size(), 1u);
  EXPECT_EQ(run.Phase(), Kel_TST::kPhaseEnded);
}

TEST_F(TestRunPiece, AReachedTargetEndsTheRunAtItsStart) {
  Start("start-after 1\n");
  data.target = true;
  Kel_TMOD_VALUES values;
  values.targetMode = 2;
  run.TestMode().SetValues(values);
  ASSERT_TRUE(StepUntil([&] { return last == ST_END; }));
  // The mode from the test values is handed on to the data, which decides whether the target is
  // reached.
  EXPECT_EQ(data.targetMode, 2);
  EXPECT_TRUE(data.stored.empty());
  EXPECT_EQ(run.Phase(), Kel_TST::kPhaseEnded);
}

TEST_F(TestRunPiece, AnAbortStopsTheLoopAtItsEvaluationWithoutStoring) {
  Start("start-after 1\n");
  ASSERT_TRUE(StepUntil([&] { return run.Phase() == 5 && run.LoopState() == 3; }));
  run.SetAbortRequested(true);
  ASSERT_TRUE(StepUntil([&] { return run.LoopState() == 20; }));
  // An abort differs from an end: loop state 20 is held and further passes go on returning
  // ST_CONTINUE, never ST_END.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(WorkerPass(run), ST_CONTINUE);
  }
  EXPECT_EQ(run.LoopState(), 20);
  EXPECT_EQ(run.Phase(), 5);
  EXPECT_EQ(ui.Posted(CMD_CYCLE_DONE), 0);
  EXPECT_TRUE(data.stored.empty());
  EXPECT_FALSE(run.ErrorActive());
}

TEST_F(TestRunPiece, AnEmptyPointListOpensTheErrorStateWithItsPasses) {
  data.prg.points.DropAll();
  Start("start-after 1\n");
  ASSERT_TRUE(StepUntil([&] { return run.ErrorActive(); }));
  EXPECT_EQ(run.ErrorCode(), ST_NO_PROGRAM);
  EXPECT_EQ(run.ErrorContext(), Kel_TST::kContextLoop);
  WorkerPass(run);
  // The cell shows the passes made before this one, so the first error pass shows 0 and the second
  // 1, while ErrorPasses has then counted 2.
  EXPECT_EQ(ui.Cell(Kel_TST::kCellTimes), "     0x");
  EXPECT_EQ(ui.Cell(Kel_TST::kCellIndex), "   223E");
  EXPECT_TRUE(run.TakeRefresh());
  WorkerPass(run);
  EXPECT_EQ(ui.Cell(Kel_TST::kCellTimes), "     1x");
  // Only the first error pass asked for a redraw, and that request was taken above.
  EXPECT_FALSE(run.TakeRefresh());
  EXPECT_EQ(run.ErrorPasses(), 2);
}

TEST_F(TestRunPiece, ADeviceErrorShowsItsHintUntilTheOperatorGoesOn) {
  Mode(1, 0);
  Start("device-error\n");
  pressStart = true;
  ASSERT_TRUE(StepUntil([&] { return run.ErrorActive(); }));
  EXPECT_EQ(run.ErrorCode(), ST_DEVICE_ERROR);
  // Remembered because leaving the error state must resume in the phase where the error came up.
  const std::int16_t phase = run.Phase();
  WorkerPass(run);
  EXPECT_EQ(ui.Cell(Kel_TST::kCellIndex), "The tester reports a device error");
  // Recovery of a device error does nothing by itself; the operator leaves the error state.
  run.RequestRecover();
  WorkerPass(run);
  EXPECT_TRUE(run.ErrorActive());
  run.RequestLeaveError();
  WorkerPass(run);
  EXPECT_FALSE(run.ErrorActive());
  EXPECT_EQ(run.Phase(), phase);
}

TEST_F(TestRunPiece, TheTestersFlagAtTheStartShowsTheHardwareHint) {
  Start("flag-after 1\n");
  ASSERT_TRUE(StepUntil([&] { return run.ErrorActive(); }));
  EXPECT_EQ(run.ErrorCode(), ST_TESTER_FLAG);
  EXPECT_EQ(run.ErrorContext(), Kel_TST::kContextPhase);
  WorkerPass(run);
  EXPECT_EQ(ui.Cell(Kel_TST::kCellIndex), "The tester raised its error flag: check the tester");
}

TEST_F(TestRunPiece, ALostLinkDuringAPieceIsReconnectedAndThePieceMeasuredAgain) {
  // The first result read finds the tester gone for a moment.
  Start("start-after 1\non 0x64#1 unplug 150\n");
  ASSERT_TRUE(StepUntil([&] { return run.ErrorActive(); }));
  EXPECT_EQ(run.ErrorCode(), ST_LINK_ERROR);
  EXPECT_EQ(run.ErrorContext(), Kel_TST::kContextLoop);
  EXPECT_EQ(run.Phase(), 5);
  // Nobody asks for recovery here: unlike a device error, a lost link is reconnected by the error
  // passes themselves.
  ASSERT_TRUE(StepUntil([&] { return !run.ErrorActive(); }, 50));
  // The run falls back from phase 5 to before the loop, so the piece is measured afresh and stored
  // just once.
  EXPECT_LE(run.Phase(), 3);
  EXPECT_EQ(com_.ConnectState(), COM_CONNECTED);
  ASSERT_TRUE(StoredPieces(1));
  EXPECT_EQ(data.stored, std::vector<bool>{true});
}

TEST_F(TestRunPiece, ALinkThatStaysGoneKeepsTheErrorState) {
  Start("start-after 1\non 0x64 unplug 0\n");
  ASSERT_TRUE(StepUntil([&] { return run.ErrorActive(); }));
  for (int i = 0; i < 3; ++i) {
    WorkerPass(run);
  }
  EXPECT_TRUE(run.ErrorActive());
  EXPECT_EQ(run.ErrorCode(), ST_LINK_ERROR);
  // The pass that raised the error is not counted, only the three made after it.
  EXPECT_EQ(run.ErrorPasses(), 3);
  // Where the connection stopped, not that it stands.
  const std::string shown = ui.Cell(Kel_TST::kCellIndex);
  // A search backwards from position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(shown.rfind("Link;", 0), 0u) << shown;
  EXPECT_EQ(shown.find("connected."), std::string::npos) << shown;
}

TEST_F(TestRunPiece, ALinkThatCannotBeMadeStopsThePreparation) {
  Start("on 0x1C no-echo\n");
  ASSERT_TRUE(StepUntil([&] { return run.ErrorActive(); }, 50));
  EXPECT_EQ(run.ErrorCode(), ST_LINK_ERROR);
  EXPECT_EQ(run.ErrorContext(), Kel_TST::kContextPrepare);
  EXPECT_EQ(run.Phase(), 1);
}

TEST_F(TestRunPiece, ATesterThatStaysNotReadyIsADeviceErrorOnlyWithATimeOut) {
  Start("ready-after 65535\n");
  // Without a time-out the run just keeps waiting in phase 1. The limit set below takes effect
  // although that wait is already under way.
  EXPECT_FALSE(StepUntil([&] { return run.ErrorActive(); }, 200));
  EXPECT_EQ(run.Phase(), 1);
  run.SetDeviceTimeout(50);
  ASSERT_TRUE(StepUntil([&] { return run.ErrorActive(); }, 2000));
  EXPECT_EQ(run.ErrorCode(), ST_DEVICE_ERROR);
}

TEST_F(TestRunPiece, TheRunnerDrivenLoopWalksTheListAndEndsThePiece) {
  // The switch belongs to the data, not the run. The outcome matches the usual loop, with the
  // list's end reported as well.
  data.runnerDriven = true;
  Start("start-after 1\n");
  ASSERT_TRUE(StoredPieces(1));
  EXPECT_EQ(ui.Posted(CMD_CYCLE_DONE), 1);
  EXPECT_TRUE(run.ListEnd());
}

TEST_F(TestRunPiece, TheOperatorsRequestsReachAWorkerOnItsOwnThread) {
  Start("start-after 1\n");
  // Lets the worker stop when the run never ends, so that the join after the deadline cannot hang.
  std::atomic<bool> quit{false};
  std::thread worker([&] {
    while (!quit.load() && run.Phase() != Kel_TST::kPhaseEnded) {
      WorkerPass(run);
    }
  });
  // The interface side: ticks, reads what it shows, and asks for the end once a piece is in.
  bool asked = false;
  const DWORD deadline = GetTickCount() + 20000;
  while (run.Phase() != Kel_TST::kPhaseEnded && GetTickCount() < deadline) {
    op.Tick(run);
    // These results are dropped on purpose: the calls only have to run side by side with the
    // worker's passes.
    run.Message();
    run.ClockSeconds(2);
    run.TakeHelpTopic(nullptr);
    run.TakeViewRequests();
    run.TakePageRequest();
    if (!asked && run.TakeResultWrite()) {
      run.SetEndRequested(true);
      asked = true;
    }
    Sleep(1);
  }
  quit.store(true);
  // Joined before data.stored is read, because the worker's thread fills that vector.
  worker.join();
  EXPECT_TRUE(asked);
  EXPECT_EQ(run.Phase(), Kel_TST::kPhaseEnded);
  // The piece under way when the end was asked for is finished, and no other.
  EXPECT_GE(data.stored.size(), 1u);
  // A second piece may already have started before the request arrived, so one or two are right.
  EXPECT_LE(data.stored.size(), 2u);
}

}  // namespace
