// The test run: a loaded program turned into measured, evaluated and stored pieces. A worker
// thread steps the phase machine and the measuring loop; the interface thread shows where the
// run stands and takes the operator's keys, which reach the worker only as requests.
//
// Where the operations live:
//   tester/Kel_TST.cpp      runner management, phases, measuring loops, measurement sequence,
//                           error state and its passes, recovery, status-line texts, the
//                           worker's side of the message display; the edition's class
//   tester/Kel_TST_VIEW.cpp display pages, message popup, status cells, hold pages and the
//                           operator keys (interface thread)
//   tester/Kel_TST_RUN.cpp  run modes, worker bodies and threads, preparation and finishing
//   tester/Kel_TST_Z81.cpp  the edition's preparation, hardware steps, busy poll and stop
//
// Threads. Every field the two threads share is an atomic of the field's width, or behind
// m_viewLock (message display, page help) or m_clockLock (the three clocks). Each field has one
// owner that writes it; the other side only reads it, or sets a request flag that the owner
// takes (exchanges back to 0) between two of its steps:
//   worker owns      phase, loop state, phase sub-state, sequence state, error code, context,
//                    passes and active flag, stop level, list end, start armed, result ready,
//                    step page, hold wait (raised; the interface lowers it when it answers)
//   interface owns   run request (set; a worker body may clear it at its end), paused, end
//                    requested, abort requested, hold answer, shown and wanted page, result
//                    view shown, link popup shown, store results
//   worker -> UI     refresh pending, page request, view requests, print request, result
//                    write pending
//   UI -> worker     start key, phase request, leave-error request, recover request
#ifndef SERANTO_TESTER_KEL_TST_H
#define SERANTO_TESTER_KEL_TST_H

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "base/Kel_BLC.h"
#include "base/Kel_UHR.h"
#include "tester/Kel_MS.h"
#include "tester/Kel_TMOD.h"

class Kel_COM_ZV0;
class Kel_DC;
class Kel_DPP;
class Kel_ELO;
class Kel_MSK;
class Kel_PRG;
class Kel_PZE_DIA;
class Kel_PZE_MS;
class Kel_PZO_MS;
class Kel_WP;
class Kel_WP_CL;

// Texts of "TEST.TSY", "HW.TSY" and "Message.TXT" the machines write.
inline constexpr const char* kTstTextFile = "TEST.TSY";
inline constexpr const char* kTstHardwareFile = "HW.TSY";
inline constexpr const char* kTstHelpFile = "TEST.HTM";
inline constexpr std::int16_t MSG_TST_TIMES_RUN = 52;
inline constexpr std::int16_t MSG_TST_TIMES_POINT = 53;
inline constexpr std::int16_t MSG_TST_PREPARING = 100;
inline constexpr std::int16_t MSG_TST_COUNTER = 258;
inline constexpr std::int16_t MSG_TST_INDEX = 10;  // of "Message.TXT"
inline constexpr std::int16_t MSG_HW_DEVICE_ERROR = 21;
inline constexpr std::int16_t MSG_HW_TESTER_FLAG = 22;

// The index text's fields, from the test data and the organisation.
struct Kel_TST_INDEX {
  std::string user;
  std::string articleName;
  std::string articleText;
  std::string additional;
  std::string program;
  std::string data;
};

// What the run asks of the test data: the loaded program and the bookkeeping of one piece.
// The default has no program and keeps no books, so a run without test data measures nothing.
// The worker calls all of it except RepeatFlag (the interface's hold page).
class Kel_TST_DATA {
 public:
  virtual ~Kel_TST_DATA();
  virtual Kel_PRG* Program();
  // Bit 7 of the station's system value 7: the runner-driven loop.
  virtual bool RunnerDriven();
  virtual bool TargetReached(std::int16_t mode);
  // The running number of the run log's block data.
  virtual std::int32_t LogRunningNumber();
  virtual void CommitPartCounters();
  // False when the piece could not be stored.
  virtual bool StoreRun();
  virtual void FillBlockResult();
  virtual void CopyCountersForRun(bool good);
  virtual bool CountRepeatedDiagnosis(Kel_PZE_DIA* row);
  virtual bool RepeatFlag();
  virtual void StampLogStart();
  virtual void CommitPending();
  virtual std::int32_t CommitAndGet(bool byGoodCounter);
  virtual void IndexFields(Kel_TST_INDEX* fields);
  // Interface thread: the run's view in the popup display (5 the piece's result), false when
  // it is not shown; the good-part counter's dialog of the hold page.
  virtual bool ShowTestView(std::int16_t kind);
  virtual void EditGoodCounter();
  // The lock the interface saves the results under (the program's tables and counts), for
  // the worker while it changes them; an empty lock by default.
  virtual std::unique_lock<std::mutex> HoldResults();
};

