/*
 * Edits one form field as text in a small child window laid over the field's value. Bind takes the
 * field, LoadField formats its value into m_text, and Place moves the window to the field's cells.
 * Keys and clicks then change m_text and the one-based caret column m_cursor, and what the editor
 * does not use itself goes to the parent pane. Commit checks the text and has the field parse it,
 * while check boxes and options are written at once by ToggleCheck and TakeChoice. LoadField,
 * Place and TypeChar rely on m_fieldWidth, which Bind sets first.
 */
#include "shell/Kel_WP_EDIT.h"

#include "base/Kel_BLC.h"
#include "base/Kel_PWD.h"
#include "base/Kel_BLC_View.h"
#include "base/Kel_MSG.h"
#include "model/Kel_BOX0.h"

namespace {

Kel_WP_EDIT::TextCheck g_textCheck = nullptr;

constexpr std::int16_t kRangeMessageBase = 30;  // + 1 below the minimum, + 2 above the maximum

// Looks at the first byte only, and an empty text gives false. The cast keeps bytes above 127 from
// comparing as negative numbers and passing for blanks.
bool IsBlankOrControl(const std::string& text) {
  return !text.empty() && static_cast<unsigned char>(text[0]) <= 32;
}

Kel_BLC_STR ToBlock(const std::string& text) {
  Kel_BLC_STR block(static_cast<std::int32_t>(text.size()) + 1);
  if (!text.empty()) {
    block.SetText(text.c_str());
  }
  return block;
}

}  // namespace

// One check serves the editors of the whole program. The former one is returned so that a caller
// can put it back; null switches the check off.
Kel_WP_EDIT::TextCheck Kel_WP_EDIT::SetTextCheck(TextCheck check) {
  const TextCheck previous = g_textCheck;
  g_textCheck = check;
  return previous;
}

Kel_WP_EDIT::~Kel_WP_EDIT() {
  ForgetText();
  m_field = nullptr;
}

void Kel_WP_EDIT::ForgetText() {
  // A hidden field holds a password: its text is overwritten before the memory goes.
  if (m_hidden && !m_text.empty()) {
    Kel_PWD::Wipe(m_text.data(), m_text.size());
  }
  m_text.clear();
}

std::int16_t Kel_WP_EDIT::FieldId() const {
  return m_field ? m_field->GetFieldId() : 0;
}

bool Kel_WP_EDIT::CanEdit() const {
  return m_field && m_field->CanTakeFocus(m_focusMode, false);
}

// The field's own test comes first, then the installed check. TypeChar asks with each new
// character and Commit asks again with the whole text, as SetText stores a text without asking.
bool Kel_WP_EDIT::Accepts(const std::string& text) const {
  if (!m_field) {
    return true;
  }
  const Kel_BLC_STR block = ToBlock(text);
  if (!m_field->TakesText(&block)) {
    return false;
  }
  return !g_textCheck || g_textCheck(m_field->GetFieldId(), &block);
}

// A null field keeps the bound one and simply reloads it. The width has to be set before
// LoadField, which aligns numbers by it, and before Place, which sizes the window by it.
void Kel_WP_EDIT::Bind(Kel_BOX0* field, Kel_WP* pane) {
  if (field) {
    m_field = field;
  }
  if (!m_field) {
    return;
  }
  m_fieldWidth = m_field->Format().valueWidth;
  m_text.reserve(m_fieldWidth > 0 ? static_cast<std::size_t>(m_fieldWidth) : 0);
  LoadField();
  Place(pane);
  UpdateCaret();
  Repaint(true);
  // Binding is the moment the editor takes the focus; moving or framing it is not.
  SetFocus();
}

// Text not yet committed is dropped here, so a caller that wants to keep it calls Commit first.
void Kel_WP_EDIT::Release() {
  m_field = nullptr;
  ForgetText();
  m_cursor = 0;
  Hide();
}

