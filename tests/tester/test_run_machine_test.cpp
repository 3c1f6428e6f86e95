// The test run's machines step by step with scripted steps: where each phase and loop code
// leads, which step each state runs, the measurement sequence of a start, the operator's
// requests as the worker applies them, and the status-line texts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "test_run_fixture.h"

namespace {

// Every step answers `code` and is noted; the hardware steps answer from a table.
class ScriptedRun : public Kel_TST {
 public:
  // Stores the states directly instead of going through a phase change, so nothing is reset or
  // displayed. A test can thereby set up combinations such as phase 4 with loop state 7.
  void Put(std::int16_t phase, std::int16_t loop = 1) {
    m_phase.store(phase);
    m_loopState.store(loop);
  }
  // Tests that stop in the middle of a sequence need this to bring the next case back to state 1.
  void PutSequence(std::int16_t state) { m_seqState.store(state); }

  // Only the step bodies are replaced. Choosing the step for a state and mapping its code to the
  // next state remain the work of Kel_TST, and that is what these tests exercise.
  std::int16_t PhasePrepare() override { return Note("prepare"); }
  std::int16_t PhaseStart() override { return Note("start"); }
  std::int16_t PhaseShowIndex() override { return Note("index"); }
  std::int16_t PhaseRun() override { return Note("run"); }
  std::int16_t PhaseStopClock() override { return Note("stop clock"); }
  std::int16_t PhaseWaitStart() override { return Note("wait start"); }
  std::int16_t PhaseIdle() override { return Note("idle"); }
  std::int16_t LoopBegin() override { return Note("begin"); }
  std::int16_t LoopSelectNext() override { return Note("select"); }
  std::int16_t LoopMeasure() override { return Note("measure"); }
  std::int16_t LoopEvaluate() override { return Note("evaluate"); }
  std::int16_t LoopEnd() override { return Note("end"); }
  std::int16_t SeqSelectNext() override { return Note("seq select"); }
  std::int16_t SeqQueryStatus() override { return Note("seq query"); }
  std::int16_t SeqStartPoint() override { return Note("seq start"); }
  std::int16_t SeqFinishPoint() override { return Note("seq finish"); }
  // Answers from `hardware`, not from `code`, and records the step number in `steps`, not in
  // `calls`. A step without an entry answers ST_CONTINUE, which to the sequence means that nothing
  // has happened yet.
  std::int16_t HardwareCommand(std::int16_t step) override {
    steps.push_back(step);
    const auto it = hardware.find(step);
    return it != hardware.end() ? it->second : ST_CONTINUE;
  }

  std::int16_t code = ST_CONTINUE;
  std::vector<std::string> calls;
  std::vector<std::int16_t> steps;
  std::map<std::int16_t, std::int16_t> hardware;

 private:
  std::int16_t Note(const char* name) {
    calls.emplace_back(name);
    return code;
  }
};

class TestRunMachines : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no test works without the
  // installation behind it.
  void SetUp() override {
    ASSERT_TRUE(StartOnInstallation(1));
    run.SetUi(&ui);
    run.SetData(&data);
    run.ResetFlags();
  }

  // The order of these members matters: `run` is given the addresses of the other two, and being
  // declared last it is destroyed first, while both still exist.
  RecordingRunUi ui;
  DemoRunData data;
  ScriptedRun run;
};

// One row type serves both machines: `state` is a phase in kPhaseMoves and a loop state in
// kLoopMoves. Only the phase test reads `returned`; the loop test expects ST_CONTINUE for every
// row.
struct Move {
  const char* name;
  std::int16_t code;
  std::int16_t state;  // where the machine stands afterwards
  bool error;
  bool refresh;
  std::int16_t returned;  // the phase machine's answer
};

