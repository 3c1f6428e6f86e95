// Calibration rows: every conversion kind forwards and back over worked values and edges,
// the inverse against the forward conversion on a grid of raw numbers, chains and their
// cycles, status-byte decoding, ranges and texts, and the row's record and text lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "measure/Kel_PZE_CAL.h"
#include "model/Kel_BOX0.h"
#include "tests/base/block_bytes.h"
#include "tests/measure/hw_rows.h"

namespace {

// Serves both as a value handed to the inverse and as a coefficient handed to the record writer;
// in both places the expected result is 0.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Shared by both directions: x is the raw number in kForward but the converted value in kBack. In
// the setup braces kind comes second, the bit count third, and A0 stands before A1, so {1, 1, 0,
// 2, 0.5} at x = 10 means 0.5 * 10 + 2 = 7.
struct ConvertCase {
  const char* what;
  CalSetup cal;
  double x;
  double expected;
};

// Forward conversions: the worked values and the edges of every kind.
const ConvertCase kForward[] = {
    {"kind 1: A1 x + A0", {1, 1, 0, 2, 0.5}, 10, 7},
    {"kind 2: milli raw", {1, 2, 0, 0, 1}, 1500, 1.5},
    {"8 bits mask the raw number", {1, 1, 8, 0, 1}, 300, 44},
    {"8 bits: the full scale", {1, 1, 8, 0, 1}, 65535, 255},
    {"upper bits of the width byte are not the count", {1, 1, 0x21, 0, 1}, 300, 300},
    {"one bit switches masking off", {1, 1, 1, 0, 1}, 300, 300},
    {"17 bits switch masking off", {1, 1, 17, 0, 1}, 70000, 70000},
    {"halves round away from zero", {1, 1, 16, 0, 1}, 2.5, 3},
    {"negative halves too, then masked", {1, 1, 16, 0, 1}, -2.5, 65533},
    {"a negative raw number is masked as two's complement", {1, 1, 16, 0, 1}, -1, 65535},
    {"a huge raw number masks without overflow", {1, 1, 16, 0, 1}, 1e30, 0},
    {"kind 0 gives 0", {1, 0, 0, 3, 4}, 12, 0},
    {"kind 3 gives A0", {1, 3, 0, 7.5, 2}, 12345, 7.5},
    {"kind 4 at zero gives A0", {1, 4, 0, 1, 5}, 0, 1},
    {"kind 4 elsewhere gives A1", {1, 4, 0, 1, 5}, 3, 5},
    {"kind 5 below its limit", {1, 5, 0, 0, 1}, 1, std::exp(1.0)},
    {"kind 5 at A1 x = 50 gives x", {1, 5, 0, 3, 1}, 50, 50},
    {"kind 5 with A0 that would overflow gives x", {1, 5, 0, 700, 0}, 3, 3},
    {"kind 6", {1, 6, 0, 2, 0.5}, 2, 20},
    {"kind 6 at A1 x = 30 gives x", {1, 6, 0, 2, 1}, 30, 30},
    {"kind 6 with a factor that overflows gives x", {1, 6, 0, 1e300, 1}, 29, 29},
    {"kind 7", {1, 7, 0, 3, 1}, 3, 24},
    {"kind 7 at A1 x = 100 gives x", {1, 7, 0, 3, 1}, 100, 100},
    {"any other kind is linear", {1, 9, 0, 1, 2}, 4, 9},
};

TEST(CalibrationConvert, WorkedValuesAndEdges) {
  for (const ConvertCase& c : kForward) {
    Kel_PZE_CAL row;
    Apply(row, c.cal);
    EXPECT_DOUBLE_EQ(row.Convert(c.x), c.expected) << c.what;
    // These rows have no chain, so the full conversion and the row's own step must agree.
    EXPECT_DOUBLE_EQ(row.ConvertOwn(c.x), c.expected) << c.what;
  }
}

// Here x is the converted value and expected the raw number. Kind 6 is undone as log10(20 / 2) /
// 0.5 = 2 and kind 7 as log2(24 / 3) / 1 = 3. Where a division or logarithm has no usable operand,
// a fixed fallback is expected, either 0 or y itself. Kind 4 picks the nearer of A0 and A1: with 1
// and 5 the midpoint is 3, and that tie goes to 0.
const ConvertCase kBack[] = {
    {"kind 1", {1, 1, 0, 2, 0.5}, 7, 10},
    {"kind 1 without A1 gives 0", {1, 1, 0, 2, 0}, 7, 0},
    {"kind 2", {1, 2, 0, 0, 1}, 1.5, 1500},
    {"8 bits clamp below", {1, 1, 8, 0, 1}, -5, 0},
    {"8 bits clamp above", {1, 1, 8, 0, 1}, 1000, 255},
    {"8 bits clamp a huge value as a real", {1, 1, 8, 0, 1}, 1e12, 255},
    {"8 bits clamp a huge negative value", {1, 1, 8, 0, 1}, -1e12, 0},
    {"8 bits round half away from zero", {1, 1, 8, 0, 1}, 2.5, 3},
    {"NaN gives 0", {1, 1, 8, 0, 1}, kNaN, 0},
    {"NaN without bits gives 0 as well", {1, 1, 0, 0, 1}, kNaN, 0},
    {"kind 0", {1, 0, 0, 1, 1}, 5, 0},
    {"kind 3 without a chain gives A1", {1, 3, 0, 7, 2}, 1, 2},
    {"kind 4 halfway gives 0", {1, 4, 0, 1, 5}, 3, 0},
    {"kind 4 nearer A1 gives 1", {1, 4, 0, 1, 5}, 4.9, 1},
    {"kind 5", {1, 5, 0, 0, 1}, std::exp(2.0), 2},
    {"kind 5 at or below 0 gives y", {1, 5, 0, 0, 1}, -3, -3},
    {"kind 5 without A1 gives 0", {1, 5, 0, 0, 0}, 5, 0},
    {"kind 6", {1, 6, 0, 2, 0.5}, 20, 2},
    {"kind 6 at or below 0 gives y", {1, 6, 0, 2, 0.5}, -3, -3},
    {"kind 6 without A0 gives 0", {1, 6, 0, 0, 0.5}, 20, 0},
    {"kind 6 without A1 gives 0", {1, 6, 0, 2, 0}, 20, 0},
    {"kind 6 with a negative ratio gives 0", {1, 6, 0, -2, 0.5}, 20, 0},
    {"kind 7", {1, 7, 0, 3, 1}, 24, 3},
    {"kind 7 without A0 gives 0", {1, 7, 0, 0, 1}, 24, 0},
    {"kind 7 without A1 gives 0", {1, 7, 0, 3, 0}, 24, 0},
    {"kind 7 with a negative ratio gives 0", {1, 7, 0, -3, 1}, 24, 0},
};

TEST(CalibrationInverse, WorkedValuesAndEdges) {
  for (const ConvertCase& c : kBack) {
    Kel_PZE_CAL row;
    Apply(row, c.cal);
    const double v = row.Inverse(c.x);
    // Checked for each row because a zero A1 or a ratio at or below 0 would otherwise let infinity
    // or NaN out of the division or logarithm.
    EXPECT_TRUE(std::isfinite(v)) << c.what;
    // The tolerance grows with the expected value yet stays at 1e-9 near 0, which leaves room for
    // rounding in the logarithms.
    EXPECT_NEAR(v, c.expected, 1e-9 * (1 + std::fabs(c.expected))) << c.what;
  }
}

TEST(CalibrationInverse, Kind3WithAChainNumberGivesA0) {
  Kel_PZE_CAL row;
  Apply(row, {1, 3, 0, 7, 2});
  // The number alone decides: no row 9 exists and nothing is resolved here, yet the result moves
  // from A1, which kBack expects without a chain, to A0.
  row.chain.SetNumber(9);
  EXPECT_EQ(row.Inverse(1), 7);
}

// The inverse undoes the forward conversion over the whole raw scale.
TEST(CalibrationInverse, UndoesConvertOnAGridOfRawNumbers) {
  // The coefficients of kinds 5, 6 and 7 keep A1 x below the limits 50, 30 and 100 over the whole
  // scale: 65535 * 0.0005 is about 32.8, 65535 * 4e-4 about 26.2 and 65535 * 0.001 about 65.5.
  // Past a limit the forward conversion returns x unchanged, and the round trip would no longer
  // hold.
  const CalSetup kinds[] = {
      {1, 1, 0, -5, 0.01},     {1, 1, 16, -5, 0.01},   {1, 2, 0, 3, 0.7},
      {1, 2, 16, 3, 0.7},      {1, 5, 0, -2, 0.0005},  {1, 5, 16, -2, 0.0005},
      {1, 6, 0, 1.5, 4e-4},    {1, 6, 16, 1.5, 4e-4},  {1, 7, 0, 0.25, 0.001},
      {1, 7, 16, 0.25, 0.001}, {1, 1, 12, 100, -0.25}, {1, 1, 8, 0, 1},
  };
  for (const CalSetup& setup : kinds) {
    Kel_PZE_CAL row;
    Apply(row, setup);
    const int bits = row.MaskBits();
    // With masking the grid ends at the largest number the bits can hold, 4095 for 12 bits; a
    // larger raw number would lose its upper bits and could not come back.
    const double top = bits > 0 ? (1 << bits) - 1 : 65535;
    // Large scales are sampled in steps of 97, about 676 points up to 65535, while the 8-bit scale
    // is tested at each whole number.
    for (double raw = 0; raw <= top; raw += top > 300 ? 97 : 1) {
      const double back = row.Inverse(row.Convert(raw));
      // With a bit count the inverse rounds to a whole number, which removes the floating-point
      // error, so exact equality is required. Without one the error remains and needs a tolerance.
      if (bits > 0) {
        EXPECT_EQ(back, raw) << "kind " << int(setup.kind) << " bits " << bits;
      } else {
        EXPECT_NEAR(back, raw, 1e-6 * (1 + raw)) << "kind " << int(setup.kind);
      }
    }
  }
}

// Google Test builds a new fixture for each test, so each starts with an empty table. Rows refer
// to each other by number, and a test must call CheckRefs or Resolve before a chain has any effect
// on a conversion.
class CalibrationChain : public ::testing::Test {
 protected:
  Kel_PZE_CAL* Add(std::int32_t number, const CalSetup& setup, std::int32_t chainTo) {
    auto* row = dynamic_cast<Kel_PZE_CAL*>(table.AppendNew());
    Apply(*row, setup);
    row->SetNumber(number);
    row->SetNameText("C");
    // Sets just the number, 0 meaning no chain. The target may therefore be added later than the
    // row that names it.
    row->chain.SetNumber(chainTo);
    return row;
  }
  Kel_PZO_CAL table;
};

TEST_F(CalibrationChain, TheChainedRowIsAppliedFirstAndUndoneLast) {
  Kel_PZE_CAL* outer = Add(1, {1, 1, 0, 1, 10}, 2);
  Add(2, {1, 1, 0, 0, 2}, 0);
  // Binds the chain number to the row it names; an unbound chain is left out of the conversion.
  ASSERT_TRUE(table.CheckRefs());
  // Row 2 runs first: 2 * 3 = 6, then row 1 gives 10 * 6 + 1 = 61. The inverse goes the other way,
  // (61 - 1) / 10 = 6 and then 6 / 2 = 3. ConvertOwn leaves row 2 out: 10 * 3 + 1 = 31.
  EXPECT_EQ(outer->Convert(3), 61);
  EXPECT_EQ(outer->Inverse(61), 3);
  EXPECT_EQ(outer->ConvertOwn(3), 31);
}

TEST_F(CalibrationChain, ABitExtractionThenAScaling) {
  Kel_PZE_CAL* t = Add(6, {1, 1, 0, -40, 0.0625}, 7);
  Add(7, {1, 1, 12, 0, 1}, 0);
  table.CheckRefs();
  // The chained row keeps the low 12 bits, 0xF640 to 0x640 = 1600, and the outer row scales them:
  // 1600 * 0.0625 - 40 = 60.
  EXPECT_DOUBLE_EQ(t->Convert(0xF640), 60.0);
  // The four upper bits were masked off on the way forward, so the inverse gives 1600 and not
  // 0xF640.
  EXPECT_DOUBLE_EQ(t->Inverse(60.0), 1600);
}

TEST_F(CalibrationChain, AReferenceToItselfIsIgnoredAndDropped) {
  Kel_PZE_CAL* row = Add(3, {1, 1, 0, 1, 2}, 3);
  // Resolving this one reference directly leaves the self-reference in place, so that the
  // conversion itself has to cope with it before CheckRefs clears it.
  table.Resolve(&row->chain, false);
  // The row is applied once, 2 * 4 + 1 = 9; a second pass through itself would give 19.
  EXPECT_EQ(row->Convert(4), 9);
  EXPECT_EQ(row->Inverse(9), 4);
  table.CheckRefs();
  EXPECT_EQ(row->chain.Number(), 0);
}

TEST_F(CalibrationChain, AnUnknownNumberStaysUnboundAndIsNotApplied) {
  Kel_PZE_CAL* row = Add(1, {1, 1, 0, 1, 2}, 42);
  table.CheckRefs();
  // Unlike a reference that closes a cycle, a number without a row is kept rather than reset to 0.
  EXPECT_EQ(row->chain.Number(), 42);
  EXPECT_EQ(row->chain.Row(), nullptr);
  EXPECT_EQ(row->Convert(4), 9);
}

TEST_F(CalibrationChain, CyclesAreCutWhereTheyClose) {
  struct Case {
    const char* what;
    int rows;  // row k chains to row k + 1, the last back to the first
  };
  for (const Case& c : {Case{"two rows", 2}, Case{"three rows", 3}}) {
    // Both cases run in one test and share the fixture's table, so the rows of the previous case
    // have to go first.
    table.Clear();
    for (int k = 1; k <= c.rows; ++k) {
      Add(k, {1, 1, 0, 1, 2}, k == c.rows ? 1 : k + 1);
    }
    table.CheckRefs();
    // Walked from the first row, the last one closes the cycle.
    for (int k = 0; k < c.rows - 1; ++k) {
      EXPECT_NE(table.CalAt(k)->chain.Row(), nullptr) << c.what << " row " << k;
    }
    // Cutting a link resets its number to 0, not just the bound row, so a later check has nothing
    // to bind again.
    EXPECT_EQ(table.CalAt(c.rows - 1)->chain.Number(), 0) << c.what;
    EXPECT_TRUE(std::isfinite(table.CalAt(0)->Convert(1))) << c.what;
  }
}

// The two references are resolved one at a time, which leaves the cycle intact where CheckRefs
// would cut it. The depth limit is then what ends the walk.
TEST_F(CalibrationChain, ACycleBoundBehindTheCheckingStillEnds) {
  Kel_PZE_CAL* a = Add(1, {1, 1, 0, 0, 1}, 2);
  Kel_PZE_CAL* b = Add(2, {1, 1, 0, 1, 1}, 1);
  table.Resolve(&a->chain, false);
  table.Resolve(&b->chain, false);
  ASSERT_EQ(a->chain.Row(), b);
  ASSERT_EQ(b->chain.Row(), a);
  // Row a adds 0 and row b adds 1, so the result counts how often b was applied. The two
  // alternate, hence half the depth limit.
  EXPECT_EQ(a->Convert(0), Kel_PZE_CAL::kChainDepthMax / 2 + 0.0);
  EXPECT_TRUE(std::isfinite(a->Inverse(5)));
}

TEST_F(CalibrationChain, EditingTheChainFieldCutsTheCycleItCloses) {
  Add(1, {1, 1, 0, 1, 2}, 2);
  Kel_PZE_CAL* second = Add(2, {1, 1, 0, 1, 2}, 0);
  table.CheckRefs();
  // Changes the number only; row 2 now points back to row 1, but nothing has been bound or checked
  // yet.
  second->chain.SetNumber(1);
  // FieldRef is passed a field but no row, so the edited row has to be selected beforehand.
  table.Select(1);
  table.FieldRef(Kel_PZE_CAL::kFieldChain);
  EXPECT_EQ(second->chain.Number(), 0);
  // The cut falls on the edited row; the older link from row 1 to row 2 must survive.
  EXPECT_NE(table.CalAt(0)->chain.Row(), nullptr);
}

// Kind 1 tells the top bit apart, set giving 1 and clear giving 2. Kind 2 tests 0x80 before 0x40,
// so 0xC0 gives 1 and not 2, and neither bit gives 0. Kinds 3 and 4 keep the bits of 0x80 and
// 0xC0. The other kinds tried pass the number through whole, even above one byte: 0x1234 stays
// 0x1234.
TEST(CalibrationDecode, StatusBytesByKind) {
  struct Case {
    std::uint8_t kind;
    std::int32_t b;
    std::int32_t expected;
  };
  const Case cases[] = {
      {1, 0x80, 1}, {1, 0x7F, 2},    {2, 0x00, 0},    {2, 0x40, 2},        {2, 0x80, 1},
      {2, 0xC0, 1}, {3, 0xFF, 0x80}, {4, 0xFF, 0xC0}, {0, 0x1234, 0x1234}, {5, 7, 7},
  };
  for (const Case& c : cases) {
    Kel_PZE_CAL row;
    row.kind = c.kind;
    EXPECT_EQ(row.DecodeByte(c.b), c.expected) << int(c.kind) << " " << c.b;
  }
}

// With A6 and A7 both 0 the range is computed from the ends of the raw scale: 0 * 0.01 - 5 = -5
// and 65535 * 0.01 - 5 = 650.35. Otherwise A6 and A7 are the limits themselves. The resolution is
// the size of one raw step, A1 for a linear row, and 0 for kind 3, whose A1 of 9 plays no part.
TEST(CalibrationRange, ComputedExplicitAndConstant) {
  struct Case {
    const char* what;
    CalSetup cal;
    double a6, a7;
    double lower, upper, resolution;
  };
  const Case cases[] = {
      {"linear full scale", {1, 1, 0, -5, 0.01}, 0, 0, -5, 650.35, 0.01},
      {"8 bits end at 255", {1, 1, 8, 0, 1}, 0, 0, 0, 255, 1},
      {"explicit A6 and A7", {1, 1, 0, 0, 1}, -1, 10, -1, 10, 1},
      {"kind 3 is A0 with no resolution", {1, 3, 0, 4, 9}, 0, 0, 4, 4, 0},
  };
  for (const Case& c : cases) {
    Kel_PZE_CAL row;
    Apply(row, c.cal);
    row.a[6] = c.a6;
    row.a[7] = c.a7;
    EXPECT_NEAR(row.LowerRange(), c.lower, 1e-9) << c.what;
    EXPECT_NEAR(row.UpperRange(), c.upper, 1e-9) << c.what;
    EXPECT_NEAR(row.Resolution(), c.resolution, 1e-12) << c.what;
  }
}

TEST(CalibrationTexts, ValuesRangesAndSummary) {
  Kel_PZE_CAL row;
  Apply(row, {1, 1, 16, -5, 0.01});
  row.SetNumber(2);
  row.SetNameText("I");
  // Values are padded to 8 characters with 2 decimals, so 4.5 becomes four spaces and 4.50. The
  // resolution is printed with more decimals than this, since a small step could otherwise show as
  // 0.00.
  row.format.Set(8, 2, "mA");
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each gets the shared
    // row as its argument and fills a string of its own.
    std::string (*make)(Kel_PZE_CAL&);
    std::string expected;
  };
  const Case cases[] = {
      {"value",
       [](Kel_PZE_CAL& r) {
         Kel_BLC_STR s;
         r.FormatValue(4.5, &s, ';');
         return Bytes(s);
       },
       "    4.50;"},
      {"name and value",
       [](Kel_PZE_CAL& r) {
         Kel_BLC_STR s;
         r.FormatNameValue(4.5, &s, ' ');
         return Bytes(s);
       },
       "I=    4.50mA "},
      {"range",
       [](Kel_PZE_CAL& r) {
         Kel_BLC_STR s;
         r.FormatRange(&s, 0);
         return Bytes(s);
       },
       "       I=   -5.00...  650.35mA "},
      {"range and resolution",
       [](Kel_PZE_CAL& r) {
         Kel_BLC_STR s;
         r.FormatRangeResolution(&s);
         return Bytes(s);
       },
       " range:       I=   -5.00...  650.35mA    resolution:     0.01000 mA "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.make(row), c.expected) << c.what;
  }
  // A null target string is refused with false instead of being written through.
  EXPECT_FALSE(row.FormatValue(1, nullptr, 0));
  EXPECT_FALSE(row.FormatRange(nullptr, 0));
  EXPECT_FALSE(row.FormatSummary(nullptr, 0));
}

