// The test data on screen: the ten statistics display pages, the data forms, the
// characteristics in rows or in a table, and the run's view in the frame's popup display.
#include <windows.h>

#include <memory>

#include "base/Kel_BLC.h"
#include "base/Kel_Codes.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "results/Kel_DAT.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_DOKU.h"
#include "shell/Kel_WP_MSK.h"
#include "shell/Kel_WP_SUB.h"
#include "testprog/Kel_PZE_DPO.h"
#include "tester/Kel_TMOD.h"

namespace {

// The form of section 30 * page + 10 of a page file.
std::int16_t PageSection(std::int16_t page) {
  // Page 0 gives section 10, page 2 section 70 and page 9 section 280. The same spacing serves the
  // display file and the data form file.
  return static_cast<std::int16_t>(30 * page + 10);
}

// The popup display of the main frame, shown and emptied; null when it cannot be shown.
Kel_WP_DSP* OpenPopup() {
  // ShowPopup comes first: a popup that cannot be shown hands out no display, and the caller gives
  // up on the null.
  if (!g_Frame.Popup().ShowPopup()) {
    return nullptr;
  }
  return g_Frame.Popup().Display();
}

}  // namespace

// True means the code was used up here. RunDisplayPages takes that as its signal to redraw and
// tests for an exit code only when it gets false.
bool Kel_DAT::OnDisplayKey(std::int16_t code) {
  switch (code) {
    case KEY_F7:
    case KEY_PAGE_DOWN:
    case KEY_BUTTON_BASE + KEY_F7:
      StepStatPage(1);
      return true;
    case KEY_PAGE_UP:
      StepStatPage(-1);
      return true;
    case KEY_HOME:
      SetStatPage(0);
      return true;
    // Nothing changes here, but the true makes the page loop rebuild the page, so the figures of
    // the finished cycle appear.
    case CMD_CYCLE_DONE:
      return true;
    default:
      return false;
  }
}

// Wraps the page number at both ends: 10 becomes 0 and -1 becomes 9. The page goes back through
// the reference, so the caller must store it, or the next step would start from the unwrapped
// number.
bool Kel_DAT::ShowDisplayPage(std::int16_t& page, Kel_MSK* form) {
  if (page < 0) {
    page = 9;
  } else if (page > 9) {
    page = 0;
  }
  return BuildDisplayPage(page, form);
}

// Page 0 is no page of its own but stands for a choice by the last result. The test mode names one
// page for a failed part and one for a good part; without a test mode, or when it names 0, page 1
// is shown.
std::int16_t Kel_DAT::ShownDisplayPage(std::int16_t page) const {
  if (page != 0) {
    return page;
  }
  std::int16_t chosen = 0;
  if (testMode != nullptr) {
    const Kel_TMOD_VALUES v = testMode->Values();
    // Just the low four bits name the page: 0x23 gives page 3. The choice can therefore reach 15,
    // beyond the nine pages that stepping reaches.
    chosen = static_cast<std::int16_t>(
        (prg.points.Result().IsFailed() ? v.pageAfterFailed : v.pageAfterGood) & 0x0F);
  }
  return chosen != 0 ? chosen : 1;
}

// Resolves page 0, loads the page's section as the background and then appends the live boxes for
// that page. The result tells only whether the section was loaded; the boxes are added either way.
bool Kel_DAT::BuildDisplayPage(std::int16_t page, Kel_MSK* form) {
  if (form == nullptr) {
    return false;
  }
  page = ShownDisplayPage(page);
  form->Clear();
  const bool loaded = form->Load(kDisplayFile, PageSection(page));
  std::int16_t column = 1;
  std::int16_t row = 6;
  auto textAndPositions = [&](std::uint16_t kind) {
    prg.program.texts.AddTextBox(column, row, form);
    prg.program.positions.AddBoxesForAll(column, row, form, kind);
  };
  switch (page) {
    case 1:
    case 5:
      textAndPositions(2);
      break;
    case 6:
      textAndPositions(3);
      break;
    case 7:
      textAndPositions(4);
      break;
    case 2:
      // The table is built and its paging reset before its head and rows go to the form, so the
      // rows start from the first one, not from where an earlier view had paged to.
      BuildResultTable(1);
      table.ResetPaging();
      table.HeadToForm(2, 3, form);
      table.RowsToForm(2, 7, form);
      break;
    case 3:
    case 4:
      column = 2;
      row = 3;
      // Pages 3 and 4 share one layout and differ only in the last argument, 2 or 0.
      prg.points.AddBoxesForAll(column, row, form, page == 3 ? 2 : 0);
      break;
    case 8:
      AddCharacteristicRows(form, 2, 3);
      break;
    case 9:
      AddCharacteristicColumns(form, 3, 5, Kel_PZE_MRK::kFieldPointValue);
      break;
    default:
      break;  // pages 10 to 15 are their sections alone
  }
  return loaded;
}

