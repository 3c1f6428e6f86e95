// Characteristics: rebuilt and merged from the demo program's measuring points, sorted by
// their keys, checked against the points, formatted, and their lines in both file forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "model/Kel_BOX0.h"
#include "testprog/Kel_PZE_MRK.h"
#include "tests/testprog/demo_points.h"

namespace {

// A row without text gives an empty string, so a comparison fails plainly instead of reading
// through a null pointer.
std::string TextOf(const Kel_PZE& row) {
  return row.Text() != nullptr ? Bytes(*row.Text()) : "";
}

// The four values that tie a row to a point and one of its channels, in the order the list sorts
// by. The defaulted comparison lets whole lists be compared at once.
struct Keys {
  std::int32_t position, step;
  std::int16_t repetition, quantity;
  bool operator==(const Keys&) const = default;
};

// Keeps the list's own order, so comparing the result checks count and sorting along with the
// keys.
std::vector<Keys> KeysOf(Kel_PZO_MRK& list) {
  std::vector<Keys> keys;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const Kel_PZE_MRK* row = list.CharacteristicAt(i);
    keys.push_back({row->positionNumber, row->stepNumber, row->repetition, row->quantity});
  }
  return keys;
}

// The demo program with its points and the characteristics list linked to them.
struct DemoCharacteristics {
  // The list points to the points beside it in the same object, so a copy would still refer to the
  // original's points. Tests therefore build one in place and do not copy it.
  DemoProgram p;
  Kel_PZO_MS points;
  Kel_PZO_MRK list;
  DemoCharacteristics() {
    FillDemoPoints(p, points);
    list.points = &points;
  }
};

// Two positions with step 3 measured twice each, and one flagged channel, quantity 3, give 2 x 2 x
// 1 = 4 rows.
const std::vector<Keys> kDemoKeys = {{1, 3, 0, 3}, {1, 3, 1, 3}, {2, 3, 0, 3}, {2, 3, 1, 3}};

TEST(Characteristics, RebuildGivesOneRowPerFlaggedChannelOfEveryPoint) {
  DemoCharacteristics d;
  ASSERT_TRUE(d.list.Rebuild());
  EXPECT_EQ(KeysOf(d.list), kDemoKeys);
  // A path starts with the position and step names and leaves out the repetition, so the two rows
  // of one position share the same text.
  const char* paths[] = {"POS_A/MEAS_UIR/PR_UIR/MV_UIR", "POS_A/MEAS_UIR/PR_UIR/MV_UIR",
                         "POS_B/MEAS_UIR/PR_UIR/MV_UIR", "POS_B/MEAS_UIR/PR_UIR/MV_UIR"};
  for (std::int32_t i = 0; i < d.list.Count(); ++i) {
    const Kel_PZE_MRK* row = d.list.CharacteristicAt(i);
    EXPECT_EQ(row->GetNumber(), i + 1);
    EXPECT_EQ(NameOf(*row), "MEAS_UIR");
    EXPECT_EQ(TextOf(*row), paths[i]);
    EXPECT_EQ(row->State(), Kel_PZE_MRK::kNewState);
    EXPECT_EQ(row->valueKind, 1);
    EXPECT_EQ(row->lowerSelector, 2);
    EXPECT_EQ(row->upperSelector, 3);
    EXPECT_EQ(row->tolerance.Number(), 3);
    EXPECT_EQ(row->tolerance.Row(), nullptr) << "the check binds it";
    EXPECT_EQ(row->format.width, 10);
    EXPECT_EQ(row->format.decimals, 1);
    EXPECT_EQ(std::string(row->format.unit.Text()), "Ohm");
  }
  EXPECT_EQ(d.list.HighestNumber(), 4);
  // A rebuild drops the old rows and numbers from 1 again; it does not continue at 5 as a merge
  // would.
  ASSERT_TRUE(d.list.Rebuild()) << "again from scratch";
  EXPECT_EQ(d.list.Count(), 4);
  EXPECT_EQ(d.list.CharacteristicAt(0)->GetNumber(), 1);
  Kel_PZO_MRK unlinked;
  // Without linked points none of the three has anything to work from, and each returns false.
  EXPECT_FALSE(unlinked.Rebuild());
  EXPECT_FALSE(unlinked.Merge());
  EXPECT_FALSE(unlinked.CheckRefs());
}

