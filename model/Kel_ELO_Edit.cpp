// The list and detail edit loops of the editable list: the modal edit on pages of the list's
// own form file, the edit inside the frame's current page, their per-code handlers and the
// key tests that decide whether a view goes on.
#include <algorithm>
#include <initializer_list>

#include "base/Kel_Codes.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO.h"
#include "model/Kel_ELO_Pane.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"

namespace {

// Runs the editing of a list through two alternating views, one of lines and one of a single
// element, either on pages of their own or inside the frame's current page. Edit and EditInFrame
// hold the outer loops: m_view says which view runs, and the code it returns ends the edit,
// switches m_view or starts the same view once more. A view makes its pane, shows the form, waits
// for a code and hands it to the command handlers or the key tests. The focus fields outlive a
// view, so one that is built again starts at the field last noted.
bool OneOf(std::int16_t code, std::initializer_list<std::int16_t> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

constexpr const char* kFrameFile = "PZ.TSY";
constexpr std::int16_t kFrameDetailBar = 3;
constexpr std::int16_t kFrameListBar = 5;
// Edit ends on this code, so a list page that cannot be built stops the edit instead of being
// tried again without end.
constexpr std::int16_t kListBuildFailed = 14;
// Edit takes 26 as a change of view: a detail page that cannot be built leads back to the list,
// and if the list fails as well, 14 ends the edit.
constexpr std::int16_t kDetailBuildFailed = 26;
// Replaces a code that a command handler has used up. It is in none of the number lists of the key
// tests, so the view goes on and the key does not act twice.
constexpr std::int16_t kHandled = 19;

// The modal page of a view: built again on request, ended with the view.
class FormPage {
 public:
  FormPage() = default;
  ~FormPage() { End(); }
  FormPage(const FormPage&) = delete;
  FormPage& operator=(const FormPage&) = delete;
  // Does nothing without an open page, so it can be called before a first build and again by the
  // destructor after a failed one.
  void End() {
    if (m_open) {
      Kel_GetListUI()->EndFormPage();
      m_open = false;
    }
  }
  void Opened(bool open) { m_open = open; }

 private:
  bool m_open = false;
};

}  // namespace

// ---- key tests

bool Kel_ELO::HandleNavKey(std::int16_t& code) {
  // 112 is the virtual key of F1 and 119 that of F8: only 119 switches the view.
  if (OneOf(code, {0, 2, 9, 10, 27, 52, 59, 113, 120, 121})) {
    return true;
  }
  if (OneOf(code, {8, 58, 119})) {
    // Three codes become one value here, because the switch lists of the outer loops hold 8 and 58
    // but not 119.
    code = KEY_F8;
    return true;
  }
  switch (code) {
    case KEY_PAGE_UP:
      SelectBack(8);
      break;
    case KEY_PAGE_DOWN:
      SelectForward(8);
      break;
    case 38:
      SelectBack(1);
      break;
    case 40:
      SelectForward(1);
      break;
    default:
      break;
  }
  // Also reached after a move: false means the view stays, and the caller's loop then shows the
  // newly selected element.
  return false;
}

// True keeps the list view open, the reverse of HandleNavKey, whose result is negated at the end.
// With labelled false the references are still checked, but the rows are not sorted.
bool Kel_ELO::ListViewKey(std::int16_t& code, bool labelled) {
  if (OneOf(code, {4, 54, 84, 115})) {
    CheckRefs();
    if (labelled) {
      Sort();
    }
    return true;
  }
  if (code == KEY_F11) {
    code = KEY_F8;
    return false;
  }
  if (code == KEY_ENTER) {
    return true;
  }
  return !HandleNavKey(code);
}

// True means staying, as in ListViewKey. A row command that is not allowed is still taken and
// dropped, so its code does not reach HandleNavKey.
bool Kel_ELO::FrameListKey(std::int16_t& code, bool allowed) {
  if (OneOf(code, {4, 54, 84, 115})) {
    CheckRefs();
    if (allowed) {
      Sort();
    }
    return true;
  }
  if (OneOf(code, {5, 55, 116})) {
    if (allowed) {
      DuplicateRow();
    }
    return true;
  }
  if (OneOf(code, {6, 56, 117})) {
    if (allowed) {
      CutRow();
    }
    return true;
  }
  if (OneOf(code, {7, 57, 118})) {
    if (allowed) {
      PasteRow();
    }
    return true;
  }
  if (code == KEY_F11) {
    code = KEY_F8;
    return false;
  }
  if (code == KEY_ENTER) {
    return true;
  }
  return !HandleNavKey(code);
}

// True ends the view here, unlike in ListViewKey. Enter on the last element appends another and
// elsewhere steps on: with 5 elements, index 4 meets 4 >= 4 and appends, while index 3 moves
// forward by one.
bool Kel_ELO::DetailViewKey(std::int16_t& code, Kel_MSK* form) {
  if (code == KEY_ENTER) {
    if (SelectedIndex() >= Count() - 1) {
      AppendRowAtEnd();
    } else {
      SelectForward(1);
    }
    if (form != nullptr) {
      form->Select(1);
    }
    return true;
  }
  return HandleNavKey(code);
}

// Ends the edit or turns to the other view. Code 8 in the list view, for example, sets m_view to 1
// and gives false, so EditInFrame goes on with the detail view; a code in neither list runs the
// same view again.
bool Kel_ELO::FrameEditEnds(std::int16_t& code) {
  if (OneOf(code, {2, 9, 10, 13, 14, 27, 52, 59, 113, 120, 121})) {
    return true;
  }
  if (OneOf(code, {8, 26, 58})) {
    code = 0;
    m_view = m_view == 0 ? 1 : 0;
  }
  return false;
}

// ---- per-code handlers

std::int16_t Kel_ELO::ListCommand(std::int16_t& code, Kel_WP_CL* pane) {
  if (OneOf(code, {5, 55, 85})) {
    return DuplicateCurrent();
  }
  if (OneOf(code, {7, 57, 87})) {
    return MenuCommand(pane);
  }
  if (code == 86) {
    return OpenFieldForm(code, pane);
  }
  // Comes after the fixed codes, so OnFieldCommand never gets 5, 55, 85, 7, 57, 87 or 86 from
  // here.
  const std::int16_t status = OnFieldCommand(code, pane);
  if (status != ST_NOT_HANDLED) {
    return status;
  }
  Kel_MSK* form = pane != nullptr ? Kel_GetListUI()->PaneForm(pane) : nullptr;
  if (form == nullptr || form->SelectedBox() == nullptr) {
    return ST_NOT_HANDLED;
  }
  if (code == KEY_RIGHT_CLICK || code == KEY_BUTTON_BASE) {
    // One bit of 0xF8 is enough to count as set. From 0 the first click gives 0xF8 and the next
    // gives 0xF8 & 0x707 = 0; bits 0 to 2 and 8 to 10 survive both ways.
    if ((m_listKeyMask & 0xF8) != 0) {
      m_listKeyMask &= 0x707;
    } else {
      m_listKeyMask |= 0xF8;
    }
    return ST_FLAGS_CHANGED;
  }
  return ST_NOT_HANDLED;
}

std::int16_t Kel_ELO::DetailCommand(std::int16_t& code, Kel_WP_CL* pane) {
  if (code == 86) {
    return OpenFieldForm(code, pane);
  }
  const std::int16_t status = OnFieldCommand(code, pane);
  if (status != ST_NOT_HANDLED) {
    return status;
  }
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_MSK* form = pane != nullptr ? ui->PaneForm(pane) : nullptr;
  Kel_BOX0* field = form != nullptr ? form->SelectedBox() : nullptr;
  if (field == nullptr || field->GetFieldId() != kFieldNumber ||
      (code != KEY_RIGHT_CLICK && code != 83)) {
    return ST_NOT_HANDLED;
  }
  // The choice may move the list's selection, so the old index is kept for a choice that is given
  // up.
  const std::int32_t before = SelectedIndex();
  std::int32_t number = 0;
  field->GetInt(number);
  if (ChooseInSubWindow(number, field, ui->PaneWindow(pane))) {
    // The form must show the newly chosen element first, since the editor takes its value from the
    // form's selected field.
    ShowInMask(form);
    ui->RebindEditor(pane);
  } else {
    Select(before);
  }
  return ST_REPEAT;
}

// ---- the modal edit

bool Kel_ELO::LoadEditPage(Kel_WP_CL* pane, Kel_MSK* form, std::int16_t n) {
  if (!Kel_GetListUI()->OpenFormPage(pane, FormFilePath(".TXF").c_str(), n)) {
    return false;
  }
  // Binding follows the load, because it is the page that brings the boxes into the form.
  BindIndexBoxes(form, 0);
  return true;
}

std::int16_t Kel_ELO::Edit(std::int16_t mode, std::int16_t listForm, std::int16_t detailForm) {
  // A page number below the standard one, such as 0, gives the standard page. A mode other than 1
  // or 2 leaves m_view as the last edit left it.
  m_listForm = std::max(listForm, kListPage);
  m_detailForm = std::max(detailForm, kDetailPage);
  if (mode == 1) {
    m_view = 0;
  } else if (mode == 2) {
    m_view = 1;
  }
  // The views need an element to show; when none can be made, the edit returns 0 without opening a
  // page.
  if (Count() == 0 && !PrependNewN(1)) {
    return 0;
  }
  if (SelectedIndex() < 0) {
    SetSelectedIndexOnly(0);
  }
  std::int16_t code = 0;
  for (;;) {
    CheckRefs();
    code = m_view == 0 ? EditListView() : EditDetailView();
    if (OneOf(code, {2, 9, 10, 14, 52, 59})) {
      break;
    }
    if (OneOf(code, {8, 26, 58})) {
      if (m_view == 1) {
        ClearUnresolvedAll();
      }
      m_view = m_view == 0 ? 1 : 0;
      code = 0;
    }
  }
  return code;
}

std::int16_t Kel_ELO::EditListView() {
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_MSK form;
  Kel_ELO_PaneScope pane(this, Kel_ELO_PANE::kLine, &form);
  if (pane.get() == nullptr) {
    return kListBuildFailed;
  }
  // Declared after the form and the pane: destruction runs in reverse, so the page ends while the
  // pane that is its body still exists.
  FormPage page;
  std::int16_t code = 0;
  bool rebuild = true;
  for (;;) {
    if (rebuild) {
      rebuild = false;
      // The old page must end before the next one opens, because the flag remembers a single page.
      page.End();
      m_listForm = std::max(m_listForm, kListPage);
      if (!LoadEditPage(pane.get(), &form, m_listForm)) {
        code = kListBuildFailed;
        break;
      }
      page.Opened(true);
      AttachView(pane.get());
      ShowInMask(&form);
      form.Select(m_listFocus);
      ui->RefreshForm();
      ui->MoveCursor(pane.get(), 0);
      m_listKeyMask = 0;
      ui->SetKeyMask(0);
    }
    ShowInMask(&form);
    code = ui->WaitForCode();
    // Noted before the command runs, since ST_REDRAW loads the form anew and selects this field
    // again.
    m_listFocus = static_cast<std::int16_t>(form.SelectedIndex());
    switch (ListCommand(code, pane.get())) {
      case ST_FLAGS_CHANGED:
        ui->SetKeyMask(m_listKeyMask);
        code = kHandled;
        break;
      case ST_OK:
        code = kHandled;
        break;
      case ST_REDRAW:
        rebuild = true;
        code = kHandled;
        break;
      default:
        break;
    }
    // IsExitCode sees the code after the handlers, so a command already carried out is asked about
    // as 19, not as the key pressed.
    if (!ListViewKey(code, ui->IsExitCode(code))) {
      break;
    }
    ui->MoveCursor(pane.get(), 0);
  }
  return code;
}

std::int16_t Kel_ELO::EditDetailView() {
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_MSK form;
  Kel_ELO_PaneScope pane(this, Kel_ELO_PANE::kDetail, &form);
  if (pane.get() == nullptr) {
    return kDetailBuildFailed;
  }
  FormPage page;
  std::int16_t code = 0;
  bool rebuild = true;
  for (;;) {
    if (rebuild) {
      rebuild = false;
      page.End();
      m_detailForm = std::max(m_detailForm, kDetailPage);
      if (m_altForm != 0) {
        // A failure here does not give 26, so the edit stays in the detail view: after 118, for
        // example, 118 is returned, which Edit neither ends nor switches on.
        if (!LoadEditPage(pane.get(), &form, kAltDetailPage)) {
          // The normal page comes back at the next pass of the edit.
          m_altForm = 0;
          break;
        }
      } else if (!LoadEditPage(pane.get(), &form, m_detailForm)) {
        code = kDetailBuildFailed;
        break;
      }
      page.Opened(true);
      form.Select(m_detailFocus);
    }
    ui->RefreshForm();
    ui->MoveCursor(pane.get(), 0);
    ShowInMask(&form);
    code = ui->WaitForCode();
    if (OneOf(code, {7, 57, 118})) {
      m_altForm = m_altForm != 0 ? 0 : 1;
      rebuild = true;
      // Skips noting the focus: the index belongs to the page being left, and the other page
      // starts at the field noted before.
      continue;
    }
    m_detailFocus = static_cast<std::int16_t>(form.SelectedIndex());
    const std::int16_t status = DetailCommand(code, pane.get());
    if (status == ST_OK) {
      code = kHandled;
    } else if (status == ST_REDRAW) {
      rebuild = true;
    }
    if (DetailViewKey(code, &form)) {
      break;
    }
  }
  return code;
}

// ---- the edit inside the frame's page

std::int16_t Kel_ELO::EditInFrameWith(std::int16_t detailForm, std::int16_t mode,
                                      std::int16_t keyMask) {
  // Page numbers are stored as given; the modal views raise them to at least the standard pages
  // when they load, which is why 0 will do for the list.
  m_detailForm = detailForm;
  m_listForm = 0;
  m_listKeyMask = static_cast<std::uint16_t>(keyMask);
  return EditInFrame(mode);
}

std::int16_t Kel_ELO::EditInFrame(std::int16_t mode) {
  if (mode == 1) {
    m_view = 0;
  } else if (mode == 2) {
    m_view = 1;
  }
  EnsureCurrent();
  std::int16_t code = 0;
  for (;;) {
    if (m_view == 0) {
      code = EditListInFrame();
    } else {
      CheckRefs();
      code = EditDetailInFrame();
    }
    if (FrameEditEnds(code)) {
      break;
    }
  }
  return code;
}

std::int16_t Kel_ELO::EditListInFrame() {
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_MSK form;
  Kel_ELO_PaneScope pane(this, Kel_ELO_PANE::kLine, &form);
  if (pane.get() == nullptr) {
    // The exit code ends EditInFrame; a 0 would make it call this view again and again.
    return KEY_EXIT;
  }
  ui->SetPaneKeyMask(pane.get(), m_listKeyMask);
  LoadListMaskDefault(&form);
  form.Select(m_listFocus);
  form.UpdateEditable(0);
  ui->MoveCursor(pane.get(), 0);
  std::int16_t code = 0;
  for (;;) {
    ShowInMask(&form);
    code = ui->RunPaneUntilCommand(pane.get(), kFrameFile, kFrameListBar);
    if (!FrameListKey(code, true)) {
      break;
    }
    ui->MoveCursor(pane.get(), 0);
  }
  m_listFocus = static_cast<std::int16_t>(form.SelectedIndex());
  return code;
}

std::int16_t Kel_ELO::EditDetailInFrame() {
  return DetailInFrame(nullptr, kFrameDetailBar);
}

void Kel_ELO::EditInFrameForm(const char* file, std::int16_t n) {
  // With a null file DetailInFrame would fall back to the list's own mask, so that case is stopped
  // here.
  if (file != nullptr) {
    DetailInFrame(file, n);
  }
}

// The in-frame detail view; with a file, its page n gives the key bar, the title and the
// form, else the list's own detail mask and the frame's key bar.
std::int16_t Kel_ELO::DetailInFrame(const char* file, std::int16_t n) {
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_MSK form;
  Kel_ELO_PaneScope pane(this, Kel_ELO_PANE::kDetail, &form);
  if (pane.get() == nullptr) {
    return KEY_EXIT;
  }
  if (file != nullptr) {
    // Page n covers three records: for n = 10 the key bar is 10, the title 11 and the form 12.
    form.Load(file, static_cast<std::int16_t>(n + 2));
    BindIndexBoxes(&form, 0);
  } else {
    // Only the detail mask: a list mask loaded first would be replaced at once.
    LoadDetailMaskDefault(&form);
  }
  form.UpdateEditable(0);
  ShowInMask(&form);
  if (!form.SelectFocusable(m_detailFocus)) {
    form.Select(0);
  }
  PrepareMask(&form);
  std::int16_t code = 0;
  bool show = true;
  for (;;) {
    ShowInMask(&form);
    if (show) {
      ui->ShowPaneInMain(pane.get(), file != nullptr ? file : kFrameFile, n);
      show = false;
    }
    code = ui->WaitForCode();
    if (code == KEY_ENTER) {
      // The result is not used: the view stays open on the next element, where the modal view
      // would leave its loop.
      DetailViewKey(code, &form);
      ui->MoveCursor(pane.get(), 0);
      continue;
    }
    if (code == KEY_RIGHT_CLICK) {
      code = KEY_F4;
    }
    // Code 84 opens the dialog only with a form file; without one it goes on to HandleNavKey,
    // which does nothing with it.
    if (OneOf(code, {3, 4, 53, 54, 83, 114, 115}) || (file != nullptr && code == 84)) {
      if (FieldDialog(code, pane.get())) {
        show = true;
        // A dialog can change the code to KEY_EXIT and so end the view too; one that returns false
        // leaves the page as it is shown.
        if (code == KEY_EXIT) {
          break;
        }
      }
      continue;
    }
    if (HandleNavKey(code)) {
      break;
    }
    ui->MoveCursor(pane.get(), 0);
  }
  // Both ways out of the loop come after the page was shown, so it is ended once; the return
  // without a pane comes before it.
  ui->EndPanePage();
  m_detailFocus = static_cast<std::int16_t>(form.SelectedIndex());
  return code;
}
