// The telegram protocol: every byte sent comes back as its echo; channels are read and
// written through their headers; channel 0's block is the status and command register.
#include "tester/Kel_COM_ZV0.h"

#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "model/Kel_BOX0.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Channel numbers index the header array and go into the upper four bits of a telegram byte, so
// methods that take one refuse anything outside 0 to 7 before using it.
bool IsChannel(int n) {
  return n >= 0 && n < Kel_COM_ZV0::kChannels;
}

}  // namespace

Kel_Kanal::Kel_Kanal() : name(9) {}

Kel_Kanal::~Kel_Kanal() = default;

void Kel_Kanal::FormatLine(Kel_BLC* text) const {
  if (text == nullptr) {
    return;
  }
  text->AppendText(valid != 0 ? "     OK" : "     ??");
  text->AppendUInt(type, 8, ' ');
  text->AppendUInt(length, 6, ' ');
  text->AppendText(": ");
  text->Append(&name);
  text->Terminate();
}

void Kel_Kanal::DrawLine(Kel_BOX0* lineField, std::int16_t row, Kel_DC* surface, std::int32_t) {
  if (surface == nullptr) {
    return;
  }
  Kel_BLC_STR text(81);
  FormatLine(&text);
  surface->TextAtCell(&text, lineField != nullptr ? lineField->Format().column : 0, row);
}

// The cast gives null for a null source or an object of another class; the header is then left
// untouched.
bool Kel_Kanal::CopyFrom(const Kel_BAS* other) {
  const auto* src = dynamic_cast<const Kel_Kanal*>(other);
  if (src == nullptr) {
    return false;
  }
  type = src->type;
  length = src->length;
  name.CopyFrom(&src->name);
  valid = src->valid;
  return true;
}

Kel_HS::~Kel_HS() = default;

// Clearing the acknowledgement first means a command whose write fails is never reported by
// CurrentStatus as accepted.
void Kel_HS::SetCommand(std::uint8_t command) {
  lastCommand = command;
  acknowledged = 0;
}

void Kel_HS::Acknowledge() {
  acknowledged = valid = changed = 1;
  // The command's own bits stand for the tester's state until the next status read.
  status = lastCommand;
}

// The first byte of the register block is the status; further bytes are ignored. An empty block
// leaves the register as it was, and the changed mark is set only when the byte differs from the
// held one.
void Kel_HS::TakeStatus(const Kel_BLC* block) {
  if (block == nullptr || block->Data() == nullptr) {
    return;
  }
  valid = 1;
  if (block->Data()[0] != status) {
    status = block->Data()[0];
    changed = 1;
  }
}

Kel_COM_ZV0::Kel_COM_ZV0() = default;

Kel_COM_ZV0::~Kel_COM_ZV0() = default;

bool Kel_COM_ZV0::SetDcb() {
  return Kel_COM::SetDcb();
}

// Clearing the valid marks is enough to force fresh reads: EnsureHeader asks for the header again
// and QueryStatus reads the register. The old type and length words stay held until then.
void Kel_COM_ZV0::OnPortOpened() {
  for (Kel_Kanal& h : m_headers) {
    h.valid = 0;
  }
  m_register.valid = 0;
}

bool Kel_COM_ZV0::SendTelegramByte(std::uint8_t byte) {
  Lock lock(m_line);
  PurgeInput();
  return WriteByte(byte);
}

// The transfer error set here is the detailed result, and Sync decides by it rather than by the
// return value. Data bytes of a block come here directly; a telegram's first byte comes through
// SendTelegramByte, which purges the input beforehand.
bool Kel_COM_ZV0::WriteByte(std::uint8_t byte) {
  Lock lock(m_line);
  Flush();
  if (!WriteRaw(byte)) {
    SetTransferError(COM_WRITE_REFUSED);
    return false;
  }
  if (IsSimulation()) {
    // The simulated tester echoes every byte.
    SetTransferError(COM_OK);
    return true;
  }
  std::uint8_t got = 0;
  if (!ReadByte(&got)) {
    SetTransferError(COM_NO_ANSWER);
    return false;
  }
  // Bytes before the echo are dropped one at a time and counted as a single line error, however
  // many there are. Eight wrong bytes are tolerated; the ninth makes skipped 9 and ends the wait
  // with COM_WRONG_ECHO still set.
  int skipped = 0;
  while (got != byte) {
    SetTransferError(COM_WRONG_ECHO);
    if (skipped == 0) {
      CountLineError();
    }
    if (++skipped > kMaxSkippedBytes || !ReadByte(&got)) {
      return false;
    }
  }
  SetTransferError(COM_OK);
  return true;
}

