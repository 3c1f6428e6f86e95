// Number and date text of the byte block: readers, integer and real notations, dates and
// aligned fields, and the write -> read -> write stability of every real notation.
#include "base/Kel_BLC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// The length decides where the text ends, since the writers add no terminator. A block without
// storage has a null Data() and must give an empty string, because a std::string may not be built
// from a null pointer.
std::string Content(const Kel_BLC& b) {
  return b.Data() == nullptr ? std::string()
                             : std::string(reinterpret_cast<const char*>(b.Data()),
                                           static_cast<std::size_t>(b.Length()));
}

// Failure messages print these as plain numbers from 0 for kFixed to 5 for kPrefixed, so a new
// notation put in the middle shifts the numbers seen there.
enum Notation { kFixed, kScientific, kGeneral, kSignificant, kEngineering, kPrefixed };

// Writes into a new block, so the text starts at position 0 and holds one number only. The
// general, engineering and prefixed writers take no width; for them the width argument has no
// effect.
std::string Write(Notation n, double v, int width, int decimals, unsigned char term = 0) {
  Kel_BLC_STR b;
  switch (n) {
    case kFixed:
      b.AppendFixed(v, width, decimals, term);
      break;
    case kScientific:
      b.AppendScientific(v, width, decimals, term);
      break;
    case kGeneral:
      b.AppendGeneral(v, decimals, term);
      break;
    case kSignificant:
      b.AppendSignificant(v, width, decimals, term);
      break;
    case kEngineering:
      b.AppendEngineering(v, decimals, term);
      break;
    case kPrefixed:
      b.AppendPrefixed(v, decimals, term);
      break;
  }
  return Content(b);
}

// Reads the first number of the text and drops the position, so whatever follows the number goes
// unnoticed here. Tests that care about the stopping place use a block of their own.
double Read(const std::string& text) {
  Kel_BLC_STR b(text.c_str());
  return b.ReadReal();
}

// The empty braces zero the whole structure first, so the weekday and the milliseconds, which are
// not set here, hold 0 instead of stack contents.
SYSTEMTIME Day(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  return t;
}

// The expected text includes the leading blanks of the field. A width of 0 asks for no padding,
// and three of the notations ignore it altogether.
struct RealCase {
  Notation n;
  double v;
  int width, decimals;
  const char* text;
};

// Takes the array by reference so that its size is deduced and a table can grow without a count to
// keep in step. The terminator stays at its default of 0, which writes nothing.
template <std::size_t N>
void ExpectTexts(const RealCase (&cases)[N]) {
  for (const RealCase& c : cases) {
    EXPECT_EQ(Write(c.n, c.v, c.width, c.decimals), c.text) << c.v;
  }
}

TEST(NumberText, WorkedExamples) {
  // For the last three notations the decimals mean different things. Fixed and scientific count
  // digits after the point. Significant, engineering and prefixed show decimals + 1 digits in all:
  // 123.456 with 3 gives 123.4, and 0.05 with 3 gives 50.00E-3. General cuts like scientific, then
  // drops trailing zeros but keeps one digit after the point, so 1.2500 becomes 1.25 and 1.000
  // becomes 1.0. Beyond the prefixes, as with 3.3e15, an exponent is written instead.
  const RealCase cases[] = {
      {kFixed, 3.14159, 8, 2, "    3.14"},
      {kFixed, 2.999, 0, 2, "2.99"},
      {kFixed, -0.5, 6, 1, "  -0.5"},
      {kFixed, 2.5, 0, 0, "2"},
      {kGeneral, 1234.5, 0, 3, "1.234E+3"},
      {kGeneral, 0.00125, 0, 4, "1.25E-3"},
      {kGeneral, 1.0, 0, 3, "1.0"},
      {kSignificant, 123.456, 10, 3, "     123.4"},
      {kEngineering, 0.05, 0, 3, "50.00E-3"},
      {kEngineering, 4.7e4, 0, 2, "47.0E+3"},
      {kPrefixed, 1234.5, 0, 3, "1.234k"},
      {kPrefixed, 2.2e-12, 0, 1, "2.2p"},
      {kPrefixed, 3.3e15, 0, 1, "3.3E+15"},
      {kScientific, 1234.5, 13, 5, "  1.23450E+03"},
      {kScientific, 0.00125, 13, 5, "  1.25000E-03"},
      {kScientific, -1.5e-12, 13, 3, "   -1.500E-12"},
  };
  ExpectTexts(cases);
}

