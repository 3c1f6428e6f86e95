// Choose dialogs and pop-up forms of the editable list: the list shown to pick an element
// from, in a sub-window or as the frame's page, and small forms that edit one field.
#include <algorithm>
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

bool Accepted(std::int16_t code) {
  return code == KEY_F2 || code == 52 || code == 113;
}

constexpr const char* kFrameFile = "PZ.TSY";
constexpr std::int16_t kChooseBar = 7;

// A pane and, once opened, the sub-window around it; both go when the dialog returns.
class DialogScope {
 public:
  DialogScope(Kel_ELO* list, Kel_ELO_PANE kind, Kel_MSK* form) : m_pane(list, kind, form) {}
  ~DialogScope() {
    if (m_open) {
      Kel_GetListUI()->CloseSubWindow();
    }
  }
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;
  bool Open(HWND owner, const std::string& file, std::int16_t n, Kel_BOX0* near) {
    m_open = m_pane.get() != nullptr &&
             Kel_GetListUI()->OpenSubWindow(owner, m_pane.get(), file.c_str(), n, near);
    return m_open;
  }
  Kel_WP_CL* pane() const { return m_pane.get(); }

 private:
  Kel_ELO_PaneScope m_pane;
  bool m_open = false;
};

}  // namespace

bool Kel_ELO::ChooseKey(std::int16_t& code) {
  if (OneOf(code, {2, 13, 22, 52, 113})) {
    code = KEY_F2;
    return false;
  }
  return !HandleNavKey(code);
}

bool Kel_ELO::ChooseInSubWindow(std::int32_t& number, Kel_BOX0* field, HWND owner) {
  if (field == nullptr) {
    return false;
  }
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_MSK form;
  DialogScope dialog(this, Kel_ELO_PANE::kChoose, &form);
  if (dialog.pane() == nullptr) {
    return false;
  }
  if (number > 0) {
    SelectNumber(number);
  }
  if (!dialog.Open(owner, FormFilePath(".TXF"), kChoosePage, field)) {
    return false;
  }
  BindIndexBoxes(&form, 0);
  form.SelectFocusable(0);
  const std::int32_t before = SelectedIndex();
  bool none = false;
  std::int16_t code = 0;
  do {
    ShowInMask(&form);
    for (;;) {
      code = ui->WaitSubCode();
      if (OneOf(code, {3, 20, 53, 83})) {
        ShowHelp(ui->PaneWindow(dialog.pane()));
        continue;
      }
      if (OneOf(code, {5, 55})) {
        if (AppendNumbered()) {
          code = KEY_F2;
          break;
        }
        continue;
      }
      if (OneOf(code, {6, 56})) {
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
  } while (ChooseKey(code));
  m_listFocus = static_cast<std::int16_t>(form.SelectedIndex());
  if (none) {
    // No element chosen; the list keeps a current element for the forms that show it.
    number = 0;
    Select(before);
  } else {
    number = SelectedNumber();
  }
  return Accepted(code);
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
  m_listFocus = static_cast<std::int16_t>(form.SelectedIndex());
  number = SelectedNumber();
  return Accepted(code);
}

bool Kel_ELO::ChooseFormForPane(Kel_WP_CL* pane) {
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_MSK* form = pane != nullptr ? ui->PaneForm(pane) : nullptr;
  Kel_BOX0* field = form != nullptr ? form->SelectedBox() : nullptr;
  if (field == nullptr) {
    return false;
  }
  std::int32_t number = 0;
  field->GetInt(number);
  if (!ChooseInSubWindow(number, field, ui->PaneWindow(pane))) {
    return false;
  }
  field->SetInt(number);
  if (field->DisplayType() == Kel_BOX0::kShowReference &&
      field->DataType() == Kel_BOX0::kDataObject) {
    Resolve(static_cast<Kel_ER*>(field->Bound()), true);
  }
  ui->RebindEditor(pane);
  return true;
}

bool Kel_ELO::FieldPopupFrom(const char* file, std::int16_t n, Kel_WP_CL* pane) {
  return RunFieldPopup(pane, file != nullptr ? std::string(file) : FormFilePath(".TXF"), n);
}

bool Kel_ELO::RunFieldPopup(Kel_WP_CL* pane, const std::string& file, std::int16_t n) {
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_MSK* callerForm = pane != nullptr ? ui->PaneForm(pane) : nullptr;
  Kel_BOX0* field = callerForm != nullptr ? callerForm->SelectedBox() : nullptr;
  if (field == nullptr) {
    return false;
  }
  Kel_MSK form;
  DialogScope dialog(this, Kel_ELO_PANE::kForm, &form);
  if (!dialog.Open(ui->PaneWindow(pane), file, n, field)) {
    return false;
  }
  BindIndexBoxes(&form, 0);
  // The pop-up edits the caller's value: its field-id-1 fields share that binding.
  form.BindOnlyValueField(field);
  form.UpdateEditable(0);
  if (form.SelectedIndex() <= 0) {
    form.SelectFocusable(0);
  }
  for (;;) {
    const std::int16_t code = ui->WaitSubCode();
    if (code == KEY_ENTER || ui->IsSubExitCode(code)) {
      break;
    }
  }
  ui->RebindEditor(pane);
  return true;
}
