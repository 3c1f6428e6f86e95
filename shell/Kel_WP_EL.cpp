// List panes: the window of lines around the current element, cursor movement by keys,
// clicks, wheel and scroll bar, the line view's drawing and in-place editing, and the detail
// view stepped through the list.
#include "shell/Kel_WP_EL.h"

#include <algorithm>

#include "base/Kel_BLC.h"
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "base/Kel_MSG.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO.h"
#include "model/Kel_MSK.h"

namespace {

// Serves twice: as the screen row of the first list line, and as the form row whose layout
// WriteRowText uses for each line.
constexpr std::int16_t kFirstLineRow = 3;

}  // namespace

// Puts the current line near the middle, then shifts the window to fit the list. With 22 rows, 100
// elements and element 50 selected, the cursor row is 12 and elements 41 to 60 fill rows 3 to 22.
Kel_LineWindow Kel_ComputeLineWindow(std::int16_t visibleRows, std::int32_t selected,
                                     std::int32_t count) {
  Kel_LineWindow w;
  if (count <= 0) {
    return w;
  }
  // The empty list has to be dealt with before this line, since clamp needs an upper bound that is
  // not below the lower one.
  const std::int32_t s = std::clamp(selected, 0, count - 1);
  const std::int32_t v = std::max<std::int32_t>(visibleRows, kFirstLineRow);
  // The current line never climbs into the caption or the header rows.
  std::int32_t c = std::max(v / 2 + 1, static_cast<std::int32_t>(kFirstLineRow));
  std::int32_t first = s - c + kFirstLineRow;
  // Near the top the cursor row gives way. For element 2 the first would be -7, so the row moves
  // from 12 up to 5 and the window starts at 0. First and cursor row shift together, which keeps
  // the first element in row 3.
  if (first < 0) {
    c += first;
    first = 0;
  }
  std::int32_t last = s - c + v;
  const std::int32_t over = last - count + 1;
  // Near the end the window is pulled back. For element 98 of 100 the last would be 108, so over
  // is 9: last becomes 99, first 80 and the cursor row 21. A list shorter than the window already
  // has first 0 and just loses the empty rows below.
  if (over > 0) {
    last -= over;
    if (first > 0) {
      if (first >= over) {
        c += over;
        first -= over;
      } else {
        c += first;
        first = 0;
      }
    }
  }
  w.first = first;
  w.last = last;
  w.cursorRow = static_cast<std::int16_t>(c);
  w.current = s;
  return w;
}

// ---- Kel_WP_EL

Kel_WP_EL::~Kel_WP_EL() = default;

void Kel_WP_EL::AttachList(Kel_ELO* list) {
  m_list = list;
  if (m_list != nullptr && m_list->Count() == 0) {
    m_list->PrependNewN(1);
  }
}

// When the form pane refuses the commit, the list is not told anything. Without an editor the list
// gets a null field.
bool Kel_WP_EL::CommitField() {
  if (!Kel_WP_MSK::CommitField()) {
    return false;
  }
  if (m_list != nullptr) {
    m_list->ShowInMask(Form());
    m_list->FieldRef(Editor() != nullptr ? Editor()->Field() : nullptr);
  }
  return true;
}

// This kind has no lines to hit, so false lets a click go on to the form pane.
bool Kel_WP_EL::SelectAt(int, int) {
  return false;
}

// A distance of 120 gives step -1 and -240 gives 2. Less than a full notch rounds to 0, which only
// refreshes the current element.
bool Kel_WP_EL::OnWheel(int distance) {
  return MoveCursor(-distance / 120);
}

// Commits before the selection moves, because the editor's text still belongs to the old element.
// Form and editor are then filled from the new one. True means that the pane had a list and a
// form, not that the selection changed, so a step of 0 can be used to refresh.
bool Kel_WP_EL::MoveCursor(std::int32_t step) {
  if (m_list == nullptr || Form() == nullptr) {
    return false;
  }
  CommitField();
  m_list->SelectForward(step);
  m_list->ShowInMask(Form());
  if (Kel_WP_EDIT* editor = Editor()) {
    editor->LoadField();
    editor->Bind(Form()->SelectedBox(), this);
    // The editor is asked for its field because Bind keeps the former one when the form has no
    // selected box.
    m_list->FieldRef(editor->Field());
  }
  RepaintIfContent();
  return true;
}

