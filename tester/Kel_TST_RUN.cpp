// The run modes: the automatic run, the block run, the single measuring point and the
// characteristic page, each a modal page of the main frame whose measuring work runs on one
// worker thread; the worker bodies, the preparation and finishing around an automatic run.
//
// The worker protocol: the interface thread marks the worker running (run request set,
// finished cleared) before the thread exists, so that no wait can see an old "finished"; a
// stop always clears the run request and, when a thread exists, takes messages until the
// worker says it ended and then joins it. Each page stops its worker before it closes, and no
// second worker starts before the first was joined. The worker never paints, prints or shows a
// box: it asks through the run's request flags and the interface thread acts on them.
#include "tester/Kel_TST_RUN.h"

#include <windows.h>

#include "base/Kel_Codes.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_MODU.h"
#include "tester/Kel_COM_ZV0.h"
#include "tester/Kel_TST.h"
#include "testprog/Kel_PRG.h"
#include "testprog/Kel_PZE_MRK.h"
#include "testprog/Kel_PZE_MS.h"
#include "testprog/Kel_PZO_MS.h"

namespace {

constexpr const char* kTestFormFile = "TEST.TSY";
constexpr std::int16_t kOpeningPage = 5;
constexpr std::int16_t kRunTitle = 3;
constexpr std::int16_t kFormFlags = 14;
constexpr const char* kLabFormFile = "LAB.TXF";
constexpr const char* kPreRunFormFile = "HW.TSY";
constexpr std::int16_t kPreRunForm = 100;
// Ids of the calibration fields a page edits in place.
constexpr std::int16_t kFirstCalibrationField = 148;
constexpr std::int16_t kLastCalibrationField = 159;
// The characteristic number's fields on the characteristic page.
constexpr std::int16_t kCharacteristicNumberField = 99;
constexpr std::int16_t kCodeNumberEntered = 82;

bool Confirmed(std::int16_t key) {
  return key == KEY_F2 || key == KEY_ENTER || key == KEY_BUTTON_BASE + 2;
}

bool IsKey(std::int16_t code, std::int16_t key) {
  return code == key || code == KEY_BUTTON_BASE + key;
}

bool IsLeave(std::int16_t code) {
  return code == 9 || code == KEY_EXIT || code == KEY_BUTTON_BASE + 9;
}

// The page's body went away (its window destroyed, the application closing): nothing more
// will come from its wait.
bool PageGone() {
  const Kel_WP_MODU& pane = g_Frame.MainPane();
  return pane.Body() == nullptr || !pane.Hwnd() || pane.QuitTaken();
}

Kel_TST_RUN_HOST g_noRunHost;

}  // namespace

// --- what the run modes ask of the station, by default nothing

Kel_TST_RUN_HOST::~Kel_TST_RUN_HOST() = default;

bool Kel_TST_RUN_HOST::SaveResults() {
  return true;
}

void Kel_TST_RUN_HOST::PrintBlockReport() {}

bool Kel_TST_RUN_HOST::OpenRunLog() {
  return true;
}

void Kel_TST_RUN_HOST::CloseRunLog() {}

void Kel_TST_RUN_HOST::SetRecordMode(std::uint8_t) {}

void Kel_TST_RUN_HOST::SetStatPage(std::int16_t) {}

bool Kel_TST_RUN_HOST::EnsureProgramLoaded() {
  return false;
}

bool Kel_TST_RUN_HOST::ResultsOpen() {
  return false;
}

std::int16_t Kel_TST_RUN_HOST::EditProgramHeader(std::int16_t) {
  return KEY_EXIT;
}

void Kel_TST_RUN_HOST::EditTestCounter(bool) {}

bool Kel_TST_RUN_HOST::EditCalibration() {
  return false;
}

void Kel_TST_RUN_HOST::PrintStatPage(Kel_DC*) {}

void Kel_TST_RUN_HOST::ShowDisplayPage(Kel_MSK*) {}

bool Kel_TST_RUN_HOST::OnDisplayKey(std::int16_t) {
  return false;
}

void Kel_TST_RUN_HOST::BindFields(Kel_MSK*) {}

