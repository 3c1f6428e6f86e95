// The test run's view of the test data: the loaded program and the bookkeeping of a piece,
// taken under the lock the interface thread saves its snapshot under.
#ifndef SERANTO_RESULTS_KEL_TST_DAT_H
#define SERANTO_RESULTS_KEL_TST_DAT_H

#include "tester/Kel_TST.h"

class Kel_DAT;
class Kel_ORGA;

class Kel_TST_DAT : public Kel_TST_DATA {
 public:
  // Neither is owned; a null organisation names no user and no article.
  Kel_TST_DAT(Kel_DAT* dat, Kel_ORGA* orga) : m_dat(dat), m_orga(orga) {}
  ~Kel_TST_DAT() override;

  Kel_PRG* Program() override;
  bool RunnerDriven() override;
  bool TargetReached(std::int16_t mode) override;
  std::int32_t LogRunningNumber() override;
  void CommitPartCounters() override;
  bool StoreRun() override;
  void FillBlockResult() override;
  void CopyCountersForRun(bool good) override;
  bool CountRepeatedDiagnosis(Kel_PZE_DIA* row) override;
  bool RepeatFlag() override;
  void StampLogStart() override;
  void CommitPending() override;
  std::int32_t CommitAndGet(bool byGoodCounter) override;
  void IndexFields(Kel_TST_INDEX* fields) override;
  bool ShowTestView(std::int16_t kind) override;
  void EditGoodCounter() override;
  std::unique_lock<std::mutex> HoldResults() override;

 private:
  Kel_DAT* m_dat;
  Kel_ORGA* m_orga;
};

#endif
