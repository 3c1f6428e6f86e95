// The tester's telegram protocol over the serial port: echoed bytes, the eight channels with
// their headers and blocks, the status and command register, measurement steps, the line
// check and the synchronisation.
#ifndef SERANTO_TESTER_KEL_COM_ZV0_H
#define SERANTO_TESTER_KEL_COM_ZV0_H

#include "base/Kel_BLC.h"
#include "model/Kel_ELLI.h"
#include "tester/Kel_COM.h"

#include <cstdint>

// The header of one channel; a block of the channel has length + 1 bytes.
class Kel_Kanal : public Kel_ELLI {
 public:
  Kel_Kanal();
  ~Kel_Kanal() override;

  void DrawLine(Kel_BOX0* lineField, std::int16_t row, Kel_DC* surface,
                std::int32_t spare) override;
  bool CopyFrom(const Kel_BAS* other) override;
  void FormatLine(Kel_BLC* text) const;

  Kel_BLC_STR name;
  std::uint8_t valid = 0;
  std::uint16_t type = 0;
  std::uint16_t length = 0;
};

// The status and command register.
class Kel_HS {
 public:
  static constexpr std::uint8_t kBusy = 0x80;
  static constexpr std::uint8_t kDeviceError = 0x40;

  virtual ~Kel_HS();

  void SetCommand(std::uint8_t command);
  void Acknowledge();
  void TakeStatus(const Kel_BLC* block);

  std::int16_t channel = 0;
  std::uint8_t lastCommand = 0;
  std::uint8_t status = 0;
  std::uint8_t acknowledged = 0;
  std::uint8_t valid = 0;
  std::uint8_t changed = 0;
};

class Kel_COM_ZV0 : public Kel_COM {
 public:
  static constexpr int kChannels = 8;
  static constexpr std::uint8_t kSyncByte = 0x1C;
  // Unexpected bytes tolerated while waiting for one echo.
  static constexpr int kMaxSkippedBytes = 8;

  Kel_COM_ZV0();
  ~Kel_COM_ZV0() override;

  bool SetDcb() override;
  bool CheckLine() override;
  bool Sync() override;
  bool FieldValue(Kel_BOX0* box) override;
  bool WriteByte(std::uint8_t byte) override;
  virtual std::int16_t QueryStatus(std::uint8_t mask, std::uint8_t flags);
  virtual std::int16_t StartMeasurement();
  virtual std::int16_t PollMeasurement();

  bool ReadHeader(int n);
  bool EnsureHeader(int n);
  bool GetHeader(int n, std::uint16_t* type, std::uint16_t* length) const;
  std::uint16_t BlockLength(int n) const;
  bool SendReadCommand(int n);
  bool SendWriteCommand(int n);
  bool ReadBlock(int n, Kel_BLC* block);
  bool WriteBlock(int n, Kel_BLC* block);

  bool ReadStatus();
  bool SendCommand(std::uint8_t command);
  std::uint8_t CurrentStatus() const;
  std::int16_t HardwareStep(std::int16_t stepType);
  std::int16_t RunStep(std::int16_t stepType);

  // Copies under the link's lock, safe from any thread.
  Kel_Kanal Header(int n) const;
  Kel_HS Register() const;
  void SetRegisterChannel(std::int16_t channel);

  std::int16_t SelectedChannel() const { return m_selected.load(); }
  void SetSelectedChannel(std::int16_t channel) { m_selected.store(channel); }
  std::int16_t HandshakeMode() const { return m_handshake.load(); }
  void SetHandshakeMode(std::int16_t mode) { m_handshake.store(mode); }
  std::int16_t StepWord() const { return m_step.load(); }

 protected:
  // A device opened afresh may be another tester: its headers are read again.
  void OnPortOpened() override;
  // A telegram's first byte: the input is purged before it, so that no old byte is taken
  // for its echo.
  bool SendTelegramByte(std::uint8_t byte);
  void FillFormView() override;
  void TakeFormView() override;

 private:
  struct ProtocolView {
    Kel_Kanal headers[kChannels];
    std::int16_t selected = 0;
    Kel_HS reg;
  };

  Kel_Kanal m_headers[kChannels];
  Kel_HS m_register;
  std::atomic<std::int16_t> m_selected{0};
  std::atomic<std::int16_t> m_handshake{0};
  std::atomic<std::int16_t> m_step{0};
  ProtocolView m_view;
};

#endif
