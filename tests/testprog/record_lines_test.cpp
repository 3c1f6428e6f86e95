// Record lines of a table: the bytes written for gaps, strict writes, selection and the end
// record; every store mode reading them back; the reader's statuses on the lines that end
// or interrupt a table; two tables sharing one stream.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "base/Kel_Codes.h"
#include "model/Kel_BOX.h"
#include "tests/testprog/rows.h"
#include "testprog/Kel_PZO.h"

namespace {

// The first eight values reappear in this order on the row's line, after the class id, a 1 and the
// row index. The text may hold a semicolon because only the first one on the line parts the name
// from the text.
const RowSetup kA{1, 3, 1, 0, 7, -2, 4, 5, "Alpha", "first row; with semicolon"};
// Has no name, so its line goes straight from the last number to the semicolon. 0x21 is written in
// decimal, as 33.
const RowSetup kB{0x21, 255, 12, 2, 0, 0, 0, 0, nullptr, "only text"};
// The name begins like a number and contains a space, so a reader that kept taking numbers after
// the eighth value, or ended the name at a space, would fail to read this row back.
const RowSetup kC{1, 0, -5, 3, 0x7FFF, 0, 0, -32768, "-5x 12", ""};

const char* const kLineA = "501 1 0 1 3 1 0 7 -2 4 5 Alpha;first row; with semicolon\r\n";
// The third number is the row index, 2 and not 1, because the tests put an empty slot between kA
// and kB.
const char* const kLineB = "501 1 2 33 255 12 2 0 0 0 0 ;only text\r\n";
const char* const kLineC = "501 1 3 1 0 -5 3 32767 0 0 -32768 -5x 12;\r\n";
// Ends the stream, not a table. Its leading 255 stands where a row has its class id, so a table
// reader stops here with ST_NOT_HANDLED.
const char* const kEof = "255 1 11.05 0 0 EOF\r\n";

// A second family, so that two tables can share a stream.
class StepRow : public Kel_PZE {
 public:
  // Becomes the first number of each line, which is how a reader tells these rows from the 501
  // family.
  std::int16_t ClassId() const override { return 520; }
  // Picks the mask bit: with store mode 1 these rows need 1 << 1, while the plain table in these
  // tests answers to bit 0.
  std::int16_t TableNumber() const override { return 1; }
};

class StepTable : public Kel_PZO {
 public:
  // Supplies StepRow objects, so the lines of this table carry 520. The nothrow form yields null
  // instead of an exception when memory runs out.
  Kel_ELLI* NewElement() override { return new (std::nothrow) StepRow(); }
};

// Returns the bytes even when the write fails. The success flag goes out separately through
// result, because a failed write can still leave complete lines in the buffer.
std::string Written(Kel_PZO& table, std::uint16_t mode, std::uint16_t mask, std::uint16_t strict,
                    bool* result = nullptr) {
  Kel_BLC_PZ out;
  out.Alloc(1024);
  out.SetMaskMode(mode);
  out.SetMask(mask);
  out.SetRowOption(strict);
  const bool ok = table.WriteRecords(&out);
  if (result != nullptr) {
    *result = ok;
  }
  return Bytes(out);
}

TEST(RecordLines, WrittenBytes) {
  struct Case {
    const char* what;
    std::uint16_t mode, mask, strict;
    std::string bytes;
  };
  const std::string all = std::string(kLineA) + kLineB + kLineC + "501 255 0 4;EOTAB\r\n";
  // Mode 0 ignores the mask, so mask 0 still writes everything. The strict case drops kB and kC,
  // yet its end record says 4: the count is that of the table's slots, not of the lines written.
  const Case cases[] = {
      {"gaps keep their positions, the count includes them", 0, 0, 0, all},
      {"selected by bit 0", 1, 0x0001, 0, all},
      {"strict: only rows with a usage count", 0, 0, 1,
       std::string(kLineA) + "501 255 0 4;EOTAB\r\n"},
      {"bit 0 clear: not even the end record", 1, 0x0002, 0, ""},
  };
  for (const Case& c : cases) {
    Kel_PZO table;
    FillTable(table, {&kA, nullptr, &kB, &kC});
    bool ok = false;
    EXPECT_EQ(Written(table, c.mode, c.mask, c.strict, &ok), c.bytes) << c.what;
    EXPECT_TRUE(ok) << c.what;
  }
  // Writing nothing is a success for an empty table, whereas a missing or unallocated buffer is a
  // failure even though there would be nothing to write.
  Kel_PZO empty;
  bool ok = false;
  EXPECT_EQ(Written(empty, 0, 0, 0, &ok), "") << "an empty table writes no line at all";
  EXPECT_TRUE(ok);
  Kel_BLC_PZ unallocated;
  EXPECT_FALSE(empty.WriteRecords(&unallocated));
  EXPECT_FALSE(empty.WriteRecords(nullptr));
}

TEST(RecordLines, NumbersOfEveryWidthWriteAndReadBack) {
  // Each number at the edges of its digit count and of its type.
  const RowSetup rows[] = {
      {9, 10, 99, 100, 999, 1000, -1, -10, "a", "b"},
      {99, 100, 1000, 9999, -99, -100, -999, -1000, "", "c"},
      {255, 255, -2147483647 - 1, 2147483647, -32768, 32767, 32767, -32768, "n", ""},
      {0, 1, 123456789, 1234567890, 12345, -12345, 10000, -9999, "longest", "t"},
  };
  // The lowest 32-bit value is spelled as a subtraction in the rows above because 2147483648 by
  // itself does not fit an int. Here it must appear as plain digits.
  const char* const lines[] = {
      "501 1 0 9 10 99 100 999 1000 -1 -10 a;b\r\n",
      "501 1 1 99 100 1000 9999 -99 -100 -999 -1000 ;c\r\n",
      "501 1 2 255 255 -2147483648 2147483647 -32768 32767 32767 -32768 n;\r\n",
      "501 1 3 0 1 123456789 1234567890 12345 -12345 10000 -9999 longest;t\r\n",
  };
  Kel_PZO source;
  FillTable(source, {&rows[0], &rows[1], &rows[2], &rows[3]});
  std::string expected;
  for (const char* line : lines) {
    expected += line;
  }
  expected += "501 255 0 4;EOTAB\r\n";
  const std::string bytes = Written(source, 0, 0, 0);
  EXPECT_EQ(bytes, expected);

  Kel_PZO read;
  Kel_BLC_PZ in;
  FillLoaded(in, bytes + kEof);
  EXPECT_EQ(read.ReadRecords(&in), ST_NOT_HANDLED);
  ExpectSameTable(read, source, Fields::All, "read back");
}

TEST(RecordLines, EveryStoreModeReadsTheWrittenTableBack) {
  Kel_PZO source;
  FillTable(source, {&kA, nullptr, &kB, &kC});
  const std::string bytes = Written(source, 0, 0, 0) + kEof;

  const RowSetup old12{1, 9, 12, 0, 0, 0, 0, 0, "old", "old"};
  const RowSetup old1{1, 9, 1, 0, 0, 0, 0, 0, "old", "old"};
  const RowSetup keep99{1, 9, 99, 0, 0, 0, 0, 0, "keep", nullptr};
  // The three rows expected from mode 4 differ from the originals only in their number, raised by
  // the 100 given to SetReserved: 1 becomes 101, 12 becomes 112 and -5 becomes 95.
  const RowSetup kA4{1, 3, 101, 0, 7, -2, 4, 5, "Alpha", "first row; with semicolon"};
  const RowSetup kB4{0x21, 255, 112, 2, 0, 0, 0, 0, nullptr, "only text"};
  const RowSetup kC4{1, 0, 95, 3, 0x7FFF, 0, 0, -32768, "-5x 12", ""};
  struct Case {
    const char* what;
    std::uint16_t mode, mask;
    std::vector<const RowSetup*> before, after;
  };
  // Rows are matched on their third value. In mode 2, kB replaces old12 and kA replaces old1 where
  // they stand, and kC is dropped because no row has -5. In mode 5, kA finds no match and is
  // appended, kB replaces old12 at index 0, then kC is appended. Appending modes do not recreate
  // the gap.
  const Case cases[] = {
      {"0: at the row index, gaps recreated", 0, 0, {}, {&kA, nullptr, &kB, &kC}},
      {"1: the same when selected", 1, 0x0001, {}, {&kA, nullptr, &kB, &kC}},
      {"1: nothing when not selected", 1, 0x0002, {}, {}},
      {"2: by number; unknown numbers dropped",
       2,
       0x0001,
       {&old12, &old1, &keep99},
       {&kB, &kA, &keep99}},
      {"3: appended", 3, 0x0001, {&keep99}, {&keep99, &kA, &kB, &kC}},
      {"4: appended and renumbered", 4, 0x0001, {}, {&kA4, &kB4, &kC4}},
      {"5: by number, else appended", 5, 0x0001, {&old12}, {&kB, &kA, &kC}},
      {"6: no store mode", 6, 0x0001, {&keep99}, {&keep99}},
  };
  for (const Case& c : cases) {
    Kel_PZO read;
    FillTable(read, c.before);
    Kel_BLC_PZ in;
    FillLoaded(in, bytes);
    in.SetMaskMode(c.mode);
    in.SetMask(c.mask);
    in.SetReserved(100);
    EXPECT_EQ(read.ReadRecords(&in), ST_NOT_HANDLED) << c.what << ": ends at the EOF line";
    Kel_PZO expected;
    FillTable(expected, c.after);
    ExpectSameTable(read, expected, Fields::All, c.what);
  }
}

TEST(RecordLines, ReaderStatuses) {
  const std::string row = "501 1 0 1 1 7 0 0 0 1 0 a;b\r\n";
  const std::string end = "501 255 0 1;EOTAB\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::int16_t status, replaceStatus;
    std::int32_t rows;
  };
  // A single row counts only once its end record has been read; if the EOF line, junk or the end
  // of the stream comes first, the table stays empty. ST_DONE means the very first line belongs to
  // another table. The two readers differ only for an end record without rows, where the replacing
  // one reports ST_END.
  const Case cases[] = {
      {"a whole table", row + end + kEof, ST_NOT_HANDLED, ST_NOT_HANDLED, 1},
      {"a family line nobody takes is skipped", row + "501 2 9 9 0 0 11 DPR\r\n" + end + kEof,
       ST_NOT_HANDLED, ST_NOT_HANDLED, 1},
      {"a last row without its end record is lost", row + kEof, ST_NOT_HANDLED, ST_NOT_HANDLED, 0},
      {"the stream ends after the end record", row + end, ST_STOP, ST_STOP, 1},
      {"the stream ends after the row line", row, ST_STOP, ST_STOP, 0},
      {"an end record without rows", end + kEof, ST_NOT_HANDLED, ST_END, 0},
      {"another table's line", "520 1 0 1 1 7 0 0 0 1 0 a;b\r\n" + end, ST_DONE, ST_DONE, 0},
      {"a line without two numbers ends the table", row + "junk\r\n" + end, ST_STOP, ST_STOP, 0},
  };
  for (const Case& c : cases) {
    for (const bool replace : {false, true}) {
      Kel_PZO table;
      Kel_BLC_PZ in;
      FillLoaded(in, c.bytes);
      const std::int16_t status = replace ? table.ReadRecordsReplace(&in) : table.ReadRecords(&in);
      EXPECT_EQ(status, replace ? c.replaceStatus : c.status) << c.what << " " << replace;
      EXPECT_EQ(table.Count(), c.rows) << c.what << " " << replace;
    }
  }
  Kel_PZO table;
  Kel_BLC_PZ unallocated;
  EXPECT_EQ(table.ReadRecords(nullptr), ST_BAD_ARG);
  EXPECT_EQ(table.ReadRecords(&unallocated), ST_BAD_ARG);
}