TEST(NumberText, IntegerWorkedExamplesAndEdges) {
  struct Case {
    std::int32_t v;
    std::int32_t width;
    unsigned char pad;
    unsigned char term;
    const char* text;
  };
  // The width is a minimum: 12345 in a field of 2 stays whole. The rows around 99999 and 999999999
  // step over a change in the number of digits, and the smallest 32-bit value is there because its
  // positive counterpart does not fit the same type.
  const Case cases[] = {
      {123, 6, ' ', 0, "   123"},
      {-42, 5, ' ', 0, "  -42"},
      {0, 3, ' ', 0, "  0"},
      {0, 0, ' ', 0, "0"},
      {7, 2, '0', 0, "07"},
      {-5, 4, '0', 0, "00-5"},  // pad characters stand before the sign
      {12345, 2, ' ', 0, "12345"},
      {9, 0, ' ', ';', "9;"},
      {10, 3, 0x01, 0, " 10"},  // a pad below blank means blank
      {10, 3, 0xB0, 0, " 10"},
      {99999, 0, ' ', 0, "99999"},
      {100000, 0, ' ', 0, "100000"},
      {999999999, 0, ' ', 0, "999999999"},
      {1000000000, 0, ' ', 0, "1000000000"},
      {std::numeric_limits<std::int32_t>::max(), 0, ' ', 0, "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), 12, ' ', 0, " -2147483648"},
  };
  for (const Case& c : cases) {
    Kel_BLC_STR b;
    EXPECT_TRUE(b.AppendIntPad(c.v, c.width, c.term, c.pad));
    EXPECT_EQ(Content(b), c.text) << c.v;
  }
  Kel_BLC_STR u;
  // This value is above the signed 32-bit range, so it needs the unsigned writer. Its ten digits
  // get two zeros in front to fill the width of 12.
  u.AppendUInt(4294967295u, 12, 0, '0');
  EXPECT_EQ(Content(u), "004294967295");
  Kel_BLC_STR i;
  i.AppendInt(5);
  // The terminator stands outside the width: -6 fills three places as " -6" and the comma follows
  // as a fourth character.
  i.AppendInt(-6, 3, ',');
  EXPECT_EQ(Content(i), "5 -6,");
}

TEST(NumberText, BytesAsDigits) {
  // The same byte and mode go to both writers. Mode 2 keeps the leading zero, so 7 gives 07, while
  // mode 0 drops it. Two decimal digits cannot hold 255, and the text is then its last two, 55.
  struct Case {
    unsigned char byte;
    int mode;
    const char* decimal;
    const char* hex;
  };
  const Case cases[] = {{7, 0, "7", "7"},     {7, 2, "07", "07"}, {42, 0, "42", "2A"},
                        {255, 0, "55", "FF"}, {0, 1, "0", "0"},   {16, 0, "16", "10"}};
  for (const Case& c : cases) {
    Kel_BLC_STR d;
    d.Append2Digits(c.byte, c.mode);
    // The cast makes a failure print the byte as a number; an unsigned char would be streamed as a
    // character.
    EXPECT_EQ(Content(d), c.decimal) << int(c.byte);
    Kel_BLC_STR h;
    h.AppendHexByte(c.byte, c.mode);
    EXPECT_EQ(Content(h), c.hex) << int(c.byte);
  }
}

TEST(NumberText, RealEdges) {
  // Cutting has one exception: a value a hair below a written step counts as that step, so
  // 9.9999999999999 becomes 1.0E+1. The carry then also moves the exponent, and 999.99999999999 in
  // engineering form turns into 1.00E+3. That guard must not reach visible digits: for
  // 1734567890.1236 a 1e-10 share of the leading place is 0.1, far more than the thousandths
  // shown. The sign survives when the digits are all zero, as in -0.00.
  const RealCase cases[] = {
      // Digits are cut, never rounded.
      {kFixed, 0.0625, 0, 3, "0.062"},
      {kFixed, 1234.5, 0, 0, "1234"},
      {kFixed, 0.0, 5, 2, " 0.00"},
      {kFixed, -0.001, 0, 2, "-0.00"},
      {kFixed, 123456.0, 3, 1, "123456.0"},  // a wider text widens the field
      {kFixed, 0.1 * 3, 0, 2, "0.30"},
      {kFixed, 0.7 * 3, 0, 2, "2.10"},  // 2.0999999999999996 keeps its intended digits
      {kFixed, 1e21, 0, 0, "1000000000000000000000"},
      // Where 1e-10 of the leading digit would reach the written digits, they are still cut.
      {kFixed, 1734567890.1236, 0, 3, "1734567890.123"},
      {kFixed, 22092781.9701166, 0, 3, "22092781.970"},
      {kGeneral, 50454.19583098643, 0, 10, "5.045419583E+4"},
      {kGeneral, 0.001, 0, 10, "1.0E-3"},
      {kFixed, 1.0 / 3, 0, 15, "0.333333333333333"},
      {kFixed, 5.0, 40, 1, "     5.0"},  // width masked to 0x1F: 8
      {kFixed, 1.0, 0, 0x13, "1.000"},   // decimals masked to 15
      {kGeneral, 0.0, 0, 3, "0"},
      {kGeneral, 100.0, 0, 2, "1.0E+2"},
      {kGeneral, 12.34, 0, 6, "1.234E+1"},
      {kGeneral, 0.58, 0, 6, "5.8E-1"},
      {kGeneral, -7.5, 0, 3, "-7.5"},
      {kGeneral, 0.01, 0, 3, "1.0E-2"},
      {kGeneral, 9.9999999999999, 0, 3, "1.0E+1"},
      {kGeneral, 102.03, 0, 6, "1.0203E+2"},
      {kGeneral, 5.0, 0, 0, "5"},
      {kScientific, 0.0, 13, 5, "  0.00000E+00"},
      {kScientific, 1e100, 13, 2, "     1.00E+100"},
      {kScientific, 9.99999999999999, 10, 2, "  1.00E+01"},
      {kEngineering, 0.0, 0, 3, "0.000"},
      {kEngineering, 1.0, 0, 2, "1.00"},
      {kEngineering, -0.05, 0, 3, "-50.00E-3"},
      {kEngineering, 0.001, 0, 3, "1.000E-3"},
      {kEngineering, 999.99999999999, 0, 2, "1.00E+3"},
      {kPrefixed, 0.0, 0, 2, "0.00"},
      {kPrefixed, 4.7e-6, 0, 1, "4.7\xB5"},
      {kPrefixed, 0.0125, 0, 2, "12.5m"},
      {kPrefixed, 2.5e9, 0, 1, "2.5G"},
      {kPrefixed, 1.0e-18, 0, 1, "1.0E-18"},
      {kPrefixed, 5e-15, 0, 0, "5f"},
      {kSignificant, 0.012345, 10, 3, "   0.01234"},
      {kSignificant, 0.012345, 6, 3, "0.0123"},      // decimals capped at width - 2
      {kSignificant, 1e-12, 12, 4, "      0.0000"},  // no digit shows: written as zero
      {kSignificant, -0.0, 8, 2, "   -0.00"},
      {kSignificant, 5.0, 6, 2, "  5.00"},
      {kSignificant, 12345.6, 10, 3, "     12345"},
      {kSignificant, 0.0, 6, 2, "  0.00"},
  };
  ExpectTexts(cases);
}

TEST(NumberText, DigitsComeFromTheExactValue) {
  // The number has 19 digits, more than the 17 that identify a double, so a writer that stops
  // there and fills up with zeros would fail.
  EXPECT_EQ(Write(kFixed, 1152921504606846976.0, 0, 0), "1152921504606846976");  // 2^60
  EXPECT_EQ(Write(kScientific, 4.9406564584124654e-324, 12, 3),
            "   4.940E-324");  // a three-digit exponent widens the field
  EXPECT_EQ(Write(kGeneral, 2.2250738585072014e-308, 0, 15), "2.225073858507201E-308");
  // The size, the first 20 digits and the last 29 are checked. The tail matters most, as it shows
  // that the digits run on exactly down to the units place.
  const std::string largest = Write(kFixed, std::numeric_limits<double>::max(), 0, 0);
  EXPECT_EQ(largest.size(), 309u);
  EXPECT_EQ(largest.substr(0, 20), "17976931348623157081");
  EXPECT_EQ(largest.substr(280), "19299881250404026184124858368");
  // The stored double lies slightly above 0.1, but the difference starts only after the
  // seventeenth decimal, so fifteen decimals still show zeros.
  EXPECT_EQ(Write(kFixed, 0.1, 0, 15), "0.100000000000000");
}

TEST(NumberText, NonFiniteValuesWriteAWord) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The decimals have no influence on the words, and the terminator is still added after them.
  // With width 0 there is no padding; the check after the loop shows that a width pads a word like
  // a number.
  for (Notation n : {kFixed, kScientific, kGeneral, kSignificant, kEngineering, kPrefixed}) {
    EXPECT_EQ(Write(n, nan, 0, 3), "NaN") << n;
    EXPECT_EQ(Write(n, inf, 0, 3), "Inf") << n;
    EXPECT_EQ(Write(n, -inf, 0, 3, ';'), "-Inf;") << n;
  }
  EXPECT_EQ(Write(kFixed, nan, 6, 2), "   NaN");
}