// The request byte is the channel in the upper four bits plus 5, so channel 3 is asked with 0x35.
// The answer is the length word, then the type word, low byte first: 0B 00 5A 00 gives length 11,
// hence a block of 12 bytes, and type 0x5A.
bool Kel_COM_ZV0::ReadHeader(int n) {
  if (!IsChannel(n)) {
    return false;
  }
  Lock lock(m_line);
  Kel_Kanal& h = m_headers[n];
  // Invalid until the whole answer has arrived, so a refused request or a broken answer makes the
  // next EnsureHeader ask again.
  h.valid = 0;
  if (!SendTelegramByte(static_cast<std::uint8_t>(n * 16 + 5))) {
    return false;
  }
  if (IsSimulation()) {
    // Nothing answers: the held words stand.
    h.valid = 1;
  } else {
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    bool ok = true;
    for (std::uint8_t& b : bytes) {
      ok = ok && ReadByte(&b);
    }
    h.length = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    h.type = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
    h.valid = ok ? 1 : 0;
  }
  Sleep(2 * Settings().pollMs);
  return h.valid != 0;
}

// A valid header costs no traffic. The lock is recursive, so ReadHeader and the callers that
// already hold it can take it again.
bool Kel_COM_ZV0::EnsureHeader(int n) {
  if (!IsChannel(n)) {
    return false;
  }
  Lock lock(m_line);
  return m_headers[n].valid != 0 || ReadHeader(n);
}

// The words are handed out even when the header is not valid; only the return value tells whether
// they can be relied on.
bool Kel_COM_ZV0::GetHeader(int n, std::uint16_t* type, std::uint16_t* length) const {
  if (!IsChannel(n)) {
    return false;
  }
  Lock lock(m_line);
  if (type != nullptr) {
    *type = m_headers[n].type;
  }
  if (length != nullptr) {
    *length = m_headers[n].length;
  }
  return m_headers[n].valid != 0;
}

std::uint16_t Kel_COM_ZV0::BlockLength(int n) const {
  if (!IsChannel(n)) {
    return 0;
  }
  Lock lock(m_line);
  return m_headers[n].length;
}

Kel_Kanal Kel_COM_ZV0::Header(int n) const {
  Kel_Kanal copy;
  if (IsChannel(n)) {
    Lock lock(m_line);
    copy.CopyFrom(&m_headers[n]);
  }
  return copy;
}

Kel_HS Kel_COM_ZV0::Register() const {
  Lock lock(m_line);
  return m_register;
}

void Kel_COM_ZV0::SetRegisterChannel(std::int16_t channel) {
  Lock lock(m_line);
  m_register.channel = channel;
}

// For channel 6 the read command is 0x64; the write command is the same byte with the top bit set,
// 0xE4.
bool Kel_COM_ZV0::SendReadCommand(int n) {
  return IsChannel(n) && SendTelegramByte(static_cast<std::uint8_t>(n * 16 + 4));
}

bool Kel_COM_ZV0::SendWriteCommand(int n) {
  return IsChannel(n) && SendTelegramByte(static_cast<std::uint8_t>(n * 16 + 0x84));
}

