// Fields and lines of the ';'-separated export.
#ifndef SERANTO_RESULTS_KEL_CSV_H
#define SERANTO_RESULTS_KEL_CSV_H

#include <cstdint>
#include <string>

#include "base/Kel_BLC_ASC.h"

// Message record of "SYS.TSY": the export was written (#1 the path).
inline constexpr std::int16_t MSG_CSV_WRITTEN = 67;

// The field and its ';'; a field holding ';', '"' or a line break is quoted, its quotes
// doubled, so that it stays one column.
void Kel_CSV_AppendField(std::string& line, const std::string& field);
// A value field: its decimal points become commas.
void Kel_CSV_AppendValue(std::string& line, const std::string& value);
void Kel_CSV_AppendLine(Kel_BLC_ASC* text, const std::string& line);

#endif
