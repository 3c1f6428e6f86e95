// Number and date text of the byte block: integer and real readers with unit prefixes, the
// integer writers, the eight real notations, dates, times and aligned fields.
//
// Reals are written from their exact decimal value, not by repeated scaling in floating
// point, so the text is the same on every compiler and floating-point unit. Digits are cut
// after adding a small guard below the last digit written (1e-10 of the leading digit, or
// less where that would reach the written digits), so a value read back from its text
// writes the same text again.
#include "base/Kel_BLC.h"

#include "base/Kel_Helpers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A non-negative decimal number 0.d[0]d[1]... x 10^point; no digits means 0.
struct Decimal {
  static constexpr int kMax = 800;
  char d[kMax];
  int n = 0;
  int point = 0;

  bool IsZero() const { return n == 0; }
  // Power of ten of the leading digit.
  int Lead() const { return point - 1; }
  int DigitAt(int power) const {
    const int i = point - 1 - power;
    return i >= 0 && i < n ? d[i] - '0' : 0;
  }
  void StripTrailingZeros() {
    while (n > 0 && d[n - 1] == '0') {
      --n;
    }
    if (n == 0) {
      point = 0;
    }
  }
};

// The exact decimal value of a finite a >= 0 (a double has at most 767 significant digits).
void ToDecimal(double a, Decimal& out) {
  out.n = 0;
  out.point = 0;
  if (!(a > 0)) {
    return;
  }
  // Enough digits for the exact expansion: a 53-bit mantissa times 5^j for j bits after the
  // binary point, or the integer's digits; a precision beyond them only adds zeros.
  int binaryExponent = 0;
  std::frexp(a, &binaryExponent);
  const int fractionBits = 53 - binaryExponent;
  int precision =
      fractionBits > 0 ? 19 + (fractionBits * 7 + 9) / 10 : (binaryExponent * 31 + 99) / 100 + 2;
  if (precision > 780) {
    precision = 780;
  }
  char text[Decimal::kMax + 16];
  const auto r =
      std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, precision);
  const char* p = text;
  out.d[out.n++] = *p++;
  if (*p == '.') {
    ++p;
  }
  while (p < r.ptr && *p != 'e' && out.n < Decimal::kMax) {
    out.d[out.n++] = *p++;
  }
  while (p < r.ptr && *p != 'e') {
    ++p;
  }
  int exponent = 0;
  if (p < r.ptr) {
    std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exponent);
  }
  out.point = exponent + 1;
  out.StripTrailingZeros();
}