bool Kel_WP_EL::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetFocus();
      if (SelectAt(static_cast<std::int16_t>(LOWORD(lParam)),
                   static_cast<std::int16_t>(HIWORD(lParam)))) {
        return true;
      }
      break;
    case WM_RBUTTONDOWN:
      SetFocus();
      PostToWindow(WMU_COMMAND, KEY_RIGHT_CLICK, 0);
      return true;
    default:
      break;
  }
  return Kel_WP_MSK::HandleMessage(hwnd, msg, wParam, lParam);
}

// ---- Kel_WP_EL_CHS

Kel_WP_EL_CHS::~Kel_WP_EL_CHS() = default;

void Kel_WP_EL_CHS::PrintList() {
  Kel_WP_PRINTER* printer = Kel_WP_MSK::Printer();
  if (Form() == nullptr || printer == nullptr) {
    return;
  }
  const int answer = Kel_GetMessageSink()->MessageFromCatalogue(kPrintQuestionFile, kPrintQuestion,
                                                                MB_YESNO, nullptr);
  if (answer != IDYES) {
    return;
  }
  // EndPrint is called even when BeginPrint gives no surface; only the drawing is skipped.
  if (Kel_DC* surface = printer->BeginPrint()) {
    DrawList(Form(), surface);
  }
  printer->EndPrint();
}

// The surface gets its cell size before the window moves: a change of size sends WM_SIZE from
// inside MoveWindow, and UpdateRows then counts rows with these cells. The stored size changes
// only if the move succeeds.
bool Kel_WP_EL_CHS::Move(int x, int y, int width, int height) {
  if (Form() != nullptr) {
    Form()->FitDc(&m_surface);
  }
  m_surface.SetCells(88, 150);
  if (!MoveWindow(m_hwnd, x, y, width, height, TRUE)) {
    return false;
  }
  Repaint(true);
  m_height = height;
  m_width = width;
  return true;
}

// Falls back to 22 rows when the client area cannot be read.
void Kel_WP_EL_CHS::UpdateRows(HWND hwnd) {
  m_visibleRows = 22;
  RECT rc{};
  if (hwnd != nullptr && GetClientRect(hwnd, &rc)) {
    m_visibleRows = m_surface.PixelsToRows(rc.bottom - rc.top);
  }
  const std::int32_t n = m_list != nullptr ? m_list->Count() : 1;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  // The extra rows in the range stand for caption and header. With 100 elements and 22 rows the
  // highest thumb position is 101 - 22 + 1 = 80, the same first element that the line window gives
  // at the end of the list.
  si.nMax = n + 1;
  si.nPage = static_cast<UINT>(std::max<std::int16_t>(m_visibleRows, 0));
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  // An empty range with a page of 1 makes Windows hide the horizontal bar.
  si.nMax = 0;
  si.nPage = 1;
  SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
}

// Turns the clicked row into a step from the row where the last drawing put the current line. With
// the cursor row 12, a click giving r = 14 means row 15 and step 3. A click on the caption counts
// as handled but moves nothing.
bool Kel_WP_EL_CHS::SelectAt(int, int y) {
  if (Form() == nullptr) {
    return false;
  }
  const std::int16_t r = m_surface.PixelsToRows(y);
  if (r < 1) {
    return true;
  }
  MoveCursor(r + 1 - m_cursorRow);
  return true;
}

// A stored 0 and a field that could not be read look the same to the caller: both give false with
// out at 0. Without a list, out is not touched.
bool Kel_WP_EL_CHS::LineFieldData(std::int32_t& out) {
  if (m_list == nullptr) {
    return false;
  }
  out = 0;
  m_list->ReadFieldOfNumber(m_list->LineField(), out);
  return out != 0;
}

bool Kel_WP_EL_CHS::FirstFieldData(std::int32_t& out) {
  if (m_list == nullptr) {
    return false;
  }
  out = 0;
  m_list->ReadFieldOfNumber(0, out);
  return out != 0;
}

void Kel_WP_EL_CHS::Paint() {
  PaintList(Form());
}

