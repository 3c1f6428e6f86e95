// The step, position and DPA editors driven by key codes through the scripted windows layer:
// which page, pop-up or chooser a code on a field opens, what it returns, and the reference
// the step holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Kel_Codes.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "model/install_cfg.h"
#include "model/list_ui_fake.h"
#include "testprog/Kel_DPO_VIEW.h"
#include "testprog/Kel_DTX.h"
#include "tests/testprog/demo_program.h"

namespace {

// One editing situation: the fake windows layer, a demo program of its own, and a form with the
// pane that shows it. The pane is null until OpenOn has run and is only borrowed from the fake.
// The tests build a new Editor for each case or field, so a changed reference or a duplicated row
// does not reach the next one.
struct Editor {
  FakeListUI ui;
  DemoProgram demo;
  Kel_MSK form;
  Kel_WP_CL* pane = nullptr;

  // A detail form of one box of that field id and element class, bound to the table's row
  // numbered `number`.
  void OpenOn(Kel_ELO& table, std::int32_t number, std::int16_t fieldId, std::int16_t classId) {
    // ASSERT_TRUE returns from this function alone, which is why it must return void; the calling
    // test goes on, with the pane still null.
    ASSERT_TRUE(table.SelectRowNumber(number));
    Kel_BOX* box = form.AppendBox();
    box->SetFieldId(fieldId);
    box->SetRow(3);
    box->Format().classId = classId;
    // The form has just this one box, so index 0 makes it the current field that the command under
    // test acts on.
    form.Select(0);
    table.ShowInMask(&form);
    pane = ui.MakePane(&table, Kel_ELO_PANE::kDetail, &form);
    // Cleared last, so the log holds only what the command itself shows. ExpectShown relies on
    // this when it demands an empty log.
    ui.log.clear();
  }
  // Hands the codes over one call at a time, in order, so {40, KEY_ENTER} is down first and then
  // Enter. An empty list scripts nothing.
  void Script(const std::vector<std::int16_t>& codes) {
    for (std::int16_t k : codes) {
      ui.Script({k});
    }
  }
  // That entry among what was shown; nothing shown when null.
  void ExpectShown(const char* entry, const char* what) const;
  // Compares whole entries, not parts of them; a test that knows only a piece of an entry has to
  // search the log itself.
  bool Logged(const std::string& entry) const {
    return std::find(ui.log.begin(), ui.log.end(), entry) != ui.log.end();
  }
};

// Makes the log readable in a failure message: "end page" and "page PzDPO.TXF 50" become "[end
// page][page PzDPO.TXF 50]", and an empty log gives an empty string.
std::string Joined(const std::vector<std::string>& log) {
  std::string s;
  for (const std::string& e : log) {
    s += "[" + e + "]";
  }
  return s;
}

// The two branches differ in strictness. A given entry may stand anywhere among others, while null
// demands that nothing at all was logged, not just that one entry is absent.
void Editor::ExpectShown(const char* entry, const char* what) const {
  if (entry != nullptr) {
    EXPECT_TRUE(Logged(entry)) << what << ": " << Joined(ui.log);
  } else {
    EXPECT_TRUE(ui.log.empty()) << what << ": " << Joined(ui.log);
  }
}

// One code on one field of a table's form: what it returns, what the code becomes and what
// it shows (nullptr: nothing).
struct FieldCase {
  const char* what;
  std::int16_t field;
  // 0 in the cases about the table's own rows. The class of a linked table sends the command on to
  // that table, and a class that no linked table has leaves it unhandled.
  std::int16_t classId;
  std::int16_t code;
  // One answer for each wait the command is expected to reach; empty where the code should be
  // refused, as nothing then waits for input.
  std::vector<std::int16_t> script;
  std::int16_t status;
  // The command may rewrite the code it is given, such as 20 to 4. In the refused cases this
  // equals the code that went in, so that another handler can still use it.
  std::int16_t codeAfter;
  const char* logged;
};

// The table comes as a function because each case has its own DemoProgram: it must pick the table
// out of that case's program and return a reference to it, not to a copy. A lambda passed here can
// therefore capture nothing.
void RunFieldCases(Kel_PZO& (*table)(DemoProgram&), std::int32_t number,
                   const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) {
    Editor e;
    Kel_PZO& t = table(e.demo);
    e.OpenOn(t, number, c.field, c.classId);
    e.Script(c.script);
    // A copy, because OnFieldCommand takes the code by reference and changes it, while the case
    // must stay as written.
    std::int16_t code = c.code;
    EXPECT_EQ(t.OnFieldCommand(code, e.pane), c.status) << c.what;
    EXPECT_EQ(code, c.codeAfter) << c.what;
    e.ExpectShown(c.logged, c.what);
  }
}