void Kel_TST_RUN_HOST::SetServiceMode(std::uint8_t) {}

void Kel_TST::SetRunHost(Kel_TST_RUN_HOST* host) {
  m_runHost = host;
}

Kel_TST_RUN_HOST& Kel_TST::RunHost() const {
  return m_runHost != nullptr ? *m_runHost : g_noRunHost;
}

// --- the block run's pane

Kel_WP_BLC::~Kel_WP_BLC() = default;

bool Kel_WP_BLC::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kBlockTimer) {
    PollAndRefresh(false);
    return true;
  }
  return Kel_WP_EL_DET::HandleMessage(hwnd, msg, wParam, lParam);
}

void Kel_WP_BLC::Paint() {
  if (owner == nullptr) {
    Kel_WP_EL_DET::Paint();
    return;
  }
  g_Doku.PrepareScreenPage();
  owner->RunHost().PrintStatPage(&m_surface);
}

bool Kel_WP_BLC::PollStep() {
  return owner != nullptr && owner->TakeRefresh();
}

// --- the worker threads

bool Kel_TST::StartWorker(WorkerKind kind, void* argument) {
  StopWorker();
  std::lock_guard<std::mutex> hold(m_workerLock);
  m_notifyWindow.store(g_Frame.MainPane().Hwnd());
  // Marked running before the thread exists: a wait that starts now waits for this worker.
  m_runRequest.store(1);
  m_workerFinished.store(0);
  try {
    m_worker = std::thread([this, kind, argument] { WorkerMain(kind, argument); });
  } catch (...) {
    m_runRequest.store(0);
    m_workerFinished.store(1);
    return false;
  }
  return true;
}

void Kel_TST::WorkerMain(WorkerKind kind, void* argument) {
  switch (kind) {
    case WorkerKind::kAutomatic:
      RunAuto();
      break;
    case WorkerKind::kBlock:
      RunList(static_cast<Kel_PZO_MS*>(argument));
      break;
    case WorkerKind::kPoint:
      RunOneMP(static_cast<Kel_PZE_MS*>(argument));
      break;
  }
  const HWND notify = m_notifyWindow.load();
  m_workerFinished.store(1);
  // A wait of the interface thread blocked in GetMessageA sees the end.
  if (notify != nullptr) {
    PostMessageA(notify, WM_NULL, 0, 0);
  }
}

bool Kel_TST::RequestStop() {
  return m_runRequest.exchange(0) != 0;
}

void Kel_TST::WaitFinished() {
  while (m_workerFinished.load() == 0) {
    // One message at a time while there are any; a short sleep when there are none, so that
    // the wait never blocks on a queue nobody posts to.
    if (HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0 || !g_App.PumpOneMessage()) {
      Sleep(1);
    }
  }
}

void Kel_TST::StopWorker() {
  RequestStop();
  if (!m_worker.joinable()) {
    return;
  }
  // Messages are taken while the worker finishes its step; the join then returns at once.
  WaitFinished();
  std::lock_guard<std::mutex> hold(m_workerLock);
  m_worker.join();
}

// --- worker bodies

void Kel_TST::RunAuto() {
  StartClock(2);
  m_errorPasses.store(0);
  Kel_PZO_MS* points = Points();
  if (points == nullptr || points->Count() == 0) {
    SetError(ST_NO_PROGRAM, kContextPhase);
  }
  while (m_runRequest.load() != 0) {
    ApplyRequests();
    if (m_runRequest.load() == 0) {
      break;
    }
    if (m_paused.load() != 0) {
      Pause();
    } else if (m_errorActive.load() != 0) {
      HandleError();
    } else {
      const std::int16_t code = RunPhaseStep();
      if (code == ST_CONTINUE) {
        continue;
      }
      if (code == ST_REPEAT) {
        RequestRefresh();
      } else if (code == ST_DONE || code == ST_END) {
        m_phase.store(0);
        m_runRequest.store(0);
      } else {
        m_runRequest.store(0);
      }
    }
  }
  LeaveErrorState();
}