void Kel_WP_EL_CHS::DrawList(Kel_MSK* form, Kel_DC* surface) {
  if (surface == nullptr || form == nullptr) {
    return;
  }
  form->SetGroupMask(0);
  Kel_BLC_STR line;
  line.Alloc(257);
  surface->SetColors(0, 15);
  form->DrawRange(&m_surface, 1, 1);
  surface->SetColors(0, 15);
  form->WriteLabelsToLine(&line, 2, 0);
  // Fewer than 10 characters of labels count as no header, and the list's own title is used
  // instead.
  if (line.Length() < 10 && m_list != nullptr) {
    line.Clear();
    m_list->LoadHeaderTitle(&line);
  }
  surface->TextAtCell(&line, 1, 2);
  if (m_list == nullptr) {
    return;
  }
  const Kel_LineWindow w =
      Kel_ComputeLineWindow(m_visibleRows, m_list->SelectedIndex(), m_list->Count());
  m_cursorRow = w.cursorRow;
  if (m_hwnd != nullptr) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_POS;
    // The thumb stands on the first drawn element; the thumb tracking in HandleMessage measures
    // its step from this position.
    si.nPos = w.first;
    SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
  }
  if (w.last < w.first) {
    return;
  }
  surface->Transparent();
  for (std::int32_t i = w.first; i <= w.last; ++i) {
    line.Clear();
    // Selecting a line for its group mask leaves the list's cursor alone.
    m_list->Select(i);
    // Group mask and element have to be set before WriteRowText, which takes the line's text from
    // the form.
    form->SetGroupMask(m_list->GroupMask());
    m_list->BindElement(i, form, 3);
    form->WriteRowText(&line, kFirstLineRow, 0);
    const bool current = i == w.current;
    surface->SelectFont(current ? 1 : 0);
    // An opaque background and font 1 set the current line apart from the others.
    surface->SetBackMode(current ? OPAQUE : TRANSPARENT);
    surface->TextAtCell(&line, 1, w.cursorRow + i - w.current);
  }
  // The loop has selected and bound each drawn line in turn, so list and form go back to the
  // current element before anyone uses them again.
  m_list->Select(w.current);
  m_list->BindElement(w.current, form, 3);
  surface->Opaque();
}

bool Kel_WP_EL_CHS::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      UpdateRows(hwnd);
      // Step 0 keeps the selection but commits the field and refreshes the pane for the new number
      // of rows.
      MoveCursor(0);
      return false;
    case WM_KEYDOWN:
    case WMU_FIELD_KEY: {
      std::int32_t step = 0;
      switch (wParam) {
        case VK_UP:
          step = -1;
          break;
        case VK_DOWN:
          step = 1;
          break;
        case VK_PRIOR:
          step = -10;
          break;
        case VK_NEXT:
          step = 10;
          break;
        case VK_F11:
          PrintList();
          return true;
        default:
          break;
      }
      if (step != 0 && MoveCursor(step)) {
        return true;
      }
      break;
    }
    case WM_VSCROLL: {
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          MoveCursor(-1);
          break;
        case SB_LINEDOWN:
          MoveCursor(1);
          break;
        case SB_PAGEUP:
          MoveCursor(-10);
          break;
        case SB_PAGEDOWN:
          MoveCursor(10);
          break;
        // The drag distance becomes the step: thumb from 41 to 44 moves three elements.
        // GetScrollInfo gives the full 32-bit position, where the message itself carries only 16
        // bits.
        case SB_THUMBTRACK: {
          SCROLLINFO si{};
          si.cbSize = sizeof(si);
          si.fMask = SIF_POS | SIF_TRACKPOS;
          if (GetScrollInfo(hwnd, SB_VERT, &si)) {
            MoveCursor(si.nTrackPos - si.nPos);
          }
          break;
        }
        default:
          break;
      }
      return true;
    }
    case WM_HSCROLL:
      return true;
    case WM_MOUSEWHEEL:
      if (OnWheel(static_cast<std::int16_t>(HIWORD(wParam)))) {
        return true;
      }
      break;
    default:
      break;
  }
  return Kel_WP_EL::HandleMessage(hwnd, msg, wParam, lParam);
}

// ---- Kel_WP_EL_LINE

Kel_WP_EL_LINE::~Kel_WP_EL_LINE() = default;

bool Kel_WP_EL_LINE::MoveCursor(std::int32_t step) {
  if (m_list == nullptr) {
    return false;
  }
  return Kel_WP_EL::MoveCursor(step);
}

