// Small stateless helpers beneath the byte block, the number text, drawing and the lists.
#include "base/Kel_Helpers.h"

#include <cmath>

#include "base/Kel_Saturate.h"

// Pure functions for comparing, clamping, bit work, byte and character conversion, and scaling of
// reals. They share no state, so calls need no order. Results come back by value, except that the
// clamping, scaling and byte-storing functions write through their arguments. The bit functions
// work on unsigned copies and build their masks in two local helpers that accept any position or
// count. Conversions from real to integer go through SaturateTo.
std::int32_t MinInt(std::int32_t a, std::int32_t b) {
  return a < b ? a : b;
}
std::int32_t MaxInt(std::int32_t a, std::int32_t b) {
  return a > b ? a : b;
}
double MinReal(double a, double b) {
  return a < b ? a : b;
}
double MaxReal(double a, double b) {
  return a > b ? a : b;
}

std::int32_t SignInt(std::int32_t x) {
  return x > 0 ? 1 : (x < 0 ? -1 : 0);
}
std::int32_t SignReal(double x) {
  return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

// The difference is taken relative to a, so the order of the arguments matters: with tolerance
// 0.095, (100, 110) gives 0.1 and false, while (110, 100) gives about 0.091 and true.
bool NearlyEqual(double a, double b, double tolerance) {
  if (tolerance == 0 || a == 0 || b == 0) {
    return a == b;
  }
  return std::fabs((a - b) / a) <= tolerance;
}

bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return lo <= v && v <= hi;
}

// Mode 1 jumps to the opposite end and does not carry the excess over: 12 in 0..9 becomes 0, not
// 2. Mode 3 turns the same 12 into 10, one past the end. An unknown mode leaves v outside the
// range and still returns true.
bool ClampIndex(std::int32_t& v, std::int32_t lo, std::int32_t hi, std::uint8_t mode) {
  if (lo <= v && v <= hi) {
    return false;
  }
  const bool below = v < lo;
  switch (mode) {
    case 0:
      v = below ? lo : hi;
      break;
    case 1:
      v = below ? hi : lo;
      break;
    case 2:
      v = lo;
      break;
    case 3:
      v = below ? lo : hi + 1;
      break;
    default:
      break;
  }
  return true;
}

bool ClampShort(std::int16_t& v, std::int16_t lo, std::int16_t hi, std::uint8_t mode) {
  std::int32_t wide = v;
  const bool moved = ClampIndex(wide, lo, hi, mode);
  v = static_cast<std::int16_t>(wide);
  return moved;
}

// The result lies strictly above a value that is already a multiple: 20 gives 30, as 23 does.
std::int16_t NextMultipleOf10(std::int16_t v) {
  return static_cast<std::int16_t>((v / 10 + 1) * 10);
}

namespace {

// Bit n of a 32-bit word as an unsigned mask; 0 for a bit outside the word.
std::uint32_t BitMask(std::int32_t n) {
  // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
  return n >= 0 && n < 32 ? 1u << n : 0u;
}

// The count low bits, for any count (all 32 from 32 on).
std::uint32_t FieldMask(std::int32_t count) {
  if (count <= 0) {
    return 0;
  }
  return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1u;
}

}  // namespace

// A negative n is taken as bit 0; an n of 32 or more has an empty mask and gives false.
bool TestBit(std::int16_t n, std::int32_t v) {
  return (static_cast<std::uint32_t>(v) & BitMask(n <= 0 ? 0 : n)) != 0;
}

// Mode 0 clears, 1 sets and 2 toggles the bit; any other mode, or an n above 31, returns v as it
// was.
std::int32_t ChangeBit(std::int16_t n, std::int32_t v, std::int16_t mode) {
  const std::uint32_t bit = BitMask(n <= 0 ? 0 : n);
  std::uint32_t u = static_cast<std::uint32_t>(v);
  switch (mode) {
    case 0:
      u &= ~bit;
      break;
    case 1:
      u |= bit;
      break;
    case 2:
      u ^= bit;
      break;
    default:
      break;
  }
  return static_cast<std::int32_t>(u);
}

std::int32_t SetBit(std::int32_t flag, std::int16_t n, std::int32_t v) {
  return ChangeBit(n, v, flag != 0 ? 1 : 0);
}

// The shift carries the sign, and from 32 on its end result is given directly. A count of 0 or
// less returns the whole shifted value, sign included. Example: v = 0xDF, a = 4, count = 3 gives
// 0xD & 7 = 5.
std::int32_t GetBitField(std::int16_t a, std::int16_t count, std::int32_t v) {
  std::int32_t shifted = v;
  if (a > 0) {
    shifted = a >= 32 ? (v < 0 ? -1 : 0) : v >> a;
  }
  if (count <= 0) {
    return shifted;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(shifted) & FieldMask(count));
}

// Field bits beyond count are cut off so that they cannot spill into v. Example: field 5, a = 4,
// count = 3, v = 0xFF has mask 0x70 and gives 0x8F | 0x50 = 0xDF. With a count of 0 or less v is
// ignored and the shifted field alone comes back.
std::int32_t SetBitField(std::int32_t field, std::int16_t a, std::int16_t count, std::int32_t v) {
  const std::int32_t at = a < 0 ? 0 : a;
  const std::uint32_t f = static_cast<std::uint32_t>(field);
  const std::uint32_t shiftedField = at >= 32 ? 0u : f << at;
  if (count <= 0) {
    return static_cast<std::int32_t>(shiftedField);
  }
  const std::uint32_t mask = at >= 32 ? 0u : FieldMask(count) << at;
  const std::uint32_t u = (static_cast<std::uint32_t>(v) & ~mask) | (shiftedField & mask);
  return static_cast<std::int32_t>(u);
}

