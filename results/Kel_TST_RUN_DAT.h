// What the run modes ask of the station, answered by the test data and the hardware: the
// result file, the run log, the program header and counter dialogs, the statistics page and
// the service-mode byte.
#ifndef SERANTO_RESULTS_KEL_TST_RUN_DAT_H
#define SERANTO_RESULTS_KEL_TST_RUN_DAT_H

#include "tester/Kel_TST.h"

class Kel_DAT;
class Kel_HW;

class Kel_TST_RUN_DAT : public Kel_TST_RUN_HOST {
 public:
  // Neither is owned; without hardware there is no service mode to set.
  Kel_TST_RUN_DAT(Kel_DAT* dat, Kel_HW* hardware) : m_dat(dat), m_hardware(hardware) {}
  ~Kel_TST_RUN_DAT() override;

  bool SaveResults() override;
  bool OpenRunLog() override;
  void CloseRunLog() override;
  void SetRecordMode(std::uint8_t mode) override;
  void SetStatPage(std::int16_t page) override;
  void PrintStatPage(Kel_DC* surface) override;
  bool EnsureProgramLoaded() override;
  bool ResultsOpen() override;
  std::int16_t EditProgramHeader(std::int16_t mode) override;
  void EditTestCounter(bool ask) override;
  bool EditCalibration() override;
  void PrintBlockReport() override;
  void ShowDisplayPage(Kel_MSK* form) override;
  bool OnDisplayKey(std::int16_t code) override;
  void BindFields(Kel_MSK* form) override;
  void SetServiceMode(std::uint8_t on) override;

 private:
  Kel_DAT* m_dat;
  Kel_HW* m_hardware;
};

#endif
