#include "shell/Kel_WP_MODU.h"

#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"

namespace {

Kel_WP_MODU::GetMessageFn g_getMessage = &GetMessageA;

enum class Pumped { Message, Quit, Failed };

// One message from the thread's queue, translated and dispatched. A quit request is posted
// again so that every enclosing loop, up to the application's, sees it too.
Pumped PumpOne() {
  MSG msg{};
  const BOOL got = g_getMessage(&msg, nullptr, 0, 0);
  if (got == -1) {
    return Pumped::Failed;
  }
  if (got == 0 || msg.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(msg.wParam));
    return Pumped::Quit;
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return Pumped::Message;
}

}  // namespace

void Kel_WP_MODU::SetMessageSource(GetMessageFn source) {
  g_getMessage = source ? source : &GetMessageA;
}

Kel_WP_MODU::Kel_WP_MODU() {
  SetKeyBarHeight();
}

Kel_WP_MODU::~Kel_WP_MODU() {
  DropBody();
  DropKeyBar();
}

bool Kel_WP_MODU::Reset() {
  Kel_WP::Reset();
  m_body = nullptr;
  m_bodyOwned = false;
  m_keyBar = nullptr;
  SetKeyBarHeight();
  return true;
}

void Kel_WP_MODU::SetKeyBarHeight() {
  const int height = m_surface.LineHeight() * 3 / 2;
  m_keyBarHeight = static_cast<std::int16_t>(height < 8 ? 20 : height);
}

HWND Kel_WP_MODU::GetHwnd() {
  return m_body ? m_body->GetHwnd() : m_hwnd;
}

bool Kel_WP_MODU::IsExitCode(std::int16_t code) const {
  if (code == KEY_EXIT) {
    return true;
  }
  if (!m_keyBar) {
    return false;
  }
  const int tens = code / 10;
  const int digit = code % 10;
  if ((tens != 0 && tens != 5) || digit < 1 || digit > 9) {
    return false;
  }
  return m_keyBar->LabelWidth(digit, 0) != 0;
}

std::int16_t Kel_WP_MODU::RunModal() {
  m_waiting = true;
  m_result = 0;
  if (m_body) {
    m_body->BeginModal();
  }
  while (m_waiting && m_hwnd) {
    const Pumped pumped = PumpOne();
    if (pumped != Pumped::Message) {
      // The application is closing, or the queue is gone: the page ends here.
      m_result = kQuitResult;
      m_waiting = false;
      break;
    }
    Sleep(20);
  }
  if (m_body) {
    m_body->EndModal();
  }
  if (!m_hwnd) {
    m_result = KEY_EXIT;
  }
  m_waiting = false;
  return m_result;
}

bool Kel_WP_MODU::SetBody(Kel_WP_CL* body, bool owned) {
  m_bodyOwned = owned;
  if (!body && owned) {
    body = new Kel_WP_CL();
  }
  m_body = body;
  if (!m_body) {
    return false;
  }
  if (!m_body->Attach(m_hwnd)) {
    return false;
  }
  m_body->SetFocus();
  return true;
}

void Kel_WP_MODU::DropBody() {
  if (m_body) {
    m_body->DestroyWindow();
    Kel_WP_CL* body = m_body;
    const bool owned = m_bodyOwned;
    m_body = nullptr;
    m_bodyOwned = false;
    Sleep(10);
    if (owned) {
      // The body may be running a handler below us (a code it forwarded came back as this
      // drop): its memory goes when that handler has returned.
      Kel_WP::Delete(body);
    }
    return;
  }
  m_bodyOwned = false;
}

void Kel_WP_MODU::DropKeyBar() {
  if (m_keyBar) {
    Kel_WP::Delete(m_keyBar);
    m_keyBar = nullptr;
  }
}

void Kel_WP_MODU::SetKeyMask(std::uint16_t mask) {
  if (m_keyBar) {
    m_keyBar->SetKeyMask(mask);
  }
}

bool Kel_WP_MODU::SetKeyBarRecord(const char* record) {
  DropKeyBar();
  m_keyBar = new Kel_WP_RMU();
  m_keyBar->Attach(m_hwnd);
  if (!record) {
    return false;
  }
  m_keyBar->SetFromRecord(record);
  LayoutChildren();
  return true;
}