// The header comes first because the protocol's answer carries no length of its own here: the
// count is taken from the channel header. The command's echo is consumed by SendReadCommand, so
// the next byte in the input is already data.
bool Kel_COM_ZV0::ReadBlock(int n, Kel_BLC* block) {
  if (!IsChannel(n) || block == nullptr) {
    return false;
  }
  Lock lock(m_line);
  if (!EnsureHeader(n) || !SendReadCommand(n)) {
    return false;
  }
  // Computed in 32 bits, so a length word of 65535 gives 65536 bytes instead of wrapping to 0.
  const std::int32_t count = m_headers[n].length + 1;
  if (block->Length() < count && !block->Alloc(count + 1)) {
    return false;
  }
  // After a failed byte the loop only runs the progress display to its end. The block still gets
  // its full length, so its content counts only when true is returned.
  bool ok = true;
  for (std::int32_t i = 0; i < count; ++i) {
    if (ok) {
      // Stays 0 when nothing is read (the simulation mode).
      std::uint8_t b = 0;
      ok = ReadByte(&b);
      block->Data()[i] = b;
    }
    // Short blocks show no progress. A block of 12 bytes shows 12 and then 2 remaining, and
    // finally its full size with the small letter.
    if (count > 8 && i % 10 == 0) {
      ShowProgress(count - i, 'R');
    }
  }
  if (count > 8) {
    ShowProgress(count, 'r');
  }
  block->SetLen(count);
  Sleep(Settings().pollMs);
  return ok;
}

// The caller's block is fitted to the channel: it is cut or lengthened to length + 1 bytes, and
// the caller sees the new length afterwards. Each byte waits for its own echo before the next one
// goes out.
bool Kel_COM_ZV0::WriteBlock(int n, Kel_BLC* block) {
  if (!IsChannel(n) || block == nullptr) {
    return false;
  }
  Lock lock(m_line);
  if (!EnsureHeader(n) || !SendWriteCommand(n)) {
    return false;
  }
  const std::int32_t count = m_headers[n].length + 1;
  if (block->Length() > count) {
    block->SetLen(count);
  } else if (!block->SetLenGrow(count, true)) {
    return false;
  }
  bool ok = true;
  for (std::int32_t i = 0; i < count; ++i) {
    // The link clock runs around each byte of the channels above 0; register traffic on channel 0
    // leaves it alone.
    if (n > 0) {
      StartLinkClock();
    }
    if (ok) {
      ok = WriteByte(block->Data()[i]);
    }
    if (count > 32 && i % 10 == 0) {
      ShowProgress(count - i, 'X');
    }
    if (n > 0) {
      StopLinkClock();
    }
  }
  if (count > 32) {
    ShowProgress(count, 'x');
  }
  block->SetLen(count);
  return ok;
}

// Three attempts, each after a stronger recovery: at once, after a pause of 20 ms, and after a
// reconnect with 70 ms of rest on both sides. If all fail, the old status byte stays but is marked
// invalid, so QueryStatus will not answer from it.
bool Kel_COM_ZV0::ReadStatus() {
  Lock lock(m_line);
  const int channel = m_register.channel;
  Kel_BLC_STR block;
  bool ok = ReadBlock(channel, &block);
  if (!ok) {
    Sleep(20);
    ok = ReadBlock(channel, &block);
  }
  if (!ok) {
    Sleep(70);
    const bool connected = Connect(0);
    Sleep(70);
    ok = connected && ReadBlock(channel, &block);
  }
  m_register.valid = ok ? 1 : 0;
  if (ok) {
    m_register.TakeStatus(&block);
  }
  return ok;
}

// In simulation the question is put before the lock is taken, so an open box does not block other
// threads on the link. Otherwise the command is noted first and becomes the held status only once
// its whole block has been echoed.
bool Kel_COM_ZV0::SendCommand(std::uint8_t command) {
  if (IsSimulation()) {
    return AskSimulation(MSG_COM_SIM_COMMAND);
  }
  Lock lock(m_line);
  m_register.SetCommand(command);
  const int channel = m_register.channel;
  if (!EnsureHeader(channel)) {
    return false;
  }
  // The block is built anew for each attempt, sized from the header held at that moment, because a
  // reconnect may have caused the header to be read again.
  auto write = [&]() {
    Kel_BLC_STR block(m_headers[channel].length + 1);
    block.PutChar(command);
    return WriteBlock(channel, &block);
  };
  bool ok = write();
  if (!ok) {
    Sleep(70);
    ok = write();
  }
  if (!ok) {
    Sleep(70);
    const bool connected = Connect(0);
    Sleep(70);
    ok = connected && write();
  }
  if (ok) {
    m_register.Acknowledge();
  }
  return ok;
}

