// Measuring points in forms: the element boxes of result pages and of the result table, and
// how a point draws itself in them: its description, one value cell, its number, or a
// block of its values and diagnoses.
#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_DC.h"
#include "base/Kel_REPORT.h"
#include "measure/Kel_PZE_MV.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_OLLI.h"
#include "shell/Kel_DOKU.h"
#include "testprog/Kel_PZE_MS.h"

namespace {

// A point is placed in a form as an element box that carries a kind, and later draws itself by
// that kind. The adding methods go through AppendResultBox, which filters on the verdict and
// stores position and kind in the box's format; DrawLine reads them back and branches to the
// description, a single cell or a block. Surface and report share the same line formatters, so
// both show the same wording. The formatters append, so the text is cleared between lines.
constexpr std::int32_t kRoom = 133;
// The failed style on a drawing surface, and the plain one it goes back to.
constexpr std::int16_t kFailedFont = 3;
constexpr std::int16_t kFailedText = 4;
constexpr std::int16_t kFailedBack = 14;
constexpr std::int16_t kPlainText = 0;
constexpr std::int16_t kPlainBack = 15;
// A result box takes this many rows of its form.
constexpr std::int16_t kResultRows = 4;
constexpr std::int16_t kMessageLine = 17;
constexpr int kPointModeMask = 7;
constexpr int kMessageMode = 2;

// Sets fixed values rather than restoring what was selected before, so a caller that needs another
// font or colour must select it again afterwards.
void PlainStyle(Kel_DC* surface) {
  surface->SetColors(kPlainText, kPlainBack);
  surface->SelectFont(0);
}

void FailedStyle(Kel_DC* surface) {
  surface->SelectFont(kFailedFont);
  surface->SetColors(kFailedText, kFailedBack);
}

}  // namespace

// Good and failed are not opposites. State 5 is good (5 & 7 is 5, 5 & 0x1C is 4) and state 13 is
// failed (13 & 0x18 is 8), but state 3, read and not yet evaluated, is neither, so kinds 1 and 2
// both refuse it.
bool Kel_PZE_MS::TakesResultKind(std::int16_t kind) const {
  if (kind == 1) {
    return IsGood();
  }
  if (kind == 2) {
    return IsFailed();
  }
  return true;
}

Kel_BOX_ELLI* Kel_PZE_MS::AppendResultBox(std::int16_t column, std::int16_t row, Kel_OLLI* form,
                                          std::int16_t kind) {
  if (form == nullptr || !TakesResultKind(kind)) {
    return nullptr;
  }
  auto* box = new Kel_BOX_ELLI();
  Kel_MASKE& f = box->Format();
  // Only the low six bits are replaced by the show-element type; the higher bits of the type word
  // keep what the new box had.
  f.typeWord = static_cast<std::int16_t>((f.typeWord & ~0x3F) | Kel_BOX0::kShowElement);
  f.graphicKind = static_cast<std::uint16_t>(kind);
  f.column = column;
  f.row = row;
  f.background = 15;
  f.textColor = 0;
  // The box refers to this point instead of holding a copy of its values, so it shows the point's
  // state at drawing time, while the kind filter was applied once, when the box was added.
  box->SetElement(this);
  form->Append(box);
  return box;
}

std::int16_t Kel_PZE_MS::AddResultBox(std::int16_t column, std::int16_t row, Kel_OLLI* form,
                                      std::int16_t kind) {
  if (AppendResultBox(column, row, form, kind) == nullptr) {
    return row;
  }
  // A box added at row 10 gives 14; a refused one gives 10 again, so the next box takes the free
  // place.
  return static_cast<std::int16_t>(row + kResultRows);
}

std::int16_t Kel_PZE_MS::AddBox(std::int16_t& column, std::int16_t& row, Kel_OLLI* form,
                                std::int32_t, std::uint16_t kind) {
  if (kind > 9) {
    return row;
  }
  // The row is both returned and written back through the reference, while the column stays as the
  // caller set it.
  row = AddResultBox(column, row, form, static_cast<std::int16_t>(kind));
  return row;
}

