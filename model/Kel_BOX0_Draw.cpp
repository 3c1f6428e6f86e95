// The screen face of a form field: label, value, markers and unit on the character grid,
// drawn by display type, and the background cells that forms show as frames.
#include <cmath>

#include "base/Kel_DC.h"
#include "base/Kel_REPORT.h"
#include "model/Kel_BIG.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_PEN.h"

namespace {

// Palette indices.
constexpr std::int16_t kInputBack = 15;
constexpr std::int16_t kDefaultText = 0;
constexpr std::int16_t kFieldBack = 36;
constexpr std::int16_t kHighlightBack = 37;
constexpr std::int16_t kHighlightText = 7;
constexpr std::int16_t kSelectedBound = 33;
constexpr std::int16_t kSelectedUnbound = 10;
constexpr std::int16_t kMarkerCell = 26;
constexpr std::int16_t kCheckBack = 31;
constexpr std::int16_t kMarkerBack = 1;
constexpr std::int16_t kMarkerFont = 8;
constexpr std::int16_t kFocusFont = 1;

// Every path that changes font or colours ends here, so the next drawer starts from font 0 and
// text colour 0. Only the background differs by caller: input cells, static frames and graphics
// each leave their own.
void Restore(Kel_DC* dc, std::int16_t back) {
  dc->SelectFont(0);
  dc->SetColors(kDefaultText, back);
}

}  // namespace

// The row is both input and output: 0 stands for the format's own row and is replaced by it, so
// the caller goes on with the resolved row. A null context is refused before it is used for the
// range test.
bool Kel_BOX0::DrawnRow(Kel_DC* dc, std::int16_t& row) const {
  if (dc == nullptr) {
    return false;
  }
  if (row == 0) {
    row = m_format.row;
  }
  return dc->IsRowInRange(row) && (m_format.typeWord & Kel_MASKE::kNeverDrawn) == 0;
}

// Five display types do all their own drawing and return early. The rest share one order: build
// the value text, draw label, unit and markers, then draw the value into its cells. An unbound
// field still goes through that order, with an empty text.
void Kel_BOX0::Draw(std::int16_t row, Kel_DC* dc, bool focus) {
  if (!DrawnRow(dc, row)) {
    return;
  }
  dc->SetColors(kDefaultText, kInputBack);
  const std::int16_t type = DisplayType();
  switch (type) {
    case kShowCaption:
      DrawTextObject(row, dc);
      return;
    case kShowStatic:
      DrawLabelFrame(row, dc);
      return;
    case kShowGraphic:
      DrawGraphic(row, dc);
      return;
    case kShowElement:
      DrawViaElement(row, dc, focus);
      return;
    case kShowBlockByte:
      DrawRawText(row, dc);
      return;
    default:
      break;
  }
  Kel_BLC_STR text(81);
  switch (type) {
    case kShowText:
      if (IsBound()) {
        FormatValue(&text);
      }
      DrawLabelUnit(row, dc);
      DrawValueLeft(&text, row, dc, focus);
      break;
    case kShowHidden:
      if (IsBound()) {
        FormatShownValue(&text, static_cast<char>(kBullet));
      }
      DrawLabelUnit(row, dc);
      DrawValueLeft(&text, row, dc, focus);
      break;
    case kShowBit:
      DrawLabelUnit(row, dc);
      DrawCheckMark(row, dc, focus);
      break;
    case kShowOptionMark:
    case kShowOptionMarkAlt:
      DrawLabelUnit(row, dc);
      // The arrow is right-aligned in the value cells, so it ends where the following markers or
      // unit text begin. An unselected option draws an empty text.
      text.SetText(IsSelected() ? "=>" : "");
      DrawValueRight(&text, row, dc, focus);
      break;
    default:
      if (IsBound()) {
        FormatValue(&text);
      }
      DrawLabelUnit(row, dc);
      DrawValueRight(&text, row, dc, focus);
      break;
  }
}