TEST(NumberText, AppendRealSelectsByCode) {
  struct Case {
    int code;
    const char* text;
  };
  // All rows write 1234.5 with width 11 and 5 decimals. Codes 0 to 5 follow the order of the
  // Notation enum above. Codes 6 and 7 give the scientific text, and 8 gives the fixed one again.
  // Codes 2, 4 and 5 show no padding because those notations take no width.
  const Case cases[] = {{0, " 1234.50000"}, {1, "1.23450E+03"}, {2, "1.2345E+3"},
                        {3, "    1234.50"}, {4, "1.23450E+3"},  {5, "1.23450k"},
                        {6, "1.23450E+03"}, {7, "1.23450E+03"}, {8, " 1234.50000"}};
  for (const Case& c : cases) {
    Kel_BLC_STR b;
    b.AppendReal(1234.5, 11, 5, c.code, ';');
    EXPECT_EQ(Content(b), std::string(c.text) + ";") << c.code;
  }
}

TEST(NumberText, ReadInt) {
  // The position is the one just behind the last digit. When no number is found it is the end of
  // the text and the value is 0.
  struct Case {
    const char* text;
    bool found;
    std::int32_t value;
    std::int32_t pos;
  };
  // Text before the number is skipped, and a minus counts only when it touches the first digit:
  // "x-12y" gives -12, but "- 7" gives 7. Digits beyond the range are still consumed, so the
  // position after a saturated value is behind the whole number and the next read does not start
  // in its middle.
  const Case cases[] = {
      {"", false, 0, 0},
      {"abc", false, 0, 3},
      {"-7", true, -7, 2},
      {"- 7", true, 7, 3},
      {"x-12y", true, -12, 4},
      {"  42 ", true, 42, 4},
      {"2147483647", true, 2147483647, 10},
      {"-2147483648", true, std::numeric_limits<std::int32_t>::min(), 11},
      // Beyond 32 bits the value saturates instead of wrapping.
      {"2147483648", true, 2147483647, 10},
      {"99999999999999999999", true, 2147483647, 20},
      {"-99999999999", true, std::numeric_limits<std::int32_t>::min(), 12},
  };
  for (const Case& c : cases) {
    Kel_BLC_STR b(c.text);
    // Starts at a value that no case expects, so a failed read must really store 0 to pass.
    std::int32_t v = 99;
    EXPECT_EQ(b.TryReadInt(v), c.found) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(b.Pos(), c.pos) << c.text;
  }
  // The minus right behind the 5 ends the first number and is left in place as the sign of the
  // second. A third read finds nothing and gives 0.
  Kel_BLC_STR twice("5-3");
  EXPECT_EQ(twice.ReadInt(), 5);
  EXPECT_EQ(twice.ReadInt(), -3);
  EXPECT_EQ(twice.ReadInt(), 0);
  Kel_BLC_STR none;
  EXPECT_EQ(none.ReadInt(), 0);

  // Several numbers at once read as ReadInt reads them one after another.
  for (const char* text : {"", "1 2 3", "-1-2 x3", "2147483648 -2147483649 7", "12345678901 9",
                           "0000000000012 4", "a;b 5"}) {
    Kel_BLC_STR one(text);
    Kel_BLC_STR all(text);
    // Filled with 9 so that slots without a number are seen to be set to 0. For "1 2 3" the array
    // must end as 1, 2, 3, 0, with 3 returned.
    std::int32_t values[4] = {9, 9, 9, 9};
    std::int32_t found = 0;
    const std::int32_t read = all.ReadInts(values, 4);
    for (const std::int32_t value : values) {
      std::int32_t v = 0;
      found += one.TryReadInt(v) ? 1 : 0;
      EXPECT_EQ(value, v) << text;
    }
    EXPECT_EQ(read, found) << text;
    // The position must agree as well, or a caller that mixes single and multiple reads would go
    // on from a different place.
    EXPECT_EQ(all.Pos(), one.Pos()) << text;
  }

  // The minus is skipped like other text, giving 17. The last number is one above the range and
  // stops at the highest value.
  Kel_BLC_STR u("-17 4294967295 4294967296");
  EXPECT_EQ(u.ReadUInt(), 17u);  // no sign
  EXPECT_EQ(u.ReadUInt(), 4294967295u);
  EXPECT_EQ(u.ReadUInt(), 4294967295u);

  // Counting starts at the given position and the second argument is the number of digits, with 0
  // meaning up to the end: "1aFg" gives four digits, the last of them 0.
  Kel_BLC_STR hex("xx1aFg");
  EXPECT_EQ(hex.ReadHexAt(2, 3), 0x1AFu);
  EXPECT_EQ(hex.ReadHexAt(2, 0), 0x1AF0u);  // the rest; 'g' counts as 0
  EXPECT_EQ(hex.ReadHexAt(99, 2), 0u);      // a bad position starts at 0
}

