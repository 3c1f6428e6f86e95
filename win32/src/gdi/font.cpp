// Logical fonts over fontconfig, FreeType and cairo. Heights follow Windows: a positive
// height is the whole cell (win ascent + win descent), a negative one the em size; a width
// stretches the face so that its average character width becomes that width.
#include "gdi/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "gdi/cp1252.h"

namespace w32::gdi {

namespace {

// Faces the program names, mapped to metric-compatible ones so the match does not depend on
// the machine's fontconfig aliases.
struct Substitute {
  // Compared with the lower-cased request, so entries here must be in lower case to match.
  const char* requested;
  const char* family;
};
constexpr Substitute kSubstitutes[] = {
    {"arial", "Liberation Sans"},
    {"courier new", "Liberation Mono"},
    {"times new roman", "Liberation Serif"},
};

// The average width as the Windows faces state it: lower-case letters and the space weighted
// by their frequency in English text. Newer faces (Liberation among them) give the plain mean
// over all glyphs instead, which is much wider, so it is computed from the advances here.
double WeightedAverageWidth(FT_Face ft) {
  // Weights for a to z, in thousandths: they add up to 834, and the space's 166 makes the 1000
  // that the sum is divided by. Changing one weight means rebalancing the others.
  static constexpr int kWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6, 35, 20,
                                       56, 56, 17, 4,  49,  56, 71, 31, 10, 18, 3, 18, 2};
  auto advance = [ft](char c) -> double {
    // Glyph index 0 means the face lacks the character. FT_LOAD_NO_SCALE returns the advance in
    // font units, the unit of the other Face metrics, and needs no size set on the face.
    if (FT_Get_Char_Index(ft, static_cast<unsigned char>(c)) == 0 ||
        FT_Load_Char(ft, static_cast<unsigned char>(c), FT_LOAD_NO_SCALE) != 0) {
      return -1;
    }
    return static_cast<double>(ft->glyph->metrics.horiAdvance);
  };
  // A missing space gives -166 here, and a missing letter is caught in the loop. Either way the
  // result is 0, which tells the caller to keep the average width it already has.
  double sum = advance(' ') * 166;
  if (sum < 0) {
    return 0;
  }
  for (int i = 0; i < 26; ++i) {
    double a = advance(static_cast<char>('a' + i));
    if (a < 0) {
      return 0;
    }
    sum += a * kWeights[i];
  }
  return sum / 1000;
}

std::string Lower(const char* s) {
  std::string out;
  for (; *s; ++s) {
    // Only ASCII letters are folded, so the result does not depend on the locale.
    out += static_cast<char>(*s >= 'A' && *s <= 'Z' ? *s - 'A' + 'a' : *s);
  }
  return out;
}

// Fills in the metrics in font units, first from the general face record and then from better
// sources where present. On failure the face keeps its zero ascent and descent, which ResolveFace
// treats as no face. The shared library handle has no lock of its own; ResolveFace calls this with
// its mutex held.
void ReadFaceTables(const char* file, int index, Face& face) {
  static FT_Library library = nullptr;
  if (!library && FT_Init_FreeType(&library) != 0) {
    return;
  }
  FT_Face ft = nullptr;
  if (FT_New_Face(library, file, index, &ft) != 0) {
    return;
  }
  face.unitsPerEm = ft->units_per_EM ? ft->units_per_EM : 2048;
  face.winAscent = ft->ascender;
  // FreeType gives the descender as negative below the baseline, while winDescent is a positive
  // distance: -434 becomes 434.
  face.winDescent = -ft->descender;
  face.avgWidth = face.unitsPerEm / 2;
  face.maxAdvance = ft->max_advance_width;
  face.fixedPitch = FT_IS_FIXED_WIDTH(ft);
  face.underlinePosition = ft->underline_position;
  face.underlineThickness = ft->underline_thickness;
  face.strikeoutPosition = face.unitsPerEm / 4;
  face.strikeoutSize = face.underlineThickness;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
    // If both values are zero the cell would have no height, so the ascender and descender stay in
    // use.
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      face.winAscent = os2->usWinAscent;
      face.winDescent = os2->usWinDescent;
    }
    if (os2->xAvgCharWidth > 0) {
      face.avgWidth = os2->xAvgCharWidth;
    }
    face.strikeoutPosition = os2->yStrikeoutPosition;
    face.strikeoutSize = os2->yStrikeoutSize;
  }
  // Comes last so that the weighted width wins over both the OS/2 value and the half-em default.
  if (double weighted = WeightedAverageWidth(ft); weighted > 0) {
    face.avgWidth = weighted;
  }
  FT_Done_Face(ft);
}