// Runs its own loop until an exit code arrives. A code that is neither a page key nor an exit is
// dropped without a redraw.
void Kel_DAT::RunDisplayPages() {
  SetStatPage(1);
  if (!g_Frame.OpenFormPage(0)) {
    return;
  }
  g_Frame.ShowPageHeading(kDisplayFile, kDisplayKeyBar, kDisplayTitle);
  bool refresh = true;
  for (;;) {
    if (refresh) {
      refresh = false;
      if (Kel_MSK* form = g_Frame.CurrentForm()) {
        // ShowDisplayPage wraps the number in a local copy, which is then stored. The member thus
        // holds 0 to 9 again before the next key steps it.
        std::int16_t page = m_statPage;
        ShowDisplayPage(page, form);
        m_statPage = page;
        // Binding follows the building, since Clear and Load have just replaced the boxes of the
        // form.
        BindForm(form);
        g_Frame.RefreshForm(false, false);
      }
      g_Frame.Layout();
      g_Doku.BeginScreen(1, dynamic_cast<Kel_WP_DOKU*>(g_Frame.CurrentFormPane()));
    }
    // The page keys come first: F7 and its button are labelled on the key bar, which would
    // make them end the page.
    const std::int16_t code = g_Frame.WaitForCode();
    refresh = OnDisplayKey(code);
    if (!refresh && g_Frame.MainPane().IsExitCode(code)) {
      break;
    }
  }
  g_Doku.EndScreen();
  g_Frame.EndPanePage();
}

// Takes any 16-bit number: one with the top bit set would be negative as a page and becomes 0, and
// 10 or more becomes 9. So 3 shows section 100, and 40 shows section 280.
bool Kel_DAT::ShowDatForm(std::uint16_t n) {
  std::int16_t page = (n & 0x8000) != 0 ? 0 : static_cast<std::int16_t>(n);
  if (page >= 10) {
    page = 9;
  }
  if (!g_Frame.ShowFormPage(kDataFormFile, PageSection(page), 0)) {
    return false;
  }
  BindForm(g_Frame.CurrentForm());
  g_Frame.RunCurrentForm(true);
  return true;
}

// Loads the row form once as a pattern and copies it for the label line and for each
// characteristic. Column and row are where the first value line goes; the labels take the row
// above, so row must leave room for them.
void Kel_DAT::AddCharacteristicRows(Kel_MSK* form, std::int16_t column, std::int16_t row) {
  if (form == nullptr) {
    return;
  }
  Kel_MSK rowForm;
  rowForm.Load(kMrkFormFile, kMrkRowForm);
  const auto dx = static_cast<std::int16_t>(column - 1);
  {
    Kel_MSK labels;
    labels.AppendBoxesOf(&rowForm);
    labels.MakeLabelRow(dx, static_cast<std::int16_t>(row - 1));
    form->AppendBoxesOf(&labels);
  }
  for (std::int32_t i = 0; i < prg.characteristics.Count(); ++i) {
    Kel_PZE_MRK* mrk = prg.characteristics.CharacteristicAt(i);
    if (mrk == nullptr) {
      // The row is counted from i, so a missing characteristic leaves its line empty and the
      // others keep their places: with row 3, index 2 stands on row 5 either way.
      continue;
    }
    Kel_MSK line;
    line.AppendBoxesOf(&rowForm);
    // The copy is bound before it is moved and appended, so each line carries the binding to its
    // own characteristic into the target form.
    mrk->BindMaskDefault(&line);
    line.MoveToRow(dx, static_cast<std::int16_t>(row + i));
    form->AppendBoxesOf(&line);
  }
}