// What the run asks of the interface, from either thread: status-line cells (the frame queues
// writes of other threads), codes posted to the main pane (never waited for) and beeps. The
// default shows nothing.
class Kel_TST_UI {
 public:
  virtual ~Kel_TST_UI();
  virtual void SetStatusString(std::int16_t cell, const Kel_BLC* text);
  // The value right-aligned in `width`, then `letter`.
  virtual void SetStatusNumber(std::int16_t cell, std::int32_t value, std::int16_t width,
                               char letter);
  virtual void PostResult(std::int16_t code);
  virtual void Beep(UINT type);
};

// The message the display shows, as the worker asked for it (state 1 show, 3 hide) and the
// interface took it (2 shown, 0 none).
struct Kel_TST_MESSAGE {
  std::int16_t state = 0;
  std::int16_t record = 0;
  std::string text;
};

// What the run modes ask of the station around a run, on the interface thread: the test
// data's dialogs, files and pages, and the hardware's service-mode byte. The default has no
// program, keeps no files and shows nothing.
class Kel_TST_RUN_HOST {
 public:
  virtual ~Kel_TST_RUN_HOST();
  // The result file written from a snapshot of the results; false when it was not.
  virtual bool SaveResults();
  virtual void PrintBlockReport();
  virtual bool OpenRunLog();
  virtual void CloseRunLog();
  virtual void SetRecordMode(std::uint8_t mode);
  virtual void SetStatPage(std::int16_t page);
  virtual bool EnsureProgramLoaded();
  virtual bool ResultsOpen();
  // The program header dialog; the key that ended it.
  virtual std::int16_t EditProgramHeader(std::int16_t mode);
  virtual void EditTestCounter(bool ask);
  virtual bool EditCalibration();
  // The block run's statistics page drawn onto the pane's surface.
  virtual void PrintStatPage(Kel_DC* surface);
  // The automatic run's display page built into the form, and a key of it taken.
  virtual void ShowDisplayPage(Kel_MSK* form);
  virtual bool OnDisplayKey(std::int16_t code);
  // The test data's fields of a form bound.
  virtual void BindFields(Kel_MSK* form);
  virtual void SetServiceMode(std::uint8_t on);
};

class Kel_TST0 {
 public:
  virtual ~Kel_TST0();
};

class Kel_TST : public Kel_TST0, public Kel_MS_HOST {
 public:
  // Where an error was set.
  static constexpr std::int16_t kContextPhase = 2;
  static constexpr std::int16_t kContextLoop = 3;
  static constexpr std::int16_t kContextPrepare = 8;
  static constexpr std::int16_t kPhaseEnded = 202;
  // Requests of the view, taken by the interface thread (bits).
  static constexpr std::uint8_t kViewHide = 1;       // hide the popup at the next tick
  static constexpr std::uint8_t kViewShowAgain = 2;  // show the result view again
  // Status-line cells.
  static constexpr std::int16_t kCellState = 1;
  static constexpr std::int16_t kCellPhase = 2;
  static constexpr std::int16_t kCellTimes = 3;
  static constexpr std::int16_t kCellIndex = 4;
  static constexpr std::int16_t kCellCounter = 6;
  // The test data's view of a piece's result.
  static constexpr std::int16_t kViewResult = 5;

  Kel_TST();
  Kel_TST(const Kel_TST&) = delete;
  Kel_TST& operator=(const Kel_TST&) = delete;
  // Stops and joins a worker that still runs, then deletes the runner.
  ~Kel_TST() override;

