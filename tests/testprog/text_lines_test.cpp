// Text lines of a table: the bytes written with and without an id range, the table read
// back, routing by id range and by format, the positions the form cannot address, and the
// row counts a writer refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/testprog/rows.h"
#include "testprog/Kel_PZO.h"

namespace {

// The values that reach a text line are state, number, usage and group, here 3, 1, 4 and 5; the 7
// and -2 between them are not written. The semicolon inside the text shows that only the first one
// separates name from text.
const RowSetup kA{1, 3, 1, 0, 7, -2, 4, 5, "Alpha", "first row; with semicolon"};
const RowSetup kB{0x21, 255, 12, 2, 0, 0, 0, 0, nullptr, "only text"};
// The name itself begins like a number, so a reader that took one value too many would eat into
// it. The group is the lowest 16-bit value.
const RowSetup kC{1, 0, -5, 3, 0x7FFF, 0, 0, -32768, "-5x 12", ""};

// A table with the id range of tolerances.
class RangeTable : public Kel_PZO {
 public:
  // With this range the id on a line is 130 plus the kind: 131 is kind 1, 132 kind 2 and 141 kind
  // 11, while 150 lies outside.
  RangeTable() {
    m_firstId = 130;
    m_lastId = 149;
  }
};

// Returns the bytes even when the writer fails, so a caller can also check that nothing was
// written.
std::string WrittenText(Kel_PZO& table, bool strict, bool* result = nullptr) {
  Kel_BLC_ASC out;
  out.Alloc(1024);
  const bool ok = table.WriteTextLines(&out, strict);
  if (result != nullptr) {
    *result = ok;
  }
  return Bytes(out);
}

TEST(TextLines, WrittenBytesAndReadBack) {
  struct Case {
    const char* what;
    bool range, strict;
    std::string bytes;
  };
  const Case cases[] = {
      {"without a range", false, false,
       "1 0 3 1 4 5 Alpha;first row; with semicolon\r\n1 2 255 12 0 0 ;only text\r\n"
       "1 3 0 -5 0 -32768 -5x 12;\r\n"},
      {"with a range", true, false,
       "131 0 3 1 4 5 Alpha;first row; with semicolon\r\n131 2 255 12 0 0 ;only text\r\n"
       "131 3 0 -5 0 -32768 -5x 12;\r\n"},
      {"strict", true, true, "131 0 3 1 4 5 Alpha;first row; with semicolon\r\n"},
  };
  for (const Case& c : cases) {
    RangeTable ranged;
    Kel_PZO plain;
    Kel_PZO& table = c.range ? static_cast<Kel_PZO&>(ranged) : plain;
    // The null entry leaves a blank row at index 1. It gets no line, but the next line names
    // position 2, and from that the reader rebuilds the gap.
    FillTable(table, {&kA, nullptr, &kB, &kC});
    bool ok = false;
    const std::string bytes = WrittenText(table, c.strict, &ok);
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(bytes, c.bytes) << c.what;

    RangeTable rangedBack;
    Kel_PZO plainBack;
    Kel_PZO& back = c.range ? static_cast<Kel_PZO&>(rangedBack) : plainBack;
    // The target already holds a row, which must vanish because format 0 empties the table first.
    FillTable(back, {&kB});
    Kel_BLC_ASC in;
    FillLoaded(in, bytes);
    ASSERT_TRUE(back.ReadTextLines(&in, 0)) << c.what;
    // The strict form wrote only the first row, so the table read back cannot equal the source.
    if (!c.strict) {
      ExpectSameTable(back, table, Fields::TextForm, c.what);
    }
    // Flags, sort key and accumulated value are not on the line, so the reader sets them itself:
    // flags 1 (even for the row that had 0x21), the row's index as sort key, and 0. Rows not in
    // use, such as the gap, are passed over.
    for (std::int32_t i = 0; i < back.Count(); ++i) {
      if (back.RowAt(i)->IsInUse(false)) {
        EXPECT_EQ(back.RowAt(i)->GetFlags(), 1) << c.what << i;
        EXPECT_EQ(back.RowAt(i)->GetSortKey(), i) << c.what << i;
        EXPECT_EQ(back.RowAt(i)->Accumulated(), 0) << c.what << i;
      }
    }
    EXPECT_EQ(back.DroppedLines(), 0) << c.what;
  }
}

// The order differs from that of a text line, where state and number come before usage and group.
struct Expect {
  const char* name;
  const char* text;
  std::int16_t usage, group;
  std::int32_t number;
};

TEST(TextLines, Routing) {
  const RowSetup keep{1, 1, 40, 0, 0, 0, 3, 0, "keep", "kept"};
  struct Case {
    const char* what;
    std::int16_t format;
    std::vector<const RowSetup*> before;
    std::string lines;
    std::vector<Expect> rows;
    std::int32_t dropped;
  };
  // The format decides which row a line goes to. In "131 2 1 7 0 0 a;b" the values are id,
  // position 2, state 1, number 7, usage 0 and group 0, so formats 0 and 3 fill row 2 and leave
  // blanks before it. Formats 1 and 2 ignore the position: the 5 and 9 there create no gaps. In
  // format 71 the 9 of the first line becomes the group, which was 0, while the usage 3 stays; the
  // number 40 gives way to the position 0.
  const Case cases[] = {
      {"0: at the index, the table emptied first",
       0,
       {&keep},
       "131 2 1 7 0 0 a;b\r\n",
       {{"", "", 0, 0, 0}, {"", "", 0, 0, 0}, {"a", "b", 0, 0, 7}},
       0},
      {"3: at the index, the table kept",
       3,
       {&keep},
       "131 2 1 7 0 0 a;b\r\n",
       {{"keep", "kept", 3, 0, 40}, {"", "", 0, 0, 0}, {"a", "b", 0, 0, 7}},
       0},
      {"kind 2 replaces the text; the second one stays",
       0,
       {},
       "131 0 1 7 0 0 a;b\r\n132 0 second\r\n132 0 third; and more\r\n",
       {{"a", "third; and more", 0, 0, 7}},
       0},
      {"positions 1000 and -1 are taken and dropped",
       0,
       {},
       "131 1000 1 7 0 0 x;\r\n131 -1 1 7 0 0 y;\r\n131 999 1 9 0 0 z;\r\n",
       std::vector<Expect>(999, Expect{"", "", 0, 0, 0}),
       2},
      {"1: kinds 1 and 11 start rows, others go to the last; none yet is dropped",
       1,
       {},
       "132 5 lost\r\n131 5 1 7 0 0 a;\r\n132 9 text of a\r\n141 9 family\r\n",
       {{"a", "text of a", 0, 0, 7}, {"", "", 0, 0, 0}},
       1},
      {"2: a new row for every line",
       2,
       {&keep},
       "131 5 1 7 0 0 a;\r\n132 5 text\r\n",
       {{"keep", "kept", 3, 0, 40}, {"a", "", 0, 0, 7}, {"", "text", 0, 0, 0}},
       0},
      {"71: the older layout keeps usage and group already set",
       71,
       {&keep},
       "131 0 9 Old name\r\n131 1 8 Second; name\r\n",
       {{"Old name", "kept", 3, 9, 0}, {"", "", 8, 8, 1}},
       0},
      {"a line outside the range stops the table",
       0,
       {},
       "131 0 1 7 0 0 a;\r\n150 1 1 8 0 0 b;\r\n131 1 1 9 0 0 c;\r\n",
       {{"a", "", 0, 0, 7}},
       0},
  };
  for (const Case& c : cases) {
    RangeTable table;
    FillTable(table, c.before);
    Kel_BLC_ASC in;
    FillLoaded(in, c.lines);
    // Dropped lines, or a stop at an id outside the range, still count as a successful read.
    ASSERT_TRUE(table.ReadTextLines(&in, c.format)) << c.what;
    EXPECT_EQ(table.DroppedLines(), c.dropped) << c.what;
    // Two dropped lines mark the case with positions 1000 and -1. Its third line fills position
    // 999, which makes 1000 rows, but the expectations list only the 999 blank rows before it.
    const std::int32_t expected = c.dropped == 2 ? 1000 : static_cast<std::int32_t>(c.rows.size());
    ASSERT_EQ(table.Count(), expected) << c.what;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const Kel_PZE* row = table.RowAt(static_cast<std::int32_t>(i));
      const std::string where = std::string(c.what) + " row " + std::to_string(i);
      EXPECT_EQ(NameOf(*row), c.rows[i].name) << where;
      EXPECT_EQ(TextOf(*row), c.rows[i].text) << where;
      EXPECT_EQ(row->Usage(), c.rows[i].usage) << where;
      EXPECT_EQ(row->Group(), c.rows[i].group) << where;
      EXPECT_EQ(row->GetNumber(), c.rows[i].number) << where;
    }
  }
}

