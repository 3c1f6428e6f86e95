// What the hardware-data rows share when they write their family lines: a line string of a
// row line's room, integers and coefficients each followed by a blank.
#ifndef SERANTO_MEASURE_KEL_LINES_H
#define SERANTO_MEASURE_KEL_LINES_H

#include <cstdint>
#include <initializer_list>

#include "base/Kel_BLC.h"
#include "base/Kel_Saturate.h"
#include "testprog/Kel_PZE.h"

// The line emptied, with the room of a row line.
inline bool StartFamilyLine(Kel_BLC_STR& line) {
  if (line.Capacity() > Kel_PZE::kLineRoom) {
    line.Clear();
    return true;
  }
  return line.Alloc(Kel_PZE::kLineRoom);
}

inline void AppendNumbers(Kel_BLC* line, std::initializer_list<std::int32_t> numbers) {
  for (const std::int32_t n : numbers) {
    line->AppendInt(n, 0, ' ');
  }
}

// A non-finite value is never written: it would not read back.
inline void AppendCoefficients(Kel_BLC* line, const double* values, int n) {
  for (int i = 0; i < n; ++i) {
    line->AppendGeneral(FiniteOrZero(values[i]), 6, ' ');
  }
}

inline void ReadCoefficients(Kel_BLC* line, double* values, int n) {
  for (int i = 0; i < n; ++i) {
    values[i] = FiniteOrZero(line->ReadReal());
  }
}

#endif
