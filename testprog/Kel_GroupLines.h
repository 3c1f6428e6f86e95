// What the general record and the text record share: their group-1 record lines ("01 nn "
// and the fields) and the reading of such a line from the record-line stream.
#ifndef SERANTO_TESTPROG_KEL_GROUPLINES_H
#define SERANTO_TESTPROG_KEL_GROUPLINES_H

#include <cstdint>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"

namespace group_lines {

inline constexpr std::int16_t kGroup = 1;
// Room of one record line.
inline constexpr std::int32_t kLineRoom = 255;

// Empties the line and writes "01 nn ".
bool Start(Kel_BLC_STR* line, std::int16_t sub);
// The whole text at the line's position; the line grows to take it.
bool AppendWhole(Kel_BLC_STR* line, const Kel_BLC* text);
// Appends the line to the block; false, with nothing appended, for a line longer than the
// room of one record line, which the reader would cut.
bool Finish(Kel_BLC_ASC* block, const Kel_BLC_STR* line);
// Reads the group and the sub-record number when the line's read position is 0.
void ReadHead(Kel_BLC* line, std::int16_t* group, std::int16_t* sub);
// The rest of the line from its position (one character after the number read last).
bool TakeRest(Kel_BLC* line, Kel_BLC* target);

// The stream's current line offered to a record: ST_END when it is not of group 1; ST_DONE
// when the store mode selects tables and `maskBit` is clear, or when `parse` refuses the
// line; otherwise ST_OK with the next line read, or ST_END when there is none.
template <class Parse>
std::int16_t ReadRecord(Kel_BLC_PZ* stream, std::int16_t maskBit, Parse&& parse);

}  // namespace group_lines

#include "base/Kel_Codes.h"
template <class Parse>
std::int16_t group_lines::ReadRecord(Kel_BLC_PZ* stream, std::int16_t maskBit, Parse&& parse) {
  if (stream == nullptr) {
    return ST_NO_DATA;
  }
  if (!stream->EnsureRecord() || stream->Group() != kGroup) {
    return ST_END;
  }
  if (stream->MaskMode() > 0 && ((stream->Mask() >> maskBit) & 1) == 0) {
    return ST_DONE;
  }
  if (!parse(&stream->Line(), stream->Group(), stream->Type())) {
    return ST_DONE;
  }
  return stream->ReadRecord() ? ST_OK : ST_END;
}

#endif