  // Slots 1-4: the edition's own point kind 15 (Kel_TST.cpp).
  std::int16_t CustomAnnounce() override;
  std::int16_t CustomMeasure() override;
  std::int16_t CustomCheck() override;
  void CustomFinish() override;
  // Slots 5-11 (Kel_TST.cpp).
  virtual void PrePhaseHook();
  virtual void ResetPhases();
  virtual bool Reload();
  virtual bool CreateRunner();
  virtual void DeleteRunner();
  std::int16_t MeasureSequence(bool operatorStart, bool testerStart) override;
  virtual std::int16_t HardwareCommand(std::int16_t step);
  // Slots 12-15: run modes (Kel_TST_RUN.cpp).
  virtual void RunAutomatic();
  virtual void RunBlockMode(const char* formFile, std::int16_t page);
  virtual void RunSingleMP(const char* formFile, std::int16_t page);
  virtual void RunListMode(const char* formFile, std::int16_t page);
  // Slots 16-23: phase steps (Kel_TST.cpp).
  virtual std::int16_t PhasePrepare();
  virtual std::int16_t PhaseStart();
  virtual std::int16_t PhaseShowIndex();
  virtual std::int16_t PhaseRun();
  virtual std::int16_t PhaseStopClock();
  virtual std::int16_t PhaseWaitStart();
  virtual std::int16_t PhaseIdle();
  virtual std::int16_t PhaseEnd();
  // Slots 24-28: plain loop steps; 29-32: runner-driven loop steps (Kel_TST.cpp).
  virtual std::int16_t LoopBegin();
  virtual std::int16_t LoopSelectNext();
  virtual std::int16_t LoopMeasure();
  virtual std::int16_t LoopEvaluate();
  virtual std::int16_t LoopEnd();
  virtual std::int16_t SeqSelectNext();
  virtual std::int16_t SeqQueryStatus();
  virtual std::int16_t SeqStartPoint();
  virtual std::int16_t SeqFinishPoint();
  // Slots 33-35: display (Kel_TST_VIEW.cpp).
  virtual void ShowPage();
  virtual bool OnTimer();
  virtual bool ShowLinkError();
  // Slots 36-38: worker bodies (Kel_TST_RUN.cpp).
  virtual void RunOneMP(Kel_PZE_MS* point);
  virtual void RunList(Kel_PZO_MS* list);
  virtual void RunAuto();
  // Slots 39-46 (Kel_TST.cpp).
  virtual std::int16_t SequenceByMode();
  virtual std::int16_t ResetLoop();
  virtual std::int16_t PollBusy();
  virtual void SpareHookA(std::int32_t argument);
  virtual void SpareHookB(std::int32_t argument);
  virtual bool StoreResults();
  virtual std::int16_t PollStart();
  virtual void ResetFlags();
  // Slots 47-48: around an automatic run (Kel_TST_RUN.cpp).
  virtual std::int16_t Prepare();
  virtual std::int16_t Finish();
  // Slots 49-57: keys and pages (Kel_TST_VIEW.cpp).
  virtual bool Key(std::int16_t code);
  virtual void HandleKey(std::int16_t code);
  virtual bool DispatchKey(std::int16_t code);
  virtual bool KeyModeA(std::int16_t code);
  virtual bool KeyModeB(std::int16_t code);
  virtual bool KeyModeC(std::int16_t code);
  virtual bool KeyModeD(std::int16_t code);
  virtual std::int16_t PageForPhase(std::int16_t phase);
  // Interface thread: the wanted page from the state (the step page of an operator step while
  // running). The worker asks for it through the page request (TakePageRequest).
  virtual void SetPage();
  // Slot 58 (Kel_TST.cpp).
  virtual void SetError(std::int16_t code, std::int16_t context);
  // Slot 59 (Kel_TST_VIEW.cpp), interface thread: paused := 0 and the worker asked to leave
  // the error state (RequestLeaveError). The worker's own half is LeaveErrorState.
  virtual void ShowIndex();
  // Slots 60-66: error passes and recovery (Kel_TST.cpp).
  virtual void ShowHardwareHint();
  virtual void HandleError();
  virtual void Recover();
  virtual void Pause();
  virtual void RecoverOther();
  virtual bool Reconnect();
  virtual void RecoverDevice();

  // Machine entry points, worker thread (Kel_TST.cpp). Each applies the pending requests
  // first.
  std::int16_t RunPhaseStep();
  std::int16_t RunLoopStep();
  // The interface's requests taken between two steps: the phase the keys asked for, leaving
  // the error state, recovery, the abort's stop level. The worker body calls it once per pass
  // too (also while paused or in the error state).
  void ApplyRequests();
  // The worker's half of the index display: the error state left, the sub-states reset,
  // cell 3 cleared, the index text shown, the page asked for again.
  void LeaveErrorState();

