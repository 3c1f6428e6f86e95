// What the measurement tables' row prints share on the report: the row's list line in the
// heading font, and detail lines set in below it.
#ifndef SERANTO_MEASURE_KEL_ROW_PRINT_H
#define SERANTO_MEASURE_KEL_ROW_PRINT_H

#include <cstdint>

#include "base/Kel_BLC.h"
#include "base/Kel_REPORT.h"
#include "testprog/Kel_PZO.h"

inline constexpr std::int16_t kRowPrintIndent = 8;

// The row's list line in report font 1, then back to font 0; false without the report.
inline bool PrintRowHeading(Kel_PZO& table, std::int32_t index, Kel_BLC* text) {
  if (g_Report == nullptr || text == nullptr) {
    return false;
  }
  text->Clear();
  table.RowText(index, text);
  g_Report->SelectFont(1);
  g_Report->WriteLine(text);
  g_Report->SelectFont(0);
  return true;
}

// One detail line, indented under the row's heading.
inline void PrintIndentedLine(const Kel_BLC* text) {
  g_Report->OutputText(text, static_cast<std::int16_t>(g_Report->LeftColumn() + kRowPrintIndent));
  g_Report->NewLine();
}

// The table's detail title as one indented line.
inline void PrintDetailTitle(Kel_PZO& table, Kel_BLC* text) {
  text->Clear();
  table.LoadDetailTitle(text);
  PrintIndentedLine(text);
}

#endif