// value + g * 10^q, cut after the digit of power p (p > q, g a digit 1 to 9).
void GuardCut(const Decimal& v, int q, int g, int p, Decimal& out) {
  out.n = 0;
  out.point = 0;
  // Below 10^q the sum stays below 10^(q+1) <= 10^p, so nothing is left after the cut.
  if (v.IsZero() || v.Lead() < q) {
    return;
  }
  int count = v.point - q;  // digits from the leading one down to power q
  if (count > Decimal::kMax - 1) {
    count = Decimal::kMax - 1;
  }
  for (int i = 0; i < count; ++i) {
    out.d[i] = i < v.n ? v.d[i] : '0';
  }
  out.point = v.point;
  int carry = g;
  for (int i = count - 1; i >= 0 && carry != 0; --i) {
    const int digit = out.d[i] - '0' + carry;
    out.d[i] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  if (carry != 0) {
    std::memmove(out.d + 1, out.d, static_cast<std::size_t>(count));
    out.d[0] = static_cast<char>('0' + carry);
    ++count;
    ++out.point;
  }
  int keep = out.point - p;
  if (keep > count) {
    keep = count;
  }
  out.n = keep > 0 ? keep : 0;
  out.StripTrailingZeros();
}

// The double nearest to 10^k, from one exact conversion per power (0 or infinity outside
// the range of doubles).
double PowerOfTen(int k) {
  static const std::array<double, 701> table = [] {
    std::array<double, 701> t{};
    for (int i = 0; i <= 700; ++i) {
      char text[16] = "1e";
      const auto r = std::to_chars(text + 2, text + sizeof text, i - 350);
      double v = 0;
      const auto parsed = std::from_chars(text, r.ptr, v);
      t[static_cast<std::size_t>(i)] =
          parsed.ec == std::errc() ? v : (i < 350 ? 0.0 : std::numeric_limits<double>::infinity());
    }
    return t;
  }();
  if (k < -350) {
    return 0.0;
  }
  if (k > 350) {
    return std::numeric_limits<double>::infinity();
  }
  return table[static_cast<std::size_t>(k + 350)];
}

// The double that digits t, times 10^shift, read back as (infinity beyond the largest).
double ReadBack(const Decimal& t, int shift) {
  if (t.IsZero()) {
    return 0.0;
  }
  char text[Decimal::kMax + 24];
  int n = 0;
  text[n++] = '0';
  text[n++] = '.';
  for (int i = 0; i < t.n; ++i) {
    text[n++] = t.d[i];
  }
  text[n++] = 'e';
  const int exponent = t.point + shift;
  const auto r = std::to_chars(text + n, text + sizeof text, exponent);
  double back = 0;
  const auto parsed = std::from_chars(text, r.ptr, back);
  if (parsed.ec == std::errc::result_out_of_range) {
    return exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return back;
}

// t plus one unit of power p (t holds no digit below p).
void AddUnit(Decimal& t, int p) {
  if (t.IsZero()) {
    t.d[0] = '1';
    t.n = 1;
    t.point = p + 1;
    return;
  }
  int count = t.point - p;
  if (count < 1 || count > Decimal::kMax - 1) {
    return;
  }
  for (int i = t.n; i < count; ++i) {
    t.d[i] = '0';
  }
  t.n = count;
  int carry = 1;
  for (int i = count - 1; i >= 0 && carry != 0; --i) {
    const int digit = t.d[i] - '0' + carry;
    t.d[i] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  if (carry != 0) {
    std::memmove(t.d + 1, t.d, static_cast<std::size_t>(t.n));
    t.d[0] = '1';
    ++t.n;
    ++t.point;
  }
  t.StripTrailingZeros();
}

// Cuts v = a * 10^-shift after the digit of power cutPow. The guard is the notation's own
// 1e-10 of the leading digit when that lies below the last digit written. Where it would
// reach the written digits the guard is four units in the last place of a instead (at
// most half a unit of the last digit): enough to cover the double's own error, so the
// digits stay cut and a value read back from them cuts the same. Where the double is
// coarser than the guard (subnormal values, the last of fifteen decimals), a value that is
// the one the next text up reads back as is written as that text. A guard never lifts the
// text beyond the largest double.
void CutWithGuard(const Decimal& v, int guardPow, int cutPow, double a, int shift, Decimal& out) {
  int power = guardPow;
  int digit = 1;
  double spacing = std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
  if (!std::isfinite(spacing)) {  // the largest double: the spacing below it
    spacing = a - std::nextafter(a, 0.0);
  }
  if (guardPow >= cutPow) {
    power = cutPow - 1;
    digit = 5;
    const double g = 4 * spacing;
    if (std::isfinite(a) && a > 0 && std::isfinite(g) && g > 0) {
      int k = static_cast<int>(std::floor(std::log10(g)));
      if (PowerOfTen(k) > g) {
        --k;
      }
      if (PowerOfTen(k + 1) <= g) {
        ++k;
      }
      const double ratio = PowerOfTen(k) > 0 ? g / PowerOfTen(k) : 10.0;
      int d = ratio < 10 ? static_cast<int>(std::ceil(ratio)) : 10;
      if (d >= 10) {
        ++k;
        d = 1;
      }
      const int q = k - shift;
      if (q < cutPow - 1 || (q == cutPow - 1 && d < 5)) {
        power = q;
        digit = d < 1 ? 1 : d;
      }
    }
  }
  GuardCut(v, power, digit, cutPow, out);
  if (!std::isfinite(a) || !(a > 0)) {
    return;
  }
  // Only texts of the top binade can read back beyond the largest double.
  if (a > std::numeric_limits<double>::max() / 2 && !std::isfinite(ReadBack(out, shift))) {
    GuardCut(v, cutPow - 1, 0, cutPow, out);
    return;
  }
  if (2 * digit * PowerOfTen(power + shift) < spacing && ReadBack(out, shift) != a) {
    Decimal up = out;
    AddUnit(up, cutPow);
    if (ReadBack(up, shift) == a) {
      out = up;
    }
  }
}

// Power of ten of the leading digit as the notations use it: a value within 1e-10 of the
// leading digit below the next power counts as that power, as the guard carries it there.
int LeadPower(const Decimal& v) {
  if (v.n < 11) {
    return v.Lead();
  }
  for (int i = 0; i < 11; ++i) {
    if (v.d[i] != '9') {
      return v.Lead();
    }
  }
  return v.Lead() + 1;
}

// Text is built in a local buffer and written at the position in one step.
struct NumberText {
  unsigned char b[1200];
  std::int32_t n = 0;
  void Put(unsigned char c) {
    if (n < static_cast<std::int32_t>(sizeof b)) {
      b[n++] = c;
    }
  }
  void Put(const char* s) {
    while (*s != 0) {
      Put(static_cast<unsigned char>(*s++));
    }
  }
  void Fill(unsigned char c, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
      Put(c);
    }
  }
  void Int(std::int64_t v) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    for (const char* p = digits; p < r.ptr; ++p) {
      Put(static_cast<unsigned char>(*p));
    }
  }
};

// Fixed notation of an already cut value: blanks to the width, sign, integer digits, point
// and decimals.
void FixedText(bool negative, const Decimal& t, std::int32_t width, std::int32_t decimals,
               NumberText& out) {
  const int top = t.IsZero() || t.Lead() < 0 ? 0 : t.Lead();
  const std::int32_t length = (top + 1) + (decimals > 0 ? 1 + decimals : 0) + (negative ? 1 : 0);
  if (width > length) {
    out.Fill(' ', width - length);
  }
  if (negative) {
    out.Put('-');
  }
  for (int power = top; power >= 0; --power) {
    out.Put(static_cast<unsigned char>('0' + t.DigitAt(power)));
  }
  if (decimals > 0) {
    out.Put('.');
    for (int power = -1; power >= -decimals; --power) {
      out.Put(static_cast<unsigned char>('0' + t.DigitAt(power)));
    }
  }
}

// Fixed notation of a decimal value; the guard sits 10 digits below the first integer digit.
void FixedOfDecimal(bool negative, const Decimal& v, double a, int shift, std::int32_t width,
                    std::int32_t decimals, int integerTop, NumberText& out) {
  Decimal t;
  CutWithGuard(v, (integerTop > 0 ? integerTop : 0) - 10, -decimals, a, shift, t);
  FixedText(negative, t, width, decimals, out);
}

bool NonFinite(double value, std::int32_t width, NumberText& out) {
  if (std::isfinite(value)) {
    return false;
  }
  const char* word = std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
  const std::int32_t length = static_cast<std::int32_t>(std::strlen(word));
  if (width > length) {
    out.Fill(' ', width - length);
  }
  out.Put(word);
  return true;
}

void Terminator(unsigned char terminator, NumberText& out) {
  if (terminator != 0) {
    out.Put(terminator);
  }
}

// Decimal exponent and mantissa in [1, 10) of a non-zero value, cut after the given
// decimals; a mantissa that the guard did not lift to 1 keeps its own leading digit.
int ScientificCut(const Decimal& v, double a, std::int32_t decimals, Decimal& t) {
  int e = LeadPower(v);
  for (int attempt = 0; attempt < 2; ++attempt) {
    Decimal m = v;
    m.point -= e;
    CutWithGuard(m, -10, -decimals, a, e, t);
    if (!t.IsZero() && t.Lead() >= 1) {  // carried to 10: one step up
      ++e;
      t.point -= 1;
    }
    if (t.IsZero() || t.Lead() >= 0) {
      break;
    }
    e = v.Lead();
  }
  return e;
}

// Floor division by 3, for the engineering step.
int FloorDiv3(int x) {
  return x >= 0 ? x / 3 : -((-x + 2) / 3);
}

// Engineering mantissa in [1, 1000) with the exponent a multiple of 3; the decimals lose
// the mantissa's extra integer digits, so the digit count stays decimals + 1. A value that
// the guard does not carry to the next power keeps its own leading digit.
void WriteEngineeringMantissa(double value, std::int32_t decimals, NumberText& out, int& exponent) {
  exponent = 0;
  Decimal v;
  ToDecimal(std::fabs(value), v);
  if (v.IsZero()) {
    FixedText(false, v, 1, decimals, out);
    return;
  }
  // At the lead power, the step, the mantissa's integer top r, the decimals and the cut.
  struct Cut {
    int step, r;
    std::int32_t places;
    Decimal t;
  };
  auto cutAt = [&](int lead, Cut& c) {
    c.step = FloorDiv3(lead);
    c.r = lead - 3 * c.step;
    c.places = decimals > c.r ? decimals - c.r : 0;
    Decimal m = v;
    m.point -= 3 * c.step;
    CutWithGuard(m, c.r - 10, -c.places, std::fabs(value), 3 * c.step, c.t);
  };
  // A value the guard does not carry to the next power keeps its own leading digit; one it
  // carries beyond takes the next.
  int lead = LeadPower(v);
  Cut c;
  cutAt(lead, c);
  const bool under = c.t.IsZero() || c.t.Lead() < c.r;
  const bool over = !c.t.IsZero() && c.t.Lead() > c.r;
  if ((under && lead != v.Lead()) || over) {
    const int other = under ? v.Lead() : lead + 1;
    Cut d;
    cutAt(other, d);
    if (!d.t.IsZero() && d.t.Lead() == d.r) {
      c = d;
    }
  }
  exponent = 3 * c.step;
  FixedText(std::signbit(value), c.t, 1, c.places, out);
}

void PutExponent(int exponent, NumberText& out) {
  out.Put('E');
  if (exponent > 0) {
    out.Put('+');
  }
  out.Int(exponent);
}

// Fixed notation without its terminator.
void FixedNotationText(double value, std::int32_t width, std::int32_t decimals, NumberText& out) {
  if (NonFinite(value, width, out)) {
    return;
  }
  const double a = std::fabs(value);
  Decimal v;
  ToDecimal(a, v);
  const int top = v.IsZero() || a < 1 ? 0 : LeadPower(v);
  FixedOfDecimal(std::signbit(value), v, a, 0, width, decimals, top, out);
}

// Significant notation without its terminator: digits decimals for a leading digit of
// power 0, fewer above and more below (at most width - 2), in fixed notation.
void SignificantText(double value, std::int32_t width, std::int32_t digits, NumberText& out) {
  const std::int32_t w = width & 0x1F;
  std::int32_t decimals = digits;
  if (value != 0 && std::isfinite(value)) {
    Decimal v;
    ToDecimal(std::fabs(value), v);
    const double a = std::fabs(value);
    auto placesFor = [&](int e) {
      std::int32_t places = digits;
      if (e > 0) {
        places = digits > e ? digits - e : 0;
      } else if (e < 0) {
        places = digits - e;
        if (places > w - 2) {
          places = w - 2;
        }
      }
      // The fixed writer takes 0 to 15 decimals.
      return places < 0 ? 0 : (places > 15 ? 15 : places);
    };
    // The digits as the fixed writer cuts them, and the power of their leading digit: a value
    // that the guard does not carry to the next power keeps its own, one that it carries
    // takes the next.
    const int top = a < 1 ? 0 : LeadPower(v);
    auto cutAt = [&](int e, Decimal& t) {
      const std::int32_t places = placesFor(e);
      CutWithGuard(v, top - 10, -places, a, 0, t);
      return places;
    };
    int e = LeadPower(v);
    Decimal t;
    decimals = cutAt(e, t);
    const bool under = !t.IsZero() && t.Lead() < e && e != v.Lead();
    const bool over = !t.IsZero() && t.Lead() > e;
    if (under || over) {
      const int other = under ? v.Lead() : e + 1;
      Decimal u;
      const std::int32_t places = cutAt(other, u);
      // Where the two disagree (the cut of one power carries, of the next one does not),
      // the digits of the higher power stand: they read back to a value that cuts alike.
      if (over || u.IsZero() || u.Lead() == other) {
        decimals = places;
        t = u;
      }
    }
    // A value that shows no digit but zeros is written as zero is, so it reads back the same.
    if (t.IsZero()) {
      decimals = digits;
    }
  }
  FixedNotationText(value, w, decimals, out);
}

// Scientific notation without its terminator.
void ScientificText(double value, std::int32_t width, std::int32_t decimals, NumberText& out) {
  if (NonFinite(value, width, out)) {
    return;
  }
  Decimal v;
  ToDecimal(std::fabs(value), v);
  Decimal t;
  const int e = v.IsZero() ? 0 : ScientificCut(v, std::fabs(value), decimals, t);
  FixedText(std::signbit(value), t, width > 4 ? width - 4 : 0, decimals, out);
  out.Put('E');
  out.Put(e >= 0 ? '+' : '-');
  const int magnitude = e < 0 ? -e : e;
  if (magnitude < 10) {
    out.Put('0');
  }
  out.Int(magnitude);
}

// General notation without its terminator.
void GeneralText(double value, std::int32_t decimals, NumberText& out) {
  if (NonFinite(value, 0, out)) {
    return;
  }
  Decimal v;
  ToDecimal(std::fabs(value), v);
  if (v.IsZero()) {
    out.Put('0');
    return;
  }
  if (value < 0) {
    out.Put('-');
  }
  Decimal t;
  const int e = ScientificCut(v, std::fabs(value), decimals, t);
  out.Put(static_cast<unsigned char>('0' + t.DigitAt(0)));
  if (decimals > 0) {
    out.Put('.');
    out.Put(static_cast<unsigned char>('0' + t.DigitAt(-1)));
    // Zeros are held back until a non-zero digit follows, so trailing zeros go.
    std::int32_t held = 0;
    for (int power = -2; power >= -decimals; --power) {
      const int digit = t.DigitAt(power);
      if (digit == 0) {
        ++held;
      } else {
        out.Fill('0', held);
        held = 0;
        out.Put(static_cast<unsigned char>('0' + digit));
      }
    }
  }
  if (e != 0) {
    PutExponent(e, out);
  }
}

// Engineering notation, or with a unit prefix where one stands for the exponent, without
// the terminator.
void EngineeringText(double value, std::int32_t decimals, bool prefixed, NumberText& out) {
  if (NonFinite(value, 0, out)) {
    return;
  }
  int exponent = 0;
  WriteEngineeringMantissa(value, decimals, out, exponent);
  static constexpr unsigned char kPrefixes[] = {'f', 'p', 'n', kMicroSign, 'm',
                                                0,   'k', 'M', 'G',        'T'};
  const int index = exponent / 3 + 5;
  if (prefixed && exponent % 3 == 0 && index >= 0 && index < 10) {
    if (kPrefixes[index] != 0) {
      out.Put(kPrefixes[index]);
    }
  } else if (exponent != 0) {
    PutExponent(exponent, out);
  }
}

// Writes the value's text by `write`. Where the text shows digits down to the double's own
// error (ten decimals and more) or beyond its precision (subnormal values), the text read
// back can be a value that writes another text: the text is then followed until one reads
// back as a value that writes it again.
template <typename Write>
void StableText(double value, std::int32_t decimals, NumberText& out, Write write) {
  write(value, out);
  if (!std::isfinite(value) || value == 0 ||
      (decimals < 10 && !(std::fabs(value) < std::numeric_limits<double>::min()))) {
    return;
  }
  for (int step = 0; step < 4; ++step) {
    Kel_BLC_STR text(out.n + 1);
    for (std::int32_t i = 0; i < out.n; ++i) {
      text.PutChar(out.b[i]);
    }
    text.SetPos(0);
    NumberText again;
    write(text.ReadReal(), again);
    if (again.n == out.n && std::memcmp(again.b, out.b, static_cast<std::size_t>(out.n)) == 0) {
      return;
    }
    out = again;
  }
}

}  // namespace