// Finds the face for a name, weight and slant, and keeps it for the life of the process. The mutex
// is held through the whole lookup, so two threads asking for the same face do not resolve it
// twice. Null results are not cached, so a failed request is tried again next time.
std::shared_ptr<const Face> ResolveFace(const char* name, int weight, bool italic) {
  static std::mutex mutex;
  static std::map<std::tuple<std::string, int, bool>, std::shared_ptr<const Face>> cache;
  std::string key = Lower(name);
  std::lock_guard<std::mutex> lock(mutex);
  auto found = cache.find({key, weight, italic});
  if (found != cache.end()) {
    return found->second;
  }
  std::string family = name[0] ? name : "Liberation Sans";
  for (const Substitute& s : kSubstitutes) {
    if (key == s.requested) {
      family = s.family;
    }
  }
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Fontconfig has its own weight scale: the Windows and OpenType value 400 becomes 80 there.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // FcFontMatch expects both the configuration's rules and the defaults to have been applied to
  // the pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) {
    return nullptr;
  }
  auto face = std::make_shared<Face>();
  FcChar8* file = nullptr;
  int index = 0;
  FcChar8* matchedFamily = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    ReadFaceTables(reinterpret_cast<const char*>(file), index, *face);
  }
  if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch) {
    face->family = reinterpret_cast<const char*>(matchedFamily);
  }
  // The file and family strings belong to `match`, so the pattern is destroyed only after they
  // have been used and the cairo face exists.
  face->cairo = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  // MakeFont divides by this sum. Dropping the face here also releases its cairo face through the
  // destructor.
  if (face->winAscent + face->winDescent <= 0) {
    return nullptr;
  }
  cache[{key, weight, italic}] = face;
  return face;
}

int Round(double v) {
  return static_cast<int>(std::lround(v));
}

}  // namespace

Face::~Face() {
  if (cairo) {
    cairo_font_face_destroy(cairo);
  }
}

Font::~Font() {
  if (scaled) {
    cairo_scaled_font_destroy(scaled);
  }
}