  // Runner management (Kel_TST.cpp).
  bool EnsureRunner();
  Kel_MS* Runner() const { return m_runner; }
  void ResetSubStates();
  void RequestRefresh() { m_refreshPending.store(1); }
  // The operator's abort, from the interface thread: the worker stops the point selection.
  void AbortMarks();

  // Status-line texts (Kel_TST.cpp).
  void ShowTimes(std::int16_t line);
  void ShowIndexText();
  void ShowCounter();
  // The clocks, behind their lock: 1 point, 2 run, 3 extra.
  void StartClock(int clock);
  void StopClock(int clock);
  double ClockSeconds(int clock) const;

  // The worker's side of the message display (Kel_TST.cpp): the model behind m_viewLock.
  void ShowMessageText(const Kel_BLC* text) override;
  void ShowMessageText(const char* text, std::int16_t record);
  void ShowMessageRecord(const char* fileName, std::int16_t record);
  void HideMessage() override;
  // A copy of the message, and the interface's state change of it.
  Kel_TST_MESSAGE Message() const;
  void SetMessageState(std::int16_t state);
  // The state changed only when it still is `from`: a message the worker asked for meanwhile
  // is not lost.
  bool ChangeMessageState(std::int16_t from, std::int16_t to);
  // Page help as the machines set it ("INDEX", "ERROR"); the interface takes it when changed.
  bool TakeHelpTopic(std::string* topic);

  // Kel_MS_HOST.
  void SetWantedPage(std::int16_t page) override;
  std::uint8_t RunFlags() override;
  void PostResult(std::int16_t code) override;
  void SetStatusValue(std::int16_t cell, const Kel_BLC* text) override;
  std::unique_lock<std::mutex> HoldResults() override;

  // Display and keys (Kel_TST_VIEW.cpp).
  void PauseRun();
  void ResumeRun();
  void ChooseHoldPage();
  // The hold page the run waits on (41-43), 0 when it does not hold.
  std::int16_t HoldPage() const { return HoldWait() ? m_holdPage.load() : 0; }

  // Run modes (Kel_TST_RUN.cpp).
  std::int16_t StartTestRun();
  std::int16_t PrepareAndRun();
  // False when no program was there and none was chosen.
  bool RunWithoutStoring();
  void RunLabPage(std::int16_t n);
  bool RequestStop();
  void WaitFinished();
  void WriteResultsIfPending(bool force);
  bool TargetReached();
  void ReadPointNow(Kel_PZE_MS* point);
  bool EditCalibrationAt(std::int16_t code, Kel_WP* pane);
  // The point's values computed and classified from what it holds, without the tester.
  void ComputePoint(Kel_PZE_MS* point);
  // The worker of the run modes: started only once any previous one was stopped and
  // joined; stopping clears the run request and always joins a worker that exists.
  enum class WorkerKind { kAutomatic, kBlock, kPoint };
  bool StartWorker(WorkerKind kind, void* argument);
  void StopWorker();
  bool WorkerRunning() const { return m_worker.joinable(); }
  void SetRunHost(Kel_TST_RUN_HOST* host);
  Kel_TST_RUN_HOST& RunHost() const;

  // Requests of the interface thread to the worker.
  void RequestPhase(std::int16_t phase) { m_phaseRequest.store(phase); }
  void RequestLeaveError() { m_leaveErrorRequest.store(1); }
  void RequestRecover() { m_recoverRequest.store(1); }
  void PressStartKey() { m_startKey.store(1); }
  void SetPaused(bool on) { m_paused.store(on ? 1 : 0); }
  void SetEndRequested(bool on) { m_endRequested.store(on ? 1 : 0); }
  void SetAbortRequested(bool on) { m_abortRequested.store(on ? 1 : 0); }
  // The operator's answer at the start wait: stored, then hold wait lowered.
  void AnswerHold(std::int16_t answer);
  void SetRunRequest(bool on) { m_runRequest.store(on ? 1 : 0); }
  void SetStoreResults(bool on) { m_storeResults.store(on ? 1 : 0); }

  // Requests of the worker to the interface thread, each taken once.
  bool TakeRefresh() { return m_refreshPending.exchange(0) != 0; }
  bool TakePageRequest() { return m_pageRequest.exchange(0) != 0; }
  std::uint8_t TakeViewRequests() { return m_viewRequests.exchange(0); }
  // The piece's block report, printed by the interface thread (the report writer is its own).
  bool TakePrintRequest() { return m_printRequest.exchange(0) != 0; }
  bool TakeResultWrite() { return m_resultWritePending.exchange(0) != 0; }

