/*
 * Draws a row of numbered text fields and turns mouse presses on it into actions. The pane holds
 * the list, the list finds fields by number, and each field paints itself at its own column. A
 * press runs from the window message through the pixel-to-cell conversion to the list, which asks
 * the installed handler first and the field second. The setters change stored data and request no
 * repaint, so a new text appears with the next paint. Define a field before setting its text,
 * number or colours, because those calls skip a number they do not find.
 */
#include "shell/Kel_WP_SZ.h"

#include <new>

#include "base/Kel_BLC.h"
#include "base/Kel_DC.h"
#include "shell/Kel_FRM.h"

// Fields.

Kel_ELE_SZ::~Kel_ELE_SZ() = default;

// Kind 0 marks the field as undefined, and Draw skips it until Define sets 1. Text, colours and
// cells stay as they were.
void Kel_ELE_SZ::Clear() {
  m_sortKey = 0;
  m_kind = 0;
}

// Passes the whole text, including what follows the ';' that ShownText cuts off. A field without
// text passes an empty string.
void Kel_ELE_SZ::OnClick() {
  g_Frame.ToggleStatusPopup(m_hasText ? m_text.c_str() : "");
}

// Text and font are left alone, so defining a field again keeps what it showed.
void Kel_ELE_SZ::Define(std::int16_t number, std::int16_t sortKey, std::int16_t column,
                        std::int16_t width, std::int16_t background, std::int16_t textColor) {
  m_kind = 1;
  m_number = number;
  m_sortKey = sortKey;
  m_column = column;
  m_width = width;
  SetColors(background, textColor);
}

void Kel_ELE_SZ::SetColors(std::int16_t background, std::int16_t textColor) {
  m_background = background;
  m_textColor = textColor;
}

void Kel_ELE_SZ::SetText(const char* text) {
  if (!text) {
    m_hasText = false;
    m_text.clear();
    return;
  }
  m_hasText = true;
  m_text = text;
}

void Kel_ELE_SZ::SetTextAndFont(const char* text, std::int16_t font) {
  m_font = font;
  SetText(text);
}

std::string Kel_ELE_SZ::ShownText() const {
  const std::size_t width = m_width > 0 ? static_cast<std::size_t>(m_width) : 0;
  std::string shown;
  if (m_hasText) {
    // Without a ';' the search yields npos and substr takes the whole text. With width 5,
    // "AB;more" becomes "AB" and three blanks, and "ABCDEFG" becomes "ABCDE".
    shown = m_text.substr(0, m_text.find(';'));
  }
  shown.resize(width, ' ');
  return shown;
}

void Kel_ELE_SZ::Draw(Kel_DC* surface) const {
  if (!surface || m_kind == 0) {
    return;
  }
  Kel_BLC_STR text(ShownText().c_str());
  surface->SetColors(m_textColor, m_background);
  surface->SelectFont(m_font);
  surface->TextAtCell(&text, m_column, 1);
}

// The list of fields.

Kel_ELO_SZ::~Kel_ELO_SZ() = default;

Kel_ELLI* Kel_ELO_SZ::NewElement() {
  auto* field = new (std::nothrow) Kel_ELE_SZ();
  if (field) {
    field->Clear();
  }
  return field;
}

Kel_ELE_SZ* Kel_ELO_SZ::Field(std::int16_t n) {
  // 0 is no valid field number, because HitTest returns it for a miss.
  return n == 0 ? nullptr : dynamic_cast<Kel_ELE_SZ*>(FindByNumber(n));
}

void Kel_ELO_SZ::DefineField(std::int16_t n, std::int16_t sortKey, std::int16_t column,
                             std::int16_t width, std::int16_t background, std::int16_t textColor) {
  if (n == 0) {
    return;
  }
  if (auto* field = dynamic_cast<Kel_ELE_SZ*>(FindOrAppendNumber(n))) {
    field->Define(n, sortKey, column, width, background, textColor);
  }
}

void Kel_ELO_SZ::SetFieldTextC(std::int16_t n, const char* text) {
  if (Kel_ELE_SZ* field = Field(n)) {
    field->SetText(text);
  }
}

std::string Kel_SZ_NumberText(std::int32_t value, std::int16_t width, char pad) {
  Kel_BLC_STR text(20);
  text.AppendInt(value, width, static_cast<unsigned char>(pad));
  // The block's bytes as far as they were written; it is not terminated.
  return std::string(reinterpret_cast<const char*>(text.Data()),
                     static_cast<std::size_t>(text.Length()));
}

void Kel_ELO_SZ::SetFieldNumber(std::int16_t n, std::int32_t value, std::int16_t width, char pad) {
  if (Kel_ELE_SZ* field = Field(n)) {
    field->SetText(Kel_SZ_NumberText(value, width, pad).c_str());
  }
}

void Kel_ELO_SZ::SetFieldColors(std::int16_t n, std::int16_t background, std::int16_t textColor) {
  if (Kel_ELE_SZ* field = Field(n)) {
    field->SetColors(background, textColor);
  }
}

void Kel_ELO_SZ::ClearFieldText(std::int16_t n) {
  // Null rather than "" makes Text() return null afterwards.
  SetFieldTextC(n, nullptr);
}

void Kel_ELO_SZ::DrawAll(Kel_DC* surface) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (const auto* field = dynamic_cast<const Kel_ELE_SZ*>(At(i))) {
      field->Draw(surface);
    }
  }
}

// A field at column 10 with width 5 takes columns 10 to 15. If a neighbour starts at 15, the one
// earlier in the list wins. The number is returned whether the handler or the field took the
// click.
std::int16_t Kel_ELO_SZ::HitTest(std::int16_t column, std::int16_t, UINT msg) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    auto* field = dynamic_cast<Kel_ELE_SZ*>(At(i));
    if (!field) {
      continue;
    }
    // The cell after the last one still counts as the field's.
    if (column < field->Column() || column > field->Column() + field->FieldWidth()) {
      continue;
    }
    const auto number = static_cast<std::int16_t>(field->GetNumber());
    if (!m_onClick || !m_onClick(number, msg)) {
      field->OnClick();
    }
    return number;
  }
  return 0;
}

// The pane.

Kel_WP_SZ::~Kel_WP_SZ() = default;

HWND Kel_WP_SZ::CreateWindow(HWND parent) {
  return CreatePaneWindow(parent, "KORVAT_SZ_WIN", WS_CHILD | WS_VISIBLE, 2);
}

void Kel_WP_SZ::Paint() {
  m_fields.DrawAll(&m_surface);
}

std::int16_t Kel_WP_SZ::OnClick(int x, int y, UINT msg) {
  std::int32_t column = x;
  std::int32_t row = y;
  m_surface.PixelsToCells(column, row);
  // The added 1 moves the cell numbers to the fields' scale, which counts from 1.
  return m_fields.HitTest(static_cast<std::int16_t>(column + 1), static_cast<std::int16_t>(row + 1),
                          msg);
}

bool Kel_WP_SZ::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      DefaultHandling(hwnd, msg, wParam, lParam);
      return false;
    case WM_PAINT:
      return DefaultHandling(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
    case WM_COMMAND:
    case WMU_FIELD_KEY:
    case WMU_COMMAND:
      SendToParent(hwnd, msg, wParam, lParam);
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      // The cast keeps the sign of the 16-bit coordinates: 0xFFFF is -1, not 65535.
      OnClick(static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam)),
              msg);
      return true;
    default:
      return false;
  }
}
