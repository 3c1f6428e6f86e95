// The hardware-data tables' editors: what each code does on each field of their forms, driven
// through the scripted windows layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "base/Kel_DC.h"
#include "measure/Kel_DHW.h"
#include "measure/Kel_PZO_MV.h"
#include "model/Kel_BOX.h"
#include "tests/measure/command_case.h"
#include "tests/measure/hw_rows.h"
#include "tests/model/install_cfg.h"
#include "tests/model/list_ui_fake.h"
#include "w32/gdi_test.h"
#include "w32/user_test.h"

namespace {

// Builds the definition table the tests below share: the demo calibrations, modules 1 and 2, and
// one definition whose slots name calibrations 1 and 2 and whose module is 2. References are
// entered as plain numbers, so CheckRefs comes after the rows they name exist. Row 0 is then
// selected, because the editors work on the selected row.
void FillDefinitions(Kel_PZO_MV& mv) {
  FillCalibrations(mv.Calibrations(), kDemoCalibrations);
  for (std::int32_t n : {1, 2}) {
    auto* module = dynamic_cast<Kel_PZE_ZV*>(mv.Modules().AppendNew());
    module->SetNumber(n);
    module->SetNameText(("M" + std::to_string(n)).c_str());
  }
  auto* row = dynamic_cast<Kel_PZE_MV*>(mv.AppendNew());
  row->SetNumber(1);
  row->SetNameText("DC");
  row->slots[0].mode = 3;
  row->slots[0].SetNumber(1);
  row->slots[1].mode = 4;
  row->slots[1].index = 2;
  row->slots[1].SetNumber(2);
  row->module.SetNumber(2);
  mv.CheckRefs();
  mv.Select(0);
}

}  // namespace

// A case gives the field id, the code sent, the expected result, the code as it stands afterwards
// and the expected log. The fourth number matters: field 23 is sent 3 or 83 and comes back with 4,
// while a command that is not handled leaves its code as it was.
TEST(CalibrationEditor, FieldCommands) {
  const CommandCase cases[] = {
      {"the name's form on F4", 11, 4, ST_OK, 4,
       "pane form|popup PzCal.TXF 100/101/102 at 3,5|end sub|"},
      {"the name's form on a right click, as F4", 11, 20, ST_OK, 4,
       "pane form|popup PzCal.TXF 100/101/102 at 3,5|end sub|"},
      {"F3 on the name does nothing", 11, 3, ST_NOT_HANDLED, 3, ""},
      {"the kind's form on F3", 23, 3, ST_OK, 4,
       "pane form|popup PzCal.TXF 160/161/162 at 3,5|end sub|"},
      {"the kind's form on its marker", 23, 83, ST_OK, 4,
       "pane form|popup PzCal.TXF 160/161/162 at 3,5|end sub|"},
      {"the kind's key-bar F4 does nothing", 23, 54, ST_NOT_HANDLED, 54, ""},
      {"F3 on the chain does nothing", 21, 3, ST_NOT_HANDLED, 3, ""},
      {"the chain is chosen over the same table", 21, 83, ST_OK, 83,
       "pane choose|sub PzCal.TXF 30"},
      {"other fields go to the list base", 17, 20, ST_OK, 20, "pane form|popup PZ.TXF 160/"},
      {"the base ignores F5", 17, 5, ST_NOT_HANDLED, 5, ""},
  };
  for (const CommandCase& c : cases) {
    // A new table for each case, so that a selection or reference changed by one command cannot
    // reach the next.
    Kel_PZO_CAL cals;
    FillCalibrations(cals, kDemoCalibrations);
    cals.Select(0);
    ExpectCommand(cals, c);
  }
}

