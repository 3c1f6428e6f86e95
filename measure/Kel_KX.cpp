// Accumulator and histogram arithmetic and their text lines ("KX" and "HISTO").
#include "measure/Kel_KX.h"

#include <cmath>

#include "base/Kel_BLC.h"
#include "base/Kel_Saturate.h"
#include "model/Kel_Append.h"

Kel_KX::~Kel_KX() = default;

// A count of 0 marks the accumulator as empty; the zero extremes are no measured values and give
// way to the first one added.
void Kel_KX::Clear() {
  minimum = 0.0;
  maximum = 0.0;
  count = 0;
  sum = 0.0;
  sumSquares = 0.0;
}

void Kel_KX::Add(double x) {
  // The first value sets both extremes. Compared with the cleared 0 instead, the values 5 and 7
  // would report a minimum of 0.
  if (count <= 0) {
    minimum = x;
    maximum = x;
    count = 1;
    sum = x;
    sumSquares = x * x;
    return;
  }
  minimum = x < minimum ? x : minimum;
  maximum = x > maximum ? x : maximum;
  // At the top of its range the counter stays put instead of overflowing.
  if (count < INT32_MAX) {
    ++count;
  }
  sum += x;
  sumSquares += x * x;
}

void Kel_KX::CopyFrom(const Kel_KX* other) {
  if (other == nullptr) {
    return;
  }
  minimum = other->minimum;
  maximum = other->maximum;
  count = other->count;
  sum = other->sum;
  sumSquares = other->sumSquares;
}

// An empty side must not take part in the comparison, or its zero extremes would count as values;
// an empty target therefore takes a plain copy.
void Kel_KX::Merge(const Kel_KX* other) {
  if (other == nullptr || !other->HasValues()) {
    return;
  }
  if (!HasValues()) {
    CopyFrom(other);
    return;
  }
  minimum = other->minimum < minimum ? other->minimum : minimum;
  maximum = other->maximum > maximum ? other->maximum : maximum;
  // Added in 64 bits, since two valid counts can exceed 32 bits together; the result is then
  // capped.
  const std::int64_t n = static_cast<std::int64_t>(count) + other->count;
  count = n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
  sum += other->sum;
  sumSquares += other->sumSquares;
}

double Kel_KX::Mean() const {
  return count > 0 ? sum / count : 0.0;
}

// Sample deviation from the running sums, divided by count - 1. For 1, 2 and 3 the sums are 6 and
// 14, so (14 - 4 * 3) / 2 gives 1.
double Kel_KX::StdDev() const {
  if (count < 2) {
    return 0.0;
  }
  const double m = Mean();
  const double v = (sumSquares - m * m * count) / (count - 1);
  // Rounding can push the variance of nearly equal values just below 0, where the root would be no
  // number.
  return v > 0.0 ? std::sqrt(v) : 0.0;
}

bool Kel_KX::WriteText(Kel_BLC* line) const {
  if (line == nullptr) {
    return false;
  }
  // ReadText takes the five values back in this same order, so both must change together.
  line->AppendGeneral(FiniteOrZero(minimum), 6, ' ');
  line->AppendGeneral(FiniteOrZero(maximum), 6, ' ');
  line->AppendInt(count, 0, ' ');
  line->AppendGeneral(FiniteOrZero(sum), 10, ' ');
  line->AppendGeneral(FiniteOrZero(sumSquares), 10, ' ');
  AppendWholeText(line, "KX");
  return true;
}

bool Kel_KX::ReadText(Kel_BLC* line) {
  if (line == nullptr) {
    return false;
  }
  minimum = FiniteOrZero(line->ReadReal());
  maximum = FiniteOrZero(line->ReadReal());
  // A count that is not a number, or out of range, is no count.
  const double n = line->ReadReal();
  // Fractions are cut, so 3.7 becomes 3, and a negative count becomes 0.
  count = (std::isfinite(n) && n > 0.0) ? SaturateTo<std::int32_t>(std::trunc(n)) : 0;
  sum = FiniteOrZero(line->ReadReal());
  sumSquares = FiniteOrZero(line->ReadReal());
  return true;
}

Kel_HISTO::~Kel_HISTO() = default;

void Kel_HISTO::ClearCounts() {
  for (std::int32_t& c : counts) {
    c = 0;
  }
}

void Kel_HISTO::SetScale(double start, double step, std::int32_t scaleMode) {
  x0 = start;
  dx = step;
  mode = scaleMode;
}

// Returns 0 below the start, 1 to 10 inside and 11 above. With start 2.0 and step 0.5, 3.2 gives
// 2.4 and so class 3. On the log scale dx is classes per decade.
int Kel_HISTO::ClassOf(double x) const {
  double e = 0.0;
  if (IsLog()) {
    e = std::log10(x / x0) * dx;
  } else {
    e = x - x0;
    if (dx > 0.0) {
      // The small addend keeps values on a bound in the upper class: 0.3 / 0.1 comes out just
      // below 3 and would otherwise land one class too low.
      e = e / dx + 1e-12;
    }
  }
  // Checked before any conversion: a logarithm of a negative ratio, or no value at all.
  if (std::isnan(e) || e < 0.0) {
    return 0;
  }
  if (e >= 11.0) {
    return 11;
  }
  if (dx > 0.0) {
    return static_cast<int>(e) + 1;
  }
  // Without a positive step there are no inner classes.
  return e > 0.0 ? 11 : 0;
}

void Kel_HISTO::Add(double x) {
  std::int32_t& c = counts[ClassOf(x)];
  if (c < INT32_MAX) {
    ++c;
  }
}

double Kel_HISTO::ClassBound(int k) const {
  if (k < 1) {
    return x0;
  }
  if (k > 10) {
    k = 10;
  }
  if (IsLog()) {
    // With start 1 and 5 classes per decade, bound 10 is 100.
    return dx > 0.0 ? x0 * std::pow(10.0, k / dx) : x0;
  }
  return x0 + k * dx;
}

void Kel_HISTO::CopyFrom(const Kel_HISTO* other) {
  if (other == nullptr) {
    return;
  }
  SetScale(other->x0, other->dx, other->mode);
  for (int i = 0; i < kClasses; ++i) {
    counts[i] = other->counts[i];
  }
}

// Adds class by class without comparing scales, so both histograms must share one.
void Kel_HISTO::AddCounts(const Kel_HISTO* other) {
  if (other == nullptr) {
    return;
  }
  for (int i = 0; i < kClasses; ++i) {
    const std::int64_t n = static_cast<std::int64_t>(counts[i]) + other->counts[i];
    counts[i] = SaturateTo<std::int32_t>(n);
  }
}

std::int32_t Kel_HISTO::Total() const {
  std::int64_t n = 0;
  for (const std::int32_t c : counts) {
    n += c;
  }
  return SaturateTo<std::int32_t>(n);
}

bool Kel_HISTO::WriteText(Kel_BLC* line) const {
  if (line == nullptr) {
    return false;
  }
  // Only the counts are written; the scale has to be set separately after reading.
  for (const std::int32_t c : counts) {
    line->AppendInt(c, 0, ' ');
  }
  AppendWholeText(line, "HISTO");
  return true;
}

bool Kel_HISTO::ReadText(Kel_BLC* line) {
  if (line == nullptr) {
    return false;
  }
  for (std::int32_t& c : counts) {
    c = line->ReadInt();
  }
  return true;
}

double Percentage(std::int32_t count, std::int32_t total) {
  // Multiplied as double, so a large count cannot overflow.
  return total > 0 ? static_cast<double>(count) * 100.0 / static_cast<double>(total) : 0.0;
}
