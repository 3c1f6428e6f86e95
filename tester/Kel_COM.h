// The serial port to the tester: its settings and their file, the settings form, opening and
// configuring the port, the connect state machine and single-byte reads and writes.
#ifndef SERANTO_TESTER_KEL_COM_H
#define SERANTO_TESTER_KEL_COM_H

#include <windows.h>

#include "base/Kel_UHR.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class Kel_BLC_ASC;
class Kel_BOX0;
class Kel_FILE;
class Kel_MSK;

// Transfer errors of the last echoed byte.
inline constexpr std::int16_t COM_OK = 0;
inline constexpr std::int16_t COM_NO_ANSWER = 1;
inline constexpr std::int16_t COM_WRONG_ECHO = 2;
inline constexpr std::int16_t COM_WRITE_REFUSED = 3;

inline constexpr std::uint8_t COM_CONNECTED = 5;

// The link's texts and messages.
inline constexpr const char* kComFormFile = "COM.TSY";
inline constexpr const char* kComSettingsFile = "ZVCOM.DTS";
inline constexpr std::int16_t MSG_COM_SIM_COMMAND = 33;
inline constexpr std::int16_t MSG_COM_SIM_READ = 35;
inline constexpr std::int16_t MSG_COM_STOPPED = 40;  // + the connect state reached; 45 connected
// Settings the port refuses, in "SYS.TSY" ("#1" the value).
inline constexpr std::int16_t MSG_COM_BAD_BAUD = 95;
inline constexpr std::int16_t MSG_COM_BAD_PORT = 96;

// The settings as the file and the form hold them.
struct Kel_COM_SETTINGS {
  std::uint8_t port = 1;
  std::uint32_t baud = 4800;
  std::uint32_t pollMs = 2;
  std::int16_t attempts = 5;
  std::int16_t reserve = 0;

  bool operator==(const Kel_COM_SETTINGS&) const = default;
};

class Kel_COM {
 public:
  static constexpr std::uint8_t kPortMax = 19;

  Kel_COM();
  virtual ~Kel_COM();
  Kel_COM(const Kel_COM&) = delete;
  Kel_COM& operator=(const Kel_COM&) = delete;

  virtual bool FormFile(Kel_FILE* file);
  virtual bool SettingsFile(Kel_FILE* file);
  virtual bool EditSettings(std::int16_t form);
  virtual bool LoadSettings();
  virtual bool SaveSettings();
  virtual bool SettingsDialog(std::int16_t form);
  virtual void SetDefaults();
  virtual bool Configure();
  virtual bool SetTimeouts();
  virtual bool SetDcb();
  virtual bool CheckLine();
  virtual bool Sync();
  // Binds a box of the settings form by its field id; false when the id is not the link's.
  virtual bool FieldValue(Kel_BOX0* box);
  // Binds every box of the form; the number of boxes.
  std::int32_t BindFormFields(Kel_MSK* form);
  virtual bool ReadByte(std::uint8_t* byte);
  virtual bool WriteByte(std::uint8_t byte);

  // The settings file's bytes: the first line's five numbers (false without a line, nothing
  // changed) and the line written back.
  bool ReadSettings(Kel_BLC_ASC* text);
  bool WriteSettings(Kel_BLC_ASC* text) const;
  bool LoadSettingsFrom(Kel_FILE* file);
  bool SaveSettingsTo(Kel_FILE* file);

  // The record of "SYS.TSY" that refuses the current settings (0 when the port can be opened
  // with them), and the value it names.
  std::int16_t SettingsFault(std::int32_t* value = nullptr) const;
  static bool IsSupportedBaud(std::uint32_t baud);

  bool TestLink();
  bool OpenPort();
  void ClosePort();
  bool Connect(std::uint8_t restart);
  bool EnsureConnected();
  bool ReadOnce(std::uint8_t* byte);
  bool WriteRaw(std::uint8_t byte);
  void Flush();
  void ClearErrors();
  // Drops what waits in the input, so that a telegram's answer is not taken from old bytes.
  void PurgeInput();

  // Settings and state; each safe to read from any thread.
  Kel_COM_SETTINGS Settings() const;
  void SetSettings(const Kel_COM_SETTINGS& settings);
  bool IsSimulation() const { return (m_mode.load() & 7) == 1; }
  std::int16_t ModeWord() const { return m_mode.load(); }
  void SetModeWord(std::int16_t mode) { m_mode.store(mode); }
  std::uint8_t ConnectState() const { return m_connectState.load(); }
  std::uint8_t SyncState() const { return m_syncState.load(); }
  std::int16_t TransferError() const { return m_transferError.load(); }
  bool SyncFailed() const { return m_syncFailed.load() != 0; }
  std::uint32_t PortError() const { return m_portError.load(); }
  bool HasPort() const;
  // How often the port was opened: what was learnt about the device holds for one opening.
  std::uint32_t PortOpenings() const { return m_openings.load(); }
  // Seconds the last byte read took (the link clock).
  double LinkSeconds() const { return m_linkSeconds.load(); }
  // Unexpected bytes met while waiting for echoes, counted as line errors.
  std::uint32_t LineErrors() const { return m_lineErrors.load(); }
  // The progress of a long block transfer (status cell 3), kept for the interface thread to
  // show when the transfer runs on another one.
  void Progress(std::int32_t* value, char* letter) const;

 protected:
  // The port was opened afresh: what was learnt about the device no longer holds.
  virtual void OnPortOpened() {}
  // A Yes/No question of the simulation mode; on a thread other than the interface thread no
  // box is shown and the simulated tester answers yes.
  bool AskSimulation(std::int16_t line);
  void ShowProgress(std::int32_t value, char letter);
  void SetTransferError(std::int16_t error) { m_transferError.store(error); }
  void SetSyncState(std::uint8_t state) { m_syncState.store(state); }
  void SetSyncFailed(bool failed) { m_syncFailed.store(failed ? 1 : 0); }
  void CountLineError() { ++m_lineErrors; }
  // The modem lines of the open port (MS_ bits).
  bool QueryModemLines(DWORD* lines);
  void StartLinkClock();
  void StopLinkClock();

  // Serialises every use of the line and of the link's own data: one exchange at a time,
  // whichever thread drives it.
  mutable std::recursive_mutex m_line;

 private:
  struct FormView {
    std::uint8_t connectState = 0;
    Kel_COM_SETTINGS settings;
    std::int16_t mode = 0;
  };

  HANDLE m_port = nullptr;
  Kel_COM_SETTINGS m_settings;
  std::atomic<std::int16_t> m_mode{0};
  std::atomic<std::uint8_t> m_connectState{0};
  std::atomic<std::uint8_t> m_syncState{0};
  std::atomic<std::int16_t> m_transferError{0};
  std::atomic<std::uint8_t> m_syncFailed{0};
  std::atomic<std::uint32_t> m_portError{0};
  COMSTAT m_queues{};
  Kel_UHR_STOP m_clock;
  std::atomic<double> m_linkSeconds{0.0};
  std::atomic<std::uint32_t> m_lineErrors{0};
  std::atomic<std::int32_t> m_progress{0};
  std::atomic<std::uint32_t> m_openings{0};

 protected:
  // What the settings form edits; taken into the link when the form is confirmed.
  FormView m_form;
  virtual void TakeFormView();
  virtual void FillFormView();
};

#endif
