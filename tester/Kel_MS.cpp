// The measuring-point runner's two step machines. The full one walks a tester point from
// "ready" to "evaluated"; the simple one announces a step the tester does not measure, waits
// for it and ends. Every tester step is a slot the edition's runner fills.
#include "tester/Kel_MS.h"

#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "tester/Kel_FRM_SEAM.h"
#include "testprog/Kel_PZO_MS.h"

#include <windows.h>

namespace {

// Step kinds of the simple machine.
constexpr std::int16_t kTimedWait = 5;
constexpr std::int16_t kOperatorStart = 6;
constexpr std::int16_t kOperatorOrTester = 7;
constexpr std::int16_t kEditionStep = 15;

Kel_MS_HOST g_fallbackHost;

}  // namespace

Kel_MS_HOST::~Kel_MS_HOST() = default;

std::unique_lock<std::mutex> Kel_MS_HOST::HoldResults() {
  return {};
}

std::int16_t Kel_MS_HOST::CustomAnnounce() {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_MS_HOST::CustomMeasure() {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_MS_HOST::CustomCheck() {
  return ST_NOT_HANDLED;
}

void Kel_MS_HOST::CustomFinish() {}

std::int16_t Kel_MS_HOST::MeasureSequence(bool, bool) {
  return ST_END;
}

void Kel_MS_HOST::ShowMessageText(const Kel_BLC*) {}

void Kel_MS_HOST::HideMessage() {}

void Kel_MS_HOST::SetWantedPage(std::int16_t) {}

std::uint8_t Kel_MS_HOST::RunFlags() {
  return 0;
}

void Kel_MS_HOST::PostResult(std::int16_t) {}

void Kel_MS_HOST::SetStatusValue(std::int16_t, const Kel_BLC*) {}

Kel_REQ::~Kel_REQ() = default;

void Kel_REQ::Clear() {
  startPending = 0;
  first = 0;
  measure = 0;
  readPending = 0;
  simple = 0;
}

void Kel_REQ::CopyFrom(const Kel_REQ* other) {
  if (other == nullptr) {
    return;
  }
  startPending = other->startPending;
  first = other->first;
  measure = other->measure;
  readPending = other->readPending;
  simple = other->simple;
}

Kel_MS::Kel_MS() = default;

Kel_MS::~Kel_MS() = default;

bool Kel_MS::Init() {
  return true;
}

Kel_MS_HOST& Kel_MS::Host() {
  return m_host != nullptr ? *m_host : g_fallbackHost;
}

// True once the held list has derived its points anew, when the pointers kept here must not be
// used. With no list nothing counts as stale. The list is read through its pointer, so it must
// stay alive until Reset drops it or SetCurrent replaces it.
bool Kel_MS::Stale() const {
  const Kel_PZO_MS* list = m_list.load();
  return list != nullptr && list->Generation() != m_generation.load();
}

// Reading never changes the runner: the interface may ask while the worker runs it.
Kel_PZE_MS* Kel_MS::Current() const {
  return Stale() ? nullptr : m_current.load();
}

Kel_PZE_MS* Kel_MS::Previous() const {
  return Stale() ? nullptr : m_previous.load();
}

void Kel_MS::SetCurrent(Kel_PZO_MS* list, Kel_PZE_MS* point) {
  // Tested before the generation below is taken over; afterwards an old previous point would pass
  // as fresh.
  if (list != m_list.load() || Stale()) {
    // Points of another list, or of this one before it was derived anew: none is kept.
    m_previous.store(nullptr);
    m_previousRequest.Clear();
  }
  m_list.store(list);
  m_generation.store(list != nullptr ? list->Generation() : 0);
  m_current.store(point);
}

Kel_PZE_DSE* Kel_MS::CurrentStep() {
  Kel_PZE_MS* point = Current();
  return point != nullptr ? point->step.Row() : nullptr;
}

// Has to run before SelectNext and PrepareRequest, which overwrite the current point and its
// request. A stale current point is kept as null.
void Kel_MS::KeepPrevious() {
  m_previous.store(Current());
  m_previousRequest.CopyFrom(&m_request);
}

void Kel_MS::Reset() {
  m_hadPoint.store(0);
  m_current.store(nullptr);
  m_previous.store(nullptr);
  m_request.Clear();
  m_previousRequest.Clear();
  m_list.store(nullptr);
}

// The search goes on within the list only while a point of that same list is held as current or
// previous; another list, or one derived anew, is searched from its start. When nothing more is
// found the current point becomes null, but a previous point of that list stays.
bool Kel_MS::SelectNext(Kel_PZO_MS* list) {
  if (list == nullptr) {
    m_current.store(nullptr);
    return false;
  }
  if (Stale()) {
    Reset();
  }
  Kel_PZE_MS* point = nullptr;
  bool fromStart = true;
  if (Current() != nullptr || Previous() != nullptr) {
    // Still 0 after the first selection, which is how PrepareRequest knows the first point since
    // Reset; the second selection finds a point held and sets it.
    m_hadPoint.store(1);
    fromStart = m_list.load() != list;
  }
  if (list->SelectNextFrom(fromStart, point)) {
    SetCurrent(list, point);
    return true;
  }
  SetCurrent(list, nullptr);
  return false;
}

// Turns the selected point's step kind into the request that Run follows. The request is emptied
// and the state set to 1 before the tests, so after a refusal Run has nothing to do.
std::int16_t Kel_MS::PrepareRequest() {
  m_request.Clear();
  SetState(1);
  Kel_PZE_MS* point = Current();
  if (point == nullptr) {
    return ST_NOT_HANDLED;
  }
  if (m_hadPoint.load() == 0) {
    m_request.first = 1;
    m_request.startPending = 1;
  }
  const Kel_PZE_DSE* step = point->step.Row();
  if (step == nullptr) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t kind = step->State();
  // Kinds 1 and 9 are measured on the tester; 9 must be caught here, before the range test below
  // takes it as simple. Kind 5 gives a simple request, while kind 2 sets neither flag and Run
  // answers ST_NOT_HANDLED.
  if (kind == 1 || kind == 9) {
    m_request.measure = 1;
    m_request.simple = 0;
    if (m_request.first == 0) {
      m_request.first = (point->pointFlags & Kel_PZE_MS::kFirstOfPosition) != 0 ? 1 : 0;
    }
  } else if (kind < 0 || kind > 4) {
    m_request.measure = 0;
    m_request.simple = 1;
  }
  m_request.startPending = m_request.measure;
  m_request.readPending = m_request.measure;
  point->state = Kel_PZE_MS::kPrepared;
  return ST_DONE;
}

std::int16_t Kel_MS::Run() {
  Kel_GetFrameSeam()->SetStatusNumber(kStateCell, State(), 3, 'M');
  if (Stale()) {
    // The points were derived anew: the one held is gone.
    Reset();
    return ST_NOT_HANDLED;
  }
  if (m_request.measure != 0) {
    return Step();
  }
  if (m_request.simple != 0) {
    return RunSimple();
  }
  return ST_NOT_HANDLED;
}

// Turns a tester slot's answer into the next state. A slot nobody filled answers ST_NOT_HANDLED
// and is passed like a finished one, so from state 2 both lead to 3. Statuses not listed, such as
// ST_CONTINUE or a link error, leave state and sub-state alone, and the next call enters the same
// slot again.
std::int16_t Kel_MS::MapStatus(std::int16_t status) {
  switch (status) {
    case ST_DONE:
    case ST_NOT_HANDLED:
    case ST_END:
      Advance(static_cast<std::int16_t>(State() + 1));
      return ST_REPEAT;
    case ST_BACK:
      Advance(4);
      return ST_CONTINUE;
    case ST_RESTART:
      Advance(1);
      return ST_CONTINUE;
    case ST_STOP:
      // State 8 ends the point at the next call, so a stop from states 1 to 6 skips the evaluation
      // in state 7.
      Advance(8);
      return ST_CONTINUE;
    default:
      return status;
  }
}

std::int16_t Kel_MS::Step() {
  Kel_PZE_MS* point = Current();
  std::int16_t state = State();
  // The state is 0 before the first point and 9 after a read without a point; both begin again at
  // the ready poll.
  if (state < 1 || state > 8) {
    Advance(1);
    state = 1;
  }
  switch (state) {
    case 1:
      return MapStatus(PollReady());
    case 2:
      return MapStatus(StartPoint());
    case 3:
      return MapStatus(AfterStart());
    case 4: {
      const std::int16_t r = TriggerMeasurement();
      // ST_NOT_HANDLED moves the machine on as well but does not mark the point, so one that is
      // only prepared skips the read in state 6.
      if ((r == ST_DONE || r == ST_END) && point != nullptr) {
        point->state = Kel_PZE_MS::kStarted;
        if (point->messageFlag != 0) {
          Host().PostResult(CMD_POINT_STARTED);
          ShowMessage();
        }
      }
      return MapStatus(r);
    }
    case 5:
      return MapStatus(WaitMeasured());
    case 6: {
      if (point == nullptr) {
        m_request.readPending = 0;
        // Out of range: the next call starts over at state 1.
        SetState(9);
        return ST_CONTINUE;
      }
      if (point->state != Kel_PZE_MS::kStarted) {
        Advance(7);
        return ST_CONTINUE;
      }
      const std::int16_t r = ReadResult();
      if (r == ST_DONE || r == ST_END) {
        point->state = Kel_PZE_MS::kRead;
        m_request.readPending = 0;
      }
      return MapStatus(r);
    }
    case 7:
      EvaluatePoint();
      Advance(8);
      return ST_CONTINUE;
    default:
      SetState(ST_END);
      return ST_END;
  }
}

// States 2 to 4 have no work here and just count up, one per call. Only ST_DONE moves states 5 and
// 6 on; any other answer goes to the caller with the state kept, so the next call asks again.
std::int16_t Kel_MS::RunSimple() {
  std::int16_t state = State();
  if (state < 1 || state > 8) {
    Advance(1);
    state = 1;
  }
  switch (state) {
    case 1: {
      const std::int16_t r = Announce();
      if (r == ST_DONE) {
        if (Kel_PZE_MS* point = Current()) {
          point->state = Kel_PZE_MS::kStarted;
        }
        SetState(2);
        return ST_REPEAT;
      }
      if (r == ST_NOT_HANDLED) {
        SetState(2);
        return ST_REPEAT;
      }
      return r;
    }
    case 2:
    case 3:
    case 4:
      SetState(static_cast<std::int16_t>(state + 1));
      return ST_CONTINUE;
    case 5:
    case 6: {
      const std::int16_t r = state == 5 ? Measure() : SimpleCheck();
      if (r == ST_DONE) {
        SetState(static_cast<std::int16_t>(state + 1));
        return ST_CONTINUE;
      }
      return r;
    }
    case 7:
      SimpleFinish();
      Advance(8);
      return ST_CONTINUE;
    default:
      SetState(ST_END);
      return ST_END;
  }
}

void Kel_MS::OperatorText(std::int16_t line, Kel_BLC* text) {
  const Kel_PZE_DSE* step = CurrentStep();
  Kel_BLC_STR own;
  if (step != nullptr && step->Text() != nullptr) {
    own.SetText(step->Text()->Text());
  }
  if (!g_Cfg.GetText(kMessageFile, line, text) || text->Length() == 0) {
    text->SetText(own.Text());
  }
  // Replaced before "#1", so a "#1" inside the step's own text also becomes the seconds.
  text->ReplaceAllC("#t", &own);
  Kel_BLC_STR seconds;
  seconds.AppendInt(m_sandGlass.Duration(), 2, 0);
  text->ReplaceAllC("#1", &seconds);
}

std::int16_t Kel_MS::Announce() {
  const Kel_PZE_DSE* step = CurrentStep();
  if (step == nullptr) {
    return ST_NOT_HANDLED;
  }
  // Higher bits are masked off: 0x45 is taken as kind 5. The kind is also the line number of its
  // text in the message file.
  const std::int16_t kind = static_cast<std::int16_t>(step->State() & 0x3F);
  switch (kind) {
    case kTimedWait:
      // The group word holds the waiting time in seconds.
      m_sandGlass.Set(step->Group());
      // The glass has to be set before OperatorText runs below, as the message takes its seconds
      // from it.
      m_sandGlass.Start();
      break;
    case kOperatorStart:
      Host().SetWantedPage(kOperatorPage);
      break;
    case kOperatorOrTester: {
      const std::uint8_t flags = Host().RunFlags();
      // Of the two low bits, 2 alone leaves only the tester's start, so the operator page is not
      // asked for; 0, 1 and 3 ask for it.
      if (!((flags & 2) != 0 && (flags & 1) == 0)) {
        Host().SetWantedPage(kOperatorPage);
      }
      break;
    }
    case kEditionStep:
      return Host().CustomAnnounce();
    default:
      return ST_NOT_HANDLED;
  }
  Kel_BLC_STR text;
  OperatorText(kind, &text);
  Host().SetStatusValue(kAnnounceCell, &text);
  Host().ShowMessageText(&text);
  return ST_DONE;
}

std::int16_t Kel_MS::ShowMessage() {
  Kel_BLC_STR text;
  OperatorText(kMessageLine, &text);
  Host().SetStatusValue(kMessageCell, &text);
  Host().ShowMessageText(&text);
  return ST_DONE;
}

std::int16_t Kel_MS::Measure() {
  const Kel_PZE_DSE* step = CurrentStep();
  if (step == nullptr) {
    return ST_NOT_HANDLED;
  }
  std::int16_t r = ST_NOT_HANDLED;
  switch (step->State() & 0x0F) {
    case kTimedWait:
      if (m_sandGlass.Expired()) {
        Host().HideMessage();
        return ST_DONE;
      }
      Sleep(kPollPause);
      return ST_REPEAT;
    case kOperatorStart:
      r = Host().MeasureSequence(true, false);
      break;
    case kOperatorOrTester: {
      const std::uint8_t flags = Host().RunFlags();
      // Each bit takes one kind of start away: flags 2 passes false and true, flags 0 allows both.
      r = Host().MeasureSequence((flags & 2) == 0, (flags & 1) == 0);
      break;
    }
    case kEditionStep:
      return Host().CustomMeasure();
    default:
      return ST_NOT_HANDLED;
  }
  if (r == ST_END) {
    Host().SetWantedPage(kMeasuredPage);
    return ST_DONE;
  }
  Sleep(kPollPause);
  return ST_CONTINUE;
}

std::int16_t Kel_MS::SimpleCheck() {
  const Kel_PZE_DSE* step = CurrentStep();
  if (step != nullptr && (step->State() & 0x0F) == kEditionStep) {
    return Host().CustomCheck();
  }
  return ST_NOT_HANDLED;
}

std::int16_t Kel_MS::SimpleFinish() {
  const Kel_PZE_DSE* step = CurrentStep();
  if (step != nullptr && (step->State() & 0x0F) == kEditionStep) {
    Host().CustomFinish();
  }
  return ST_DONE;
}

std::int16_t Kel_MS::PollReady() {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_MS::StartPoint() {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_MS::AfterStart() {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_MS::TriggerMeasurement() {
  return Current() != nullptr ? ST_DONE : ST_NOT_HANDLED;
}

std::int16_t Kel_MS::WaitMeasured() {
  if (Current() == nullptr) {
    return ST_NOT_HANDLED;
  }
  // A fixed 300 ms takes the place of a busy poll and blocks the calling thread; an edition with
  // hardware overrides this slot.
  Sleep(kBaseWait);
  return ST_DONE;
}

std::int16_t Kel_MS::ReadResult() {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_MS::FinishPoint() {
  return ST_NOT_HANDLED;
}

std::int16_t Kel_MS::EvaluatePoint() {
  if (Kel_PZE_MS* point = Current()) {
    // Taken before Evaluate and released at the end of this block, so a save under the same lock
    // cannot catch the results half evaluated.
    const std::unique_lock<std::mutex> hold = Host().HoldResults();
    point->Evaluate();
  }
  return ST_DONE;
}