std::int16_t Kel_PZE_MS::AddValueBox(std::int16_t column, std::int16_t row, std::int16_t width,
                                     Kel_OLLI* form, std::int16_t kind) {
  if (Kel_BOX_ELLI* box = AppendResultBox(column, row, form, kind)) {
    // DrawLine reads this width back to align the cell to the right; the cell kinds 10 to 19 pass
    // the verdict filter for any point.
    box->Format().valueWidth = width;
    box->Format().font = 0;
  }
  return row;
}

void Kel_PZE_MS::AppendNumberCell(int digit, Kel_BLC* text) const {
  text->AppendInt(GetNumber(), 2, ':');
  text->AppendInt(digit, 1, ' ');
}

void Kel_PZE_MS::DrawLine(Kel_BOX0* view, std::int16_t line, Kel_DC* surface, std::int32_t) {
  if (view == nullptr || surface == nullptr) {
    return;
  }
  const int t = view->Format().graphicKind;
  const std::int16_t column = view->Format().column;
  std::int16_t row = line != 0 ? line : view->Format().row;
  if (t <= 9) {
    DrawDescription(column, row, surface, t == 0);
    return;
  }
  // The tens choose the branch and the units the detail: kind 13 is the value of channel 3, while
  // 10 and 19 name no channel and show the marked number instead.
  const int digit = t % 10;
  Kel_BLC_STR text(kRoom);
  if (t <= 19) {
    if (digit >= 1 && digit <= kChannels) {
      ValueText(digit, &text);
    } else {
      text.AppendText("**");
      AppendNumberCell(digit, &text);
    }
    const bool failed = IsFailed();
    if (failed) {
      FailedStyle(surface);
    }
    const std::int16_t width = view->Format().valueWidth;
    // Text as long as the width or longer is drawn uncut from the column, and so is any text when
    // the width is 0.
    if (width > 0 && text.Length() < width) {
      Kel_BLC_STR right(kRoom);
      right.AppendRightAligned(&text, width);
      surface->TextAtCell(&right, column, row);
    } else {
      surface->TextAtCell(&text, column, row);
    }
    if (failed) {
      PlainStyle(surface);
    }
    return;
  }
  if (t <= 29) {
    if (digit == 0 || digit == 9) {
      text.AppendText("**");
    }
    AppendNumberCell(digit, &text);
    surface->TextAtCell(&text, column, row);
    return;
  }
  if (t <= 39) {
    surface->SelectFont(view->Format().font);
    surface->SetColors(view->Format().textColor, view->Format().background);
    // The block is drawn opaque in the box's own colours; transparent mode and plain style are set
    // again afterwards so that later elements do not inherit them.
    surface->Opaque();
    DrawBlock(column, row, view->Format().valueWidth, surface, digit);
    surface->Transparent();
    PlainStyle(surface);
  }
}

void Kel_PZE_MS::DrawBlock(std::int16_t column, std::int16_t row, std::int16_t, Kel_DC* surface,
                           int kind) const {
  if (surface == nullptr) {
    return;
  }
  const Kel_PZE_MV* mv = MvDefinition();
  Kel_BLC_STR text(kRoom);
  switch (kind) {
    case 0:
      if (mv != nullptr) {
        mv->FormatValues(&record, &text);
        surface->TextAtCell(&text, column, row);
      }
      break;
    case 1:
      if (const Kel_PZE_DIA* dia = diagnosis.Row(); dia != nullptr && dia->Name() != nullptr) {
        text.Append(dia->Name());
        surface->TextAtCell(&text, column, row);
      }
      break;
    case 2:
      // Each channel takes one row, channel 1 on the given row and channel 8 seven below it.
      // Without a definition the diagnosis is still drawn and the value stays empty.
      for (int k = 1; k <= kChannels; ++k) {
        text.Clear();
        record.DiagnosisText(k, &text);
        text.AppendText(":: ");
        surface->TextAtCellRight(&text, column, row + k - 1);
        text.Clear();
        if (mv != nullptr) {
          mv->FormatNamedValueAt(static_cast<std::int16_t>(k), &record, &text);
        }
        surface->TextAtCell(&text, column, row + k - 1);
      }
      break;
    default:
      break;
  }
}

