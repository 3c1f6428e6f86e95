// Conversions of values read from files into the integer widths the model keeps: out-of-range
// values saturate and non-finite reals count as 0, so no conversion is undefined.
#ifndef SERANTO_BASE_KEL_SATURATE_H
#define SERANTO_BASE_KEL_SATURATE_H

#include <cmath>
#include <cstdint>
#include <limits>

inline double FiniteOrZero(double v) {
  return std::isfinite(v) ? v : 0.0;
}

// Truncates toward zero into [lo, hi]; NaN gives 0.
template <typename T>
inline T SaturateTo(double v) {
  if (std::isnan(v)) {
    return 0;
  }
  if (v <= static_cast<double>(std::numeric_limits<T>::min())) {
    return std::numeric_limits<T>::min();
  }
  if (v >= static_cast<double>(std::numeric_limits<T>::max())) {
    return std::numeric_limits<T>::max();
  }
  return static_cast<T>(v);
}

template <typename T>
inline T SaturateTo(std::int64_t v) {
  if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
    return std::numeric_limits<T>::min();
  }
  if (v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
    return std::numeric_limits<T>::max();
  }
  return static_cast<T>(v);
}

#endif