  // Where the run reads and writes outside itself; null restores the defaults.
  void SetData(Kel_TST_DATA* data);
  void SetUi(Kel_TST_UI* ui);
  void SetTestMode(Kel_TMOD* mode);
  Kel_TST_DATA& Data() const { return *m_data; }
  Kel_TST_UI& Ui() const { return *m_ui; }
  Kel_TMOD& TestMode() const { return *m_mode; }
  // The longest ready or busy wait of the tester in milliseconds before it counts as a
  // device error; 0 (the default) waits as long as the tester takes.
  void SetDeviceTimeout(DWORD ms) { m_deviceTimeout.store(ms); }
  DWORD DeviceTimeout() const { return m_deviceTimeout.load(); }

  // State, safe to read from any thread.
  std::int16_t Phase() const { return m_phase.load(); }
  std::int16_t LoopState() const { return m_loopState.load(); }
  std::int16_t PhaseSubState() const { return m_phaseSub.load(); }
  std::int16_t SequenceState() const { return m_seqState.load(); }
  std::int32_t ErrorPasses() const { return m_errorPasses.load(); }
  std::int16_t ShownPage() const { return m_shownPage.load(); }
  std::int16_t WantedPage() const { return m_wantedPage.load(); }
  std::int16_t StepPage() const { return m_stepPage.load(); }
  bool RefreshPending() const { return m_refreshPending.load() != 0; }
  bool ResultReady() const { return m_resultReady.load() != 0; }
  bool ResultViewShown() const { return m_resultViewShown.load() != 0; }
  bool RunRequested() const { return m_runRequest.load() != 0; }
  bool WorkerFinished() const { return m_workerFinished.load() != 0; }
  bool StartKey() const { return m_startKey.load() != 0; }
  bool Paused() const { return m_paused.load() != 0; }
  bool StartArmed() const { return m_startArmed.load() != 0; }
  bool HoldWait() const { return m_holdWait.load() != 0; }
  // Raised by one each time the worker begins a start wait: a new wait to answer.
  std::uint32_t HoldRound() const { return m_holdRound.load(); }
  std::int16_t HoldAnswer() const { return m_holdAnswer.load(); }
  std::int16_t ErrorCode() const { return m_errorCode.load(); }
  std::int16_t ErrorContext() const { return m_errorContext.load(); }
  bool ErrorActive() const { return m_errorActive.load() != 0; }
  bool LinkPopupShown() const { return m_linkPopupShown.load() != 0; }
  bool ListEnd() const { return m_listEnd.load() != 0; }
  bool AbortRequested() const { return m_abortRequested.load() != 0; }
  bool EndRequested() const { return m_endRequested.load() != 0; }
  std::uint8_t StopLevel() const { return m_stopLevel.load(); }
  bool StoresResults() const { return m_storeResults.load() != 0; }
  bool ResultWritePending() const { return m_resultWritePending.load() != 0; }
  std::int16_t PhaseRequest() const { return m_phaseRequest.load(); }

 protected:
  static constexpr std::int16_t kStay = 0;
  static constexpr std::int16_t kFault = -1;
  std::int16_t MoveOf(std::int16_t status, bool cancelEnds, std::int16_t next, std::int16_t back,
                      std::int16_t restart, std::int16_t final);
  std::int16_t MapPhaseStatus(std::int16_t status);
  std::int16_t MapLoopStatus(std::int16_t status);
  std::int16_t LoopStep();
  std::int16_t PlainLoopStep();
  std::int16_t RunnerLoopStep();
  // Loop states 20, 21 and out of range, the same in both loops.
  std::int16_t CommonLoopStep();
  std::int16_t SelectNext(bool runnerDriven);
  // A ready or busy wait's answer; a wait longer than the device time-out becomes a device
  // error.
  std::int16_t Waited(std::int16_t code);
  Kel_UHR_STOP* Clock(int clock);
  Kel_PZO_MS* Points();
  void SetCell(std::int16_t cell, const char* text);
  void SetHelpTopic(const char* topic);
  // Sleeps between polls of a wait, so that a waiting worker leaves the machine alone.
  static void PollPause(DWORD ms);
  // The display's side of a tick (Kel_TST_VIEW.cpp): help topic, page and view requests of
  // the worker taken, and a start wait not answered yet given its hold page.
  void TakeWorkerRequests();
  bool PieceStarted() const;
  void RequestAbort();
  std::uint8_t LinkState() const;
  static constexpr DWORD kPollSleep = 10;
  static constexpr DWORD kErrorSleep = 100;

