/*
 * Does the bookkeeping of tested pieces around one loaded program, and holds the replaceable user
 * interface and the form binding that go with it. Init links the program, run log and result table
 * to one another and must come before pieces are stored. For a piece, StoreRun adds the verdict to
 * the sums, copies verdict and part numbers into the log's block and then writes that block, under
 * the lock that TargetReached also takes. The resets and RecomputeResults bring the run state back
 * or derive it again from the measuring points, while the result table is a view rebuilt from
 * steps and points on demand.
 */
#include "results/Kel_DAT.h"

#include <memory>
#include <string>

#include "base/Kel_Codes.h"
#include "base/Kel_MSG.h"
#include "base/Kel_PAGES.h"
#include "base/Kel_UHR.h"
#include "measure/Kel_DHW.h"
#include "measure/Kel_PZE_DIA.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_DOKU.h"
#include "tester/Kel_TMOD.h"
#include "testprog/Kel_FORM_PAGE.h"
#include "testprog/Kel_KOPF_FORM.h"
#include "testprog/Kel_PZE_DPO.h"
#include "testprog/Kel_PZE_MS.h"

namespace {

// Just stores the address of g_Dat, so it does not matter which of the two objects is constructed
// first.
Kel_DAT_ORGA g_datOrga(&g_Dat);

}  // namespace

// Dialogs and messages.

Kel_DAT_UI::~Kel_DAT_UI() = default;

// The program, import and copy choices below call this virtual method by default, so an interface
// that overrides it alone serves those three as well. Result files and folders need their own
// overrides.
bool Kel_DAT_UI::ChooseFile(Kel_FILE*, std::int16_t, bool) {
  return false;
}

bool Kel_DAT_UI::ChooseProgram(Kel_FILE* file, bool create) {
  return ChooseFile(file, 0, create);
}

bool Kel_DAT_UI::ChooseImportFile(Kel_FILE* file) {
  return ChooseFile(file, 0, false);
}

bool Kel_DAT_UI::ChooseDupFile(Kel_FILE* file) {
  return ChooseFile(file, 0, false);
}

bool Kel_DAT_UI::ChooseResultFile(Kel_FILE*, bool) {
  return false;
}

bool Kel_DAT_UI::ChooseFolder(Kel_FILE*, bool) {
  return false;
}

std::int16_t Kel_DAT_UI::EditHeader(Kel_KOPF* header) {
  if (header == nullptr) {
    // 0 is not one of the confirming codes 2 and 52, so a missing header reads as cancelled.
    return 0;
  }
  Kel_KOPF_FORM form(*header);
  return form.ShowForm(Kel_PRG::kOptionsFile, 10);
}

bool Kel_DAT_UI::EditSaveOptions(Kel_KOPF* header, Kel_PRG* program) {
  Kel_FORM_PAGE* page = Kel_GetFormPage();
  // A missing page, header or program gives a null form and thereby the same false as a cancelled
  // one.
  Kel_MSK* form = page != nullptr && header != nullptr && program != nullptr
                      ? page->Show(Kel_PRG::kOptionsFile, 120)
                      : nullptr;
  if (form == nullptr) {
    return false;
  }
  Kel_KOPF_FORM lines(*header);
  lines.BindBoxes(form, Kel_KOPF_FORM::kFirstLineField);
  Kel_BindBoxes(form, [program](Kel_BOX0* box) { return program->BindOptionBoxes(box); });
  const bool confirmed = page->Confirm();
  // The boxes point into the caller's header and program, so they are released before the page
  // ends and these objects may go away.
  form->UnbindAll();
  page->End();
  return confirmed;
}

void Kel_DAT_UI::Message(std::int16_t record, const char* path) {
  Kel_ShowSysError(record, path);
}

namespace {

Kel_DAT_UI g_defaultUi;
Kel_DAT_UI* g_ui = &g_defaultUi;

}  // namespace