// Reading.

namespace {

// The number readers run over every record line read: the scan works on locals, so that
// the position stays in a register, and stays inline.
constexpr bool Digit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// The next number at or after pos: every byte that is not a digit is passed over, and the
// number is negative when '-' stands just before its first digit. pos ends after it.
inline bool ScanInt(const unsigned char* p, std::int32_t length, std::int32_t& pos,
                    std::int32_t& value) {
  std::int32_t at = pos;
  while (at < length && !Digit(p[at])) {
    ++at;
  }
  pos = at;
  value = 0;
  if (at >= length) {
    return false;
  }
  const bool negative = at > 0 && p[at - 1] == '-';
  // Values beyond 32 bits saturate instead of wrapping.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
  std::uint64_t v = 0;
  for (; at < length; ++at) {
    const auto digit = static_cast<std::uint32_t>(p[at] - '0');
    if (digit > 9) {
      break;
    }
    v = v * 10 + digit;
    v = v > kLimit ? kLimit : v;
  }
  pos = at;
  const std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  value = static_cast<std::int32_t>(signedValue > std::numeric_limits<std::int32_t>::max()
                                        ? std::numeric_limits<std::int32_t>::max()
                                        : signedValue);
  return true;
}

}  // namespace

bool Kel_BLC::TryReadInt(std::int32_t& value) {
  return ScanInt(m_buf, m_len, m_pos, value);
}