// The held status is used only when it is valid, shows none of the masked bits and bit 0 of flags
// does not force a read. With mask 0x80 a held 0x80 is therefore read again, while a held 0x00
// answers ST_DONE without traffic.
std::int16_t Kel_COM_ZV0::QueryStatus(std::uint8_t mask, std::uint8_t flags) {
  if (IsSimulation()) {
    return AskSimulation(MSG_COM_SIM_COMMAND) ? ST_DONE : ST_CONTINUE;
  }
  Lock lock(m_line);
  if (((flags & 1) != 0 || m_register.valid == 0 || (m_register.status & mask) != 0) &&
      !ReadStatus()) {
    return ST_LINK_ERROR;
  }
  const std::uint8_t status = m_register.status;
  // Tested before the mask: with flags 0x40, a status of 0xC0 answers ST_DEVICE_ERROR although the
  // tester is still busy.
  if ((flags & 0x40) != 0 && (status & Kel_HS::kDeviceError) != 0) {
    return ST_DEVICE_ERROR;
  }
  if ((status & mask) != 0) {
    return ST_CONTINUE;
  }
  return ST_DONE;
}

// Answers without traffic. When a reopened port or a failed read has made the status invalid, an
// acknowledged command still stands in for it.
std::uint8_t Kel_COM_ZV0::CurrentStatus() const {
  Lock lock(m_line);
  if (m_register.valid != 0) {
    return m_register.status;
  }
  if (m_register.acknowledged != 0) {
    return m_register.lastCommand;
  }
  return m_register.status;
}

// Outside handshake mode 1 this only makes sure of the connection and leaves the work to the
// caller. In mode 1 a set bit of 0xA0 holds the start back; after a successful start the held
// status is 0x80, so the busy bit is set before the first poll.
std::int16_t Kel_COM_ZV0::StartMeasurement() {
  if (HandshakeMode() != 1) {
    return Connect(0) ? ST_NOT_HANDLED : ST_LINK_ERROR;
  }
  if (QueryStatus(0xA0, 0) == ST_CONTINUE) {
    return ST_CONTINUE;
  }
  return SendCommand(0x80) ? ST_DONE : ST_LINK_ERROR;
}

// Flags 0x41 force a fresh read and have a device error reported.
std::int16_t Kel_COM_ZV0::PollMeasurement() {
  if (HandshakeMode() != 1) {
    return Connect(0) ? ST_NOT_HANDLED : ST_LINK_ERROR;
  }
  return QueryStatus(0x80, 0x41);
}

std::int16_t Kel_COM_ZV0::HardwareStep(std::int16_t stepType) {
  if (HandshakeMode() != 1) {
    return Connect(0) ? ST_NOT_HANDLED : ST_LINK_ERROR;
  }
  return RunStep(stepType);
}

// The step word is 3 while a started measurement is being polled; with any other value the next
// start is attempted. Step types 1 and 2 put it back to 2, so they always begin a new measurement.
std::int16_t Kel_COM_ZV0::RunStep(std::int16_t stepType) {
  // The simulation mode asks on the way: no lock is held across a box.
  auto busy = [this]() { return (Register().status & Kel_HS::kBusy) != 0; };
  switch (stepType) {
    case 1:
    case 2:
      m_step.store(2);
      break;
    case 4:
    case 5:
    case 7:
    case 8:
      return QueryStatus(0x80, 0x40);
    case 6:
      if (busy()) {
        return SendCommand(0x80) ? ST_DONE : ST_LINK_ERROR;
      }
      return ST_END;
    default:
      break;
  }
  // After a start, status 0x80 gives ST_CONTINUE and keeps 3; 0x00 gives ST_DONE and returns to 2.
  // A device error with the busy bit set, 0xC0, also keeps 3, so polling goes on until the tester
  // is idle.
  if (m_step.load() == 3) {
    const std::int16_t r = QueryStatus(0x80, 0x41);
    if (r == ST_DONE || (r == ST_DEVICE_ERROR && !busy())) {
      m_step.store(2);
    }
    return r;
  }
  const std::int16_t r = StartMeasurement();
  if (r == ST_DONE) {
    m_step.store(3);
    return ST_CONTINUE;
  }
  return r;
}

// CTS and carrier detect must be on and DSR off: line bits 0x90 pass, 0xB0 fail.
bool Kel_COM_ZV0::CheckLine() {
  Lock lock(m_line);
  DWORD lines = 0;
  if (!QueryModemLines(&lines)) {
    return false;
  }
  return (lines & MS_CTS_ON) != 0 && (lines & MS_RLSD_ON) != 0 && (lines & MS_DSR_ON) == 0;
}

