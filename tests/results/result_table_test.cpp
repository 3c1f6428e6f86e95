// The result table on the demo program: heads per quantity and repetition, cells per point,
// the layout's widths for the position modes and line widths, the head lines, the export
// columns, and the table printed to the file printer and drawn on a screen surface.
#include "results/Kel_TBL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Kel_BLC_View.h"
#include "measure/Kel_PZE_MV.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "tests/testprog/demo_points.h"
#include "tests/testprog/demo_program.h"

namespace {

// The demo program and one piece of its point list, the table built as the test data does.
struct DemoTable {
  DemoTable() { FillDemoPoints(program, points); }
  void Build() {
    table.Clear();
    ASSERT_TRUE(table.heads.BuildFromSteps(&program.steps));
    ASSERT_TRUE(table.positions.BuildFromPoints(&points));
    ASSERT_TRUE(table.cells.BuildFromPoints(&points));
    table.LinkCells();
    table.pointList = &points;
    table.blockData = &block;
  }

  DemoProgram program;
  Kel_PZO_MS points;
  Kel_BlockDat block;
  Kel_TBL table;
};

struct Head {
  std::int32_t step;
  std::int16_t repetition, channel;
  std::string line1;
};

std::vector<Head> HeadsOf(const Kel_TBL& t) {
  std::vector<Head> out;
  for (std::int32_t i = 0; i < t.heads.Count(); ++i) {
    const Kel_PZE_TBL_KOPF& h = t.heads.At(i);
    out.push_back({h.step->GetNumber(), h.repetition, h.channel, h.HeadText(1)});
  }
  return out;
}

TEST(ResultTable, HeadsPerRepetitionAndQuantity) {
  struct Case {
    const char* what;
    std::uint16_t quantities;  // of the measuring step 3 (two repetitions)
    std::vector<Head> heads;
  };
  const Case cases[] = {
      {"three quantities",
       0x07,
       {{3, 0, 1, "MEAS_UIR"},
        {3, 0, 2, "MEAS_UIR"},
        {3, 0, 3, "MEAS_UIR"},
        {3, 1, 1, "2"},
        {3, 1, 2, "2"},
        {3, 1, 3, "2"},
        {4, 0, 1, "MEAS_INS"}}},
      {"quantities 1 and 3",
       0x05,
       {{3, 0, 1, "MEAS_UIR"},
        {3, 0, 3, "MEAS_UIR"},
        {3, 1, 1, "2"},
        {3, 1, 3, "2"},
        {4, 0, 1, "MEAS_INS"}}},
      {"none: the step has no column", 0x00, {{4, 0, 1, "MEAS_INS"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DemoTable d;
    d.program.Procedure(1)->mask = c.quantities;
    d.Build();
    const std::vector<Head> heads = HeadsOf(d.table);
    ASSERT_EQ(heads.size(), c.heads.size());
    for (std::size_t i = 0; i < heads.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(heads[i].step, c.heads[i].step);
      EXPECT_EQ(heads[i].repetition, c.heads[i].repetition);
      EXPECT_EQ(heads[i].channel, c.heads[i].channel);
      EXPECT_EQ(heads[i].line1, c.heads[i].line1);
    }
    // Steps after the end step (AFTER, kind 1) give no heads; columns follow one another.
    std::int16_t column = 1;
    for (std::int32_t i = 0; i < d.table.heads.Count(); ++i) {
      EXPECT_EQ(d.table.heads.At(i).column, column);
      column = static_cast<std::int16_t>(column + d.table.heads.At(i).width + 1);
    }
    EXPECT_EQ(d.table.heads.totalWidth, column - 1);
  }
}

TEST(ResultTable, HeadWidthFromCalibrationOrStepName) {
  struct Case {
    const char* stepName;
    bool calibrated;
    std::int16_t widthRep0, widthRep1;
  };
  const Case cases[] = {
      {"S", false, 2, 2},         // no calibration: 2
      {"MEAS_UIR", false, 8, 2},  // the name widens only repetition 0
      {"S", true, 8, 8},          // the calibration's minimum width ("U", "mV" are shorter)
      {"A_LONG_STEP", true, 11, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stepName);
    DemoTable d;
    d.program.Step(3)->SetNameText(c.stepName);
    if (!c.calibrated) {
      d.program.Procedure(1)->mv.SetNumber(99);
      d.program.CheckAll();
    }
    d.Build();
    ASSERT_GE(d.table.heads.Count(), 4);
    EXPECT_EQ(d.table.heads.At(0).width, c.widthRep0);
    EXPECT_EQ(d.table.heads.At(3).width, c.widthRep1);
    EXPECT_EQ(d.table.heads.At(3).HeadText(2), c.calibrated ? "U" : "");
  }
}

TEST(ResultTable, CellsLinkToHeadsAndPositionBlocks) {
  DemoTable d;
  d.Build();
  // Per position: two points of step 3 with three quantities each, one of step 4.
  ASSERT_EQ(d.table.cells.Count(), 14);
  ASSERT_EQ(d.table.positions.Count(), 2);
  for (std::int32_t i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    const Kel_PZE_TBL_RUMPF& cell = d.table.cells.At(i);
    EXPECT_EQ(cell.number, i + 1);
    EXPECT_EQ(cell.block, i < 7 ? 1 : 2);
    EXPECT_EQ(cell.headNumber, i % 7 + 1);
    ASSERT_NE(cell.head, nullptr);
    EXPECT_EQ(cell.head->channel, cell.channel);
    EXPECT_EQ(cell.head->repetition, cell.point->Group());
  }
}

TEST(ResultTable, LayoutWidths) {
  // Demo heads: 67 columns with their blanks; two positions named POS_A and POS_B.
  struct Case {
    const char* what;
    std::int16_t positionMode, width, numberSetting;
    std::int16_t positionWidth, numberWidth, cellStart, blockWidth, blocksPerLine, groups;
  };
  const Case cases[] = {
      {"two positions: a column for their names", 0, 72, 0, 6, 4, 12, 79, 1, 1},
      {"mode 1: always a position column", 1, 72, 0, 6, 4, 12, 79, 1, 1},
      {"mode 2: no position column", 2, 72, 0, 0, 4, 5, 72, 1, 1},
      {"no width: one block per line", 0, 0, 0, 6, 4, 12, 79, 1, 1},
      {"number setting 6", 2, 72, 6, 0, 6, 7, 74, 1, 1},
      {"spare width widens the number", 2, 80, 0, 0, 11, 12, 79, 1, 1},
      {"spare width at most 10", 2, 100, 0, 0, 14, 15, 82, 1, 1},
      // 5 + 67 + 1 + 67 columns: both positions in one block, within the width.
      {"two position groups in one block", 2, 146, 0, 0, 9, 10, 145, 1, 2},
      {"room for one group only", 2, 139, 0, 0, 14, 15, 82, 1, 1},
      {"the groups of both positions with names", 0, 160, 0, 6, 9, 17, 159, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DemoTable d;
    d.Build();
    d.table.Layout(0, c.width, c.numberSetting, 0, c.positionMode, 0);
    EXPECT_EQ(d.table.positionWidth, c.positionWidth);
    EXPECT_EQ(d.table.numberWidth, c.numberWidth);
    EXPECT_EQ(d.table.cellStart, c.cellStart);
    EXPECT_EQ(d.table.blockWidth, c.blockWidth);
    EXPECT_EQ(d.table.blocksPerLine, c.blocksPerLine);
    EXPECT_EQ(d.table.groupsPerBlock, c.groups);
    EXPECT_LE(d.table.blockWidth * d.table.blocksPerLine, std::max<int>(c.width, 79));
    const bool posColumn = d.table.HeadLine(1).find("pos") != std::string::npos;
    EXPECT_EQ(posColumn, c.positionWidth != 0);
  }
}

TEST(ResultTable, PositionsSharingTheHeadsShareOneBlock) {
  // Step 3 only at position 1, step 4 only at position 2: every head has one cell.
  DemoTable d;
  d.points.Clear();
  for (auto [step, pos, group] : {std::tuple{3, 1, 0}, {3, 1, 1}, {4, 2, 0}}) {
    auto point = MakePoint(d.program, d.points.Count() + 1, step, pos);
    point->SetGroup(static_cast<std::int16_t>(group));
    d.points.Append(point.release());
  }
  d.Build();
  ASSERT_EQ(d.table.cells.Count(), d.table.heads.Count());
  d.table.Layout(0, 72, 0, 0, 2, 0);
  for (std::int32_t i = 0; i < d.table.cells.Count(); ++i) {
    EXPECT_EQ(d.table.cells.At(i).block, 1) << i;
  }
  EXPECT_EQ(d.table.blockWidth, d.table.cellStart + d.table.heads.totalWidth);
}

TEST(ResultTable, HeadLines) {
  DemoTable d;
  d.Build();
  d.table.Layout(0, 72, 0, 0, 0, 0);
  const std::string kLines[] = {
      "  no     pos MEAS_UIR MEAS_UIR   MEAS_UIR        2        2          2 MEAS_INS ",
      "                    U        I          R        U        I          R        U ",
      "                   mV       mA        Ohm       mV       mA        Ohm       mV ",
      "                    1        2          3        4        5          6        7 ",
  };
  for (int l = 1; l <= 4; ++l) {
    EXPECT_EQ(d.table.HeadLine(l), kLines[l - 1]) << l;
  }
}

TEST(ResultTable, ExportColumns) {
  DemoTable d;
  d.Build();
  struct Case {
    int kind;
    std::string first, twelfth;
  };
  const Case cases[] = {
      {0, "POS_A", "POS_B"}, {1, "MEAS_UIR", "MEAS_UIR"}, {2, "U", "I"},
      {3, "mV", "mA"},       {4, "    1", "   12"},       {7, "    1", "   12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Kel_BLC_STR line;
    d.table.ColumnText(c.kind, &line);
    std::vector<std::string> fields;
    std::string s = Kel_BLC_String(line);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back(), ';');
    for (std::size_t at = 0, end; (end = s.find(';', at)) != std::string::npos; at = end + 1) {
      fields.push_back(s.substr(at, end - at));
    }
    ASSERT_EQ(fields.size(), 14u);
    EXPECT_EQ(fields[0], c.first);
    EXPECT_EQ(fields[11], c.twelfth);
  }
}

TEST(ResultTable, ValuesLineOfAMeasuredPiece) {
  DemoTable d;
  d.Build();
  Kel_BLC_STR before;
  d.table.ValuesText(&before);
  RunDemoPiece(d.program, d.points, 'A');
  Kel_BLC_STR after;
  d.table.ValuesText(&after);
  const std::string s = Kel_BLC_String(after);
  EXPECT_NE(s, Kel_BLC_String(before));
  // One field per cell, each the point's value text of the cell's quantity.
  std::string expected;
  for (std::int32_t i = 0; i < d.table.cells.Count(); ++i) {
    const Kel_PZE_TBL_RUMPF& cell = d.table.cells.At(i);
    Kel_BLC_STR v;
    cell.point->ValueText(cell.channel, &v);
    expected += Kel_BLC_String(v) + ";";
  }
  EXPECT_EQ(s, expected);
  EXPECT_GT(s.size(), 14u * 3);  // values, not the state marks of an unmeasured point
}

}  // namespace

namespace {

TEST(ResultTable, ChannelEightIsAColumnLikeAnyOther) {
  DemoTable d;
  // Slot 8 of the voltage-current definition takes the same quantity as slot 1.
  auto* mv = dynamic_cast<Kel_PZE_MV*>(d.program.dhw.definitions.FindByNumber(1));
  ASSERT_NE(mv, nullptr);
  mv->slots[7].mode = mv->slots[0].mode;
  mv->slots[7].index = mv->slots[0].index;
  mv->slots[7].SetNumber(mv->slots[0].Number());
  d.program.dhw.Calibrations().Resolve(&mv->slots[7], false);
  d.program.Procedure(1)->mask = 0x81;
  d.Build();
  RunDemoPiece(d.program, d.points, 'A');
  // Heads of step 3: channels 1 and 8 per repetition.
  ASSERT_GE(d.table.heads.Count(), 2);
  EXPECT_EQ(d.table.heads.At(1).channel, 8);
  EXPECT_EQ(d.table.heads.At(1).HeadText(2), d.table.heads.At(0).HeadText(2));
  const Kel_PZE_TBL_RUMPF& one = d.table.cells.At(0);
  const Kel_PZE_TBL_RUMPF& eight = d.table.cells.At(1);
  ASSERT_EQ(eight.channel, 8);
  ASSERT_NE(eight.head, nullptr);
  EXPECT_EQ(eight.head->channel, 8);
  Kel_BLC_STR line;
  d.table.ValuesText(&line);
  const std::string s = Kel_BLC_String(line);
  const std::size_t first = s.find(';');
  const std::string v1 = s.substr(0, first);
  const std::string v8 = s.substr(first + 1, s.find(';', first + 1) - first - 1);
  EXPECT_EQ(v8, v1);
  EXPECT_NE(v1.find("1200.0"), std::string::npos) << s;
  EXPECT_EQ(one.point, eight.point);
}

}  // namespace

namespace {

TEST(ResultTable, BlocksAndGroupsSideBySide) {
  DemoTable d;
  d.Build();
  // Two position groups per block (150 wide with the spare number width), two blocks per
  // line: the groups of two tests fill a line, then a new line begins.
  d.table.Layout(0, 400, 0, 0, 2, 0);
  ASSERT_EQ(d.table.groupsPerBlock, 2);
  ASSERT_EQ(d.table.blocksPerLine, 2);
  ASSERT_EQ(d.table.blockWidth, 150);
  d.table.ResetPaging();
  struct Step {
    bool sameLine;
    std::int16_t x;
  };
  const Step kSteps[] = {{false, 0}, {true, 68}, {true, 150}, {true, 218}, {false, 0}};
  for (const Step& s : kSteps) {
    const bool same = d.table.NextBlock();
    if (!same) {
      d.table.NewLine();
    }
    EXPECT_EQ(same, s.sameLine);
    EXPECT_EQ(d.table.xOffset, s.x);
  }
}

TEST(ResultTable, LayoutForThePrinterWidth) {
  struct Case {
    std::int16_t width;
    std::int16_t numberWidth, cellStart, blockWidth, blocksPerLine, linesPerRow;
  };
  // Position column 6 wide: cells start after number, names and one blank.
  const Case cases[] = {
      {100, 14, 21, 89, 1, 1},  // spare width, at most 10
      {50, 4, 11, 79, 1, 2},    // wider than the page: on two lines
      {0, 4, 11, 79, 1, 1},
      {160, 4, 11, 79, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    DemoTable d;
    d.Build();
    d.table.Layout(0, 72, 0, 0, 0, 0);
    d.table.LayoutForWidth(c.width);
    EXPECT_EQ(d.table.numberWidth, c.numberWidth);
    EXPECT_EQ(d.table.cellStart, c.cellStart);
    EXPECT_EQ(d.table.blockWidth, c.blockWidth);
    EXPECT_EQ(d.table.blocksPerLine, c.blocksPerLine);
    EXPECT_EQ(d.table.positionCount, c.linesPerRow);
    EXPECT_EQ(d.table.positionStart, 5);
  }
}

}  // namespace

namespace {

// The table as boxes of a form: the test number's box, the head lines with their rule above
// the first line, and one value box per cell at its block's line, in its head's column.
TEST(ResultTable, RowsToFormGivesTheNumberHeadsAndValueBoxes) {
  DemoTable d;
  d.Build();
  d.table.Layout(0, 72, 0, 0, 0, 0);
  ASSERT_EQ(d.table.blocksPerLine, 1);
  d.points.PointAt(5)->position.Row()->SetAccumulated(0x0C);
  Kel_MSK form;
  d.table.RowsToForm(1, 5, &form);
  EXPECT_EQ(form.GroupMask(), 1);

  const auto* number = dynamic_cast<const Kel_BOX*>(form.At(0));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->Format().typeWord, 14);
  EXPECT_EQ(number->GetFieldId(), 1);
  EXPECT_EQ(number->Format().valueWidth, d.table.numberWidth);
  EXPECT_EQ(number->Bound(), static_cast<const void*>(&d.table.testNumber));

  std::vector<std::string> heads;
  std::vector<std::string> names;
  std::vector<const Kel_BOX*> values;
  for (std::int32_t i = 1; i < form.Count(); ++i) {
    const auto* box = dynamic_cast<const Kel_BOX*>(form.At(i));
    ASSERT_NE(box, nullptr);
    if (box->DisplayType() == Kel_BOX0::kShowElement) {
      values.push_back(box);
      continue;
    }
    const std::string text = box->Format().unit != nullptr ? box->Format().unit->Text() : "";
    if (box->Format().row <= 4) {
      heads.push_back(std::to_string(box->Format().row) + ":" + text);
    } else {
      names.push_back(std::to_string(box->Format().row) + ":" + text + "/" +
                      std::to_string(box->Format().textColor));
    }
  }
  const std::string rule(static_cast<std::size_t>(d.table.blockWidth + 1), '-');
  const std::vector<std::string> expectedHeads = {"1:" + d.table.HeadLine(1),
                                                  "2:" + d.table.HeadLine(2),
                                                  "3:" + d.table.HeadLine(3), "4:" + rule};
  EXPECT_EQ(heads, expectedHeads);
  // One line per position block below the rule; position B failed.
  const std::vector<std::string> expectedNames = {"6: POS_A/0", "7: POS_B/12"};
  EXPECT_EQ(names, expectedNames);

  ASSERT_EQ(static_cast<std::int32_t>(values.size()), d.table.cells.Count());
  for (std::int32_t i = 0; i < d.table.cells.Count(); ++i) {
    const Kel_PZE_TBL_RUMPF& cell = d.table.cells.At(i);
    const Kel_MASKE& f = values[static_cast<std::size_t>(i)]->Format();
    EXPECT_EQ(values[static_cast<std::size_t>(i)]->Bound(), static_cast<const void*>(cell.point));
    EXPECT_EQ(f.graphicKind, cell.channel + 10) << i;
    EXPECT_EQ(f.valueWidth, cell.head->width) << i;
    EXPECT_EQ(f.column, 1 + d.table.cellStart + cell.head->column) << i;
    EXPECT_EQ(f.row, cell.block == 1 ? 6 : 7) << i;
  }
}

TEST(ResultTable, HeadToFormPerBlockOfTheLine) {
  DemoTable d;
  d.Build();
  d.table.Layout(0, 400, 0, 0, 2, 0);
  ASSERT_EQ(d.table.blocksPerLine, 2);
  Kel_MSK form;
  d.table.HeadToForm(3, 10, &form);
  // Three head lines twice, then the rule over both blocks.
  ASSERT_EQ(form.Count(), 7);
  for (int l = 0; l < 3; ++l) {
    for (int j = 0; j < 2; ++j) {
      const auto* box = dynamic_cast<const Kel_BOX*>(form.At(l * 2 + j));
      EXPECT_EQ(box->Format().column, 3 + j * d.table.blockWidth);
      EXPECT_EQ(box->Format().row, 10 + l);
      EXPECT_STREQ(box->Format().unit->Text(), d.table.HeadLine(l + 1).c_str());
    }
  }
  const auto* rule = dynamic_cast<const Kel_BOX*>(form.At(6));
  EXPECT_EQ(rule->Format().row, 13);
  EXPECT_EQ(rule->Format().unit->Length(), 2 * d.table.blockWidth + 1);
}

}  // namespace