// Lower and upper limit are both A0 here, so the text drops the second value and the resolution
// part; the 9 in A1 does not appear.
TEST(CalibrationTexts, Kind3ShowsOneValueAndNoResolution) {
  Kel_PZE_CAL row;
  Apply(row, {1, 3, 0, 4, 9});
  row.SetNameText("K");
  row.format.Set(4, 0, "V");
  Kel_BLC_STR s;
  row.FormatRangeResolution(&s);
  EXPECT_EQ(Bytes(s), " range:       K=   4V  ");
}

// A table of every field set, written as record lines and read back, then written again.
TEST(CalibrationLines, RecordLinesRoundTripByteExactly) {
  Kel_PZO_CAL table;
  FillCalibrations(table, kDemoCalibrations);
  const std::string first = RecordBytes(table);
  // The literal lines pin the layout itself. A round trip alone would still pass if writer and
  // reader shared the same mistake.
  EXPECT_NE(first.find("13 2 7 1 0 0 6 1 0  degC\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("13 3 -4.0E+1 6.25E-2 0 0 0 0 0 0  11.01 A[0..7]\r\n"), std::string::npos)
      << first;
  Kel_PZO_CAL back;
  ReadRecordBytes(back, first);
  // Compares the rows field by field, which shows what was lost in reading; the byte comparison
  // after it shows that writing them again is stable.
  ExpectSameCalibrations(table, back);
  EXPECT_EQ(RecordBytes(back), first);
}

TEST(CalibrationLines, TextLinesRoundTripByteExactly) {
  Kel_PZO_CAL table;
  FillCalibrations(table, kDemoCalibrations);
  const std::string first = TextBytes(table);
  // The same values as in the record line, behind a different line prefix.
  EXPECT_NE(first.find("33 4 7 1 0 0 6 1 0  degC\r\n"), std::string::npos) << first;
  Kel_PZO_CAL back;
  ReadTextBytes(back, first, 0);
  ExpectSameCalibrations(table, back);
  EXPECT_EQ(TextBytes(back), first);
}

// Neither infinity nor NaN may reach the line as text; all eight coefficients come out as 0,
// including the two set here.
TEST(CalibrationLines, NonFiniteCoefficientsAreWrittenAsZero) {
  Kel_PZO_CAL table;
  auto* row = dynamic_cast<Kel_PZE_CAL*>(table.AppendNew());
  row->SetNameText("X");
  row->a[0] = std::numeric_limits<double>::infinity();
  row->a[1] = kNaN;
  EXPECT_NE(RecordBytes(table).find("13 3 0 0 0 0 0 0 0 0  11.01"), std::string::npos);
}

// The fourth number carries kind and bit count together: 113 = 7 * 16 + 1 is read as kind 1 with 8
// bits, 242 = 15 * 16 + 2 as kind 2 with 16 bits, and 1 as kind 1 without bits. In 138 = 128 + 10
// the width is 10 and the 128 gives format kind 1. A1 comes before A0.
TEST(CalibrationLines, TheImportsOneLineForm) {
  struct Case {
    const char* line;
    std::uint8_t kind, bits, dfKind, width, decimals;
    double a1, a0;
    const char* unit;
  };
  const Case cases[] = {
      {"30 0 0 113 0.5 -2 138 3 Ohm", 1, 8, 1, 10, 3, 0.5, -2, "Ohm"},
      {"30 0 0 1 1 0 8 1 mV", 1, 0, 0, 8, 1, 1, 0, "mV"},
      {"30 0 5 242 2 1 6 0 x", 2, 16, 0, 6, 0, 2, 1, "x"},
  };
  for (const Case& c : cases) {
    Kel_PZO_CAL table;
    // The format argument chooses the reading: a line starting with 30 has a different field
    // layout when 0 is passed, as the next test shows.
    ReadTextBytes(table, std::string(c.line) + "\r\n", Kel_PZE_CAL::kImportFormat);
    // Fatal on purpose, since the checks below dereference row 0.
    ASSERT_EQ(table.Count(), 1) << c.line;
    const Kel_PZE_CAL& row = *table.CalAt(0);
    EXPECT_EQ(row.kind, c.kind) << c.line;
    EXPECT_EQ(row.bitWidth, c.bits) << c.line;
    EXPECT_EQ(row.format.kind, c.dfKind) << c.line;
    EXPECT_EQ(row.format.width, c.width) << c.line;
    EXPECT_EQ(row.format.decimals, c.decimals) << c.line;
    EXPECT_EQ(row.a[1], c.a1) << c.line;
    EXPECT_EQ(row.a[0], c.a0) << c.line;
    EXPECT_EQ(std::string(row.format.unit.Text()), c.unit) << c.line;
  }
}

// Here chain, kind, bit count and flag byte are separate numbers, followed by A1 before A0. The
// chain number 4 is kept although the table has no row 4.
TEST(CalibrationLines, TheOtherOneLineForm) {
  Kel_PZO_CAL table;
  ReadTextBytes(table, "30 0 4 7 12 3 0.25 -1 6 2 0  V\r\n", 0);
  ASSERT_EQ(table.Count(), 1);
  const Kel_PZE_CAL& row = *table.CalAt(0);
  EXPECT_EQ(row.chain.Number(), 4);
  EXPECT_EQ(row.kind, 7);
  EXPECT_EQ(row.bitWidth, 12);
  EXPECT_EQ(row.flagByte, 3);
  EXPECT_EQ(row.a[1], 0.25);
  EXPECT_EQ(row.a[0], -1);
  EXPECT_EQ(row.format.width, 6);
  EXPECT_EQ(std::string(row.format.unit.Text()), "V");
}

}  // namespace

namespace {

TEST(CalibrationRow, ClearCopyAndFormFields) {
  Kel_PZO_CAL table;
  auto* other = dynamic_cast<Kel_PZE_CAL*>(table.AppendNew());
  other->SetNumber(9);
  auto* row = dynamic_cast<Kel_PZE_CAL*>(table.AppendNew());
  Apply(*row, {3, 5, 12, 1.5, -2});
  row->SetNumber(4);
  row->flagByte = 7;
  row->a[7] = 3;
  row->format.Set(6, 2, "V");
  row->chain.SetNumber(9);
  // Binds the chain to row 9 before the copy is taken; the copy stands outside the table, so it
  // can get the bound row only from its source.
  table.CheckRefs();

  Kel_PZE_CAL copy;
  ASSERT_TRUE(copy.CopyFrom(row));
  EXPECT_EQ(copy.kind, 5);
  EXPECT_EQ(copy.bitWidth, 12);
  EXPECT_EQ(copy.flagByte, 7);
  EXPECT_EQ(copy.a[7], 3);
  EXPECT_EQ(copy.format.width, 6);
  EXPECT_EQ(copy.chain.Number(), 9);
  EXPECT_EQ(copy.chain.Row(), other) << "the bound row travels with the copy";
  EXPECT_FALSE(copy.CopyFrom(nullptr));

  struct Field {
    std::int16_t id;
    const void* bound;
  };
  const Field fields[] = {
      {22, &row->flagByte}, {23, &row->kind},         {40, &row->a[0]},
      {47, &row->a[7]},     {26, &row->format.width}, {29, &row->format.unit},
  };
  for (const Field& f : fields) {
    Kel_BOX0 box;
    box.SetFieldId(f.id);
    ASSERT_TRUE(row->BindBox(&box, 0)) << f.id;
    // The box must hold the address of the row's own member, so that an edit in the form changes
    // the row directly.
    EXPECT_EQ(box.Bound(), f.bound) << f.id;
  }
  Kel_BOX0 chainBox;
  chainBox.SetFieldId(21);
  ASSERT_TRUE(row->BindBox(&chainBox, 0));
  // Field 21 is tested by writing through the box and reading the number back, not by comparing
  // addresses. No row 77 is needed for that.
  ASSERT_TRUE(chainBox.SetInt(77));
  EXPECT_EQ(row->chain.Number(), 77) << "field 21 edits the chain number";
  Kel_BOX0 none;
  none.SetFieldId(30);
  EXPECT_FALSE(row->BindBox(&none, 0)) << "ids 30 to 39 bind nothing";

  // Clear empties the calibration's own fields and unbinds the chain, but the format returns to
  // its default rather than to zero.
  row->Clear();
  EXPECT_EQ(row->kind, 0);
  EXPECT_EQ(row->bitWidth, 0);
  EXPECT_EQ(row->a[7], 0);
  EXPECT_EQ(row->chain.Number(), 0);
  EXPECT_EQ(row->chain.Row(), nullptr);
  EXPECT_EQ(row->format.width, 10) << "the default format";
  EXPECT_EQ(row->GetNumber(), 4) << "the row base keeps its number";
}

}  // namespace