bool Kel_WP_MODU::LoadKeyBar(const char* file, std::int16_t record) {
  if (!file) {
    return false;
  }
  return LoadKeyBarFrom(*file ? file : "MENU.TSY", record);
}

bool Kel_WP_MODU::LoadKeyBarFrom(const char* file, std::int16_t record) {
  Kel_BLC_STR text(256);
  const bool read = g_Cfg.GetText(file, record, &text);
  return SetKeyBarRecord(read ? text.Text() : nullptr);
}

bool Kel_WP_MODU::LoadKeyBarAndTitle(const char* file, std::int16_t record) {
  if (!LoadKeyBarFrom(file, record)) {
    return false;
  }
  Kel_BLC_STR text(256);
  if (g_Cfg.GetText(file, static_cast<std::int16_t>(record + 1), &text)) {
    SetTitle(text.Text());
  }
  return true;
}

void Kel_WP_MODU::LayoutChildren() {
  RECT rc{};
  if (!m_hwnd || !GetClientRect(m_hwnd, &rc)) {
    return;
  }
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  int top = 0;
  if (m_keyBar) {
    m_keyBar->Move(0, 0, width, m_keyBarHeight);
    top = m_keyBarHeight;
  }
  if (m_body) {
    m_body->Move(0, top, width, height - top);
  }
}

bool Kel_WP_MODU::Move(int x, int y, int width, int height) {
  const bool moved = MoveWindow(m_hwnd, x, y, width, height, TRUE) != FALSE;
  LayoutChildren();
  return moved;
}

bool Kel_WP_MODU::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      DefaultHandling(hwnd, msg, wParam, lParam);
      return false;
    case WM_SIZE:
      LayoutChildren();
      return false;
    case WM_SETFOCUS:
      if (m_body) {
        m_body->SetFocus();
      }
      return false;
    case WM_KEYDOWN:
    case WMU_FIELD_KEY:
      if (const UINT key = CommandKey(wParam)) {
        SendKeyCode(hwnd, key);
      } else if ((wParam >= VK_F1 && wParam <= VK_F8) || wParam == VK_F11) {
        // The function keys of a body without key handling of its own (the edit control
        // forwards them) become their codes here.
        SendKeyCode(hwnd, static_cast<UINT>(wParam));
      }
      return false;
    case WM_TIMER:
      PostResult(KEY_TIMER);
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (m_body) {
        m_body->SetFocus();
      } else {
        ::SetFocus(hwnd);
      }
      return false;
    case WMU_NOTIFY:
      if (wParam == 1 && m_keyBar) {
        m_keyBar->SetKeyMask(static_cast<std::uint16_t>(lParam & 0xFFFF));
      }
      return false;
    case WMU_RESULT: {
      const auto code = static_cast<std::int16_t>(wParam);
      if (code == CMD_REPAINT) {
        Repaint(true);
      } else {
        m_result = code;
        m_waiting = false;
      }
      return true;
    }
    case WMU_COMMAND:
      break;
    default:
      return false;
  }
  const auto code = static_cast<std::int16_t>(wParam);
  switch (code) {
    case KEY_CLOSE_HELP:
      // The help viewer is not part of this pane; nothing is open to close.
      return true;
    case KEY_F1:
    case KEY_BUTTON_BASE + 1:
      // Context help belongs to the application; the code goes no further.
      return false;
    case KEY_HIT_LABEL:
    case KEY_HIT_VALUE:
    case KEY_HIT_UNIT:
    case 95:
      SendToParent(hwnd, WMU_COMMAND, wParam, lParam);
      return true;
    case 9:
    case KEY_EXIT:
    case KEY_BUTTON_BASE + 9:
    case KEY_BUTTON_BASE + 10:  // the button of key 10 ends a page like F10
      PostResult(KEY_EXIT);
      return true;
    default:
      break;
  }
  if (code >= 1 && code <= 89) {
    m_result = code;
    if (m_waiting) {
      PostResult(code);
    } else {
      SendToParent(hwnd, WMU_COMMAND, wParam, lParam);
    }
    return true;
  }
  return false;
}
