// The small numeric, bit and character helpers.
#include "base/Kel_Helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Both helpers are checked at the points where a simple implementation breaks, namely the sign at
// zero and at the range end, and the tolerance at zero.
TEST(Helpers, SignAndNearlyEqual) {
  EXPECT_EQ(SignInt(0), 0);
  EXPECT_EQ(SignInt(5), 1);
  EXPECT_EQ(SignInt(-5), -1);
  // The smallest 32-bit value has no positive counterpart, so a sign worked out by negating it
  // would overflow.
  EXPECT_EQ(SignInt(std::numeric_limits<std::int32_t>::min()), -1);
  // The tolerance is relative: 100 and 101 differ by about 1 percent, inside 0.02, while 100 and
  // 103 differ by about 3 percent.
  EXPECT_TRUE(NearlyEqual(100, 101, 0.02));
  EXPECT_FALSE(NearlyEqual(100, 103, 0.02));
  // A zero on either side or a zero tolerance compares exactly.
  EXPECT_FALSE(NearlyEqual(0, 1e-20, 0.5));
  EXPECT_FALSE(NearlyEqual(1e-20, 0, 0.5));
  EXPECT_FALSE(NearlyEqual(1.0, 1.0 + 1e-15, 0));
  EXPECT_TRUE(NearlyEqual(0, 0, 0.5));
}

// One row drives both the 32-bit and the 16-bit clamp, so v, lo, hi and expected must fit 16 bits.
// The moved field is the expected return value.
struct ClampCase {
  std::int32_t v, lo, hi;
  std::uint8_t mode;
  std::int32_t expected;
  bool moved;
};

// Mode 0 stops at the nearer bound, mode 1 wraps to the opposite one (-1 gives 9, 12 gives 0) and
// mode 2 goes to lo from either side. Mode 3 gives lo below the range and hi + 1 above it, so 12
// becomes 10. The other modes tried leave the value alone but still report it as out of range.
TEST(Helpers, ClampIndexModes) {
  const ClampCase cases[] = {
      {5, 0, 9, 0, 5, false},  {5, 0, 9, 1, 5, false},    {0, 0, 9, 3, 0, false},
      {9, 0, 9, 2, 9, false},  {-1, 0, 9, 0, 0, true},    {12, 0, 9, 0, 9, true},
      {-1, 0, 9, 1, 9, true},  {12, 0, 9, 1, 0, true},    {-1, 0, 9, 2, 0, true},
      {12, 0, 9, 2, 0, true},  {-1, 0, 9, 3, 0, true},    {12, 0, 9, 3, 10, true},
      {12, 0, 9, 4, 12, true}, {-3, 0, 9, 200, -3, true},
  };
  for (const ClampCase& c : cases) {
    // The clamp changes its argument in place, so it works on a copy and the messages can still
    // show the input.
    std::int32_t v = c.v;
    EXPECT_EQ(ClampIndex(v, c.lo, c.hi, c.mode), c.moved) << c.v << " mode " << int(c.mode);
    EXPECT_EQ(v, c.expected) << c.v << " mode " << int(c.mode);
    std::int16_t s = static_cast<std::int16_t>(c.v);
    EXPECT_EQ(
        ClampShort(s, static_cast<std::int16_t>(c.lo), static_cast<std::int16_t>(c.hi), c.mode),
        c.moved);
    EXPECT_EQ(s, c.expected);
  }
}

// An exact multiple moves on to the next one, so 40 gives 50. For -17 the cut division gives -1,
// and one more step gives 0.
TEST(Helpers, NextMultipleOf10) {
  EXPECT_EQ(NextMultipleOf10(37), 40);
  EXPECT_EQ(NextMultipleOf10(40), 50);
  EXPECT_EQ(NextMultipleOf10(0), 10);
  EXPECT_EQ(NextMultipleOf10(-7), 10);  // the division is cut toward zero
  EXPECT_EQ(NextMultipleOf10(-17), 0);
}