// Lays the characteristics side by side. One box per characteristic is built in a scratch form,
// which is then copied into a label row and a unit row and finally used itself as the value row.
// The names of the positions go into a second scratch form above them.
void Kel_DAT::AddCharacteristicColumns(Kel_MSK* form, std::int16_t column, std::int16_t row,
                                       std::int16_t type) {
  if (form == nullptr) {
    return;
  }
  Kel_MSK values;
  Kel_MSK positionNames;
  std::int16_t x = 1;
  for (std::int32_t i = 0; i < prg.characteristics.Count(); ++i) {
    Kel_PZE_MRK* mrk = prg.characteristics.CharacteristicAt(i);
    if (mrk == nullptr) {
      continue;
    }
    Kel_BOX* box = values.AppendBox();
    if (box == nullptr) {
      // The columns made so far are still laid out below; only the remaining characteristics are
      // dropped.
      break;
    }
    box->ApplyNumberFormat(&mrk->format);
    Kel_MASKE& f = box->Format();
    const auto width = static_cast<std::int16_t>(mrk->NameWidth());
    // Label, value and unit get the same width, that of the name, so the three rows line up in one
    // column.
    f.labelWidth = width;
    f.valueWidth = width;
    f.unitWidth = width;
    f.column = x;
    if (const Kel_BLC_STR* name = mrk->Name()) {
      Kel_BLC_STR text(*name);
      text.Terminate();
      box->SetLabelText(text.Text());
    }
    box->SetNumber(mrk->GetNumber());
    f.typeWord = Kel_BOX0::kShowReal;
    f.fieldId = type;
    f.classId = Kel_PZE_MRK::kClassId;
    // A characteristic that does not bind the box by this field type is attached as the box's
    // element instead.
    if (!mrk->BindBox(box, type)) {
      box->BindElement(mrk);
    }
    if (Kel_PZE_DPO* position = mrk->point.PositionRow()) {
      Kel_BOX* name = positionNames.AppendBox();
      if (name != nullptr) {
        // The copy takes over column and width from the value box. It must be unbound at once, or
        // the heading would stay tied to the characteristic's value.
        name->CopyFrom(box);
        name->Unbind();
        Kel_BLC_STR text;
        if (position->Name() != nullptr) {
          text.Assign(position->Name());
        }
        text.Terminate();
        name->SetUnitText(text.Text());
        Kel_MASKE& n = name->Format();
        n.typeWord = Kel_BOX0::kShowStatic;
        n.fieldId = 0;
        n.row = 0;
        // With label and value at width 0, only the unit part is left, and it carries the
        // position's name in the full column width.
        n.labelWidth = 0;
        n.valueWidth = 0;
        n.graphicKind = 15;
        n.markerBits = 0;
        n.numberFormat = 7;
      }
    }
    // One blank separates the columns: names 8 and 5 wide put the columns at 1, 10 and 16. A
    // skipped characteristic takes no space.
    x = static_cast<std::int16_t>(x + width + 1);
  }
  // Column and row count from 1, the shift from 0, so column 3 shifts by 2. A 0 stays 0 and does
  // not turn negative.
  const auto dx = static_cast<std::int16_t>(column != 0 ? column - 1 : column);
  const auto dy = static_cast<std::int16_t>(row != 0 ? row - 1 : row);
  form->AppendBoxesShifted(&positionNames, dx, dy);
  const std::int16_t labelRow = 1;
  const std::int16_t unitRow = 2;
  const std::int16_t valueRow = 3;
  Kel_MSK labels;
  labels.AppendBoxesOf(&values);
  labels.MakeLabelRow(0, labelRow);
  form->AppendBoxesShifted(&labels, dx, dy);
  Kel_MSK units;
  units.AppendBoxesOf(&values);
  units.MakeUnitRow(0, unitRow);
  form->AppendBoxesShifted(&units, dx, dy);
  // The value boxes move last, because the label and unit rows are copied from them first.
  values.MoveToRow(0, valueRow);
  form->AppendBoxesShifted(&values, dx, dy);
}

// Uses the same row layout as statistics page 8, but as a form page of its own with the key bar of
// the characteristics file.
void Kel_DAT::ShowCharacteristics() {
  if (!g_Frame.OpenFormPage(0)) {
    return;
  }
  Kel_MSK* form = g_Frame.CurrentForm();
  if (form != nullptr) {
    form->Clear();
    form->Load(kDisplayFile, kCharacteristicsSection);
    AddCharacteristicRows(form, 2, 3);
  }
  g_Frame.MainPane().LoadKeyBar(kMrkFormFile, kMrkKeyBar);
  g_Frame.Layout();
  g_Frame.RunCurrentForm(false);
}