// Numbers of every width, inside a line and at its end, followed by the bytes just around the
// digits and by a high byte: the value and the position after it are those of the digits.
TEST(NumberText, ReadIntOfEveryWidthWhateverFollows) {
  // Nineteen digits starting with 90 still fit a long long, so std::stoll can supply the expected
  // value. From width 10 on the number is beyond 32 bits and the clamped value is expected.
  const std::string digits = "9081726354018273645";
  // In ASCII '/' and ':' are the direct neighbours of '0' and '9', where a digit test that is off
  // by one shows. The follower with more digits checks that a blank really ends the number.
  const std::string followers[] = {"", " ", "/", ":", "\xFF", " 1 2 3 4 5 6 7 8", ";name;text"};
  for (std::size_t width = 1; width <= digits.size(); ++width) {
    const std::string number = digits.substr(0, width);
    for (const bool negative : {false, true}) {
      long long expected = std::stoll(number) * (negative ? -1 : 1);
      // The sign is applied before clamping, because the two limits differ: the lowest value is
      // one further from zero than the highest.
      expected = std::min<long long>(expected, std::numeric_limits<std::int32_t>::max());
      expected = std::max<long long>(expected, std::numeric_limits<std::int32_t>::min());
      for (const std::string& after : followers) {
        const std::string lead = negative ? "x -" : "x ";
        const std::string text = lead + number + after;
        Kel_BLC_STR b(text.c_str());
        std::int32_t v = 0;
        EXPECT_TRUE(b.TryReadInt(v)) << text;
        EXPECT_EQ(v, expected) << text;
        EXPECT_EQ(b.Pos(), static_cast<std::int32_t>(lead.size() + width)) << text;
      }
    }
  }
}