void Kel_TST::RunList(Kel_PZO_MS* list) {
  (void)list;
  StartClock(2);
  ResetLoop();
  while (m_runRequest.load() != 0) {
    const std::int16_t code = RunLoopStep();
    if (code != ST_CONTINUE) {
      RequestRefresh();
      if (code != ST_REPEAT) {
        m_runRequest.store(0);
      }
    }
  }
  StopClock(2);
  ShowTimes(MSG_TST_TIMES_RUN);
}

void Kel_TST::RunOneMP(Kel_PZE_MS* point) {
  if (!EnsureRunner()) {
    return;
  }
  m_runner->SetCurrent(Points(), point);
  StartClock(2);
  m_runner->PrepareRequest();
  StartClock(1);
  StartClock(3);
  while (m_runRequest.load() != 0) {
    const std::int16_t state = m_runner->State();
    if (state == 4) {
      StartClock(1);
    } else if (state == 7) {
      StopClock(1);
    }
    const std::int16_t code = m_runner->Run();
    if (code == ST_CONTINUE) {
      continue;
    }
    RequestRefresh();
    if (code == ST_REPEAT) {
      continue;
    }
    if (code == ST_DEVICE_ERROR && point != nullptr) {
      point->state = 6;
    }
    m_runRequest.store(0);
  }
  StopClock(2);
  ShowTimes(MSG_TST_TIMES_POINT);
}

// --- around an automatic run

std::int16_t Kel_TST::StartTestRun() {
  const std::int16_t code = PrepareAndRun();
  if (code == ST_NO_PROGRAM) {
    g_Frame.ShowError(kRunMessageFile, MSG_RUN_NO_PROGRAM);
  } else if (code == ST_MISSING) {
    g_Frame.ShowError(kRunMessageFile, MSG_RUN_MISSING);
  }
  return code;
}

std::int16_t Kel_TST::PrepareAndRun() {
  const std::int16_t prepared = Prepare();
  if (prepared != ST_OK && prepared != ST_REDRAW) {
    Finish();
    return prepared;
  }
  RunHost().SetServiceMode(0);
  m_storeResults.store(1);
  RunAutomatic();
  return Finish();
}

bool Kel_TST::RunWithoutStoring() {
  Kel_PZO_MS* points = Points();
  if (points == nullptr || !points->HasTestableRows()) {
    if (!RunHost().EnsureProgramLoaded()) {
      return false;
    }
    points = Points();
    if (points == nullptr || !points->HasTestableRows()) {
      g_Frame.ShowError(kRunMessageFile, MSG_RUN_NO_PROGRAM);
      return true;
    }
  }
  RunHost().SetStatPage(2);
  RunHost().SetServiceMode(1);
  m_storeResults.store(0);
  RunAutomatic();
  return true;
}

void Kel_TST::RunLabPage(std::int16_t n) {
  if (n < 0) {
    n = 0;
  }
  RunSingleMP(kLabFormFile, static_cast<std::int16_t>((n < 10 ? n : 9) * 50 + 10));
}

std::int16_t Kel_TST::Prepare() {
  bool asked = false;
  if (TargetReached()) {
    if (g_Frame.ShowMessage(kTargetTextFile, MSG_TARGET_ASK, MB_YESNO) != IDYES) {
      return ST_CANCELLED;
    }
    asked = true;
  }
  const Kel_TMOD_VALUES mode = m_mode->Values();
  if (asked || (mode.runFlags & 4) != 0) {
    const std::int16_t key = RunHost().EditProgramHeader(RunHost().ResultsOpen() ? 1 : 0);
    m_resultWritePending.store(1);
    if (!Confirmed(key)) {
      return ST_CANCELLED;
    }
  }
  RunHost().EditTestCounter((mode.numberFlags & 0x30) != 0);
  if ((mode.runFlags & 0x20) != 0 && !m_mode->ShowForm(kPreRunFormFile, kPreRunForm)) {
    return ST_CANCELLED;
  }
  if (m_mode->IsResultFileOn() && !RunHost().OpenRunLog()) {
    return ST_MISSING;
  }
  Kel_PZO_MS* points = Points();
  if (points == nullptr || !points->HasTestableRows()) {
    return ST_NO_PROGRAM;
  }
  RunHost().SetRecordMode(static_cast<std::uint8_t>(m_mode->Values().recordMode & 3));
  RunHost().SetStatPage(0);
  return ST_OK;
}

