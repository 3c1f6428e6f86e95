// The positions view of a loaded program.
#include "testprog/Kel_DPO_VIEW.h"

#include "base/Kel_Codes.h"
#include "model/Kel_ELO_Pane.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_DTX.h"
#include "testprog/Kel_PZE_DPO.h"

namespace {

// Puts the text box and the position boxes on one loaded form, hands that form to a detail pane
// and runs a key loop that refills it for the current position. The form is declared before the
// pane scope, so on return the pane is destroyed while its form still exists.
constexpr std::int16_t kViewForm = 132;
constexpr std::int16_t kGridColumnType = 2;
constexpr std::int16_t kBodyColumn = 1;
constexpr std::int16_t kBodyRow = 6;
// The view's key bar comes from the frame's own texts.
constexpr std::int16_t kKeyBar = 10;

}  // namespace

bool Kel_BuildPositionView(Kel_PZO_DPO& positions, Kel_DTX* text, Kel_MSK* form) {
  if (form == nullptr) {
    return false;
  }
  const bool loaded = form->Load(positions.FormFilePath(".TXF").c_str(), kViewForm);
  form->UpdateEditable(0);
  if (text != nullptr) {
    text->AddTextBox(kBodyColumn, kBodyRow, form);
  }
  std::int16_t column = kBodyColumn;
  std::int16_t row = kBodyRow;
  positions.AddBoxesForAll(column, row, form, kGridColumnType);
  return loaded;
}

bool Kel_PositionOverview(Kel_PZO_DPO& positions, Kel_DTX* text) {
  Kel_MSK form;
  Kel_BuildPositionView(positions, text, &form);
  positions.EnsureCurrent();
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_ELO_PaneScope pane(&positions, Kel_ELO_PANE::kDetail, &form);
  if (pane.get() == nullptr) {
    return false;
  }
  positions.BindIndexBoxes(&form, 0);
  form.SelectFocusable(0);
  bool shown = false;
  for (;;) {
    positions.ShowInMask(&form);
    // The pane is shown once, after the first fill; later passes only refill the form.
    if (!shown) {
      ui->ShowPaneInMain(pane.get(), "", kKeyBar);
      shown = true;
    }
    std::int16_t code = ui->WaitForCode();
    // Enter is taken before HandleNavKey can see it: it moves on one position and selects the
    // first focusable field again. For other codes, a true answer from HandleNavKey ends the loop.
    if (code == KEY_ENTER) {
      positions.SelectForward(1);
      form.SelectFocusable(0);
      continue;
    }
    if (positions.HandleNavKey(code)) {
      break;
    }
  }
  ui->EndPanePage();
  positions.SetDetailFocus(static_cast<std::int16_t>(form.SelectedIndex()));
  return true;
}
