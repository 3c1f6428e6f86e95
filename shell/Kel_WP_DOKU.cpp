// The document panes: painting through the report writer, printing, and their keys.
#include "shell/Kel_WP_DOKU.h"

#include "model/Kel_MSK.h"
#include "shell/Kel_DOKU.h"

namespace {

Kel_DocumentHelpFn g_documentHelp = nullptr;

}  // namespace

// Returns the previous function so that a caller can put it back; null switches document help off.
Kel_DocumentHelpFn Kel_SetDocumentHelp(Kel_DocumentHelpFn fn) {
  const Kel_DocumentHelpFn before = g_documentHelp;
  g_documentHelp = fn;
  return before;
}

Kel_WP_DOKU::~Kel_WP_DOKU() {
  // The writer must not draw on this surface once it is gone.
  if (m_writer != nullptr) {
    Kel_DOKU* writer = m_writer;
    // Cleared first, so the pane no longer refers to the writer while the writer forgets it.
    m_writer = nullptr;
    writer->ForgetPane(this);
  }
}

Kel_DOKU& Kel_WP_DOKU::Writer() const {
  return m_writer != nullptr ? *m_writer : g_Doku;
}

// On true a paint has begun, and the caller must finish it with EndPaintRepaint. On false the
// paint cycle is already complete and the caller must not draw.
bool Kel_WP_DOKU::DrawsHere(HWND hwnd) {
  if (Writer().ActiveScreen() == &m_surface) {
    Writer().BeginScreenPaint(hwnd);
    return true;
  }
  // The writer draws elsewhere (the pane had no fonts when the screen began): the page
  // stays empty rather than drawing into another window.
  PAINTSTRUCT ps;
  ::BeginPaint(hwnd, &ps);
  ::EndPaint(hwnd, &ps);
  return false;
}

void Kel_WP_DOKU::PaintPage(HWND hwnd) {
  if (!DrawsHere(hwnd)) {
    return;
  }
  PaintBackground();
  Paint();
  m_surface.EndPaintRepaint(hwnd);
}

// A page, when set, writes the whole document, and the pane's own content and the held text are
// left out.
void Kel_WP_DOKU::Paint() {
  if (m_page != nullptr) {
    m_page->WriteDocument();
    return;
  }
  Kel_WP_CL::Paint();
  Writer().WriteHeldText();
}

// The same Paint serves screen and paper; the writer's current output decides where it lands.
// EndPrint runs even when the dialog did not lead to printing.
void Kel_WP_DOKU::Print() {
  Kel_DOKU& writer = Writer();
  if (writer.PrintWithDialog()) {
    Paint();
  }
  writer.EndPrint();
}

bool Kel_WP_DOKU::HandleCode(HWND hwnd, std::int16_t code, LPARAM lParam) {
  switch (code) {
    case KEY_F1:
    case KEY_BUTTON_BASE + 1:
      if (g_documentHelp != nullptr) {
        g_documentHelp();
      }
      return true;
    case KEY_F2:
    case KEY_BUTTON_BASE + 2:
      Print();
      return true;
    case KEY_F3:
    case KEY_BUTTON_BASE + 3:
      Writer().ToggleScreen();
      return true;
    default:
      // The pane never waits itself: the page above it acts on the code.
      SendToParent(hwnd, WMU_COMMAND, static_cast<WPARAM>(code), lParam);
      return true;
  }
}

bool Kel_WP_DOKU::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      PaintPage(hwnd);
      return true;
    case WM_DESTROY:
      DefaultHandling(hwnd, msg, wParam, lParam);
      return false;
    case WM_KEYDOWN:
    case WMU_FIELD_KEY: {
      const UINT exitKey = CommandKey(wParam);
      if (exitKey != 0) {
        // The key returns to this window as a command, so Escape arrives in HandleCode as 10 and
        // goes on to the parent.
        SendKeyCode(hwnd, exitKey);
      } else if ((wParam >= VK_F1 && wParam <= VK_F8) || wParam == VK_F11) {
        SendKeyCode(hwnd, static_cast<UINT>(wParam));
      }
      // The key also reaches the surface for scrolling. Should the page answer the command with
      // Delete, the pane still exists here, because this handler is counted as running.
      return m_surface.HandleScroll(hwnd, WM_KEYDOWN, wParam, lParam);
    }
    case WM_COMMAND:
    case WMU_COMMAND:
      // The cast keeps the low 16 bits, which in WM_COMMAND hold the control id, and drops the
      // notification code.
      return HandleCode(hwnd, static_cast<std::int16_t>(wParam), lParam);
    default:
      return m_surface.HandleScroll(hwnd, msg, wParam, lParam);
  }
}

Kel_WP_DK::~Kel_WP_DK() = default;

bool Kel_WP_DK::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Caught before the base class, so help, print and screen codes go to the page instead of being
  // carried out here.
  if (msg == WM_COMMAND || msg == WMU_COMMAND) {
    SendToParent(hwnd, msg, wParam, lParam);
    return true;
  }
  return Kel_WP_DOKU::HandleMessage(hwnd, msg, wParam, lParam);
}

void Kel_WP_DK::PaintPage(HWND hwnd) {
  if (!DrawsHere(hwnd)) {
    return;
  }
  PaintBackground();
  // Without a list the page stays empty, but the paint is still ended.
  if (Kel_MSK* list = Writer().DocumentList()) {
    list->DrawAll(&m_surface);
  }
  m_surface.EndPaintRepaint(hwnd);
}
