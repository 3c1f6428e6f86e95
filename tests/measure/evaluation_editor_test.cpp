// The evaluation tables' editors: what each code does on each field of the tolerance,
// diagnosis and sort-bin forms, the referenced row chosen and re-resolved, and the in-frame
// dialogs, driven through the scripted windows layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_DTC.h"
#include "model/Kel_BOX.h"
#include "tests/measure/command_case.h"
#include "tests/model/install_cfg.h"
#include "tests/model/list_ui_fake.h"
#include "shell/Kel_WP_SZ.h"
#include "shell/frame_fixture.h"

namespace {

// Two bins, three diagnoses and one tolerance whose classes name diagnoses 1-3.
struct EvaluationTables {
  // Links the tables first, since CheckRefs on diagnoses and tolerances has to find the rows they
  // refer to. Rows are numbered from 0, so number and index agree here. Classes 0, 1 and 2 name
  // diagnoses 1, 2 and 3, and classes 3 and 4 hold 0.
  EvaluationTables() {
    dias.bins = &bins;
    tols.diagnoses = &dias;
    for (std::int32_t n : {0, 1, 2}) {
      auto* bin = dynamic_cast<Kel_PZE_DSO*>(bins.AppendNew());
      bin->SetNumber(n);
      bin->SetNameText(("BIN" + std::to_string(n)).c_str());
    }
    for (std::int32_t n : {0, 1, 2, 3}) {
      auto* dia = dynamic_cast<Kel_PZE_DIA*>(dias.AppendNew());
      dia->SetNumber(n);
      dia->SetNameText(("DIA" + std::to_string(n)).c_str());
      dia->bin.SetNumber(1);
    }
    for (std::int32_t n : {0, 1}) {
      auto* tol = dynamic_cast<Kel_PZE_DTC*>(tols.AppendNew());
      tol->SetNumber(n);
      for (int k = 0; k < 5; ++k) {
        tol->diagnosis[k].SetNumber(k < 3 ? k + 1 : 0);
      }
    }
    // EXPECT and not ASSERT, because gtest's ASSERT returns from the function, which a constructor
    // does not allow. The referenced tables are checked before those that point to them.
    EXPECT_TRUE(bins.CheckRefs());
    EXPECT_TRUE(dias.CheckRefs());
    EXPECT_TRUE(tols.CheckRefs());
    // All three stand on index 1, number 1. The choose pages start from these selections, so the
    // numbers expected further down depend on them.
    bins.Select(1);
    dias.Select(1);
    tols.Select(1);
  }
  // Declared from the referenced table to the referring one: destruction runs the other way, so no
  // table outlives the one it points to.
  Kel_PZO_DSO bins;
  Kel_PZO_DIA dias;
  Kel_PZO_DTC tols;
};

// On a reference field the codes 3, 20, 83 and 114 choose a row, keep their value and answer
// ST_OK; 4, 22, 54 and 115 edit the referenced row and answer ST_REDRAW with 10. On a state field
// the right click, 20, acts as F4 instead. Field 55 lies just past the five class diagnoses and
// must not be taken for a sixth.
TEST(EvaluationEditors, FieldCommands) {
  enum Table { kTol, kDia, kBin };
  struct Case {
    Table table;
    CommandCase command;
  };
  const Case cases[] = {
      {kTol, {"the state's form on F4", 11, 4, ST_OK, 4, "pane form|popup PzDTC.TXF 100/101/102"}},
      {kTol,
       {"the state's form on a right click, as F4", 11, 20, ST_OK, 4,
        "pane form|popup PzDTC.TXF 100/"}},
      {kTol,
       {"the accumulated state's form on its marker", 14, 84, ST_OK, 4,
        "pane form|popup PzDTC.TXF 100/"}},
      {kTol, {"F3 on the state does nothing", 11, 3, ST_NOT_HANDLED, 3, ""}},
      {kTol,
       {"a class diagnosis is chosen on F3", 50, 3, ST_OK, 3, "pane choose|sub PzDIA.TXF 30"}},
      {kTol, {"... on a right click", 52, 20, ST_OK, 20, "pane choose|sub PzDIA.TXF 30"}},
      {kTol, {"... from the edit menu", 54, 114, ST_OK, 114, "pane choose|sub PzDIA.TXF 30"}},
      {kTol, {"the class diagnosis is edited on F4", 50, 4, ST_REDRAW, 10, "end page|"}},
      {kTol, {"... on a double click", 53, 22, ST_REDRAW, 10, "end page|"}},
      {kTol, {"... from the edit menu", 51, 115, ST_REDRAW, 10, "end page|"}},
      {kTol, {"nothing on F5 over a class diagnosis", 50, 5, ST_NOT_HANDLED, 5, ""}},
      {kTol, {"field 55 is no reference", 55, 3, ST_NOT_HANDLED, 3, ""}},
      {kTol,
       {"other fields go to the list base", 17, 20, ST_OK, 20, "pane form|popup PZ.TXF 160/"}},
      {kDia, {"the state's form", 11, 22, ST_OK, 4, "pane form|popup PzDIA.TXF 100/101/102"}},
      {kDia, {"a bin is chosen", 24, 83, ST_OK, 83, "pane choose|sub PzDSO.TXF 30"}},
      {kDia,
       {"the second bin is chosen from the menu", 25, 114, ST_OK, 114,
        "pane choose|sub PzDSO.TXF 30"}},
      {kDia, {"the bin is edited", 24, 54, ST_REDRAW, 10, "end page|"}},
      {kDia, {"the second bin is edited from the menu", 25, 115, ST_REDRAW, 10, "end page|"}},
      {kDia, {"the counter is no reference", 23, 3, ST_NOT_HANDLED, 3, ""}},
      {kBin, {"the state's form", 11, 54, ST_OK, 4, "pane form|popup PzDSO.TXF 100/101/102"}},
      {kBin, {"the accumulated state's form", 14, 4, ST_OK, 4, "pane form|popup PzDSO.TXF 100/"}},
      {kBin, {"nothing on F3 over the state", 14, 3, ST_NOT_HANDLED, 3, ""}},
      {kBin,
       {"the bin's fields 24 and 25 are counts, not references", 24, 3, ST_NOT_HANDLED, 3, ""}},
      {kBin,
       {"other fields go to the list base", 17, 20, ST_OK, 20, "pane form|popup PZ.TXF 160/"}},
  };
  for (const Case& c : cases) {
    EvaluationTables t;
    // Indexed by the enum above, so the order here must stay tolerance, diagnosis, bin.
    Kel_ELO* tables[] = {&t.tols, &t.dias, &t.bins};
    ExpectCommand(*tables[c.table], c.command);
  }
}

// Both tables have a selected row, so the unset link to the other table is the one thing that can
// stop the command. Choosing and editing are both tried, by key and from the menu, and the code
// must come back unchanged for the caller to use.
TEST(EvaluationEditors, WithoutTheReferencedTableTheReferenceFieldsAreNotHandled) {
  Kel_PZO_DTC tols;
  tols.AppendNew();
  tols.Select(0);
  Kel_PZO_DIA dias;
  dias.AppendNew();
  dias.Select(0);
  for (std::int16_t code : {3, 4, 114, 115}) {
    ExpectCommand(tols, {"no diagnosis table", 50, code, ST_NOT_HANDLED, code, ""});
    ExpectCommand(dias, {"no sort-bin table", 24, code, ST_NOT_HANDLED, code, ""});
  }
}

// The choose page opens on the table's own selection; the cursor moves from there.
TEST(EvaluationEditors, AChosenRowIsBoundToTheCurrentRow) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> codes;
    std::int32_t number;
    bool bound;
  };
  const Case cases[] = {
      {"one row down and Enter", {40, 13}, 2, true},
      {"escaped: the reference stays", {40, 10}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      EvaluationTables t;
      FakeListUI ui;
      Kel_PZE_DTC* row = t.tols.ToleranceAt(1);
      Kel_MSK form;
      Kel_BOX* field = form.AppendBox();
      // The class index is added to the first diagnosis field's id, so this field belongs to
      // diagnosis[3].
      field->SetFieldId(Kel_PZE_DTC::kFieldDiagnosis0 + 3);
      // The constructor left this class at 0. With 1 in it, the escaped case can tell a kept
      // reference from a cleared one; CheckRefs must follow, as setting a number alone is not
      // relied on to find the row.
      row->diagnosis[3].SetNumber(1);
      ASSERT_TRUE(t.tols.CheckRefs());
      ASSERT_TRUE(row->BindBox(field, field->GetFieldId()));
      form.Select(0);
      Kel_WP_CL* pane = ui.MakePane(&t.tols, Kel_ELO_PANE::kDetail, &form);
      for (std::int16_t k : c.codes) {
        ui.Script({k});
      }
      std::int16_t code = KEY_F3;
      EXPECT_EQ(t.tols.OnFieldCommand(code, pane), ST_OK);
      EXPECT_EQ(row->diagnosis[3].Number(), c.number);
      // Stops here if the row is missing, because the next line reads through the pointer. That
      // line proves the pointer follows the new number and does not still lead to the old row.
      ASSERT_EQ(row->diagnosis[3].Row() != nullptr, c.bound);
      EXPECT_EQ(row->diagnosis[3].Row()->GetNumber(), c.number) << "resolved to the number";
    }
    {
      EvaluationTables t;
      FakeListUI ui;
      Kel_PZE_DIA* row = t.dias.DiagnosisAt(1);
      Kel_MSK form;
      Kel_BOX* field = form.AppendBox();
      field->SetFieldId(Kel_PZE_DIA::kFieldAltBin);
      row->altBin.SetNumber(1);
      ASSERT_TRUE(t.dias.CheckRefs());
      ASSERT_TRUE(row->BindBox(field, field->GetFieldId()));
      form.Select(0);
      Kel_WP_CL* pane = ui.MakePane(&t.dias, Kel_ELO_PANE::kDetail, &form);
      for (std::int16_t k : c.codes) {
        ui.Script({k});
      }
      // The edit menu's code for choosing, where the first half used F3; both must lead to the
      // same binding.
      std::int16_t code = 114;
      EXPECT_EQ(t.dias.OnFieldCommand(code, pane), ST_OK);
      EXPECT_EQ(row->altBin.Number(), c.number);
      ASSERT_EQ(row->altBin.Row() != nullptr, c.bound);
      EXPECT_EQ(row->altBin.Row()->GetNumber(), c.number);
    }
  }
}

