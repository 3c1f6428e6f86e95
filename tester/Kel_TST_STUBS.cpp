// Placeholders of the display, key and run-mode operations until their own files replace
// them: each does nothing and answers as a run that is not shown and not started.
#include "base/Kel_Codes.h"
#include "tester/Kel_TST.h"

// Display and keys (Kel_TST_VIEW.cpp).

void Kel_TST::ShowPage() {}

bool Kel_TST::OnTimer() {
  return false;
}

bool Kel_TST::ShowLinkError() {
  return false;
}

bool Kel_TST::Key(std::int16_t) {
  return true;
}

void Kel_TST::HandleKey(std::int16_t) {}

bool Kel_TST::DispatchKey(std::int16_t) {
  return false;
}

bool Kel_TST::KeyModeA(std::int16_t) {
  return false;
}

bool Kel_TST::KeyModeB(std::int16_t) {
  return false;
}

bool Kel_TST::KeyModeC(std::int16_t) {
  return false;
}

bool Kel_TST::KeyModeD(std::int16_t) {
  return false;
}

std::int16_t Kel_TST::PageForPhase(std::int16_t) {
  return 0;
}

void Kel_TST::SetPage() {}

void Kel_TST::ShowIndex() {}

void Kel_TST::PauseRun() {}

void Kel_TST::ResumeRun() {}

void Kel_TST::ChooseHoldPage() {}

// Run modes and worker bodies (Kel_TST_RUN.cpp).

void Kel_TST::RunAutomatic() {}

void Kel_TST::RunBlockMode(const char*, std::int16_t) {}

void Kel_TST::RunSingleMP(const char*, std::int16_t) {}

void Kel_TST::RunListMode(const char*, std::int16_t) {}

void Kel_TST::RunOneMP(Kel_PZE_MS*) {}

void Kel_TST::RunList(Kel_PZO_MS*) {}

void Kel_TST::RunAuto() {}

std::int16_t Kel_TST::Prepare() {
  return ST_CANCELLED;
}

std::int16_t Kel_TST::Finish() {
  return ST_OK;
}

std::int16_t Kel_TST::StartTestRun() {
  return ST_CANCELLED;
}

std::int16_t Kel_TST::PrepareAndRun() {
  return ST_CANCELLED;
}

void Kel_TST::RunWithoutStoring() {}

void Kel_TST::RunLabPage(std::int16_t) {}

bool Kel_TST::RequestStop() {
  return false;
}

void Kel_TST::WaitFinished() {}

void Kel_TST::WriteResultsIfPending(bool) {}

bool Kel_TST::TargetReached() {
  return false;
}

void Kel_TST::ReadPointNow(Kel_PZE_MS*) {}

bool Kel_TST::EditCalibrationAt(std::int16_t, Kel_WP*) {
  return false;
}
