// The template reader the reports share, apart so that it can be fed any bytes.
#ifndef SERANTO_RESULTS_KEL_REP_H
#define SERANTO_RESULTS_KEL_REP_H

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/Kel_BLC_ASC.h"

class Kel_SUM;

// Message record of "SYS.TSY": a template line longer than the line buffer (#1 the file and
// the line number).
inline constexpr std::int16_t MSG_TEMPLATE_LINE_LONG = 105;

// Line `record` of a text file in the report language.
std::string Kel_REP_ReportText(const char* file, std::int16_t record);
// The text right-aligned in `width` characters (longer texts stand whole).
std::string Kel_REP_RightAligned(const std::string& text, std::size_t width);

// The characters the line starting at pos would have with its tabs expanded and the bytes
// the line reader drops left out.
std::int32_t Kel_REP_ExpandedLineLength(const BYTE* in, std::int32_t length, std::int32_t pos);

// Every line of the text, as the line reader gives it, to `each`. A line the reader cuts is
// told once per text (message MSG_TEMPLATE_LINE_LONG, `path` naming the file); the number of
// cut lines.
std::int32_t Kel_REP_ReadLines(Kel_BLC_ASC* text, const char* path,
                               const std::function<void(Kel_BLC_STR& line)>& each);

// A count command at `line` (the characters after "Q" or "Y"): 'D' the part counts, 'E' the
// piece counts, then '0'/'A' the report or '1'/'G' the good-count line. The characters it
// consumed.
std::int32_t Kel_REP_CountCommand(const char* line, const Kel_SUM& parts, const Kel_SUM& pieces,
                                  const std::function<void(const Kel_SUM&, bool report)>& out);

#endif