// Besides the form opened, the cases fix what happens to the code. The mouse codes 20 and 22 come
// back as 4, as if F4 had been pressed, while 80 and 84 come back unchanged. A code the field has
// no use for is refused and nothing is shown.
TEST(StepEditor, FieldCommandsOpenTheFormsOfTheirField) {
  RunFieldCases(
      [](DemoProgram& d) -> Kel_PZO& { return d.steps; }, 3,
      {
          {"right click on the kind opens its pop-up as F4",
           11,
           0,
           20,
           {KEY_EXIT},
           ST_OK,
           4,
           "popup PzDSE.TXF 100/101/102 at 3,2"},
          {"F4 on the types field too",
           14,
           0,
           4,
           {KEY_EXIT},
           ST_OK,
           4,
           "popup PzDSE.TXF 100/101/102 at 3,2"},
          {"F3 on the kind is not the kind's", 11, 0, 3, {}, ST_NOT_HANDLED, 3, nullptr},
          {"help marker on the repetition count",
           15,
           0,
           80,
           {KEY_EXIT},
           ST_OK,
           80,
           "popup PzDSE.TXF 250/251/252 at 3,2"},
          {"F5 on the repetition count", 15, 0, 5, {}, ST_NOT_HANDLED, 5, nullptr},
          {"F6 on the position", 22, 0, 6, {}, ST_NOT_HANDLED, 6, nullptr},
          {"a position's field goes to the position table",
           11,
           Kel_PZE_DPO::kClassId,
           84,
           {KEY_EXIT},
           ST_OK,
           84,
           "popup PzDPO.TXF 100/101/102 at 3,2"},
          {"a DPA row's field goes to the DPA table",
           11,
           Kel_PZE_DPA::kClassId,
           22,
           {KEY_EXIT},
           ST_OK,
           4,
           "popup PzDPA.TXF 100/101/102 at 3,2"},
          {"a field of no linked table's class", 11, 777, 4, {}, ST_NOT_HANDLED, 4, nullptr},
      });
}

// Step 3 is given position 2 and DPA row 2 beside its procedure 1; the choosers start there.
TEST(StepEditor, ReferenceFieldsChooseOrEditTheirRow) {
  struct Case {
    const char* what;
    std::int16_t field;
    std::int16_t code;
    std::vector<std::int16_t> script;
    std::int16_t status;
    std::int16_t codeAfter;
    const char* logged;
    // The row number the reference holds at the end. From position 2, down and Enter give 3, and
    // Esc leaves 2; from procedure 1, down gives 2; from DPA row 2, code 38 moves up to 1.
    std::int32_t numberAfter;
  };
  // Choosing returns ST_OK and turns 3 or 20 into 19, but leaves 53 and 83 alone. Editing in the
  // other table returns ST_REDRAW with code 10 and keeps the reference at the row it had.
  const Case cases[] = {
      {"F3 chooses the next position; the code becomes 19",
       22,
       3,
       {40, KEY_ENTER},
       ST_OK,
       19,
       "sub PzDPO.TXF 30",
       3},
      {"right click, then Esc, keeps the position",
       22,
       20,
       {KEY_EXIT},
       ST_OK,
       19,
       "sub PzDPO.TXF 30",
       2},
      {"key-bar F3 chooses a procedure", 23, 53, {40, KEY_ENTER}, ST_OK, 53, "sub PzDPR.TXF 30", 2},
      {"marker 3 chooses DPA row 1", 30, 83, {38, KEY_ENTER}, ST_OK, 83, "sub PzDPA.TXF 30", 1},
      {"F4 edits the position in its own table",
       22,
       4,
       {KEY_EXIT},
       ST_REDRAW,
       10,
       "page PzDPO.TXF 50",
       2},
      {"double click edits the DPA row", 30, 22, {KEY_EXIT}, ST_REDRAW, 10, "page PzDPA.TXF 50", 2},
  };
  for (const Case& c : cases) {
    Editor e;
    // StepAt counts from 0, so index 2 is the step numbered 3 that OpenOn selects below. Both
    // numbers are set before CheckAll, so that it works on the changed references.
    e.demo.steps.StepAt(2)->position.SetNumber(2);
    e.demo.steps.StepAt(2)->dpa[0].SetNumber(2);
    ASSERT_TRUE(e.demo.CheckAll()) << c.what;
    e.OpenOn(e.demo.steps, 3, c.field, 0);
    e.Script(c.script);
    std::int16_t code = c.code;
    EXPECT_EQ(e.demo.steps.OnFieldCommand(code, e.pane), c.status) << c.what;
    EXPECT_EQ(code, c.codeAfter) << c.what;
    EXPECT_TRUE(e.Logged(c.logged)) << c.what << ": " << Joined(e.ui.log);
    const Kel_PZE_DSE* step = e.demo.steps.StepAt(2);
    // Field 22 is the position, 23 the procedure and 30 the first DPA reference. The casts give
    // all branches one type, so the result refers to the step's own member and not to a temporary
    // copy.
    const Kel_ER_PZ& ref = c.field == 22   ? static_cast<const Kel_ER_PZ&>(step->position)
                           : c.field == 23 ? static_cast<const Kel_ER_PZ&>(step->procedure)
                                           : static_cast<const Kel_ER_PZ&>(step->dpa[0]);
    EXPECT_EQ(ref.Number(), c.numberAfter) << c.what;
    // Number and linked row are checked separately, since a new number with the old row still
    // linked would pass the first check alone. The assertion also guards the dereference that
    // follows.
    ASSERT_NE(ref.Element(), nullptr) << c.what;
    EXPECT_EQ(ref.Element()->GetNumber(), c.numberAfter) << c.what;
  }
}