  Kel_MS* m_runner = nullptr;
  // The tester link of the edition's run; none in the base run.
  Kel_COM_ZV0* m_link = nullptr;

  // Worker-owned.
  std::atomic<std::uint8_t> m_stopLevel{0};
  std::atomic<std::uint8_t> m_preHookOn{0};
  std::atomic<std::int16_t> m_phase{0};
  std::atomic<std::int16_t> m_loopState{0};
  std::atomic<std::int16_t> m_phaseSub{0};
  std::atomic<std::int16_t> m_seqState{0};
  std::atomic<std::int32_t> m_errorPasses{0};
  std::atomic<std::int16_t> m_stepPage{0};
  std::atomic<std::uint8_t> m_resultReady{0};
  std::atomic<std::uint8_t> m_startArmed{0};
  std::atomic<std::uint8_t> m_holdWait{0};
  std::atomic<std::uint32_t> m_holdRound{0};
  std::atomic<std::int16_t> m_errorCode{0};
  std::atomic<std::int16_t> m_errorContext{0};
  std::atomic<std::uint8_t> m_errorActive{0};
  std::atomic<std::uint8_t> m_listEnd{0};
  // Set by a worker body when it ends; the interface clears it before it starts one.
  std::atomic<std::uint8_t> m_workerFinished{1};

  // Interface-owned.
  std::atomic<std::uint8_t> m_storeResults{1};
  std::atomic<std::uint8_t> m_runRequest{0};
  std::atomic<std::uint8_t> m_paused{0};
  std::atomic<std::uint8_t> m_abortRequested{0};
  std::atomic<std::uint8_t> m_endRequested{0};
  std::atomic<std::int16_t> m_holdAnswer{0};
  std::atomic<std::int16_t> m_shownPage{0};
  std::atomic<std::int16_t> m_wantedPage{0};
  std::atomic<std::uint8_t> m_resultViewShown{0};
  std::atomic<std::uint8_t> m_linkPopupShown{0};
  std::atomic<std::int16_t> m_holdPage{0};
  std::uint32_t m_holdRoundTaken = 0;

  // Worker -> interface requests.
  std::atomic<std::uint8_t> m_refreshPending{0};
  std::atomic<std::uint8_t> m_pageRequest{0};
  std::atomic<std::uint8_t> m_viewRequests{0};
  std::atomic<std::uint8_t> m_printRequest{0};
  std::atomic<std::uint8_t> m_resultWritePending{0};

  // Interface -> worker requests.
  std::atomic<std::uint8_t> m_startKey{0};
  std::atomic<std::int16_t> m_phaseRequest{0};
  std::atomic<std::uint8_t> m_leaveErrorRequest{0};
  std::atomic<std::uint8_t> m_recoverRequest{0};

  std::atomic<DWORD> m_deviceTimeout{0};
  // When the current ready or busy wait began (0: none runs).
  DWORD m_waitSince = 0;

  // The worker thread of the run modes; stopping joins it.
  std::thread m_worker;
  std::mutex m_workerLock;
  // Told with WM_NULL when the worker ends (the main pane of the page that started it).
  std::atomic<HWND> m_notifyWindow{nullptr};
  void WorkerMain(WorkerKind kind, void* argument);
  // What a point page does after one of its codes.
  enum class PointPage { kStay, kRebuild, kLeave };
  PointPage PointPageStep(std::int16_t code, Kel_ELO& list, Kel_WP_CL* pane, Kel_PZE_MS* point);

 private:
  mutable std::mutex m_clockLock;
  Kel_UHR_STOP m_pointClock;
  Kel_UHR_STOP m_runClock;
  Kel_UHR_STOP m_extraClock;

  mutable std::mutex m_viewLock;
  Kel_TST_MESSAGE m_message;
  std::string m_helpTopic;
  bool m_helpChanged = false;

  Kel_TST_DATA* m_data;
  Kel_TST_UI* m_ui;
  Kel_TST_RUN_HOST* m_runHost = nullptr;  // null: the default host
  Kel_TMOD* m_mode;
  Kel_TMOD m_ownMode;
};

#endif
