// Tables: new and gap rows, counting, the row text, lookups by number and by name, and the
// marked duplicate.
#include "testprog/Kel_PZO.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "base/Kel_Codes.h"
#include "tests/testprog/rows.h"

namespace {

// A family that gives its rows their own start, as some tables do.
class InitNewTable : public Kel_PZO {
 public:
  // Hands the table rows that have already gone through InitNew, or null when the allocation
  // fails. Gap rows come from here too, which is why they carry the name " new " and state 1 in
  // the test below.
  Kel_ELLI* NewElement() override {
    auto* row = new (std::nothrow) Kel_PZE();
    if (row != nullptr) {
      row->InitNew();
    }
    return row;
  }
};

// A record for position 3 in an empty table forces rows 0 to 2 into being. The plain table leaves
// these gap rows without name, state or use, while the overriding table gives them its own start.
TEST(Tables, NewAndGapRowsAreClearedUnlessTheFamilyStartsThemItself) {
  Kel_PZO plain;
  Kel_BLC_PZ stream;
  FillLoaded(stream, "501 1 3 1 2 7 0 0 0 1 0 far;row\r\n501 255 0 4;EOTAB\r\n");
  ASSERT_EQ(plain.ReadRecords(&stream), ST_STOP);
  ASSERT_EQ(plain.Count(), 4);
  for (std::int32_t i = 0; i < 3; ++i) {
    const Kel_PZE* gap = plain.RowAt(i);
    EXPECT_FALSE(gap->IsInUse(false)) << i;
    EXPECT_EQ(gap->Name(), nullptr) << i;
    EXPECT_EQ(gap->State(), 0) << i;
  }
  EXPECT_EQ(NameOf(*plain.RowAt(3)), "far");

  InitNewTable family;
  FillLoaded(stream, "501 1 2 1 2 7 0 0 0 1 0 far;row\r\n501 255 0 3;EOTAB\r\n");
  ASSERT_EQ(family.ReadRecords(&stream), ST_STOP);
  ASSERT_EQ(family.Count(), 3);
  EXPECT_EQ(NameOf(*family.RowAt(0)), " new ");
  EXPECT_EQ(family.RowAt(1)->State(), 1);
  // The record sits at position 2, so only the gap rows 0 and 1 keep the name " new "; the third
  // row was renamed "far" by the record.
  EXPECT_EQ(family.CountNew(), 2);
}

TEST(Tables, Counting) {
  Kel_PZO table;
  EXPECT_EQ(table.CountUsed(), 0);
  EXPECT_EQ(table.CountUsedUnresolved(), 0);
  EXPECT_EQ(table.CountNew(), 0);
  const RowSetup used{0x21, 0, 1, 0, 0, 0, 2, 0, " new ", nullptr};
  const RowSetup usedResolved{0x01, 0, 2, 0, 0, 0, 1, 0, " New ", nullptr};
  const RowSetup unresolved{0x20, 0, 3, 0, 0, 0, 0, 0, " new ", nullptr};
  FillTable(table, {&used, &usedResolved, &unresolved, nullptr});
  // Counts rows, not uses: the usages 2 and 1 give two rows, not three.
  EXPECT_EQ(table.CountUsed(), 2);
  // Only the first row has both a usage and the flag 0x20. The third has the flag but no usage,
  // the second a usage but no flag.
  EXPECT_EQ(table.CountUsedUnresolved(), 1);
  // The third row counts although it has no usage; " New " does not, because the comparison
  // respects case.
  EXPECT_EQ(table.CountNew(), 2) << "exactly \" new \"";
  table.ResetUsage();
  EXPECT_EQ(table.CountUsed(), 0);
  // Index 7 is past the four rows and is answered with 0 and false.
  EXPECT_EQ(table.GroupAt(7), 0);
  EXPECT_FALSE(table.RowInUse(7, false));
}

TEST(Tables, RowTextClampsTheRowButShowsTheAskedIndex) {
  Kel_PZO table;
  const RowSetup a{1, 1, 5, 0, 0, 0, 0, 0, "A", "first"};
  const RowSetup b{1, 2, 6, 0, 0, 0, 0, 0, "B", "last"};
  FillTable(table, {&a, &b});
  Kel_BLC_STR text(120);
  ASSERT_TRUE(table.RowText(1, &text));
  EXPECT_EQ(Bytes(text), "    1       6  B            2      0       0 last");
  // Index 9 is beyond the last row, so the data of row 1 is shown, but the first column still
  // prints 9.
  ASSERT_TRUE(table.RowText(9, &text));
  EXPECT_EQ(Bytes(text), "    9       6  B            2      0       0 last");
  Kel_PZO empty;
  // With no row to clamp to, the call fails and empties the text left from the call before.
  EXPECT_FALSE(empty.RowText(0, &text));
  EXPECT_EQ(text.Length(), 0);
}

TEST(Tables, NamesByNumber) {
  Kel_PZO table;
  const RowSetup a{1, 1, 5, 0, 0, 0, 0, 0, "Five", nullptr};
  const RowSetup b{1, 1, 6, 0, 0, 0, 0, 0, "Six", nullptr};
  FillTable(table, {&a, &b});
  Kel_BLC_STR text("old ");
  EXPECT_TRUE(table.NumberToName(6, &text));
  EXPECT_EQ(Bytes(text), "Six");
  // A successful lookup also moves the table's cursor to the row it found.
  EXPECT_EQ(table.CursorIndex(), 1);
  text.SetText("is ");
  // The position goes behind "is " first, so that the name is added there instead of replacing the
  // text.
  text.SetPosEnd();
  EXPECT_TRUE(table.AppendNameOfNumber(5, &text));
  EXPECT_EQ(Bytes(text), "is Five");
  // An unknown number does not leave the old text standing: the text is emptied.
  EXPECT_FALSE(table.NumberToName(7, &text));
  EXPECT_EQ(text.Length(), 0);
}

TEST(Tables, SeekNameIgnoresCaseAndWrapsAroundTheCursor) {
  Kel_PZO table;
  const RowSetup a{1, 1, 1, 0, 0, 0, 0, 0, "Alpha", nullptr};
  const RowSetup b{1, 1, 2, 0, 0, 0, 0, 0, "beta", nullptr};
  const RowSetup c{1, 1, 3, 0, 0, 0, 0, 0, "ALPHA", nullptr};
  const RowSetup unnamed{1, 1, 4, 0, 0, 0, 0, 0, nullptr, "alpha"};
  FillTable(table, {&a, &b, &c, &unnamed});
  struct Case {
    std::int32_t cursor;
    const char* name;
    bool found;
    std::int32_t after;
  };
  // The search begins with the cursor's own row (0 stays 0) and goes on past the end: from row 3
  // "alpha" is found at row 0. Row 3 itself never matches, since its "alpha" is the text and not
  // the name. A failed search leaves the cursor alone, and an empty name does not match the
  // unnamed row.
  const Case cases[] = {
      {0, "alpha", true, 0}, {1, "alpha", true, 2},  {3, "alpha", true, 0},
      {2, "BETA", true, 1},  {2, "gamma", false, 2}, {3, "", false, 3},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(table.Seek(k.cursor));
    const Kel_BLC_STR name(k.name);
    EXPECT_EQ(table.SeekName(&name), k.found) << k.cursor << " " << k.name;
    EXPECT_EQ(table.CursorIndex(), k.after) << k.cursor << " " << k.name;
  }
  ASSERT_TRUE(table.Seek(1));
  const Kel_BLC_STR beta("Beta");
  EXPECT_TRUE(table.FindByName(&beta)) << "the other name of the same search";
  EXPECT_EQ(table.CursorIndex(), 1);
}

TEST(Tables, DuplicateWithMark) {
  Kel_PZO table;
  EXPECT_FALSE(table.DuplicateWithMark());
  const RowSetup a{1, 1, 3, 0, 0, 0, 0, 0, "Step", "text"};
  const RowSetup b{1, 1, 8, 0, 0, 0, 0, 0, "Other", nullptr};
  FillTable(table, {&a, &b});
  table.Select(0);
  ASSERT_TRUE(table.DuplicateWithMark());
  ASSERT_EQ(table.Count(), 3);
  // The copy goes directly below its original and becomes the selected row.
  EXPECT_EQ(table.SelectedIndex(), 1);
  const Kel_PZE* copy = table.RowAt(1);
  EXPECT_EQ(NameOf(*copy), "XStep");
  EXPECT_EQ(TextOf(*copy), "text");
  // The new number is one above the highest in the table, 8 + 1, not one above the copied row's 3.
  EXPECT_EQ(copy->GetNumber(), 9);
  EXPECT_EQ(NameOf(*table.RowAt(0)), "Step");
}

}  // namespace