// Everything is placed around the value cells: a label beside them ends at the field's column, a
// label above starts at that column one row higher, and the markers and then the unit follow on
// the right. With column 20, value width 10 and two markers, the markers stand at 30 and 32 and
// the unit at 34.
void Kel_BOX0::DrawLabelUnit(std::int16_t row, Kel_DC* dc) {
  if (dc == nullptr) {
    return;
  }
  dc->SelectFont(m_format.font);
  dc->SetColors(m_highlight ? kHighlightText : m_format.textColor, kInputBack);
  const std::int16_t lw = LabelWidth();
  if (m_format.label != nullptr && lw > 0) {
    Kel_BLC_STR label;
    label.Assign(m_format.label);
    label.Truncate(lw);
    if (m_format.LabelAbove()) {
      dc->TextAtCell(&label, m_format.column, row - 1);
    } else {
      dc->TextAtCellRight(&label, m_format.column, row);
    }
  }
  const std::int16_t markers = m_format.MarkerCount();
  if (m_format.unit != nullptr) {
    Kel_BLC_STR unit;
    unit.Assign(m_format.unit);
    const std::int16_t tw = m_format.typeWord;
    if (tw != kShowOptionMark && tw != kShowOptionMarkAlt) {
      // A zero or negative unit width leaves no characters of the unit.
      unit.Truncate(m_format.unitWidth > 0 ? m_format.unitWidth : 0);
    }
    dc->TextAtCell(&unit, m_format.column + m_format.valueWidth + 2 * markers, row);
  }
  if (markers > 0) {
    // Markers come last because they replace the font and colours that the label and unit share.
    dc->SelectFont(kMarkerFont);
    dc->SetColors(kInputBack, kMarkerBack);
    Kel_BLC_STR caption;
    for (std::int16_t i = 0; i < markers; ++i) {
      MarkerCaption(m_format.MarkerBit(i), &caption);
      dc->TextAtCell(&caption, m_format.column + m_format.valueWidth + 2 * i, row);
    }
  }
  Restore(dc, kInputBack);
}

namespace {

// The value cells' width: with the label above, no wider than the label.
std::int16_t ShownValueWidth(const Kel_MASKE& f) {
  // A label 6 wide above a value 10 wide gives 6, while a label beside the value leaves 10. Screen
  // and paper both take the width from here, so they cut values alike.
  if (f.LabelAbove() && f.LabelWidth() < f.valueWidth) {
    return f.LabelWidth();
  }
  return f.valueWidth;
}

// A copy of the text cut to n characters (none below 1).
void CutTo(const Kel_BLC* text, std::int32_t n, Kel_BLC_STR* out) {
  out->Assign(text);
  out->Truncate(n > 0 ? n : 0);
  out->Terminate();
}

}  // namespace

// Returns false with nothing printed when there is no report or the field's line can't be reached.
// After that it returns true even if a label above had to be skipped.
bool Kel_BOX0::PrintToPage(std::int16_t columnOffset, std::int16_t rowOffset) {
  Kel_REPORT* report = g_Report;
  if (report == nullptr || !report->GoToLine(m_format.row + rowOffset)) {
    return false;
  }
  std::int32_t x = columnOffset + m_format.column;
  Kel_BLC_STR text;
  const std::int16_t labelWidth = m_format.LabelWidth();
  if (m_format.label != nullptr && labelWidth > 0) {
    CutTo(m_format.label, labelWidth, &text);
    if (m_format.LabelAbove()) {
      // The label above needs a step back by one line, and the current line is kept so that the
      // value and unit still land on their own line. If the step back is refused, the report
      // hasn't moved and only the label is left out.
      const std::int32_t line = report->Line();
      if (report->GoToLine(line - 1)) {
        report->OutputText(&text, static_cast<std::int16_t>(x));
        report->GoToLine(line);
      }
    } else {
      report->WriteRightAt(&text, static_cast<std::int16_t>(x - 1));
    }
  }
  report->SelectFont(1);
  const std::int16_t w = ShownValueWidth(m_format);
  Kel_BLC_STR value;
  if (IsBound()) {
    FormatValue(&value);
  }
  // Strings start at x and other values end at x + w, but both branches leave x at the right end
  // of the value cells for the unit. With x = 10 and w = 8, a string starts at 10, a number ends
  // at 18, and the unit starts at 19 either way.
  if (m_dataType == kDataString) {
    CutTo(&value, w, &text);
    if (DisplayType() == kShowHidden) {
      // A hidden text never reaches paper in clear.
      text.Clear();
      // One mark stands for each character, up to the cell width: a 12-character value in 8 cells
      // prints 8 marks.
      text.PutChars(static_cast<unsigned char>(kHiddenInLine),
                    value.Length() < w ? value.Length() : w);
      text.Terminate();
    }
    report->OutputText(&text, static_cast<std::int16_t>(x));
    x += w;
  } else {
    x += w;
    CutTo(&value, w, &text);
    report->WriteRightAt(&text, static_cast<std::int16_t>(x));
  }
  report->SelectFont(0);
  if (m_format.unit != nullptr) {
    CutTo(m_format.unit, m_format.unitWidth, &text);
    report->OutputText(&text, static_cast<std::int16_t>(x + 1));
  }
  return true;
}

