// Logical fonts: face lookup through fontconfig, Windows cell metrics from the font's own
// tables, and text laid out into glyphs at whole-pixel advances.
#ifndef SERANTO_WIN32_GDI_FONT_H
#define SERANTO_WIN32_GDI_FONT_H

#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "gdi/objects.h"

namespace w32::gdi {

// One resolved font file with its metrics in font units.
struct Face {
  ~Face();
  cairo_font_face_t* cairo = nullptr;
  std::string family;
  double unitsPerEm = 2048;
  double winAscent = 0;
  double winDescent = 0;
  double avgWidth = 0;
  double maxAdvance = 0;
  double underlinePosition = 0;  // below the baseline when negative
  double underlineThickness = 0;
  double strikeoutPosition = 0;
  double strikeoutSize = 0;
  bool fixedPitch = false;
};

struct Font : Object {
  static constexpr Kind kKind = Kind::Font;
  Font() : Object(kKind) {}
  ~Font() override;

  std::shared_ptr<const Face> face;
  cairo_matrix_t matrix{};                // em size across and down, in pixels
  cairo_scaled_font_t* scaled = nullptr;  // at an identity device transform
  TEXTMETRICA metrics{};
  bool underline = false;
  bool strikeout = false;
  int underlineTop = 0;  // from the cell top
  int underlineHeight = 1;
  int strikeoutTop = 0;
  int strikeoutHeight = 1;
};

// Null when no face at all can be found.
std::shared_ptr<Font> MakeFont(const LOGFONTA& lf);

struct TextRun {
  TextRun() = default;
  TextRun(const TextRun&) = delete;
  TextRun& operator=(const TextRun&) = delete;
  ~TextRun();
  std::string utf8;
  cairo_glyph_t* glyphs = nullptr;
  int glyphCount = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int clusterCount = 0;
  cairo_text_cluster_flags_t flags{};
  int width = 0;
};

// Lays out CP1252 bytes with the pen position starting at (0, 0) on the baseline.
void LayoutText(const Font& font, const char* bytes, int count, TextRun& run);

}  // namespace w32::gdi

#endif