TEST(NumberText, ReadReal) {
  struct Case {
    const char* text;
    double value;
    std::int32_t pos;
  };
  // A comma works as a decimal point. A prefix letter counts only directly behind the digits, so
  // "5 m" is 5 while "5mm" is 0.005 and leaves the second m unread, just as "12.5mV" leaves the V.
  // After a written exponent a prefix is passed over without changing the value: "1.5E3k" is 1500
  // with the position at 6. A second decimal point ends the number.
  const Case cases[] = {
      {"1,5k", 1500, 4},
      {"-2.5E-3", -0.0025, 7},
      {"12.5mV", 0.0125, 5},
      {"5 m", 5, 1},
      {"5mm", 0.005, 2},
      {"val 3.25", 3.25, 8},
      {"at: 12s", 12, 6},
      {"time 12", 1.0, 4},  // the e of a word starts an exponent: 1 times ten to the power  // the
                            // e of a word starts an exponent: 1 times ten to the power
      {"1.5E3k", 1500, 6},
      {"+4.7\xB5", 4.7e-6, 5},
      {"2.2p", 2.2e-12, 4},
      {"3f", 3e-15, 2},
      {"7n", 7e-9, 2},
      {"1M", 1e6, 2},
      {"2G", 2e9, 2},
      {"3T", 3e12, 2},
      {"4u", 4, 1},  // u is no prefix
      {".5", 0.5, 2},
      {"1.2.3", 1.2, 3},
      {"1e+2", 100, 4},
      {"1E-400", 0, 6},
      {"", 0, 0},
      {"abc", 0, 3},
      {"0.1", 0.1, 3},
      {"123456789012345678901234567890", 1.2345678901234568e29, 30},
  };
  for (const Case& c : cases) {
    Kel_BLC_STR b(c.text);
    // This comparison allows a difference of a few units in the last place; the plain equality
    // checks after the loop demand the exact double.
    EXPECT_DOUBLE_EQ(b.ReadReal(), c.value) << c.text;
    EXPECT_EQ(b.Pos(), c.pos) << c.text;
  }
  // The reader is exact: a decimal text gives the double nearest to it.
  EXPECT_EQ(Read("0.1"), 0.1);
  EXPECT_EQ(Read("1.2345E-3"), 1.2345e-3);
  EXPECT_EQ(Read("2.2p"), 2.2e-12);
  // Too large an exponent gives infinity, in contrast to "1E-400" above, which goes down to 0.
  EXPECT_TRUE(std::isinf(Read("1E999")));
}