TEST(StepEditor, EditingFromAReferenceEndsThePageFirst) {
  Editor e;
  e.OpenOn(e.demo.steps, 3, 23, 0);
  e.ui.Script({KEY_EXIT});
  std::int16_t code = 54;
  EXPECT_EQ(e.demo.steps.OnFieldCommand(code, e.pane), ST_REDRAW);
  // Guards the index below and demands a second entry, so ending the page must be followed by
  // something shown.
  ASSERT_GE(e.ui.log.size(), 2u);
  // Order is the point here: the entry must come first, which Logged could not tell because it
  // accepts any place in the log.
  EXPECT_EQ(e.ui.log[0], "end page");
}

TEST(StepEditor, AMissingLinkLeavesTheCodeToOthers) {
  for (std::int16_t field : {22, 23, 30}) {
    Editor e;
    e.OpenOn(e.demo.steps, 3, field, 0);
    // The links are cut only after OpenOn, so the form is built and bound as usual and just the
    // command meets the null tables.
    e.demo.steps.positions = nullptr;
    e.demo.steps.procedures = nullptr;
    e.demo.steps.dpaTable = nullptr;
    for (std::int16_t code : {3, 4}) {
      // The call gets a copy, so the failure message still prints the code that was sent even if
      // the command rewrites it.
      std::int16_t c = code;
      EXPECT_EQ(e.demo.steps.OnFieldCommand(c, e.pane), ST_NOT_HANDLED) << field << " " << code;
    }
    EXPECT_TRUE(e.ui.log.empty()) << Joined(e.ui.log);
  }
}

TEST(StepEditor, ListMenuComesFromTheStepFormFile) {
  Editor e;
  e.OpenOn(e.demo.steps, 3, 17, 0);
  // Both counts are taken before the command, because the duplicate adds to these same tables.
  const std::int32_t before = e.demo.steps.Count();
  const std::int32_t procedures = e.demo.procedures.Count();
  // The menu takes its answer from the same script as the keys do; here that is the number of the
  // chosen menu item.
  e.ui.Script({Kel_ELO::kMenuDuplicateOwn});
  EXPECT_EQ(e.demo.steps.MenuCommand(e.pane), ST_OK);
  EXPECT_TRUE(e.Logged("menu PzDSE.TXF 150 at 30,3")) << Joined(e.ui.log);
  // The step's own duplicate: the step, its procedure and its position are copied.
  EXPECT_EQ(e.demo.steps.Count(), before + 1);
  EXPECT_EQ(e.demo.procedures.Count(), procedures + 1);
  EXPECT_EQ(e.demo.steps.MenuCommand(nullptr), ST_NOT_HANDLED);
}

