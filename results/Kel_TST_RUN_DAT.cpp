// The run modes' station on the test data and the hardware.
#include "results/Kel_TST_RUN_DAT.h"

#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "tester/Kel_HW.h"

Kel_TST_RUN_DAT::~Kel_TST_RUN_DAT() = default;

bool Kel_TST_RUN_DAT::SaveResults() {
  // Without test data nothing is written and the caller gets false, the same answer as for a save
  // that did not succeed.
  return m_dat != nullptr && m_dat->SaveResults(FILE_MODE_OVERWRITE);
}

bool Kel_TST_RUN_DAT::OpenRunLog() {
  return m_dat != nullptr && m_dat->log.OpenIfClosed(false);
}

void Kel_TST_RUN_DAT::CloseRunLog() {
  if (m_dat != nullptr) {
    m_dat->log.Close();
  }
}

void Kel_TST_RUN_DAT::SetRecordMode(std::uint8_t mode) {
  if (m_dat != nullptr) {
    // The mode lands in the `precision` member of the log's current set.
    m_dat->log.Set().precision = mode;
  }
}

void Kel_TST_RUN_DAT::SetStatPage(std::int16_t page) {
  if (m_dat != nullptr) {
    m_dat->SetStatPage(page);
  }
}

void Kel_TST_RUN_DAT::PrintStatPage(Kel_DC* surface) {
  if (m_dat != nullptr && surface != nullptr) {
    m_dat->PrintStatPage(surface);
  }
}

bool Kel_TST_RUN_DAT::EnsureProgramLoaded() {
  return m_dat != nullptr && m_dat->EnsureProgramLoaded();
}

bool Kel_TST_RUN_DAT::ResultsOpen() {
  return m_dat != nullptr && m_dat->resultsOpen != 0;
}

std::int16_t Kel_TST_RUN_DAT::EditProgramHeader(std::int16_t mode) {
  // Without test data no dialog opens and the code is 0.
  return m_dat != nullptr ? m_dat->prg.program.general.Edit(mode) : 0;
}

void Kel_TST_RUN_DAT::EditTestCounter(bool ask) {
  if (m_dat != nullptr) {
    m_dat->EditTestCounter(ask);
  }
}

bool Kel_TST_RUN_DAT::EditCalibration() {
  // Goes through the hardware the test data points to, not through m_hardware, so both m_dat and
  // its pointer are checked before the call.
  return m_dat != nullptr && m_dat->hardware != nullptr && m_dat->hardware->EditCalibration();
}

// Called on the interface thread, when the worker's print request is taken.
void Kel_TST_RUN_DAT::PrintBlockReport() {
  if (m_dat != nullptr) {
    m_dat->PrintBlockReport();
  }
}

void Kel_TST_RUN_DAT::ShowDisplayPage(Kel_MSK* form) {
  if (m_dat == nullptr || form == nullptr) {
    return;
  }
  std::int16_t page = m_dat->StatPage();
  // The page number is read first, and the page gets the first try at the form. Where it answers
  // false, the form is bound to the test data as a whole instead.
  if (!m_dat->ShowDisplayPage(page, form)) {
    m_dat->BindForm(form);
  }
}

bool Kel_TST_RUN_DAT::OnDisplayKey(std::int16_t code) {
  return m_dat != nullptr && m_dat->OnDisplayKey(code);
}

void Kel_TST_RUN_DAT::BindFields(Kel_MSK* form) {
  if (m_dat != nullptr && form != nullptr) {
    m_dat->BindFields(form);
  }
}

void Kel_TST_RUN_DAT::SetServiceMode(std::uint8_t on) {
  // Depends on the hardware pointer alone, so it also works when there is no test data.
  if (m_hardware != nullptr) {
    m_hardware->SetServiceMode(on);
  }
}
