// The test run's machines on the worker thread: the phase machine of a piece, the two
// measuring loops over the point list, the measurement sequence of a start, the error state
// with its passes and recovery, and the status-line texts they write.
#include "tester/Kel_TST.h"

#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "tester/Kel_COM_ZV0.h"
#include "testprog/Kel_DPP.h"
#include "testprog/Kel_PRG.h"
#include "testprog/Kel_PZO_MS.h"

namespace {

// Fallbacks for a null argument to SetData and SetUi, and the start values of the constructor, so
// the rest of the class uses m_data and m_ui without a null check.
Kel_TST_DATA g_noData;
Kel_TST_UI g_noUi;

constexpr const char* kHelpIndex = "INDEX";
constexpr const char* kHelpError = "ERROR";
constexpr const char* kIndexFile = "Message.TXT";

void ReplaceAll(Kel_BLC* text, const char* mark, const std::string& by) {
  Kel_BLC_STR value(by.c_str());
  text->ReplaceAllC(mark, &value);
}

}  // namespace

// --- interfaces and their defaults ---

Kel_TST_DATA::~Kel_TST_DATA() = default;

// An empty lock owns no mutex, so with the default test data the HoldResults scopes below exclude
// nobody.
std::unique_lock<std::mutex> Kel_TST_DATA::HoldResults() {
  return {};
}

Kel_PRG* Kel_TST_DATA::Program() {
  return nullptr;
}

bool Kel_TST_DATA::RunnerDriven() {
  return false;
}

bool Kel_TST_DATA::TargetReached(std::int16_t) {
  return false;
}

// 0 makes PhaseStart commit the part counters at every start.
std::int32_t Kel_TST_DATA::LogRunningNumber() {
  return 0;
}

void Kel_TST_DATA::CommitPartCounters() {}

// True, because PhaseWaitStart turns a false into a device error.
bool Kel_TST_DATA::StoreRun() {
  return true;
}

void Kel_TST_DATA::FillBlockResult() {}

void Kel_TST_DATA::CopyCountersForRun(bool) {}

bool Kel_TST_DATA::CountRepeatedDiagnosis(Kel_PZE_DIA*) {
  return false;
}

bool Kel_TST_DATA::RepeatFlag() {
  return false;
}

void Kel_TST_DATA::StampLogStart() {}

void Kel_TST_DATA::CommitPending() {}

std::int32_t Kel_TST_DATA::CommitAndGet(bool) {
  return 0;
}

void Kel_TST_DATA::IndexFields(Kel_TST_INDEX*) {}

Kel_TST_UI::~Kel_TST_UI() = default;

void Kel_TST_UI::SetStatusString(std::int16_t, const Kel_BLC*) {}

void Kel_TST_UI::SetStatusNumber(std::int16_t, std::int32_t, std::int16_t, char) {}

void Kel_TST_UI::PostResult(std::int16_t) {}

void Kel_TST_UI::Beep(UINT type) {
  MessageBeep(type);
}

Kel_TST0::~Kel_TST0() = default;

// --- construction and runner ---

Kel_TST::Kel_TST() : m_data(&g_noData), m_ui(&g_noUi), m_mode(&m_ownMode) {}

Kel_TST::~Kel_TST() {
  // No worker may outlive the run it steps.
  m_runRequest.store(0);
  // A worker that has finished but was not joined is still joinable, and destroying such a
  // std::thread ends the program. Joining one that never ran would throw, hence the test.
  if (m_worker.joinable()) {
    m_worker.join();
  }
  // Qualified because virtual calls in a destructor stop at this class: an override of
  // DeleteRunner in a derived class does not run from here.
  Kel_TST::DeleteRunner();
}

// The object is neither copied nor owned, so it must outlive its use here. The pointer is a plain
// field the worker reads without a lock; change it only while no worker runs.
void Kel_TST::SetData(Kel_TST_DATA* data) {
  m_data = data != nullptr ? data : &g_noData;
}

void Kel_TST::SetUi(Kel_TST_UI* ui) {
  m_ui = ui != nullptr ? ui : &g_noUi;
}

void Kel_TST::SetTestMode(Kel_TMOD* mode) {
  m_mode = mode != nullptr ? mode : &m_ownMode;
}

