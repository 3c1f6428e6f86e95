// The measuring-point and characteristics editors driven by key codes through the scripted
// windows layer: which page, pop-up or chooser a code on a field opens and what it returns;
// the captions the point form draws beside its fields; the characteristic drawn with its
// value; the overall result's boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "model/block_text.h"
#include "model/install_cfg.h"
#include "model/list_ui_fake.h"
#include "testprog/Kel_PZE_MRK.h"
#include "tests/testprog/demo_points.h"

namespace {

// Brackets around an entry keep its bounds visible in a failure message, since entries contain
// spaces themselves; an empty log gives an empty string.
std::string Joined(const std::vector<std::string>& log) {
  std::string s;
  for (const std::string& e : log) {
    s += "[" + e + "]";
  }
  return s;
}

// The demo program's points of one piece, with their characteristics rebuilt, on the demo
// installation (English texts), and a one-box form on the list under test.
class PointEditor : public ::testing::Test {
 protected:
  // The points are filled before the characteristics are rebuilt because the rebuild works from
  // the list set in marks.points. A fatal failure here keeps gtest from running the test body, so
  // the tests can rely on filled lists.
  void SetUp() override {
    ASSERT_TRUE(StartOnInstallation(1));
    FillDemoPoints(demo, points);
    marks.points = &points;
    ASSERT_TRUE(marks.Rebuild());
    ASSERT_TRUE(marks.CheckRefs());
  }