TEST(StepEditor, FieldDialogsInTheFramesPanes) {
  struct Case {
    const char* what;
    std::int16_t field;
    std::int16_t code;
    std::vector<std::int16_t> script;
    // True just in the case that ends the frame's page. A pop-up shown on top of the page still
    // gives false, so false does not mean that nothing happened.
    bool result;
    const char* logged;
  };
  const Case cases[] = {
      {"list chooser for the position", 22, 114, {KEY_EXIT}, false, "popup PZ.TSY 7/8/0 at 3,2"},
      {"F4 ends the pane page and edits through the DPA table",
       31,
       4,
       {KEY_EXIT},
       true,
       "end frame page"},
      {"other codes on a reference", 23, 6, {}, false, nullptr},
      {"other fields", 17, 4, {}, false, nullptr},
  };
  for (const Case& c : cases) {
    Editor e;
    e.OpenOn(e.demo.steps, 3, c.field, 0);
    e.Script(c.script);
    std::int16_t code = c.code;
    EXPECT_EQ(e.demo.steps.FieldDialog(code, e.pane), c.result) << c.what;
    e.ExpectShown(c.logged, c.what);
  }
}

TEST(PositionEditor, FieldCommands) {
  // Output word 2 is field 31 and word 4 is field 33, each with its own sub-form, 50 and 110.
  // Leaving a sub-form puts KEY_EXIT in the code, while the state pop-up keeps the 22 it was
  // given. F3 on a DPA reference keeps its 3 here, unlike in the step editor, where it becomes 19.
  RunFieldCases(
      [](DemoProgram& d) -> Kel_PZO& { return d.positions; }, 1,
      {
          {"state pop-up keeps the code",
           11,
           0,
           22,
           {KEY_EXIT},
           ST_OK,
           22,
           "popup PzDPO.TXF 100/101/102 at 3,2"},
          {"output word 2's sub-form",
           31,
           0,
           115,
           {KEY_EXIT},
           ST_OK,
           KEY_EXIT,
           "popup PzDPO.TXS 50/51/52 at 3,2"},
          {"output word 4's sub-form",
           33,
           0,
           4,
           {KEY_EXIT},
           ST_OK,
           KEY_EXIT,
           "popup PzDPO.TXS 110/111/112 at 3,2"},
          {"F3 on an output word", 30, 0, 3, {}, ST_NOT_HANDLED, 3, nullptr},
          {"F3 on a DPA reference chooses", 50, 0, 3, {KEY_EXIT}, ST_OK, 3, "sub PzDPA.TXF 30"},
          {"F4 on a DPA reference edits",
           50,
           0,
           84,
           {KEY_EXIT},
           ST_REDRAW,
           10,
           "page PzDPA.TXF 50"},
      });
}

TEST(DpaEditor, OnlyTheStateFieldIsItsOwn) {
  Editor e;
  e.OpenOn(e.demo.dpa, 1, 11, 0);
  e.ui.Script({KEY_EXIT});
  std::int16_t code = 54;
  EXPECT_EQ(e.demo.dpa.OnFieldCommand(code, e.pane), ST_OK);
  EXPECT_EQ(code, 4);
  // Set anew because the call before has turned 54 into 4, which the state field would accept.
  code = 3;
  EXPECT_EQ(e.demo.dpa.OnFieldCommand(code, e.pane), ST_NOT_HANDLED);
  EXPECT_EQ(e.demo.dpa.OnFieldCommand(code, nullptr), ST_NOT_HANDLED);
}

// Procedure 1 (PR_UIR) measures definition MV_UIR of module PSU; its masks come from the
// installation.
class ProcedureEditor : public ::testing::Test {
 protected:
  // Runs once before the first test of this suite, not before each test, so all its tests share
  // the one started installation.
  static void SetUpTestSuite() { ASSERT_TRUE(StartOnInstallation(0)); }
};