Kel_DAT_UI* Kel_GetDatUi() {
  return g_ui;
}

// Reports the default as null, so passing the result back in restores the former state in either
// case. The pointer is not owned: the caller keeps the object alive while it is installed.
Kel_DAT_UI* Kel_SetDatUi(Kel_DAT_UI* ui) {
  Kel_DAT_UI* previous = g_ui;
  g_ui = ui != nullptr ? ui : &g_defaultUi;
  return previous == &g_defaultUi ? nullptr : previous;
}

std::string Kel_DAT::PathOf(const Kel_FILE* file) {
  Kel_BLC_STR path;
  // A null file and one without a full path both give an empty string.
  if (file == nullptr || !file->GetFullPath(&path)) {
    return std::string();
  }
  return std::string(path.Text());
}

// The object.

Kel_DAT::Kel_DAT() : m_logPoints(&prg.points) {}

Kel_DAT::~Kel_DAT() = default;

bool Kel_DAT::Init(Kel_DHW* hw, const Kel_TMOD* mode) {
  hardware = hw;
  testMode = mode;
  names.Init();
  if (hardware != nullptr) {
    hardware->Load();
  }
  prg.LinkLists(hardware);
  // A failed log start ends Init before the table is linked, the data reset and the export counter
  // named.
  if (!log.Init()) {
    return false;
  }
  log.SetPoints(&m_logPoints);
  // The table keeps pointers into this object's log block and point list, one reason the object is
  // not copyable.
  table.blockData = &log.Block();
  table.pointList = &prg.points;
  Reset();
  Kel_BLC_STR counterFile(kExportCounterFile);
  exportCounter.SetFile(&counterFile);
  // The organisation's object is tied to g_Dat, so another instance must not install it.
  if (this == &g_Dat) {
    Kel_SetOrgaProgram(&g_datOrga);
  }
  return true;
}

bool Kel_DAT::Records() const {
  // Without a test mode, results are recorded.
  return testMode == nullptr || testMode->IsResultFileOn();
}

void Kel_DAT::Reset() {
  resultHeader.Clear();
  // The table goes before the program is cleared, so that no row is left pointing to a removed
  // step or point.
  DropResultTable();
  prg.program.Clear();
  ResetStatistics();
}

void Kel_DAT::ResetStatistics() {
  counters.Clear();
  parts.Clear();
  pieces.Clear();
  prg.program.ResetStatistics();
  ResetRun();
}

void Kel_DAT::ResetRun() {
  // The active count is kept when it is at least 1; otherwise it is taken anew from the positions
  // and stored back in the counters.
  std::int16_t active = counters.valueC;
  prg.program.ResetRunFlags();
  if (active < 1) {
    active = prg.program.positions.NumberActive(prg.program.general.FirstMode());
    counters.valueC = active;
  }
  prg.points.Result().Reset();
  // Forgetting the last diagnosis starts the repeat count afresh and leaves no pointer to a row of
  // a program that was cleared.
  m_lastDiagnosis = nullptr;
  m_repeatCount = 0;
  m_repeatFlag = 0;
}

void Kel_DAT::RecomputeResults() {
  // The mask 0xE7 clears bits 0x08 and 0x10 of the states before the points are evaluated again.
  // Sums and part counters are not changed by this method.
  prg.points.MaskStates(kStateMask);
  ResetRun();
  Kel_GES& result = prg.points.Result();
  if (prg.points.Count() == 0) {
    return;
  }
  // A piece's verdict counts only once its run ended, as after a measured piece.
  result.StartRun();
  for (std::int32_t i = 0; i < prg.points.Count(); ++i) {
    Kel_PZE_MS* point = prg.points.PointAt(i);
    if (point == nullptr) {
      continue;
    }
    point->Evaluate();
    point->AddToResult(&result);
  }
  result.EndRun();
}