// From phase 4 (and loop state 2 for the loop), what each code of the step leads to.
const Move kPhaseMoves[] = {
    {"continue stays", ST_CONTINUE, 4, false, false, ST_CONTINUE},
    {"repeat stays and refreshes", ST_REPEAT, 4, false, true, ST_REPEAT},
    {"retry stays and refreshes", ST_RETRY, 4, false, true, ST_CONTINUE},
    {"done goes on", ST_DONE, 5, false, false, ST_CONTINUE},
    {"not handled goes on", ST_NOT_HANDLED, 5, false, false, ST_CONTINUE},
    {"end goes on", ST_END, 5, false, false, ST_CONTINUE},
    {"back starts the piece again", ST_BACK, 2, false, false, ST_CONTINUE},
    {"restart prepares again", ST_RESTART, 1, false, false, ST_CONTINUE},
    {"stop ends the run", ST_STOP, 11, false, false, ST_CONTINUE},
    {"cancelled ends the run", ST_CANCELLED, 11, false, false, ST_CONTINUE},
    {"a bad argument opens the error state", ST_BAD_ARG, 4, true, false, ST_CONTINUE},
    {"no program", ST_NO_PROGRAM, 4, true, false, ST_CONTINUE},
    {"a missing file", ST_MISSING, 4, true, false, ST_CONTINUE},
    {"a device error", ST_DEVICE_ERROR, 4, true, false, ST_CONTINUE},
    {"a link error", ST_LINK_ERROR, 4, true, false, ST_CONTINUE},
    {"the tester flag", ST_TESTER_FLAG, 4, true, false, ST_CONTINUE},
    {"a code no machine knows (208)", ST_FLAGS_CHANGED, 4, true, false, ST_CONTINUE},
    {"ok is no step code", ST_OK, 4, true, false, ST_CONTINUE},
};

TEST_F(TestRunMachines, EachPhaseCodeLeadsWhereTheMappingSays) {
  for (const Move& m : kPhaseMoves) {
    SCOPED_TRACE(m.name);
    // The error state and a pending refresh would otherwise carry over from the previous row and
    // falsify the checks on this one.
    run.ResetFlags();
    run.TakeRefresh();
    // Loop state 7 is there to be lost: after a change of phase it must read 1, which a starting
    // value of 1 could not show.
    run.Put(4, 7);
    run.code = m.code;
    EXPECT_EQ(run.RunPhaseStep(), m.returned);
    // An error leaves the phase at 4, so the same step can be taken again once the error state is
    // left. ST_REPEAT and ST_RETRY also stay and ask for a refresh, but only ST_REPEAT is handed
    // back to the caller.
    EXPECT_EQ(run.Phase(), m.state);
    EXPECT_EQ(run.ErrorActive(), m.error);
    EXPECT_EQ(run.TakeRefresh(), m.refresh);
    if (m.error) {
      EXPECT_EQ(run.ErrorCode(), m.code);
      EXPECT_EQ(run.ErrorContext(), Kel_TST::kContextPhase);
      EXPECT_EQ(run.ErrorPasses(), 0);
      std::string topic;
      EXPECT_TRUE(run.TakeHelpTopic(&topic));
      EXPECT_EQ(topic, "ERROR");
    }
    if (m.state != 4) {
      // Every change of phase starts the phase's own states afresh and shows the phase.
      EXPECT_EQ(run.LoopState(), 1);
      EXPECT_EQ(run.PhaseSubState(), 1);
      EXPECT_EQ(run.SequenceState(), 1);
      // The number is padded to two places and followed by the letter T: phase 5 shows as " 5T"
      // and phase 11 as "11T".
      EXPECT_EQ(ui.Cell(Kel_TST::kCellPhase),
                std::to_string(m.state).insert(0, m.state < 10 ? " " : "") + "T");
      EXPECT_TRUE(run.TakePageRequest());
    }
  }
}

struct Dispatch {
  std::int16_t phase;
  const char* step;  // "" for none
  std::int16_t phaseAfter;
  std::int16_t returned;
};

