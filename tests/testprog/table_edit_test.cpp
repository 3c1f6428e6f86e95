// A test-program table edited through the generic loops: rows duplicated, cut and pasted by
// key sequences, then written as text lines, read back and compared.
#include <gtest/gtest.h>

#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/block_bytes.h"
#include "model/list_ui_fake.h"
#include "rows.h"
#include "testprog/Kel_PZO.h"

namespace {

// In the number setups the third value is the row's number, so the three rows start with the
// distinct numbers 1, 2 and 3.
const RowSetup kFirst{1, 0, 1, 0, 0, 0, 1, 0, "First", "one"};
const RowSetup kSecond{1, 0, 2, 0, 0, 0, 1, 0, "Second", "two"};
const RowSetup kThird{1, 0, 3, 0, 0, 0, 1, 0, "Third", "three"};

// Joins the names in row order, so one comparison catches a missing, extra or misplaced row.
std::string Names(Kel_PZO& table) {
  std::string s;
  for (std::int32_t i = 0; i < table.Count(); ++i) {
    s += (i > 0 ? " " : "") + NameOf(*table.RowAt(i));
  }
  return s;
}

TEST(TableEditing, EditedInTheLoopWrittenAndReadBack) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> codes;
    const char* names;
  };
  const Case cases[] = {
      {"F5 duplicates the first row", {5, 10}, "First First Second Third"},
      {"cut the second row, paste it after the third",
       {40, 7, 102, 40, 7, 101, 10},
       "First Third Second"},
      {"delete and copy through the menu", {40, 40, 7, 104, 7, 105, 10}, "First Second"},
  };
  for (const Case& c : cases) {
    FakeListUI ui;
    Kel_PZO table;
    FillTable(table, {&kFirst, &kSecond, &kThird});
    // The code sequences count on starting from the first row.
    table.Select(0);
    for (std::int16_t code : c.codes) {
      ui.Script({code});
    }
    EXPECT_EQ(table.EditDefault(1), KEY_EXIT) << c.what;
    EXPECT_EQ(Names(table), c.names) << c.what;
    // A duplicated or pasted row must get a number of its own: "First" stands twice in the first
    // case, yet no number does.
    EXPECT_EQ(table.CountDuplicateNumbers(), 0) << c.what;

    Kel_BLC_ASC out;
    out.Alloc(1024);
    ASSERT_TRUE(table.WriteTextLines(&out, false)) << c.what;
    // The written bytes go into a fresh buffer, so reading starts at their beginning whatever
    // position the writer left.
    Kel_BLC_ASC in;
    FillLoaded(in, Bytes(out));
    Kel_PZO back;
    ASSERT_TRUE(back.ReadTextLines(&in, 0)) << c.what;
    // Compares only the fields a text line carries, as the others cannot survive the trip.
    ExpectSameTable(back, table, Fields::TextForm, c.what);
  }
}

}  // namespace