TEST(Helpers, Bits) {
  EXPECT_TRUE(TestBit(0, 1));
  EXPECT_TRUE(TestBit(-3, 1));  // n <= 0 means bit 0
  EXPECT_FALSE(TestBit(1, 1));
  EXPECT_TRUE(TestBit(31, std::numeric_limits<std::int32_t>::min()));
  EXPECT_FALSE(TestBit(40, -1));  // beyond the word: no bit, no undefined shift

  // The last argument picks the action: 0 clears the bit, 1 sets it, 2 flips it, and 3 leaves the
  // word as it was.
  EXPECT_EQ(ChangeBit(3, 0, 1), 8);
  EXPECT_EQ(ChangeBit(3, 0xFF, 0), 0xF7);
  EXPECT_EQ(ChangeBit(3, 0xFF, 2), 0xF7);
  EXPECT_EQ(ChangeBit(3, 0xF7, 2), 0xFF);
  EXPECT_EQ(ChangeBit(3, 0x55, 3), 0x55);

  // Here the flag comes first, then the bit number, then the word, unlike ChangeBit.
  EXPECT_EQ(SetBit(7, 2, 0), 4);  // any non-zero flag sets
  EXPECT_EQ(SetBit(0, 2, 0xFF), 0xFB);
  EXPECT_EQ(SetBit(1, 0, 0), 1);

  // 0xABCD shifted right by 4 is 0xABC, and the mask of 4 bits leaves 0xC.
  EXPECT_EQ(GetBitField(4, 4, 0xABCD), 0xC);
  EXPECT_EQ(GetBitField(0, 8, 0xABCD), 0xCD);
  EXPECT_EQ(GetBitField(8, 0, 0xABCD), 0xAB);  // count <= 0: shifted, unmasked
  EXPECT_EQ(SetBitField(0x5, 4, 4, 0xABCD), 0xAB5D);
  EXPECT_EQ(SetBitField(0x1F, 4, 4, 0x0000), 0x00F0);  // only count bits of the field
  EXPECT_EQ(SetBitField(0x3, 4, 0, 0xFFFF), 0x30);     // count <= 0: field shifted only

  EXPECT_EQ(LowBitMask(0), 0);
  EXPECT_EQ(LowBitMask(-2), 0);
  EXPECT_EQ(LowBitMask(1), 1);
  EXPECT_EQ(LowBitMask(8), 0xFF);
  EXPECT_EQ(LowBitMask(29), 0x1FFFFFFF);
  // The mask stops growing at 29 bits, so a width of 32 does not give a full word.
  EXPECT_EQ(LowBitMask(32), LowBitMask(29));

  EXPECT_EQ(CountSetBits(0), 0);
  // A negative word counts as 0 here, although all 32 of its bits are set.
  EXPECT_EQ(CountSetBits(-1), 0);
  EXPECT_EQ(CountSetBits(0x7FFFFFFF), 31);
  EXPECT_EQ(CountSetBits(0x1010), 2);

  EXPECT_EQ(BitsNeeded(0.5), 1);
  EXPECT_EQ(BitsNeeded(1), 1);
  EXPECT_EQ(BitsNeeded(255), 8);
  EXPECT_EQ(BitsNeeded(256), 9);

  EXPECT_TRUE(TestBit4(0x10));
  EXPECT_FALSE(TestBit4(0x08));
  EXPECT_TRUE(TestBit3Or4(0x08));
  EXPECT_FALSE(TestBit3Or4(0x27));
  // 0x07 has just bit 2 set among bits 2 to 4, and its lower bits do not matter. 0x0C has two of
  // them set and fails.
  EXPECT_TRUE(TestBits2To4One(0x04 | 0x03));
  EXPECT_FALSE(TestBits2To4One(0x0C));
}

TEST(Helpers, LittleEndianWords) {
  // The 0xEE bytes on both sides show a write outside the four target bytes, and the offset of 1
  // makes the address unaligned.
  unsigned char bytes[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  StoreInt32(0x12345678, bytes + 1);
  const unsigned char expected[6] = {0xEE, 0x78, 0x56, 0x34, 0x12, 0xEE};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(bytes[i], expected[i]) << i;
  }
  EXPECT_EQ(LoadInt32(bytes + 1), 0x12345678);
  StoreInt32(-2, bytes);
  EXPECT_EQ(BytesToInt32(bytes), -2);
  StoreInt32(5, nullptr);  // ignored
}

TEST(Helpers, Characters) {
  EXPECT_TRUE(IsDigit('0'));
  EXPECT_TRUE(IsDigit('9'));
  EXPECT_FALSE(IsDigit('a'));
  EXPECT_EQ(ToUpperAscii('a'), 'A');
  EXPECT_EQ(ToUpperAscii('z'), 'Z');
  EXPECT_EQ(ToUpperAscii('{'), '{');
  EXPECT_EQ(ToUpperAscii(0xE4), 0xE4);  // no code-page letters
  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitValue('b'), 11);
  EXPECT_EQ(HexDigitValue('F'), 15);
  // A character that is no hex digit gives 0, the same as '0', so a caller has to tell the two
  // apart itself.
  EXPECT_EQ(HexDigitValue('g'), 0);
  EXPECT_EQ(HexDigitChar(10), 'A');
  EXPECT_EQ(HexDigitChar(0x1F), 'F');
  EXPECT_EQ(HexDigitChar(-1), 'F');
}