// A channel yields when bit 0x10 is set in its own word or in its tolerance's state, unless its
// kind, the low digit, rules it out. 0x13 is the flag with kind 3; 0x01 has no flag but yields
// through a tolerance at 0x50. Kinds 0 and 9 do not yield even when flagged, while kind 8 does.
TEST(Characteristics, WhichChannelsYield) {
  DemoProgram p;
  Kel_PZE_DTC* t1 = p.Tolerance(1);
  struct Case {
    const char* what;
    std::uint16_t word;
    Kel_PZE_DTC* tolerance;
    std::int16_t toleranceState;
    bool yields;
  };
  const Case cases[] = {
      {"flagged channel", 0x13, nullptr, 0, true},   {"plain channel", 0x03, t1, 0x43, false},
      {"a tolerance flagged", 0x01, t1, 0x50, true}, {"kind 9, flagged", 0x19, t1, 0x50, false},
      {"kind 0, flagged", 0x10, nullptr, 0, false},  {"kind 8, flagged", 0x18, nullptr, 0, true},
  };
  for (const Case& c : cases) {
    // A fresh channel for each case, so no tolerance stays bound from the one before.
    Kel_ER_MW_DTC channel;
    channel.word = c.word;
    if (c.tolerance != nullptr) {
      // The cases share one tolerance row, so its state is set anew each time.
      c.tolerance->SetKind(c.toleranceState);
      channel.Bind(c.tolerance);
    }
    EXPECT_EQ(Kel_PZO_MRK::Yields(channel), c.yields) << c.what;
  }
}

TEST(Characteristics, APointWhoseStepHasNoProcedureYieldsNothing) {
  DemoCharacteristics d;
  d.p.Step(3)->procedure.Clear();
  // Every demo row comes from step 3, so the list ends up empty. That still counts as a successful
  // rebuild.
  ASSERT_TRUE(d.list.Rebuild());
  EXPECT_EQ(d.list.Count(), 0);
}

TEST(Characteristics, SortByKeysNumberedRowsFirst) {
  struct Row {
    std::int32_t number;
    Keys keys;
  };
  // The row with number 0 has the smallest keys of all and stands third, so sorting by keys alone
  // would bring it to the front.
  const std::vector<Row> rows = {
      {1, {4, 12, 2, 1}}, {2, {4, 12, 1, 3}}, {0, {1, 1, 0, 1}}, {3, {2, 30, 0, 1}}};
  Kel_PZO_MRK list;
  for (const Row& r : rows) {
    auto* row = dynamic_cast<Kel_PZE_MRK*>(list.AppendNew());
    row->SetNumber(r.number);
    row->positionNumber = r.keys.position;
    row->stepNumber = r.keys.step;
    row->repetition = r.keys.repetition;
    row->quantity = r.keys.quantity;
  }
  // Position 2 comes before 4, and within position 4 and step 12 repetition 1 comes before 2,
  // although its quantity is larger. The unnumbered row ends up last.
  const std::vector<Keys> sorted = {{2, 30, 0, 1}, {4, 12, 1, 3}, {4, 12, 2, 1}, {1, 1, 0, 1}};
  list.Sort();
  EXPECT_EQ(KeysOf(list), sorted) << "the unnumbered row is never moved towards the front";
  list.Sort();
  EXPECT_EQ(KeysOf(list), sorted) << "sorting again changes nothing";
}

