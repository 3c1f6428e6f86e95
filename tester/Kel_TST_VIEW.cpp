// The test run on screen, on the interface thread: the key-bar pages of "TEST.TSY" chosen
// from the phase and the pause, error and hold states, the popup with operator messages and
// link errors, the status line, the hold pages of the start wait and the operator's keys.
// Keys never write what the worker owns: they set the run's requests, which the worker
// takes between two of its steps.
#include "tester/Kel_TST_VIEW.h"

#include <string>

#include "base/Kel_Codes.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_SUB.h"
#include "tester/Kel_COM_ZV0.h"
#include "testprog/Kel_PRG.h"

namespace {

constexpr const char* kLinkTextFile = "COM.TSY";
constexpr std::int16_t kLinkStateBase = 40;
constexpr const char* kHelpIndexTopic = "INDEX";

// The key of a function key or of its key-bar button: 1-9, else 0.
std::int16_t FunctionKey(std::int16_t code) {
  if (code >= 1 && code <= 9) {
    return code;
  }
  if (code > KEY_BUTTON_BASE && code <= KEY_BUTTON_BASE + 9) {
    return static_cast<std::int16_t>(code - KEY_BUTTON_BASE);
  }
  return 0;
}

// 9, its button and the end key: the abort of every key mode.
bool IsAbortKey(std::int16_t code) {
  return code == KEY_EXIT || FunctionKey(code) == 9;
}

Kel_WP_DSP* PopupDisplay() {
  return g_Frame.Popup().Display();
}

}  // namespace

Kel_TST_FRAME_UI::~Kel_TST_FRAME_UI() = default;

void Kel_TST_FRAME_UI::SetStatusString(std::int16_t cell, const Kel_BLC* text) {
  g_Frame.SetStatusString(cell, text);
}

void Kel_TST_FRAME_UI::SetStatusNumber(std::int16_t cell, std::int32_t value, std::int16_t width,
                                       char letter) {
  g_Frame.SetStatusNumber(cell, value, width, letter);
}

void Kel_TST_FRAME_UI::PostResult(std::int16_t code) {
  g_Frame.MainPane().PostResult(code);
}

bool Kel_TST_DATA::ShowTestView(std::int16_t) {
  return false;
}

void Kel_TST_DATA::EditGoodCounter() {}

std::int16_t Kel_TST::PageForPhase(std::int16_t phase) {
  if (phase == 1) {
    return 1;
  }
  if (phase == 2) {
    return 2;
  }
  if (phase >= 3 && phase <= 11) {
    return EndRequested() ? 4 : 3;
  }
  return 0;
}

void Kel_TST::SetPage() {
  const std::int16_t base = PageForPhase(Phase());
  const bool paused = Paused();
  const bool error = ErrorActive();
  std::int16_t page = 0;
  if (paused && error) {
    page = 20;
  } else if (error) {
    page = static_cast<std::int16_t>(base + 30);
  } else if (paused) {
    page = static_cast<std::int16_t>(base + 20);
  } else if (HoldPage() != 0) {
    page = HoldPage();
  } else if (StepPage() != 0) {
    // An operator step of the runner shows its own page until its phase changes.
    page = StepPage();
  } else {
    page = static_cast<std::int16_t>(base + 10);
  }
  m_wantedPage.store(page);
}

void Kel_TST::ShowPage() {
  const std::int16_t wanted = WantedPage();
  if (wanted == ShownPage()) {
    return;
  }
  m_shownPage.store(wanted);
  g_Frame.MainPane().LoadKeyBar(kTstTextFile, wanted);
  g_Frame.Layout();
  RequestRefresh();
  if (HoldWait()) {
    Data().ShowTestView(kViewResult);
    m_resultViewShown.store(1);
    m_linkPopupShown.store(0);
  } else if ((RunFlags() & 3) == 2) {
    // Only the tester starts a piece: bit 2 marks key 2, the operator's start, as not offered.
    g_Frame.MainPane().SetKeyMask(4);
  }
}