TEST(RecordLines, ReplacingReadEmptiesTheTableOnlyInStoreModeZero) {
  const RowSetup stale{1, 1, 50, 0, 0, 0, 0, 0, "stale", nullptr};
  const std::string bytes = std::string(kLineA) + "501 255 0 1;EOTAB\r\n" + kEof;
  struct Case {
    std::uint16_t mode;
    bool replace;
    std::int32_t rows;
  };
  // One row is read over three stale ones. Mode 0 with replacing leaves just that row; without
  // replacing it overwrites index 0 and the other two stay. Mode 3 appends it at index 3 even when
  // replacing, giving four.
  const Case cases[] = {{0, true, 1}, {0, false, 3}, {3, true, 4}};
  for (const Case& c : cases) {
    Kel_PZO table;
    FillTable(table, {&stale, &stale, &stale});
    Kel_BLC_PZ in;
    FillLoaded(in, bytes);
    in.SetMaskMode(c.mode);
    in.SetMask(1);
    if (c.replace) {
      table.ReadRecordsReplace(&in);
    } else {
      table.ReadRecords(&in);
    }
    EXPECT_EQ(table.Count(), c.rows) << c.mode << " " << c.replace;
    EXPECT_EQ(NameOf(*table.RowAt(c.mode == 3 ? 3 : 0)), "Alpha") << c.mode << " " << c.replace;
  }
}

