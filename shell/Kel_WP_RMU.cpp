/*
 * Puts up a bar of up to ten key buttons with a text at its left, filled from one record, and
 * turns clicks into key commands. The record is split into bar text and labels, each button works
 * out its width in cells, and LayoutButtons shares the bar's columns among the text and the
 * visible buttons. That layout needs measured fonts and runs from Move and SetKeyMask, not when a
 * label changes. Clicks climb from button to bar to the bar's parent, which receives
 * KEY_BUTTON_BASE plus the key number.
 */
#include "shell/Kel_WP_RMU.h"

#include <algorithm>

#include "base/Kel_BLC.h"

namespace {

void DrawLabel(Kel_DC& dc, const std::string& text, std::int32_t count, std::int32_t x,
               std::int32_t y) {
  Kel_BLC_STR block(text.c_str());
  dc.TextAtPixel(&block, count, x, y);
}

}  // namespace

// Key button.

HWND Kel_WP_FT::CreateWindow(HWND parent) {
  HWND hwnd = CreatePaneWindow(parent, "KORVAT_WP_FT_WIN", WS_CHILD | WS_VISIBLE | WS_BORDER, 1);
  SetClassBrush(hwnd, 15);
  return hwnd;
}

// The width is in cells: the characters plus 3, one more for key 10 and one more for a label
// without '&'. Key 1 with "Help" gives 4 + 3 + 1 = 8.
bool Kel_WP_FT::SetLabel(std::int16_t key, std::string_view label) {
  m_label.assign(label);
  m_key = key;
  int width = static_cast<int>(m_label.size()) + 3;
  if (key > 9) {
    ++width;
  }
  if (m_label.find('&') == std::string::npos) {
    ++width;
  }
  m_labelWidth = static_cast<std::int16_t>(width);
  return true;
}

// The flag does more than the window's visibility: the bar counts a hidden button as width 0, so
// the next layout closes its gap.
void Kel_WP_FT::SetHidden(bool hidden) {
  m_hidden = hidden;
  ShowWindow(m_hwnd, hidden ? SW_HIDE : SW_SHOW);
}

bool Kel_WP_FT::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
    HWND bar = GetParent(hwnd);
    if (bar) {
      SendMessageA(bar, WMU_COMMAND, static_cast<WPARAM>(m_key), reinterpret_cast<LPARAM>(hwnd));
    }
    return true;
  }
  return DefaultHandling(hwnd, msg, wParam, lParam);
}

void Kel_WP_FT::Paint() {
  if (m_hidden) {
    return;
  }
  int height = m_height;
  if (height < 2) {
    height = m_surface.CellWidth() * 3 / 2;
  }
  const int cell = m_surface.CellWidth();
  m_surface.SelectFont(5);
  m_surface.SetColors(0, 15);
  m_surface.Transparent();
  int prefix = 1;
  const int y = (height - m_surface.LineHeight()) / 2;
  const int x = cell / 2;
  const int cells = cell > 0 ? m_width / cell : 0;
  // The key prefix is drawn when the button is at most one cell narrower than its label width: at
  // a width of 8 it shows in 7 cells and goes in 6, and the label then starts at cell 1, not 3.
  if (m_width == 0 || cells - m_labelWidth >= -1) {
    std::string key = "F";
    key += std::to_string(m_key);
    key += ':';
    DrawLabel(m_surface, key, static_cast<std::int32_t>(key.size()), x, y);
    prefix = 3;
  }
  m_surface.SelectFont(8);
  m_surface.SetColors(0, 15);
  DrawLabel(m_surface, m_label, static_cast<std::int32_t>(m_label.size()), prefix * cell, y);
  m_surface.SelectFont(0);
}

// Key bar.

Kel_WP_RMU::~Kel_WP_RMU() {
  for (auto& button : m_buttons) {
    delete button;
    button = nullptr;
  }
}

HWND Kel_WP_RMU::CreateWindow(HWND parent) {
  HWND hwnd = CreatePaneWindow(parent, "KORVAT_WP_RMU_WIN", WS_CHILD | WS_VISIBLE, 1);
  SetClassBrush(hwnd, 7);
  return hwnd;
}