TEST_F(ProcedureEditor, FieldCommandsOpenTheFormsOfTheirField) {
  // The kind's own pop-up returns the code as 4, but the RMU.TSY forms return KEY_EXIT. Key-bar F3
  // on the definition needs two KEY_EXITs, one for the chooser and one for the form that follows
  // it. On a tolerance, 114 acts as F3 and comes back as 3, while 115 edits the row and comes back
  // as 10 with ST_REDRAW.
  RunFieldCases([](DemoProgram& d) -> Kel_PZO& { return d.procedures; }, 1,
                {
                    {"right click on the kind opens its pop-up as F4",
                     11,
                     0,
                     20,
                     {KEY_EXIT},
                     ST_OK,
                     4,
                     "popup PzDPR.TXF 100/101/102 at 3,2"},
                    {"F4 on the types field too",
                     14,
                     0,
                     84,
                     {KEY_EXIT},
                     ST_OK,
                     4,
                     "popup PzDPR.TXF 100/101/102 at 3,2"},
                    {"F3 on the kind", 11, 0, 3, {}, ST_NOT_HANDLED, 3, nullptr},
                    {"double click on the result channels shows their pop-up",
                     21,
                     0,
                     22,
                     {KEY_EXIT},
                     ST_OK,
                     KEY_EXIT,
                     "popup RMU.TSY 8/10/0 at 3,2"},
                    {"F3 on the result channels", 21, 0, 3, {}, ST_NOT_HANDLED, 3, nullptr},
                    {"F4 on the definition shows the output form",
                     22,
                     0,
                     4,
                     {KEY_EXIT},
                     ST_OK,
                     KEY_EXIT,
                     "popup RMU.TSY 8/10/0 at 3,2"},
                    {"key-bar F3 on the definition chooses one first",
                     22,
                     0,
                     53,
                     {KEY_EXIT, KEY_EXIT},
                     ST_OK,
                     KEY_EXIT,
                     "sub PzMV.TXF 30"},
                    {"F6 on the definition", 22, 0, 6, {}, ST_NOT_HANDLED, 6, nullptr},
                    {"right click on the output status",
                     23,
                     0,
                     20,
                     {KEY_EXIT},
                     ST_OK,
                     KEY_EXIT,
                     "popup RMU.TSY 8/10/0 at 3,2"},
                    {"F3 on the output status", 23, 0, 3, {}, ST_NOT_HANDLED, 3, nullptr},
                    {"the further F3 code chooses a channel's tolerance",
                     41,
                     0,
                     114,
                     {KEY_EXIT},
                     ST_OK,
                     3,
                     "sub PzDTC.TXF 30"},
                    {"the further F4 code edits it in its table",
                     62,
                     0,
                     115,
                     {KEY_EXIT},
                     ST_REDRAW,
                     10,
                     "page PzDTC.TXF 50"},
                    {"F3 on a channel byte shows the channel pop-up",
                     57,
                     0,
                     3,
                     {KEY_EXIT},
                     ST_OK,
                     KEY_EXIT,
                     "popup RMU.TSY 8/10/0 at 3,2"},
                    {"F6 on a channel byte", 70, 0, 6, {}, ST_NOT_HANDLED, 6, nullptr},
                });
}

// The quantity pop-ups name the definition's quantities by their calibrations (slot 4 has
// none) and the definition itself.
TEST_F(ProcedureEditor, QuantityPopupNamesTheDefinitionsQuantities) {
  for (std::int16_t field : {21, 50}) {
    Editor e;
    e.OpenOn(e.demo.procedures, 1, field, 0);
    std::vector<std::string> units;
    // The boxes are read while the pop-up is waiting, when it is fully built and still on show;
    // the test itself gets control back only after the command has returned.
    e.ui.onPopupWait = [&](Kel_MSK* popup) {
      for (std::int32_t i = 0; i < popup->Count(); ++i) {
        const auto* box = dynamic_cast<const Kel_BOX*>(popup->At(i));
        // Nine boxes count: 11 to 18 for the eight quantity slots and 19 for the definition. Box
        // 11 gives "U", box 14 the empty slot 4 and box 19 "MV_UIR".
        if (box != nullptr && box->GetNumber() >= 11 && box->GetNumber() <= 19) {
          const Kel_BLC_STR* unit = box->Format().unit;
          // A box without a unit text adds an empty string instead of being skipped, so later
          // names keep their places in the comparison.
          units.push_back(unit != nullptr && unit->Text() != nullptr ? unit->Text() : "");
        }
      }
    };
    e.ui.Script({KEY_EXIT});
    std::int16_t code = 4;
    EXPECT_EQ(e.demo.procedures.OnFieldCommand(code, e.pane), ST_OK);
    const std::vector<std::string> expected = {"U", "I", "R", "", "Uset", "T", "", "", "MV_UIR"};
    // The names pile up over the waits, so a second wait would give 18 entries and fail; the
    // comparison also proves that the pop-up waited once.
    EXPECT_EQ(units, expected) << field;
  }
  // Without a definition there is nothing to show.
  Editor e;
  e.OpenOn(e.demo.procedures, 2, 21, 0);
  dynamic_cast<Kel_PZE_DPR*>(e.demo.procedures.Selected())->mv.Clear();
  std::int16_t code = 4;
  // The command still counts as handled although nothing is shown, so the code is not offered to
  // others.
  EXPECT_EQ(e.demo.procedures.OnFieldCommand(code, e.pane), ST_OK);
  EXPECT_TRUE(e.ui.log.empty()) << Joined(e.ui.log);
}