std::int16_t Kel_TST::Finish() {
  // Never while a worker runs: the dialog and the save read what the worker writes.
  StopWorker();
  if ((m_mode->Values().runFlags & 8) != 0) {
    RunHost().EditProgramHeader(2);
    m_resultWritePending.store(1);
  }
  RunHost().CloseRunLog();
  WriteResultsIfPending(false);
  return ST_OK;
}

void Kel_TST::WriteResultsIfPending(bool force) {
  if (m_storeResults.load() == 0 || !m_mode->IsResultFileOn()) {
    m_resultWritePending.store(0);
    return;
  }
  // Taken before the save: a piece the worker stores meanwhile marks it again.
  if (TakeResultWrite() || force) {
    if (!RunHost().SaveResults()) {
      m_resultWritePending.store(1);
    }
  }
}

bool Kel_TST::TargetReached() {
  return m_data->TargetReached(m_mode->Values().targetMode);
}

// --- the interface's own uses of the runner

void Kel_TST::ReadPointNow(Kel_PZE_MS* point) {
  // The runner and the link serve one thread at a time.
  StopWorker();
  if (!EnsureRunner()) {
    return;
  }
  m_runner->SetCurrent(Points(), point);
  m_runner->PrepareRequest();
  const std::int16_t code = m_runner->ReadResult();
  if ((code == ST_DONE || code == ST_END) && point != nullptr) {
    point->state = 3;
    m_runner->EvaluatePoint();
  }
}

bool Kel_TST::EditCalibrationAt(std::int16_t, Kel_WP* pane) {
  auto* form = dynamic_cast<Kel_WP_MSK*>(pane);
  if (form != nullptr && form->Content() != nullptr) {
    if (Kel_BOX* field = form->Content()->SelectedBox()) {
      const std::int16_t id = field->GetFieldId();
      if (id >= kFirstCalibrationField && id <= kLastCalibrationField) {
        return false;
      }
    }
  }
  StopWorker();
  RunHost().EditCalibration();
  return true;
}

// Computes and classifies the point's values from what it holds, without the tester.
void Kel_TST::ComputePoint(Kel_PZE_MS* point) {
  StopWorker();
  if (!EnsureRunner()) {
    return;
  }
  m_runner->SetCurrent(Points(), point);
  if (Kel_PZE_MS* current = m_runner->Current()) {
    current->FetchValues();
    current->ClassifyChannels();
  }
  RequestRefresh();
}

// --- the automatic run

void Kel_TST::RunAutomatic() {
  Kel_FRM& frame = g_Frame;
  m_shownPage.store(kOpeningPage);
  m_wantedPage.store(kOpeningPage);
  if (!frame.OpenFormPage(kFormFlags)) {
    return;
  }
  Kel_WP_MODU& pane = frame.MainPane();
  pane.LoadKeyBar(kTestFormFile, kOpeningPage);
  pane.SetTitleFromText(kTestFormFile, kRunTitle);
  frame.DefineRunStatusFields();
  ShowIndexText();
  pane.StartTimer(kRunTimer, kAutomaticTimerMs);
  frame.Layout();
  ResetFlags();
  SetPage();
  bool started = StartWorker(WorkerKind::kAutomatic, nullptr);
  bool rebuild = true;
  {
    Kel_FRM::BusyScope busy(frame);
    while (started) {
      if (rebuild) {
        if (pane.Body() != nullptr) {
          RunHost().ShowDisplayPage(frame.CurrentForm());
        }
        g_Doku.BeginScreen(1, nullptr);
        frame.Layout();
        RequestRefresh();
        rebuild = false;
      }
      const std::int16_t code = frame.WaitForCode();
      if (PageGone()) {
        break;
      }
      if (pane.IsExitCode(code) && Key(code)) {
        break;
      }
      if (RunHost().OnDisplayKey(code)) {
        rebuild = true;
      }
      if (code == KEY_TIMER) {
        WriteResultsIfPending(false);
        if (TakePrintRequest()) {
          RunHost().PrintBlockReport();
        }
        OnTimer();
        if (m_runRequest.load() == 0 && m_workerFinished.load() != 0) {
          break;
        }
      } else if (code == CMD_WAIT_START) {
        ChooseHoldPage();
      }
      if (m_paused.load() != 0 || m_holdWait.load() != 0 || m_errorActive.load() != 0) {
        WriteResultsIfPending(false);
      }
      if (TargetReached()) {
        frame.ShowMessage(kTargetTextFile, MSG_TARGET_REACHED, MB_ICONINFORMATION);
      }
    }
  }
  // The worker ends before the last write, so that a piece it stored on its way out is in
  // the file too, and before the page goes.
  StopWorker();
  WriteResultsIfPending(false);
  if (TakePrintRequest()) {
    RunHost().PrintBlockReport();
  }
  pane.StopTimer(kRunTimer);
  g_Doku.EndScreen();
  frame.EndPanePage();
  frame.DropStatusLine();
}

