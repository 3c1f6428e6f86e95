// The edition's test run: the tester prepared before the first piece (link up, ready, the
// start command cleared), the steps of a start on the link, the busy poll before each piece
// and the stop that leaves the tester idle.
#include "tester/Kel_TST_Z81.h"

#include "base/Kel_Codes.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_MS_Z81.h"

namespace {

constexpr std::uint8_t kReadyMask = 0xA0;
constexpr std::uint8_t kBusyMask = 0x80;
// Status bits of a start: the tester's error flag, and its start request.
constexpr std::uint8_t kTesterFlag = 0x04;
constexpr std::uint8_t kTesterStart = 0x01;

}  // namespace

Kel_TST_Z81::Kel_TST_Z81(Kel_HW_Z81* hardware) : m_hardware(hardware) {
  // With no hardware the link stays null, and the steps below test for that before they use it.
  m_link = hardware != nullptr ? hardware->Link() : nullptr;
}

Kel_TST_Z81::~Kel_TST_Z81() = default;

bool Kel_TST_Z81::Reload() {
  TestMode().Load();
  // The runner is made once and kept over later reloads; the test mode is loaded and the runner
  // initialised on each call.
  if (m_runner == nullptr) {
    m_runner = new Kel_MS_Z81(m_hardware);
    m_runner->SetHost(this);
  }
  return m_runner->Init();
}

// Takes one step per call, kept in m_seqState: 2 connects, 3 waits for ready, 4 sends command 0, 5
// hides the message and ends. State 5 leaves 1, which falls to the default branch, so the next
// preparation begins again with the message.
std::int16_t Kel_TST_Z81::PhasePrepare() {
  switch (m_seqState.load()) {
    case 2:
      if (m_hardware == nullptr || !m_hardware->Connect(1)) {
        SetError(ST_LINK_ERROR, kContextPrepare);
        return ST_CONTINUE;
      }
      m_seqState.store(3);
      return ST_CONTINUE;
    case 3: {
      if (m_link == nullptr) {
        return ST_LINK_ERROR;
      }
      const std::int16_t code = Waited(m_link->QueryStatus(kReadyMask, 1));
      if (code == ST_DONE) {
        m_seqState.store(4);
        return ST_CONTINUE;
      }
      if (code == ST_CONTINUE) {
        PollPause(kPollSleep);
      }
      return code;
    }
    case 4:
    case 13:
      if (m_link == nullptr || !m_link->SendCommand(0)) {
        return ST_LINK_ERROR;
      }
      // State 13 goes back to the ready wait, which leads through 4 and so sends the command once
      // more before 5.
      m_seqState.store(m_seqState.load() == 13 ? 3 : 5);
      return ST_CONTINUE;
    case 5:
      HideMessage();
      m_seqState.store(1);
      return ST_END;
    default:
      SetCell(kCellState, "PREP");
      ShowMessageRecord(kTstTextFile, MSG_TST_PREPARING);
      m_seqState.store(2);
      return ST_CONTINUE;
  }
}

std::int16_t Kel_TST_Z81::HardwareCommand(std::int16_t step) {
  if (m_link == nullptr || m_hardware == nullptr) {
    return ST_NOT_HANDLED;
  }
  switch (step) {
    case 1:
      m_hardware->BeginMeasurement();
      return ST_CONTINUE;
    case 2:
    case 4:
    case 5:
    case 6:
      return m_link->HardwareStep(step);
    case 7:
    case 8:
      return m_link->HardwareStep(8);
    case 3: {
      const std::int16_t code = m_link->HardwareStep(3);
      if (code != ST_DONE) {
        return code;
      }
      const std::uint8_t status = m_link->CurrentStatus();
      // The flag outranks the start request: status 0x05 gives ST_TESTER_FLAG, 0x01 gives ST_END
      // and 0x00 gives ST_CONTINUE.
      if ((status & kTesterFlag) != 0) {
        return ST_TESTER_FLAG;
      }
      return (status & kTesterStart) != 0 ? ST_END : ST_CONTINUE;
    }
    default:
      return ST_NOT_HANDLED;
  }
}

std::int16_t Kel_TST_Z81::PollBusy() {
  if (m_link == nullptr) {
    return ST_LINK_ERROR;
  }
  return m_link->QueryStatus(kBusyMask, 0);
}

// Uses m_seqState with its own meaning of the numbers. From the 1 a finished preparation leaves,
// the first call runs Connect(0) and sets 2, the second sends command 0 and sets 3, and later ones
// just query. Each call returns the answer of the ready query.
std::int16_t Kel_TST_Z81::Stop() {
  if (m_link == nullptr || m_hardware == nullptr) {
    return ST_LINK_ERROR;
  }
  switch (m_seqState.load()) {
    case 2:
      m_link->SendCommand(0);
      m_seqState.store(3);
      break;
    case 3:
      break;
    default:
      m_seqState.store(1);
      m_hardware->Connect(0);
      m_seqState.store(2);
      break;
  }
  return m_link->QueryStatus(kReadyMask, 1);
}