TEST_F(ProcedureEditor, OutputFormNeedsADefinition) {
  Editor e;
  e.OpenOn(e.demo.procedures, 2, 23, 0);
  dynamic_cast<Kel_PZE_DPR*>(e.demo.procedures.Selected())->mv.Clear();
  std::int16_t code = 4;
  // Field 23 refuses the code when the definition is missing, whereas field 21 in the same state
  // answers ST_OK.
  EXPECT_EQ(e.demo.procedures.OnFieldCommand(code, e.pane), ST_NOT_HANDLED);
  EXPECT_TRUE(e.ui.log.empty()) << Joined(e.ui.log);
}

// The module's form holds the hardware code; a changed code binds the module's definition for
// it, a code with none of its own the module's default definition.
TEST_F(ProcedureEditor, ModuleFormBindsTheDefinitionOfTheCode) {
  struct Case {
    const char* what;
    std::int16_t code;
    std::int16_t selector;  // typed at the first wait; 0 types nothing
    std::vector<std::int16_t> script;
    std::int32_t mvAfter;
    const char* logged;
  };
  // The procedure starts with definition 1. Code 0x20 binds definition 2, and so does 0x21; 0x70
  // has no definition of its own and ends at the default, which is 1 again. The F3 case takes two
  // Enters, one for the module chooser and one for the form.
  const Case cases[] = {
      {"F4 shows the form; Enter keeps the definition", 4, 0, {KEY_ENTER}, 1, "ZV.TXF 98/99/0"},
      {"code 0x20 gives MV_INS", 84, 0x20, {KEY_ENTER}, 2, "ZV.TXF 98/99/0"},
      {"code 0x70 has none: the default", 115, 0x70, {KEY_EXIT}, 1, "ZV.TXF 98/99/0"},
      {"F3 chooses the module first", 3, 0x21, {KEY_ENTER, KEY_ENTER}, 2, "sub PzZV.TXF 30"},
  };
  for (const Case& c : cases) {
    Editor e;
    e.OpenOn(e.demo.procedures, 1, 20, 0);
    // Kept outside the hook, which may run at several waits: once the code has been entered, later
    // waits leave the form alone.
    bool typed = false;
    e.ui.onPopupWait = [&](Kel_MSK* popup) {
      for (std::int32_t i = 0; i < popup->Count() && c.selector != 0 && !typed; ++i) {
        auto* box = dynamic_cast<Kel_BOX*>(popup->At(i));
        // Only the bound box of field 20 holds the hardware code. The value is written straight
        // into the variable behind the box, so no digit keys have to be scripted.
        if (box != nullptr && box->GetFieldId() == 20 && box->Bound() != nullptr) {
          *static_cast<std::int16_t*>(box->Bound()) = c.selector;
          typed = true;
        }
      }
    };
    e.Script(c.script);
    std::int16_t code = c.code;
    EXPECT_EQ(e.demo.procedures.OnFieldCommand(code, e.pane), ST_OK) << c.what;
    // Definition 1 is both the start and the default, so its number alone cannot show that 0x70
    // was entered; this check can.
    EXPECT_EQ(typed, c.selector != 0) << c.what;
    const Kel_PZE_DPR* proc = e.demo.procedures.ProcedureAt(1);
    EXPECT_EQ(proc->mv.Number(), c.mvAfter) << c.what;
    ASSERT_NE(proc->mv.Row(), nullptr) << c.what;
    EXPECT_EQ(proc->mv.Row()->GetNumber(), c.mvAfter) << c.what;
    // Searches for a part of an entry, because the expected text leaves out the rest of the line
    // that Logged would have to match.
    const bool logged = std::any_of(e.ui.log.begin(), e.ui.log.end(), [&](const std::string& l) {
      return l.find(c.logged) != std::string::npos;
    });
    EXPECT_TRUE(logged) << c.what << ": " << Joined(e.ui.log);
  }
}

