// Text output and measurement with the DC's font, colours, background mode and alignment.
#include <algorithm>

#include "gdi/dc.h"

using namespace w32::gdi;

extern "C" {

// Measures and draws single lines of text for a DC. Measurement and output share LayoutText and
// the font's stored metrics, so the extent reported for a string is the width TextOutA aligns by
// and the size of the background it fills. Each call looks up the DC afresh and fails with FALSE
// when the DC or its font is missing.
BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (!dc || !dc->font || !lptm) {
    return FALSE;
  }
  *lptm = dc->font->metrics;
  if (dc->type == Dc::Type::Printer) {
    lptm->tmDigitizedAspectX = dc->page.dpi;
    lptm->tmDigitizedAspectY = dc->page.dpi;
  }
  return TRUE;
}

// A null string is accepted only with a count of 0; the height is the font's full line height
// whatever the text.
BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (!dc || !dc->font || !psizl || c < 0 || (c > 0 && !lpString)) {
    return FALSE;
  }
  TextRun run;
  LayoutText(*dc->font, lpString, c, run);
  psizl->cx = run.width;
  psizl->cy = dc->font->metrics.tmHeight;
  return TRUE;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (!dc || !dc->font || c < 0 || (c > 0 && !lpString)) {
    return FALSE;
  }
  const Font& font = *dc->font;
  TextRun run;
  LayoutText(font, lpString, c, run);
  const TEXTMETRICA& tm = font.metrics;

  int left = x;
  // TA_CENTER contains the TA_RIGHT bit, so the masked value must be compared whole. With x = 100
  // and width 51, right alignment starts at 49 and centring at 75.
  switch (dc->textAlign & TA_CENTER) {
    case TA_RIGHT:
      left = x - run.width;
      break;
    case TA_CENTER:
      left = x - run.width / 2;
      break;
    default:
      break;
  }
  int top = y;
  // TA_BASELINE likewise contains the TA_BOTTOM bit; with neither set, y is the top of the line.
  switch (dc->textAlign & TA_BASELINE) {
    case TA_BASELINE:
      top = y - tm.tmAscent;
      break;
    case TA_BOTTOM:
      top = y - tm.tmHeight;
      break;
    default:
      break;
  }

  Paint paint(*dc);
  // With no context to draw into, the call still counts as a success.
  if (!paint.cr) {
    return TRUE;
  }
  cairo_t* cr = paint.cr;
  // The background goes first, as it would otherwise cover the glyphs.
  if (dc->bkMode == OPAQUE) {
    FillBox(cr, left, top, left + run.width, top + tm.tmHeight, dc->bkColor);
  }
  if (run.glyphCount > 0) {
    const int baseline = top + tm.tmAscent;
    for (int i = 0; i < run.glyphCount; ++i) {
      // The layout starts at (0, 0), so each glyph moves to the aligned left edge and down to the
      // baseline.
      run.glyphs[i].x += left;
      run.glyphs[i].y += baseline;
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_face(cr, font.face->cairo);
    cairo_set_font_matrix(cr, &font.matrix);
    // Glyph positions are given, so only the outlines are left to the options.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    SetSourceColor(cr, dc->textColor);
    cairo_show_text_glyphs(cr, run.utf8.data(), static_cast<int>(run.utf8.size()), run.glyphs,
                           run.glyphCount, run.clusters, run.clusterCount, run.flags);
    // Only glyphs are smoothed; the lines below are filled without antialiasing.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  }
  if (font.underline) {
    FillBox(cr, left, top + font.underlineTop, left + run.width,
            top + font.underlineTop + font.underlineHeight, dc->textColor);
  }
  if (font.strikeout) {
    FillBox(cr, left, top + font.strikeoutTop, left + run.width,
            top + font.strikeoutTop + font.strikeoutHeight, dc->textColor);
  }
  return TRUE;
}

}  // extern "C"
