// Caption line: defaults, the text form and drawing; drawing shows a cut copy of the text.
#include "model/Kel_BIG.h"

#include <initializer_list>

#include "base/Kel_DC.h"
#include "base/Kel_REPORT.h"
#include "model/Kel_Append.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_PEN.h"
#include "base/Kel_Saturate.h"

namespace {

// This placeholder is real text, so HasText() is true for a new or reset caption until the text is
// emptied or the font becomes 0.
constexpr const char* kNoCaption = " --- ";

// Numbers beyond 16 bits are clamped instead of wrapped: 70000 is read as 32767, not as 4464.
std::int16_t ReadShort(Kel_BLC* block) {
  return SaturateTo<std::int16_t>(static_cast<std::int64_t>(block->ReadInt()));
}

}  // namespace

Kel_BIG::Kel_BIG() {
  Reset();
  // Has to follow Reset(), which sets 3; a later Reset() goes back to 3.
  frameHeight = 4;
  text.SetText(kNoCaption);
}

Kel_BIG::~Kel_BIG() = default;

void Kel_BIG::Reset() {
  background = 7;
  textColor = 1;
  font = 4;
  frameHeight = 3;
  width = kWidth;
  text.Alloc(kWidth);
  text.SetText(kNoCaption);
}

void Kel_BIG::WriteText(Kel_BLC* block) const {
  if (block == nullptr) {
    return;
  }
  // ReadText() takes the five numbers by position, so both lists must keep the same order.
  for (std::int16_t v : {width, frameHeight, font, textColor, background}) {
    block->AppendInt(v, 1, ' ');
  }
  AppendWhole(block, &text);
}

void Kel_BIG::ReadText(Kel_BLC* block) {
  if (block == nullptr) {
    return;
  }
  width = ReadShort(block);
  frameHeight = ReadShort(block);
  font = ReadShort(block);
  textColor = ReadShort(block);
  background = ReadShort(block);
  // Drops only the one blank written after the background; further blanks belong to the caption,
  // as the leading one in " --- ".
  block->Skip(1);
  block->ReadRest(&text);
}

void Kel_BIG::ShownText(Kel_BLC* out) const {
  if (out == nullptr) {
    return;
  }
  out->Assign(&text);
  // A negative width, possible after ReadText(), shows an empty text.
  out->Truncate(width > 0 ? width : 0);
}

void Kel_BIG::Draw(std::int16_t column, std::int16_t row, Kel_DC* dc) const {
  if (dc == nullptr) {
    return;
  }
  dc->SelectFont(font);
  dc->Opaque();
  dc->SetColors(textColor, background);
  Kel_BLC_STR shown;
  ShownText(&shown);
  dc->TextAtCell(&shown, column, row);
  // Font 0 and colours 0 on 15 are put back so that the next output does not inherit the caption's
  // look.
  dc->SelectFont(0);
  dc->SetColors(0, 15);
}

void Kel_BIG::PrintToReport(std::int16_t column) const {
  Kel_REPORT* report = g_Report;
  if (report == nullptr) {
    return;
  }
  report->SelectFont(font);
  report->SetColors(textColor, background);
  Kel_BLC_STR shown;
  ShownText(&shown);
  report->OutputText(&shown, column);
  report->SelectFont(0);
  report->SetColors(0, 15);
}

void Kel_BIG::DrawInBox(const Kel_BOX0* field, Kel_DC* dc) const {
  if (dc == nullptr || field == nullptr) {
    return;
  }
  const std::int32_t c = field->Format().column;
  const std::int32_t r = field->Format().row;
  dc->Opaque();
  dc->SetColors(textColor, background);
  Kel_BLC_STR shown;
  ShownText(&shown);
  if (frameHeight > 0) {
    Kel_PEN pen(dc, 0, dc->PaletteColor(background));
    // With the field on row 5 and a frame height of 4 the box runs from row 4 to row 8. The pen
    // lives just for this block.
    dc->Box(c, r - 1, c + width, r + frameHeight - 1, background);
  }
  dc->SelectFont(font);
  dc->TextAtCell(&shown, c + 1, r);
  dc->Transparent();
  dc->SelectFont(0);
  dc->SetColors(0, 15);
}