  // Selects the row by its number, not its index, and shows it in a form whose only box carries
  // the field and class under test. That box is selected, so a command given to the pane made here
  // falls on this field. Call it again before another command: it rebuilds the form and starts a
  // new log.
  void OpenOn(Kel_ELO& table, std::int32_t number, std::int16_t fieldId, std::int16_t classId) {
    ASSERT_TRUE(table.SelectRowNumber(number));
    form.Clear();
    Kel_BOX* box = form.AppendBox();
    box->SetFieldId(fieldId);
    box->SetRow(3);
    box->Format().column = 14;
    box->Format().classId = classId;
    form.Select(0);
    table.ShowInMask(&form);
    pane = ui.MakePane(&table, Kel_ELO_PANE::kDetail, &form);
    // Cleared last, so that whatever opening the form logged is gone and a case that must show
    // nothing can demand an empty log.
    ui.log.clear();
  }
  // Passes each code to the windows layer as a script of its own, unlike the edit loop test, which
  // gives 8 and 10 in one call. An empty list scripts nothing, which suits the cases that should
  // open nothing.
  void Script(const std::vector<std::int16_t>& codes) {
    for (std::int16_t k : codes) {
      ui.Script({k});
    }
  }
  // An entry that starts so, among what was shown; nothing shown when null. {PR} and {TOL}
  // stand for the procedure and tolerance tables' form files.
  void ExpectShown(const char* entry, const std::string& what) {
    // Null is the stricter check: the whole log must be empty, not merely free of one entry.
    if (entry == nullptr) {
      EXPECT_TRUE(ui.log.empty()) << what << ": " << Joined(ui.log);
      return;
    }
    std::string e(entry);
    // The file names of these two tables are asked from the tables themselves, so "sub {PR} 30"
    // becomes "sub ", the procedures' .TXF file and " 30". An entry without a mark is compared as
    // it stands.
    for (const auto& [mark, table] :
         {std::pair<std::string, Kel_ELO*>{"{PR}", &demo.procedures},
          std::pair<std::string, Kel_ELO*>{"{TOL}", &demo.tolerances}}) {
      if (const auto at = e.find(mark); at != std::string::npos) {
        e.replace(at, mark.size(), table->FormFilePath(".TXF"));
      }
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // an entry may go on after the expected part. One matching entry is enough; other entries and
    // their order are not checked.
    EXPECT_TRUE(std::any_of(ui.log.begin(), ui.log.end(),
                            [&](const std::string& l) { return l.rfind(e, 0) == 0; }))
        << what << ": " << Joined(ui.log);
  }

  // Members are destroyed in reverse order, so the characteristics go before the points they refer
  // to, and both go before the demo program and the windows layer. Keep this order when adding
  // members.
  FakeListUI ui;
  DemoProgram demo;
  Kel_PZO_MS points;
  Kel_PZO_MRK marks;
  Kel_MSK form;
  // Null until OpenOn sets it, and replaced by every further OpenOn; the fixture itself does not
  // delete it.
  Kel_WP_CL* pane = nullptr;
};

// One code on one field: what it returns, what the code becomes and what it shows.
struct FieldCase {
  const char* what;
  std::int16_t field;
  std::int16_t code;
  // The keys that answer whatever the command opens; empty where nothing should wait for a key.
  std::vector<std::int16_t> script;
  std::int16_t status;
  // OnFieldCommand takes the code by reference and may replace it, so the value it leaves behind
  // is part of the result.
  std::int16_t codeAfter;
  // The start of a log entry as ExpectShown reads it; null when the command must show nothing.
  const char* shown;
};

// Point 2 measures step 3 at position 1; its step's procedure is 1, whose first channel has
// tolerance 1.
TEST_F(PointEditor, FieldCommandsOfThePointForm) {
  // The log tells the ways apart: "sub ... 30" is a chooser, "page ... 50" an edit page. In these
  // rows an edit page comes back with ST_REDRAW and the code turned into 10, while choosers and
  // pop-ups leave the code as it was. Field 25 is the exception for F4: it ends the page and keeps
  // code 4. Fields 1022 and 1023 reach through the step, so 1022 with code 22 opens the position's
  // page just as field 22 does with code 20.
  const FieldCase cases[] = {
      {"right click on the kind opens its pop-up",
       11,
       20,
       {KEY_EXIT},
       ST_OK,
       20,
       "popup PzMS.TXF 100/101/102"},
      {"F4 on the types field too", 14, 4, {KEY_EXIT}, ST_OK, 4, "popup PzMS.TXF 100/101/102"},
      {"the point flags' pop-up", 21, 84, {KEY_EXIT}, ST_OK, 84, "popup PzMS.TXF 180/181/182"},
      {"the state's pop-up", 31, 22, {KEY_EXIT}, ST_OK, 22, "popup PzMS.TXF 150/151/152"},
      {"F3 on the state", 31, 3, {}, ST_NOT_HANDLED, 3, nullptr},
      {"a right click edits the position", 22, 20, {KEY_EXIT}, ST_REDRAW, 10, "page PzDPO.TXF 50"},
      {"F4 edits the step", 23, 4, {KEY_EXIT}, ST_REDRAW, 10, "page PzDSE.TXF 50"},
      {"F3 on the position", 22, 3, {}, ST_NOT_HANDLED, 3, nullptr},
      {"F3 chooses a procedure", 25, 3, {KEY_EXIT}, ST_OK, 3, "sub {PR} 30"},
      {"F4 on the procedure ends the page", 25, 4, {}, ST_REDRAW, 4, "end page"},
      {"the step's position: chosen or not, not handled",
       1022,
       53,
       {KEY_ENTER},
       ST_NOT_HANDLED,
       53,
       "sub PzDPO.TXF 30"},
      {"the step's position edited", 1022, 22, {KEY_EXIT}, ST_REDRAW, 10, "page PzDPO.TXF 50"},
      {"the step's procedure chosen", 1023, 3, {KEY_ENTER}, ST_OK, 3, "sub {PR} 30"},
      {"the step's procedure not chosen", 1023, 3, {KEY_EXIT}, ST_NOT_HANDLED, 3, "sub {PR} 30"},
      {"F4 on the step's procedure", 1023, 84, {KEY_EXIT}, ST_REDRAW, 10, "page {PR} 50"},
      {"a range tolerance chosen", 3041, 83, {KEY_EXIT}, ST_OK, 83, "sub {TOL} 30"},
      {"a limit tolerance edited", 3061, 54, {KEY_EXIT}, ST_REDRAW, 10, "page {TOL} 50"},
      {"F5 on a tolerance", 3060, 5, {}, ST_NOT_HANDLED, 5, nullptr},
      {"a right click on a raw word shows the raw block",
       130,
       20,
       {KEY_EXIT},
       ST_OK,
       20,
       "popup RMU.TSY 8/10/0"},
      {"F4 on a raw word", 130, 4, {}, ST_NOT_HANDLED, 4, nullptr},
      {"the definition's output values", 24, 115, {KEY_EXIT}, ST_OK, 115, "popup RMU.TSY 8/10/0"},
      {"F3 on the definition chooses first",
       24,
       3,
       {KEY_EXIT, KEY_EXIT},
       ST_OK,
       3,
       "sub PzMV.TXF 30"},
      {"F6 on the definition", 24, 6, {}, ST_NOT_HANDLED, 6, nullptr},
  };
  for (const FieldCase& c : cases) {
    OpenOn(points, 2, c.field, 0);
    Script(c.script);
    // A fresh copy for each case, because the call may write to it and the table is const.
    std::int16_t code = c.code;
    EXPECT_EQ(points.OnFieldCommand(code, pane), c.status) << c.what;
    EXPECT_EQ(code, c.codeAfter) << c.what;
    ExpectShown(c.shown, c.what);
  }
}

TEST_F(PointEditor, WithoutItsTablesTheFormLeavesReferencesAlone) {
  // Only the list's pointers to its tables are taken away; the points stay in the list and can
  // still be selected. A reference field then has no table to choose from or to edit in.
  points.positions = nullptr;
  points.steps = nullptr;
  points.procedures = nullptr;
  points.tolerances = nullptr;
  // Eight reference fields with codes 3 and 4 make sixteen combinations, and none may be handled
  // or leave a trace in the log.
  for (std::int16_t field : {22, 23, 25, 20, 1022, 1023, 3040, 3060}) {
    for (std::int16_t code : {3, 4}) {
      OpenOn(points, 2, field, 0);
      std::int16_t c = code;
      EXPECT_EQ(points.OnFieldCommand(c, pane), ST_NOT_HANDLED) << field << " " << code;
      ExpectShown(nullptr, std::to_string(field));
    }
  }
  std::int16_t code = 4;
  // A missing pane is answered the same way, without a form to take the field from.
  EXPECT_EQ(points.OnFieldCommand(code, nullptr), ST_NOT_HANDLED);
}

TEST_F(PointEditor, TheOutputFormPreparesThePointsOutput) {
  OpenOn(points, 2, 24, 0);
  // Position 1, step 3, group 0 is point 2, the row OpenOn has just selected, so the command below
  // works on this very object.
  Kel_PZE_MS* point = points.FindPoint(1, 3, 0);
  ASSERT_NE(point, nullptr);
  // A marker value: if it is still in word 0 after the command, the output block was not built
  // anew.
  point->output.SetWord(0, 0xBEEF);
  ui.Script({KEY_EXIT});
  std::int16_t code = 4;
  ASSERT_EQ(points.OnFieldCommand(code, pane), ST_OK);
  // The output block is made again from the procedure's output values.
  EXPECT_NE(point->output.Word(0), 0xBEEF);
  // Without a point there is no output to prepare, and the call reports false.
  EXPECT_FALSE(points.ShowOutputForm(nullptr, 1, 1, pane));
}

TEST_F(PointEditor, FieldDialogsInTheFramesPanes) {
  // FieldDialog answers with a bool instead of a status. The code it leaves behind is not compared
  // here, only the result and the log.
  struct Case {
    const char* what;
    std::int16_t field;
    std::int16_t code;
    std::vector<std::int16_t> script;
    bool result;
    const char* shown;
  };
  // True goes together with "end frame page" in these rows: fields 22, 23 and 25 leave the pane's
  // page for the referenced row. Pop-ups and ignored codes return false, so false alone does not
  // mean that nothing was shown. Field 31 differs from OnFieldCommand: there code 22 opens the
  // pop-up of PzMS.TXF, here code 4 opens one of RMU.TSY.
  const Case cases[] = {
      {"the state's context pop-up", 31, 4, {KEY_EXIT}, false, "popup RMU.TSY 8/10/0"},
      {"the flags' pop-up waits for F4", 21, 3, {}, false, nullptr},
      {"F4 on the position ends the pane page", 22, 4, {KEY_EXIT}, true, "end frame page"},
      {"F4 on the step", 23, 115, {KEY_EXIT}, true, "end frame page"},
      {"F3 on the step is no dialog", 23, 3, {}, false, nullptr},
      {"F4 on the procedure", 25, 84, {KEY_EXIT}, true, "end frame page"},
      {"F3 on the definition chooses from the list",
       24,
       114,
       {KEY_EXIT, KEY_EXIT},
       false,
       "popup PZ.TSY 7/8/0"},
      {"F4 on the definition shows its output values",
       24,
       54,
       {KEY_EXIT},
       false,
       "popup RMU.TSY 8/10/0"},
      {"other fields", 17, 4, {}, false, nullptr},
  };
  for (const Case& c : cases) {
    OpenOn(points, 2, c.field, 0);
    Script(c.script);
    std::int16_t code = c.code;
    EXPECT_EQ(points.FieldDialog(code, pane), c.result) << c.what;
    ExpectShown(c.shown, c.what);
  }
}

// One text output with the cell it went to; the text is held as a string of its own, so it stays
// valid after the drawing call has returned.
struct Drawn {
  std::string text;
  std::int32_t column;
  std::int32_t row;
};

// Stands in for a real drawing surface by overriding the text output alone. It returns true, so
// the drawing code sees each output as done and carries on.
class RecordingDC : public Kel_DC {
 public:
  bool TextAtCell(const Kel_BLC* text, std::int32_t col, std::int32_t row) override {
    texts.push_back({Str(text), col, row});
    return true;
  }
  std::vector<Drawn> texts;
};

TEST_F(PointEditor, TheFormDrawsTheCaptionsOfTheReferencedRows) {
  struct Case {
    const char* what;
    std::int16_t field;
    std::int16_t labelWidth;
    std::int16_t numberFormat;
    const char* drawn;  // null: nothing beside the box
  };
  // Field 23 appears twice with the label width as the only difference: 8 draws "MEAS_UIR", 108
  // draws nothing. Fields 22 and 1022 draw the same caption, because point 2's position and its
  // step's position are both "POS_A".
  const Case cases[] = {
      {"the definition", 24, 8, 0, "MV_UIR"},
      {"the position", 22, 8, 0, "POS_A"},
      {"the step", 23, 8, 0, "MEAS_UIR"},
      {"no caption for a label above the value", 23, 108, 0, nullptr},
      {"the step's position", 1022, 8, 0, "POS_A"},
      {"the step's procedure", 1023, 8, 0, "MEAS_UIR"},
      {"channel 2's tolerance", 3061, 8, 0, "I"},
      {"a limit tolerance in a number format draws nothing", 3060, 8, 2, nullptr},
      {"the first channel's histogram range", 5032, 8, 0, "900"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(points.SelectRowNumber(2));
    Kel_MSK f;
    Kel_BOX* box = f.AppendBox();
    box->SetFieldId(c.field);
    box->SetRow(5);
    box->Format().column = 14;
    box->Format().labelWidth = c.labelWidth;
    box->Format().valueWidth = 5;
    box->Format().numberFormat = c.numberFormat;
    RecordingDC dc;
    // Draws the selected row, which is why point 2 is selected first; no pane or scripted window
    // takes part.
    points.DrawCurrent(&f, &dc);
    // The caption is looked for in the box's own row, two columns past its right edge. With the
    // box in row 5, texts in other cells, such as the value itself, do not count.
    const auto beside = std::find_if(dc.texts.begin(), dc.texts.end(), [&](const Drawn& d) {
      return d.row == 5 && d.column == box->GetRightEdge() + 2;
    });
    if (c.drawn == nullptr) {
      // The message reads through the iterator, which gtest evaluates only when the comparison
      // fails, that is when a caption was found; on success the end iterator is not dereferenced.
      EXPECT_EQ(beside, dc.texts.end()) << c.what << ": " << beside->text;
    } else {
      ASSERT_NE(beside, dc.texts.end()) << c.what;
      // Contained, not equal, so padding or further text around the caption does not matter.
      EXPECT_NE(beside->text.find(c.drawn), std::string::npos) << c.what << ": " << beside->text;
    }
  }
  RecordingDC dc;
  // Without a form there are no boxes to go through, and nothing may reach the drawing surface.
  points.DrawCurrent(nullptr, &dc);
  EXPECT_TRUE(dc.texts.empty());
}

TEST_F(PointEditor, ItsPagesComeFromItsOwnFormFile) {
  Kel_FILE file;
  points.FormFileName(&file);
  // The list's base name with the given extension; the page and pop-up entries in the log carry
  // this same name.
  EXPECT_EQ(points.FormFilePath(".TXF"), "PzMS.TXF");
}

// ---- characteristics

TEST_F(PointEditor, CharacteristicsFieldCommands) {
  // Field 11 turns code 22 into 4, whereas the state field of the point form leaves 22 unchanged.
  // For the references, codes 3, 53 and 114 open the chooser and keep their value, while 4 and 115
  // open the edit page and come back as 10.
  const FieldCase cases[] = {
      {"the state's pop-up, as F4", 11, 22, {KEY_EXIT}, ST_OK, 4, "popup PzMRK.TXF 100/101/102"},
      {"F3 on the state", 14, 3, {}, ST_NOT_HANDLED, 3, nullptr},
      {"F3 chooses a point", 31, 3, {KEY_EXIT}, ST_OK, 3, "sub PzMS.TXF 30"},
      {"code 114 too", 31, 114, {KEY_EXIT}, ST_OK, 114, "sub PzMS.TXF 30"},
      {"F4 edits the point", 31, 4, {KEY_EXIT}, ST_REDRAW, 10, "page PzMS.TXF 50"},
      {"F3 chooses a tolerance", 41, 53, {KEY_EXIT}, ST_OK, 53, "sub {TOL} 30"},
      {"F4 edits the tolerance", 41, 115, {KEY_EXIT}, ST_REDRAW, 10, "page {TOL} 50"},
      {"F6 on the point", 31, 6, {}, ST_NOT_HANDLED, 6, nullptr},
      {"the quantities pop-up", 35, 20, {KEY_EXIT}, ST_OK, 20, "popup RMU.TSY 8/10/0"},
      {"F3 on the quantity", 35, 3, {}, ST_NOT_HANDLED, 3, nullptr},
      {"the limits pop-up of the lower limit",
       42,
       84,
       {KEY_EXIT},
       ST_OK,
       84,
       "popup RMU.TSY 8/10/0"},
      {"and of the upper", 43, 4, {KEY_EXIT}, ST_OK, 4, "popup RMU.TSY 8/10/0"},
  };
  for (const FieldCase& c : cases) {
    OpenOn(marks, 1, c.field, 0);
    Script(c.script);
    std::int16_t code = c.code;
    EXPECT_EQ(marks.OnFieldCommand(code, pane), c.status) << c.what;
    EXPECT_EQ(code, c.codeAfter) << c.what;
    ExpectShown(c.shown, c.what);
  }
}

TEST_F(PointEditor, CharacteristicsCommandsByTheBoxsClass) {
  struct Case {
    std::int16_t field;
    std::int16_t classId;
    std::int16_t status;
  };
  // Class 1 keeps the index field; other classes are not the list's.
  for (const Case& c :
       {Case{1, 1, ST_NOT_HANDLED}, Case{31, 510, ST_NOT_HANDLED}, Case{31, 541, ST_NOT_HANDLED}}) {
    // With class 0, code 3 on field 31 opens the chooser of points, so for the two rows on that
    // field the box's class alone makes the difference.
    OpenOn(marks, 1, c.field, c.classId);
    std::int16_t code = 3;
    EXPECT_EQ(marks.OnFieldCommand(code, pane), c.status) << c.field << " " << c.classId;
    ExpectShown(nullptr, "class");
  }
  // Field 31 with class 0 would be handled otherwise; without the point list there is nothing to
  // choose from.
  marks.points = nullptr;
  OpenOn(marks, 1, 31, 0);
  std::int16_t code = 3;
  EXPECT_EQ(marks.OnFieldCommand(code, pane), ST_NOT_HANDLED) << "without the point list";
}

// The quantity pop-up names each quantity by its calibration, the limits pop-up each class
// by its diagnosis; the box numbered 18 names the definition or the tolerance.
TEST_F(PointEditor, CharacteristicsPopupsNameTheirBoxes) {
  struct Case {
    std::int16_t field;
    // Pairs of a box number in the pop-up and the text expected as its unit.
    std::vector<std::pair<std::int32_t, std::string>> units;
  };
  const Kel_PZE_MRK* first = marks.CharacteristicAt(0);
  ASSERT_NE(first, nullptr);
  const Kel_PZE_MV* mv = first->point.Row()->MvDefinition();
  ASSERT_NE(mv, nullptr);
  // The expectation is built from the definition itself. Slot i belongs to box 10 + i, so a
  // calibration in slot 2 is expected in box 12; slots without a calibration are left out.
  std::vector<std::pair<std::int32_t, std::string>> quantities = {{18, Str(mv->Name())}};
  for (int i = 0; i < Kel_PZE_MV::kSlots; ++i) {
    if (const Kel_PZE_CAL* cal = mv->SlotCal(i)) {
      quantities.push_back({10 + i, Str(cal->Name())});
    }
  }
  // The three classes use every second box, 10, 12 and 14, while box 18 takes the tolerance's name
  // here and the definition's name for the quantities.
  const Case cases[] = {
      {35, quantities},
      {43,
       {{10, "FAIL_LO"}, {12, "OK"}, {14, "FAIL_HI"}, {18, Str(first->tolerance.Row()->Name())}}},
  };
  for (const Case& c : cases) {
    OpenOn(marks, 1, c.field, 0);
    std::vector<std::pair<std::int32_t, std::string>> seen;
    // Reads the boxes while the pop-up is waiting for its key, before the scripted exit closes it,
    // and copies the texts so that they can be compared afterwards.
    ui.onPopupWait = [&](Kel_MSK* popup) {
      for (std::int32_t i = 0; i < popup->Count(); ++i) {
        auto* box = dynamic_cast<Kel_BOX0*>(popup->At(i));
        // Elements of another kind and boxes without a unit text are passed over, so only boxes
        // that show a name are collected.
        if (box != nullptr && box->Format().unit != nullptr && box->Format().unit->Length() > 0) {
          seen.push_back({box->GetNumber(), Str(box->Format().unit)});
        }
      }
    };
    ui.Script({KEY_EXIT});
    std::int16_t code = 4;
    ASSERT_EQ(marks.OnFieldCommand(code, pane), ST_OK);
    // Checks that the expected names are present; further named boxes in the pop-up do not fail
    // the test.
    for (const auto& u : c.units) {
      EXPECT_NE(std::find(seen.begin(), seen.end(), u), seen.end())
          << c.field << ": box " << u.first << " " << u.second;
    }
  }
  // Without a tolerance there is nothing to name.
  marks.CharacteristicAt(0)->tolerance.Clear();
  OpenOn(marks, 1, 42, 0);
  EXPECT_FALSE(marks.ShowLimitPopup(pane));
  ExpectShown(nullptr, "no tolerance");
}

TEST_F(PointEditor, ACharacteristicDrawsItsNameOrItsValue) {
  Kel_PZE_MRK* mark = marks.CharacteristicAt(0);
  ASSERT_NE(mark, nullptr);
  Kel_PZE_MS* point = mark->point.Row();
  ASSERT_NE(point, nullptr);
  // Quantities count from 1 but the values are stored from 0, hence the minus one.
  point->record.value[mark->quantity - 1] = 12.5;
  mark->format.Set(6, 1, "V");
  struct Case {
    // Goes into the box's graphicKind: 32 adds the value to the name, while 0 and 31 draw the name
    // alone.
    std::uint16_t columnType;
    const char* text;
  };
  const std::string name = Str(mark->Name());
  ASSERT_EQ(name, "MEAS_UIR") << "the step's name";
  for (const Case& c : {Case{32, "MEAS_UIR = 12.5V"}, Case{0, "MEAS_UIR"}, Case{31, "MEAS_UIR"}}) {
    Kel_BOX_ELLI box;
    box.Format().column = 7;
    box.Format().graphicKind = c.columnType;
    box.Format().textColor = 4;
    box.Format().background = 15;
    ASSERT_TRUE(box.SetElement(mark));
    RecordingDC dc;
    box.Draw(9, &dc, false);
    // Name, value and unit must arrive as one output, not as several pieces.
    ASSERT_EQ(dc.texts.size(), 1u) << c.columnType;
    // Blanks are taken out of both sides, so "MEAS_UIR = 12.5V" is compared as "MEAS_UIR=12.5V"
    // and the padding of the formatted number plays no part.
    std::string squeezed = dc.texts[0].text;
    squeezed.erase(std::remove(squeezed.begin(), squeezed.end(), ' '), squeezed.end());
    std::string expected = c.text;
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    EXPECT_EQ(squeezed, expected) << c.columnType;
    // The column comes from the box's format, the row from the first argument of Draw.
    EXPECT_EQ(dc.texts[0].column, 7);
    EXPECT_EQ(dc.texts[0].row, 9);
  }
}

// Both lists edit in their own pages: the list page first, F8 to the detail page.
TEST_F(PointEditor, TheEditLoopsShowTheListsOwnPages) {
  struct Case {
    Kel_ELO* list;
    const char* listPage;
    const char* detailPage;
  };
  for (const Case& c : {Case{&points, "page PzMS.TXF 10", "page PzMS.TXF 50"},
                        Case{&marks, "page PzMRK.TXF 10", "page PzMRK.TXF 50"}}) {
    // The second list must not find entries left by the first.
    ui.log.clear();
    ui.selectField = 2;
    // Key 8 leads from the list page, logged with 10, to the detail page, logged with 50. Key 10
    // then ends the loop and is what EditDefault returns.
    ui.Script({8, 10});
    c.list->SetView(0);
    EXPECT_EQ(c.list->EditDefault(1), 10) << c.listPage;
    ExpectShown(c.listPage, c.listPage);
    ExpectShown(c.detailPage, c.detailPage);
  }
}

// ---- overall result

TEST(OverallResultBoxes, NameAndTextOfTheShownRowInTheResultColours) {
  DemoProgram demo;
  Kel_GES result;
  Kel_MSK form;
  result.AddResultBoxes(&form, 0);
  ASSERT_EQ(form.Count(), 2) << "no result: two empty boxes";
  // The boxes are added even when no diagnosis decides, but the first has nothing bound to it.
  EXPECT_FALSE(dynamic_cast<Kel_BOX0*>(form.At(0))->IsBound());
  struct Case {
    // 0 shows the deciding diagnosis with its text, 1 its sort bin, which has a name only.
    std::int16_t kind;
    std::uint16_t flags;
    const char* name;
    std::int16_t first, second;
  };
  Kel_PZE_DIA* fail = demo.Diagnosis(51);
  fail->SetTextText("below the limit");
  // The flags add up bit by bit: 0x0C is 4 + 8 and gives 4/15, 0x04 alone gives 2/14, and 0x14 is
  // 4 + 16 and gives 12/15. The kind changes the name but not the colours.
  for (const Case& c : {Case{0, 0x0C, "FAIL_LO", 4, 15}, Case{1, 0x0C, "REJ_A", 4, 15},
                        Case{0, 0x04, "FAIL_LO", 2, 14}, Case{0, 0x14, "FAIL_LO", 12, 15}}) {
    ASSERT_TRUE(demo.diagnoses.CheckRefs());
    result.deciding = fail;
    result.flags = c.flags;
    Kel_MSK boxes;
    result.AddResultBoxes(&boxes, c.kind);
    ASSERT_EQ(boxes.Count(), 2);
    auto* name = dynamic_cast<Kel_BOX0*>(boxes.At(0));
    auto* text = dynamic_cast<Kel_BOX0*>(boxes.At(1));
    EXPECT_EQ(name->DisplayType(), 27);
    EXPECT_EQ(name->Format().column, 2);
    EXPECT_EQ(name->GetRow(), 2);
    EXPECT_EQ(text->GetRow(), 6);
    EXPECT_EQ(name->Format().background, c.first) << c.flags;
    EXPECT_EQ(name->Format().textColor, c.second) << c.flags;
    ASSERT_NE(name->Bound(), nullptr);
    EXPECT_EQ(Str(static_cast<const Kel_BLC*>(name->Bound())), c.name);
    // The width follows the name: 7 for "FAIL_LO", 5 for "REJ_A".
    EXPECT_EQ(name->Format().valueWidth, static_cast<std::int16_t>(std::string(c.name).size()));
    EXPECT_EQ(text->IsBound(), c.kind == 0) << "the bin has no text";
  }
  // Nothing to compare: the call only has to return when there is no form.
  result.AddResultBoxes(nullptr, 0);
}

}  // namespace