// Deterministic values over many magnitudes: i/1000 steps and pseudo-random mantissas.
template <typename F>
void ForManyValues(F f) {
  // Gives 0.001 to 19.999, short decimals that mostly have no exact double and so lie slightly
  // above or below the text a person would write.
  for (int i = 1; i < 20000; ++i) {
    f(i / 1000.0);
  }
  // The fixed start value makes a failure repeatable. The unsigned multiplication below wraps
  // modulo 2^64, which is well defined.
  std::uint64_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Shifting out 11 of the 64 bits leaves 53, as many as a double's mantissa holds, so the
    // conversion loses nothing.
    const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
    // The remainder runs from 0 to 40, which gives exponents from -20 to 20, past both ends of the
    // range that has prefix letters. Bit 0 of the state chooses the sign.
    const int exponent = static_cast<int>((state >> 3) % 41) - 20;
    const double v = (1 + 9 * mantissa) * std::pow(10.0, exponent);
    f((state & 1) != 0 ? -v : v);
  }
}

TEST(NumberText, WriteReadWriteIsStableForEveryNotation) {
  struct Case {
    Notation n;
    int width, decimals;
  };
  const Case cases[] = {
      {kGeneral, 0, 6},      {kGeneral, 0, 10},     {kGeneral, 0, 3},     {kGeneral, 0, 14},
      {kFixed, 0, 3},        {kFixed, 12, 6},       {kFixed, 0, 0},       {kScientific, 13, 5},
      {kScientific, 20, 13}, {kEngineering, 0, 3},  {kEngineering, 0, 9}, {kPrefixed, 0, 2},
      {kPrefixed, 0, 6},     {kSignificant, 12, 4},
  };
  for (const Case& c : cases) {
    int failures = 0;
    ForManyValues([&](double v) {
      // Texts are compared, not values, because cutting loses digits on the first write. The
      // second write must not lose more: if the first text is 1.234, the double read from it may
      // lie just below 1.234, and a bare cut would then write 1.233.
      const std::string first = Write(c.n, v, c.width, c.decimals);
      const std::string second = Write(c.n, Read(first), c.width, c.decimals);
      // The increment is reached only on a difference, so all of them are counted while only the
      // first three are printed.
      if (first != second && ++failures <= 3) {
        ADD_FAILURE() << "notation " << c.n << " decimals " << c.decimals << ": " << first << " -> "
                      << second;
      }
    });
    EXPECT_EQ(failures, 0) << "notation " << c.n << " decimals " << c.decimals;
  }
}