std::int16_t Kel_TST::CustomAnnounce() {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_TST::CustomMeasure() {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_TST::CustomCheck() {
  return ST_NOT_HANDLED;
}

void Kel_TST::CustomFinish() {}

void Kel_TST::PrePhaseHook() {}

void Kel_TST::SpareHookA(std::int32_t) {}

void Kel_TST::SpareHookB(std::int32_t) {}

// The mode is reloaded before the new runner is built. A pointer taken from Runner() earlier is
// invalid afterwards, as CreateRunner deletes the old one.
bool Kel_TST::Reload() {
  m_mode->Reload();
  return CreateRunner();
}

bool Kel_TST::CreateRunner() {
  DeleteRunner();
  m_runner = new Kel_MS();
  m_runner->SetHost(this);
  m_runner->Init();
  return m_runner != nullptr;
}

// Setting the pointer to null makes a second call harmless; CreateRunner and the destructor call
// this without asking whether a runner exists.
void Kel_TST::DeleteRunner() {
  delete m_runner;
  m_runner = nullptr;
}

bool Kel_TST::EnsureRunner() {
  return m_runner != nullptr || CreateRunner();
}

// Points into the loaded program and is fetched anew at each use, so it follows a change of
// program. Null without a program.
Kel_PZO_MS* Kel_TST::Points() {
  Kel_PRG* program = m_data->Program();
  return program != nullptr ? &program->points : nullptr;
}

// --- small state operations ---

void Kel_TST::ResetPhases() {
  // Shows the phase already stored, so callers store m_phase first and call this second.
  m_ui->SetStatusNumber(kCellPhase, m_phase.load(), 2, 'T');
  m_loopState.store(1);
  // Most phase steps have no case for sub-state 1: it falls to their default branch, which does
  // the entry work once and then sets a higher sub-state.
  m_phaseSub.store(1);
  m_seqState.store(1);
  // An operator step's page belongs to its phase.
  m_stepPage.store(0);
  m_pageRequest.store(1);
}

// Leaves the loop state alone: MapLoopStatus stores the new one just before. The sub-state is
// shared by phase steps and loop steps, so a value left by one step would be misread by the next.
void Kel_TST::ResetSubStates() {
  m_phaseSub.store(1);
  m_seqState.store(1);
  if (m_runner != nullptr) {
    m_runner->RestartState();
  }
}

std::int16_t Kel_TST::ResetLoop() {
  m_loopState.store(1);
  m_stopLevel.store(0);
  m_listEnd.store(0);
  if (Kel_PZO_MS* points = Points()) {
    // The point states belong to the results the interface saves under this lock, so they change
    // only while it is held.
    const std::unique_lock<std::mutex> hold = HoldResults();
    points->MaskStates(0);
  }
  return ST_DONE;
}

// A run mode opens: no worker runs yet, so the interface sets the worker's fields too.
void Kel_TST::ResetFlags() {
  m_paused.store(0);
  m_errorActive.store(0);
  m_errorCode.store(0);
  m_errorContext.store(0);
  m_startArmed.store(0);
  m_startKey.store(0);
  m_abortRequested.store(0);
  m_endRequested.store(0);
  m_resultReady.store(0);
  m_stopLevel.store(0);
  // Without this a run that ended in kPhaseEnded would answer ST_END at its first step.
  m_phase.store(1);
  m_loopState.store(1);
  m_phaseSub.store(1);
  m_seqState.store(1);
  m_holdWait.store(0);
  m_holdAnswer.store(0);
  m_stepPage.store(0);
  // Requests left from an earlier run are dropped here; otherwise the first ApplyRequests of the
  // new run would carry them out.
  m_phaseRequest.store(0);
  m_leaveErrorRequest.store(0);
  m_recoverRequest.store(0);
  m_waitSince = 0;
}

// The stop level is the worker's: it raises it at its next step (ApplyRequests).
void Kel_TST::AbortMarks() {
  m_abortRequested.store(1);
}

// The answer is stored before the wait is lowered, so a worker that sees the wait down also finds
// the answer. An answer of 0 counts as none: PollStart would go on returning ST_CONTINUE.
void Kel_TST::AnswerHold(std::int16_t answer) {
  m_holdAnswer.store(answer);
  m_holdWait.store(0);
}

void Kel_TST::PollPause(DWORD ms) {
  Sleep(ms);
}

// Passes a wait's code through and measures how long it has been ST_CONTINUE. Any other code ends
// the wait and clears the start time, which the waits of both loops share.
std::int16_t Kel_TST::Waited(std::int16_t code) {
  if (code != ST_CONTINUE) {
    m_waitSince = 0;
    return code;
  }
  const DWORD now = Kel_UHR::Ticks();
  if (m_waitSince == 0) {
    // 0 marks "no wait": a wait that begins at tick 0 counts from tick 1.
    m_waitSince = now != 0 ? now : 1;
    return code;
  }
  // The unsigned difference stays right when the tick counter wraps: a wait begun at 0xFFFFFFF0
  // and seen at 0x00000010 has lasted 0x20, that is 32 ticks.
  const DWORD limit = m_deviceTimeout.load();
  if (limit != 0 && now - m_waitSince >= limit) {
    m_waitSince = 0;
    return ST_DEVICE_ERROR;
  }
  return code;
}

void Kel_TST::ApplyRequests() {
  // Read, not taken: PhaseRun and LoopBegin set the stop level back to 0, and the next step raises
  // it again for as long as the interface keeps the flag set.
  if (m_abortRequested.load() != 0) {
    m_stopLevel.store(10);
  }
  // The exchange takes the request and clears it in one action, so one that arrives later waits
  // for the next step. There is a single field: of two requests made between steps the later one
  // wins.
  const std::int16_t phase = m_phaseRequest.exchange(0);
  if (phase == 2) {
    // Measure the piece again: only once it is past its start.
    const std::int16_t now = m_phase.load();
    // The upper bound keeps an ended run (202) from being reopened by a late key.
    if (now >= 3 && now <= 11) {
      m_phase.store(2);
      ResetPhases();
    }
  } else if (phase == 11) {
    const std::int16_t now = m_phase.load();
    if (now != kPhaseEnded && now != 0) {
      m_phase.store(11);
      ResetPhases();
    }
  } else if (phase == kPhaseEnded) {
    // Stored without ResetPhases, so the sub-states stay as they were; the next RunPhaseStep
    // answers ST_END.
    m_phase.store(kPhaseEnded);
    m_pageRequest.store(1);
  }
  // Recovery comes before leaving the error state, because Recover chooses its action by the
  // active error. In the other order the flag would already be down and RecoverOther would run
  // instead.
  if (m_recoverRequest.exchange(0) != 0) {
    Recover();
  }
  if (m_leaveErrorRequest.exchange(0) != 0) {
    LeaveErrorState();
  }
}

// --- message display, page help, status cells, clocks ---

void Kel_TST::ShowMessageText(const Kel_BLC* text) {
  ShowMessageText(text != nullptr && text->Text() != nullptr ? text->Text() : "", 0);
}

void Kel_TST::ShowMessageText(const char* text, std::int16_t record) {
  {
    // Text, record and state change under one lock, so Message() never copies a new text with an
    // old state. The text is copied, so the caller's buffer may go away after the call.
    std::lock_guard<std::mutex> lock(m_viewLock);
    m_message.text = text != nullptr ? text : "";
    m_message.record = record;
    m_message.state = 1;
  }
  RequestRefresh();
}

// The file name travels in the message's text field with the record number beside it; nothing is
// read from the file here.
void Kel_TST::ShowMessageRecord(const char* fileName, std::int16_t record) {
  ShowMessageText(fileName, record);
}

void Kel_TST::HideMessage() {
  // The bit is added to those still pending: with kViewShowAgain (2) waiting, the field becomes 3
  // and both are delivered.
  m_viewRequests.fetch_or(kViewHide);
  m_resultReady.store(0);
  {
    std::lock_guard<std::mutex> lock(m_viewLock);
    m_message.state = 3;
  }
  RequestRefresh();
}

Kel_TST_MESSAGE Kel_TST::Message() const {
  std::lock_guard<std::mutex> lock(m_viewLock);
  return m_message;
}

// Overwrites whatever state is there, even a request the worker has just made; ChangeMessageState
// is the form that checks first.
void Kel_TST::SetMessageState(std::int16_t state) {
  std::lock_guard<std::mutex> lock(m_viewLock);
  m_message.state = state;
}

void Kel_TST::SetHelpTopic(const char* topic) {
  std::lock_guard<std::mutex> lock(m_viewLock);
  m_helpTopic = topic;
  // Raised even when the topic is the same as before. Only the latest topic is kept if several are
  // set before the interface takes one.
  m_helpChanged = true;
}

bool Kel_TST::TakeHelpTopic(std::string* topic) {
  std::lock_guard<std::mutex> lock(m_viewLock);
  if (!m_helpChanged) {
    return false;
  }
  // The change counts as taken even when the caller passes null and so does not receive the topic.
  m_helpChanged = false;
  if (topic != nullptr) {
    *topic = m_helpTopic;
  }
  return true;
}

void Kel_TST::SetCell(std::int16_t cell, const char* text) {
  // This text lives only until the call returns, so an interface that queues the write has to copy
  // it.
  Kel_BLC_STR value(text);
  m_ui->SetStatusString(cell, &value);
}

void Kel_TST::SetStatusValue(std::int16_t cell, const Kel_BLC* text) {
  m_ui->SetStatusString(cell, text);
}

std::unique_lock<std::mutex> Kel_TST::HoldResults() {
  // The caller must keep the returned lock in a named variable; a discarded one is released at
  // once.
  return m_data->HoldResults();
}

void Kel_TST::SetWantedPage(std::int16_t page) {
  // The page is stored before the request, so an interface that takes the request finds the new
  // page.
  m_stepPage.store(page);
  m_pageRequest.store(1);
}

std::uint8_t Kel_TST::RunFlags() {
  return m_mode->Values().runFlags;
}

void Kel_TST::PostResult(std::int16_t code) {
  m_ui->PostResult(code);
}

// Returns an unguarded pointer: the caller must hold m_clockLock for as long as it uses it. An
// unknown number gives null, which starting and stopping ignore and ClockSeconds answers with 0.
Kel_UHR_STOP* Kel_TST::Clock(int clock) {
  switch (clock) {
    case 1:
      return &m_pointClock;
    case 2:
      return &m_runClock;
    case 3:
      return &m_extraClock;
    default:
      return nullptr;
  }
}

void Kel_TST::StartClock(int clock) {
  std::lock_guard<std::mutex> lock(m_clockLock);
  if (Kel_UHR_STOP* c = Clock(clock)) {
    c->Start();
  }
}

void Kel_TST::StopClock(int clock) {
  std::lock_guard<std::mutex> lock(m_clockLock);
  if (Kel_UHR_STOP* c = Clock(clock)) {
    c->Stop();
  }
}

double Kel_TST::ClockSeconds(int clock) const {
  std::lock_guard<std::mutex> lock(m_clockLock);
  const Kel_UHR_STOP* c = const_cast<Kel_TST*>(this)->Clock(clock);
  return c != nullptr ? c->Elapsed() : 0.0;
}

void Kel_TST::ShowTimes(std::int16_t line) {
  Kel_BLC_STR text;
  g_Cfg.GetText(kTstTextFile, line, &text);
  {
    // Held only while the three clocks are formatted, so the status line is written with the lock
    // free.
    std::lock_guard<std::mutex> lock(m_clockLock);
    m_pointClock.FormatElapsed("#1", &text);
    m_runClock.FormatElapsed("#2", &text);
    m_extraClock.FormatElapsed("#3", &text);
  }
  Kel_BLC_STR link;
  link.AppendFixed(m_link != nullptr ? m_link->LinkSeconds() : 0.0, 4, 2);
  text.ReplaceAllC("#4", &link);
  m_ui->SetStatusString(kCellTimes, &text);
}

void Kel_TST::ShowCounter() {
  m_data->CommitPending();
  const std::int32_t number = m_data->CommitAndGet(m_mode->NumberByGoodCounter());
  Kel_BLC_STR text;
  g_Cfg.GetText(kTstTextFile, MSG_TST_COUNTER, &text);
  Kel_BLC_STR value;
  value.AppendInt(number);
  text.ReplaceAllC("#1", &value);
  m_ui->SetStatusString(kCellCounter, &text);
}

void Kel_TST::ShowIndexText() {
  ShowCounter();
  Kel_TST_INDEX fields;
  m_data->IndexFields(&fields);
  Kel_BLC_STR text;
  g_Cfg.GetText(kIndexFile, MSG_TST_INDEX, &text);
  ReplaceAll(&text, "#1", fields.user);
  ReplaceAll(&text, "#2", fields.articleName);
  ReplaceAll(&text, "#3", fields.articleText);
  ReplaceAll(&text, "#5", fields.additional);
  ReplaceAll(&text, "#6", fields.program);
  ReplaceAll(&text, "#7", fields.data);
  // The lead field is the first non-empty one of user, article text and article name, with the
  // program as last resort. With user and article text empty and article name "A7", "#0" becomes
  // "A7". The pointer refers into the local fields and needs no copy.
  const std::string* first = &fields.program;
  for (const std::string* s : {&fields.user, &fields.articleText, &fields.articleName}) {
    if (!s->empty()) {
      first = s;
      break;
    }
  }
  ReplaceAll(&text, "#0", *first);
  m_ui->SetStatusString(kCellIndex, &text);
}

// --- phase machine ---

// Where a machine goes on a step's code: the next, the back, the restart or the final state,
// kStay (a refresh asked for when the code says so) or kFault (the error state).
std::int16_t Kel_TST::MoveOf(std::int16_t status, bool cancelEnds, std::int16_t next,
                             std::int16_t back, std::int16_t restart, std::int16_t final) {
  // kStay is 0 and kFault is -1, so no caller may use these numbers as a target state.
  switch (status) {
    case ST_CONTINUE:
      return kStay;
    case ST_REPEAT:
    case ST_RETRY:
      RequestRefresh();
      return kStay;
    // ST_NOT_HANDLED moves on just as ST_DONE does, so a step with nothing to do is passed over
    // instead of stopping the machine.
    case ST_DONE:
    case ST_NOT_HANDLED:
    case ST_END:
      return next;
    case ST_BACK:
      return back;
    case ST_RESTART:
      return restart;
    case ST_STOP:
      return final;
    // A cancelled phase step ends the run, while a cancelled loop step is an error; the caller's
    // flag makes the difference.
    case ST_CANCELLED:
      return cancelEnds ? final : kFault;
    default:
      return kFault;
  }
}

// One step per call, so requests are taken between steps. The result is ST_CONTINUE, ST_REPEAT or,
// once the run has ended, ST_END; other codes have been turned into a phase change or an error by
// then.
std::int16_t Kel_TST::RunPhaseStep() {
  ApplyRequests();
  if (m_preHookOn.load() != 0) {
    PrePhaseHook();
  }
  std::int16_t code = ST_CONTINUE;
  switch (m_phase.load()) {
    case 1:
      code = PhasePrepare();
      break;
    case 2:
      code = PhaseStart();
      break;
    case 3:
      code = PhaseShowIndex();
      break;
    case 4:
      code = PhaseRun();
      break;
    case 5:
      // LoopStep, not RunLoopStep, because the requests were already applied at the top of this
      // step.
      code = LoopStep();
      break;
    case 6:
      code = PhaseStopClock();
      break;
    case 7:
      code = PhaseWaitStart();
      break;
    case 8:
      code = PhaseIdle();
      break;
    // The round closes here: PhaseIdle leads from 8 to 9, and the next piece begins at phase 2
    // without a new preparation.
    case 9:
    case 10:
      m_phase.store(2);
      ResetPhases();
      return ST_CONTINUE;
    case 11:
      // Returned past MapPhaseStatus on purpose. PhaseEnd has already stored 202, and mapping its
      // ST_END would make that 203, which the default branch would prepare again as a new run.
      return PhaseEnd();
    case 0:
    case kPhaseEnded:
      // An ended run stays ended: it is not prepared again.
      return ST_END;
    default:
      m_phase.store(1);
      ResetPhases();
      code = PhasePrepare();
      break;
  }
  MapPhaseStatus(code);
  return code == ST_CONTINUE || code == ST_REPEAT ? code : ST_CONTINUE;
}

std::int16_t Kel_TST::MapPhaseStatus(std::int16_t status) {
  const std::int16_t phase = m_phase.load();
  // The normal way is one phase on, for instance 6 to 7. ST_BACK goes to the start of a piece (2),
  // ST_RESTART to the preparation (1), and ST_STOP or ST_CANCELLED to the end (11).
  const std::int16_t next = MoveOf(status, true, static_cast<std::int16_t>(phase + 1), 2, 1, 11);
  if (next == kStay) {
    return status;
  }
  if (next == kFault) {
    // The phase is kept, so once the error state is left the same phase runs again from its first
    // sub-state.
    SetError(status, kContextPhase);
    return status;
  }
  m_phase.store(next);
  ResetPhases();
  return status;
}

std::int16_t Kel_TST::PhasePrepare() {
  SetCell(kCellState, "PREP");
  return ST_NOT_HANDLED;
}

std::int16_t Kel_TST::PhaseStart() {
  switch (m_phaseSub.load()) {
    // Entry at sub-state 2 begins the measurement sequence anew and goes straight on with its
    // first step.
    case 2:
      m_seqState.store(1);
      m_phaseSub.store(3);
      [[fallthrough]];
    case 3:
      return SequenceByMode();
    default:
      break;
  }
  // The times are shown while the clock stands, before it is started for the next piece.
  StopClock(2);
  ShowTimes(MSG_TST_TIMES_RUN);
  ShowIndexText();
  StartClock(2);
  // Checked before the start is armed, so an ended run does not wait for one more piece. ST_STOP
  // leads to phase 11.
  if (m_data->TargetReached(m_mode->Values().targetMode) || m_endRequested.load() != 0 ||
      m_abortRequested.load() != 0) {
    return ST_STOP;
  }
  if (m_data->LogRunningNumber() == 0) {
    m_data->CommitPartCounters();
  }
  m_startArmed.store(1);
  SetCell(kCellState, "=>START");
  m_phaseSub.store(3);
  return ST_CONTINUE;
}

// A piece passes here between its start and its measurement. HandleError also returns to this
// phase when the link comes back in a later one.
std::int16_t Kel_TST::PhaseShowIndex() {
  LeaveErrorState();
  return ST_NOT_HANDLED;
}

// Works in two calls: the first clears the results of the last piece and sets sub-state 3, the
// second commits the counters and moves on to the measuring loop.
std::int16_t Kel_TST::PhaseRun() {
  switch (m_phaseSub.load()) {
    case 2:
    case 3:
      m_data->CommitPartCounters();
      m_phaseSub.store(5);
      return ST_DONE;
    default:
      break;
  }
  SetCell(kCellState, "RUN");
  m_resultReady.store(0);
  Kel_PRG* program = m_data->Program();
  if (program != nullptr) {
    const std::unique_lock<std::mutex> hold = HoldResults();
    program->points.Result().ClearStatus();
    program->program.ResetRunFlags();
    program->points.ResetRun();
  }
  if (m_runner == nullptr) {
    // MoveOf does not list this code, so it leads to the error state.
    return ST_BAD_ARG;
  }
  m_runner->SetCurrent(Points(), nullptr);
  // The last piece left the list end at 1 and the stop level at 10. With either still set,
  // SelectNext would answer ST_STOP and nothing would be measured.
  m_listEnd.store(0);
  m_stopLevel.store(0);
  RequestRefresh();
  m_phaseSub.store(3);
  return ST_CONTINUE;
}

std::int16_t Kel_TST::PhaseStopClock() {
  StopClock(2);
  ShowTimes(MSG_TST_TIMES_RUN);
  return ST_NOT_HANDLED;
}

std::int16_t Kel_TST::PhaseWaitStart() {
  switch (m_phaseSub.load()) {
    case 2:
      m_seqState.store(1);
      // The answer is the worker's to clear only while no wait runs.
      m_holdAnswer.store(0);
      // The round is raised before the wait, so an interface that sees the wait also sees its new
      // number and can tell it from a wait it has already answered.
      m_holdRound.fetch_add(1);
      m_holdWait.store(1);
      m_phaseSub.store(3);
      m_ui->PostResult(CMD_WAIT_START);
      return ST_CONTINUE;
    case 3: {
      const std::int16_t answer = PollStart();
      switch (answer) {
        case ST_CONTINUE:
          PollPause(kPollSleep);
          return ST_CONTINUE;
        // These answers store the piece and bring the result view back; ST_NOT_HANDLED stores it
        // without the view.
        case ST_DONE:
        case ST_END:
        case ST_NO_DATA:
          m_viewRequests.fetch_or(kViewShowAgain);
          m_phaseSub.store(4);
          return ST_CONTINUE;
        case ST_NOT_HANDLED:
          m_phaseSub.store(4);
          return ST_CONTINUE;
        // Goes back to phase 2 without passing sub-state 4, so the piece is not stored.
        case ST_BACK:
          m_viewRequests.fetch_or(kViewShowAgain);
          return ST_BACK;
        // Any other answer ends the run through phase 11, also without storing the piece.
        default:
          return ST_CANCELLED;
      }
    }
    case 4: {
      // After a failure the phase stays at 7 with its sub-state reset when the error is left, so
      // the operator is asked again and the storing is tried again with the new answer.
      if (m_storeResults.load() != 0 && !StoreResults()) {
        // Not stored: the piece must not count as stored, and the operator has to know.
        return ST_DEVICE_ERROR;
      }
      m_resultWritePending.store(1);
      const Kel_PZO_MS* points = Points();
      // Without a program the piece counts as not good.
      const bool good = points != nullptr && points->Result().IsGood();
      if (m_mode->PrintAfterPiece(good)) {
        // The report writer belongs to the interface thread.
        m_printRequest.store(1);
      }
      m_data->CommitPending();
      ShowCounter();
      m_phaseSub.store(5);
      return ST_END;
    }
    default:
      m_phaseSub.store(2);
      return ST_CONTINUE;
  }
}

std::int16_t Kel_TST::PollStart() {
  // An answer is not looked at while a refresh is still pending, so the interface takes the redraw
  // first.
  if (m_refreshPending.load() != 0 || m_holdWait.load() != 0) {
    return ST_CONTINUE;
  }
  const std::int16_t answer = m_holdAnswer.load();
  return answer != 0 ? answer : ST_CONTINUE;
}

std::int16_t Kel_TST::PhaseIdle() {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_TST::PhaseEnd() {
  m_phase.store(kPhaseEnded);
  return ST_END;
}

bool Kel_TST::StoreResults() {
  return m_data->StoreRun();
}

// --- measurement sequence ---

std::int16_t Kel_TST::SequenceByMode() {
  // Both bits forbid a start. Flags 0 allow operator and tester, 1 only the operator, 2 only the
  // tester. With 3 both arguments are false, and MeasureSequence then still accepts the key.
  const std::uint8_t flags = m_mode->Values().runFlags;
  return MeasureSequence((flags & 2) == 0, (flags & 1) == 0);
}

// Goes through states 1 to 5, at most one state a call, so requests are taken while it waits.
// ST_END after state 5 reports that the sequence is through, which takes PhaseStart to the next
// phase.
std::int16_t Kel_TST::MeasureSequence(bool operatorStart, bool testerStart) {
  switch (m_seqState.load()) {
    case 2:
      HardwareCommand(2);
      m_seqState.store(3);
      return ST_CONTINUE;
    case 3: {
      // The key is consumed only where it counts: with a tester-only start the condition stops
      // before the exchange.
      if ((operatorStart || !testerStart) && m_startKey.exchange(0) != 0) {
        if (!testerStart) {
          HardwareCommand(6);
        }
        m_seqState.store(4);
        return ST_CONTINUE;
      }
      if (testerStart) {
        const std::int16_t code = HardwareCommand(3);
        if (code == ST_END) {
          m_seqState.store(4);
          return ST_CONTINUE;
        }
        if (code == ST_TESTER_FLAG || code == ST_LINK_ERROR) {
          return code;
        }
      }
      // No start yet: the wait may last long, so it leaves the processor to others.
      PollPause(kPollSleep);
      return ST_CONTINUE;
    }
    case 4: {
      const std::int16_t code = HardwareCommand(4);
      if (code == ST_TESTER_FLAG || code == ST_LINK_ERROR) {
        return code;
      }
      // ST_CONTINUE repeats command 4 at the next step; the other codes not returned above move
      // on.
      if (code != ST_CONTINUE) {
        m_seqState.store(5);
      }
      return ST_CONTINUE;
    }
    case 5: {
      const std::int16_t code = HardwareCommand(8);
      if (code == ST_TESTER_FLAG || code == ST_DEVICE_ERROR || code == ST_LINK_ERROR) {
        return code;
      }
      // Set back so that the next call begins a new sequence.
      m_seqState.store(1);
      return ST_END;
    }
    default:
      // A key pressed before the sequence began is discarded, so it cannot start the piece.
      m_startKey.store(0);
      HardwareCommand(1);
      m_seqState.store(2);
      return ST_CONTINUE;
  }
}

// The base run has no hardware: state 3 never gets ST_END from here, so only the start key ends
// the wait, and the later states pass through.
std::int16_t Kel_TST::HardwareCommand(std::int16_t) {
  return ST_NOT_HANDLED;
}

// LoopBegin takes ST_NOT_HANDLED as "not busy".
std::int16_t Kel_TST::PollBusy() {
  return ST_NOT_HANDLED;
}

// --- measuring loops ---

std::int16_t Kel_TST::RunLoopStep() {
  ApplyRequests();
  return LoopStep();
}

std::int16_t Kel_TST::LoopStep() {
  // Asked at each step. The two loops give different meanings to states 3 to 8, so the answer must
  // not change while a piece is being measured.
  return m_data->RunnerDriven() ? RunnerLoopStep() : PlainLoopStep();
}

// Two points run through the states 1, 2, 3, 4, 2, 3, 4, 2, 20, 21: the last selection finds the
// list at its end and answers ST_STOP, which leads to the evaluation.
std::int16_t Kel_TST::PlainLoopStep() {
  switch (m_loopState.load()) {
    case 1:
      return MapLoopStatus(LoopBegin());
    case 2:
      return MapLoopStatus(LoopSelectNext());
    case 3:
      return MapLoopStatus(LoopMeasure());
    case 4:
      m_loopState.store(2);
      ResetSubStates();
      return ST_CONTINUE;
    default:
      return CommonLoopStep();
  }
}

// Runs two points overlapped: after the current point has been started and waited for, state 6
// finishes the previous one, state 7 triggers the current one, and state 8 makes it the previous
// one for the next round.
std::int16_t Kel_TST::RunnerLoopStep() {
  if (m_runner == nullptr) {
    return ST_NOT_HANDLED;
  }
  switch (m_loopState.load()) {
    case 1:
      return MapLoopStatus(LoopBegin());
    case 2:
      return MapLoopStatus(SeqSelectNext());
    case 3:
      return MapLoopStatus(SeqQueryStatus());
    case 4:
      return MapLoopStatus(SeqStartPoint());
    case 5:
      return MapLoopStatus(Waited(m_runner->WaitMeasured()));
    case 6:
      return MapLoopStatus(SeqFinishPoint());
    case 7: {
      const std::int16_t code = m_runner->TriggerMeasurement();
      if (code == ST_DONE || code == ST_END) {
        if (Kel_PZE_MS* point = m_runner->Current()) {
          // Marks the point as triggered; SeqFinishPoint finishes a point only in this state.
          point->state = 2;
        }
      }
      return MapLoopStatus(code);
    }
    case 8:
      m_loopState.store(2);
      ResetSubStates();
      m_runner->KeepPrevious();
      return ST_CONTINUE;
    default:
      return CommonLoopStep();
  }
}

std::int16_t Kel_TST::CommonLoopStep() {
  switch (m_loopState.load()) {
    case 20:
      return MapLoopStatus(LoopEvaluate());
    case 21:
      // Not mapped, so this code reaches the phase machine and ends phase 5.
      return LoopEnd();
    default:
      // An unknown state begins the loop anew within the same step.
      m_loopState.store(1);
      ResetSubStates();
      return MapLoopStatus(LoopBegin());
  }
}

std::int16_t Kel_TST::MapLoopStatus(std::int16_t status) {
  const std::int16_t state = m_loopState.load();
  // The final state is the evaluation (20), and a cancelled step is a fault here. On a fault the
  // loop state is kept, so the loop goes on at the same step after the error is left.
  const std::int16_t next = MoveOf(status, false, static_cast<std::int16_t>(state + 1), 2, 1, 20);
  if (next == kFault) {
    SetError(status, kContextLoop);
  } else if (next != kStay) {
    m_loopState.store(next);
    ResetSubStates();
  }
  // The steps of the loop itself never end it for the caller; only LoopEnd does.
  return ST_CONTINUE;
}

std::int16_t Kel_TST::LoopBegin() {
  if (m_runner == nullptr) {
    return ST_BAD_ARG;
  }
  m_runner->Reset();
  // Sub-state 3 marks the entry as done. This step repeats while the tester is busy, and the later
  // passes leave the stop level alone.
  if (m_phaseSub.load() != 3) {
    m_stopLevel.store(0);
    m_phaseSub.store(3);
  }
  const std::int16_t code = Waited(PollBusy());
  if (code == ST_CONTINUE) {
    return ST_CONTINUE;
  }
  if (code == ST_DONE || code == ST_NOT_HANDLED) {
    // The log stamp and the point clock wait for the tester to be free, so the busy time is not
    // counted.
    m_data->StampLogStart();
    StartClock(1);
    m_phaseSub.store(4);
    return ST_DONE;
  }
  // Set here instead of being returned, so that a code such as ST_END, which MoveOf would take as
  // progress, counts as an error too.
  SetError(code, kContextLoop);
  return ST_CONTINUE;
}

std::int16_t Kel_TST::SelectNext(bool runnerDriven) {
  // Level 10 comes from an abort as well as from the end of the list.
  if (m_listEnd.load() != 0 || m_stopLevel.load() > 9) {
    return ST_STOP;
  }
  if (m_runner == nullptr) {
    return ST_BAD_ARG;
  }
  if (m_runner->SelectNext(Points())) {
    m_runner->PrepareRequest();
    RequestRefresh();
    return ST_DONE;
  }
  m_stopLevel.store(10);
  m_listEnd.store(1);
  // The list ended without giving a single point, which is an error and not a finished piece.
  if (!m_runner->HadPoint()) {
    return ST_NO_PROGRAM;
  }
  // The runner-driven loop makes one more round so that its last triggered point is still finished
  // in state 6; the list end then stops the following selection. The plain loop has nothing
  // outstanding.
  return runnerDriven ? ST_DONE : ST_STOP;
}

std::int16_t Kel_TST::LoopSelectNext() {
  return SelectNext(false);
}

std::int16_t Kel_TST::SeqSelectNext() {
  return SelectNext(true);
}

std::int16_t Kel_TST::LoopMeasure() {
  if (m_runner == nullptr) {
    return ST_NOT_HANDLED;
  }
  // Read before Run, which may move the state on: the waiting time belongs to the state the call
  // began in.
  const std::int16_t before = m_runner->State();
  std::int16_t code = m_runner->Run();
  // States 1 and 5 wait for the tester to be ready and to finish measuring.
  if (before == 1 || before == 5) {
    code = Waited(code);
  }
  switch (code) {
    case ST_CONTINUE:
      return ST_CONTINUE;
    case ST_REPEAT:
      RequestRefresh();
      return ST_REPEAT;
    case ST_END: {
      Kel_PZE_MS* point = m_runner->Current();
      Kel_PZO_MS* points = Points();
      if (point != nullptr && points != nullptr) {
        // The result counts change under the lock the interface saves them under. Only ST_END adds
        // the point; ST_DONE and ST_NOT_HANDLED go on without counting it.
        const std::unique_lock<std::mutex> hold = HoldResults();
        point->AddToResult(&points->Result());
      }
      RequestRefresh();
      return ST_DONE;
    }
    case ST_DONE:
    case ST_NOT_HANDLED:
      RequestRefresh();
      return ST_DONE;
    default:
      SetError(code, kContextLoop);
      return ST_CONTINUE;
  }
}

std::int16_t Kel_TST::SeqQueryStatus() {
  if (m_runner == nullptr || m_runner->Previous() == nullptr ||
      m_runner->Request().startPending == 0) {
    return ST_NOT_HANDLED;
  }
  if (m_link == nullptr) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t code = m_link->QueryStatus(0x10, 1);
  // The query's code counts only while bit 0x80 of the status is set; otherwise the loop goes on
  // to state 4.
  return (m_link->CurrentStatus() & 0x80) != 0 ? code : ST_DONE;
}

std::int16_t Kel_TST::SeqStartPoint() {
  if (m_runner == nullptr || m_runner->Current() == nullptr ||
      m_runner->Request().startPending == 0) {
    return ST_NOT_HANDLED;
  }
  // Cleared before the call, so AfterStart runs once for a point: if its code keeps the loop in
  // this state, the next pass finds nothing pending and moves on.
  m_runner->Request().startPending = 0;
  return m_runner->AfterStart();
}

std::int16_t Kel_TST::SeqFinishPoint() {
  Kel_PZE_MS* previous = m_runner != nullptr ? m_runner->Previous() : nullptr;
  // Only a triggered point with a reading still due is finished, which also lets the first round
  // pass, when there is no previous point.
  if (previous == nullptr || previous->state != 2 || m_runner->PreviousRequest().readPending == 0) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t code = m_runner->FinishPoint();
  if (code == ST_DONE || code == ST_END) {
    // State and pending mark change together, so the point cannot be added to the result twice.
    // With another code both stay, and a waiting step tries again.
    previous->state = 3;
    m_runner->PreviousRequest().readPending = 0;
    // Taken only after FinishPoint has returned, so the interface's saving is not held up by it.
    const std::unique_lock<std::mutex> hold = HoldResults();
    previous->Evaluate();
    if (Kel_PZO_MS* points = Points()) {
      previous->AddToResult(&points->Result());
    }
  }
  return code;
}

std::int16_t Kel_TST::LoopEvaluate() {
  StopClock(1);
  if (m_listEnd.load() == 0) {
    // Stopped before the end of the list (an abort): the loop stays here until the run is
    // stopped, without keeping the processor busy.
    PollPause(kPollSleep);
    return ST_STOP;
  }
  // The block result is filled before the verdict is read for the counters, the beep and the
  // display.
  m_data->FillBlockResult();
  Kel_PZO_MS* points = Points();
  const bool good = points != nullptr && points->Result().IsGood();
  m_data->CopyCountersForRun(good);
  m_data->CountRepeatedDiagnosis(points != nullptr ? points->Result().deciding : nullptr);
  if (good && m_mode->BeepOnGood()) {
    m_ui->Beep(0);
  } else if (!good && m_mode->BeepOnFailed()) {
    m_ui->Beep(MB_ICONHAND);
  }
  const std::int32_t display = m_mode->Values().resultDisplay;
  // Bit 0x80 suppresses the ready mark and the low four bits go to the status display: 0x83 leaves
  // the mark unset and calls ShowInStatus with 3.
  if ((display & 0x80) == 0) {
    m_resultReady.store(1);
  }
  if (points != nullptr) {
    points->Result().ShowInStatus(static_cast<std::int16_t>(display & 0x0F));
  }
  m_ui->PostResult(CMD_CYCLE_DONE);
  return ST_END;
}

std::int16_t Kel_TST::LoopEnd() {
  m_loopState.store(1);
  // Both codes move the phase machine from 5 to 6; the difference matters to a caller of
  // RunLoopStep.
  return m_listEnd.load() != 0 ? ST_END : ST_NOT_HANDLED;
}

// --- error state ---

void Kel_TST::SetError(std::int16_t code, std::int16_t context) {
  SetHelpTopic(kHelpError);
  m_errorCode.store(code);
  m_errorContext.store(context);
  m_errorPasses.store(0);
  // Raised after code, context and passes are stored, so a thread that sees the flag finds the
  // values that belong to it.
  m_errorActive.store(1);
  m_pageRequest.store(1);
}

// Phase and loop state are kept; only the sub-states go back to 1, so the current phase repeats
// its entry work. The error code also stays readable.
void Kel_TST::LeaveErrorState() {
  SetHelpTopic(kHelpIndex);
  m_errorActive.store(0);
  m_phaseSub.store(1);
  m_seqState.store(1);
  SetCell(kCellTimes, " ");
  ShowIndexText();
  m_pageRequest.store(1);
}

void Kel_TST::ShowHardwareHint() {
  Kel_BLC_STR text;
  g_Cfg.GetText(kTstHardwareFile, MSG_HW_TESTER_FLAG, &text);
  m_ui->SetStatusString(kCellIndex, &text);
}

void Kel_TST::HandleError() {
  ApplyRequests();
  // A request just applied may have left the error state, and then nothing more may be shown for
  // it.
  if (m_errorActive.load() == 0) {
    return;
  }
  const std::int32_t passes = m_errorPasses.load();
  switch (m_errorCode.load()) {
    case ST_TESTER_FLAG:
      ShowHardwareHint();
      break;
    case ST_DEVICE_ERROR: {
      Kel_BLC_STR text;
      g_Cfg.GetText(kTstHardwareFile, MSG_HW_DEVICE_ERROR, &text);
      m_ui->SetStatusString(kCellIndex, &text);
      break;
    }
    case ST_LINK_ERROR: {
      // Connect(1) is tried only when Connect(0) has failed. Without a link the error stays.
      const bool up = m_link != nullptr && (m_link->Connect(0) || m_link->Connect(1));
      Kel_BLC_STR text;
      const std::uint8_t state = m_link != nullptr ? m_link->ConnectState() : 0;
      // The link state, read after the attempts, selects the text: state 2 takes the line two
      // after MSG_COM_STOPPED.
      g_Cfg.GetText(kComFormFile, static_cast<std::int16_t>(MSG_COM_STOPPED + state), &text);
      if (up) {
        m_ui->SetStatusString(kCellTimes, &text);
        SetCell(kCellIndex, " ");
        // A link lost in phase 5 leads back to phase 3 with the loop state at 1, so the whole
        // point list is measured again. In phases 1 to 3 the phase is kept.
        if (m_phase.load() > 3) {
          // The piece starts again from its index; the loop begins anew.
          m_phase.store(3);
          ResetPhases();
        }
        LeaveErrorState();
      } else {
        m_ui->SetStatusString(kCellIndex, &text);
      }
      break;
    }
    default:
      m_ui->SetStatusNumber(kCellTimes, passes, 6, 'x');
      m_ui->SetStatusNumber(kCellIndex, m_errorCode.load(), 6, 'E');
      break;
  }
  // One refresh per error is enough; SetError sets the passes to 0, so a new error asks again.
  if (passes == 0) {
    RequestRefresh();
  }
  m_errorPasses.store(passes + 1);
  PollPause(kErrorSleep);
}

// Chooses by the active error; without one, or with another code, RecoverOther runs. None of these
// calls lowers the error flag in the base class: for a link error that happens in HandleError's
// next successful pass.
void Kel_TST::Recover() {
  if (m_errorActive.load() != 0) {
    switch (m_errorCode.load()) {
      case ST_DEVICE_ERROR:
        RecoverDevice();
        return;
      case ST_LINK_ERROR:
        Reconnect();
        return;
      default:
        break;
    }
  }
  RecoverOther();
}

void Kel_TST::Pause() {
  // Requests are still taken while paused, so an abort or a change of phase does not wait for the
  // run to resume.
  ApplyRequests();
  PollPause(kErrorSleep);
}

void Kel_TST::RecoverOther() {}

bool Kel_TST::Reconnect() {
  return m_link != nullptr && m_link->Connect(0);
}

void Kel_TST::RecoverDevice() {}