std::shared_ptr<Font> MakeFont(const LOGFONTA& lf) {
  // The extra zero byte ends a name that fills lfFaceName without a terminator.
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
  // Zero or a negative weight means normal; larger values are held to 1-1000.
  int weight = lf.lfWeight > 0 ? std::clamp<int>(lf.lfWeight, 1, 1000) : FW_NORMAL;
  std::shared_ptr<const Face> face = ResolveFace(name, weight, lf.lfItalic != 0);
  if (!face) {
    return nullptr;
  }
  const double cellUnits = face->winAscent + face->winDescent;
  const double upem = face->unitsPerEm;
  int cellHeight = 0;
  double emY = 0;
  // With ascent 1854, descent 434 and 2048 units per em, height 16 gives an em of 16 * 2048 / 2288
  // = 14.32 pixels. Height -16 makes the em 16 and the cell round(17.875) = 18. Height 0 takes an
  // em of 12.
  if (lf.lfHeight > 0) {
    cellHeight = lf.lfHeight;
    emY = lf.lfHeight * upem / cellUnits;
  } else {
    emY = lf.lfHeight < 0 ? -static_cast<double>(lf.lfHeight) : 12.0;
    cellHeight = std::max(1, Round(emY * cellUnits / upem));
  }
  int aveWidth = 0;
  double emX = emY;
  // Only the horizontal em changes, so the glyphs are stretched: width 7 with an average of 1000
  // units gives 7 * 2048 / 1000 = 14.34. Without a positive width the face keeps its proportions.
  if (lf.lfWidth > 0) {
    aveWidth = lf.lfWidth;
    emX = lf.lfWidth * upem / face->avgWidth;
  } else {
    aveWidth = std::max(1, Round(face->avgWidth * emY / upem));
  }

  auto font = std::make_shared<Font>();
  font->face = face;
  cairo_matrix_init_scale(&font->matrix, emX, emY);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  // Whole-pixel advances, as GDI places glyphs; outlines stay unhinted so the stretch is even.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  font->scaled = cairo_scaled_font_create(face->cairo, &font->matrix, &identity, options);
  cairo_font_options_destroy(options);
  // cairo reports failure through an error object, not null. The font already owns it, so
  // returning releases it.
  if (cairo_scaled_font_status(font->scaled) != CAIRO_STATUS_SUCCESS) {
    return nullptr;
  }

  TEXTMETRICA& tm = font->metrics;
  tm.tmHeight = cellHeight;
  // Only the ascent is rounded and the descent takes the rest, so the two always add up to the
  // cell height: 16 * 1854 / 2288 rounds to 13, leaving 3.
  tm.tmAscent = std::min(cellHeight, Round(face->winAscent * cellHeight / cellUnits));
  tm.tmDescent = cellHeight - tm.tmAscent;
  tm.tmInternalLeading = std::max(0, cellHeight - Round(emY));
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = aveWidth;
  tm.tmMaxCharWidth = std::max(aveWidth, Round(face->maxAdvance * emX / upem));
  tm.tmWeight = weight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  // As GDI reports it, from the face found: the low bit set means variable pitch; then
  // TMPF_VECTOR and TMPF_TRUETYPE.
  tm.tmPitchAndFamily =
      static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | 0x06 | (face->fixedPitch ? 0 : 1));
  tm.tmCharSet = lf.lfCharSet;

  font->underline = lf.lfUnderline != 0;
  font->strikeout = lf.lfStrikeOut != 0;
  const double scaleY = emY / upem;
  // Thin lines are kept at one pixel or more so that they do not vanish at small sizes.
  font->underlineHeight = std::max(1, Round(face->underlineThickness * scaleY));
  // Positions are measured upwards from the baseline but rows downwards, hence the subtraction. At
  // ascent 13 and scale 0.007, position -217 gives 13 + 2 = row 15. The next line then pulls the
  // underline up if it would leave the cell.
  font->underlineTop = tm.tmAscent - Round(face->underlinePosition * scaleY);
  font->underlineTop = std::min(font->underlineTop, cellHeight - font->underlineHeight);
  font->strikeoutHeight = std::max(1, Round(face->strikeoutSize * scaleY));
  font->strikeoutTop = tm.tmAscent - Round(face->strikeoutPosition * scaleY);
  return font;
}

TextRun::~TextRun() {
  if (glyphs) {
    cairo_glyph_free(glyphs);
  }
  if (clusters) {
    cairo_text_cluster_free(clusters);
  }
}

void LayoutText(const Font& font, const char* bytes, int count, TextRun& run) {
  run.utf8.clear();
  run.width = 0;
  if (count <= 0) {
    return;
  }
  std::string clean(bytes, static_cast<std::size_t>(count));
  // Zero bytes become spaces, so each still takes up one character's width.
  std::replace(clean.begin(), clean.end(), '\0', ' ');
  AppendCp1252AsUtf8(clean.data(), clean.size(), run.utf8);
  // In a fresh run the glyph and cluster pointers are null, which makes cairo allocate the arrays;
  // the TextRun destructor frees them.
  cairo_status_t status = cairo_scaled_font_text_to_glyphs(
      font.scaled, 0, 0, run.utf8.data(), static_cast<int>(run.utf8.size()), &run.glyphs,
      &run.glyphCount, &run.clusters, &run.clusterCount, &run.flags);
  if (status != CAIRO_STATUS_SUCCESS) {
    // With zero counts a caller looping over the run finds nothing to draw.
    run.glyphCount = 0;
    run.clusterCount = 0;
    return;
  }
  cairo_text_extents_t extents;
  cairo_scaled_font_glyph_extents(font.scaled, run.glyphs, run.glyphCount, &extents);
  // The width is the pen's total advance, not the inked area, so trailing spaces count.
  run.width = Round(extents.x_advance);
}

}  // namespace w32::gdi

// Fontconfig loses a few blocks while it parses the system's configuration files; the leak
// checker of sanitized builds would report them against whichever program draws text.
extern "C" const char* __lsan_default_suppressions() {
  // The leak checker's runtime calls this function by name and reads one pattern per line.
  return "leak:libfontconfig.so\n";
}