// Values where the guard and the double's own digits meet: just under a power of ten with
// ten and more decimals, the largest double, and subnormal values, which hold fewer digits
// than their text shows. Each writes the text given, and every notation's text reads back
// to a value that writes it again.
TEST(NumberText, EdgeValuesWriteStableTexts) {
  const double underOne = Read("0.99999999999999");
  const double largest = std::numeric_limits<double>::max();
  const double subnormal = 2.4999721679567075e-320;
  const RealCase cases[] = {
      {kEngineering, underOne, 0, 10, "999.99999999E-3"},  // the mantissa stays below 1000
      {kPrefixed, underOne, 0, 10, "999.99999999m"},
      {kEngineering, Read("0.9999999999"), 0, 10, "999.99999990E-3"},
      {kSignificant, 99.999999999999901, 0, 10, "99.999999999"},  // all eleven digits
      {kScientific, largest, 0, 15, "1.797693134862315E+308"},    // not beyond the largest
      {kGeneral, largest, 0, 15, "1.797693134862315E+308"},
      {kEngineering, largest, 0, 15, "179.7693134862315E+306"},
      {kScientific, subnormal, 0, 3, "2.500E-320"},  // the text that reads back as it
      {kScientific, Read("2.499E-320"), 0, 3, "2.499E-320"},
      {kEngineering, Read("2.499E-320"), 0, 3, "24.99E-321"},
      {kScientific, 9.9999999999999888e-119, 0, 14, "1.00000000000000E-118"},
  };
  ExpectTexts(cases);
  // Each value also goes through the notations its own row does not name. Decimals from 0 to 15
  // cover the full range the writers accept, as larger ones are masked to it.
  const Notation notations[] = {kFixed,       kScientific,  kGeneral,
                                kSignificant, kEngineering, kPrefixed};
  for (const RealCase& c : cases) {
    for (Notation n : notations) {
      for (int decimals = 0; decimals <= 15; ++decimals) {
        const std::string first = Write(n, c.v, 0, decimals);
        EXPECT_EQ(Write(n, Read(first), 0, decimals), first)
            << c.v << " notation " << n << " decimals " << decimals;
      }
    }
  }
}

TEST(NumberText, ShortValuesReadBackExactly) {
  // Values with few digits come back as the same double from every notation that shows them.
  const double values[] = {12.34, 0.58, 1.25e-3, 1234.5, 47000, 2.2e-12, 3.3e15, 0.05, -7.25};
  for (double v : values) {
    EXPECT_EQ(Read(Write(kGeneral, v, 0, 6)), v) << v;
    EXPECT_EQ(Read(Write(kScientific, v, 20, 10)), v) << v;
    EXPECT_EQ(Read(Write(kEngineering, v, 0, 6)), v) << v;
    EXPECT_EQ(Read(Write(kPrefixed, v, 0, 6)), v) << v;
  }
  // Checked apart from the loop, since two fixed decimals would lose digits of values such as
  // 2.2e-12.
  EXPECT_EQ(Read(Write(kFixed, 12.34, 0, 2)), 12.34);
}

TEST(NumberText, WritersDoNotTerminateAndGrow) {
  Kel_BLC_STR b("ab");
  b.Resize(3);
  b.SetPosEnd();
  // The mark sits where the text ends and must be gone afterwards: the writer starts at this byte
  // and then has to grow the block for the rest of "1.5".
  b.Data()[2] = '#';
  EXPECT_TRUE(b.AppendFixed(1.5, 0, 1));
  EXPECT_EQ(Content(b), "ab1.5");
  // Writing at the start replaces one character and leaves the length at 5; only the position
  // moves, to just behind the 9.
  b.SetPos(0);
  b.AppendInt(9);
  EXPECT_EQ(Content(b), "9b1.5");  // written at the position
  EXPECT_EQ(b.Pos(), 1);
}

