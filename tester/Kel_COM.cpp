// The serial port object: settings, port set-up, the connect state machine and byte I/O.
#include "tester/Kel_COM.h"

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_FILE.h"
#include "base/Kel_MSG.h"
#include "model/Kel_BOX0.h"
#include "tester/Kel_FRM_SEAM.h"

#include <string>

namespace {

constexpr std::uint32_t kBoxYesNo = 4;
constexpr std::uint32_t kBoxInformation = 64;
constexpr int kAnswerYes = 6;

// A closed list: SettingsFault refuses a rate that is not in it, 14400 for example. Each CBR_
// constant equals its rate in bits per second, so the setting compares directly.
constexpr std::uint32_t kBaudRates[] = {CBR_110,   CBR_300,   CBR_600,   CBR_1200,
                                        CBR_2400,  CBR_4800,  CBR_9600,  CBR_19200,
                                        CBR_38400, CBR_57600, CBR_115200};

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

Kel_COM::Kel_COM() {
  SetDefaults();
}

Kel_COM::~Kel_COM() {
  ClosePort();
}

bool Kel_COM::FormFile(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  file->SetPath(kComFormFile);
  return g_Cfg.LocateTextFile(file);
}

bool Kel_COM::SettingsFile(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  g_Cfg.Sys().NameSysDataFile(file, kComSettingsFile);
  return true;
}

void Kel_COM::SetDefaults() {
  Lock lock(m_line);
  m_settings = Kel_COM_SETTINGS{};
}

Kel_COM_SETTINGS Kel_COM::Settings() const {
  Lock lock(m_line);
  return m_settings;
}

void Kel_COM::SetSettings(const Kel_COM_SETTINGS& settings) {
  Lock lock(m_line);
  m_settings = settings;
}

// The numbers are read in the order WriteSettings puts them: port, baud, poll time, attempts,
// reserve. Range checks on port and baud are left to SettingsFault, so true means that a line was
// read, not that the port can be opened with it.
bool Kel_COM::ReadSettings(Kel_BLC_ASC* text) {
  if (text == nullptr) {
    return false;
  }
  text->SetPos(0);
  Kel_BLC_STR line;
  if (!text->ReadLine(&line)) {
    return false;
  }
  line.SetPos(0);
  const std::int32_t port = line.ReadInt();
  const std::int32_t baud = line.ReadInt();
  const std::int32_t poll = line.ReadInt();
  const std::int32_t attempts = line.ReadInt();
  const std::int32_t reserve = line.ReadInt();
  Kel_COM_SETTINGS s;
  // A number that the byte cannot hold is kept out of range, so that it is refused and never
  // wraps onto another port.
  s.port = port >= 0 && port <= 255 ? static_cast<std::uint8_t>(port) : 0;
  // Older files hold rates above 32767 as their negative 16-bit form.
  if (baud < 0) {
    // A stored -27136 becomes 65536 - 27136 = 38400. Anything below -32768 cannot be such a form
    // and becomes 0, which SettingsFault refuses.
    s.baud = baud >= -32768 ? static_cast<std::uint32_t>(baud) & 0xFFFFu : 0;
  } else {
    s.baud = static_cast<std::uint32_t>(baud);
  }
  s.pollMs = poll >= 0 ? static_cast<std::uint32_t>(poll) : 0;
  s.attempts = static_cast<std::int16_t>(attempts);
  s.reserve = static_cast<std::int16_t>(reserve);
  SetSettings(s);
  return true;
}

bool Kel_COM::WriteSettings(Kel_BLC_ASC* text) const {
  if (text == nullptr || !text->Alloc(256)) {
    return false;
  }
  const Kel_COM_SETTINGS s = Settings();
  Kel_BLC_STR line(128);
  // The blank given as pad character separates each number from the next for ReadInt.
  line.AppendInt(s.port, 3, ' ');
  line.AppendUInt(s.baud, 3, ' ');
  line.AppendUInt(s.pollMs, 3, ' ');
  line.AppendInt(s.attempts, 3, ' ');
  line.AppendInt(s.reserve, 3, ' ');
  // ReadSettings stops after five numbers, so this tail is not read back.
  line.AppendText("z 0 0 0 0 COM");
  line.Terminate();
  return text->AppendLine(&line);
}

// A file that cannot be loaded resets the link to the defaults, whereas a loaded file without a
// line leaves the current settings standing. Both return false.
bool Kel_COM::LoadSettingsFrom(Kel_FILE* file) {
  Kel_BLC_ASC text;
  if (file == nullptr || !text.LoadFile(file)) {
    SetDefaults();
    return false;
  }
  return ReadSettings(&text);
}

bool Kel_COM::SaveSettingsTo(Kel_FILE* file) {
  Kel_BLC_ASC text;
  if (file == nullptr || !WriteSettings(&text)) {
    return false;
  }
  file->SetMode(FILE_MODE_OVERWRITE);
  return text.SaveFile(file);
}

bool Kel_COM::LoadSettings() {
  Kel_FILE file;
  SettingsFile(&file);
  return LoadSettingsFrom(&file);
}

bool Kel_COM::SaveSettings() {
  Kel_FILE file;
  SettingsFile(&file);
  return SaveSettingsTo(&file);
}

bool Kel_COM::IsSupportedBaud(std::uint32_t baud) {
  for (std::uint32_t rate : kBaudRates) {
    if (rate == baud) {
      return true;
    }
  }
  return false;
}

// The port is checked first, so when both are wrong only the port is reported. Poll time and
// attempts are not checked, and *value is left untouched when the result is 0.
std::int16_t Kel_COM::SettingsFault(std::int32_t* value) const {
  const Kel_COM_SETTINGS s = Settings();
  if (s.port < 1 || s.port > kPortMax) {
    if (value != nullptr) {
      *value = s.port;
    }
    return MSG_COM_BAD_PORT;
  }
  if (!IsSupportedBaud(s.baud)) {
    if (value != nullptr) {
      *value = static_cast<std::int32_t>(s.baud);
    }
    return MSG_COM_BAD_BAUD;
  }
  return 0;
}

// The form edits this copy, so typing does not reach a link that another thread may be using. The
// connect state goes only this way; TakeFormView does not bring it back.
void Kel_COM::FillFormView() {
  m_form.connectState = ConnectState();
  m_form.settings = Settings();
  m_form.mode = ModeWord();
}

void Kel_COM::TakeFormView() {
  SetSettings(m_form.settings);
  SetModeWord(m_form.mode);
}

bool Kel_COM::FieldValue(Kel_BOX0* box) {
  if (box == nullptr) {
    return false;
  }
  // The ids must match the field ids in the form file. The boxes receive addresses inside m_form,
  // which stay valid because later refills assign into the same object.
  switch (box->GetFieldId()) {
    case 10:
      return box->BindByte(&m_form.connectState);
    case 11:
      return box->BindByte(&m_form.settings.port);
    case 12:
      return box->BindULong(&m_form.settings.baud);
    case 13:
      return box->BindULong(&m_form.settings.pollMs);
    case 14:
      return box->BindShort(&m_form.settings.attempts);
    case 15:
      return box->BindShort(&m_form.mode);
    case 16:
      return box->BindShort(&m_form.settings.reserve);
    default:
      return false;
  }
}

std::int32_t Kel_COM::BindFormFields(Kel_MSK* form) {
  return Kel_BindFormFields(form, [this](Kel_BOX0* box) { return FieldValue(box); });
}

// Runs the form until a code other than test, defaults or 82 arrives. A link test already puts the
// form's values into the link, so they can be in force even when the form is then cancelled and
// false is returned. EditSettings therefore reloads the file in that case.
bool Kel_COM::SettingsDialog(std::int16_t form) {
  Kel_FRM_SEAM* frame = Kel_GetFrameSeam();
  FillFormView();
  Kel_MSK* page = frame->OpenFormPage(kComFormFile, form);
  if (page == nullptr) {
    return false;
  }
  BindFormFields(page);
  frame->RefreshForm();
  std::int16_t code = 0;
  for (;;) {
    code = frame->WaitForCode();
    if (code == 4 || code == 54) {
      // The link is tried with the values as they stand in the form.
      TakeFormView();
      TestLink();
      FillFormView();
      frame->RefreshForm();
    } else if (code == 7 || code == 57) {
      // Resets only the form's copy and leaves the mode. The link keeps its settings until a test
      // or the confirmation.
      m_form.settings = Kel_COM_SETTINGS{};
      frame->RefreshForm();
    } else if (code != 82) {
      break;
    }
  }
  frame->EndPage();
  if (!Kel_IsConfirmCode(code)) {
    return false;
  }
  TakeFormView();
  return true;
}

bool Kel_COM::EditSettings(std::int16_t form) {
  if (!SettingsDialog(form)) {
    LoadSettings();
    return false;
  }
  std::int32_t value = 0;
  const std::int16_t fault = SettingsFault(&value);
  if (fault != 0) {
    // Settings the port cannot take are not stored.
    Kel_GetMessageSink()->ShowErrorWithText(kSysMessageFile, fault, std::to_string(value).c_str());
    // The confirmed dialog has already put the refused values into the link, so the stored ones
    // are fetched back.
    LoadSettings();
    return false;
  }
  return SaveSettings();
}

bool Kel_COM::TestLink() {
  // Restarting at state 1 closes and reopens the port, so that changed settings take effect even
  // on a link that was connected.
  const bool connected = Connect(1);
  Kel_MSG_SINK* sink = Kel_GetMessageSink();
  std::int32_t value = 0;
  const std::int16_t fault = SettingsFault(&value);
  if (!connected && fault != 0 && !IsSimulation()) {
    sink->ShowErrorWithText(kSysMessageFile, fault, std::to_string(value).c_str());
    return false;
  }
  // Connect leaves the state of the step that failed, which selects the message: a port that does
  // not open gives 40 + 0, a failed configuration after opening gives 40 + 2 = 42, success gives
  // 45.
  const std::int16_t line = static_cast<std::int16_t>(MSG_COM_STOPPED + ConnectState());
  if (connected) {
    sink->MessageFromCatalogue(kComFormFile, line, kBoxInformation, "");
  } else {
    sink->ShowErrorWithText(kComFormFile, line, "");
  }
  return connected;
}

bool Kel_COM::HasPort() const {
  Lock lock(m_line);
  return m_port != nullptr;
}

bool Kel_COM::OpenPort() {
  // The lock must be recursive: SettingsFault below takes it again through Settings, and Connect
  // already holds it when it calls here.
  Lock lock(m_line);
  if (m_port != nullptr) {
    // The port is opened without sharing, so the old handle has to go before the same port can be
    // opened again. If the settings are then refused, no port is open.
    CloseHandle(m_port);
    m_port = nullptr;
  }
  // An out-of-range number would open another device than the one meant.
  if (SettingsFault() != 0) {
    m_portError.store(ERROR_INVALID_PARAMETER);
    return false;
  }
  char name[8] = "COM1";
  const std::uint8_t n = m_settings.port;
  if (n <= 9) {
    name[3] = static_cast<char>('0' + n);
  } else {
    name[4] = static_cast<char>('0' + n % 10);
  }
  HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    m_portError.store(GetLastError());
    return false;
  }
  // Stored only after the check, because a failed open yields INVALID_HANDLE_VALUE, while this
  // class tests for null to mean closed.
  m_port = h;
  ++m_openings;
  // Runs with the new handle in place and the line still locked, so an override can reset its
  // knowledge of the device before another thread uses the port.
  OnPortOpened();
  return true;
}

