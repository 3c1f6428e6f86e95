// The result table's lists as tables of rows: the fields their form boxes bind, Clear and
// CopyFrom of heads, cells and positions, and the rows and mask file each list makes.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/Kel_BLC.h"
#include "base/Kel_FILE.h"
#include "model/Kel_BOX.h"
#include "model/install_cfg.h"
#include "results/Kel_TBL.h"
#include "testprog/Kel_PZE_DSE.h"
#include "testprog/Kel_PZE_MS.h"
#include "tests/testprog/demo_points.h"
#include "tests/testprog/demo_program.h"

namespace {

// Formats the box and returns its text, so a binding is checked by the value it shows and not by
// an address. The return makes a std::string, which outlives the local buffer.
std::string Shown(Kel_BOX& box) {
  Kel_BLC_STR text(40);
  box.FormatValue(&text);
  return text.Text();
}

// The rows come from real lists, so LinkCells has to run after heads, positions and cells are all
// built. The block and head number cases read what a linked cell holds.
TEST(ResultTableRows, BoxIdsBindTheRowsFields) {
  DemoProgram program;
  Kel_PZO_MS points;
  FillDemoPoints(program, points);
  Kel_TBL table;
  ASSERT_TRUE(table.heads.BuildFromSteps(&program.steps));
  ASSERT_TRUE(table.positions.BuildFromPoints(&points));
  ASSERT_TRUE(table.cells.BuildFromPoints(&points));
  table.LinkCells();
  // Head 6: step 3, repetition 1, channel 3 (R, 10 wide) after five heads of 8, 8, 10, 8, 8.
  // Cell 13: point 6 at index 5, channel 3, position B's block, under head 6.
  auto* head = dynamic_cast<Kel_PZE_TBL_KOPF*>(table.heads.Kel_OLLI::At(5));
  // Each position gives seven cells: two points of step 3 with three quantities each, and one of
  // step 4. Index 12 is 7 + 5, the sixth cell of the second block, hence block 2 and head number
  // 6.
  auto* cell = dynamic_cast<Kel_PZE_TBL_RUMPF*>(table.cells.Kel_OLLI::At(12));
  ASSERT_NE(head, nullptr);
  ASSERT_NE(cell, nullptr);
  struct Case {
    const char* what;
    Kel_PZE* row;
    std::int16_t id;
    const char* shown;  // null: the id binds nothing
  };
  // Column 48 follows from the five heads before it: columns start at 1 and each head takes its
  // width plus one blank, so 1 + 9 + 9 + 11 + 9 + 9 = 48.
  const Case cases[] = {
      {"head: repetition", head, Kel_PZE_TBL_KOPF::kFieldRepetition, "1"},
      {"head: channel", head, Kel_PZE_TBL_KOPF::kFieldChannel, "3"},
      {"head: width", head, Kel_PZE_TBL_KOPF::kFieldWidth, "10"},
      {"head: column", head, Kel_PZE_TBL_KOPF::kFieldColumn, "48"},
      {"head: number, the row base's", head, Kel_ELE::kFieldNumber, "6"},
      {"head: 20", head, 20, nullptr},
      {"head: 24", head, 24, nullptr},
      {"head: 29", head, 29, nullptr},
      {"cell: point index", cell, Kel_PZE_TBL_RUMPF::kFieldPointIndex, "5"},
      {"cell: channel", cell, Kel_PZE_TBL_RUMPF::kFieldChannel, "3"},
      {"cell: block", cell, Kel_PZE_TBL_RUMPF::kFieldBlock, "2"},
      {"cell: head number", cell, Kel_PZE_TBL_RUMPF::kFieldHeadNumber, "6"},
      {"cell: number, the row base's", cell, Kel_ELE::kFieldNumber, "13"},
      {"cell: 20", cell, 20, nullptr},
      {"cell: 29", cell, 29, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kel_BOX box;
    // The id travels in the box here and BindBox gets 0. The width box further down does it the
    // other way round and passes the id as the argument, so both ways of naming a field are
    // covered.
    box.SetFieldId(c.id);
    box.Format().typeWord = Kel_BOX0::kShowInt;
    // BindBox must return false for an id the row does not know. The assertion ends the test on a
    // mismatch, so a box that failed to bind is not formatted below.
    ASSERT_EQ(c.row->BindBox(&box, 0), c.shown != nullptr);
    if (c.shown != nullptr) {
      EXPECT_EQ(Shown(box), c.shown);
    }
  }
  // The boxes hold the fields themselves: a typed width is the head's.
  Kel_BOX width;
  width.Format().typeWord = Kel_BOX0::kShowInt;
  ASSERT_TRUE(head->BindBox(&width, Kel_PZE_TBL_KOPF::kFieldWidth));
  Kel_BLC_STR typed("12");
  // Parsing writes through the binding into the row: the width goes from 10 to 12 with no separate
  // store step.
  ASSERT_TRUE(width.ParseValue(&typed));
  EXPECT_EQ(table.heads.At(5).width, 12);
}

// Rows with every field set, the common ones included.
struct FilledRows {
  // Each value is non-zero, so a field that Clear or CopyFrom misses shows up. The pointers aim at
  // members of this same object, so it is used in place and not copied.
  FilledRows() {
    step.SetNumber(3);
    positionRow.SetNumber(2);
    // The three rows have different classes, and the braced list needs one element type, hence the
    // casts to their common base.
    for (Kel_PZE* row : {static_cast<Kel_PZE*>(&head), static_cast<Kel_PZE*>(&cell),
                         static_cast<Kel_PZE*>(&position)}) {
      row->SetNumber(7);
      row->SetKind(2);
      row->SetUsage(4);
      row->SetNameText("ROW");
    }
    head.step = &step;
    head.repetition = 1;
    head.channel = 3;
    head.width = 9;
    head.column = 11;
    position.position.Bind(&positionRow);
    cell.head = &head;
    cell.positionEntry = &position;
    cell.point = &point;
    cell.pointIndex = 5;
    cell.channel = 3;
    cell.block = 2;
    cell.headNumber = 6;
  }

  // The step, the position row and the point are declared ahead of the rows that refer to them.
  // Members are destroyed in reverse order, so these outlive those rows.
  Kel_PZE_DSE step;
  Kel_PZE_DPO positionRow;
  Kel_PZE_MS point;
  Kel_PZE_TBL_KOPF head;
  Kel_PZE_TBL_RUMPF cell;
  Kel_PZE_TBL_POS position;
};

// Expects a row filled by FilledRows: the 7 is the number set there, and both places must change
// together. The name has to be null after Clear, not an empty text.
void ExpectBaseCleared(const Kel_PZE& row) {
  EXPECT_EQ(row.GetNumber(), 7) << "the element base stays";
  EXPECT_EQ(row.State(), 2);
  EXPECT_EQ(row.Usage(), 0);
  EXPECT_EQ(row.Name(), nullptr);
}

TEST(ResultTableRows, ClearEmptiesTheOwnFieldsAndKeepsTheElementBase) {
  FilledRows r;
  r.head.Clear();
  EXPECT_EQ(r.head.step, nullptr);
  EXPECT_EQ(r.head.repetition, 0);
  EXPECT_EQ(r.head.channel, 0);
  EXPECT_EQ(r.head.width, 0);
  EXPECT_EQ(r.head.column, 0);
  ExpectBaseCleared(r.head);

  // The cell's targets are members of r, so Clear has to drop the pointers without deleting what
  // they point to.
  r.cell.Clear();
  EXPECT_EQ(r.cell.head, nullptr);
  EXPECT_EQ(r.cell.positionEntry, nullptr);
  EXPECT_EQ(r.cell.point, nullptr);
  EXPECT_EQ(r.cell.pointIndex, 0);
  EXPECT_EQ(r.cell.channel, 0);
  EXPECT_EQ(r.cell.block, 0);
  EXPECT_EQ(r.cell.headNumber, 0);
  ExpectBaseCleared(r.cell);

  r.position.Clear();
  EXPECT_EQ(r.position.position.Number(), 0);
  EXPECT_EQ(r.position.position.Row(), nullptr);
  ExpectBaseCleared(r.position);
}

TEST(ResultTableRows, CopyFromTakesTheBaseAndTheOwnFields) {
  FilledRows r;
  Kel_PZE_TBL_KOPF head;
  // The links are copied as addresses: the copy refers to the same step as its source, not to a
  // step of its own.
  ASSERT_TRUE(head.CopyFrom(&r.head));
  EXPECT_EQ(head.GetNumber(), 7);
  EXPECT_TRUE(head.NameIs("ROW"));
  EXPECT_EQ(head.step, &r.step);
  EXPECT_EQ(head.repetition, 1);
  EXPECT_EQ(head.channel, 3);
  EXPECT_EQ(head.width, 9);
  EXPECT_EQ(head.column, 11);

  Kel_PZE_TBL_POS own;
  Kel_PZE_TBL_RUMPF cell;
  // A position entry of its own is set first. Were it left null, the test could not tell an entry
  // that CopyFrom leaves alone from one that it resets.
  cell.positionEntry = &own;
  ASSERT_TRUE(cell.CopyFrom(&r.cell));
  EXPECT_EQ(cell.GetNumber(), 7);
  EXPECT_TRUE(cell.NameIs("ROW"));
  EXPECT_EQ(cell.head, &r.head);
  EXPECT_EQ(cell.point, &r.point);
  EXPECT_EQ(cell.pointIndex, 5);
  EXPECT_EQ(cell.channel, 3);
  EXPECT_EQ(cell.block, 2);
  EXPECT_EQ(cell.headNumber, 6);
  EXPECT_EQ(cell.positionEntry, &own) << "the position entry is linked, not copied";

  // From a row of another class only the common fields come over.
  Kel_PZE_TBL_KOPF other;
  // A source of another class is still a success and returns true. The head's own fields keep the
  // values of a new row; only a null source makes CopyFrom return false.
  ASSERT_TRUE(other.CopyFrom(&r.cell));
  EXPECT_EQ(other.GetNumber(), 7);
  EXPECT_EQ(other.step, nullptr);
  EXPECT_EQ(other.width, 0);
  EXPECT_FALSE(other.CopyFrom(nullptr));
}

TEST(ResultTableRows, EachListMakesItsRowsAndNamesItsMaskFile) {
  Kel_TBL table;
  struct Case {
    const char* what;
    Kel_PZO* list;
    const char* mask;
    bool titled;  // the base's "PZ.TSY" has no list title
  };
  const Case cases[] = {
      {"heads", &table.heads, "PzTAB", true},
      {"cells", &table.cells, "PzTAB", true},
      {"positions", &table.positions, "PZ", false},
  };
  for (int language : {0, 1}) {
    // The installation is started anew for each language before the mask files and titles are
    // read. The lists are built once, outside the loop, so the same objects must answer in both
    // languages.
    ASSERT_TRUE(StartOnInstallation(language));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(language));
      // A new file and title for each case keep a name or text left by the previous list from
      // passing for this one's.
      Kel_FILE file;
      EXPECT_TRUE(c.list->MaskFile(&file)) << "installed";
      EXPECT_EQ(std::string(file.Name().Text()), c.mask);
      Kel_BLC_STR title;
      c.list->LoadListTitle(&title);
      // Only the presence of a title is compared, so the case table holds for both languages.
      EXPECT_EQ(title.Length() > 0, c.titled);
    }
  }
  // NewElement hands over a row that the caller owns, typed as the list base. The unique_ptr
  // deletes it, and the casts below check which class was really made.
  std::unique_ptr<Kel_ELLI> head(table.heads.NewElement());
  std::unique_ptr<Kel_ELLI> cell(table.cells.NewElement());
  std::unique_ptr<Kel_ELLI> position(table.positions.NewElement());
  EXPECT_NE(dynamic_cast<Kel_PZE_TBL_KOPF*>(head.get()), nullptr);
  EXPECT_NE(dynamic_cast<Kel_PZE_TBL_RUMPF*>(cell.get()), nullptr);
  EXPECT_NE(dynamic_cast<Kel_PZE_TBL_POS*>(position.get()), nullptr);
}

}  // namespace
