// The test run of a started station on its test data (g_Dat), as the worker steps it piece by
// piece: the bookkeeping taken under the lock the interface thread saves its snapshot under.
#ifndef SERANTO_TESTS_RUN_CRASH_STATION_RUN_H
#define SERANTO_TESTS_RUN_CRASH_STATION_RUN_H

#include <atomic>
#include <mutex>

#include "results/Kel_DAT.h"
#include "tester/Kel_TST.h"

class StationRunData : public Kel_TST_DATA {
 public:
  Kel_PRG* Program() override { return &g_Dat.prg; }
  bool TargetReached(std::int16_t mode) override { return g_Dat.TargetReached(mode); }
  std::int32_t LogRunningNumber() override {
    std::lock_guard<std::mutex> hold(g_Dat.Lock());
    return g_Dat.log.Block().running;
  }
  void CommitPartCounters() override {
    std::lock_guard<std::mutex> hold(g_Dat.Lock());
    g_Dat.CommitPartCounters();
  }
  bool StoreRun() override {
    const bool stored = g_Dat.StoreRun();
    if (stored) {
      ++pieces;
    }
    return stored;
  }
  void FillBlockResult() override {
    std::lock_guard<std::mutex> hold(g_Dat.Lock());
    g_Dat.FillBlockResult();
  }
  void CopyCountersForRun(bool good) override {
    std::lock_guard<std::mutex> hold(g_Dat.Lock());
    g_Dat.CopyCountersForRun(good);
  }
  bool CountRepeatedDiagnosis(Kel_PZE_DIA* row) override {
    std::lock_guard<std::mutex> hold(g_Dat.Lock());
    return g_Dat.CountRepeatedDiagnosis(row);
  }
  void StampLogStart() override {
    std::lock_guard<std::mutex> hold(g_Dat.Lock());
    g_Dat.log.StampStart();
  }
  void CommitPending() override {
    std::lock_guard<std::mutex> hold(g_Dat.Lock());
    g_Dat.counters.CommitPending();
  }
  std::int32_t CommitAndGet(bool byGoodCounter) override {
    std::lock_guard<std::mutex> hold(g_Dat.Lock());
    return g_Dat.counters.CommitAndGet(byGoodCounter);
  }

  // Pieces stored since the run began.
  std::atomic<int> pieces{0};
};

#endif