TEST(RecordLines, CanRead) {
  struct Case {
    std::string bytes;
    std::int16_t status;
  };
  // The probe needs no EOF line after the table, and it tells a foreign line (ST_NOT_HANDLED) from
  // an empty stream (ST_NO_DATA).
  const Case cases[] = {
      {std::string(kLineA) + "501 255 0 1;EOTAB\r\n" + kEof, ST_OK},
      {std::string(kLineA) + kLineB + "501 255 0 3;EOTAB\r\n", ST_OK},
      {"520 1 0 1 1 7 0 0 0 1 0 a;b\r\n", ST_NOT_HANDLED},
      {"", ST_NO_DATA},
  };
  for (const Case& c : cases) {
    Kel_PZO table;
    Kel_BLC_PZ in;
    FillLoaded(in, c.bytes);
    EXPECT_EQ(table.CanRead(&in), c.status) << c.bytes;
    EXPECT_EQ(table.Count(), 0) << "the probe is not stored";
  }
}

TEST(RecordLines, TwoTablesShareAStream) {
  Kel_PZO first;
  FillTable(first, {&kA});
  StepTable steps;
  FillTable(steps, {&kB, &kC});
  Kel_BLC_PZ out;
  out.Alloc(1024);
  ASSERT_TRUE(first.WriteRecords(&out));
  ASSERT_TRUE(steps.WriteRecords(&out));
  ASSERT_TRUE(out.WriteEndLine());
  const std::string bytes = Bytes(out);
  EXPECT_EQ(bytes, std::string(kLineA) + "501 255 0 1;EOTAB\r\n" +
                       "520 1 0 33 255 12 2 0 0 0 0 ;only text\r\n" +
                       "520 1 1 1 0 -5 3 32767 0 0 -32768 -5x 12;\r\n" + "520 255 0 2;EOTAB\r\n" +
                       kEof);

  // Store mode 1 with only the steps' bit: the first table's rows are read but not kept.
  Kel_BLC_PZ in;
  FillLoaded(in, bytes);
  in.SetMaskMode(1);
  in.SetMask(1 << 1);
  Kel_PZO firstBack;
  StepTable stepsBack;
  // Refusing a line must leave it in the stream, since the next call, on the other table, starts
  // with that same line.
  EXPECT_EQ(stepsBack.ReadRecords(&in), ST_DONE) << "not its line yet";
  // Consumes its own rows and end record although the mask rejects them, then stops at the first
  // 520 line, which stepsBack picks up next.
  EXPECT_EQ(firstBack.ReadRecords(&in), ST_NOT_HANDLED);
  EXPECT_EQ(firstBack.Count(), 0);
  EXPECT_EQ(stepsBack.ReadRecords(&in), ST_NOT_HANDLED);
  ExpectSameTable(stepsBack, steps, Fields::All, "steps");

  Kel_BLC_PZ selective;
  selective.Alloc(256);
  selective.SetMaskMode(1);
  selective.SetMask(1 << 1);
  EXPECT_TRUE(first.WriteRecords(&selective));
  EXPECT_EQ(Bytes(selective), "") << "a table whose bit is clear writes nothing";
}

TEST(RecordLines, ARowThatCannotBeWrittenEndsTheRowsButNotTheTable) {
  Kel_PZO table;
  FillTable(table, {&kA, &kB, &kC});
  // A name typed into a bound field that nobody checked.
  Kel_BOX box;
  box.Format().typeWord = Kel_BOX0::kShowText;
  // Binding comes before parsing so that the typed text lands in the name of row 1.
  ASSERT_TRUE(table.RowAt(1)->BindBox(&box, Kel_PZE::kFieldName));
  // A semicolon inside a name would move the border between name and text when the line is read
  // back, so such a row cannot be written.
  Kel_BLC_STR typed("a;b");
  ASSERT_TRUE(box.ParseValue(&typed));
  bool ok = true;
  // Row 1 fails and row 2 is not tried, but the end record still follows with the full count of 3,
  // so the stream stays readable for whatever comes after this table.
  EXPECT_EQ(Written(table, 0, 0, 0, &ok), std::string(kLineA) + "501 255 0 3;EOTAB\r\n");
  EXPECT_FALSE(ok);
}

}  // namespace