// The first row is changed but unprotected: it keeps its name and text, while its selector returns
// to the point's. The second is protected and keeps its selector and tolerance too. The last two
// are removed and must come back.
TEST(Characteristics, MergeKeepsTheUsersRowsAndAddsTheMissing) {
  DemoCharacteristics d;
  ASSERT_TRUE(d.list.Rebuild());
  Kel_PZE_MRK* renamed = d.list.CharacteristicAt(0);
  renamed->SetNameText("R_A0");
  renamed->SetTextText("resistance, nest A");
  renamed->lowerSelector = 1;
  Kel_PZE_MRK* kept = d.list.CharacteristicAt(1);
  kept->SetKind(3 | Kel_PZE_MRK::kProtected);
  kept->SetNameText("R_A1");
  kept->upperSelector = 4;
  kept->tolerance.SetNumber(5);
  // Two rows gone from the list, one of them renamed: the merge brings them back.
  d.list.Seek(3);
  d.list.RemoveAtCursor();
  d.list.Seek(2);
  d.list.RemoveAtCursor();
  ASSERT_TRUE(d.list.Merge());
  ASSERT_EQ(d.list.Count(), 4);
  EXPECT_EQ(KeysOf(d.list), kDemoKeys);
  struct Case {
    const char* name;
    const char* text;
    std::int32_t number;
    std::int16_t lower, upper;
    std::int32_t tolerance;
  };
  // The rows brought back get 5 and 6: the numbers 3 and 4 of the removed rows are not given out
  // again.
  const Case expected[] = {
      {"R_A0", "resistance, nest A", 1, 2, 3, 3},            // the rest follows the point again
      {"R_A1", "POS_A/MEAS_UIR/PR_UIR/MV_UIR", 2, 2, 4, 5},  // protected: as the user left it
      {"MEAS_UIR", "POS_B/MEAS_UIR/PR_UIR/MV_UIR", 5, 2, 3, 3},
      {"MEAS_UIR", "POS_B/MEAS_UIR/PR_UIR/MV_UIR", 6, 2, 3, 3},
  };
  for (std::int32_t i = 0; i < 4; ++i) {
    const Kel_PZE_MRK* row = d.list.CharacteristicAt(i);
    const Case& c = expected[i];
    EXPECT_EQ(NameOf(*row), c.name) << i;
    EXPECT_EQ(TextOf(*row), c.text) << i;
    EXPECT_EQ(row->GetNumber(), c.number) << i;
    EXPECT_EQ(row->lowerSelector, c.lower) << i;
    EXPECT_EQ(row->upperSelector, c.upper) << i;
    EXPECT_EQ(row->tolerance.Number(), c.tolerance) << i;
  }
  // A second merge finds nothing to change.
  std::string before = RecordBytes(d.list);
  ASSERT_TRUE(d.list.Merge());
  // Comparing the written records also covers fields that the table above does not list.
  EXPECT_EQ(RecordBytes(d.list), before);
}

TEST(Characteristics, CheckBindsThePointsByKeysAndTheTolerances) {
  DemoCharacteristics d;
  ASSERT_TRUE(d.list.Rebuild());
  auto* stray = dynamic_cast<Kel_PZE_MRK*>(d.list.AppendNew());
  stray->InitNew();
  stray->SetNumber(9);
  // There is no position 3 in the demo, so these keys match no point, although the stored number 2
  // does exist.
  stray->positionNumber = 3;
  stray->stepNumber = 3;
  stray->quantity = 3;
  stray->point.SetNumber(2);
  auto* inactive = dynamic_cast<Kel_PZE_MRK*>(d.list.AppendNew());
  inactive->InitNew();
  // Kind 0 makes the row inactive. Its keys would match a point, which shows that it is skipped
  // and not just unmatched.
  inactive->SetKind(0);
  inactive->SetNumber(10);
  inactive->positionNumber = 1;
  inactive->stepNumber = 3;
  inactive->quantity = 3;
  inactive->tolerance.SetNumber(77);
  // A stored point number that no longer matches the keys: the keys decide.
  d.list.CharacteristicAt(3)->point.SetNumber(2);
  Kel_PZO_MRK noTolerances;
  Kel_PZO_MS bare;
  noTolerances.points = &bare;
  // The linked points were never filled and bring no tolerances, so the check fails, even on an
  // empty list.
  EXPECT_FALSE(noTolerances.CheckRefs());

  ASSERT_TRUE(d.list.CheckRefs());
  // The demo's measuring points in list order: 2 and 3 at the first position, 5 and 6 at the
  // second.
  const std::int32_t points[] = {2, 3, 5, 6};
  for (std::int32_t i = 0; i < 4; ++i) {
    const Kel_PZE_MRK* row = d.list.CharacteristicAt(i);
    ASSERT_NE(row->point.Row(), nullptr) << i;
    EXPECT_EQ(row->point.Row()->GetNumber(), points[i]) << i;
    EXPECT_EQ(row->tolerance.Row(), d.p.Tolerance(3)) << i;
    EXPECT_FALSE(row->IsUnresolved()) << i;
  }
  EXPECT_EQ(stray->point.Row(), nullptr);
  EXPECT_EQ(stray->point.Number(), 2) << "the number is kept";
  EXPECT_FALSE(stray->IsUnresolved()) << "no point of these keys is no fault";
  EXPECT_EQ(stray->Value(), 0.0);
  EXPECT_EQ(inactive->point.Row(), nullptr) << "an inactive row is not looked up";
  // The tolerance of an inactive row is still looked up, unlike its point.
  EXPECT_TRUE(inactive->IsUnresolved()) << "its tolerance 77 does not exist";
}

