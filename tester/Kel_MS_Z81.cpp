// The edition's runner: ready poll, configuration and its acknowledgement, trigger, busy poll
// and result read, each on the edition's hardware.
#include "tester/Kel_MS_Z81.h"

#include "base/Kel_Codes.h"
#include "tester/Kel_HW_Z81.h"

// Fills the runner's tester slots by passing each one to the edition's hardware; the inherited
// machine maps the answers to its states. Without hardware, or without a link where a slot needs
// one, the answer is ST_LINK_ERROR, which leaves the machine in the same state.
Kel_MS_Z81::Kel_MS_Z81(Kel_HW_Z81* hardware) : m_hardware(hardware) {}

Kel_MS_Z81::~Kel_MS_Z81() = default;

std::int16_t Kel_MS_Z81::PollReady() {
  Kel_COM_ZV0* link = m_hardware != nullptr ? m_hardware->Link() : nullptr;
  if (link == nullptr) {
    return ST_LINK_ERROR;
  }
  return link->QueryStatus(Kel_HW_Z81::kNotReady, 0);
}

std::int16_t Kel_MS_Z81::StartPoint() {
  Kel_COM_ZV0* link = m_hardware != nullptr ? m_hardware->Link() : nullptr;
  if (link == nullptr) {
    return ST_LINK_ERROR;
  }
  switch (SubState()) {
    case 2:
      SetSubState(3);
      [[fallthrough]];
    case 3:
      // The tester takes the configuration while it shows not-ready.
      return link->QueryStatus(Kel_HW_Z81::kNotReady, Kel_HS::kDeviceError);
    default: {
      const std::int16_t r = m_hardware->SendConfig(Current());
      if (r == ST_CONTINUE || r == ST_REPEAT) {
        SetSubState(1);
        return ST_CONTINUE;
      }
      if (r == ST_DONE || r == ST_NOT_HANDLED) {
        // ST_CONTINUE keeps the machine in state 2, so the next call polls for the
        // acknowledgement; ST_DONE here would go on to state 3 without it. Leaving state 2 resets
        // the sub-state, so the next point is configured again.
        SetSubState(3);
        return ST_CONTINUE;
      }
      return r;
    }
  }
}

std::int16_t Kel_MS_Z81::TriggerMeasurement() {
  return m_hardware != nullptr ? m_hardware->TriggerMeasurement(Current()) : ST_LINK_ERROR;
}

std::int16_t Kel_MS_Z81::WaitMeasured() {
  return m_hardware != nullptr ? m_hardware->PollBusy() : ST_LINK_ERROR;
}

std::int16_t Kel_MS_Z81::ReadResult() {
  return m_hardware != nullptr ? m_hardware->ReadResult(Current()) : ST_LINK_ERROR;
}