// The scripted steps answer ST_CONTINUE, so a phase that has a step stays where it is. Phases 9
// and 10 have none and lead straight to 2. An unknown phase such as 12 or -3 falls back to 1 and
// runs the preparation in the same call, but 0 stays 0 and ends.
TEST_F(TestRunMachines, EachPhaseRunsItsStep) {
  const Dispatch cases[] = {
      {1, "prepare", 1, ST_CONTINUE},
      {2, "start", 2, ST_CONTINUE},
      {3, "index", 3, ST_CONTINUE},
      {4, "run", 4, ST_CONTINUE},
      {5, "begin", 5, ST_CONTINUE},
      {6, "stop clock", 6, ST_CONTINUE},
      {7, "wait start", 7, ST_CONTINUE},
      {8, "idle", 8, ST_CONTINUE},
      {9, "", 2, ST_CONTINUE},
      {10, "", 2, ST_CONTINUE},
      {11, "", Kel_TST::kPhaseEnded, ST_END},
      // An ended run is not prepared again, whatever steps the worker still takes.
      {Kel_TST::kPhaseEnded, "", Kel_TST::kPhaseEnded, ST_END},
      {0, "", 0, ST_END},
      {12, "prepare", 1, ST_CONTINUE},
      {-3, "prepare", 1, ST_CONTINUE},
  };
  for (const Dispatch& d : cases) {
    SCOPED_TRACE(d.phase);
    run.calls.clear();
    // Put also sets loop state 1, which is why phase 5 is expected to run "begin".
    run.Put(d.phase);
    EXPECT_EQ(run.RunPhaseStep(), d.returned);
    EXPECT_EQ(run.Phase(), d.phaseAfter);
    // An empty step name stands for an empty call list, so the phases without a step are also
    // checked for not calling one.
    EXPECT_EQ(run.calls,
              d.step[0] != '\0' ? std::vector<std::string>{d.step} : std::vector<std::string>{});
  }
}

const Move kLoopMoves[] = {
    {"continue stays", ST_CONTINUE, 2, false, false, ST_CONTINUE},
    {"repeat stays and refreshes", ST_REPEAT, 2, false, true, ST_CONTINUE},
    {"retry stays and refreshes", ST_RETRY, 2, false, true, ST_CONTINUE},
    {"done goes on", ST_DONE, 3, false, false, ST_CONTINUE},
    {"not handled goes on", ST_NOT_HANDLED, 3, false, false, ST_CONTINUE},
    {"end goes on", ST_END, 3, false, false, ST_CONTINUE},
    {"back selects again", ST_BACK, 2, false, false, ST_CONTINUE},
    {"restart begins again", ST_RESTART, 1, false, false, ST_CONTINUE},
    {"stop evaluates", ST_STOP, 20, false, false, ST_CONTINUE},
    {"cancelled is an error in the loop", ST_CANCELLED, 2, true, false, ST_CONTINUE},
    {"no program", ST_NO_PROGRAM, 2, true, false, ST_CONTINUE},
    {"a link error", ST_LINK_ERROR, 2, true, false, ST_CONTINUE},
};

// Loop state 2 runs a different step in each loop, but the code it answers is mapped alike. Two
// codes differ from the phase machine: ST_STOP leads to state 20, where the results are evaluated,
// and ST_CANCELLED opens the error state instead of ending the run.
TEST_F(TestRunMachines, EachLoopCodeLeadsWhereTheMappingSaysInBothLoops) {
  // The runner-driven half needs a runner; without one RunLoopStep answers ST_NOT_HANDLED before
  // it reaches any step.
  ASSERT_TRUE(run.CreateRunner());
  for (const bool runnerDriven : {false, true}) {
    data.runnerDriven = runnerDriven;
    for (const Move& m : kLoopMoves) {
      SCOPED_TRACE(std::string(m.name) + (runnerDriven ? " (runner-driven)" : " (plain)"));
      run.ResetFlags();
      run.TakeRefresh();
      run.calls.clear();
      run.Put(5, 2);
      run.code = m.code;
      // A mapped loop step never ends the loop for the phase machine.
      EXPECT_EQ(run.RunLoopStep(), ST_CONTINUE);
      EXPECT_EQ(run.calls, std::vector<std::string>{runnerDriven ? "seq select" : "select"});
      EXPECT_EQ(run.LoopState(), m.state);
      EXPECT_EQ(run.ErrorActive(), m.error);
      EXPECT_EQ(run.TakeRefresh(), m.refresh);
      // Whatever the loop's step answers, an error included, the run stays in phase 5; only the
      // loop state may move.
      EXPECT_EQ(run.Phase(), 5);
      if (m.error) {
        EXPECT_EQ(run.ErrorCode(), m.code);
        EXPECT_EQ(run.ErrorContext(), Kel_TST::kContextLoop);
      }
    }
  }
}

struct LoopDispatch {
  bool runnerDriven;
  std::int16_t state;
  const char* step;
  std::int16_t stateAfter;
  std::int16_t returned;
};

