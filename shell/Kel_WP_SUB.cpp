// Sub-window, popup display and topmost window: their windows, the display's lines and its
// remembered place.
#include "shell/Kel_WP_SUB.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"
#include "model/Kel_BOX.h"
#include "shell/Kel_WP_MSK.h"

namespace {

constexpr DWORD kSubStyle = 0x50CC0000;  // child, visible, caption, system menu, sizing frame
constexpr int kInside = 10;              // a remembered place keeps this much inside the parent

}  // namespace

Kel_WP_SUB::~Kel_WP_SUB() = default;

HWND Kel_WP_SUB::CreateWindow(HWND parent) {
  HWND hwnd = CreatePaneWindow(parent, "KORVAT_WP_WIN", kSubStyle, 1, WS_EX_PALETTEWINDOW);
  if (hwnd != nullptr) {
    AppendMenuA(GetSystemMenu(hwnd, FALSE), MF_STRING, kOkItem, "OK");
  }
  return hwnd;
}

// Choosing OK becomes a WMU_COMMAND to the window itself, so it takes the same path as a click in
// the key bar, through a derived class's override if there is one.
bool Kel_WP_SUB::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SYSCOMMAND && wParam == kOkItem) {
    // The "OK" of the system menu stands for the key that confirms.
    SendMessageA(hwnd, WMU_COMMAND, KEY_F2, 0);
    return true;
  }
  return Kel_WP_MODU::HandleMessage(hwnd, msg, wParam, lParam);
}

void Kel_WP_SUB::FitToForm(Kel_MSK* form, std::int16_t column, std::int16_t row) {
  if (form == nullptr || m_hwnd == nullptr) {
    return;
  }
  RECT extent{};
  form->GetExtent(&extent);  // an empty form has no extent: the minimum grid
  // One is added to the extent or to the minimum: a right edge of 30 gives 31 columns, and an
  // empty form gets 21 by 4.
  const std::int32_t columns = (extent.right < 20 ? 20 : extent.right) + 1;
  const std::int32_t rows = (extent.bottom < 3 ? 3 : extent.bottom) + 1;
  m_surface.SetCells(static_cast<std::int16_t>(columns), rows);
  if (Body() != nullptr) {
    Body()->Surface().SetCells(static_cast<std::int16_t>(columns), rows);
  }
  std::int32_t x = column;
  std::int32_t y = row;
  m_surface.CellToPixel(x, y, false);
  int width = m_surface.ColsToPixels(columns + 2);
  int height = m_surface.RowsToPixels(rows + 2);
  // 0 means nothing is remembered, for each axis on its own; otherwise the stored pixels replace
  // the position worked out from the cells.
  if (m_rememberedX != 0) {
    x = m_rememberedX;
  }
  if (m_rememberedY != 0) {
    y = m_rememberedY;
  }
  RECT parent{};
  if (HWND p = GetParent(m_hwnd); p != nullptr && GetClientRect(p, &parent)) {
    // A window that is too wide is cut to end one cell before the parent's right edge: a parent of
    // 640, x at 400 and a cell of 8 leave 232. At the bottom five lines are left.
    if (x + width > parent.right) {
      width = parent.right - x - m_surface.CellWidth();
    }
    if (y + height > parent.bottom) {
      height = parent.bottom - y - 5 * m_surface.LineHeight();
    }
  }
  MoveWindow(m_hwnd, x, y, width, height, TRUE);
  // The frame and caption come on top of the wanted client area.
  RECT client{};
  GetClientRect(m_hwnd, &client);
  // The first move only serves to measure; what frame, caption and key bar take is then added. A
  // wanted height of 200 with a client area of 170 and a bar of 26 leaves 144, so the window gets
  // 2 * 200 - 144 = 256.
  const int clientHeight = client.bottom - (KeyBar() != nullptr ? KeyBarHeight() : 0);
  if (clientHeight < height) {
    height = 2 * height - clientHeight;
  }
  if (client.right < width) {
    width = 2 * width - client.right;
  }
  Move(x, y, width, height);
}

// ---- popup display

Kel_WP_DSP::~Kel_WP_DSP() = default;

HWND Kel_WP_DSP::CreateWindow(HWND parent) {
  return Kel_WP_SUB::CreateWindow(parent);
}

void Kel_WP_DSP::Title(const char* text) {
  std::strncpy(m_lastTitle, text, sizeof m_lastTitle - 1);
  // strncpy writes no terminator when the text fills all 81 characters. The window itself gets the
  // whole text.
  m_lastTitle[sizeof m_lastTitle - 1] = 0;
  SetTitle(text);
}

void Kel_WP_DSP::ClearForm() {
  // The cast gives null without a body or with another kind of pane, and then there is no editor
  // to release.
  if (auto* pane = dynamic_cast<Kel_WP_MSK*>(Body())) {
    pane->ReleaseField();
  }
  m_form.Clear();
}

// Splits at each ';', so there is at least a title, even if empty. "Note;Hint;a;b" sets the title
// "Note", the heading "Hint" at row 2 and the lines "a" and "b" at rows 5 and 6; in "Note;;a" the
// heading is skipped and "a" takes row 2. The form is cleared before the text is read, so the text
// must not belong to one of its boxes.
void Kel_WP_DSP::ShowLines(const char* text) {
  if (text == nullptr) {
    return;
  }
  ClearForm();
  std::vector<std::string> parts;
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == ';' || *p == 0) {
      parts.emplace_back(start, static_cast<std::size_t>(p - start));
      if (*p == 0) {
        break;
      }
      start = p + 1;
    }
  }
  Title(parts[0].c_str());
  std::int32_t r = 2;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // Rows stay within the 16-bit rows of the form; a longer text is cut there.
    if (r > 32767) {
      break;
    }
    const auto row = static_cast<std::int16_t>(r);
    if (i == 1) {
      if (parts[1].size() > 1) {
        m_form.AddTextBox(parts[1].c_str(), 2, row, 6, 1, 14);
        r += 3;
      }
      continue;
    }
    m_form.AddValueBox(parts[i].c_str(), 2, row, 36, 1, 7);
    r += 1;
  }
}