// Bits outside the verdict mask are ignored, and a state that is neither good nor failed falls
// into class 0.
std::int16_t Kel_DAT::StateClass(std::uint16_t state) {
  switch (state & VERDICT_MASK) {
    case VERDICT_GOOD:
      return 1;
    case VERDICT_FAILED:
      return 2;
    default:
      return 0;
  }
}

void Kel_DAT::AccumulateRun() {
  const Kel_GES& result = prg.points.Result();
  const auto overall = static_cast<std::uint8_t>(result.flags & 0xFF);
  pieces.Add(overall, 1);
  // In mode 1 each position with a diagnosis counts as a part of its own, otherwise the piece is
  // one part. With four such positions, pieces grows by 1 and parts by 4; in other modes both grow
  // by 1.
  if (prg.program.general.FirstMode() == 1) {
    Kel_PZO_DPO& positions = prg.program.positions;
    for (std::int32_t i = 0; i < positions.Count(); ++i) {
      auto* position = dynamic_cast<Kel_PZE_DPO*>(positions.At(i));
      Kel_PZE_DIA* diagnosis = position != nullptr ? position->diagnosis.Row() : nullptr;
      if (diagnosis == nullptr) {
        continue;
      }
      parts.Add(static_cast<std::uint8_t>(diagnosis->State() & 0xFF), 1);
      diagnosis->CountIntoBin(1);
    }
    for (std::int32_t i = 0; i < prg.points.Count(); ++i) {
      Kel_PZE_MS* point = prg.points.PointAt(i);
      if (point == nullptr || !point->HasValue()) {
        continue;
      }
      Kel_PZE_DPO* position = point->position.Row();
      Kel_PZE_DIA* diagnosis = position != nullptr ? position->diagnosis.Row() : nullptr;
      if (diagnosis != nullptr) {
        // In this mode a point is classed by its position's diagnosis, not by the verdict of the
        // piece, so a good position keeps good statistics in a failed piece.
        point->AddToStatistics(StateClass(static_cast<std::uint16_t>(diagnosis->State())));
      }
    }
    return;
  }
  parts.Add(overall, 1);
  if (result.deciding != nullptr) {
    result.deciding->CountIntoBin(1);
  }
  const std::int16_t n = StateClass(result.flags);
  for (std::int32_t i = 0; i < prg.points.Count(); ++i) {
    Kel_PZE_MS* point = prg.points.PointAt(i);
    if (point != nullptr && point->HasValue()) {
      point->AddToStatistics(n);
    }
  }
}

bool Kel_DAT::StoreRun() {
  // The interface thread saves a snapshot under this lock: it sees a piece whole or not, and
  // a piece it sees is already in the run log, so a result file never counts a piece that a
  // crash kept out of the log.
  std::lock_guard<std::mutex> hold(m_lock);
  AccumulateRun();
  // Verdict and numbers have to be in the block before WriteTestBlock below stores it.
  FillBlockResult();
  StepPartCounters(prg.points.Result().IsGood());
  // Set even when nothing is recorded or the log write fails, since the sums have changed by now.
  m_pending = true;
  if (!Records()) {
    return true;
  }
  if (!log.OpenIfClosed(false) || !log.WriteTestBlock()) {
    return false;
  }
  // The first stamp, the creation time, is kept; just the second moves on, and not before the
  // block was written.
  names.SetStamps(names.FirstStamp(), CurrentDosDateTime());
  return true;
}

void Kel_DAT::FillBlockResult() {
  const Kel_GES& result = prg.points.Result();
  if (result.deciding != nullptr) {
    log.Block().diagnosis = static_cast<std::uint16_t>(result.deciding->GetNumber());
  }
  log.Block().result = static_cast<std::uint8_t>(result.flags & 0xFF);
}

void Kel_DAT::CommitPartCounters() {
  // Committed first, so that the block receives the numbers after any pending steps.
  counters.CommitPending();
  CopyCountersToBlock();
}