// Esc answers everything that opens. Choosing from a list then reports false, as nothing was
// taken, whereas the state pop-up and the in-frame edit report true even when left that way. A
// field or code without a dialog gives false as well, so the log is needed to tell it from an
// escaped choice.
TEST(EvaluationEditors, FieldDialogs) {
  struct Case {
    const char* what;
    int table;  // 0 tolerances, 1 diagnoses, 2 bins
    std::int16_t field;
    std::int16_t code;
    bool result;
    const char* log;
  };
  const Case cases[] = {
      {"the state's context pop-up", 0, 11, 4, true, "pane form|popup RMU.TSY 8/10/0"},
      {"a diagnosis chosen from a list", 0, 50, 3, false, "pane choose|popup"},
      {"... from the edit menu", 0, 54, 114, false, "pane choose|popup"},
      {"the diagnosis table chooses in the frame", 0, 51, 4, true, "end frame page|"},
      {"... from the edit menu", 0, 52, 115, true, "end frame page|"},
      {"nothing on F5", 0, 50, 5, false, ""},
      {"the limits have no dialog", 0, 40, 4, false, ""},
      {"a bin chosen from a list", 1, 25, 53, false, "pane choose|popup"},
      {"the bin table chooses in the frame", 1, 24, 84, true, "end frame page|"},
      {"the bins' state pop-up", 2, 11, 4, true, "pane form|popup RMU.TSY 8/10/0"},
      {"the bins' counts have no dialog", 2, 24, 4, false, ""},
  };
  ASSERT_TRUE(StartOnInstallation(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EvaluationTables t;
    Kel_ELO* tables[] = {&t.tols, &t.dias, &t.bins};
    FakeListUI ui;
    Caller caller(ui, *tables[c.table], c.field);
    // Two Esc codes are ready for every case; those that open nothing have no use for them.
    ui.Script({10, 10});
    std::int16_t code = c.code;
    EXPECT_EQ(tables[c.table]->FieldDialog(code, caller.pane), c.result);
    const std::string log = Log(ui);
    // Any log begins with the empty string, so a case that expects nothing needs an exact
    // comparison; the prefix test below would pass whatever was opened.
    if (*c.log == 0) {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_EQ(log.rfind(c.log, 0), 0u) << log;
    }
  }
}

// Reference fields have mask 0, state fields 8 and the rest 24. The same id can differ by table:
// field 24 is a bin reference in the diagnoses, with mask 0, but a count in the bins, with mask
// 24. Field 55 again marks the end of the class diagnoses.
TEST(EvaluationEditors, KeyMasksAndFormFiles) {
  EvaluationTables t;
  const struct {
    Kel_ELO* table;
    std::int16_t field;
    std::uint16_t mask;
  } masks[] = {
      {&t.tols, 11, 8},  {&t.tols, 50, 0}, {&t.tols, 54, 0},  {&t.tols, 55, 24},
      {&t.tols, 40, 24}, {&t.dias, 11, 8}, {&t.dias, 24, 0},  {&t.dias, 25, 0},
      {&t.dias, 23, 24}, {&t.bins, 11, 8}, {&t.bins, 24, 24}, {&t.bins, 17, 24},
  };
  for (const auto& m : masks) {
    EXPECT_EQ(m.table->FieldKeyMask(m.field), m.mask) << m.field;
  }
  EXPECT_EQ(t.tols.FormFilePath(".TXF"), "PzDTC.TXF");
  EXPECT_EQ(t.dias.FormFilePath(".TXF"), "PzDIA.TXF");
  EXPECT_EQ(t.bins.FormFilePath(".TXF"), "PzDSO.TXF");
}

}  // namespace