// With a record of 0 or below, file is itself the text to show. A record that cannot be read
// leaves the display as it was.
void Kel_WP_DSP::ShowText(const char* file, std::int16_t record) {
  if (file == nullptr) {
    return;
  }
  if (record <= 0) {
    ShowLines(file);
    return;
  }
  Kel_BLC_STR text(256);
  if (g_Cfg.GetText(file, record, &text)) {
    ShowLines(text.Text());
  }
}

void Kel_WP_DSP::ShowTextOf(const Kel_BLC* file, std::int16_t record) {
  if (file == nullptr) {
    return;
  }
  Kel_BLC_STR name;
  // The text is used as a C string below, so a copy is terminated and the caller's block stays
  // unchanged.
  name.Assign(file);
  name.Terminate();
  if (record > 0) {
    Kel_BLC_STR text(256);
    if (g_Cfg.GetText(name.Text(), record, &text)) {
      ShowLines(text.Text());
    }
    return;
  }
  ShowLines(name.Text());
}

namespace {

// A title record cut before its first ';'; `cut` tells whether it held one.
bool TitleRecord(const char* file, std::int16_t record, Kel_BLC* out, bool& cut) {
  if (file == nullptr || !g_Cfg.GetText(file, record, out)) {
    return false;
  }
  out->SetPos(0);
  cut = out->FindChar(';');
  if (cut) {
    out->Truncate(out->Pos());
  }
  out->Terminate();
  return true;
}

}  // namespace

void Kel_WP_DSP::SetTitleFromText(const char* file, std::int16_t record) {
  Kel_BLC_STR text(256);
  bool cut = false;
  if (TitleRecord(file, record, &text, cut)) {
    Title(text.Text());
  }
}

void Kel_WP_DSP::SetTitleWithNumber(const char* file, std::int16_t record, std::int32_t number,
                                    std::int16_t width, char terminator) {
  Kel_BLC_STR text(256);
  bool cut = false;
  if (!TitleRecord(file, record, &text, cut)) {
    return;
  }
  // Only a record that held a ';' gets its number; one without is shown as it stands, "#1"
  // included.
  if (cut) {
    text.SetPos(0);  // the search starts at the position
    text.ReplaceByIntC("#1", number, width, static_cast<unsigned char>(terminator), ' ');
    text.Terminate();
  }
  Title(text.Text());
}

bool Kel_WP_DSP::RememberedFrom(const RECT& display, const RECT& parent, std::int16_t& x,
                                std::int16_t& y) {
  // Counted from the parent's top left corner, less one: a display at 151 in a parent at 100 gives
  // 50.
  const long rx = display.left - parent.left - 1;
  const long ry = display.top - parent.top - 1;
  if (rx >= 0 && ry >= 0 && display.right <= parent.right - kInside &&
      display.bottom <= parent.bottom - kInside && rx <= 32767 && ry <= 32767) {
    x = static_cast<std::int16_t>(rx);
    y = static_cast<std::int16_t>(ry);
    return true;
  }
  // A display partly outside the parent also wipes the old place, and FitToForm goes back to its
  // column and row.
  x = y = 0;
  return false;
}

void Kel_WP_DSP::RememberPosition() {
  HWND parent = m_hwnd ? GetParent(m_hwnd) : nullptr;
  RECT display{};
  RECT outer{};
  if (parent == nullptr || !GetWindowRect(m_hwnd, &display) || !GetWindowRect(parent, &outer)) {
    return;
  }
  RememberedFrom(display, outer, m_rememberedX, m_rememberedY);
}

// Keys and commands are passed to the parent, so the page beneath reacts to them. Close and OK
// only hide the window, which lets the popup slot show the same display again.
bool Kel_WP_DSP::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      DefaultHandling(hwnd, msg, wParam, lParam);
      return false;
    case WM_MOVE:
      RememberPosition();
      return true;
    case WM_SIZE:
      LayoutChildren();
      return true;
    case WM_PAINT:
      return DefaultHandling(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
    case WM_COMMAND:
    case WMU_FIELD_KEY:
    case WMU_COMMAND:
      SendToParent(hwnd, msg, wParam, lParam);
      return true;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked off. kOkItem
      // is 2 and would become 0 that way, so it is compared whole.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        Hide();
        return true;
      }
      if (wParam == kOkItem) {
        Hide();
        return true;
      }
      return false;
    default:
      return false;
  }
}

// ---- topmost window

Kel_WP_EXT::~Kel_WP_EXT() = default;

HWND Kel_WP_EXT::CreateWindow(HWND) {
  // Unowned and above every window, whatever parent is given.
  EnsurePaneClass("KORVAT_WP_WIN");
  // The sub-window's CreateWindow is not called, so this system menu gets no OK item.
  return CreateWindowExA(WS_EX_TOPMOST, "KORVAT_WP_WIN", "", WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                         nullptr, nullptr, nullptr);
}

bool Kel_WP_EXT::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WMU_COMMAND && Body() != nullptr && Body()->Hwnd() != nullptr) {
    // Posted, not sent: the body acts after this message has returned, and receives it as
    // WM_COMMAND.
    PostMessageA(Body()->Hwnd(), WM_COMMAND, wParam, lParam);
    return true;
  }
  return Kel_WP_SUB::HandleMessage(hwnd, msg, wParam, lParam);
}

Kel_WP_NAV::~Kel_WP_NAV() = default;