// The flag turns on the unit prefix letters. Their classes follow the power of ten as 20 plus a
// third of the exponent: 'k' is 21 for 3, 'm' is 19 for -3 and 'f' is 15 for -15.
TEST(Helpers, NumberCharClasses) {
  struct Case {
    unsigned char c;
    std::int32_t off, on;
  };
  const Case cases[] = {
      {'0', 3, 3},  {'9', 3, 3},  {'+', 1, 1},  {'-', 2, 2},  {',', 4, 4},  {'.', 4, 4},
      {'E', 5, 5},  {'e', 5, 5},  {'f', 0, 15}, {'p', 0, 16}, {'n', 0, 17}, {0xB5, 0, 18},
      {'m', 0, 19}, {'k', 0, 21}, {'M', 0, 22}, {'G', 0, 23}, {'T', 0, 24}, {'u', 0, 0},
      {'K', 0, 0},  {' ', 0, 0},  {'x', 0, 0},  {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberCharClass(c.c, false), c.off) << int(c.c);
    EXPECT_EQ(NumberCharClass(c.c, true), c.on) << int(c.c);
  }
}

TEST(Helpers, Reals) {
  EXPECT_EQ(RoundToInt(2.5), 3);
  EXPECT_EQ(RoundToInt(-2.5), -3);
  EXPECT_EQ(RoundToInt(2.4999), 2);
  EXPECT_EQ(RoundToInt(0.0), 0);
  // Values beyond 32 bits saturate instead of reaching an undefined conversion.
  EXPECT_EQ(RoundToInt(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(RoundToInt(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(RoundToInt(std::nan("")), 0);

  // Zero has no logarithm, so 0 stands in for it and cannot be told from the logarithm of 1.
  EXPECT_EQ(SafeLn(0), 0);
  EXPECT_DOUBLE_EQ(SafeLn(std::exp(2.0)), 2.0);
  EXPECT_EQ(SafeLog10(0), 0);
  EXPECT_DOUBLE_EQ(SafeLog10(1000), 3);
  // This is 20 times the base-10 logarithm of the ratio, taken without its sign. A zero on either
  // side gives 0.
  EXPECT_DOUBLE_EQ(Decibel(10, 1), 20);
  EXPECT_DOUBLE_EQ(Decibel(-10, 1), 20);
  EXPECT_EQ(Decibel(0, 1), 0);
  EXPECT_EQ(Decibel(1, 0), 0);
  EXPECT_DOUBLE_EQ(Pow10(3), 1000);
  EXPECT_DOUBLE_EQ(Pow10(-2), 0.01);
}

TEST(Helpers, EngineeringScale) {
  // Exponents are multiples of three, and each integer digit beyond the first takes one decimal
  // away, down to 0: 47000 with 2 decimals becomes 47 with 1. Just the low four bits of decimals
  // count, so 0x13 means 3.
  struct Case {
    double value;
    std::uint8_t decimals;
    double scaled;
    std::uint8_t scaledDecimals;
    std::int16_t exponent;
  };
  const Case cases[] = {
      {1234.5, 3, 1.2345, 3, 3}, {0.05, 3, 50, 2, -3},   {0.0000047, 2, 4.7, 2, -6},
      {47000, 2, 47, 1, 3},      {-0.5, 3, -500, 1, -3}, {7, 0x13, 7, 3, 0},
      {0, 0x25, 0, 5, 0},        {999, 1, 999, 0, 0},
  };
  for (const Case& c : cases) {
    double v = c.value;
    std::uint8_t d = c.decimals;
    // A start value that no row expects shows a call that leaves the exponent unset.
    std::int16_t e = 99;
    EXPECT_TRUE(EngineeringScale(v, d, e));
    EXPECT_NEAR(v, c.scaled, 1e-9) << c.value;
    EXPECT_EQ(d, c.scaledDecimals) << c.value;
    EXPECT_EQ(e, c.exponent) << c.value;
  }
}

}  // namespace
