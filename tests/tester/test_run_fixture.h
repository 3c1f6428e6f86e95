// A test run without the interface: a recording interface for its status cells, posts and
// beeps, the demo program as its test data, and an operator who answers the start waits.
#ifndef SERANTO_TESTS_TESTER_TEST_RUN_FIXTURE_H
#define SERANTO_TESTS_TESTER_TEST_RUN_FIXTURE_H

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/Kel_Codes.h"
#include "tester/Kel_TST.h"
#include "testprog/Kel_PRG.h"
#include "tests/model/install_cfg.h"
#include "tests/testprog/demo_set.h"

class RecordingRunUi : public Kel_TST_UI {
 public:
  void SetStatusString(std::int16_t cell, const Kel_BLC* text) override {
    std::lock_guard<std::mutex> hold(lock);
    cells[cell] = text != nullptr && text->Text() != nullptr ? text->Text() : "";
  }
  void SetStatusNumber(std::int16_t cell, std::int32_t value, std::int16_t width,
                       char letter) override {
    std::string number = std::to_string(value);
    if (static_cast<std::int16_t>(number.size()) < width) {
      number.insert(0, static_cast<std::size_t>(width) - number.size(), ' ');
    }
    std::lock_guard<std::mutex> hold(lock);
    cells[cell] = number + letter;
  }
  void PostResult(std::int16_t code) override {
    std::lock_guard<std::mutex> hold(lock);
    posts.push_back(code);
  }
  void Beep(UINT type) override {
    std::lock_guard<std::mutex> hold(lock);
    beeps.push_back(type);
  }
  std::string Cell(std::int16_t cell) {
    std::lock_guard<std::mutex> hold(lock);
    return cells[cell];
  }
  int Posted(std::int16_t code) {
    std::lock_guard<std::mutex> hold(lock);
    int n = 0;
    for (std::int16_t c : posts) {
      n += c == code ? 1 : 0;
    }
    return n;
  }

  std::mutex lock;
  std::map<std::int16_t, std::string> cells;
  std::vector<std::int16_t> posts;
  std::vector<UINT> beeps;
};

// The demo program as the run's test data; what the run asks of the books is counted.
class DemoRunData : public Kel_TST_DATA {
 public:
  DemoRunData() {
    prg.LinkLists(&demo.dhw);
    FillDemoSet(prg.program, demo);
    // The first step is a timed wait: no waiting in the tests.
    prg.program.steps.RowAt(0)->SetGroup(0);
    built = prg.BuildDerived();
  }

  Kel_PRG* Program() override { return withProgram ? &prg : nullptr; }
  bool RunnerDriven() override { return runnerDriven; }
  bool TargetReached(std::int16_t mode) override {
    targetMode = mode;
    return target;
  }
  std::int32_t LogRunningNumber() override { return running; }
  void CommitPartCounters() override { ++partCommits; }
  bool StoreRun() override {
    stored.push_back(prg.points.Result().IsGood());
    return storeOk;
  }
  void FillBlockResult() override { ++filled; }
  void CopyCountersForRun(bool good) override { copied.push_back(good); }
  bool CountRepeatedDiagnosis(Kel_PZE_DIA* row) override {
    repeated.push_back(row);
    return false;
  }
  void StampLogStart() override { ++stamps; }
  void CommitPending() override { ++pendingCommits; }
  std::int32_t CommitAndGet(bool byGood) override {
    byGoodCounter = byGood;
    return counter;
  }
  void IndexFields(Kel_TST_INDEX* fields) override { *fields = index; }

  DemoProgram demo;
  Kel_PRG prg;
  bool built = false;
  bool withProgram = true;
  bool runnerDriven = false;
  bool target = false;
  bool storeOk = true;
  std::int16_t targetMode = -1;
  std::int32_t running = 1;
  std::int32_t counter = 7;
  bool byGoodCounter = false;
  int partCommits = 0;
  int filled = 0;
  int stamps = 0;
  int pendingCommits = 0;
  std::vector<bool> stored;
  std::vector<bool> copied;
  std::vector<Kel_PZE_DIA*> repeated;
  Kel_TST_INDEX index;
};

// Does what the interface thread and the operator do for a running worker: takes the refresh
// requests, presses the start key for an operator step and answers each start wait once.
struct Operator {
  void Tick(Kel_TST& run) {
    run.TakeRefresh();
    if (run.StepPage() == Kel_MS::kOperatorPage && run.StartArmed() && !run.StartKey()) {
      run.PressStartKey();
    }
    if (answers && run.HoldWait() && run.HoldRound() != answered) {
      answered = run.HoldRound();
      run.AnswerHold(answer);
    }
  }
  std::int16_t answer = ST_NOT_HANDLED;
  bool answers = true;
  std::uint32_t answered = 0;
};

// One pass of the automatic worker: an error pass in the error state, else a phase step.
inline std::int16_t WorkerPass(Kel_TST& run) {
  if (run.ErrorActive()) {
    run.HandleError();
    return ST_CONTINUE;
  }
  return run.RunPhaseStep();
}

#endif