TEST(Characteristics, ValueAndTextsOfAMeasuredPoint) {
  DemoCharacteristics d;
  ASSERT_TRUE(d.list.Rebuild());
  ASSERT_TRUE(d.list.CheckRefs());
  // The piece runs after the references are bound, because a row reads its value from its point
  // and holds none itself.
  RunDemoPiece(d.p, d.points, 'C');
  Kel_PZE_MRK* row = d.list.CharacteristicAt(0);  // P1/S3 g0: the high current piece
  EXPECT_NEAR(row->Value(), 1200.0 / 6.5, 1e-9);
  struct Case {
    const char* what;
    bool (Kel_PZE_MRK::*format)(Kel_BLC*);
    const char* text;
  };
  // 1200 / 6.5 is 184.615, rounded to one decimal and padded to width 10, which gives five leading
  // blanks. Nothing is put between name and value; the gap in the last text is this padding.
  const Case cases[] = {
      {"value", &Kel_PZE_MRK::FormatValue, "     184.6"},
      {"value and unit", &Kel_PZE_MRK::FormatValueUnit, "     184.6Ohm"},
      {"name, value and unit", &Kel_PZE_MRK::FormatNameValue, "MEAS_UIR     184.6Ohm"},
  };
  for (const Case& c : cases) {
    Kel_BLC_STR text;
    ASSERT_TRUE((row->*c.format)(&text)) << c.what;
    EXPECT_EQ(std::string(text.Text()), c.text) << c.what;
  }
  Kel_BLC_STR diagnosis;
  EXPECT_TRUE(row->FormatMsValue(&diagnosis));
  EXPECT_EQ(std::string(diagnosis.Text()), "OK") << "the ratio itself is within its limits";
  EXPECT_EQ(row->NameWidth(), 10);
  // The point stays bound but has no such channel: the value falls back to 0 and the diagnosis
  // text is refused.
  row->quantity = 9;
  EXPECT_EQ(row->Value(), 0.0);
  EXPECT_FALSE(row->FormatMsValue(&diagnosis));
}

TEST(Characteristics, ThePathIsCutAt50Characters) {
  DemoCharacteristics d;
  d.p.Position(1)->SetNameText("A_POSITION_NAME_OF_THIRTY_CHARS");
  d.p.Step(3)->SetNameText("A_STEP_NAME_OF_TWENTY");
  ASSERT_TRUE(d.list.Rebuild());
  const std::string path = TextOf(*d.list.CharacteristicAt(0));
  // The position name has 31 characters and the separator one, leaving 18 of the step name's 21:
  // the cut falls inside it, and the path ends in TWE.
  EXPECT_EQ(path, std::string("A_POSITION_NAME_OF_THIRTY_CHARS/A_STEP_NAME_OF_TWENTY/PR_UIR/MV_UIR")
                      .substr(0, 50));
  Kel_PZE_MRK unbound;
  EXPECT_FALSE(unbound.FillFromPoint());
}