// Succeeds after two good echoes of the sync byte with no fault between them, since each fault
// sets goodNeeded back to 2. State 0 means no good echo stands, 1 that one was received, 2 that
// the attempt was given up.
bool Kel_COM_ZV0::Sync() {
  Lock lock(m_line);
  ClearErrors();
  // Each synchronisation starts afresh: a failure met before (a tester switched off) must
  // not fail the reconnect once the tester is back.
  SetSyncState(0);
  int failuresLeft = 3;
  int goodNeeded = 2;
  for (;;) {
    SendTelegramByte(kSyncByte);
    switch (TransferError()) {
      case COM_OK:
        SetSyncState(1);
        if (--goodNeeded == 0) {
          SetSyncFailed(false);
          return true;
        }
        break;
      case COM_NO_ANSWER:
        switch (SyncState()) {
          case 0:
            // On a line silent from the start, three silences use up the failures and the fourth
            // ends the attempt.
            if (failuresLeft <= 0) {
              SetSyncState(2);
              SetSyncFailed(true);
              return false;
            }
            goodNeeded = 2;
            --failuresLeft;
            break;
          case 1:
            SetSyncState(0);
            goodNeeded = 2;
            --failuresLeft;
            break;
          case 2:
            SetSyncFailed(true);
            return false;
          default:
            goodNeeded = 2;
            --failuresLeft;
            break;
        }
        break;
      default:
        goodNeeded = 2;
        if (--failuresLeft == 0) {
          SetSyncFailed(true);
          return false;
        }
        break;
    }
    // Takes one leftover byte, if there is one, out of the input before the next try.
    std::uint8_t dropped = 0;
    ReadByte(&dropped);
  }
}

// The form works on this copy, so boxes never point at the headers and register that the link is
// using.
void Kel_COM_ZV0::FillFormView() {
  Kel_COM::FillFormView();
  Lock lock(m_line);
  for (int i = 0; i < kChannels; ++i) {
    m_view.headers[i].CopyFrom(&m_headers[i]);
  }
  m_view.selected = SelectedChannel();
  m_view.reg = m_register;
}

// Only the two channel choices go back to the link; edits to headers or status bytes in the view
// are not taken over.
void Kel_COM_ZV0::TakeFormView() {
  Kel_COM::TakeFormView();
  SetSelectedChannel(m_view.selected);
  SetRegisterChannel(m_view.reg.channel);
}

// The base class gets the first chance at each id. In the ranges here the last digit is the
// channel: 43 is the length of channel 3.
bool Kel_COM_ZV0::FieldValue(Kel_BOX0* box) {
  if (box == nullptr) {
    return false;
  }
  if (Kel_COM::FieldValue(box)) {
    return true;
  }
  const std::int16_t id = box->GetFieldId();
  if (id >= 20 && id <= 27) {
    return box->BindBitByte(&m_view.headers[id - 20].valid);
  }
  if (id >= 30 && id <= 37) {
    return box->BindUShort(&m_view.headers[id - 30].type);
  }
  if (id >= 40 && id <= 47) {
    return box->BindUShort(&m_view.headers[id - 40].length);
  }
  if (id >= 50 && id <= 57) {
    return box->BindString(&m_view.headers[id - 50].name);
  }
  if (id >= 60 && id <= 67) {
    return box->BindElement(&m_view.headers[id - 60]);
  }
  switch (id) {
    case 28:
      return box->BindShort(&m_view.selected);
    case 68:
      // The mask keeps the index inside the array, so a selection of 9 shows channel 1. The
      // channel is picked when the box is bound.
      return box->BindElement(&m_view.headers[m_view.selected & 7]);
    case 70:
      return box->BindShort(&m_view.reg.channel);
    case 71:
      return box->BindByte(&m_view.reg.status);
    case 72:
      return box->BindByte(&m_view.reg.lastCommand);
    case 73:
      return box->BindBitByte(&m_view.reg.changed);
    case 74:
      return box->BindBitByte(&m_view.reg.valid);
    case 75:
      return box->BindBitByte(&m_view.reg.acknowledged);
    default:
      return false;
  }
}