// The same number can mean different things in the two loops: state 4 is a mere passage back to 2
// in the plain loop but "seq start" in the runner-driven one, where 8 is the passage. States 1 and
// 20 are shared. An unknown state, 99 or 0 here, begins again at 1 and runs "begin" in the same
// call.
TEST_F(TestRunMachines, EachLoopStateRunsItsStep) {
  ASSERT_TRUE(run.CreateRunner());
  run.code = ST_CONTINUE;
  const LoopDispatch cases[] = {
      {false, 1, "begin", 1, ST_CONTINUE},      {false, 2, "select", 2, ST_CONTINUE},
      {false, 3, "measure", 3, ST_CONTINUE},    {false, 4, "", 2, ST_CONTINUE},
      {false, 20, "evaluate", 20, ST_CONTINUE}, {false, 99, "begin", 1, ST_CONTINUE},
      {true, 1, "begin", 1, ST_CONTINUE},       {true, 2, "seq select", 2, ST_CONTINUE},
      {true, 3, "seq query", 3, ST_CONTINUE},   {true, 4, "seq start", 4, ST_CONTINUE},
      {true, 6, "seq finish", 6, ST_CONTINUE},  {true, 8, "", 2, ST_CONTINUE},
      {true, 20, "evaluate", 20, ST_CONTINUE},  {true, 0, "begin", 1, ST_CONTINUE},
  };
  for (const LoopDispatch& d : cases) {
    SCOPED_TRACE(std::to_string(d.state) + (d.runnerDriven ? " runner-driven" : " plain"));
    data.runnerDriven = d.runnerDriven;
    run.calls.clear();
    run.Put(5, d.state);
    EXPECT_EQ(run.RunLoopStep(), d.returned);
    EXPECT_EQ(run.LoopState(), d.stateAfter);
    EXPECT_EQ(run.calls,
              d.step[0] != '\0' ? std::vector<std::string>{d.step} : std::vector<std::string>{});
  }
  // The loop's end reaches the phase machine unmapped.
  for (const std::int16_t code : {ST_END, ST_NOT_HANDLED, ST_DEVICE_ERROR}) {
    run.code = code;
    // The state is set again for each code so that every pass enters the end step afresh. Even
    // ST_DEVICE_ERROR comes back as it is, without opening the error state inside the loop.
    run.Put(5, 21);
    EXPECT_EQ(run.RunLoopStep(), code);
    EXPECT_FALSE(run.ErrorActive());
  }
}

// Each test gets its own fixture, so no runner from another test is left here. The loop has to
// answer before it touches a step, hence the empty call list.
TEST_F(TestRunMachines, TheRunnerDrivenLoopWithoutRunnerDoesNothing) {
  data.runnerDriven = true;
  run.Put(5, 2);
  EXPECT_EQ(run.RunLoopStep(), ST_NOT_HANDLED);
  EXPECT_TRUE(run.calls.empty());
}

// `steps` lists the arguments of HardwareCommand. `last` being ST_CONTINUE means that the sequence
// was still waiting when the passes ran out.
struct Sequence {
  const char* name;
  bool operatorStart, testerStart, key;
  std::map<std::int16_t, std::int16_t> hardware;
  std::vector<std::int16_t> steps;  // the hardware steps in order
  std::int16_t last;                // the first answer other than "continue"
  bool keyLeft;                     // the start key still pressed afterwards
};