std::int32_t Kel_BLC::ReadInts(std::int32_t* values, std::int32_t n) {
  const unsigned char* p = m_buf;
  const std::int32_t length = m_len;
  std::int32_t found = 0;
  std::int32_t pos = m_pos;
  for (std::int32_t i = 0; i < n; ++i) {
    found += ScanInt(p, length, pos, values[i]) ? 1 : 0;
  }
  m_pos = pos;
  return found;
}

std::int32_t Kel_BLC::ReadInt() {
  std::int32_t value = 0;
  return TryReadInt(value) ? value : 0;
}

bool Kel_BLC::TryReadUInt(std::uint32_t& value) {
  value = 0;
  while (m_pos < m_len && !Digit(m_buf[m_pos])) {
    ++m_pos;
  }
  if (m_pos >= m_len) {
    return false;
  }
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t v = 0;
  while (m_pos < m_len && Digit(m_buf[m_pos])) {
    v = v * 10 + static_cast<std::uint64_t>(m_buf[m_pos] - '0');
    if (v > kLimit) {
      v = kLimit;
    }
    ++m_pos;
  }
  value = static_cast<std::uint32_t>(v);
  return true;
}

std::uint32_t Kel_BLC::ReadUInt() {
  std::uint32_t value = 0;
  return TryReadUInt(value) ? value : 0;
}