// Cuts the record at its first ';' and walks it from '$' to '$'. "$FT Main$F1 Help$F0End;x" gives
// the text "Main" in style 0, "Help" in slot 1 and "End" in slot 0; one blank after the code is
// skipped. Text and style are reset first, but a button the record does not name keeps its label.
bool Kel_WP_RMU::SetFromRecord(std::string_view record) {
  const std::size_t semi = record.find(';');
  if (semi != std::string_view::npos) {
    record = record.substr(0, semi);
  }
  m_text.clear();
  m_style = 0;
  std::size_t i = 0;
  const std::size_t n = record.size();
  while (i < n) {
    if (record[i] != '$') {
      ++i;
      continue;
    }
    // Every look past the '$' stays inside the record.
    if (i + 1 >= n || record[i + 1] != 'F') {
      i += 2;
      continue;
    }
    if (i + 2 >= n) {
      break;
    }
    const char c = record[i + 2];
    std::size_t start = i + 3;
    if (start < n && record[start] == ' ') {
      ++start;
    }
    std::size_t end = record.find('$', start);
    if (end == std::string_view::npos) {
      end = n;
    }
    const std::string_view item =
        start < end ? record.substr(start, end - start) : std::string_view();
    if (c == 'T' || c == 'D' || c == 'E') {
      m_style = c == 'T' ? 0 : (c == 'D' ? 1 : 2);
      m_text.assign(item);
    } else if (c >= '0' && c <= '9') {
      SetButton(c - '0', item);
    }
    // The end is at least i + 3 here, so the loop moves on even for an empty item.
    i = end;
  }
  return true;
}

// Slot 0 is F10, and a slot above 9 lands there too. Without a bar window the button just keeps
// its label and gets its own window on a later call for the slot; if that attach fails, the slot
// is emptied.
bool Kel_WP_RMU::SetButton(int slot, std::string_view label) {
  if (slot < 0) {
    return false;
  }
  if (slot > 9) {
    slot = 0;
  }
  Kel_WP_FT*& button = m_buttons[slot];
  if (!button) {
    button = new Kel_WP_FT();
  }
  if (!button->Hwnd() && m_hwnd && !button->Attach(m_hwnd)) {
    delete button;
    button = nullptr;
    return false;
  }
  return button->SetLabel(static_cast<std::int16_t>(slot == 0 ? 10 : slot), label);
}

void Kel_WP_RMU::DropButton(int slot) {
  if (slot >= 0 && slot <= 9) {
    delete m_buttons[slot];
    m_buttons[slot] = nullptr;
  }
}

// A cap of 0 or less means no limit, which the first pass of LayoutButtons uses.
std::int16_t Kel_WP_RMU::LabelWidth(int slot, int cap) const {
  const Kel_WP_FT* button = Button(slot);
  if (!button || button->Hidden()) {
    return 0;
  }
  const std::int16_t width = button->LabelWidth();
  if (cap > 0 && cap < width) {
    return static_cast<std::int16_t>(cap);
  }
  return width;
}

int Kel_WP_RMU::TotalLabelWidth(int cap) const {
  int sum = 0;
  for (int slot = 0; slot < 10; ++slot) {
    const int w = LabelWidth(slot, cap);
    if (w > 0) {
      sum += w;
    }
  }
  return sum;
}

void Kel_WP_RMU::SetKeyMask(std::uint16_t mask) {
  m_mask = mask;
  // Bit n hides slot n, bit 0 being F10: a mask of 0x0006 hides F1 and F2. Only buttons that exist
  // now are touched.
  for (int slot = 0; slot < 10; ++slot) {
    if (m_buttons[slot]) {
      m_buttons[slot]->SetHidden((mask >> slot) & 1U);
    }
  }
  RECT rc{};
  if (m_hwnd && GetClientRect(m_hwnd, &rc)) {
    LayoutButtons(rc.right - rc.left, m_barHeight);
  }
  Repaint(true);
}

bool Kel_WP_RMU::Move(int x, int y, int width, int height) {
  if (height > 1) {
    m_barHeight = static_cast<std::int16_t>(height);
  }
  if (MoveWindow(m_hwnd, x, y, width, m_barHeight, TRUE)) {
    m_height = m_barHeight;
    m_width = width;
  }
  LayoutButtons(width, m_barHeight);
  return true;
}