// The count is capped at 29, so the largest mask is 0x1FFFFFFF and the result is never negative.
std::int32_t LowBitMask(std::int16_t n) {
  if (n <= 0) {
    return 0;
  }
  if (n > 29) {
    n = 29;
  }
  return static_cast<std::int32_t>(FieldMask(n));
}

std::int16_t CountSetBits(std::int32_t v) {
  if (v <= 0) {
    return 0;
  }
  std::int16_t count = 0;
  // Each pass clears the lowest set bit, so the loop runs once per set bit: 12 becomes 8, then 0,
  // count 2.
  for (std::uint32_t u = static_cast<std::uint32_t>(v); u != 0; u &= u - 1) {
    ++count;
  }
  return count;
}

std::int32_t BitsNeeded(double x) {
  // Written as a negation so that NaN also ends here with 1.
  if (!(x > 1)) {
    return 1;
  }
  // The 0.1 keeps exact powers of two from landing just below a whole logarithm: 8 gives about
  // 4.02 before the conversion.
  return SaturateTo<std::int32_t>(std::log(std::fabs(x) + 0.1) / std::log(2.0) + 1);
}

bool TestBit4(std::int32_t status) {
  return (status & 0x10) != 0;
}
bool TestBit3Or4(std::int32_t status) {
  return (status & 0x18) != 0;
}
// Looks at the three bits together: 0x04 gives 1 and passes, 0x0C gives 3 and does not.
bool TestBits2To4One(std::int32_t status) {
  return ((status >> 2) & 7) == 1;
}

// Built byte by byte, so p needs no alignment and the host's byte order does not matter; four
// bytes must be readable. Bytes 01 02 00 00 give 513.
std::int32_t LoadInt32(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                          static_cast<std::uint32_t>(b[2]) << 16 |
                          static_cast<std::uint32_t>(b[3]) << 24;
  return static_cast<std::int32_t>(u);
}

std::int32_t BytesToInt32(const void* p) {
  return LoadInt32(p);
}

void StoreInt32(std::int32_t value, void* p) {
  if (p == nullptr) {
    return;
  }
  auto* b = static_cast<unsigned char*>(p);
  const std::uint32_t u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<unsigned char>(u >> (8 * i));
  }
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

unsigned char ToUpperAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// A byte that is no hex digit gives 0, the same as '0', so the caller must check validity itself.
std::int32_t HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return 0;
}

unsigned char HexDigitChar(std::int32_t v) {
  return static_cast<unsigned char>("0123456789ABCDEF"[v & 0x0F]);
}

std::int32_t NumberCharClass(unsigned char c, bool prefixes) {
  if (IsDigit(c)) {
    return 3;
  }
  switch (c) {
    case '+':
      return 1;
    case '-':
      return 2;
    case ',':
    case '.':
      return 4;
    case 'E':
    case 'e':
      return 5;
    default:
      break;
  }
  // The exponent letters have already returned above, so 'E' and 'e' are never prefixes. Case
  // matters below: 'm' is 19, giving (19 - 20) * 3 = -3, and 'M' is 22, giving 6.
  if (!prefixes) {
    return 0;
  }
  switch (c) {
    case 'f':
      return 15;
    case 'p':
      return 16;
    case 'n':
      return 17;
    case kMicroSign:
      return 18;
    case 'm':
      return 19;
    case 'k':
      return 21;
    case 'M':
      return 22;
    case 'G':
      return 23;
    case 'T':
      return 24;
    default:
      return 0;
  }
}

std::int32_t RoundToInt(double x) {
  // Out-of-range and NaN inputs saturate instead of reaching an undefined conversion.
  if (std::isnan(x)) {
    return 0;
  }
  // Half is added away from zero, so 2.5 goes to 3 and -2.5 to -3.
  return SaturateTo<std::int32_t>(x > 0 ? x + 0.5 : (x < 0 ? x - 0.5 : 0.0));
}

// Only zero is replaced; a negative x still gives the library's NaN.
double SafeLn(double x) {
  return x == 0 ? 0.0 : std::log(x);
}
double SafeLog10(double x) {
  return x == 0 ? 0.0 : std::log10(x);
}

// The signs of a and b are dropped. A zero on either side gives 0 dB, the same as equal amounts.
double Decibel(double a, double b) {
  if (a == 0 || b == 0) {
    return 0.0;
  }
  return 20.0 * std::log(std::fabs(a / b)) / std::log(10.0);
}

double Pow10(double x) {
  return std::pow(10.0, x);
}

bool EngineeringScale(double& value, std::uint8_t& decimals, std::int16_t& exponent) {
  decimals &= 0x0F;
  exponent = 0;
  if (value == 0 || !std::isfinite(value)) {
    return true;
  }
  const double a = std::fabs(value);
  std::int32_t g = static_cast<std::int32_t>(std::log10(a));
  std::int32_t step = g / 3;
  // The conversion cut the negative logarithm towards zero, so both values move down by one: 0.05
  // has -1.3, cut to -1, and g becomes -2 and step -1.
  if (a < 1) {
    --g;
    --step;
  }
  for (std::int32_t i = 0; i < step; ++i) {
    value *= 0.001;
  }
  for (std::int32_t i = 0; i < -step; ++i) {
    value *= 1000.0;
  }
  exponent = static_cast<std::int16_t>(3 * step);
  // r is the number of integer digits beyond the first. Example: 12345 with 3 decimals has g = 4
  // and step = 1, becomes 12.345 with exponent 3, and r = 1 leaves 2 decimals.
  const std::int32_t r = g - 3 * step;
  if (r > 0) {
    decimals = static_cast<std::uint8_t>(decimals > r ? decimals - r : 0);
  }
  return true;
}