void Kel_COM::ClosePort() {
  Lock lock(m_line);
  if (m_port != nullptr) {
    CloseHandle(m_port);
    m_port = nullptr;
  }
  m_connectState.store(0);
}

bool Kel_COM::SetTimeouts() {
  Lock lock(m_line);
  if (m_port == nullptr) {
    return false;
  }
  // With both read values at MAXDWORD, a read returns waiting bytes at once and otherwise waits up
  // to pollMs for the first one. The two zeros set no time limit for writes.
  COMMTIMEOUTS t{MAXDWORD, MAXDWORD, m_settings.pollMs, 0, 0};
  return SetCommTimeouts(m_port, &t) != FALSE;
}

bool Kel_COM::SetDcb() {
  Lock lock(m_line);
  if (m_port == nullptr) {
    return false;
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  // Reading the current state first keeps the driver's values for the members not set below.
  if (!GetCommState(m_port, &dcb)) {
    m_portError.store(GetLastError());
    return false;
  }
  dcb.BaudRate = m_settings.baud;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  // With the start bit a byte takes 1 + 8 + 2 = 11 bits, about 2.3 ms at 4800 baud.
  dcb.StopBits = TWOSTOPBITS;
  dcb.fBinary = 1;
  dcb.fOutxCtsFlow = 0;
  dcb.fOutxDsrFlow = 0;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fDsrSensitivity = 0;
  dcb.fTXContinueOnXoff = 1;
  // Software flow control stays off so that the XON and XOFF codes pass as ordinary data; likewise
  // fNull = 0 keeps received zero bytes.
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fErrorChar = 0;
  dcb.fNull = 0;
  // If this were set, a line error would stop all reads and writes until ClearCommError is called.
  dcb.fAbortOnError = 0;
  if (!SetCommState(m_port, &dcb)) {
    m_portError.store(GetLastError());
    return false;
  }
  return true;
}

// The line format is set even when the timeouts failed, but the result is true only if both
// worked.
bool Kel_COM::Configure() {
  const bool timeouts = SetTimeouts();
  if (!SetDcb()) {
    return false;
  }
  return timeouts;
}

// This and Sync cannot fail here, so states 3 and 4 stop a connection only if a derived class
// overrides them.
bool Kel_COM::CheckLine() {
  ClearErrors();
  return true;
}

bool Kel_COM::Sync() {
  ClearErrors();
  return true;
}

// Steps through 0 pause, 1 open, 2 configure, 3 check, 4 sync to 5 connected, holding the line
// throughout. A restart of 1 to 4 can only move the start back to an earlier state; 0 resumes from
// the stored one.
bool Kel_COM::Connect(std::uint8_t restart) {
  Lock lock(m_line);
  if (IsSimulation()) {
    ClosePort();
    m_connectState.store(COM_CONNECTED);
    return true;
  }
  std::uint8_t state = m_connectState.load();
  if (restart > 0 && restart < COM_CONNECTED && restart < state) {
    state = restart;
  }
  bool firstStep = true;
  // A failed step before any success falls back one state and tries again from there; after
  // a success every failure ends the call, so the loop always ends.
  auto failed = [&]() {
    // Starting at 3 with a failing check, the state drops to 2; if configuring then works, a
    // second failed check ends the call.
    if (!firstStep) {
      return true;
    }
    --state;
    return false;
  };
  if (state >= COM_CONNECTED) {
    // A link already connected is checked and synchronised again without reopening the port.
    state = 3;
  }
  while (state < COM_CONNECTED) {
    // Stored before the step runs, so a failed call leaves the number of the step it stopped at.
    m_connectState.store(state);
    switch (state) {
      case 0:
        Sleep(20);
        state = 1;
        break;
      case 1:
        // ClosePort also sets the stored state to 0; the local state carries the progress on.
        ClosePort();
        if (!OpenPort()) {
          m_connectState.store(0);
          return false;
        }
        state = 2;
        firstStep = false;
        break;
      case 2:
        if (Configure()) {
          state = 3;
          firstStep = false;
        } else if (failed()) {
          return false;
        }
        break;
      case 3:
        if (CheckLine()) {
          state = 4;
          firstStep = false;
        } else if (failed()) {
          return false;
        }
        break;
      default:
        if (Sync()) {
          state = COM_CONNECTED;
          firstStep = false;
        } else if (failed()) {
          return false;
        }
        break;
    }
  }
  m_connectState.store(COM_CONNECTED);
  return true;
}

bool Kel_COM::EnsureConnected() {
  // A stored state of 5 is accepted without touching the port.
  return ConnectState() == COM_CONNECTED || Connect(0);
}

bool Kel_COM::AskSimulation(std::int16_t line) {
  if (!Kel_IsInterfaceThread()) {
    return true;
  }
  return Kel_GetMessageSink()->MessageFromCatalogue(kComFormFile, line, kBoxYesNo, "") ==
         kAnswerYes;
}

// In simulation the answer decides the result and *byte is not written.
bool Kel_COM::ReadOnce(std::uint8_t* byte) {
  if (IsSimulation()) {
    return AskSimulation(MSG_COM_SIM_READ);
  }
  Lock lock(m_line);
  if (m_port == nullptr || byte == nullptr) {
    return false;
  }
  *byte = 0;
  DWORD n = 0;
  // A read that runs out of time still succeeds with n = 0, so the count has to be tested too.
  if (ReadFile(m_port, byte, 1, &n, nullptr) && n == 1) {
    return true;
  }
  m_portError.store(GetLastError());
  return false;
}

void Kel_COM::StartLinkClock() {
  m_clock.Start();
}

void Kel_COM::StopLinkClock() {
  m_clock.Stop();
  m_linkSeconds.store(m_clock.Elapsed());
}

// A silent line costs up to pollMs in the read and pollMs in the sleep for each attempt: nominally
// 5 * (2 + 2) = 20 ms with the defaults. The line stays locked meanwhile. In simulation the last
// transfer error decides and *byte is not written.
bool Kel_COM::ReadByte(std::uint8_t* byte) {
  if (IsSimulation()) {
    return TransferError() == COM_OK;
  }
  Lock lock(m_line);
  const Kel_COM_SETTINGS& s = m_settings;
  const int attempts = s.attempts < 1 ? 1 : s.attempts;
  StartLinkClock();
  bool got = false;
  for (int i = 0; i < attempts && !got; ++i) {
    got = ReadOnce(byte);
    if (!got) {
      Sleep(s.pollMs);
    }
  }
  StopLinkClock();
  // Stopping publishes the read's duration; the restart begins a new measurement at the end of
  // this read.
  StartLinkClock();
  return got;
}

bool Kel_COM::WriteRaw(std::uint8_t byte) {
  if (IsSimulation()) {
    return true;
  }
  Lock lock(m_line);
  if (m_port == nullptr) {
    return false;
  }
  DWORD n = 0;
  if (WriteFile(m_port, &byte, 1, &n, nullptr) && n == 1) {
    return true;
  }
  // A lost byte is a failed write, not a missing echo later on.
  m_portError.store(GetLastError());
  ClearErrors();
  return false;
}

// Sends without waiting for an echo; a derived class can override it to add that.
bool Kel_COM::WriteByte(std::uint8_t byte) {
  return WriteRaw(byte);
}

void Kel_COM::Flush() {
  Lock lock(m_line);
  if (m_port != nullptr) {
    FlushFileBuffers(m_port);
  }
}

// Discards received bytes only; output still waiting to be sent is kept.
void Kel_COM::PurgeInput() {
  Lock lock(m_line);
  if (m_port != nullptr) {
    PurgeComm(m_port, PURGE_RXCLEAR);
  }
}

void Kel_COM::ClearErrors() {
  Lock lock(m_line);
  DWORD errors = 0;
  if (m_port != nullptr && ClearCommError(m_port, &errors, &m_queues)) {
    // On success the port error holds the line error flags, 0 for none, not a Windows error code.
    m_portError.store(errors);
  } else {
    m_portError.store(GetLastError());
  }
}

bool Kel_COM::QueryModemLines(DWORD* lines) {
  Lock lock(m_line);
  if (m_port == nullptr || lines == nullptr || !GetCommModemStatus(m_port, lines)) {
    m_portError.store(GetLastError());
    return false;
  }
  return true;
}

void Kel_COM::ShowProgress(std::int32_t value, char letter) {
  // Value and letter share one atomic word, so a reader never pairs a new value with an old
  // letter. 300 with 'R' (82) is stored as 300 * 256 + 82 = 76882. Only 24 bits remain for the
  // value, so 0 to 16777215 come back unchanged.
  m_progress.store(static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 8 |
                                             static_cast<unsigned char>(letter)));
  if (Kel_IsInterfaceThread()) {
    Kel_GetFrameSeam()->SetStatusNumber(3, value, 4, letter);
  }
}

void Kel_COM::Progress(std::int32_t* value, char* letter) const {
  const std::int32_t p = m_progress.load();
  if (value != nullptr) {
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(p) >> 8);
  }
  if (letter != nullptr) {
    *letter = static_cast<char>(p & 0xFF);
  }
}
