/*
 * Shows a form in a pane and moves a single editor control from field to field over it. Keys and
 * clicks arrive in HandleMessage: the editor's text is committed, the form selects the new field
 * and SelectField binds the editor to it. Codes the pane does not use up travel on as results or
 * commands. Both m_content and m_editor can be null, the editor being created by the first
 * AttachFieldEditor that finds a form. The flags given to SetMask decide whether commits are
 * reported and what happens to the editor around a wait.
 */
#include "shell/Kel_WP_MSK.h"

#include "base/Kel_MSG.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"

namespace {

Kel_WP_PRINTER* g_printer = nullptr;

}  // namespace

// One printer serves all form panes and is not deleted here. The previous one is returned so that
// a caller can put it back.
Kel_WP_PRINTER* Kel_WP_MSK::SetPrinter(Kel_WP_PRINTER* printer) {
  Kel_WP_PRINTER* previous = g_printer;
  g_printer = printer;
  return previous;
}

Kel_WP_PRINTER* Kel_WP_MSK::Printer() {
  return g_printer;
}

Kel_WP_MSK::~Kel_WP_MSK() {
  // The editor may still be forwarding the key that led to this pane's deletion.
  Kel_WP::Delete(m_editor);
  m_editor = nullptr;
}

void Kel_WP_MSK::ReleaseField() {
  if (m_editor) {
    m_editor->Release();
  }
}

bool Kel_WP_MSK::SetMask(Kel_MSK* form, std::int16_t flags, bool owned) {
  m_flags = flags;
  // The release must come before SetContent, since the editor could otherwise stay bound to a
  // field of a form that is being replaced. Setting the same form again keeps the binding.
  if (form != m_content) {
    ReleaseField();
  }
  if (!form && owned) {
    form = new Kel_MSK();
  }
  SetContent(form, owned);
  return m_content != nullptr;
}

bool Kel_WP_MSK::SetFocus() {
  if (m_editor && m_editor->Hwnd()) {
    m_editor->SetFocus();
    return true;
  }
  return Kel_WP::SetFocus();
}

// Creates the editor once and reuses it on later calls. The result is true only if the form offers
// a field to select; without one the editor is attached all the same.
bool Kel_WP_MSK::AttachFieldEditor() {
  m_surface.ResetScroll();
  if (!m_content) {
    return false;
  }
  if (!m_editor) {
    m_editor = new Kel_WP_EDIT();
  }
  m_editor->Attach(m_hwnd);
  m_editor->SetFocusMode(m_content->FocusMode());
  SetFocus();
  Repaint(true);
  return FocusFieldEditor();
}

bool Kel_WP_MSK::FocusFieldEditor() {
  if (!m_content || !m_editor) {
    return false;
  }
  m_editor->SetFocus();
  Kel_BOX* field = m_content->FocusSelectedOrNext();
  if (!field) {
    return false;
  }
  SelectField(field);
  return true;
}

void Kel_WP_MSK::SelectField(Kel_BOX0* field) {
  if (m_editor) {
    // The focus mode is read from the form again on each selection, so a change made since the
    // editor was attached takes effect before the new field is bound.
    if (m_content) {
      m_editor->SetFocusMode(m_content->FocusMode());
    }
    m_editor->Bind(field, this);
  }
  RepaintIfContent();
}

bool Kel_WP_MSK::CommitIfEditor() {
  if (!m_editor) {
    return false;
  }
  m_editor->Commit();
  return true;
}

// Unlike CommitIfEditor, which clicks and polling use, this also posts CMD_FIELD_COMMITTED when
// the flag asks for it, so a page waiting for codes learns that a field was left.
bool Kel_WP_MSK::CommitField() {
  if (!CommitIfEditor()) {
    return false;
  }
  if (m_flags & MSK_REPORT_COMMITS) {
    PostResult(CMD_FIELD_COMMITTED);
  }
  return true;
}