// --- the block run

void Kel_TST::RunBlockMode(const char* formFile, std::int16_t page) {
  Kel_FRM& frame = g_Frame;
  RunHost().SetServiceMode(1);
  if (m_link != nullptr) {
    m_link->EnsureConnected();
  }
  Kel_PZO_MS* points = Points();
  Kel_WP_BLC pane;
  pane.owner = this;
  if (points != nullptr && pane.SetMask(new Kel_MSK(), 0, true)) {
    pane.AttachList(points);
    if (frame.ShowMaskPage(formFile, page, &pane)) {
      frame.DefineRunStatusFields();
      pane.StartTimer(kBlockTimer, kBlockTimerMs);
      RunHost().SetStatPage(2);
      frame.Layout();
      Kel_FRM::BusyScope busy(frame);
      for (;;) {
        std::int16_t code = frame.WaitForCode();
        if (PageGone()) {
          break;
        }
        if (!frame.MainPane().IsExitCode(code)) {
          continue;
        }
        if (IsKey(code, 2)) {
          if (!RequestStop()) {
            // A new pass only once the previous worker was joined.
            StartWorker(WorkerKind::kBlock, points);
          }
        } else if (IsKey(code, 3) || IsKey(code, 4)) {
          // The dialogs edit the list the worker walks.
          StopWorker();
          if (points->FieldDialog(code, &pane)) {
            break;
          }
        } else if (IsLeave(code)) {
          break;
        }
      }
      StopWorker();
      pane.StopTimer(kBlockTimer);
      frame.EndPanePage();
      frame.DropStatusLine();
    }
  }
  StopWorker();
  RunHost().SetServiceMode(0);
}

// --- the single measuring point and the characteristic page

// One code of a point page: a tick repaints the page when the worker asked for it; any other
// code goes to the list's detail command first, then the page's keys: 2 measures the point
// on a worker, 5 reads its result now, 6 edits the calibration, 7 computes without the
// tester (single-point page only), 9 and 10 leave.
Kel_TST::PointPage Kel_TST::PointPageStep(std::int16_t code, Kel_ELO& list, Kel_WP_CL* pane,
                                          Kel_PZE_MS* point) {
  if (code == KEY_TIMER) {
    if (TakeRefresh()) {
      g_Frame.RepaintBody(false);
    }
    return PointPage::kStay;
  }
  const std::int16_t detail = list.DetailCommand(code, pane);
  if (detail == ST_REDRAW) {
    return PointPage::kRebuild;
  }
  if (detail == ST_REPEAT) {
    RequestRefresh();
  }
  if (detail == ST_REPEAT || detail == ST_OK || !g_Frame.MainPane().IsExitCode(code)) {
    return PointPage::kStay;
  }
  if (IsKey(code, 2)) {
    StartWorker(WorkerKind::kPoint, point);
  } else if (IsKey(code, 5)) {
    ReadPointNow(point);
    RequestRefresh();
  } else if (IsKey(code, 6)) {
    return EditCalibrationAt(code, pane) ? PointPage::kRebuild : PointPage::kStay;
  } else if (IsKey(code, 7) && &list == static_cast<Kel_ELO*>(Points())) {
    ComputePoint(point);
  } else if (IsLeave(code)) {
    return PointPage::kLeave;
  }
  return PointPage::kStay;
}