double Kel_BLC::ReadReal() {
  while (m_pos < m_len && NumberCharClass(m_buf[m_pos], false) == 0) {
    ++m_pos;
  }
  // The mantissa's digits are collected as text and converted once, exactly.
  char digits[400];
  std::int32_t count = 0;
  std::int64_t decimals = 0;
  std::int64_t dropped = 0;  // integer digits beyond the collected ones
  std::int64_t exponent = 0;
  int sign = 1;
  int exponentSign = 1;
  int state = 0;
  constexpr std::int64_t kExponentLimit = 100000;
  // Leading zeros are not collected; a digit beyond the collected ones still counts as an
  // integer place, and one after the point is dropped.
  auto addDigit = [&](unsigned char c, bool fraction) {
    if (count == 0 && c == '0') {
      if (fraction) {
        ++decimals;
      }
    } else if (count < static_cast<std::int32_t>(sizeof digits)) {
      digits[count++] = static_cast<char>(c);
      if (fraction) {
        ++decimals;
      }
    } else if (!fraction) {
      ++dropped;
    }
  };
  bool done = false;
  while (!done && m_pos < m_len) {
    const unsigned char c = m_buf[m_pos];
    const std::int32_t cls = NumberCharClass(c, true);
    switch (cls) {
      case 1:
      case 2:
        if (state == 0) {
          if (cls == 2) {
            sign = -1;
          }
          state = 1;
        } else if (state == 3) {
          if (cls == 2) {
            exponentSign = -1;
          }
          state = 4;
        } else {
          done = true;
        }
        break;
      case 3:
        if (state <= 2) {
          addDigit(c, state == 2);
          if (state == 0) {
            state = 1;
          }
        } else {
          exponent = exponent * 10 + (c - '0');
          if (exponent > kExponentLimit) {
            exponent = kExponentLimit;
          }
          state = 4;
        }
        break;
      case 4:
        if (state <= 1) {
          state = 2;
        } else {
          done = true;
        }
        break;
      case 5:
        if (state == 0) {
          count = 0;
          digits[count++] = '1';
          state = 3;
        } else if (state <= 2) {
          state = 3;
        } else {
          done = true;
        }
        break;
      case 0:
        done = true;
        break;
      default:
        // A unit prefix letter replaces any exponent read before it and ends the number.
        exponentSign = cls < 20 ? -1 : 1;
        exponent = cls < 20 ? (20 - cls) * 3 : (cls - 20) * 3;
        ++m_pos;
        done = true;
        continue;
    }
    if (!done) {
      ++m_pos;
    }
  }
  if (count == 0) {
    return sign * 0.0;
  }
  const std::int64_t power = exponentSign * exponent - decimals + dropped;
  char text[460];
  std::memcpy(text, digits, static_cast<std::size_t>(count));
  std::int32_t length = count;
  text[length++] = 'e';
  const auto r = std::to_chars(text + length, text + sizeof text, power);
  double value = 0;
  const auto parsed = std::from_chars(text, r.ptr, value, std::chars_format::scientific);
  if (parsed.ec == std::errc::result_out_of_range) {
    value = power + count > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return sign * value;
}

std::uint32_t Kel_BLC::ReadHexAt(std::int32_t pos, std::int32_t n) {
  if (!SetPos(pos)) {
    m_pos = 0;
  }
  if (n <= 0) {
    n = m_len - m_pos;
  }
  std::uint32_t value = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    unsigned char c = 0;
    GetChar(c);
    value = value * 16 + static_cast<std::uint32_t>(HexDigitValue(c));
  }
  return value;
}

