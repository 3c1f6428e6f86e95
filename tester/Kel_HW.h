// The hardware base of the test run: the steps of a measurement that touch the tester, each
// a stub here for the edition's hardware to fill, and the service-mode byte the run modes set.
#ifndef SERANTO_TESTER_KEL_HW_H
#define SERANTO_TESTER_KEL_HW_H

#include <atomic>
#include <cstdint>

class Kel_PZE;
class Kel_PZE_MS;

class Kel_HW {
 public:
  Kel_HW();
  Kel_HW(const Kel_HW&) = delete;
  Kel_HW& operator=(const Kel_HW&) = delete;
  virtual ~Kel_HW();

  virtual bool Init();
  // True when the test-plan entry was changed.
  virtual bool EditPlanData(Kel_PZE* entry);
  virtual bool OptionalCheck(std::int32_t a, std::int32_t b);
  // Force: a tester already detected on the open port is not detected again.
  virtual bool Connect(std::uint8_t force);
  virtual bool BeginMeasurement();
  virtual std::int16_t PollBusy();
  virtual std::int16_t TriggerMeasurement(Kel_PZE_MS* point);
  virtual std::int16_t ReadResult(Kel_PZE_MS* point);

  // Set by the run modes on the interface thread, read by the worker and the numbering.
  std::uint8_t ServiceMode() const { return m_serviceMode.load(); }
  void SetServiceMode(std::uint8_t on) { m_serviceMode.store(on); }
  const std::atomic<std::uint8_t>* ServiceModeSource() const { return &m_serviceMode; }

 private:
  std::atomic<std::uint8_t> m_serviceMode{0};
};

#endif