bool Kel_TST::ShowLinkError() {
  Kel_WP_DSP* popup = PopupDisplay();
  if (popup == nullptr) {
    return false;
  }
  switch (ErrorCode()) {
    case ST_DEVICE_ERROR:
      popup->ShowText(kTstHardwareFile, MSG_HW_DEVICE_ERROR);
      return true;
    case ST_LINK_ERROR:
      popup->ShowText(kLinkTextFile, static_cast<std::int16_t>(kLinkStateBase + LinkState()));
      return true;
    default:
      return false;
  }
}

void Kel_TST::TakeWorkerRequests() {
  std::string topic;
  if (TakeHelpTopic(&topic)) {
    g_App.SetPageHelp(kTstHelpFile, topic.c_str());
  }
  if (TakePageRequest()) {
    SetPage();
  }
  // The hold is a state, not an event: a start wait whose posted code went missing (it came
  // while no wait ran) is answered at the next tick all the same.
  if (HoldWait() && HoldRound() != m_holdRoundTaken) {
    ChooseHoldPage();
  }
  const std::uint8_t views = TakeViewRequests();
  if ((views & kViewShowAgain) != 0) {
    m_resultViewShown.store(0);
  }
  if ((views & kViewHide) != 0) {
    m_resultViewShown.store(1);
  }
}

bool Kel_TST::OnTimer() {
  TakeWorkerRequests();
  ShowPage();
  Kel_POPUP& popup = g_Frame.Popup();
  if (ResultReady() && !ResultViewShown()) {
    Data().ShowTestView(kViewResult);
    m_resultViewShown.store(1);
    m_linkPopupShown.store(0);
  } else if (ResultViewShown() && !ResultReady()) {
    popup.HidePopup();
    m_resultViewShown.store(0);
    m_linkPopupShown.store(0);
  }
  if (!TakeRefresh()) {
    return false;
  }
  if (ErrorActive()) {
    if (popup.ShowPopup()) {
      if (ShowLinkError()) {
        m_linkPopupShown.store(1);
        Kel_WP_DSP* display = PopupDisplay();
        display->FitToForm(&display->Form(), 10, 3);
      } else {
        popup.HidePopup();
      }
    }
  } else {
    if (LinkPopupShown()) {
      popup.HidePopup();
      ChangeMessageState(2, 1);
      m_linkPopupShown.store(0);
    }
    const Kel_TST_MESSAGE message = Message();
    if (message.state == 1) {
      if (popup.ShowPopup()) {
        Kel_WP_DSP* display = PopupDisplay();
        display->ShowText(message.text.c_str(), message.record);
        display->FitToForm(&display->Form(), 5, 10);
      }
      ChangeMessageState(1, 2);
    } else if (message.state == 3) {
      popup.HidePopup();
      ChangeMessageState(3, 0);
    }
  }
  // The cells the worker wrote since the last tick, then the line painted anew.
  g_Frame.ApplyPendingStatus();
  if (Kel_WP_SZ* status = g_Frame.StatusPane()) {
    InvalidateRect(status->Hwnd(), nullptr, FALSE);
  }
  return true;
}

void Kel_TST::ShowIndex() {
  g_App.SetPageHelp(kTstHelpFile, kHelpIndexTopic);
  m_paused.store(0);
  // The sub-states, cell 3 and the index text are the worker's: it leaves the error state at
  // its next step.
  RequestLeaveError();
  SetPage();
}

void Kel_TST::PauseRun() {
  m_paused.store(1);
  SetPage();
}

void Kel_TST::ResumeRun() {
  m_paused.store(0);
  SetPage();
}