// Replaces whatever was typed by the field's stored value, so it also serves to undo a refused
// text.
void Kel_WP_EDIT::LoadField() {
  if (!m_field) {
    return;
  }
  const bool editable = m_field->CanTakeFocus(m_focusMode, true);
  if (editable && m_field->DisplayType() != Kel_BOX0::kShowOptionMark) {
    Show();
  } else {
    Hide();
  }
  Kel_BLC_STR value(m_fieldWidth > 0 ? m_fieldWidth + 1 : 16);
  m_field->FormatValue(&value);
  // Must run before m_hidden takes the new field's setting, because ForgetText decides by the old
  // setting whether the old text has to be overwritten.
  ForgetText();
  m_text = Kel_BLC_String(value);
  m_hidden = m_field->DisplayType() == Kel_BOX0::kShowHidden;
  // The formatted copy of a hidden value is a second place holding the password, so its whole
  // buffer is overwritten too.
  if (m_hidden && value.Data() != nullptr) {
    Kel_PWD::Wipe(value.Data(), static_cast<std::size_t>(value.Capacity()));
  }
  m_cursor = 1;
  // The low five bits give the value type. The four types listed stay left-aligned with the caret
  // in column 1; other types go through the number alignment.
  switch (m_field->Format().typeWord & 0x1F) {
    case 1:
    case 2:
    case 6:
    case 7:
      break;
    default: {
      // Numbers stand right-aligned, ending one column before the field's last one, with
      // the caret on their first character.
      const int n = m_fieldWidth - static_cast<int>(m_text.size());
      // With width 8 and text "123", n is 5: four blanks go in front and the caret lands in column
      // 5, on the 1. A text that fills the field is left as it is.
      if (n > 0) {
        m_text.insert(0, static_cast<std::size_t>(n - 1), ' ');
        m_cursor = static_cast<std::int16_t>(n);
      }
      break;
    }
  }
}

// Field positions count from 1 and ignore scrolling, so 1 and the scroll offset come off before
// the change to pixels. If the surface cannot convert the cell, the window stays where it was.
void Kel_WP_EDIT::Place(Kel_WP* pane) {
  std::int16_t column = 0;
  std::int16_t row = 0;
  if (!m_hwnd || !m_field || !m_field->CursorPos(column, row)) {
    return;
  }
  Kel_DC_BILD& surface = pane ? pane->Surface() : m_surface;
  std::int32_t x = column - 1 - surface.HorizontalOffset();
  std::int32_t y = row - 1 - surface.VerticalOffset();
  if (!surface.CellsToPixels(x, y)) {
    return;
  }
  const int width = surface.ColsToPixels(m_fieldWidth);
  const int height = surface.LineHeight();
  MoveWindow(m_hwnd, x, y + 1, width, height, TRUE);
}

// Options are left out because TakeChoice writes them. The order matters for the rest: acceptance,
// range check, parsing, and only then the message box.
void Kel_WP_EDIT::Commit() {
  if (!CanEdit()) {
    return;
  }
  const std::int16_t type = m_field->DisplayType();
  if (type == Kel_BOX0::kShowOption || type == Kel_BOX0::kShowOptionMark) {
    return;
  }
  if (!Accepts(m_text)) {
    // The owner of the data cannot keep this text; the stored value stays.
    LoadField();
    Repaint(true);
    return;
  }
  Kel_BLC_STR text = ToBlock(m_text);
  // The result 1 means below the minimum and gives message 31, 2 means above the maximum and gives
  // message 32. The field parses the text in either case, and m_text is then taken back from the
  // same block.
  const std::int16_t outside = m_field->CheckRange(&text);
  m_field->ParseValue(&text);
  if (m_hidden && text.Data() != nullptr && outside != 1 && outside != 2) {
    Kel_PWD::Wipe(text.Data(), static_cast<std::size_t>(text.Capacity()));
  }
  if (outside == 1 || outside == 2) {
    m_text = Kel_BLC_String(text);
    Kel_BLC_STR range(64);
    m_field->RangeText(&range);
    // Last: the box runs its own message loop, in which the page may go away.
    Kel_GetMessageSink()->ShowErrorWithText(kSysMessageFile,
                                            static_cast<std::int16_t>(kRangeMessageBase + outside),
                                            Kel_BLC_String(range).c_str());
  }
}

// Reading the value back after a write shows it in the field's own format.
void Kel_WP_EDIT::RefreshParent() {
  LoadField();
  RepaintParent(true);
}