TEST(NumberText, DatesAndTimes) {
  const SYSTEMTIME t = Day(2026, 12, 17, 9, 48, 6);
  Kel_BLC_STR b;
  EXPECT_TRUE(b.AppendDateTime(&t));
  EXPECT_EQ(Content(b), "17.12.26 09:48:06");
  Kel_BLC_STR d;
  // The last argument selects the short year: false writes 2026 and true writes 26. A year below
  // 1000 is filled with zeros to four digits, so 987 becomes 0987 and the field keeps its length.
  d.AppendDate(&t, 0, false);
  EXPECT_EQ(Content(d), "17.12.2026");
  Kel_BLC_STR d2;
  d2.AppendDate(&t, ';', true);
  EXPECT_EQ(Content(d2), "17.12.26;");
  const SYSTEMTIME old = Day(987, 1, 2, 23, 0, 59);
  Kel_BLC_STR d3;
  d3.AppendDate(&old, 0, false);
  EXPECT_EQ(Content(d3), "02.01.0987");
  Kel_BLC_STR tm;
  tm.AppendTime(&old, ' ');
  EXPECT_EQ(Content(tm), "23:00:59 ");
  Kel_BLC_STR none;
  // A null time is refused and nothing is written, so the block stays empty.
  EXPECT_FALSE(none.AppendDateTime(nullptr));
  EXPECT_EQ(none.Length(), 0);

  Kel_BLC_STR now;
  // The clock decides the digits, so only the length can be checked: 8 for the date, 1 for the
  // blank and 8 for the time. The long date takes 10.
  now.AppendNow();
  EXPECT_EQ(now.Length(), 17);
  Kel_BLC_STR today;
  today.AppendToday(false);
  EXPECT_EQ(today.Length(), 10);
  Kel_BLC_STR timeNow;
  timeNow.AppendTimeNow();
  EXPECT_EQ(timeNow.Length(), 8);
}

TEST(NumberText, AlignedWriting) {
  Kel_BLC_STR text("abcdef");
  Kel_BLC_STR r;
  // The terminator comes on top of the width of 8. If the source is longer than the field, its
  // first characters stay, even for right alignment: 3 gives "abc". A null source fills the field
  // with blanks.
  r.AppendRightAligned(&text, 8, '|');
  EXPECT_EQ(Content(r), "  abcdef|");
  Kel_BLC_STR cut;
  cut.AppendRightAligned(&text, 3);
  EXPECT_EQ(Content(cut), "abc");
  Kel_BLC_STR l;
  l.AppendLeftAligned(&text, 8, '|');
  EXPECT_EQ(Content(l), "abcdef  |");
  EXPECT_EQ(l.Pos(), 9);
  Kel_BLC_STR blank;
  blank.AppendLeftAligned(nullptr, 3);
  EXPECT_EQ(Content(blank), "   ");

  Kel_BLC_STR a("abcdef");
  // These forms change the block itself. The result is false when the text had to be cut to fit
  // and true when it was only padded.
  EXPECT_FALSE(a.AlignRight(3));
  EXPECT_EQ(Content(a), "abc");
  Kel_BLC_STR b("ab");
  EXPECT_TRUE(b.AlignRight(3));
  EXPECT_EQ(Content(b), " ab");
  Kel_BLC_STR c("ab");
  EXPECT_TRUE(c.AlignLeft(4));
  EXPECT_EQ(Content(c), "ab  ");
}

TEST(NumberText, FixedWidthFields) {
  // Arguments are offset and width: 0 to 3 hold "  12", 4 to 7 hold " 3.5", and the six bytes from
  // 9 hold "abc" with blanks that the trimmed read removes.
  Kel_BLC_STR line("  12 3.5 abc   ");
  EXPECT_EQ(line.GetIntField(0, 4), 12);
  EXPECT_EQ(line.GetUIntField(0, 4), 12u);
  EXPECT_DOUBLE_EQ(line.GetRealField(4, 4), 3.5);
  Kel_BLC_STR word;
  line.ExtractFieldTrimmed(&word, 9, 6);
  EXPECT_EQ(Content(word), "abc");

  // The size of 20 is room, not text: the fields fill offsets 0 to 16, and the content ends there.
  // PutRealField takes the same code as AppendReal, 5 being the prefixed form, so 1234.5 with 3
  // decimals fills its six places as "1.234k".
  Kel_BLC_STR out(20);
  out.PutIntField(42, 0, 4);
  out.PutFixedField(2.5, 4, 5, 2);
  out.PutRealField(1234.5, 9, 6, 3, 5);
  out.PutUIntField(7, 15, 2);
  EXPECT_EQ(Content(out), "  42 2.501.234k 7");
}

}  // namespace