// The chain names a row of the very table being edited, so choosing moves about in the table whose
// selection must still be 0 afterwards. From index 0 two steps down reach index 2, which is number
// 3. Enter without moving picks the row itself, and a row may not be chained to itself, so the
// reference ends at 0 with no row behind it.
TEST(CalibrationEditor, AChosenChainIsBoundAndTheSelectionStays) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> codes;
    std::int32_t chain;
    bool bound;
  };
  const Case cases[] = {
      {"two rows down and Enter", {40, 40, 13}, 3, true},
      {"escaped", {40, 10}, 0, false},
      {"the row itself is dropped", {13}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeListUI ui;
    Kel_PZO_CAL cals;
    FillCalibrations(cals, kDemoCalibrations);
    cals.Select(0);
    Kel_PZE_CAL* row = cals.CalAt(0);
    Kel_MSK form;
    Kel_BOX* field = form.AppendBox();
    field->SetFieldId(Kel_PZE_CAL::kFieldChain);
    // The box is bound to the row's own chain, so a choice made through the field ends up in the
    // row that the checks read.
    ASSERT_TRUE(row->BindBox(field, Kel_PZE_CAL::kFieldChain));
    // OnFieldCommand is handed no field id; the form in the pane has to have the chain field as
    // its current one.
    form.Select(0);
    Kel_WP_CL* pane = ui.MakePane(&cals, Kel_ELO_PANE::kDetail, &form);
    for (std::int16_t code : c.codes) {
      ui.Script({code});
    }
    // The code goes in as a variable because the editors take it by reference and may replace it.
    std::int16_t code = KEY_F4;
    EXPECT_EQ(cals.OnFieldCommand(code, pane), ST_OK);
    EXPECT_EQ(cals.SelectedIndex(), 0);
    EXPECT_EQ(row->chain.Number(), c.chain);
    // Number and row pointer are checked together: 3 must come with a resolved row, and 0 with
    // none.
    EXPECT_EQ(row->chain.Row() != nullptr, c.bound);
  }
}

// FieldDialog reports by its return value whether it dealt with the field. Here it declines twice,
// once for a code other than F4 on the kind field and once for field 17, which the field commands
// above leave to the list base.
TEST(CalibrationEditor, DialogsAndKeyMasks) {
  FakeListUI ui;
  Kel_PZO_CAL cals;
  FillCalibrations(cals, kDemoCalibrations);
  cals.Select(0);
  {
    Caller caller(ui, cals, Kel_PZE_CAL::kFieldKind);
    std::int16_t code = 5;
    EXPECT_FALSE(cals.FieldDialog(code, caller.pane)) << "the context pop-up wants F4";
  }
  {
    Caller caller(ui, cals, 17);
    std::int16_t code = KEY_F4;
    EXPECT_FALSE(cals.FieldDialog(code, caller.pane));
  }
  // The masks are made of the bits 8 and 16: the chain has 16, the kind has 8, ordinary fields
  // have both as 24, and id 99 has neither.
  const std::pair<std::int16_t, std::uint16_t> masks[] = {
      {21, 16}, {23, 8}, {99, 0}, {11, 24}, {40, 24}};
  for (const auto& [field, mask] : masks) {
    EXPECT_EQ(cals.FieldKeyMask(field), mask) << field;
  }
}

// Fields 11 and 14 open the same form, 100/101/102, and both come back with code 4. The help on
// field 24 answers a double click but not F4, and leaves no trace in the log because it opens
// neither pane nor pop-up.
TEST(ModuleEditor, FieldCommands) {
  const CommandCase cases[] = {
      {"the name's form", 11, 22, ST_OK, 4, "pane form|popup PzZV.TXF 100/101/102 at 3,5|end sub|"},
      {"field 14's form", 14, 84, ST_OK, 4, "pane form|popup PzZV.TXF 100/101/102 at 3,5|end sub|"},
      {"F3 on field 14", 14, 3, ST_NOT_HANDLED, 3, ""},
      {"help on a double click", 24, 22, ST_OK, 22, ""},
      {"help not on F4", 24, 4, ST_NOT_HANDLED, 4, ""},
      {"other fields go to the list base", 18, 22, ST_OK, 22, "pane form|popup PZ.TXF 190/"},
  };
  for (const CommandCase& c : cases) {
    Kel_PZO_ZV modules;
    modules.AppendNew()->SetNumber(1);
    modules.Select(0);
    ExpectCommand(modules, c);
  }
}