// The settings are layered. The field's own look sets font and colours and shuts out the focus
// font; the highlight comes last and overrides colours from either source. With neither, the
// colours the caller set stay in force, which DrawCheckMark relies on.
void Kel_BOX0::DrawValueText(Kel_BLC* text, std::int16_t row, Kel_DC* dc, bool focus, bool right) {
  if (dc == nullptr || text == nullptr) {
    return;
  }
  if ((m_format.access & kAccessOwnLook) != 0) {
    dc->SelectFont(m_format.font);
    dc->SetColors(m_format.textColor, m_format.background);
  } else if (focus) {
    dc->SelectFont(kFocusFont);
  }
  if (m_highlight) {
    dc->SetColors(kHighlightText, kHighlightBack);
  }
  const std::int16_t w = ShownValueWidth(m_format);
  Kel_BLC_STR shown;
  shown.Assign(text);
  shown.Truncate(w);
  if (right) {
    dc->TextAtCellRight(&shown, m_format.column + w, row);
  } else {
    dc->TextAtCell(&shown, m_format.column, row);
  }
  Restore(dc, kInputBack);
}

void Kel_BOX0::DrawValueLeft(Kel_BLC* text, std::int16_t row, Kel_DC* dc, bool focus) {
  DrawValueText(text, row, dc, focus, false);
}

void Kel_BOX0::DrawValueRight(Kel_BLC* text, std::int16_t row, Kel_DC* dc, bool focus) {
  DrawValueText(text, row, dc, focus, true);
}

// The value is reduced to 0 or 1, and an odd graphic kind then inverts it, so 2 and 3, 4 and 5, 6
// and 7 are pairs with the same mark and opposite sense. Kind 5 with a value of 0 therefore shows
// the OK mark. An unbound field counts as 0 before the inversion.
void Kel_BOX0::DrawCheckMark(std::int16_t row, Kel_DC* dc, bool focus) {
  if (dc == nullptr) {
    return;
  }
  std::int32_t v = 0;
  if (IsBound() && GetInt(v)) {
    GetFieldBits(v);
  }
  v = v != 0 ? 1 : 0;
  if ((m_format.graphicKind & 1) != 0) {
    v = 1 - v;
  }
  const std::int16_t w = m_format.valueWidth;
  const char* text = nullptr;
  Kel_BLC_STR digit;
  switch (m_format.graphicKind) {
    case 2:
    // A null text means the off state, which gets the dash further down.
    case 3:
      text = v ? (w >= 3 ? " 1 " : "1 ") : nullptr;
      break;
    case 4:
    case 5:
      if (v) {
        dc->SetColors(kDefaultText, kCheckBack);
        text = w == 1 ? "X" : (w == 2 ? "OK" : "OK ");
      }
      break;
    case 6:
    case 7:
      text = v ? (w >= 3 ? " X " : "X ") : nullptr;
      break;
    default:
      // Kinds outside 2 to 7 show the digit itself, 0 as well as 1, so they have no dash and
      // return on their own.
      if (w >= 3) {
        digit.AppendInt(v, 2);
      } else {
        digit.AppendInt(v);
        digit.AppendText(" ");
      }
      digit.ExtendLenToPos();
      DrawValueRight(&digit, row, dc, focus);
      dc->SetColors(kDefaultText, kInputBack);
      return;
  }
  Kel_BLC_STR shown;
  if (text == nullptr) {
    // The colours are set before DrawValueRight, where the field's own look or the highlight may
    // still replace them. A one-cell field keeps just the dash, because the text is cut to the
    // cells there.
    dc->SetColors(kHighlightText, kInputBack);
    text = w >= 3 ? " - " : "- ";
  }
  shown.SetText(text);
  DrawValueRight(&shown, row, dc, focus);
  dc->SetColors(kDefaultText, kInputBack);
}

