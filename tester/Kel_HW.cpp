// The hardware base: every tester step answers that it has nothing to do.
#include "tester/Kel_HW.h"

#include "base/Kel_Codes.h"

Kel_HW::Kel_HW() = default;

Kel_HW::~Kel_HW() = default;

bool Kel_HW::Init() {
  return true;
}

bool Kel_HW::EditPlanData(Kel_PZE*) {
  return false;
}

bool Kel_HW::OptionalCheck(std::int32_t, std::int32_t) {
  return false;
}

bool Kel_HW::Connect(std::uint8_t) {
  return true;
}

bool Kel_HW::BeginMeasurement() {
  return true;
}

std::int16_t Kel_HW::PollBusy() {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_HW::TriggerMeasurement(Kel_PZE_MS*) {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_HW::ReadResult(Kel_PZE_MS*) {
  return ST_NOT_HANDLED;
}
