// Panes for the editable list's loops and dialogs.
#include "shell/Kel_WP_EL_VIEWS.h"

#include <new>

#include "shell/Kel_WP_CL.h"
#include "shell/Kel_WP_DIR.h"
#include "shell/Kel_WP_EL.h"
#include "shell/Kel_WP_MSK.h"

Kel_WP_EL_VIEWS::~Kel_WP_EL_VIEWS() = default;

// The pane comes back with its form and list bound but without Attach having been called. A failed
// allocation, or a kind outside the switch, gives null. The caller returns the pane through
// DropPane.
Kel_WP_CL* Kel_WP_EL_VIEWS::MakePane(Kel_ELO* list, Kel_ELO_PANE kind, Kel_MSK* form) {
  Kel_WP_CL* pane = nullptr;
  switch (kind) {
    case Kel_ELO_PANE::kLine:
      pane = new (std::nothrow) Kel_WP_EL_LINE();
      break;
    case Kel_ELO_PANE::kDetail:
      pane = new (std::nothrow) Kel_WP_EL_DET();
      break;
    case Kel_ELO_PANE::kChoose:
      pane = new (std::nothrow) Kel_WP_EL_CHS();
      break;
    case Kel_ELO_PANE::kForm:
      pane = new (std::nothrow) Kel_WP_MSK();
      break;
    case Kel_ELO_PANE::kDir:
      pane = new (std::nothrow) Kel_WP_DIR();
      break;
  }
  if (pane == nullptr) {
    return nullptr;
  }
  // The false keeps ownership of the form with the caller, so deleting the pane must not delete
  // the form.
  pane->SetContent(form, false);
  // Only panes built on Kel_WP_EL take a list; for the others the cast gives null and the list
  // argument goes unused.
  if (auto* listPane = dynamic_cast<Kel_WP_EL*>(pane)) {
    listPane->AttachList(list);
  }
  return pane;
}

void Kel_WP_EL_VIEWS::DropPane(Kel_WP_CL* pane) {
  // Unbinding comes before Delete because the pane's memory may outlive this call while one of its
  // handlers is still running, and the caller may drop the form in that time.
  if (pane != nullptr) {
    // The form belongs to the caller, who drops it after the pane.
    pane->SetContent(nullptr, false);
  }
  Kel_WP::Delete(pane);
}

void Kel_WP_EL_VIEWS::SetPaneKeyMask(Kel_WP_CL* pane, std::uint16_t mask) {
  if (auto* listPane = dynamic_cast<Kel_WP_EL*>(pane)) {
    listPane->SetPaneKeyMask(mask);
  }
}

Kel_MSK* Kel_WP_EL_VIEWS::PaneForm(Kel_WP_CL* pane) {
  return pane != nullptr ? pane->Content() : nullptr;
}

HWND Kel_WP_EL_VIEWS::PaneWindow(Kel_WP_CL* pane) {
  return pane != nullptr ? pane->Hwnd() : nullptr;
}

void Kel_WP_EL_VIEWS::RebindEditor(Kel_WP_CL* pane) {
  if (auto* formPane = dynamic_cast<Kel_WP_MSK*>(pane)) {
    formPane->RebindEditor();
  }
}

void Kel_WP_EL_VIEWS::AttachEditor(Kel_WP_CL* pane) {
  if (auto* formPane = dynamic_cast<Kel_WP_MSK*>(pane)) {
    formPane->AttachFieldEditor();
  }
}

void Kel_WP_EL_VIEWS::MoveCursor(Kel_WP_CL* pane, std::int32_t step) {
  if (auto* listPane = dynamic_cast<Kel_WP_EL*>(pane)) {
    listPane->MoveCursor(step);
  }
}