// Static text is drawn opaque so that its background fills the cells behind the letters, and
// transparent mode is put back at the end for later drawing.
void Kel_BOX0::DrawLabelFrame(std::int16_t row, Kel_DC* dc) {
  if (dc == nullptr) {
    return;
  }
  dc->SetColors(m_format.textColor, m_format.background);
  dc->SelectFont(m_format.font);
  dc->Opaque();
  if ((m_format.graphicKind & 1) != 0) {
    std::int32_t bottom = m_format.row;
    // Fonts 4 and 6 get a deeper box below the text. At row 10 the box spans 9 to 13 with font 4,
    // 9 to 11 with font 6 and 9 to 10 otherwise.
    if (m_format.font == 4) {
      bottom += 3;
    } else if (m_format.font == 6) {
      bottom += 1;
    }
    const std::int16_t left = GetLeftEdge();
    const std::int16_t right = GetRightEdge();
    if (left < right) {
      dc->Box(left, bottom, right, m_format.row - 1, m_format.background);
    }
  }
  if (m_format.label != nullptr && LabelWidth() > 0) {
    dc->TextAtCellRight(m_format.label, m_format.column, row);
  }
  if (m_format.unit != nullptr && m_format.unitWidth > 0) {
    dc->TextAtCell(m_format.unit, m_format.column + m_format.valueWidth, row);
  }
  Restore(dc, kFieldBack);
  dc->Transparent();
}

// The text comes from the first source that fits: a bound caption, which draws itself, then a
// bound string, then the format's unit text. With none of them nothing is drawn. The last two go
// through a temporary caption placed at the format's column and row.
void Kel_BOX0::DrawTextObject(std::int16_t row, Kel_DC* dc) {
  (void)row;
  if (dc == nullptr) {
    return;
  }
  if (m_dataType == kDataCaption && m_bound != nullptr) {
    static_cast<Kel_BIG*>(m_bound)->DrawInBox(this, dc);
    return;
  }
  Kel_BIG caption;
  caption.Reset();
  if (m_dataType == kDataString && m_bound != nullptr) {
    caption.text.Assign(static_cast<Kel_BLC*>(m_bound));
    caption.width = m_format.valueWidth;
  } else if (m_format.unit != nullptr) {
    caption.text.Assign(m_format.unit);
  } else {
    return;
  }
  // With both colours at 0 the temporary caption keeps the colours it had after Reset.
  if (m_format.background + m_format.textColor != 0) {
    caption.background = m_format.background;
    caption.textColor = m_format.textColor;
  }
  caption.Draw(m_format.column, m_format.row, dc);
}

void Kel_BOX0::DrawGraphic(std::int16_t row, Kel_DC* dc) {
  if (dc == nullptr) {
    return;
  }
  const Kel_MASKE& f = m_format;
  // Graphics reuse the format's widths: the value width is the pen in twelfths of a cell, the unit
  // width the extent in columns and the label width the extent in rows. A value width of 3 with
  // 8-pixel cells gives 24 / 12 = 2, and the division drops any fraction.
  const int pen = f.valueWidth * dc->CellWidth() / 12;
  switch (f.graphicKind) {
    case 1:
      dc->Opaque();
      dc->Bar(f.min, f.column, row, f.textColor);
      dc->Transparent();
      break;
    case 2: {
      dc->Opaque();
      // The pen object must live until the shape is drawn. Its braces end that life before the
      // text below, and C++ needs them to keep later cases from jumping over its initialisation.
      Kel_PEN scope(dc, pen, dc->PaletteColor(f.textColor));
      dc->FramedBox(f.column, f.row - 1, f.column + f.unitWidth, f.row + f.labelWidth, f.background,
                    static_cast<std::int16_t>(pen));
      dc->Transparent();
      break;
    }
    case 3: {
      dc->Opaque();
      Kel_PEN scope(dc, pen, dc->PaletteColor(f.textColor));
      dc->Diamond(f.column, f.row - 1, f.column + f.unitWidth, f.row + f.labelWidth, f.background);
      dc->Transparent();
      break;
    }
    case 4: {
      // A line takes its pen from the background colour, unlike the box and diamond, and ends one
      // row higher than they do.
      Kel_PEN scope(dc, pen, dc->PaletteColor(f.background));
      dc->Line(f.column, f.row - 1, f.column + f.unitWidth, f.row + f.labelWidth - 1);
      break;
    }
    default:
      break;
  }
  if (f.unit != nullptr && f.unit->Length() > 0) {
    dc->SelectFont(f.font);
    dc->SetColors(f.textColor, f.background);
    // For a graphic the sub-element and class id serve as the text's offset: 2 and 1 put it two
    // columns right of and one row below the graphic's origin.
    dc->TextAtCell(f.unit, f.column + f.subElement, row + f.classId);
  }
  Restore(dc, 7);
}