// Integers and bytes.

namespace {

void IntText(std::uint64_t magnitude, bool negative, std::int32_t width, unsigned char pad,
             NumberText& out) {
  if (static_cast<signed char>(pad) < 0x20) {
    pad = ' ';
  }
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, magnitude);
  const std::int32_t length = static_cast<std::int32_t>(r.ptr - digits) + (negative ? 1 : 0);
  if (width > length) {
    out.Fill(pad, width - length);
  }
  if (negative) {
    out.Put('-');
  }
  for (const char* p = digits; p < r.ptr; ++p) {
    out.Put(static_cast<unsigned char>(*p));
  }
}

}  // namespace

bool Kel_BLC::AppendIntPad(std::int32_t value, std::int32_t width, unsigned char terminator,
                           unsigned char pad) {
  NumberText out;
  // The magnitude in 64 bits, so the most negative value has one too.
  const std::int64_t v = value;
  IntText(static_cast<std::uint64_t>(v < 0 ? -v : v), v < 0, width, pad, out);
  Terminator(terminator, out);
  PutBytes(out.b, out.n);
  return true;
}

bool Kel_BLC::AppendInt(std::int32_t value, std::int32_t width, unsigned char terminator) {
  return AppendIntPad(value, width, terminator, ' ');
}

bool Kel_BLC::AppendUInt(std::uint32_t value, std::int32_t width, unsigned char terminator,
                         unsigned char pad) {
  NumberText out;
  IntText(value, false, width, pad, out);
  Terminator(terminator, out);
  PutBytes(out.b, out.n);
  return true;
}

bool Kel_BLC::Append2Digits(unsigned char byte, std::int32_t mode) {
  const int v = byte % 100;
  NumberText out;
  if (mode > 1 || v / 10 != 0) {
    out.Put(static_cast<unsigned char>('0' + v / 10));
  }
  out.Put(static_cast<unsigned char>('0' + v % 10));
  return PutBytes(out.b, out.n);
}

