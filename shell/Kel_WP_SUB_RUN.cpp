// Sub-window runners, choice lists and the popup slot.
#include "shell/Kel_WP_SUB_RUN.h"

#include <memory>
#include <string>

#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_WP_MSK.h"

namespace {

constexpr const char* kDefaultFile = "MENU.TSY";

// Null until SetHelp installs a function; Help does nothing until then.
Kel_SubWindows::HelpFn g_help = nullptr;

void Help(const char* reference) {
  if (g_help != nullptr && reference != nullptr) {
    g_help(reference);
  }
}

// The body is the runner's, not the sub-window's: it goes when the runner ends.
struct Run {
  Kel_WP_SUB sub;
  std::unique_ptr<Kel_WP_MSK> body = std::make_unique<Kel_WP_MSK>();
  // The body member is destroyed before sub, so sub has to let go of it here or it would be left
  // with a dead pane.
  ~Run() {
    sub.DropBody();
    sub.DropKeyBar();
    sub.DestroyWindow();
  }
};

// Key bar and title of a page from the records of a file object.
void LoadBarAndTitle(Kel_WP_MODU* pane, Kel_FILE* file, std::int16_t keyRecord,
                     std::int16_t titleRecord) {
  Kel_BLC_STR text(256);
  // Without a key record the pane is given null; without a title record its title stays.
  pane->SetKeyBarRecord(g_Cfg.GetTextOf(file, keyRecord, &text) ? text.Text() : nullptr);
  if (g_Cfg.GetTextOf(file, titleRecord, &text)) {
    pane->SetTitle(text.Text());
  }
}

std::int16_t WaitForEnd(Kel_WP_SUB& sub) {
  for (;;) {
    const std::int16_t code = sub.RunModal();
    // RunModal also returns for codes that end nothing, and the wait goes on after those. The
    // window test stops it when the window is gone, whatever the code.
    if (code == KEY_ENTER || sub.IsExitCode(code) || sub.Hwnd() == nullptr) {
      return code;
    }
  }
}

}  // namespace