TEST(Characteristics, LinesOfBothFormsReadBackWhole) {
  DemoCharacteristics d;
  ASSERT_TRUE(d.list.Rebuild());
  Kel_PZE_MRK* row = d.list.CharacteristicAt(1);
  row->valueKind = 3;
  row->point.SetNumber(3);
  // A negative repetition and, below, words from -3000 to 4000 make sure that signs survive both
  // forms.
  row->repetition = -2;
  for (int i = 0; i < 8; ++i) {
    row->words[i] = static_cast<std::int16_t>(i * 1000 - 3000);
  }
  row->format.prefix = 'k';
  row->format.unit.Clear();
  // A unit with a blank inside stands last on the line, so reading must take the rest of the line
  // and not stop at the blank.
  row->format.unit.AppendText("V DC");
  const std::string record = RecordBytes(d.list);
  const std::string text = TextBytes(d.list);
  // The two forms differ only in their first two numbers. After them both carry the same fields:
  // position 1 and step 3 before the repetition -2, then the eight words, width 10 and decimals 1,
  // and the prefix written directly before the unit.
  EXPECT_NE(record.find("511 2 3 3 1 3 -2 3 3 2 3 -3000 -2000 -1000 0 1000 2000 3000 4000 10 1 0 "
                        "kV DC\r\n"),
            std::string::npos)
      << record;
  EXPECT_NE(text.find("30 1 3 3 1 3 -2 3 3 2 3 -3000 -2000 -1000 0 1000 2000 3000 4000 10 1 0 "
                      "kV DC\r\n"),
            std::string::npos)
      << text;
  for (const bool records : {true, false}) {
    Kel_PZO_MRK back;
    if (records) {
      ReadRecordBytes(back, record);
    } else {
      ReadTextBytes(back, text, 0);
    }
    ASSERT_EQ(back.Count(), d.list.Count()) << records;
    // Writing the list read back must give the same bytes, which covers all rows; the checks below
    // name the single fields for a clearer failure.
    EXPECT_EQ(records ? RecordBytes(back) : TextBytes(back), records ? record : text);
    const Kel_PZE_MRK* r = back.CharacteristicAt(1);
    EXPECT_EQ(r->valueKind, 3);
    EXPECT_EQ(r->point.Number(), 3);
    EXPECT_EQ(r->repetition, -2);
    EXPECT_EQ(r->words[7], 4000);
    EXPECT_EQ(r->format.prefix, 'k');
    EXPECT_EQ(std::string(r->format.unit.Text()), "V DC");
    EXPECT_EQ(NameOf(*r), "MEAS_UIR");
  }
}

TEST(Characteristics, FormFieldsBindTheRowThePointAndTheTolerance) {
  DemoCharacteristics d;
  ASSERT_TRUE(d.list.Rebuild());
  ASSERT_TRUE(d.list.CheckRefs());
  // Rows are bound and a piece is measured first, so the ids that show the point or the tolerance
  // have something to bind to.
  RunDemoPiece(d.p, d.points, 'A');
  Kel_PZE_MRK* row = d.list.CharacteristicAt(0);
  struct Case {
    std::int16_t id;
    bool binds;
  };
  // Ids next to the bound ranges are included as well: 35 binds and 36 does not, 57 binds and 58
  // does not.
  const Case cases[] = {{30, true}, {32, true}, {33, true}, {34, true},  {35, true},  {42, true},
                        {43, true}, {50, true}, {57, true}, {36, false}, {58, false}, {91, true},
                        {92, true}, {93, true}, {94, true}, {95, true}};
  for (const Case& c : cases) {
    Kel_BOX0 box;
    box.SetFieldId(c.id);
    box.Format().classId = Kel_PZE_MRK::kClassId;
    // Asking for id 0 makes the row take the field's own id.
    EXPECT_EQ(row->BindBox(&box, 0), c.binds) << c.id;
  }
  row->lowerSelector = 0;
  Kel_BOX0 box;
  box.SetFieldId(93);
  box.Format().classId = Kel_PZE_MRK::kClassId;
  // Field 93 bound in the table above; it depends on the chosen limit, and selector 0 chooses
  // none.
  EXPECT_FALSE(row->BindBox(&box, 0)) << "no lower limit chosen";
}

TEST(Characteristics, FieldRefTakesTheKeysOfTheChosenPoint) {
  DemoCharacteristics d;
  auto* row = dynamic_cast<Kel_PZE_MRK*>(d.list.AppendNew());
  row->InitNew();
  row->point.SetNumber(6);
  // FieldRef works on the selected row, so the selection has to come first.
  ASSERT_TRUE(d.list.Select(0));
  Kel_BOX0 box;
  box.SetFieldId(Kel_PZE_MRK::kFieldPoint);
  ASSERT_TRUE(d.list.FieldRef(&box));
  // Point 6 supplies position 2, step 3 and repetition 1. The quantity stays 0, because choosing a
  // point does not choose one of its channels.
  EXPECT_EQ(KeysOf(d.list), (std::vector<Keys>{{2, 3, 1, 0}}));
  EXPECT_EQ(TextOf(*row), "POS_B/MEAS_UIR/PR_UIR/MV_UIR");
  row->point.SetNumber(99);
  // There is no point 99, so the call fails and leaves the row marked unresolved.
  EXPECT_FALSE(d.list.FieldRef(&box));
  EXPECT_TRUE(row->IsUnresolved());
}

}  // namespace