void Kel_DAT::CopyCountersToBlock() {
  Kel_BlockDat& block = log.Block();
  block.running = counters.counter2.Get();
  block.goodPart = counters.counter3.Get();
  block.failedPart = counters.counter4.Get();
}

void Kel_DAT::CopyCountersForRun(bool good) {
  CopyCountersToBlock();
  // Clears the number in the block alone. With counter4 at 7, a good piece is logged with failed
  // number 0 while the counter stays at 7.
  if (good) {
    log.Block().failedPart = 0;
  }
}

void Kel_DAT::StepPartCounters(bool good) {
  // counter2 steps with every piece, and with it either counter3 for a good or counter4 for a
  // failed one.
  counters.counter2.SetPending();
  if (good) {
    counters.counter3.SetPending();
  } else {
    counters.counter4.SetPending();
  }
  CopyCountersForRun(good);
}

// Rebuilds the part sum from the diagnosis counters and returns the number of rows, not of parts:
// counters 5, 0 and 2 add 7 parts and return 3.
std::int32_t Kel_DAT::CountResults() {
  parts.Clear();
  Kel_PZO_DIA& diagnoses = prg.program.diagnoses;
  const std::int32_t n = diagnoses.Count();
  for (std::int32_t i = 0; i < n; ++i) {
    Kel_PZE_DIA* row = diagnoses.DiagnosisAt(i);
    if (row != nullptr && row->counter > 0) {
      parts.Add(static_cast<std::uint8_t>(row->State() & 0xFF), row->counter);
    }
  }
  return n;
}

void Kel_DAT::RelinkAndCount() {
  prg.program.ResolveAll();
  prg.characteristics.CheckRefs();
  CountResults();
}

bool Kel_DAT::CountRepeatedDiagnosis(Kel_PZE_DIA* row) {
  // Rows are compared by number, not by address. The first occurrence counts as 0, so with spare
  // at 2 the fourth in a row raises the flag (3 > 2). A spare of 0 or less switches the flag off,
  // and a null row ends the series.
  if (row != nullptr && m_lastDiagnosis != nullptr &&
      row->GetNumber() == m_lastDiagnosis->GetNumber()) {
    ++m_repeatCount;
    m_repeatFlag = 0;
    if (row->spare > 0 && m_repeatCount > row->spare) {
      m_repeatFlag = 1;
    }
    return m_repeatFlag != 0;
  }
  m_lastDiagnosis = row;
  m_repeatCount = 0;
  m_repeatFlag = 0;
  return false;
}

bool Kel_DAT::TargetReached(std::int16_t mode) {
  const std::int32_t target = prg.program.general.number1;
  if (target < 1) {
    return false;
  }
  // StoreRun changes the sums under this lock. It is not recursive, so a caller must not hold it
  // already.
  std::lock_guard<std::mutex> hold(m_lock);
  // Just the low two bits count: 1 compares good pieces, 2 compares all pieces, 0 and 3 have no
  // target. Mode 5 therefore acts as 1.
  switch (mode & 3) {
    case 1:
      return pieces.good >= target;
    case 2:
      return pieces.total >= target;
    default:
      return false;
  }
}

void Kel_DAT::EditTestCounter(bool ask) {
  Kel_CTR& serial = prg.program.general.serial;
  // The program's serial number and counter3 fill each other in: a serial of 500 starts an empty
  // counter at 500, and after the dialog a serial below 1 takes over the counter's value.
  if (serial.Get() > 0 && counters.counter3.CommitAndGet() <= 0) {
    counters.counter3.Set(serial.Get(), false);
  }
  if (!ask) {
    return;
  }
  Kel_CTR_DNO::EditDialog(&counters.counter3, kTestFormFile, kCounterForm);
  if (serial.Get() < 1) {
    serial.Set(counters.counter3.CommitAndGet(), false);
  }
}

