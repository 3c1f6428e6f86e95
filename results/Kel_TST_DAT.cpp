/*
 * Passes the test run's requests on to one shared Kel_DAT, which holds the program, counters, log
 * and names. The short bookkeeping calls take the data's mutex for their own length, while the
 * calls for dialogs, views and storing a run take no lock at this level. HoldResults hands the
 * same mutex to the caller for a longer stretch. As it is a plain std::mutex, a thread that holds
 * it must not call one of the locking methods here, or it would wait for itself.
 */
#include "results/Kel_TST_DAT.h"

#include <mutex>

#include "measure/Kel_DHW.h"
#include "model/Kel_ORGA.h"
#include "results/Kel_CTR_DNO.h"
#include "results/Kel_DAT.h"

namespace {

// A null text becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string TextOf(const Kel_BLC& text) {
  return text.Text() != nullptr ? text.Text() : "";
}

}  // namespace

Kel_TST_DAT::~Kel_TST_DAT() = default;

Kel_PRG* Kel_TST_DAT::Program() {
  return &m_dat->prg;
}

bool Kel_TST_DAT::RunnerDriven() {
  // Tests the top bit of the byte: 0x81 answers true, 0x7F false. Without hardware the answer is
  // false.
  return m_dat->hardware != nullptr && (m_dat->hardware->s[7] & 0x80) != 0;
}

bool Kel_TST_DAT::TargetReached(std::int16_t mode) {
  return m_dat->TargetReached(mode);
}

std::int32_t Kel_TST_DAT::LogRunningNumber() {
  std::lock_guard<std::mutex> hold(m_dat->Lock());
  return m_dat->log.Block().running;
}

void Kel_TST_DAT::CommitPartCounters() {
  std::lock_guard<std::mutex> hold(m_dat->Lock());
  m_dat->CommitPartCounters();
}

bool Kel_TST_DAT::StoreRun() {
  return m_dat->StoreRun();
}

void Kel_TST_DAT::FillBlockResult() {
  std::lock_guard<std::mutex> hold(m_dat->Lock());
  m_dat->FillBlockResult();
}

void Kel_TST_DAT::CopyCountersForRun(bool good) {
  std::lock_guard<std::mutex> hold(m_dat->Lock());
  m_dat->CopyCountersForRun(good);
}

bool Kel_TST_DAT::CountRepeatedDiagnosis(Kel_PZE_DIA* row) {
  std::lock_guard<std::mutex> hold(m_dat->Lock());
  return m_dat->CountRepeatedDiagnosis(row);
}

bool Kel_TST_DAT::RepeatFlag() {
  std::lock_guard<std::mutex> hold(m_dat->Lock());
  return m_dat->RepeatFlag();
}

void Kel_TST_DAT::StampLogStart() {
  std::lock_guard<std::mutex> hold(m_dat->Lock());
  m_dat->log.StampStart();
}

void Kel_TST_DAT::CommitPending() {
  std::lock_guard<std::mutex> hold(m_dat->Lock());
  m_dat->counters.CommitPending();
}

std::int32_t Kel_TST_DAT::CommitAndGet(bool byGoodCounter) {
  std::lock_guard<std::mutex> hold(m_dat->Lock());
  return m_dat->counters.CommitAndGet(byGoodCounter);
}

void Kel_TST_DAT::IndexFields(Kel_TST_INDEX* fields) {
  if (fields == nullptr) {
    return;
  }
  // Without an organisation these three fields keep what the caller put in them.
  if (m_orga != nullptr) {
    fields->user = TextOf(m_orga->CurrentUser().Name());
    fields->articleName = TextOf(m_orga->CurrentArticle().Name());
    fields->articleText = TextOf(m_orga->CurrentArticle().Text());
  }
  std::lock_guard<std::mutex> hold(m_dat->Lock());
  fields->additional = TextOf(m_dat->names.NameText3());
  fields->program = TextOf(m_dat->names.ProgramName());
  fields->data = TextOf(m_dat->names.DataName());
}

bool Kel_TST_DAT::ShowTestView(std::int16_t kind) {
  return m_dat->ShowTestView(kind);
}

void Kel_TST_DAT::EditGoodCounter() {
  Kel_CTR_DNO::EditDialog(&m_dat->counters.counter3, Kel_DAT::kTestFormFile, Kel_DAT::kCounterForm);
}

std::unique_lock<std::mutex> Kel_TST_DAT::HoldResults() {
  // Ownership of the lock moves to the caller and ends with the returned object, so a call that
  // drops the result unlocks at once.
  return std::unique_lock<std::mutex>(m_dat->Lock());
}