// A pass issues at most one hardware step. With an operator start only, the passes give 1, 2, 6
// for the key, 4 until the tester is no longer busy, then 8. If the tester may start as well, the
// pass that takes the key issues no step at all, so the list is 1, 2, 4, 8.
TEST_F(TestRunMachines, TheMeasurementSequenceStartsOnTheAllowedSignal) {
  const Sequence cases[] = {
      {"operator start only: the key starts, the tester is told",
       true,
       false,
       true,
       {{4, ST_DONE}},
       {1, 2, 6, 4, 8},
       ST_END,
       false},
      {"tester start: its start bit starts",
       false,
       true,
       false,
       {{3, ST_END}, {4, ST_DONE}},
       {1, 2, 3, 4, 8},
       ST_END,
       false},
      {"both: the key starts without telling the tester",
       true,
       true,
       true,
       {{4, ST_DONE}},
       {1, 2, 4, 8},
       ST_END,
       false},
      {"tester start only: the key is not taken",
       false,
       true,
       true,
       {},
       {1, 2, 3, 3, 3, 3, 3, 3, 3, 3},
       ST_CONTINUE,
       true},
      {"the tester flag at the start is returned",
       false,
       true,
       false,
       {{3, ST_TESTER_FLAG}},
       {1, 2, 3},
       ST_TESTER_FLAG,
       false},
      {"a link error at the start is returned",
       false,
       true,
       false,
       {{3, ST_LINK_ERROR}},
       {1, 2, 3},
       ST_LINK_ERROR,
       false},
      {"a busy tester keeps state 4",
       true,
       false,
       true,
       {},
       {1, 2, 6, 4, 4, 4, 4, 4, 4, 4},
       ST_CONTINUE,
       false},
      {"a device error while busy goes on to the end check",
       true,
       false,
       true,
       {{4, ST_DEVICE_ERROR}},
       {1, 2, 6, 4, 8},
       ST_END,
       false},
      {"a link error while busy is returned",
       true,
       false,
       true,
       {{4, ST_LINK_ERROR}},
       {1, 2, 6, 4},
       ST_LINK_ERROR,
       false},
      {"a device error at the end is returned",
       true,
       false,
       true,
       {{4, ST_DONE}, {8, ST_DEVICE_ERROR}},
       {1, 2, 6, 4, 8},
       ST_DEVICE_ERROR,
       false},
  };
  for (const Sequence& s : cases) {
    SCOPED_TRACE(s.name);
    run.steps.clear();
    run.hardware = s.hardware;
    // Rows that end in an error or are still waiting leave the sequence half way, so each row has
    // to be put back to state 1.
    run.PutSequence(1);
    std::int16_t code = ST_CONTINUE;
    // The limit of ten ends the rows that never finish. For the busy tester that makes steps 1, 2
    // and 6 followed by seven times step 4.
    for (int i = 0; i < 10 && code == ST_CONTINUE; ++i) {
      code = run.MeasureSequence(s.operatorStart, s.testerStart);
      if (i == 0 && s.key) {
        // Pressed once the start is armed: state 1 forgets an earlier press.
        run.PressStartKey();
      }
    }
    EXPECT_EQ(code, s.last);
    EXPECT_EQ(run.steps, s.steps);
    EXPECT_EQ(run.StartKey(), s.keyLeft);
    // A finished sequence has returned to state 1 by itself, ready for the next point. After an
    // error no such promise is checked.
    if (code == ST_END) {
      EXPECT_EQ(run.SequenceState(), 1);
    }
  }
}

TEST_F(TestRunMachines, AKeyPressedBeforeTheStartIsArmedIsForgotten) {
  run.PressStartKey();
  run.PutSequence(1);
  // One pass is enough: state 1 clears the key and moves on to state 2, so only a press after this
  // pass can start the measurement.
  run.MeasureSequence(true, false);
  EXPECT_FALSE(run.StartKey());
  EXPECT_EQ(run.SequenceState(), 2);
}

// Each bit removes one kind of start. With 1 only the operator can start, so step 6 tells the
// tester; with 2 the key is ignored and step 3 keeps asking the tester. Value 3 would leave no
// start at all and is treated like 1.
TEST_F(TestRunMachines, TheSequenceFollowsTheRunFlags) {
  struct Flags {
    std::uint8_t runFlags;
    bool key;
    std::vector<std::int16_t> steps;
  };
  // Run flags bit 0: no tester start; bit 1: no operator key. Both set: the key still
  // starts, since a run needs some start.
  const Flags cases[] = {
      {0, true, {1, 2, 4}},
      {1, true, {1, 2, 6, 4}},
      {2, true, {1, 2, 3, 3}},
      {3, true, {1, 2, 6, 4}},
  };
  for (const Flags& f : cases) {
    SCOPED_TRACE(int(f.runFlags));
    Kel_TMOD_VALUES values;
    values.runFlags = f.runFlags;
    run.TestMode().SetValues(values);
    run.steps.clear();
    // With an empty table step 3 answers ST_CONTINUE, so the tester never gives the start and
    // flags 2 show step 3 twice.
    run.hardware = {};
    run.PutSequence(1);
    // These two passes arm the start; a key pressed before them would be forgotten. The two passes
    // after the press show how the key is taken: for flags 0 the first of them issues nothing and
    // the second issues step 4.
    run.SequenceByMode();
    run.SequenceByMode();
    run.PressStartKey();
    run.SequenceByMode();
    run.SequenceByMode();
    EXPECT_EQ(run.steps, f.steps);
  }
}