void Kel_WP_MSK::PollAndRefresh(bool force) {
  // What was typed has to reach the field first; LoadField below would otherwise replace it with
  // the field's older value.
  CommitIfEditor();
  if (PollStep() || force) {
    if (m_editor) {
      m_editor->LoadField();
    }
    Repaint(true);
  }
}

// The commit comes before the selection, while the editor is still bound to the field being left.
// Reaching the end of the form still returns true; false means only that there is no editor.
bool Kel_WP_MSK::StepField(Kel_BOX* (Kel_MSK::*select)()) {
  if (!m_editor) {
    return false;
  }
  CommitField();
  if (m_content) {
    if (Kel_BOX* field = (m_content->*select)()) {
      SelectField(field);
    }
  }
  return true;
}

bool Kel_WP_MSK::NextField() {
  return StepField(&Kel_MSK::SelectNextFocusable);
}

bool Kel_WP_MSK::PreviousField() {
  RepaintIfContent();
  return StepField(&Kel_MSK::SelectPrevFocusable);
}

// Differs from NextField in its result: when no further field can be selected it returns false,
// and HandleMessage then sends KEY_ENTER to the page.
bool Kel_WP_MSK::EnterField() {
  CommitField();
  if (!m_content) {
    return false;
  }
  Kel_BOX* field = m_content->SelectNextFocusable();
  if (!field) {
    return false;
  }
  SelectField(field);
  return true;
}

std::int16_t Kel_WP_MSK::OnClick(int x, int y) {
  RepaintIfContent();
  if (m_editor) {
    // The hit test may bind the editor to another field, so its text is stored beforehand.
    CommitIfEditor();
  }
  std::int32_t column = x;
  std::int32_t row = y;
  if (!m_surface.PixelsToCells(column, row)) {
    return 0;
  }
  // Cells count from 0 on the surface but from 1 in the form: the top left cell (0, 0) is tested
  // as (1, 1).
  return HitTestCell(column + 1, row + 1);
}

std::int16_t Kel_WP_MSK::HitTestCell(int column, int row) {
  if (!m_content) {
    return 0;
  }
  // Turns the visible cell into a form cell. Column 5 in a pane scrolled by 10 is form column 15,
  // and in a field starting at column 12 the cursor is then set to 3.
  column += m_surface.HorizontalOffset();
  row += m_surface.VerticalOffset();
  const std::int16_t code =
      m_content->HitTest(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row));
  if (code == 0) {
    // Empty space: the selection and the editor stay as they are.
    return 0;
  }
  Kel_BOX* field = m_content->SelectedBox();
  if (!field) {
    return 0;
  }
  SelectField(field);
  if (m_editor) {
    m_editor->SetCursor(column - field->Format().column);
  }
  return code;
}

bool Kel_WP_MSK::OnCommand(std::int16_t code) {
  if (code > 255) {
    return false;
  }
  if (code == 9 || code == KEY_EXIT || code == KEY_BUTTON_BASE + 9) {
    m_result = KEY_EXIT;
    m_waiting = false;
    return true;
  }
  // The code is kept in m_result in both cases, but it counts as taken only if this pane itself
  // was waiting. 9 never gets here, having been turned into KEY_EXIT above.
  if (code >= 1 && code <= 89) {
    m_result = code;
    if (m_waiting) {
      m_waiting = false;
      return true;
    }
    return false;
  }
  return false;
}

void Kel_WP_MSK::CommitEditor() {
  if (m_editor) {
    m_editor->Commit();
  }
}

void Kel_WP_MSK::RebindEditor() {
  if (m_editor) {
    m_editor->Bind(nullptr, this);
    m_editor->Repaint(true);
  }
}

void Kel_WP_MSK::BeginModal() {
  Kel_WP_CL::BeginModal();
  // Without MSK_KEEP_EDITOR the editor is rebound at the start of every wait. With it, that
  // happens only if MSK_EDITOR_ON_CODE is set too and the last result was a real code, so a timer
  // tick does not disturb someone typing.
  if (!(m_flags & MSK_KEEP_EDITOR)) {
    RebindEditor();
  } else if ((m_flags & MSK_EDITOR_ON_CODE) && m_result > 0 && m_result != KEY_TIMER) {
    RebindEditor();
  }
}