namespace Kel_SubWindows {

// Returns the function used before, so that a caller can put it back; null switches help off.
HelpFn SetHelp(HelpFn help) {
  const HelpFn before = g_help;
  g_help = help;
  return before;
}

std::int16_t RunFormInSubWindow(HWND owner, const char* file, std::int16_t keyBarRecord,
                                std::int16_t titleRecord, Kel_MSK* form, std::int16_t column,
                                std::int16_t row) {
  if (form == nullptr) {
    return 0;
  }
  Run run;
  if (run.sub.Attach(owner) == nullptr) {
    return 0;
  }
  Kel_FILE named;
  named.SetPath(file != nullptr && *file != 0 ? file : kDefaultFile);
  LoadBarAndTitle(&run.sub, &named, keyBarRecord, titleRecord);
  run.sub.SetFocus();
  run.body->SetMask(form, 0, false);
  run.sub.SetBody(run.body.get(), false);
  run.sub.RefreshBodyForm(true, true);
  // Comes last because it measures the key bar and sets the body's cells, so both must be in
  // place.
  run.sub.FitToForm(form, column, row);
  return WaitForEnd(run.sub);
}

// Builds the window without waiting in it. The sub-window takes over the body, but the form stays
// the caller's and must outlive that body. Record 40 gives the key bar and 41 the title.
bool PrepareSubWindow(HWND owner, Kel_FILE* file, std::int16_t record, Kel_MSK* form,
                      Kel_WP_SUB* sub, std::int16_t column, std::int16_t row) {
  if (form == nullptr || sub == nullptr || file == nullptr || sub->Attach(owner) == nullptr) {
    return false;
  }
  LoadBarAndTitle(sub, file, record, static_cast<std::int16_t>(record + 1));
  sub->SetFocus();
  auto* body = new Kel_WP_MSK();
  body->SetMask(form, 0, false);
  sub->SetBody(body, true);
  sub->RefreshBodyForm(true, true);
  sub->FitToForm(form, column, row);
  return true;
}

std::int16_t RunSubWindowForm(HWND owner, Kel_FILE* file, std::int16_t record, Kel_MSK* form,
                              std::int16_t column, std::int16_t row) {
  if (form == nullptr) {
    return 0;
  }
  Kel_WP_SUB sub;
  if (!PrepareSubWindow(owner, file, record, form, &sub, column, row)) {
    return 0;
  }
  const std::int16_t code = WaitForEnd(sub);
  sub.DropBody();
  sub.DropKeyBar();
  sub.DestroyWindow();
  return code;
}

bool ConfirmInSubWindow(HWND owner, const char* file, std::int16_t record, Kel_MSK* form,
                        std::int16_t column, std::int16_t row) {
  if (file == nullptr) {
    return false;
  }
  Kel_FILE named;
  named.SetPath(*file != 0 ? file : kDefaultFile);
  const std::int16_t code = RunSubWindowForm(owner, &named, record, form, column, row);
  // Yes is F2, Enter or a click on the F2 button, which arrives as KEY_BUTTON_BASE + 2.
  return code == KEY_F2 || code == KEY_ENTER || code == KEY_BUTTON_BASE + 2;
}

// A page is a run of records: from record 20 on, 20 is the key bar, 21 the title, and the form is
// loaded from 22. If the file is not located, pane and form stay untouched.
bool LoadPageIntoPane(Kel_FILE* file, std::int16_t record, Kel_WP_MODU* pane, Kel_MSK* form) {
  if (file == nullptr || pane == nullptr || form == nullptr || !g_Cfg.LocateTextFile(file)) {
    return false;
  }
  form->LoadFrom(file, static_cast<std::int16_t>(record + 2));
  LoadBarAndTitle(pane, file, record, static_cast<std::int16_t>(record + 1));
  return true;
}

// Shows a page as a choice list and gives the number of the clicked entry, or the code that ended
// the list. ST_NOT_HANDLED means the list could not be shown.
std::int16_t ChooseFromFile(std::int16_t column, std::int16_t row, Kel_FILE* file,
                            std::int16_t record, Kel_WP* ownerPane) {
  if (ownerPane == nullptr) {
    return ST_NOT_HANDLED;
  }
  // Declared before run, so it is destroyed after the body that points to it.
  Kel_MSK form;
  Run run;
  if (run.sub.Attach(ownerPane->Hwnd()) == nullptr) {
    return ST_NOT_HANDLED;
  }
  // A click on an entry's label, value or unit reaches the wait as its result.
  run.body->SetMask(&form, MSK_REPORT_COMMITS, false);
  run.sub.SetBody(run.body.get(), false);
  if (!LoadPageIntoPane(file, record, &run.sub, &form)) {
    return ST_NOT_HANDLED;
  }
  run.sub.FitToForm(&form, column, row);
  for (;;) {
    const std::int16_t code = run.sub.RunModal();
    // A window that is gone counts as leaving without a choice, whatever code RunModal gave.
    if (run.sub.Hwnd() == nullptr) {
      return KEY_EXIT;
    }
    Kel_BOX* selected = form.SelectedBox();
    switch (code) {
      case KEY_EXIT:
      case KEY_BUTTON_BASE + 10:
        return code;
      case KEY_RIGHT_CLICK:
      case KEY_MARKER_BASE:
        if (selected != nullptr) {
          const Kel_MASKE& f = selected->Format();
          const char* label = f.label != nullptr ? f.label->Text() : "";
          // Help leaves the list open. An option mark uses its label as the reference, or a
          // general page when its classId is 0; static and graphic fields use their label, and
          // other kinds give no help.
          if (f.DisplayType() == Kel_BOX0::kShowOptionMark) {
            Help(f.classId != 0 ? label : "SERANTO.HTM#CKL_SUB");
          } else if (f.DisplayType() == Kel_BOX0::kShowStatic ||
                     f.DisplayType() == Kel_BOX0::kShowGraphic) {
            Help(label);
          }
        }
        continue;
      case KEY_MARKER_BASE + 1:
      case KEY_HIT_UNIT:
        if (selected != nullptr) {
          return static_cast<std::int16_t>(selected->GetNumber());
        }
        continue;
      default:
        if (code == KEY_ENTER || run.sub.IsExitCode(code)) {
          return code;
        }
        continue;
    }
  }
}

std::int16_t ChooseFromFileByName(std::int16_t column, std::int16_t row, const char* file,
                                  std::int16_t record, Kel_WP* ownerPane) {
  Kel_FILE named;
  // A null name becomes an empty path; the default file is not put in here.
  named.SetPath(file != nullptr ? file : "");
  return ChooseFromFile(column, row, &named, record, ownerPane);
}

}  // namespace Kel_SubWindows

// ---- the popup slot

bool Kel_POPUP::CreatePopup() {
  // Saves the old display's place in m_x and m_y, from which the new one takes it.
  DropPopup();
  auto* display = new Kel_WP_DSP();
  display->SetRemembered(m_x, m_y);
  HWND owner = m_owner ? m_owner() : nullptr;
  if (display->Attach(owner) == nullptr) {
    delete display;
    return false;
  }
  auto* body = new Kel_WP_MSK();
  // The body shows the display's own form, so the lines ShowLines adds appear in it.
  body->SetMask(&display->Form(), 0, false);
  if (!display->SetBody(body, true)) {
    delete display;
    return false;
  }
  // Set only now, so a failed step leaves the slot empty.
  m_display = display;
  return true;
}

void Kel_POPUP::DropPopup() {
  m_shown = false;
  if (m_display != nullptr) {
    m_x = m_display->RememberedX();
    m_y = m_display->RememberedY();
    Kel_WP::Delete(m_display);
    m_display = nullptr;
  }
}

bool Kel_POPUP::ShowPopup() {
  // The display is made on first use and then kept; each showing starts with an empty form.
  if (m_display == nullptr && !CreatePopup()) {
    return false;
  }
  m_display->ClearForm();
  m_display->Show();
  m_shown = true;
  return true;
}

void Kel_POPUP::HidePopup() {
  m_shown = false;
  if (m_display != nullptr) {
    m_display->Hide();
  }
}

void Kel_POPUP::ShowPopupRecord(const Kel_BLC* file, std::int16_t record) {
  // The popup is shown even for a null file, and is then empty.
  if (!ShowPopup() || file == nullptr) {
    return;
  }
  m_display->ShowTextOf(file, record);
  // Follows the text, since the size comes from the form's boxes. Column 5 and row 10 count only
  // where no place is remembered.
  m_display->FitToForm(&m_display->Form(), 5, 10);
}