struct Request {
  const char* name;
  std::int16_t phase;
  std::int16_t request;
  std::int16_t phaseAfter;
};

// A request to measure again goes to phase 2 only from a later phase, so it can neither restart
// phase 2 nor skip the preparation in phase 1. An ended run does not go back to 11 either.
TEST_F(TestRunMachines, TheWorkerAppliesTheOperatorsPhaseRequestsBetweenSteps) {
  const Request cases[] = {
      {"measure again during the loop", 5, 2, 2},
      {"measure again at the start wait", 7, 2, 2},
      {"measure again before the piece began: nothing", 2, 2, 2},
      {"measure again while preparing: nothing", 1, 2, 1},
      {"end the run", 5, 11, 11},
      {"end an ended run: stays ended", Kel_TST::kPhaseEnded, 11, Kel_TST::kPhaseEnded},
      {"abort", 5, Kel_TST::kPhaseEnded, Kel_TST::kPhaseEnded},
  };
  for (const Request& r : cases) {
    SCOPED_TRACE(r.name);
    run.ResetFlags();
    run.Put(r.phase);
    run.RequestPhase(r.request);
    // A key only asks; the phase is the worker's.
    EXPECT_EQ(run.Phase(), r.phase);
    run.ApplyRequests();
    EXPECT_EQ(run.Phase(), r.phaseAfter);
    // The request is used up even when it had no effect; left standing, it would strike in a later
    // phase.
    EXPECT_EQ(run.PhaseRequest(), 0);
  }
}

TEST_F(TestRunMachines, AnAbortedRunIsNotPreparedAgain) {
  run.Put(5, 3);
  run.RequestPhase(Kel_TST::kPhaseEnded);
  for (int i = 0; i < 3; ++i) {
    // ApplyRequests is not called here: RunPhaseStep takes up the request itself before it chooses
    // a step. Otherwise the first pass would still note "measure" for loop state 3.
    EXPECT_EQ(run.RunPhaseStep(), ST_END);
  }
  EXPECT_EQ(run.Phase(), Kel_TST::kPhaseEnded);
  EXPECT_TRUE(run.calls.empty());
}

TEST_F(TestRunMachines, TheErrorStateIsLeftAndRecoveredOnlyByTheWorker) {
  run.Put(5, 3);
  run.SetError(ST_DEVICE_ERROR, Kel_TST::kContextLoop);
  // This only records the wish. The error state stays until ApplyRequests runs, which keeps the
  // change of state on the worker's side.
  run.RequestLeaveError();
  EXPECT_TRUE(run.ErrorActive());
  run.ApplyRequests();
  EXPECT_FALSE(run.ErrorActive());
  // The phase stays: the failing step is taken again.
  EXPECT_EQ(run.Phase(), 5);
  EXPECT_EQ(run.LoopState(), 3);
  std::string topic;
  EXPECT_TRUE(run.TakeHelpTopic(&topic));
  EXPECT_EQ(topic, "INDEX");
  // Leaving the error blanks the times cell with a single space.
  EXPECT_EQ(ui.Cell(Kel_TST::kCellTimes), " ");
}

TEST_F(TestRunMachines, TheAbortStopsTheSelectionAtTheWorkersNextStep) {
  ASSERT_TRUE(run.CreateRunner());
  run.AbortMarks();
  // The stop level is the worker's own.
  EXPECT_EQ(run.StopLevel(), 0);
  run.ApplyRequests();
  EXPECT_EQ(run.StopLevel(), 10);
  ScriptedRun& base = run;
  // The qualified name bypasses the scripted override and runs the real selection. With the stop
  // level at 10 it answers ST_STOP, which the loop maps to state 20, so an aborted run still
  // evaluates.
  EXPECT_EQ(base.Kel_TST::LoopSelectNext(), ST_STOP);
}

struct Poll {
  const char* name;
  bool refresh, hold;
  std::int16_t answer;
  std::int16_t code;
};