void Kel_WP_MSK::EndModal() {
  // Mirrors BeginModal, but a result of 0 commits here as well; with both flags set only KEY_TIMER
  // leaves the text uncommitted in the editor.
  if (!(m_flags & MSK_KEEP_EDITOR)) {
    CommitEditor();
  } else if ((m_flags & MSK_EDITOR_ON_CODE) && m_result != KEY_TIMER) {
    CommitEditor();
  }
}

// Nothing is printed without a form, without an installed printer or on an answer other than Yes.
void Kel_WP_MSK::PrintForm() {
  // The key and the command print the same way: the form as a report page on the printer.
  if (!m_content || !g_printer) {
    return;
  }
  const int answer = Kel_GetMessageSink()->MessageFromCatalogue(kPrintQuestionFile, kPrintQuestion,
                                                                MB_YESNO, nullptr);
  if (answer != IDYES) {
    return;
  }
  if (Kel_DC* printer = g_printer->BeginPrint()) {
    m_content->DrawPage(printer, true);
  }
  g_printer->EndPrint();
}

bool Kel_WP_MSK::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
    case WM_PAINT:
      return DefaultHandling(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
    case WMU_FIELD_KEY:
      switch (wParam) {
        case VK_TAB:
          // GetKeyState is negative while the key is held down, so Shift with Tab goes backwards.
          return GetKeyState(VK_SHIFT) < 0 ? PreviousField() : NextField();
        case VK_RIGHT:
        case VK_DOWN:
          return NextField();
        case VK_LEFT:
        case VK_UP:
          return PreviousField();
        case VK_RETURN:
          if (!EnterField()) {
            // The end of the form: the page hears Enter. Nothing of this pane is touched
            // after the send, which may drop it.
            SendMessageA(hwnd, WMU_COMMAND, static_cast<WPARAM>(KEY_ENTER), 0);
          }
          return true;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
          m_result =
              wParam == VK_PRIOR ? KEY_PAGE_UP : (wParam == VK_NEXT ? KEY_PAGE_DOWN : KEY_HOME);
          PostResult(m_result);
          return true;
        case VK_F11:
          PrintForm();
          return true;
        default:
          break;
      }
      break;
    case WM_LBUTTONDOWN: {
      SetFocus();
      // The casts keep the sign: a coordinate word of 0xFFFF becomes -1 instead of 65535.
      const std::int16_t code = OnClick(static_cast<std::int16_t>(LOWORD(lParam)),
                                        static_cast<std::int16_t>(HIWORD(lParam)));
      if (code == 0) {
        return true;
      }
      // With commits reported, hits on a form part go out as results; otherwise the code becomes a
      // command. It is posted, not sent, so this handler has finished before the command is worked
      // on.
      if (code >= KEY_HIT_LABEL && code <= 95 && (m_flags & MSK_REPORT_COMMITS)) {
        PostResult(code);
      } else {
        PostMessageA(hwnd, WMU_COMMAND, static_cast<WPARAM>(code), 0);
      }
      return true;
    }
    case WM_LBUTTONDBLCLK:
      PostMessageA(hwnd, WMU_COMMAND, static_cast<WPARAM>(KEY_DOUBLE_CLICK), 0);
      return true;
    case WM_RBUTTONDOWN:
      PostMessageA(hwnd, WMU_COMMAND, static_cast<WPARAM>(KEY_RIGHT_CLICK), 0);
      return true;
    case WMU_COMMAND:
      // Makes the command code print just like the key; other commands go on to Kel_WP_CL below.
      if (static_cast<std::int16_t>(wParam) == KEY_F11) {
        PrintForm();
        return true;
      }
      break;
    default:
      break;
  }
  return Kel_WP_CL::HandleMessage(hwnd, msg, wParam, lParam);
}
