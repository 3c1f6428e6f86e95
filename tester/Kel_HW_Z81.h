// The edition's tester: its link class and its hardware object, which recognises the tester
// variant from three channel headers and carries out a point's configuration, trigger, busy
// poll and result read on the link.
#ifndef SERANTO_TESTER_KEL_HW_Z81_H
#define SERANTO_TESTER_KEL_HW_Z81_H

#include <atomic>
#include <cstdint>

#include "tester/Kel_COM_ZV0.h"
#include "tester/Kel_HW.h"

class Kel_PZO_MS;

class Kel_COM_Z81 : public Kel_COM_ZV0 {
 public:
  ~Kel_COM_Z81() override;
};

class Kel_HW_Z81 : public Kel_HW {
 public:
  static constexpr std::int16_t kKnownType = 46;
  static constexpr int kRegisterChannel = 0;
  static constexpr int kConfigChannel = 1;
  static constexpr int kResultChannel = 6;
  static constexpr std::uint8_t kConfigCommand = 0x20;
  static constexpr std::uint8_t kTriggerCommand = 0x80;
  static constexpr std::uint8_t kNotReady = 0x20;
  static constexpr std::int32_t kConfigBytes = 12;
  // The trigger carries the measurement number in its low seven bits: 0 would be the bare
  // start command, and 128 and above would name another point.
  static constexpr std::uint16_t kMvNoFirst = 1;
  static constexpr std::uint16_t kMvNoLast = 127;
  static constexpr std::int16_t kMsgBadMvNo = 120;

  // The link the hardware drives; not owned.
  explicit Kel_HW_Z81(Kel_COM_ZV0* link);
  ~Kel_HW_Z81() override;

  bool Init() override;
  bool Connect(std::uint8_t force) override;
  std::int16_t PollBusy() override;
  std::int16_t TriggerMeasurement(Kel_PZE_MS* point) override;
  std::int16_t ReadResult(Kel_PZE_MS* point) override;
  virtual bool DetectVariant(std::uint8_t force);
  virtual std::int16_t SendConfig(Kel_PZE_MS* point);

  // Whether every tester point of the list can be triggered; the first that cannot is
  // named in a message.
  bool CheckMvNumbers(Kel_PZO_MS& points);
  static bool IsTriggerable(const Kel_PZE_MS* point);

  Kel_COM_ZV0* Link() const { return m_link; }
  std::int16_t HardwareType() const { return m_type.load(); }
  std::int16_t Variant() const { return m_variant.load(); }
  bool Detected() const { return m_detected.load() != 0; }

 private:
  Kel_COM_ZV0* m_link;
  std::atomic<std::int16_t> m_type{0};
  std::atomic<std::int16_t> m_variant{0};
  std::atomic<std::uint8_t> m_detected{0};
  // The port opening the detection was made on: a port opened since may hold another tester.
  std::atomic<std::uint32_t> m_detectedOn{0};
};

#endif