void Kel_TST::ChooseHoldPage() {
  if (!HoldWait()) {
    return;
  }
  m_holdRoundTaken = HoldRound();
  std::uint8_t result = 0;
  if (Kel_PRG* program = Data().Program()) {
    result = static_cast<std::uint8_t>(program->points.Result().flags);
  }
  const Kel_TMOD& mode = TestMode();
  std::int16_t page = 0;
  if (mode.HoldAfterGood(result)) {
    page = 42;
  } else if (mode.HoldAfterResult(result)) {
    page = 41;
  } else if (mode.HoldOnRepeat() && Data().RepeatFlag()) {
    page = 43;
  }
  m_holdPage.store(page);
  if (page == 0) {
    AnswerHold(ST_NOT_HANDLED);
    return;
  }
  m_wantedPage.store(page);
}

bool Kel_TST::Key(std::int16_t code) {
  HandleKey(code);
  return AbortRequested() || !RunRequested();
}

void Kel_TST::HandleKey(std::int16_t code) {
  if (DispatchKey(code)) {
    SetPage();
  }
}

bool Kel_TST::DispatchKey(std::int16_t code) {
  if (Paused()) {
    return KeyModeA(code);
  }
  if (ErrorActive()) {
    return KeyModeB(code);
  }
  if (HoldWait()) {
    return KeyModeC(code);
  }
  return KeyModeD(code);
}

bool Kel_TST::ChangeMessageState(std::int16_t from, std::int16_t to) {
  std::lock_guard<std::mutex> lock(m_viewLock);
  if (m_message.state != from) {
    return false;
  }
  m_message.state = to;
  return true;
}

std::uint8_t Kel_TST::LinkState() const {
  return m_link != nullptr ? m_link->ConnectState() : 0;
}

bool Kel_TST::PieceStarted() const {
  const std::int16_t phase = Phase();
  return phase >= 3 && phase <= 11;
}

void Kel_TST::RequestAbort() {
  AbortMarks();
  RequestPhase(kPhaseEnded);
  SetEndRequested(true);
}

bool Kel_TST::KeyModeA(std::int16_t code) {
  if (IsAbortKey(code)) {
    RequestAbort();
    ResumeRun();
    return true;
  }
  switch (FunctionKey(code)) {
    case 1:
      if (!ErrorActive()) {
        return false;
      }
      RequestRecover();
      return true;
    case 2:
      ResumeRun();
      return true;
    case 4:
      if (!PieceStarted()) {
        return false;
      }
      RequestPhase(2);
      ResumeRun();
      return true;
    case 8:
      SetEndRequested(true);
      ResumeRun();
      return true;
    default:
      return false;
  }
}

bool Kel_TST::KeyModeB(std::int16_t code) {
  if (IsAbortKey(code)) {
    RequestAbort();
    ShowIndex();
    return true;
  }
  switch (FunctionKey(code)) {
    case 1:
      RequestRecover();
      return true;
    case 2:
      ShowIndex();
      return true;
    case 3:
      PauseRun();
      return true;
    case 4:
      if (!PieceStarted()) {
        return false;
      }
      RequestPhase(2);
      ShowIndex();
      return true;
    case 8:
      SetEndRequested(true);
      ShowIndex();
      return true;
    default:
      return false;
  }
}

bool Kel_TST::KeyModeC(std::int16_t code) {
  if (IsAbortKey(code)) {
    AnswerHold(ST_DONE);
    return true;
  }
  switch (FunctionKey(code)) {
    case 2:
      AnswerHold(ST_DONE);
      return true;
    case 3:
      AnswerHold(ST_BACK);
      return true;
    case 5:
      Data().EditGoodCounter();
      AnswerHold(ST_NO_DATA);
      return true;
    default:
      return false;
  }
}

bool Kel_TST::KeyModeD(std::int16_t code) {
  if (IsAbortKey(code)) {
    if (StartArmed()) {
      AbortMarks();
      RequestPhase(11);
    } else {
      PauseRun();
    }
    return true;
  }
  switch (FunctionKey(code)) {
    case 2:
      if (!StartArmed()) {
        return false;
      }
      PressStartKey();
      return true;
    case 3:
      PauseRun();
      return true;
    case 8:
      if (StartArmed()) {
        RequestPhase(11);
      }
      SetEndRequested(true);
      return true;
    default:
      return false;
  }
}