// A pending refresh and an open hold page both outrank an answer: the first two rows have ST_DONE
// ready and still get ST_CONTINUE. An answer of 0 means none has been given; any other is passed
// on unchanged.
TEST_F(TestRunMachines, TheStartWaitPollWaitsForTheDisplayAndTheAnswer) {
  const Poll cases[] = {
      {"the display not refreshed yet", true, false, ST_DONE, ST_CONTINUE},
      {"the hold page open", false, true, ST_DONE, ST_CONTINUE},
      {"no answer yet", false, false, 0, ST_CONTINUE},
      {"go on", false, false, ST_DONE, ST_DONE},
      {"measure again", false, false, ST_BACK, ST_BACK},
      {"counter edited", false, false, ST_NO_DATA, ST_NO_DATA},
      {"no hold needed", false, false, ST_NOT_HANDLED, ST_NOT_HANDLED},
  };
  for (const Poll& p : cases) {
    SCOPED_TRACE(p.name);
    run.AnswerHold(p.answer);
    if (p.hold) {
      run.Put(7);
      ScriptedRun& base = run;
      // The scripted override would only note the call, so the real step is called by its
      // qualified name. It takes two calls because the hold wait is raised from sub-state 2.
      base.Kel_TST::PhaseWaitStart();  // sub-state 1 -> 2
      base.Kel_TST::PhaseWaitStart();  // raises the hold wait
    }
    // Clears any request left by the preparation above, so that only the row itself decides
    // whether a refresh is pending.
    run.TakeRefresh();
    if (p.refresh) {
      run.RequestRefresh();
    }
    EXPECT_EQ(run.PollStart(), p.code);
    run.TakeRefresh();
  }
}

struct Index {
  const char* name;
  Kel_TST_INDEX fields;
  const char* text;
};

// The leading name is the first field that is not empty, in the order user, article text, article
// name, program. The text is the third field and comes before the name in the second, so "PM-100"
// wins over "A-1". Two spaces follow, then the fifth and sixth fields; the last row therefore
// shows DEMO twice.
TEST_F(TestRunMachines, TheIndexTextNamesTheFirstOfUserArticleAndProgram) {
  const Index cases[] = {
      {"the user", {"ANNA", "A-1", "PM-100", "", "DEMO", "TEST0001"}, "ANNA  DEMO TEST0001"},
      {"the article text", {"", "A-1", "PM-100", "", "DEMO", "TEST0001"}, "PM-100  DEMO TEST0001"},
      {"the article name", {"", "A-1", "", "", "DEMO", "TEST0001"}, "A-1  DEMO TEST0001"},
      {"the program", {"", "", "", "", "DEMO", "TEST0002"}, "DEMO  DEMO TEST0002"},
  };
  for (const Index& c : cases) {
    SCOPED_TRACE(c.name);
    data.index = c.fields;
    run.ShowIndexText();
    EXPECT_EQ(ui.Cell(Kel_TST::kCellIndex), c.text);
    // The counter text comes first.
    EXPECT_EQ(ui.Cell(Kel_TST::kCellCounter), "No. 7");
  }
}

TEST_F(TestRunMachines, TheCounterTextTakesTheCounterTheTestModeNames) {
  for (const std::uint8_t hold : {0x00, 0x20, 0x40}) {
    Kel_TMOD_VALUES values;
    values.holdFlags = hold;
    run.TestMode().SetValues(values);
    // A different number for each pass, 40, 72 and 104, so that a text left over from the previous
    // pass cannot satisfy the check.
    data.counter = 40 + hold;
    run.ShowCounter();
    // DemoRunData keeps the argument it was asked with. Either bit, 0x20 or 0x40, selects the good
    // counter.
    EXPECT_EQ(data.byGoodCounter, hold != 0);
    EXPECT_EQ(ui.Cell(Kel_TST::kCellCounter), "No. " + std::to_string(40 + hold));
  }
}

TEST_F(TestRunMachines, TheTimeTextsShowTheClocksInSeconds) {
  // No measurement has been started in this test, so every clock shows zero. Both messages write
  // to the same cell, the second replacing the first, and each must therefore be checked before
  // the next call.
  run.ShowTimes(MSG_TST_TIMES_RUN);
  EXPECT_EQ(ui.Cell(Kel_TST::kCellTimes), "Piece 0.00 s  cycle 0.00 s");
  run.ShowTimes(MSG_TST_TIMES_POINT);
  EXPECT_EQ(ui.Cell(Kel_TST::kCellTimes), "Point 0.00 s  total 0.00 s  since start 0.00 s");
}

}  // namespace