// A text that reads as 0 becomes "1", and other numbers become "0". False tells the mouse handling
// that this is no editable check box, so it tries TakeChoice next.
bool Kel_WP_EDIT::ToggleCheck() {
  if (!CanEdit() || m_field->DisplayType() != Kel_BOX0::kShowBit) {
    return false;
  }
  Kel_BLC_STR current = ToBlock(m_text);
  current.SetPos(0);
  Kel_BLC_STR next(current.ReadInt() == 0 ? "1" : "0");
  m_field->ParseValue(&next);
  RefreshParent();
  return true;
}

bool Kel_WP_EDIT::TakeChoice() {
  if (!CanEdit()) {
    return false;
  }
  const std::int16_t type = m_field->DisplayType();
  if (type != Kel_BOX0::kShowOption && type != Kel_BOX0::kShowOptionMark) {
    return false;
  }
  Kel_BLC_STR text = ToBlock(m_text);
  m_field->ParseValue(&text);
  RefreshParent();
  return true;
}

// Works on copies of text and caret, so a refused character changes neither. A caret beyond the
// last column, as End leaves it in a full field, takes no input.
void Kel_WP_EDIT::TypeChar(unsigned char c) {
  if (m_cursor < 1) {
    m_cursor = 1;
  }
  if (m_cursor > m_fieldWidth) {
    return;
  }
  std::string text = m_text;
  int cursor = m_cursor;
  // With width 5, text "  123" and the caret in column 4, typing x drops one blank and gives "
  // 1x23", with the caret still on the 2.
  if (m_insert && static_cast<int>(text.size()) >= m_fieldWidth && IsBlankOrControl(text)) {
    // A full field makes room at its front for what is inserted.
    text.erase(0, 1);
    --cursor;
  }
  const std::size_t at = static_cast<std::size_t>(cursor > 1 ? cursor - 1 : 0);
  if (m_insert && cursor <= static_cast<int>(text.size())) {
    text.insert(at, 1, static_cast<char>(c));
  } else {
    // A caret beyond the end of the text fills the gap with blanks: "ab" with the caret in column
    // 5 becomes "ab  x".
    if (text.size() < at) {
      text.append(at - text.size(), ' ');
    }
    if (at < text.size()) {
      text[at] = static_cast<char>(c);
    } else {
      text.push_back(static_cast<char>(c));
    }
  }
  if (!Accepts(text)) {
    return;
  }
  m_text = std::move(text);
  m_cursor = static_cast<std::int16_t>(cursor);
  if (m_cursor < m_fieldWidth) {
    // In a number field of width 5 holding "  12" with the caret in column 5, typing 3 gives "
    // 123". The branch below then drops a blank, leaving " 123" and column 5 free for the next
    // digit.
    MoveCursor(+1);
  } else if (IsBlankOrControl(m_text)) {
    // The text shifts left under a caret that stays in the last column.
    m_text.erase(0, 1);
    UpdateCaret();
  } else {
    UpdateCaret();
  }
  Repaint(true);
}

// False means the caret was stopped at an edge; the arrow keys are then handed to the parent.
bool Kel_WP_EDIT::MoveCursor(int delta) {
  int cursor = m_cursor + delta;
  bool inside = true;
  if (cursor < 1) {
    cursor = 1;
    inside = false;
  } else if (cursor > m_fieldWidth) {
    cursor = m_fieldWidth;
    inside = false;
  }
  m_cursor = static_cast<std::int16_t>(cursor);
  UpdateCaret();
  return inside;
}

// Takes a column counted from 0 and does not limit it. A position outside the field is allowed,
// and UpdateCaret hides the caret there.
bool Kel_WP_EDIT::SetCursor(int column) {
  m_cursor = static_cast<std::int16_t>(column + 1);
  UpdateCaret();
  return true;
}

void Kel_WP_EDIT::ClickAt(int x) {
  const int cellWidth = m_surface.CellWidth();
  SetCursor(cellWidth > 0 ? x / cellWidth : 0);
}

// Backspace, Tab and Enter also arrive as characters below 32; they are dropped here because their
// key messages have already been handled.
void Kel_WP_EDIT::OnChar(unsigned char c) {
  if (c >= 32) {
    TypeChar(c);
  }
}

void Kel_WP_EDIT::ToggleInsert() {
  m_insert = !m_insert;
  UpdateCaret();
}

