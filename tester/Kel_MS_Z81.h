// The edition's measuring-point runner: the tester steps of a point on the edition's
// hardware and link.
#ifndef SERANTO_TESTER_KEL_MS_Z81_H
#define SERANTO_TESTER_KEL_MS_Z81_H

#include "tester/Kel_MS.h"

class Kel_HW_Z81;

class Kel_MS_Z81 : public Kel_MS {
 public:
  // The hardware the runner drives; not owned.
  explicit Kel_MS_Z81(Kel_HW_Z81* hardware);
  ~Kel_MS_Z81() override;

  std::int16_t PollReady() override;
  std::int16_t StartPoint() override;
  std::int16_t TriggerMeasurement() override;
  std::int16_t WaitMeasured() override;
  std::int16_t ReadResult() override;

 private:
  Kel_HW_Z81* m_hardware;
};

#endif