// Two kinds of reference command differ in their outcome. Choosing a module or calibration answers
// ST_OK and keeps the code that was sent, while editing the referenced row runs a page of its own
// and answers ST_REDRAW with code 10. Fields 60 to 67 hold the calibrations, and both ends of that
// run are tried.
TEST(DefinitionEditor, FieldCommands) {
  ASSERT_TRUE(StartOnInstallation(0));
  const CommandCase cases[] = {
      {"the name's form", 11, 4, ST_OK, 4, "pane form|popup PzMV.TXF 100/101/102 at 3,5|end sub|"},
      {"the output-value form", 16, 22, ST_OK, 10, "pane form|popup RMU.TSY 8/10/0 at 38,4"},
      {"no output-value form on F3", 16, 3, ST_NOT_HANDLED, 3, ""},
      {"sub-form 20", 21, 4, ST_OK, 10, "pane form|popup PzMV.TXS 20/21/22"},
      {"sub-form 50", 22, 54, ST_OK, 10, "pane form|popup PzMV.TXS 50/51/52"},
      {"pop-up 130", 23, 20, ST_OK, 20, "pane form|popup PzMV.TXF 130/"},
      {"module help", 25, 84, ST_OK, 84, ""},
      {"a module is chosen", 26, 3, ST_OK, 3, "pane choose|sub PzZV.TXF 30"},
      {"the module is edited", 26, 4, ST_REDRAW, 10, "end page|"},
      {"nothing on F5 over the module", 26, 5, ST_NOT_HANDLED, 5, ""},
      {"flag-byte pop-up", 43, 22, ST_OK, 22, "pane form|popup PzMV.TXF 190/"},
      {"the slot dialog", 52, 4, ST_OK, 4, "pane form|popup PzMV.TXF 260/0/0 at 30,10|end sub|"},
      {"a calibration is chosen", 60, 53, ST_OK, 53, "pane choose|sub PzCal.TXF 30"},
      {"the calibration is edited", 67, 22, ST_REDRAW, 10, "end page|"},
      {"nothing on F5 over a calibration", 61, 5, ST_NOT_HANDLED, 5, ""},
      {"other fields go to the list base", 17, 20, ST_OK, 20, "pane form|popup PZ.TXF 160/"},
  };
  for (const CommandCase& c : cases) {
    Kel_PZO_MV mv;
    FillDefinitions(mv);
    ExpectCommand(mv, c);
  }
}

// The table is left empty, so there is no selected definition. Field 16 then declines and logs
// nothing, while field 50 falls back to pop-up 160; with a row present, field 52 in the test above
// opens the slot dialog 260.
TEST(DefinitionEditor, WithoutARowTheFormsThatNeedOneAreNotShown) {
  Kel_PZO_MV mv;
  ExpectCommand(mv, {"no output-value form", 16, 4, ST_NOT_HANDLED, 4, ""});
  ExpectCommand(mv, {"the slot pop-up instead", 50, 4, ST_OK, 4, "pane form|popup PzMV.TXF 160/"});
}

// Slot 0 starts with calibration 1. Two steps down end at index 2, number 3, although the
// calibration table stands on index 4: the page opens on the row the slot names, and the table's
// own selection is put back afterwards.
TEST(DefinitionEditor, ChoosingASlotCalibrationBindsIt) {
  FakeListUI ui;
  Kel_PZO_MV mv;
  FillDefinitions(mv);
  Kel_PZE_MV* row = mv.DefinitionAt(0);
  Kel_MSK form;
  Kel_BOX* field = form.AppendBox();
  field->SetFieldId(Kel_PZE_MV::kFieldCal0);
  ASSERT_TRUE(row->BindBox(field, Kel_PZE_MV::kFieldCal0));
  form.Select(0);
  Kel_WP_CL* pane = ui.MakePane(&mv, Kel_ELO_PANE::kDetail, &form);
  // Set to a row that is neither the start nor the target of the choice, so that a selection which
  // is not restored shows up.
  mv.Calibrations().Select(4);
  ui.Script({40, 40, 13});
  std::int16_t code = KEY_F3;
  EXPECT_EQ(mv.OnFieldCommand(code, pane), ST_OK);
  EXPECT_EQ(row->slots[0].Number(), 3);
  EXPECT_EQ(row->SlotCal(0), mv.Calibrations().CalAt(2));
  EXPECT_EQ(mv.Calibrations().SelectedIndex(), 4) << "the calibration table keeps its row";
}

// The row to edit is taken from the value of the calling field. The definition's slots hold 1 and
// 2, so a selected number of 5 can have come from nowhere but caller.value.
TEST(DefinitionEditor, TheInFrameCalibrationEditSelectsTheNamedRow) {
  FakeListUI ui;
  Kel_PZO_MV mv;
  FillDefinitions(mv);
  Caller caller(ui, mv, 61);
  caller.value = 5;
  ui.Script({10});
  std::int16_t code = KEY_F4;
  EXPECT_TRUE(mv.FieldDialog(code, caller.pane));
  EXPECT_EQ(mv.Calibrations().SelectedNumber(), 5);
  EXPECT_EQ(code, KEY_EXIT) << "an edit left with Esc ends the caller too";
  // Searching backwards from position 0 can match at the very start alone, which makes this a test
  // for the beginning of the log.
  EXPECT_EQ(Log(ui).rfind("end frame page|", 0), 0u) << Log(ui);
}