// The line with id 150 ends the first table and is used up in doing so. The second table therefore
// starts with the line after it, whose position 1 puts "c" behind one blank row.
TEST(TextLines, ALineNotTakenStaysConsumedForTheNextTable) {
  RangeTable first;
  RangeTable second;
  Kel_BLC_ASC in;
  FillLoaded(in, "131 0 1 7 0 0 a;\r\n150 1 1 8 0 0 b;\r\n131 1 1 9 0 0 c;\r\n");
  ASSERT_TRUE(first.ReadTextLines(&in, 3));
  ASSERT_TRUE(second.ReadTextLines(&in, 3));
  ASSERT_EQ(second.Count(), 2);
  EXPECT_EQ(NameOf(*second.RowAt(1)), "c");
  EXPECT_EQ(second.HighestNumber(), 9) << "a read number above the highest raises it";
}

TEST(TextLines, ARowLineReadFromARecordStream) {
  struct Case {
    const char* line;
    bool read;
    std::int32_t sortKey, number;
    const char* name;
  };
  // The values are kind, sort key, state, number, usage and group. Kind 2 is refused, and the row
  // then keeps its starting values.
  const Case cases[] = {
      {"1 4 3 17 2 5 Dia;its text\r\n", true, 4, 17, "Dia"},
      {"2 4 3 17 2 5 Dia;its text\r\n", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    Kel_BLC_PZ stream;
    FillLoaded(stream, c.line);
    Kel_PZE row;
    // Set beforehand to show that neither an accepted nor a refused line changes it.
    row.SetAccumulated(9);
    EXPECT_EQ(row.ReadFromStream(&stream), c.read) << c.line;
    EXPECT_EQ(row.GetSortKey(), c.sortKey) << c.line;
    EXPECT_EQ(row.GetNumber(), c.number) << c.line;
    EXPECT_EQ(NameOf(row), c.name) << c.line;
    EXPECT_EQ(row.Accumulated(), 9) << "not touched";
    if (c.read) {
      EXPECT_EQ(row.State(), 3);
      EXPECT_EQ(row.Usage(), 2);
      EXPECT_EQ(row.Group(), 5);
      EXPECT_EQ(TextOf(row), "its text");
    }
  }
}

// The name ends at the first ';' and the text is the rest; a part with a byte the line
// reader would not give back is refused and leaves the row's own ("old") as it was.
TEST(TextLines, NameAndTextOfARowLine) {
  struct Case {
    std::string rest;
    const char* name;
    const char* text;
  };
  // Longer than the name a row keeps: the name is cut, yet the text behind the semicolon still
  // arrives whole.
  const std::string longName(45, 'n');
  // The literals are split after \x01 because a hex escape takes in every hex digit that follows,
  // so the "a" would become part of it. Name and text are judged separately: a refused name does
  // not stop the text from being read, and the other way round.
  const Case cases[] = {
      {" Dia;its text", "Dia", "its text"},
      {" Dia", "Dia", ""},
      {" ", "", ""},
      {"", "", ""},
      {" ;;", "", ";"},
      {std::string(" D\x01") + "a;its text", "old", "its text"},
      {std::string(" D\x01") + "a", "old", ""},
      {" abcdefghij\x13k;t", "old", "t"},
      {" abcdefghijk;t\x13", "abcdefghijk", "old"},
      {" a name longer than a word;and its text\x7F", "a name longer than a word",
       "and its text\x7F"},
      {" " + longName + ";t", "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "t"},
  };
  for (const Case& c : cases) {
    // State 3, number 17, usage 2 and group 5; kind and position are not in the line but passed as
    // arguments below.
    const std::string text = "3 17 2 5" + c.rest;
    Kel_BLC_STR line(text.c_str());
    Kel_PZE row;
    row.SetNameText("old");
    row.SetTextText("old");
    row.ReadTextLine(1, 4, 0, &line);
    EXPECT_EQ(NameOf(row), c.name) << text;
    EXPECT_EQ(TextOf(row), c.text) << text;
    EXPECT_EQ(row.GetNumber(), 17) << text;
    // The line is consumed to its end even when a part of it was refused.
    EXPECT_TRUE(line.AtEnd()) << text;
  }
}

TEST(TextLines, WritersRefuseRowsTheFormCannotAddress) {
  // Positions run from 0 to 999, so 1000 rows just fit. With 1001 the writer refuses before
  // writing anything, not after the first thousand.
  for (const std::int32_t rows : {1000, 1001}) {
    Kel_PZO table;
    ASSERT_TRUE(table.AppendNewN(rows));
    // Only the last row has content, so the expected output is a single line at the highest
    // position.
    table.RowAt(rows - 1)->SetNameText("last");
    bool ok = false;
    const std::string bytes = WrittenText(table, false, &ok);
    EXPECT_EQ(ok, rows <= 1000) << rows;
    EXPECT_EQ(bytes, rows <= 1000 ? "1 999 0 0 0 0 last;\r\n" : "") << rows;
  }
  Kel_PZO table;
  EXPECT_FALSE(table.WriteTextLines(nullptr, false));
  EXPECT_FALSE(table.ReadTextLines(nullptr, 0));
}

}  // namespace