// CreateCaret replaces the old caret and leaves the new one invisible, hence ShowCaret at the end.
// For a cell 10 wide and 20 high, overwriting shows a bar 10 by 4 at height 16, inserting an
// upright one 2 by 20.
void Kel_WP_EDIT::UpdateCaret() {
  if (!m_hwnd) {
    return;
  }
  if (m_cursor < 1 || m_cursor > m_fieldWidth) {
    HideCaret(m_hwnd);
    return;
  }
  const int cell = m_surface.CellWidth();
  const int line = m_surface.LineHeight();
  int width = cell;
  int height = line * 2 / 10;
  int y = line * 8 / 10;
  if (m_insert) {
    width = cell * 2 / 10;
    height = line;
    y = 0;
  }
  CreateCaret(m_hwnd, nullptr, width, height);
  SetCaretPos((m_cursor - 1) * cell, y);
  ShowCaret(m_hwnd);
}

void Kel_WP_EDIT::DeleteAtCursor() {
  const int at = m_cursor - 1;
  if (at >= 0 && at < static_cast<int>(m_text.size())) {
    m_text.erase(static_cast<std::size_t>(at), 1);
  }
  Repaint(true);
}

bool Kel_WP_EDIT::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      DefaultHandling(hwnd, msg, wParam, lParam);
      return false;
    case WM_PAINT:
      return DefaultHandling(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
    case WMU_FIELD_KEY:
      switch (wParam) {
        case VK_RIGHT:
          if (!MoveCursor(+1)) {
            SendToParent(hwnd, msg, wParam, lParam);
          }
          return true;
        case VK_LEFT:
          if (!MoveCursor(-1)) {
            SendToParent(hwnd, msg, wParam, lParam);
          }
          return true;
        case VK_HOME:
          MoveCursor(-200);
          return true;
        case VK_END:
          // The length as a zero-based column puts the caret just behind the last character.
          SetCursor(static_cast<int>(m_text.size()));
          return true;
        case VK_BACK:
          MoveCursor(-1);
          DeleteAtCursor();
          return true;
        case VK_DELETE:
          DeleteAtCursor();
          return true;
        case VK_INSERT:
          ToggleInsert();
          return true;
        default:
          SendToParent(hwnd, msg, wParam, lParam);
          return true;
      }
    case WM_CHAR:
      OnChar(static_cast<unsigned char>(wParam));
      return true;
    case WM_COMMAND:
    case WMU_COMMAND:
      SendToParent(hwnd, msg, wParam, lParam);
      return true;
    case WM_LBUTTONDOWN:
      SetFocus();
      ClickAt(static_cast<std::int16_t>(LOWORD(lParam)));
      return false;
    case WM_LBUTTONDBLCLK:
      if (!ToggleCheck() && !TakeChoice()) {
        // Posted to this same window, the code comes back as WMU_COMMAND and is passed to the
        // parent from there, after the mouse message is finished.
        PostMessageA(hwnd, WMU_COMMAND, static_cast<WPARAM>(KEY_DOUBLE_CLICK), 0);
      }
      return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (!ToggleCheck() && !TakeChoice()) {
        PostMessageA(hwnd, WMU_COMMAND, static_cast<WPARAM>(KEY_RIGHT_CLICK), 0);
      }
      return true;
    default:
      return false;
  }
}

// Bullets replace a hidden text only in the local copy, one for each character. The yellow
// background marks a field that can be edited, and the old background colour is restored for later
// drawing.
void Kel_WP_EDIT::Paint() {
  std::string shown = m_text;
  if (m_hidden) {
    shown.assign(m_text.size(), static_cast<char>(Kel_BOX0::kBullet));
  }
  HDC dc = m_surface.DC();
  const bool marked = CanEdit() && dc;
  COLORREF previous = 0;
  if (marked) {
    previous = ::SetBkColor(dc, RGB(255, 255, 80));
    m_surface.SetTextRgb(0, 0, 200);
  }
  m_surface.SelectFont(1);
  const Kel_BLC_STR text = ToBlock(shown);
  m_surface.TextAtPixel(&text, 0, 0, 0);
  m_surface.SelectFont(0);
  if (marked) {
    ::SetBkColor(dc, previous);
  }
}