// Missing references get a filler text instead of failing, so the line can be built for a point
// whose step or diagnosis is not resolved.
bool Kel_PZE_MS::FormatDescriptionLine(Kel_BLC* text) const {
  text->AppendText("MS No.");
  text->AppendInt(GetNumber(), 4, ':');
  StateText(text);
  if (const Kel_PZE_DSE* s = step.Row()) {
    s->FormatCaption(text);
  } else {
    text->AppendText(" xxx ");
  }
  text->AppendText(" = ");
  if (const Kel_PZE_DIA* d = diagnosis.Row()) {
    d->FormatCaption(text);
  } else {
    text->AppendText(" o. B. ");
  }
  return true;
}

bool Kel_PZE_MS::FormatValuesLine(Kel_BLC* text) const {
  // The mode is the low three bits only, so the first-of-position flag does not disturb it: 0x22 &
  // 7 is still 2, and the message text replaces the values.
  if ((pointFlags & kPointModeMask) == kMessageMode) {
    return g_Cfg.GetText("Message.TXT", kMessageLine, text);
  }
  const Kel_PZE_MV* mv = MvDefinition();
  return mv != nullptr && mv->FormatValues(&record, text);
}

bool Kel_PZE_MS::FormatPositionLine(bool firstPointOnly, Kel_BLC* text) const {
  const Kel_PZE_DPO* pos = position.Row();
  // On false the text is untouched, and the callers then write no position line at all.
  if (pos == nullptr || (firstPointOnly && (pointFlags & kFirstOfPosition) == 0)) {
    return false;
  }
  text->AppendText("POS ");
  pos->FormatCaption(text);
  return true;
}

void Kel_PZE_MS::PrintDescription(bool firstPointOnly) const {
  // Cell writing and colours are the document writer's own.
  auto* doku = dynamic_cast<Kel_DOKU*>(g_Report);
  if (doku == nullptr) {
    return;
  }
  // Asked for before the first line is written, since a page break between the lines could not be
  // undone later.
  doku->KeepLines(4);
  Kel_BLC_STR text(kRoom);
  if (FormatPositionLine(firstPointOnly, &text)) {
    doku->WriteLine(&text);
  }
  text.Clear();
  FormatDescriptionLine(&text);
  if (IsFailed()) {
    doku->SelectFont(kFailedFont);
    // The old colour is kept and put back after the line, but the font goes back to 0 whatever it
    // was.
    const COLORREF previous = doku->SetTextColorRgb(250, 100, 100);
    doku->WriteLine(&text);
    doku->SetTextColor(previous);
    doku->SelectFont(0);
  } else {
    doku->WriteLine(&text);
  }
  text.Clear();
  // The result is not checked: without values the line is written empty, so the description keeps
  // its length.
  FormatValuesLine(&text);
  doku->WriteLine(&text);
}

void Kel_PZE_MS::DrawDescription(std::int16_t column, std::int16_t& row, Kel_DC* surface,
                                 bool firstPointOnly) const {
  if (surface == nullptr) {
    return;
  }
  Kel_BLC_STR text(kRoom);
  if (FormatPositionLine(firstPointOnly, &text)) {
    surface->TextAtCell(&text, column, row);
    ++row;
  }
  text.Clear();
  FormatDescriptionLine(&text);
  const bool failed = IsFailed();
  if (failed) {
    FailedStyle(surface);
  }
  surface->TextAtCell(&text, column, row);
  if (failed) {
    PlainStyle(surface);
  }
  // The row moves on by two lines, or three with the position line: from 10 to 12 or 13.
  ++row;
  text.Clear();
  FormatValuesLine(&text);
  surface->TextAtCell(&text, column, row);
  ++row;
}