// Both ends of the runs 40 to 47, 50 to 57 and 60 to 67 are checked, with 48 and 68 just beyond.
// The table is empty, so the mask has to follow from the field id without a selected row.
TEST(DefinitionEditor, KeyMasks) {
  const std::pair<std::int16_t, std::uint16_t> masks[] = {
      {16, 8}, {21, 8}, {23, 8},  {40, 8},  {47, 8},  {50, 8}, {57, 8},
      {60, 0}, {67, 0}, {24, 24}, {48, 24}, {68, 24}, {11, 24}};
  Kel_PZO_MV mv;
  for (const auto& [field, mask] : masks) {
    EXPECT_EQ(mv.FieldKeyMask(field), mask) << field;
  }
}

// Codes 2, 13 and 52 accept the form, and 10 leaves it unaccepted. In 40, 5, 13 the first two
// codes must not end the form, so that the Enter still counts. An empty script also ends as not
// accepted. The log is the same in every case, since accepting or not changes nothing in how the
// form is opened and closed.
TEST(HardwareDataHeader, TheFormBindsTheHeaderLinesAndIsAcceptedByF2OrEnter) {
  struct Case {
    std::vector<std::int16_t> codes;
    bool accepted;
  };
  const Case cases[] = {
      {{2}, true}, {{13}, true}, {{52}, true}, {{40, 5, 13}, true}, {{10}, false}, {{}, false},
  };
  ASSERT_TRUE(StartOnInstallation(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes.size());
    FakeListUI ui;
    Kel_DHW dhw;
    dhw.header.SetLineText("Station 3", 1);
    // Counts the waits. A script with several codes waits more than once and the fields are
    // examined at the first wait; the count also proves afterwards that the hook ran, as its
    // checks would otherwise be skipped unnoticed.
    int checked = 0;
    ui.onPopupWait = [&](Kel_MSK* form) {
      if (checked++ == 0) {
        // A failed ASSERT leaves the lambda but not the test. It has to come before the loop,
        // which looks at fields 0 to 7 without asking whether they exist.
        ASSERT_EQ(form->Count(), 8);
        for (std::int32_t i = 0; i < 8; ++i) {
          // Addresses are compared, not texts: the field must edit the header's own line and not a
          // copy of it.
          EXPECT_EQ(dynamic_cast<Kel_BOX*>(form->Peek(i))->Bound(), dhw.header.Line(i)) << i;
        }
      }
    };
    for (std::int16_t code : c.codes) {
      ui.Script({code});
    }
    EXPECT_EQ(dhw.EditHeader(), c.accepted);
    EXPECT_GE(checked, 1);
    EXPECT_EQ(Log(ui), "pane form|popup DHW.TSY 4/0/0 at 2,2|end sub|");
  }
}

namespace {

// A real surface that also notes every text drawn at a cell.
class TextRecordingDC : public Kel_DC {
 public:
  // Notes the text as "column,row text", for example "1,18  range:", and then draws it as usual.
  // The string is built from data and length, so the block need not end in a null.
  bool TextAtCell(const Kel_BLC* text, std::int32_t col, std::int32_t row) override {
    texts.push_back(std::to_string(col) + "," + std::to_string(row) + " " +
                    std::string(reinterpret_cast<const char*>(text->Data()),
                                static_cast<std::size_t>(text->Length())));
    return Kel_DC::TextAtCell(text, col, row);
  }
  // Matches from the start of an entry, so the cell is part of what is looked for: "2,20 DC" is
  // not found in a text drawn at column 12, and the rest of the drawn text may be anything.
  bool Has(const std::string& prefix) const {
    for (const std::string& t : texts) {
      if (t.rfind(prefix, 0) == 0) {
        return true;
      }
    }
    return false;
  }
  std::vector<std::string> texts;
};

// Gives the drawing tests a surface of 1000 by 500 pixels divided into 80 by 24 cells, with fonts
// and palette set. The fonts and the palette are declared before the DC that is given their
// addresses, so they are destroyed after it.
class DetailDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartOnInstallation(1));
    w32::test::SetScreenSize(1280, 1024);
    m_image = w32::test::CreateImageDC(1000, 500, RGB(255, 255, 255));
    m_dc.SetFonts(&m_fonts);
    m_dc.SetPalette(&m_palette);
    m_dc.SetDC(m_image);
    ASSERT_TRUE(m_dc.MakeScreenFonts(80, 60, 300, 200));
    m_dc.SetCells(80, 24);
  }
  void TearDown() override { DeleteDC(m_image); }

  // Null until SetUp has made the image, because gtest runs TearDown even when SetUp stops at a
  // failed ASSERT.
  HDC m_image = nullptr;
  Kel_FONTS m_fonts;
  Kel_Farben m_palette;
  TextRecordingDC m_dc;
};

}  // namespace

