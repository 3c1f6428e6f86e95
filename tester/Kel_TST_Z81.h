// The edition's test run: its preparation of the tester, its hardware steps, its busy poll
// and its stop, on the edition's hardware and link.
#ifndef SERANTO_TESTER_KEL_TST_Z81_H
#define SERANTO_TESTER_KEL_TST_Z81_H

#include "tester/Kel_TST.h"

class Kel_HW_Z81;

// The edition's test run on its hardware and link.
class Kel_TST_Z81 : public Kel_TST {
 public:
  // The hardware the run and its runner drive; not owned.
  explicit Kel_TST_Z81(Kel_HW_Z81* hardware);
  ~Kel_TST_Z81() override;

  bool Reload() override;
  std::int16_t HardwareCommand(std::int16_t step) override;
  std::int16_t PhasePrepare() override;
  std::int16_t PollBusy() override;
  virtual std::int16_t Stop();

  Kel_HW_Z81* Hardware() const { return m_hardware; }

 private:
  Kel_HW_Z81* m_hardware;
};

// The one test run; defined by the edition beside g_Hw, never referred to by the tester layer.
extern Kel_TST_Z81 g_Tst;

#endif