// The base class selects the line first and returns false without a form, so Form() can be used
// below without a test.
bool Kel_WP_EL_LINE::SelectAt(int x, int y) {
  if (!Kel_WP_EL_CHS::SelectAt(x, y)) {
    return false;
  }
  if (m_list != nullptr) {
    // The fields stand on the new current line once it is drawn; hit them there now.
    const Kel_LineWindow w =
        Kel_ComputeLineWindow(m_visibleRows, m_list->SelectedIndex(), m_list->Count());
    Form()->MoveToLine(w.cursorRow);
    HitTestCell(m_surface.PixelsToCols(x) + 1, w.cursorRow);
  }
  return true;
}

// The window is computed ahead of the drawing because m_cursorRow still holds the row of the
// previous paint, and the frame would otherwise go round the wrong line.
void Kel_WP_EL_LINE::Paint() {
  Kel_MSK* form = Form();
  if (form == nullptr) {
    return;
  }
  if (m_list != nullptr) {
    // The frame of a field without the focus goes round it on the line it is drawn on.
    form->MoveToLine(
        Kel_ComputeLineWindow(m_visibleRows, m_list->SelectedIndex(), m_list->Count()).cursorRow);
  }
  Kel_BOX* selected = form->SelectedBox();
  if (selected != nullptr && !selected->CanTakeFocus(false, false)) {
    selected->DrawInputFrame(&m_surface);
  }
  PaintList(form);
  // PaintList has now updated m_cursorRow. The fields move to that row, where the editor and later
  // clicks look for them, and are filled again from the current element.
  form->MoveToLine(m_cursorRow);
  if (m_list != nullptr) {
    m_list->ShowInMask(form);
  }
}

// Enter goes to the field first, and only if EnterField returns false does it lead to the next
// element. On the last one, say index 4 of 5, a row is appended beforehand so that the step
// reaches index 5.
bool Kel_WP_EL_LINE::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_KEYDOWN || msg == WMU_FIELD_KEY) && wParam == VK_RETURN && Form() != nullptr) {
    if (EnterField()) {
      return true;
    }
    if (m_list != nullptr && m_list->SelectedIndex() >= m_list->Count() - 1) {
      // The list refuses, with its message, a row beyond its limit.
      m_list->AppendRowAtEnd();
    }
    MoveCursor(1);
    // On to the first field of the new current line.
    Form()->SelectFocusable(0);
    SelectField(Form()->SelectedBox());
    return true;
  }
  return Kel_WP_EL_CHS::HandleMessage(hwnd, msg, wParam, lParam);
}

// ---- Kel_WP_EL_DET

Kel_WP_EL_DET::~Kel_WP_EL_DET() = default;

bool Kel_WP_EL_DET::MoveCursor(std::int32_t step) {
  if (m_list == nullptr) {
    return false;
  }
  return Kel_WP_EL::MoveCursor(step);
}

void Kel_WP_EL_DET::Paint() {
  if (m_list == nullptr) {
    return;
  }
  m_surface.SetCells(0, 27);
  m_list->DrawCurrent(Form(), &m_surface);
}

// The mask is posted, not sent, so the parent handles it after the field change is complete.
void Kel_WP_EL_DET::SelectField(Kel_BOX0* field) {
  Kel_WP_MSK::SelectField(field);
  if (m_list != nullptr && field != nullptr && m_hwnd != nullptr) {
    PostToParent(m_hwnd, WMU_NOTIFY, 1, m_list->FieldKeyMask(field->GetFieldId()));
  }
}

// Page Up and Page Down move by one element here, against ten in the line view, since one element
// fills the pane.
bool Kel_WP_EL_DET::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_KEYDOWN || msg == WMU_FIELD_KEY) && Form() != nullptr) {
    switch (wParam) {
      case VK_RETURN:
        if (EnterField()) {
          return true;
        }
        // The last element stays: the detail view appends nothing.
        MoveCursor(1);
        Form()->SelectFocusable(0);
        SelectField(Form()->SelectedBox());
        return true;
      case VK_PRIOR:
        if (MoveCursor(-1)) {
          return true;
        }
        break;
      case VK_NEXT:
        if (MoveCursor(1)) {
          return true;
        }
        break;
      default:
        break;
    }
  }
  return Kel_WP_EL::HandleMessage(hwnd, msg, wParam, lParam);
}