namespace {

// Notes what a status field shows while the edit page waits.
class StatusWatch : public FakeListUI {
 public:
  explicit StatusWatch(std::int16_t field) : m_field(field) {}
  // Reads the status field before the base class hands out the next code. At that moment the edit
  // page is open and waiting, which is the state a check after the command returns could no longer
  // see.
  std::int16_t WaitForCode() override {
    seen.push_back(StatusText(m_field));
    return FakeListUI::WaitForCode();
  }
  // A missing field and a field without text both give an empty string, so an empty answer alone
  // does not prove that the field exists.
  static std::string StatusText(std::int16_t n) {
    Kel_ELE_SZ* f = g_Frame.StatusPane()->Fields().Field(n);
    return f != nullptr && f->Text() != nullptr ? *f->Text() : std::string();
  }
  std::vector<std::string> seen;

 private:
  std::int16_t m_field;
};

class EvaluationStatusTag : public FrameTest {};

// The tag must stand while the referenced row's page waits and be gone once the command has
// returned. The three cases reach the edit by F4, from the menu and by a double click, and cover
// the status fields of both referring tables.
TEST_F(EvaluationStatusTag, StandsWhileTheReferencedRowIsEditedAndIsClearedAfter) {
  // Has to come before the commands: without the fields StatusText would return an empty string
  // throughout and no tag could be seen.
  g_Frame.DefineEditStatusFields();
  const struct {
    int table;
    std::int16_t field;
    std::int16_t code;
    std::int16_t status;
    const char* tag;
  } cases[] = {
      {0, 50, KEY_F4, Kel_PZO_DTC::kStatusField, " DIAtab "},
      {0, 54, 115, Kel_PZO_DTC::kStatusField, " DIAtab "},
      {1, 25, KEY_DOUBLE_CLICK, Kel_PZO_DIA::kStatusField, " SORtab "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EvaluationTables t;
    Kel_ELO* tables[] = {&t.tols, &t.dias};
    StatusWatch ui(c.status);
    Caller caller(ui, *tables[c.table], c.field);
    ui.Script({10});
    std::int16_t code = c.code;
    EXPECT_EQ(tables[c.table]->OnFieldCommand(code, caller.pane), ST_REDRAW);
    // Guards the next line's access to the first entry, and shows that the page did wait for a
    // code.
    ASSERT_FALSE(ui.seen.empty());
    EXPECT_EQ(ui.seen[0], c.tag);
    EXPECT_EQ(StatusWatch::StatusText(c.status), "");
  }
}

}  // namespace