void Kel_BOX0::DrawViaElement(std::int16_t row, Kel_DC* dc, bool focus) {
  // The cast is unchecked, so the data type must agree with what is bound.
  if (m_dataType == kDataElement && m_bound != nullptr) {
    static_cast<Kel_ELLI*>(m_bound)->DrawLine(this, row, dc, focus ? 1 : 0);
  }
}

void Kel_BOX0::DrawRawText(std::int16_t row, Kel_DC* dc) {
  // Strings and blocks are both reached as Kel_BLC here; a binding of another data type must not
  // get past this test to the cast below.
  if (dc == nullptr || m_bound == nullptr ||
      (m_dataType != kDataString && m_dataType != kDataBlock)) {
    return;
  }
  dc->SetColors(m_format.textColor, m_format.background);
  dc->SelectFont(m_format.font);
  dc->Opaque();
  dc->ByteDump(static_cast<Kel_BLC*>(m_bound), m_format.column, row);
  Restore(dc, 7);
  dc->Transparent();
}

namespace {

void DrawMarkerCells(const Kel_MASKE& f, Kel_DC* dc) {
  const std::int16_t markers = f.MarkerCount();
  for (std::int16_t i = 0; i < markers; ++i) {
    // These are the same positions DrawLabelUnit uses for the marker captions, two columns each,
    // so a change to one must be made in both.
    const std::int32_t c = f.column + f.valueWidth + 2 * i;
    dc->Box(c, f.row, c + 2, f.row - 1, kMarkerCell);
  }
}

}  // namespace

// The layers go from back to front: the frame around label and unit, the value cells, then the
// marker cells. Reversed, the frame would cover the others.
void Kel_BOX0::DrawBackground(Kel_DC* dc) {
  if (dc == nullptr) {
    return;
  }
  const Kel_MASKE& f = m_format;
  if (LabelWidth() > 0 || f.unitWidth > 0) {
    // A label above makes the frame two rows high and only as wide as the label; otherwise it is
    // one row high and reaches the field's right edge.
    const std::int32_t right = f.LabelAbove() ? f.column + LabelWidth() : GetRightEdge();
    const std::int32_t top = f.LabelAbove() ? f.row - 2 : f.row - 1;
    // A background of 0 means the default field colour, and the highlight overrides either.
    std::int16_t colour = f.background != 0 ? f.background : kFieldBack;
    if (m_highlight) {
      colour = kHighlightBack;
    }
    dc->Box(GetLeftEdge(), f.row, right, top, colour);
  }
  std::int16_t value = kHighlightBack;
  // A bound field that can take focus gets the input colour even when it is also selected;
  // selection colours apply only to the others.
  if (CanTakeFocus(false, false) && IsBound()) {
    value = kInputBack;
  } else if (IsSelected()) {
    value = IsBound() ? kSelectedBound : kSelectedUnbound;
  }
  dc->Box(f.column, f.row, f.column + f.valueWidth, f.row - 1, value);
  DrawMarkerCells(f, dc);
}

void Kel_BOX0::DrawInputFrame(Kel_DC* dc) {
  if (dc == nullptr) {
    return;
  }
  const Kel_MASKE& f = m_format;
  Kel_PEN scope(dc, 3, dc->PaletteColor(0));
  // Selection opens the cell here too, so a selected field looks like one ready for input whether
  // or not it is bound.
  const bool open = (CanTakeFocus(false, false) && IsBound()) || IsSelected();
  dc->Box(f.column, f.row, f.column + f.valueWidth, f.row - 1, open ? kInputBack : kHighlightBack);
  DrawMarkerCells(f, dc);
}