void Kel_DAT::ShowCharacteristicTable() {
  // Derived data is rebuilt first, because the columns take over each characteristic's number,
  // format and name width as they are built.
  prg.BuildDerived();
  if (!g_Frame.ShowFormPage(kMrkFormFile, kMrkTablePage, 0)) {
    return;
  }
  Kel_MSK* form = g_Frame.CurrentForm();
  AddCharacteristicColumns(form, 3, 5, Kel_PZE_MRK::kFieldTolValue);
  BindForm(form);
  g_Frame.Layout();
  g_Frame.RunCurrentForm(false);
}

// Fills the popup with either the numbering form or the result of the run. False means an unknown
// kind or a popup that cannot be shown.
bool Kel_DAT::ShowTestView(std::int16_t kind) {
  if (kind != kViewNumbering && kind != kViewResult) {
    return false;
  }
  Kel_WP_DSP* popup = OpenPopup();
  if (popup == nullptr) {
    return false;
  }
  Kel_MSK& form = popup->Form();
  if (kind == kViewNumbering) {
    popup->SetTitleFromText(kTestFormFile, kNumberingTitle);
    form.Load(kTestFormFile, kNumberingForm);
    BindFields(&form);
    // The numbers the operator may type are field group 2.
    constexpr std::int16_t kNumberGroup = 2;
    // Either setting of the test mode opens the number fields for typing. With neither, the form
    // only displays them and no field is selected.
    bool typed = false;
    if (testMode != nullptr && testMode->AskNumberBeforeRun()) {
      form.UpdateEditable(kNumberGroup);
      typed = true;
    }
    if (testMode != nullptr && testMode->NumberByGoodCounter()) {
      form.UpdateEditable(kNumberGroup);
      typed = true;
    }
    popup->FitToForm(&form, 30, 10);
    // The fresh form has no selection; without one the editor would take no field.
    if (typed) {
      form.SelectFocusable(0);
    }
    if (auto* pane = dynamic_cast<Kel_WP_MSK*>(popup->Body())) {
      pane->AttachFieldEditor();
    }
    return true;
  }
  popup->SetTitleWithNumber(kStatFile, kResultTitle, log.Block().DisplayNumber(), 2, ' ');
  Kel_GES& result = prg.points.Result();
  // Without a test mode the values are all defaults, so the result boxes still have a defined
  // display setting.
  const Kel_TMOD_VALUES v = testMode != nullptr ? testMode->Values() : Kel_TMOD_VALUES{};
  result.AddResultBoxes(&form, static_cast<std::int16_t>(v.resultDisplay & 0x0F));
  // The callback may be unset; that counts as 0, meaning no hold page and no key bar.
  const std::int16_t hold = m_holdPage ? m_holdPage() : 0;
  if (hold != 0) {
    popup->LoadKeyBar(kRunTextFile, hold);
    if (testMode != nullptr && testMode->HoldAfterGood(static_cast<std::uint8_t>(result.flags)) &&
        form.Count() > 0) {
      if (auto* first = dynamic_cast<Kel_BOX0*>(form.At(0))) {
        // The unit part is made before its text is set. The first box then shows the counter
        // beside the result and is mapped to it as well.
        first->SetBlankUnit(10);
        Kel_BLC_STR count;
        count.AppendIntPad(counters.counter3.Get(), 3, 0, ' ');
        count.Terminate();
        first->SetUnitText(count.Text());
        counters.counter3.MapFormField(first, Kel_CTR::kFieldValue);
        first->Format().valueWidth = 1;
      }
    }
  } else {
    popup->DropKeyBar();
  }
  popup->FitToForm(&form, 30, 10);
  return true;
}

// Only a left button press on a view other than 0 opens anything. Other messages return true
// untouched, so false comes solely from a view that could not be shown.
bool Kel_DAT::OnViewClick(std::int16_t kind, UINT msg) {
  if (msg != WM_LBUTTONDOWN || kind == 0) {
    return true;
  }
  return ShowTestView(kind);
}
