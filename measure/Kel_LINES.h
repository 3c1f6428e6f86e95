// What the hardware-data rows share when they write their family lines: a line string of a
// row line's room, integers and coefficients each followed by a blank.
#ifndef SERANTO_MEASURE_KEL_LINES_H
#define SERANTO_MEASURE_KEL_LINES_H

#include <cstdint>
#include <initializer_list>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_CFG.h"
#include "base/Kel_FILE.h"
#include "base/Kel_Saturate.h"
#include "testprog/Kel_PZE.h"

inline std::uint8_t LowByte(std::int32_t v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}

// A number read from a line into a 16-bit word: its low 16 bits.
inline std::int16_t LowShort(std::int32_t v) {
  return static_cast<std::int16_t>(v);
}

// Texts at the end of a family line are kept to what still fits the line with every number
// before them at its widest, so that a line written is read back whole.
inline constexpr std::int32_t kExtraTextMax = 180;
inline constexpr std::int32_t kFileNameMax = 80;
inline constexpr std::int32_t kUnitMax = 64;

inline void LimitText(Kel_BLC& text, std::int32_t max) {
  text.LimitLen(max);
  text.Terminate();
}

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

// What a family writer does after the row's own row line: skip a row not in use (which
// writes nothing and succeeds), fail, or go on with its family lines.
enum class RowStart { Skip, Failed, Go };

// Record lines: the row line is written and the stream's line is ready for the next.
inline RowStart StartRecords(Kel_PZE& row, Kel_BLC_PZ* stream) {
  if (stream == nullptr) {
    return RowStart::Failed;
  }
  if (!row.IsInUse((stream->RowOption() & 1) != 0)) {
    return RowStart::Skip;
  }
  const bool ok = row.Kel_PZE::WriteRecords(stream) && StartFamilyLine(stream->Line());
  return ok ? RowStart::Go : RowStart::Failed;
}

// Text lines: the row text line is appended and `line` is ready for the next.
inline RowStart StartTextLines(Kel_PZE& row, Kel_BLC_ASC* block, std::int32_t index,
                               std::int16_t firstId, bool strict, Kel_BLC_STR& line) {
  if (!row.IsInUse(strict)) {
    return RowStart::Skip;
  }
  const bool ok = block != nullptr && row.Kel_PZE::WriteTextLines(block, index, firstId, strict) &&
                  StartFamilyLine(line);
  return ok ? RowStart::Go : RowStart::Failed;
}

#endif