bool Kel_BLC::AppendHexByte(unsigned char byte, std::int32_t mode) {
  NumberText out;
  const unsigned char high = HexDigitChar(byte >> 4);
  if (mode > 1 || high > '0') {
    out.Put(high);
  }
  out.Put(HexDigitChar(byte));
  return PutBytes(out.b, out.n);
}

// Reals.

bool Kel_BLC::AppendReal(double value, std::int32_t width, std::int32_t decimals, std::int32_t code,
                         unsigned char terminator) {
  switch (code & 7) {
    case 0:
      return AppendFixed(value, width, decimals, terminator);
    case 2:
      return AppendGeneral(value, decimals, terminator);
    case 3:
      return AppendSignificant(value, width, decimals, terminator);
    case 4:
      return AppendEngineering(value, decimals, terminator);
    case 5:
      return AppendPrefixed(value, decimals, terminator);
    default:
      return AppendScientific(value, width, decimals, terminator);
  }
}

bool Kel_BLC::AppendFixed(double value, std::int32_t width, std::int32_t decimals,
                          unsigned char terminator) {
  width &= 0x1F;
  decimals &= 0x0F;
  NumberText out;
  StableText(value, decimals, out,
             [&](double v, NumberText& text) { FixedNotationText(v, width, decimals, text); });
  Terminator(terminator, out);
  return PutBytes(out.b, out.n);
}

bool Kel_BLC::AppendScientific(double value, std::int32_t width, std::int32_t decimals,
                               unsigned char terminator) {
  width &= 0x1F;
  decimals &= 0x0F;
  NumberText out;
  StableText(value, decimals, out,
             [&](double v, NumberText& text) { ScientificText(v, width, decimals, text); });
  Terminator(terminator, out);
  return PutBytes(out.b, out.n);
}

bool Kel_BLC::AppendGeneral(double value, std::int32_t decimals, unsigned char terminator) {
  decimals &= 0x0F;
  NumberText out;
  StableText(value, decimals, out,
             [&](double v, NumberText& text) { GeneralText(v, decimals, text); });
  Terminator(terminator, out);
  return PutBytes(out.b, out.n);
}

bool Kel_BLC::AppendSignificant(double value, std::int32_t width, std::int32_t digits,
                                unsigned char terminator) {
  digits &= 0x0F;
  NumberText out;
  StableText(value, digits, out,
             [&](double v, NumberText& text) { SignificantText(v, width, digits, text); });
  Terminator(terminator, out);
  return PutBytes(out.b, out.n);
}

bool Kel_BLC::AppendEngineering(double value, std::int32_t decimals, unsigned char terminator) {
  decimals &= 0x0F;
  NumberText out;
  StableText(value, decimals, out,
             [&](double v, NumberText& text) { EngineeringText(v, decimals, false, text); });
  Terminator(terminator, out);
  return PutBytes(out.b, out.n);
}

bool Kel_BLC::AppendPrefixed(double value, std::int32_t decimals, unsigned char terminator) {
  decimals &= 0x0F;
  NumberText out;
  StableText(value, decimals, out,
             [&](double v, NumberText& text) { EngineeringText(v, decimals, true, text); });
  Terminator(terminator, out);
  return PutBytes(out.b, out.n);
}

// Dates and times.

bool Kel_BLC::AppendDateTime(const SYSTEMTIME* time, unsigned char terminator) {
  if (time == nullptr) {
    return false;
  }
  AppendDate(time, ' ', true);
  return AppendTime(time, terminator);
}

bool Kel_BLC::AppendNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return AppendDateTime(&now, 0);
}

bool Kel_BLC::AppendDate(const SYSTEMTIME* time, unsigned char terminator, bool twoDigitYear) {
  if (time == nullptr) {
    return false;
  }
  Reserve(10);
  AppendIntPad(time->wDay, 2, '.', '0');
  AppendIntPad(time->wMonth, 2, '.', '0');
  if (twoDigitYear) {
    return AppendIntPad(time->wYear % 100, 2, terminator, '0');
  }
  return AppendIntPad(time->wYear, 4, terminator, '0');
}

bool Kel_BLC::AppendToday(bool twoDigitYear) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return AppendDate(&now, 0, twoDigitYear);
}

bool Kel_BLC::AppendTime(const SYSTEMTIME* time, unsigned char terminator) {
  if (time == nullptr) {
    return false;
  }
  Reserve(8);
  AppendIntPad(time->wHour, 2, ':', '0');
  AppendIntPad(time->wMinute, 2, ':', '0');
  return AppendIntPad(time->wSecond, 2, terminator, '0');
}

bool Kel_BLC::AppendTimeNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return AppendTime(&now, 0);
}

