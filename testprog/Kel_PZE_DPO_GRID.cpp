// Positions on the position grid.
#include <windows.h>

#include "base/Kel_BLC.h"
#include "base/Kel_DC.h"
#include "testprog/Kel_PZE_DPO.h"

namespace {

// Names longer than this are cut on the grid.
constexpr std::int32_t kGridNameMax = 20;
constexpr std::int32_t kGridTextRoom = 81;

}  // namespace

std::int16_t Kel_PZE_DPO::DrawAt(std::int16_t x, std::int16_t y, Kel_DC* surface, bool highlight,
                                 std::int32_t mode) {
  std::int16_t column = 0;
  std::int16_t row = 0;
  if (surface == nullptr || !GridPlace(column, row)) {
    return 0;
  }
  column = static_cast<std::int16_t>(column + x);
  row = static_cast<std::int16_t>(row + y);
  HDC dc = surface->DC();
  const COLORREF before =
      dc != nullptr ? ::SetBkColor(dc, highlight ? RGB(255, 255, 0) : RGB(255, 255, 255)) : 0;

  Kel_BLC_STR name(kGridTextRoom);
  if (Name() != nullptr) {
    name.Append(Name());
    if (name.Length() > kGridNameMax) {
      name.SetLen(kGridNameMax);
    }
  }
  surface->TextAtCellRight(&name, column, row);
  Kel_BLC_STR mark(2);
  mark.PutChar(static_cast<unsigned char>(StateMark()));
  surface->TextAtCell(&mark, column, row);
  Kel_BLC_STR text(kGridTextRoom);
  FormatGridText(static_cast<std::int16_t>(mode), &text);
  surface->ColorsByFlags(static_cast<std::uint8_t>(Accumulated()));
  surface->TextAtCell(&text, column + 1, row);

  if (dc != nullptr) {
    ::SetBkColor(dc, before);
  }
  return row;
}
