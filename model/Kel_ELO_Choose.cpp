// Choose dialogs and pop-up forms of the editable list: the list shown to pick an element
// from, in a sub-window or as the frame's page, and small forms that edit one field.
#include <algorithm>
#include <functional>
#include <initializer_list>

#include "base/Kel_Codes.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELLI.h"
#include "model/Kel_ELO.h"
#include "model/Kel_ELO_Pane.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_ER.h"
#include "model/Kel_MSK.h"

namespace {

bool OneOf(std::int16_t code, std::initializer_list<std::int16_t> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// ChooseKey already turns 52 and 113 into KEY_F2; a dialog ended by HandleNavKey is accepted only
// if the code it leaves is one of these.
bool Accepted(std::int16_t code) {
  return code == KEY_F2 || code == 52 || code == 113;
}

constexpr const char* kFrameFile = "PZ.TSY";
constexpr std::int16_t kChooseBar = 7;
constexpr std::int16_t kChooseTitle = 8;
constexpr const char* kPopupBarFile = "RMU.TSY";
constexpr std::int16_t kPopupBar = 8;
constexpr std::int16_t kPopupTitle = 10;
// A pop-up mask stays in the upper part of the screen.
constexpr std::int16_t kPopupMaskRowMax = 10;
// Screen rows and columns a choice list below a field may take.
constexpr std::int16_t kBelowWidth = 79;
constexpr std::int16_t kBelowRows = 28;

// A pane and, once opened, the sub-window around it; both go when the dialog returns.
class DialogScope {
 public:
  // The pane is built around the caller's form, so the form has to outlive this scope and is
  // declared before it. pane() may be null, which callers test before use.
  DialogScope(Kel_ELO* list, Kel_ELO_PANE kind, Kel_MSK* form) : m_pane(list, kind, form) {}
  // The destructor body runs before m_pane is destroyed, so the sub-window closes while its pane
  // still exists.
  ~DialogScope() {
    if (m_open) {
      Kel_GetListUI()->CloseSubWindow();
    }
  }
  // A copy would close the sub-window a second time.
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;
  Kel_WP_CL* pane() const { return m_pane.get(); }
  // Whether the sub-window opened; its result.
  bool Opened(bool open) {
    m_open = open;
    return open;
  }

 private:
  Kel_ELO_PaneScope m_pane;
  bool m_open = false;
};

using ChooseCodes = Kel_ELO::ChooseWait;

// Waits in the sub-window until a code stops the wait and ChooseKey ends the dialog.
std::int16_t WaitForChoice(Kel_ELO& list, Kel_MSK& form, Kel_WP_CL* pane, ChooseCodes codes,
                           bool& none) {
  // The outer loop binds the form again whenever ChooseKey asks to go on, since a navigation key
  // may have changed the current element. The inner loop takes what the mode allows and drops
  // codes that neither act nor end the wait.
  Kel_ELO_UI* ui = Kel_GetListUI();
  std::int16_t code = 0;
  do {
    list.ShowInMask(&form);
    for (;;) {
      code = ui->WaitSubCode();
      const bool all = codes == ChooseCodes::kAll;
      if ((all && OneOf(code, {3, 20, 53, 83})) ||
          (codes == ChooseCodes::kHelpAndDoubleClick && code == KEY_RIGHT_CLICK)) {
        list.ShowHelp(ui->PaneWindow(pane));
        continue;
      }
      // AppendNumbered has selected the new row, so it counts as the choice. A refusal, as with a
      // full table, goes on waiting.
      if (all && OneOf(code, {5, 55})) {
        if (list.AppendNumbered()) {
          code = KEY_F2;
          break;
        }
        continue;
      }
      // KEY_F2 alone would read as choosing the selected element, so the flag tells TakeChoice to
      // give 0 instead.
      if (all && OneOf(code, {6, 56})) {
        none = true;
        code = KEY_F2;
        break;
      }
      if (code == KEY_DOUBLE_CLICK) {
        code = KEY_F2;
        break;
      }
      if (code == KEY_ENTER || ui->IsSubExitCode(code)) {
        break;
      }
    }
  } while (list.ChooseKey(code));
  return code;
}

// The pane's selected field, or null.
Kel_BOX0* SelectedFieldOf(Kel_WP_CL* pane) {
  Kel_MSK* form = pane != nullptr ? Kel_GetListUI()->PaneForm(pane) : nullptr;
  return form != nullptr ? form->SelectedBox() : nullptr;
}

// Waits in a pop-up until Enter or an exit code; each code goes to the caller.
void WaitInPopup(std::int16_t* code) {
  // The caller's variable is overwritten by every code and finally holds the one that ended the
  // wait. FieldPopupFrom has no use for the codes and passes null.
  Kel_ELO_UI* ui = Kel_GetListUI();
  for (;;) {
    const std::int16_t c = ui->WaitSubCode();
    if (code != nullptr) {
      *code = c;
    }
    if (c == KEY_ENTER || ui->IsSubExitCode(c)) {
      return;
    }
  }
}

// Editable states, and the first field that takes the focus when none beyond the first is.
void PrepareFocus(Kel_MSK& form) {
  form.UpdateEditable(0);
  if (form.SelectedIndex() <= 0) {
    form.SelectFocusable(0);
  }
}

}  // namespace

// True means go on. Five codes become KEY_F2 and end the dialog, so 13 returns false with KEY_F2;
// the others go to HandleNavKey, whose true means the end and is therefore inverted.
bool Kel_ELO::ChooseKey(std::int16_t& code) {
  if (OneOf(code, {2, 13, 22, 52, 113})) {
    code = KEY_F2;
    return false;
  }
  return !HandleNavKey(code);
}

bool Kel_ELO::TakeChoice(std::int32_t& number, Kel_MSK* form, std::int16_t code, bool none,
                         std::int32_t before) {
  m_listFocus = static_cast<std::int16_t>(form->SelectedIndex());
  if (none) {
    // No element chosen; the list keeps a current element for the forms that show it.
    number = 0;
    Select(before);
  } else {
    // Written even when the dialog was left without acceptance, so number counts only on a true
    // result; ChooseForPane returns before using it otherwise.
    number = SelectedNumber();
  }
  return Accepted(code);
}

// The steps shared by the sub-window dialogs: start element, opening, focus, wait and result, with
// open supplying only what differs. A missing pane or failed opening gives false and leaves number
// as it was, though the start element may already be selected.
bool Kel_ELO::RunChooser(std::int32_t& number, ChooseWait codes,
                         const std::function<bool(Kel_WP_CL*, Kel_MSK&)>& open) {
  Kel_MSK form;
  DialogScope dialog(this, Kel_ELO_PANE::kChoose, &form);
  if (dialog.pane() == nullptr) {
    return false;
  }
  if (number > 0) {
    SelectNumber(number);
  }
  if (!dialog.Opened(open(dialog.pane(), form))) {
    return false;
  }
  form.SelectFocusable(0);
  Kel_GetListUI()->AttachEditor(dialog.pane());
  // Read after the start number was selected, so choosing no element returns to that start and not
  // to an earlier selection.
  const std::int32_t before = SelectedIndex();
  bool none = false;
  const std::int16_t code = WaitForChoice(*this, form, dialog.pane(), codes, none);
  return TakeChoice(number, &form, code, none, before);
}

bool Kel_ELO::ChooseInSubWindow(std::int32_t& number, Kel_BOX0* field, HWND owner) {
  if (field == nullptr) {
    return false;
  }
  return RunChooser(number, ChooseWait::kAll, [&](Kel_WP_CL* pane, Kel_MSK& form) {
    if (!Kel_GetListUI()->OpenSubWindow(owner, pane, FormFilePath(".TXF").c_str(), kChoosePage,
                                        field)) {
      return false;
    }
    BindIndexBoxes(&form, 0);
    return true;
  });
}

bool Kel_ELO::ChooseListNearBox(std::int32_t& number, Kel_BOX0* field, HWND owner) {
  if (field == nullptr) {
    return false;
  }
  // The mask is loaded before the pop-up opens, where ChooseInSubWindow names its page in the
  // opening call. In this mode only the double click is taken specially; the append and no-element
  // codes do not act.
  return RunChooser(number, ChooseWait::kDoubleClick, [&](Kel_WP_CL* pane, Kel_MSK& form) {
    // A list mask that does not load leaves the fallback form; the dialog goes on.
    LoadListMask(&form, 0);
    std::int16_t column = 0;
    std::int16_t row = 0;
    field->PopupPosition(column, row);
    return Kel_GetListUI()->OpenPopup(owner, pane, kFrameFile, kChooseBar, kChooseTitle, 0, column,
                                      row);
  });
}

bool Kel_ELO::ChooseInFrame(std::int32_t& number) {
  Kel_ELO_UI* ui = Kel_GetListUI();
  if (number > 0) {
    SelectNumber(number);
  }
  Kel_MSK form;
  DialogScope dialog(this, Kel_ELO_PANE::kChoose, &form);
  if (dialog.pane() == nullptr) {
    return false;
  }
  LoadListMask(&form, 0);
  form.SelectFocusable(0);
  std::int16_t code = 0;
  do {
    ShowInMask(&form);
    code = ui->RunPaneUntilCommand(dialog.pane(), kFrameFile, kChooseBar);
  } while (ChooseKey(code));
  // This dialog has no way to choose no element, so the index passed as before is not read.
  return TakeChoice(number, &form, code, false, SelectedIndex());
}

bool Kel_ELO::ChooseInSubWindowAt(std::int32_t& number, const char* file, std::int16_t n,
                                  HWND owner, std::int16_t column, std::int16_t row,
                                  std::int16_t width, std::int16_t height) {
  if (file == nullptr) {
    return false;
  }
  return RunChooser(number, ChooseWait::kHelpAndDoubleClick, [&](Kel_WP_CL* pane, Kel_MSK& form) {
    if (!Kel_GetListUI()->OpenSubWindowAt(owner, pane, file, n, column, row, width, height)) {
      return false;
    }
    BindIndexBoxes(&form, 0);
    return true;
  });
}

bool Kel_ELO::ChooseBelowBoxFrom(std::int32_t& number, const char* file, std::int16_t n, HWND owner,
                                 Kel_BOX0* field) {
  std::int16_t column = 0;
  std::int16_t row = 0;
  if (field != nullptr) {
    field->PopupPosition(column, row);
  }
  const std::int16_t top = static_cast<std::int16_t>(row + 1);
  // A pop-up row of 10 gives top 11 and height 17; row 30 gives top 31 and, since 28 - 31 is
  // negative, the least height of 1. The field's column is not used, as the list starts at column
  // 1.
  return ChooseInSubWindowAt(number, file, n, owner, 1, top, kBelowWidth,
                             static_cast<std::int16_t>(std::max(kBelowRows - top, 1)));
}

bool Kel_ELO::ChooseForPane(Kel_WP_CL* pane, bool nearBox) {
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_BOX0* field = SelectedFieldOf(pane);
  if (field == nullptr) {
    return false;
  }
  std::int32_t number = 0;
  field->GetInt(number);
  HWND owner = ui->PaneWindow(pane);
  if (!(nearBox ? ChooseListNearBox(number, field, owner)
                : ChooseInSubWindow(number, field, owner))) {
    return false;
  }
  field->SetInt(number);
  // Both types must match before Bound() is taken as a Kel_ER, since the static_cast checks
  // nothing itself. The reference is resolved after SetInt, so that it follows the new number.
  if (field->DisplayType() == Kel_BOX0::kShowReference &&
      field->DataType() == Kel_BOX0::kDataObject) {
    Resolve(static_cast<Kel_ER*>(field->Bound()), true);
  }
  // The dialog attached the editor to its own pane, which is gone by now, so it must be put back
  // on the caller's.
  ui->RebindEditor(pane);
  return true;
}

bool Kel_ELO::ChooseFormForPane(Kel_WP_CL* pane) {
  return ChooseForPane(pane, false);
}

bool Kel_ELO::ChooseListForPane(Kel_WP_CL* pane) {
  return ChooseForPane(pane, true);
}

bool Kel_ELO::FieldPopupFrom(const char* file, std::int16_t n, Kel_WP_CL* pane) {
  return RunFieldPopup(pane, file != nullptr ? std::string(file) : FormFilePath(".TXF"), n, 0, 0,
                       nullptr);
}

bool Kel_ELO::ShowFieldSubForm(std::int16_t& code, std::int16_t column, std::int16_t row,
                               std::int16_t n, Kel_WP_CL* pane) {
  return RunFieldPopup(pane, FormFilePath(".TXS"), n, column, row, &code);
}

// Three records in a row make the pop-up: page 130 means bar 130, title 131 and form 132. The cell
// passed in goes to PopupPosition, which can change it.
bool Kel_ELO::RunFieldPopup(Kel_WP_CL* pane, const std::string& file, std::int16_t n,
                            std::int16_t column, std::int16_t row, std::int16_t* code) {
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_BOX0* field = SelectedFieldOf(pane);
  if (field == nullptr) {
    return false;
  }
  Kel_MSK form;
  DialogScope dialog(this, Kel_ELO_PANE::kForm, &form);
  field->PopupPosition(column, row);
  if (dialog.pane() == nullptr ||
      !dialog.Opened(ui->OpenPopup(ui->PaneWindow(pane), dialog.pane(), file.c_str(), n,
                                   static_cast<std::int16_t>(n + 1),
                                   static_cast<std::int16_t>(n + 2), column, row))) {
    return false;
  }
  // Must precede BindOnlyValueField: both bind the fields with id 1, and in the other order the
  // pop-up would edit the list's index instead of the caller's value.
  BindIndexBoxes(&form, 0);
  // The pop-up edits the caller's value: its field-id-1 fields share that binding.
  form.BindOnlyValueField(field);
  PrepareFocus(form);
  ui->AttachEditor(dialog.pane());
  WaitInPopup(code);
  ui->RebindEditor(pane);
  return true;
}

bool Kel_ELO::ContextPopup(std::int16_t& code, std::int16_t column, std::int16_t row,
                           Kel_WP_CL* pane, std::int16_t n) {
  // Other codes return before any mask is read. For these four, LoadPopupMask raises n to at least
  // 60.
  if (!OneOf(code, {4, 54, 84, 115})) {
    return false;
  }
  Kel_MSK form;
  if (!LoadPopupMask(&form, n)) {
    return false;
  }
  return ShowPopupMask(code, column, row, pane, &form);
}

bool Kel_ELO::ShowPopupMask(std::int16_t& code, std::int16_t column, std::int16_t row,
                            Kel_WP_CL* pane, Kel_MSK* form) {
  Kel_BOX0* field = SelectedFieldOf(pane);
  if (form == nullptr || field == nullptr) {
    return false;
  }
  form->BindOnlyValueField(field);
  field->PopupPosition(column, row);
  // Only the row is limited: 18 becomes 10, while 4 stays 4. The value field is bound above, since
  // ShowFormAt binds nothing.
  return ShowFormAt(code, column, std::min(row, kPopupMaskRowMax), pane, form);
}

bool Kel_ELO::ShowFormAt(std::int16_t& code, std::int16_t column, std::int16_t row, Kel_WP_CL* pane,
                         Kel_MSK* form) {
  Kel_ELO_UI* ui = Kel_GetListUI();
  if (form == nullptr || pane == nullptr) {
    return false;
  }
  // The form belongs to the caller and is neither loaded nor bound here, so the opening gets 0 as
  // the form number.
  DialogScope dialog(this, Kel_ELO_PANE::kForm, form);
  if (dialog.pane() == nullptr ||
      !dialog.Opened(ui->OpenPopup(ui->PaneWindow(pane), dialog.pane(), kPopupBarFile, kPopupBar,
                                   kPopupTitle, 0, column, row))) {
    return false;
  }
  PrepareFocus(*form);
  ui->AttachEditor(dialog.pane());
  WaitInPopup(&code);
  ui->RebindEditor(pane);
  return true;
}
