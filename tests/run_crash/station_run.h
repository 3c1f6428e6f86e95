// The station's test data as the run steps it, counting the pieces it stored.
#ifndef SERANTO_TESTS_RUN_CRASH_STATION_RUN_H
#define SERANTO_TESTS_RUN_CRASH_STATION_RUN_H

#include <atomic>

#include "model/Kel_ORGA.h"
#include "results/Kel_DAT.h"
#include "results/Kel_TST_DAT.h"

class StationRunData : public Kel_TST_DAT {
 public:
  StationRunData() : Kel_TST_DAT(&g_Dat, &g_Orga) {}
  bool StoreRun() override {
    const bool stored = Kel_TST_DAT::StoreRun();
    if (stored) {
      ++pieces;
    }
    return stored;
  }

  // Pieces stored since the run began.
  std::atomic<int> pieces{0};
};

#endif