// Aligned writing.

bool Kel_BLC::AppendField(const Kel_BLC* other, std::int32_t width, unsigned char terminator,
                          bool right) {
  const std::int32_t start = m_pos;
  if (width > 0) {
    PutChars(' ', width);
  }
  if (other != nullptr && width > 0 && m_pos - start == width) {
    const std::int32_t n = other->m_len < width ? other->m_len : width;
    if (n > 0) {
      std::memmove(m_buf + start + (right ? width - n : 0), other->m_buf,
                   static_cast<std::size_t>(n));
    }
  }
  if (terminator != 0) {
    PutBytes(&terminator, 1);
  }
  return true;
}

bool Kel_BLC::AppendRightAligned(const Kel_BLC* other, std::int32_t width,
                                 unsigned char terminator) {
  return AppendField(other, width, terminator, true);
}

bool Kel_BLC::AppendLeftAligned(const Kel_BLC* other, std::int32_t width,
                                unsigned char terminator) {
  return AppendField(other, width, terminator, false);
}

bool Kel_BLC::AlignTo(std::int32_t n, bool right) {
  if (n < 0) {
    n = 0;
  }
  if (m_cap < n + 1 && !Resize(n + 1)) {
    return false;
  }
  if (m_len > n) {
    SetLen(n);
    if (m_pos > m_len) {
      m_pos = m_len;
    }
    return false;
  }
  if (m_len < n && m_buf != nullptr) {
    const std::int32_t blanks = n - m_len;
    if (right) {
      std::memmove(m_buf + blanks, m_buf, static_cast<std::size_t>(m_len));
      std::memset(m_buf, ' ', static_cast<std::size_t>(blanks));
    } else {
      std::memset(m_buf + m_len, ' ', static_cast<std::size_t>(blanks));
    }
    m_len = n;
    Seal();
  }
  return true;
}

bool Kel_BLC::AlignRight(std::int32_t n) {
  return AlignTo(n, true);
}

bool Kel_BLC::AlignLeft(std::int32_t n) {
  return AlignTo(n, false);
}

// Fixed-width fields of a line.

std::int32_t Kel_BLC::GetIntField(std::int32_t pos, std::int32_t width) {
  Kel_BLC_STR field;
  ExtractField(&field, pos, width);
  field.SetPos(0);
  return field.ReadInt();
}

std::uint32_t Kel_BLC::GetUIntField(std::int32_t pos, std::int32_t width) {
  Kel_BLC_STR field;
  ExtractField(&field, pos, width);
  field.SetPos(0);
  return field.ReadUInt();
}

double Kel_BLC::GetRealField(std::int32_t pos, std::int32_t width) {
  Kel_BLC_STR field;
  ExtractField(&field, pos, width);
  field.SetPos(0);
  return field.ReadReal();
}

void Kel_BLC::ExtractFieldTrimmed(Kel_BLC* other, std::int32_t pos, std::int32_t width) {
  if (other == nullptr) {
    return;
  }
  ExtractField(other, pos, width);
  other->TrimRight();
}

void Kel_BLC::PutIntField(std::int32_t value, std::int32_t pos, std::int32_t width) {
  Kel_BLC_STR field(width);
  field.AppendInt(value, width, 0);
  PutAtColumn(&field, pos, width);
}

void Kel_BLC::PutUIntField(std::uint32_t value, std::int32_t pos, std::int32_t width) {
  Kel_BLC_STR field(width);
  field.AppendUInt(value, width, 0, ' ');
  PutAtColumn(&field, pos, width);
}

void Kel_BLC::PutRealField(double value, std::int32_t pos, std::int32_t width,
                           std::int32_t decimals, std::int32_t code) {
  Kel_BLC_STR field(width);
  field.AppendReal(value, width, decimals, code, 0);
  PutAtColumn(&field, pos, width);
}

void Kel_BLC::PutFixedField(double value, std::int32_t pos, std::int32_t width,
                            std::int32_t decimals) {
  Kel_BLC_STR field(width);
  field.AppendFixed(value, width, decimals, 0);
  PutAtColumn(&field, pos, width);
}

bool Kel_BLC::AppendRange(double a, double b, const Kel_BLC* unit, std::int32_t width,
                          std::int32_t decimals, std::int32_t code) {
  for (int i = 0; i < 2; ++i) {
    const double v = i == 0 ? a : b;
    if (v != 0) {
      AppendReal(v, width, decimals, code, ' ');
    } else {
      PutChars(' ', width + 1 > 0 ? width + 1 : 1);
    }
    if (i == 0) {
      PutBytes(reinterpret_cast<const unsigned char*>("... "), 4);
    }
  }
  if (unit != nullptr) {
    PutFrom(unit, unit->Length());
  }
  return true;
}