void Kel_TST::RunSingleMP(const char* formFile, std::int16_t page) {
  Kel_FRM& frame = g_Frame;
  RunHost().SetServiceMode(1);
  if (m_link != nullptr) {
    m_link->EnsureConnected();
  }
  Kel_PZO_MS* points = Points();
  Kel_WP_EL_DET pane;
  if (points != nullptr) {
    pane.AttachList(points);
    bool build = true;
    Kel_FRM::BusyScope busy(frame);
    for (;;) {
      if (build) {
        if (!frame.OpenFormPageWith(&pane, kFormFlags) || !frame.LoadFormByName(formFile, page)) {
          break;
        }
        frame.Layout();
        frame.RefreshForm(true, false);
        pane.MoveCursor(0);
        build = false;
      }
      frame.MainPane().StartTimer(kRunTimer, kPointTimerMs);
      points->ShowInMask(frame.CurrentForm());
      points->SelectContext();
      const std::int16_t code = frame.WaitForCode();
      frame.MainPane().StopTimer(kRunTimer);
      if (PageGone()) {
        break;
      }
      auto* point = static_cast<Kel_PZE_MS*>(points->Selected());
      const PointPage next = PointPageStep(code, *points, &pane, point);
      if (next == PointPage::kLeave) {
        break;
      }
      build = next == PointPage::kRebuild;
    }
  }
  StopWorker();
  frame.DropStatusLine();
  RunHost().SetServiceMode(0);
  frame.EndFormPage();
}

// --- the characteristic page

void Kel_TST::RunListMode(const char* formFile, std::int16_t page) {
  Kel_FRM& frame = g_Frame;
  RunHost().SetServiceMode(1);
  if (m_link != nullptr) {
    m_link->EnsureConnected();
  }
  Kel_PRG* program = m_data->Program();
  if (program == nullptr || !frame.OpenFormPage(kFormFlags)) {
    RunHost().SetServiceMode(0);
    return;
  }
  Kel_PZO_MRK& list = program->characteristics;
  frame.MainPane().StartTimer(kRunTimer, kPointTimerMs);
  std::int32_t number = 0;
  if (list.Selected() == nullptr) {
    if (list.SeekNumber(1)) {
      list.SelectCursor();
    } else {
      list.Select(0);
    }
  }
  bool build = true;
  Kel_PZE_MS* point = nullptr;
  {
    Kel_FRM::BusyScope busy(frame);
    for (;;) {
      if (build) {
        auto* characteristic = static_cast<Kel_PZE_MRK*>(list.Selected());
        point = characteristic != nullptr ? characteristic->point.Row() : nullptr;
        if (point == nullptr || !frame.LoadFormByName(formFile, page)) {
          break;
        }
        number = characteristic->GetNumber();
        Kel_MSK* form = frame.CurrentForm();
        std::int16_t column = 0;
        std::int16_t row = 0;
        list.AddBoxesForAll(column, row, form, 0);
        RunHost().BindFields(form);
        characteristic->BindMaskDefault(form);
        form->Rewind();
        while (form->FindNextFieldId(kCharacteristicNumberField)) {
          if (auto* box = dynamic_cast<Kel_BOX0*>(form->Current())) {
            box->BindLong(&number);
          }
        }
        frame.RefreshForm(true, false);
        frame.Layout();
        build = false;
      }
      const std::int16_t code = frame.WaitForCode();
      if (PageGone()) {
        break;
      }
      if (code == kCodeNumberEntered) {
        if (list.SeekNumber(number)) {
          list.SelectCursor();
        }
        build = true;
        continue;
      }
      const PointPage next = PointPageStep(code, list, frame.CurrentFormPane(), point);
      if (next == PointPage::kLeave) {
        break;
      }
      build = next == PointPage::kRebuild;
    }
  }
  StopWorker();
  frame.MainPane().StopTimer(kRunTimer);
  frame.DropStatusLine();
  RunHost().SetServiceMode(0);
  frame.EndFormPage();
}
