// Positions on the position grid: drawn on a surface, in a form's element boxes and on the
// report, and the printed detail line of the position table.
#include <windows.h>

#include "base/Kel_BLC.h"
#include "base/Kel_DC.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_OLLI.h"
#include "base/Kel_REPORT.h"
#include "shell/Kel_DOKU.h"
#include "testprog/Kel_PZE_DPO.h"

namespace {

// Names longer than this are cut on the grid.
constexpr std::int32_t kGridNameMax = 20;
constexpr std::int32_t kGridTextRoom = 81;
constexpr std::int16_t kDetailOffset = 8;

// Colours of a grid line in a form: the selected row, a highlighted box, every other.
constexpr std::int16_t kSelectedText = 1;
constexpr std::int16_t kSelectedBack = 14;
constexpr std::int16_t kHighlightText = 7;
constexpr std::int16_t kHighlightBack = 37;
constexpr std::int16_t kPlainText = 0;
constexpr std::int16_t kPlainBack = 15;

// The report in use, when the document writer makes it: cell writing and colours are its own.
Kel_DOKU* Report() {
  return dynamic_cast<Kel_DOKU*>(g_Report);
}

}  // namespace

// The name ending left of the grid column, the state mark on it and the grid text of the mode
// after it in the colours of the run state; the writer's row, 0 without a grid place.
template <class Writer>
std::int16_t Kel_PZE_DPO::WriteGrid(std::int16_t x, std::int16_t y, std::int32_t mode,
                                    Writer&& writer) const {
  std::int16_t column = 0;
  std::int16_t row = 0;
  if (!GridPlace(column, row)) {
    return 0;
  }
  column = static_cast<std::int16_t>(column + x);
  row = static_cast<std::int16_t>(row + y);
  Kel_BLC_STR name(kGridTextRoom);
  if (Name() != nullptr) {
    name.Append(Name());
    if (name.Length() > kGridNameMax) {
      name.SetLen(kGridNameMax);
    }
  }
  Kel_BLC_STR mark(2);
  mark.PutChar(static_cast<unsigned char>(StateMark()));
  Kel_BLC_STR text(kGridTextRoom);
  FormatGridText(static_cast<std::int16_t>(mode), &text);
  writer(name, mark, text, column, row, static_cast<std::uint8_t>(Accumulated()));
  return row;
}

std::int16_t Kel_PZE_DPO::DrawGridAt(std::int16_t x, std::int16_t y, Kel_DC* surface,
                                     std::int32_t mode) const {
  if (surface == nullptr) {
    return 0;
  }
  return WriteGrid(x, y, mode,
                   [surface](const Kel_BLC& name, const Kel_BLC& mark, const Kel_BLC& text,
                             std::int16_t column, std::int16_t row, std::uint8_t flags) {
                     surface->TextAtCellRight(&name, column, row);
                     surface->TextAtCell(&mark, column, row);
                     surface->ColorsByFlags(flags);
                     surface->TextAtCell(&text, column + 1, row);
                   });
}

std::int16_t Kel_PZE_DPO::DrawAt(std::int16_t x, std::int16_t y, Kel_DC* surface, bool highlight,
                                 std::int32_t mode) {
  std::int16_t column = 0;
  std::int16_t row = 0;
  if (surface == nullptr || !GridPlace(column, row)) {
    return 0;
  }
  HDC dc = surface->DC();
  const COLORREF before =
      dc != nullptr ? ::SetBkColor(dc, highlight ? RGB(255, 255, 0) : RGB(255, 255, 255)) : 0;
  const std::int16_t drawn = DrawGridAt(x, y, surface, mode);
  if (dc != nullptr) {
    ::SetBkColor(dc, before);
  }
  return drawn;
}