void Kel_WP_RMU::LayoutButtons(int width, int height) {
  const int cell = m_surface.CellWidth();
  const int line = m_surface.LineHeight();
  // Before the fonts are measured there is no cell to lay out in.
  if (cell <= 0) {
    return;
  }
  int buttonHeight = line * 12 / 10;
  if (height * 8 / 10 > buttonHeight) {
    buttonHeight = height * 8 / 10;
  }
  const int top = (height - buttonHeight) / 2;
  int sum = 0;
  int count = 0;
  int smallest = 0;
  int largest = 0;
  for (int slot = 0; slot < 10; ++slot) {
    const int w = LabelWidth(slot, 0);
    sum += w;
    if (w > 0) {
      smallest = count == 0 ? w : std::min(smallest, w);
      largest = std::max(largest, w);
      ++count;
    }
  }
  if (count == 0) {
    return;
  }
  const int columns = width / cell;
  int textWidth = static_cast<int>(m_text.size());
  const int spare = columns - textWidth - sum - 1;
  int cap = 0;
  int gap = 0;
  int extra = 0;
  if (spare < 0) {
    if (textWidth > 5) {
      // The text gives way before the buttons do, but keeps at least 5 cells.
      textWidth = std::max(columns - sum, 5);
    }
    const int room = columns - textWidth - 1;
    // If even the smallest labels would about fill the room, it is split evenly. Otherwise only
    // the wide ones are cut: 40 columns, a text of 10 and buttons of 8, 8 and 20 leave the text 5
    // and a room of 34; a cap of 19 totals 35, and 18 totals 34 and fits.
    if (count * smallest + 2 * count - 2 >= room) {
      cap = room / count;
    } else {
      cap = largest - 1;
      while (cap > 0 && TotalLabelWidth(cap) > room) {
        cap = cap - 1 - (TotalLabelWidth(cap) - room) / count;
      }
    }
    // LabelWidth would take a cap of 0 as no limit and give the full widths back.
    if (cap < 1) {
      // No room at all: the narrowest possible buttons, clipped below.
      cap = 1;
    }
  }
  // With 80 columns, a text of 10 and five buttons of 8, 29 cells are spare. Each button's share
  // is 5: one cell widens it and 4 become the gap, so the first starts at cell 15 and the last
  // ends at 76.
  if (spare > count) {
    gap = spare / count;
    if (gap > 1) {
      extra = 1;
      gap -= 1;
    }
    gap = std::min(gap, 5);
  }
  int x = textWidth + gap + 1;
  for (int slot = 0; slot < 10; ++slot) {
    int w = LabelWidth(slot, cap);
    if (w <= 0) {
      continue;
    }
    w += extra;
    // Buttons stay inside the bar; one that starts beyond its end gets no room.
    const int left = x * cell;
    const int right = std::min((x + w) * cell, width);
    m_buttons[slot]->Move(left, top, std::max(right - left, 0), buttonHeight);
    x += w + gap;
  }
  m_textWidth = static_cast<std::int16_t>(textWidth);
}

void Kel_WP_RMU::Paint() {
  if (m_text.empty()) {
    return;
  }
  m_surface.Transparent();
  switch (m_style) {
    case 1:
      m_surface.SelectFont(8);
      m_surface.SetColors(1, 7);
      break;
    case 2:
      m_surface.SelectFont(10);
      m_surface.SetColors(4, 7);
      break;
    default:
      m_surface.SelectFont(7);
      m_surface.SetColors(0, 7);
      break;
  }
  // The text may have been replaced since the last layout, so both lengths limit the count.
  const int count = std::min<int>(m_textWidth, static_cast<int>(m_text.size()));
  DrawLabel(m_surface, m_text, count, m_surface.CellWidth(),
            (m_barHeight - m_surface.LineHeight()) / 2);
  m_surface.SelectFont(0);
}

bool Kel_WP_RMU::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WMU_COMMAND: {
      HWND parent = GetParent(hwnd);
      if (parent) {
        SendMessageA(parent, WMU_COMMAND, KEY_BUTTON_BASE + wParam, reinterpret_cast<LPARAM>(hwnd));
      }
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      HWND parent = GetParent(hwnd);
      if (parent) {
        // A click beside the buttons reports key number 0, which no button sends, as slot 0 has
        // key 10.
        SendMessageA(parent, WMU_COMMAND, KEY_BUTTON_BASE, reinterpret_cast<LPARAM>(hwnd));
      }
      return true;
    }
    default:
      return DefaultHandling(hwnd, msg, wParam, lParam);
  }
}
