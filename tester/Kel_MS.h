// The measuring-point runner: drives one point of a test run through its steps on the
// tester (ready, start, trigger, wait, read, evaluate), or, for a step the tester does not
// measure, through the shorter machine of waits and operator messages.
#ifndef SERANTO_TESTER_KEL_MS_H
#define SERANTO_TESTER_KEL_MS_H

#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/Kel_UHR.h"

class Kel_BLC;
class Kel_PZE_DSE;
class Kel_PZE_MS;
class Kel_PZO_MS;

// What the runner needs of the test run that owns it: the edition's own step kind, the
// measurement sequence of operator steps, the message display and the wanted page. The
// fallback measures nothing and lets operator steps pass at once.
class Kel_MS_HOST {
 public:
  virtual ~Kel_MS_HOST();
  virtual std::int16_t CustomAnnounce();
  virtual std::int16_t CustomMeasure();
  virtual std::int16_t CustomCheck();
  virtual void CustomFinish();
  virtual std::int16_t MeasureSequence(bool operatorStart, bool testerStart);
  virtual void ShowMessageText(const Kel_BLC* text);
  virtual void HideMessage();
  virtual void SetWantedPage(std::int16_t page);
  // The test mode's run flags.
  virtual std::uint8_t RunFlags();
  // A code posted to the main pane; the worker never waits for it.
  virtual void PostResult(std::int16_t code);
  // Status-line cell `cell` as text.
  virtual void SetStatusValue(std::int16_t cell, const Kel_BLC* text);
  // Held while a point's results change: the interface saves the results under it. Unheld
  // (an empty lock) where nothing saves them.
  virtual std::unique_lock<std::mutex> HoldResults();
};

// The request record of a point: what the runner still has to do for it.
class Kel_REQ {
 public:
  Kel_REQ() = default;
  virtual ~Kel_REQ();

  void Clear();
  void CopyFrom(const Kel_REQ* other);

  std::uint8_t startPending = 0;
  std::uint8_t first = 0;
  std::uint8_t measure = 0;
  std::uint8_t readPending = 0;
  std::uint8_t simple = 0;
};

class Kel_MS {
 public:
  // Display pages the operator steps ask for.
  static constexpr std::int16_t kOperatorPage = 24;
  static constexpr std::int16_t kMeasuredPage = 13;
  static constexpr std::int16_t kStateCell = 2;
  static constexpr std::int16_t kAnnounceCell = 4;
  static constexpr std::int16_t kMessageCell = 5;
  static constexpr std::int16_t kMessageLine = 50;
  static constexpr const char* kMessageFile = "Message.TXT";
  static constexpr DWORD kPollPause = 10;
  static constexpr DWORD kBaseWait = 300;

  Kel_MS();
  Kel_MS(const Kel_MS&) = delete;
  Kel_MS& operator=(const Kel_MS&) = delete;
  virtual ~Kel_MS();

  bool Init();
  void SetHost(Kel_MS_HOST* host) { m_host = host; }

  virtual std::int16_t ShowMessage();
  virtual std::int16_t PollReady();
  virtual std::int16_t StartPoint();
  virtual std::int16_t AfterStart();
  virtual bool SelectNext(Kel_PZO_MS* list);
  virtual std::int16_t PrepareRequest();
  virtual std::int16_t RunSimple();
  virtual std::int16_t Announce();
  virtual std::int16_t Measure();
  virtual std::int16_t SimpleCheck();
  virtual std::int16_t SimpleFinish();
  virtual std::int16_t TriggerMeasurement();
  virtual std::int16_t WaitMeasured();
  virtual std::int16_t ReadResult();
  virtual std::int16_t FinishPoint();
  virtual std::int16_t EvaluatePoint();

  std::int16_t Run();
  std::int16_t Step();
  std::int16_t MapStatus(std::int16_t status);
  void ResetSubState() { m_subState.store(1); }
  void KeepPrevious();
  void Reset();

  // The point to run next, from `list`: the runner forgets it when the list's points are
  // derived anew.
  void SetCurrent(Kel_PZO_MS* list, Kel_PZE_MS* point);
  // The current point, or null when there is none or its list was derived anew since; safe
  // from any thread.
  Kel_PZE_MS* Current() const;
  Kel_PZE_MS* Previous() const;

  // Safe to read from any thread.
  std::int16_t State() const { return m_state.load(); }
  std::int16_t SubState() const { return m_subState.load(); }
  bool HadPoint() const { return m_hadPoint.load() != 0; }
  const Kel_REQ& Request() const { return m_request; }
  const Kel_REQ& PreviousRequest() const { return m_previousRequest; }
  // The runner-driven loop of the test run issues the starts and finishes itself.
  Kel_REQ& Request() { return m_request; }
  Kel_REQ& PreviousRequest() { return m_previousRequest; }
  // Back to the first state, as the test run does between its steps.
  void RestartState() { SetState(1); }
  Kel_UHR_SAND& SandGlass() { return m_sandGlass; }

 protected:
  void SetState(std::int16_t state) { m_state.store(state); }
  void SetSubState(std::int16_t state) { m_subState.store(state); }
  // The next state with the sub-state reset.
  void Advance(std::int16_t state) {
    SetState(state);
    ResetSubState();
  }
  Kel_MS_HOST& Host();
  Kel_PZE_DSE* CurrentStep();
  // The operator text: line `line` of the message file, else the step's text, with "#t"
  // the step's text and "#1" the sand glass's seconds.
  void OperatorText(std::int16_t line, Kel_BLC* text);

 private:
  bool Stale() const;

  Kel_UHR_SAND m_sandGlass;
  std::atomic<Kel_PZE_MS*> m_current{nullptr};
  std::atomic<Kel_PZE_MS*> m_previous{nullptr};
  Kel_REQ m_previousRequest;
  Kel_REQ m_request;
  std::atomic<std::int16_t> m_state{0};
  std::atomic<std::int16_t> m_subState{0};
  std::atomic<std::uint8_t> m_hadPoint{0};
  // The list the points came from and its generation when they were taken.
  std::atomic<Kel_PZO_MS*> m_list{nullptr};
  std::atomic<std::uint32_t> m_generation{0};
  Kel_MS_HOST* m_host = nullptr;
};

#endif