void Kel_DAT::SetStatPage(std::int16_t page) {
  // Stepping past an end wraps to the other, 9 + 1 to 0 and 0 - 1 to 9. A larger overshoot also
  // lands on the end page, not on a remainder.
  if (page < 0) {
    page = 9;
  } else if (page > 9) {
    page = 0;
  }
  m_statPage = page;
  if (page == 2) {
    BuildResultTable(1);
  }
  if (g_DokuPages != nullptr) {
    g_DokuPages->SetLastPage(page == 7 ? 3 : 1);
  }
}

// Form boxes.

bool Kel_DAT::BindField(Kel_BOX0* box, std::int16_t base) {
  if (box == nullptr) {
    return false;
  }
  // Numbers count from base, so one form can hold these fields at an offset. Those above 100 go to
  // the program's general data with base moved by 100: field 105 at base 0 is passed on with base
  // 100.
  const std::int32_t id = box->GetFieldId() - base;
  switch (id) {
    case 1:
      return counters.counter2.MapFormField(box, Kel_CTR::kFieldValue);
    case 2:
      return counters.counter3.MapFormField(box, Kel_CTR::kFieldValue);
    case 3:
      return counters.counter4.MapFormField(box, Kel_CTR::kFieldValue);
    case 4:
      return counters.counter1.MapFormField(box, Kel_CTR::kFieldValue);
    case 20:
      return box->BindString(&names.ProgramName());
    case 21:
      return box->BindString(&names.DataName());
    case 22:
      return box->BindString(&names.NameText3());
    case 23:
      return box->BindString(&names.NameText4());
    case 31:
      return hardware != nullptr && box->BindString(&hardware->heading);
    case 32:
      return hardware != nullptr && box->BindString(&hardware->dataFileName);
    default:
      return id > 100 && prg.program.general.BindBox(box, static_cast<std::int16_t>(base + 100));
  }
}

std::int32_t Kel_DAT::BindFields(Kel_MSK* form) {
  return Kel_BindBoxes(form, [this](Kel_BOX0* box) { return BindField(box, 0); });
}

bool Kel_DAT::BindFormBox(Kel_BOX0* box) {
  if (box == nullptr) {
    return false;
  }
  Kel_DPP& p = prg.program;
  // Indexed by class id minus 20, so order and length must match the range test 20 to 28 below.
  // The tolerances stand twice because ids 25 and 26 both lead to them.
  Kel_ELO* lists[] = {&prg.points,   &p.steps,      &p.positions, &p.dpa, &p.procedures,
                      &p.tolerances, &p.tolerances, &p.diagnoses, &p.bins};
  const std::int16_t id = box->Format().classId;
  switch (id) {
    case 10: {
      Kel_KOPF_FORM header(p.header);
      return header.BindBox(box, 0);
    }
    case 11:
      return p.texts.BindBox(box, 0);
    case 12:
      return p.general.BindBox(box, 0);
    default:
      if (id >= 20 && id <= 28) {
        return lists[id - 20]->BindBoxToElement(box, 0);
      }
      return false;
  }
}

std::int32_t Kel_DAT::BindForm(Kel_MSK* form) {
  return Kel_BindBoxes(form, [this](Kel_BOX0* box) { return BindFormBox(box); });
}

void Kel_DAT::DropResultTable() {
  table.Clear();
  table.heads.Clear();
  table.positions.Clear();
  table.cells.Clear();
}

bool Kel_DAT::BuildResultTable(std::int16_t kind) {
  // The old rows go first, so a failed build leaves no earlier table behind, though parts of the
  // new one may be filled.
  DropResultTable();
  if (!table.heads.BuildFromSteps(&prg.program.steps) ||
      !table.positions.BuildFromPoints(&prg.points) || !table.cells.BuildFromPoints(&prg.points)) {
    return false;
  }
  // Linking needs heads, positions and cells in place, and the layout follows on the linked table.
  table.LinkCells();
  const Kel_DVG& g = prg.program.general;
  table.Layout(kind, g_Doku.LineWidth(), g.modes[3], g.flags[3], g.modes[4], g.flags[4]);
  return true;
}