TEST_F(ProcedureEditor, FieldDialogsInTheFramesPanes) {
  struct Case {
    const char* what;
    std::int16_t field;
    std::int16_t code;
    bool result;
    const char* logged;
  };
  // In a frame's pane, code 84 on the kind shows the RMU.TSY pop-up, not the PzDPR.TXF one that
  // OnFieldCommand opens. As with the steps, the result is true only where the pane's page is
  // ended.
  const Case cases[] = {
      {"the kind's context pop-up", 11, 84, false, "popup RMU.TSY 8/10/0 at 3,2"},
      {"F4 on a tolerance ends the pane page", 45, 4, true, "end frame page"},
      {"the output form from the status", 23, 4, false, "popup RMU.TSY 8/10/0 at 3,2"},
      {"other fields", 17, 4, false, nullptr},
  };
  for (const Case& c : cases) {
    Editor e;
    e.OpenOn(e.demo.procedures, 1, c.field, 0);
    e.ui.Script({KEY_EXIT});
    std::int16_t code = c.code;
    EXPECT_EQ(e.demo.procedures.FieldDialog(code, e.pane), c.result) << c.what;
    e.ExpectShown(c.logged, c.what);
  }
}

// The positions view: the program's text and a box per position with a grid place on form 132,
// shown once in the main frame; Enter goes on to the next position, Esc ends the page.
TEST_F(ProcedureEditor, PositionOverviewWalksThePositions) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> script;
    std::int32_t numberAfter;
  };
  // All walks start at position 1. Two Enters go 1, 2, 3; down moves to 2 and Enter goes on to 3.
  // No case scripts an Esc: the page ends when the script has run out.
  const Case cases[] = {
      {"Esc at once", {}, 1},
      {"Enter twice", {KEY_ENTER, KEY_ENTER}, 3},
      {"down, then Enter", {40, KEY_ENTER}, 3},
  };
  for (const Case& c : cases) {
    FakeListUI ui;
    DemoProgram demo;
    Kel_DTX text;
    ASSERT_TRUE(demo.positions.SelectRowNumber(1));
    for (std::int16_t k : c.script) {
      ui.Script({k});
    }
    EXPECT_TRUE(Kel_PositionOverview(demo.positions, &text)) << c.what;
    EXPECT_EQ(demo.positions.SelectedNumber(), c.numberAfter) << c.what;
    // The whole log is compared, so the frame may appear only once: a page opened again for each
    // Enter would add entries and fail.
    const std::vector<std::string> log = {"pane detail", "frame  10", "end frame page"};
    EXPECT_EQ(ui.log, log) << c.what;
  }
}

TEST_F(ProcedureEditor, PositionViewHoldsTheTextAndTheGrid) {
  DemoProgram demo;
  Kel_DTX text;
  Kel_MSK form;
  ASSERT_TRUE(Kel_BuildPositionView(demo.positions, &text, &form));
  std::vector<std::string> placed;
  std::int32_t texts = 0;
  for (std::int32_t i = 0; i < form.Count(); ++i) {
    const auto* box = dynamic_cast<const Kel_BOX*>(form.At(i));
    // The display type decides what Bound points to. Only for a box that shows an element is it
    // taken as a position, so the cast must stay behind this test.
    if (box->DisplayType() == Kel_BOX0::kShowElement) {
      const auto* pos = static_cast<const Kel_PZE_DPO*>(box->Bound());
      placed.push_back(
          std::string(pos->Name()->Text()) + "@" + std::to_string(box->Format().column) + "," +
          std::to_string(box->Format().row) + "/" + std::to_string(box->Format().graphicKind));
    } else if (box->Format().row == 6 && box->Format().column == 1) {
      ++texts;
    }
  }
  // POS_A to POS_C stand at column 20, rows 2 to 4; ALL has no grid place.
  const std::vector<std::string> expected = {"POS_A@21,8/2", "POS_B@21,9/2", "POS_C@21,10/2"};
  // The form shifts a grid place by 1 column and 6 rows: column 20, row 2 becomes 21,8 and row 4
  // becomes row 10. The lists must match in order and length, so a box for ALL would fail here.
  EXPECT_EQ(placed, expected);
  // Exactly one box may stand at row 6, column 1, above the first position at row 8.
  EXPECT_EQ(texts, 1);
}

}  // namespace