TEST_F(DetailDrawing, ACalibrationShowsItsChainRangeAndSummary) {
  Kel_PZO_CAL cals;
  FillCalibrations(cals, kDemoCalibrations);
  cals.Select(4);  // "T", chained to row 7
  Kel_MSK form;
  ASSERT_TRUE(cals.LoadDetailMask(&form, Kel_ELO::kDetailMask));
  cals.DrawCurrent(&form, &m_dc);
  EXPECT_TRUE(m_dc.Has("1,18  range:")) << testing::PrintToString(m_dc.texts);
  EXPECT_TRUE(m_dc.Has("1,20   No. Kind Chain")) << testing::PrintToString(m_dc.texts);
  EXPECT_TRUE(m_dc.Has("1,21     6     1     7")) << testing::PrintToString(m_dc.texts);
  EXPECT_TRUE(m_dc.Has("24,7   T12bit:")) << testing::PrintToString(m_dc.texts);

  // This DC has neither fonts nor a surface. With a form that holds no fields, DrawCurrent must
  // not ask it for a single text, not even the summary.
  TextRecordingDC empty;
  Kel_MSK none;
  cals.DrawCurrent(&none, &empty);
  EXPECT_TRUE(empty.texts.empty());
}

TEST_F(DetailDrawing, ADefinitionShowsItsValuesAndSlotCalibrations) {
  Kel_PZO_MV mv;
  FillDefinitions(mv);
  Kel_MSK form;
  ASSERT_TRUE(mv.LoadDetailMask(&form, Kel_ELO::kDetailMask));
  mv.DrawCurrent(&form, &m_dc);
  EXPECT_TRUE(m_dc.Has("2,20 DC")) << testing::PrintToString(m_dc.texts);
  // One caption is expected for each of the two filled slots. The condition adds 1 at most per
  // text, even if both captions stood in the same one.
  int captions = 0;
  for (const std::string& t : m_dc.texts) {
    captions +=
        t.find("       U:") != std::string::npos || t.find("       I:") != std::string::npos;
  }
  EXPECT_EQ(captions, 2) << testing::PrintToString(m_dc.texts);
}

TEST(HardwareDataCalibrations, TheEditLoopOpensListForm130AndStampsTheHeader) {
  FakeListUI ui;
  Kel_DHW dhw;
  FillCalibrations(dhw.Calibrations(), kDemoCalibrations);
  dhw.Calibrations().SetView(0);
  ui.Script({10});
  EXPECT_TRUE(dhw.EditCalibration());
  EXPECT_NE(Log(ui).find("page PzCal.TXF 130"), std::string::npos) << Log(ui);
  EXPECT_GT(dhw.header.Line(3)->Length(), 0) << "the date line";
}

// The dialog's own form has three fields, and the calling field is put in front of them, which
// makes four. Fields 1 and 2 must point into slot 1 of the selected definition, so what is typed
// lands there directly.
TEST(DefinitionEditor, TheSlotDialogHasTheCallingFieldInFrontAndTheSlotBound) {
  ASSERT_TRUE(StartOnInstallation(1));
  FakeListUI ui;
  Kel_PZO_MV mv;
  FillDefinitions(mv);
  Caller caller(ui, mv, 51);
  int checked = 0;
  ui.onPopupWait = [&](Kel_MSK* form) {
    ++checked;
    ASSERT_EQ(form->Count(), 4);
    auto* first = dynamic_cast<Kel_BOX*>(form->Peek(0));
    EXPECT_EQ(first->GetFieldId(), 51);
    // The field in front shares the caller's storage, so a change made in the dialog is already in
    // the calling field when the dialog closes.
    EXPECT_EQ(first->Bound(), &caller.value);
    EXPECT_EQ(first->Format().column, 20);
    EXPECT_EQ(first->Format().row, 1);
    const Kel_ER_CALMV& slot = mv.DefinitionAt(0)->slots[1];
    EXPECT_EQ(dynamic_cast<Kel_BOX*>(form->Peek(1))->Bound(), &slot.mode);
    EXPECT_EQ(dynamic_cast<Kel_BOX*>(form->Peek(2))->Bound(), &slot.index);
  };
  ui.Script({13});
  EXPECT_TRUE(mv.SlotDialog(1, caller.pane));
  EXPECT_EQ(checked, 1);
}