void Kel_PZE_DPO::DrawLine(Kel_BOX0* view, std::int16_t line, Kel_DC* surface,
                           std::int32_t selected) {
  if (view == nullptr || surface == nullptr) {
    return;
  }
  if (selected != 0) {
    surface->SetColors(kSelectedText, kSelectedBack);
  } else if (view->IsHighlighted()) {
    surface->SetColors(kHighlightText, kHighlightBack);
  } else {
    surface->SetColors(kPlainText, kPlainBack);
  }
  const std::int16_t row = line != 0 ? line : view->Format().row;
  // The box stands where the grid place is; the place is counted from the box's origin.
  std::int16_t column = 0;
  std::int16_t gridRow = 0;
  GridPlace(column, gridRow);
  DrawGridAt(static_cast<std::int16_t>(view->Format().column - column),
             static_cast<std::int16_t>(row - gridRow), surface, view->Format().graphicKind);
  surface->SetColors(kPlainText, kPlainBack);
}

std::int16_t Kel_PZE_DPO::PrintAt(std::int16_t x, std::int16_t y, std::int32_t highlight,
                                  std::int32_t mode) {
  Kel_DOKU* doku = Report();
  if (doku == nullptr) {
    return 0;
  }
  const COLORREF before =
      doku->SetBackColor(highlight != 0 ? RGB(255, 255, 0) : RGB(255, 255, 255));
  const std::int16_t printed =
      WriteGrid(x, y, mode,
                [doku](const Kel_BLC& name, const Kel_BLC& mark, const Kel_BLC& text,
                       std::int16_t column, std::int16_t row, std::uint8_t flags) {
                  doku->WriteRightAtCell(&name, column, row);
                  doku->WriteAtCell(&mark, column, row);
                  doku->SetColorsByFlags(flags);
                  doku->WriteAtCell(&text, static_cast<std::int16_t>(column + 1), row);
                });
  doku->SetBackColor(before);
  return printed;
}

std::int16_t Kel_PZE_DPO::AddBox(std::int16_t& column, std::int16_t& row, Kel_OLLI* form,
                                 std::int32_t, std::uint16_t columnType) {
  std::int16_t gridColumn = 0;
  std::int16_t gridRow = 0;
  if (form == nullptr || !GridPlace(gridColumn, gridRow)) {
    return 0;
  }
  auto* box = new Kel_BOX_ELLI();
  Kel_MASKE& f = box->Format();
  f.typeWord = static_cast<std::int16_t>((f.typeWord & ~0x3F) | Kel_BOX0::kShowElement);
  f.graphicKind = columnType;
  f.column = static_cast<std::int16_t>(gridColumn + column);
  f.row = static_cast<std::int16_t>(gridRow + row);
  f.background = 15;
  f.textColor = 0;
  if (Name() != nullptr) {
    box->SetLabelFit(Name()->Text());
  }
  f.access = static_cast<std::int16_t>(f.access & ~(Kel_BOX0::kAccessReadOnly | 0x10));
  if ((State() & 3) == 0) {
    f.access = static_cast<std::int16_t>(f.access | Kel_BOX0::kAccessReadOnly);
  } else if ((State() & 3) == 1) {
    f.access = static_cast<std::int16_t>(f.access | 0x10);
  }
  box->SetElement(this);
  form->Append(box);
  return f.row;
}

void Kel_PZO_DPO::PrintRow(std::int32_t index, Kel_BLC* text) {
  const auto* position = PositionAt(index);
  Kel_DOKU* doku = Report();
  if (doku == nullptr || text == nullptr || position == nullptr) {
    return;
  }
  RowText(index, text);
  doku->SelectFont(1);
  doku->WriteLine(text);
  doku->SelectFont(0);
  Kel_BLC_STR line(kGridTextRoom);
  if (LoadDetailTitle(&line)) {
    doku->WriteLineAt(&line, kDetailOffset);
  }
  line.Clear();
  position->FormatPrintLine(&line, 0);
  doku->WriteLineAt(&line, kDetailOffset);
  doku->NewLine();
}
