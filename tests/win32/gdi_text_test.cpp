// Fonts and text: the cell metrics the program asks for, extents, the opaque text box and its
// reference point, and CP1252 bytes drawn as their Unicode glyphs.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "w32/gdi_test.h"

namespace {

// Checks a GDI text implementation by drawing on small in-memory device contexts and reading the
// pixels back. MakeFont builds a font, TextDc selects it into a white image and takes over its
// cleanup, and FindInk reduces the result to a bounding box, a pixel count and a darkness sum. The
// metric and extent tests compare numbers only, while the drawing tests compare where box or ink
// pixels land relative to the point given to TextOutA. The CP1252 tests compare the drawing pixel
// by pixel with one that cairo makes from UTF-8. Many expected positions rest on the 12 x 20
// Courier New cell, whose baseline lies 15 rows below its top.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A positive height asks for the whole cell, a negative one for the em alone, and width 0 keeps
// the face's own proportions. The caller owns the returned font; most tests hand it straight to a
// TextDc, which deletes it.
HFONT MakeFont(const char* face, int weight, int width, int height, bool underline = false) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfWeight = weight;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = OUT_STROKE_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = DRAFT_QUALITY;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
  // stays terminated even when it is cut.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

// A pixel counts as ink when its channels average below 160, which takes in the darker part of
// smoothed edges. Pure blue sums to 255, under the limit of 480, so it would count too; tests that
// measure ink therefore keep the background white.
bool IsInk(COLORREF c) {
  return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160;
}

// Columns [left, right) and rows [top, bottom) holding ink; all zero when there is none.
struct InkBox {
  int left = 0, top = 0, right = 0, bottom = 0, count = 0;
  long darkness = 0;  // summed over every pixel, ink or not
};

InkBox FindInk(HDC dc, int width, int height) {
  // The box starts inside out, with left and top at the far edges and right and bottom at 0, so
  // the first ink pixel sets all four sides through min and max.
  InkBox box{width, height, 0, 0, 0, 0};
  long darkness = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      COLORREF c = w32::test::PixelAt(dc, x, y);
      // White adds 0 and black adds 765, so pale smoothed edges that IsInk rejects still weigh in.
      darkness += 3 * 255 - GetRValue(c) - GetGValue(c) - GetBValue(c);
      if (IsInk(c)) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        // Right and bottom are exclusive, hence the + 1: a single ink pixel at x = 30 gives left
        // 30 and right 31.
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
        ++box.count;
      }
    }
  }
  // Without ink the box is still inside out, so it is reset to zeros. The darkness is stored
  // afterwards so that it survives the reset.
  if (!box.count) {
    box = InkBox{};
  }
  box.darkness = darkness;
  return box;
}

// A DC with one font selected, freed at the end of the test.
class TextDc {
 public:
  // Takes ownership of the font. The members are initialised in declaration order, so dc_ must
  // stay declared before old_, whose initialiser selects the font into it.
  TextDc(int width, int height, HFONT font)
      : width_(width),
        height_(height),
        dc_(w32::test::CreateImageDC(width, height, kWhite)),
        font_(font),
        old_(SelectObject(dc_, font)) {}
  ~TextDc() {
    // The previous font goes back first because a GDI font should not be deleted while it is
    // selected into a DC.
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  InkBox Ink() const { return FindInk(dc_, width_, height_); }

 private:
  int width_, height_;
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

struct MetricsCase {
  const char* face;
  int weight;
  bool underline;
  int width;
  int height;
};

class GdiFontMetrics : public ::testing::TestWithParam<MetricsCase> {};

// The program's twelve fonts on a 1280-pixel screen: the metrics come back as requested.
TEST_P(GdiFontMetrics, RequestedHeightAndAverageWidthComeBack) {
  const MetricsCase& c = GetParam();
  // The 8 x 8 image is enough because nothing is drawn; only the selected font matters.
  TextDc t(8, 8, MakeFont(c.face, c.weight, c.width, c.height, c.underline));
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(t.dc(), &tm));
  EXPECT_EQ(tm.tmHeight, c.height);
  EXPECT_EQ(tm.tmAveCharWidth, c.width);
  // Ascent and descent must split the cell without a gap, since other tests place the baseline by
  // the ascent.
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_EQ(tm.tmUnderlined != 0, c.underline);
  // The low bit marks a variable-pitch face, whatever pitch was asked for.
  EXPECT_EQ(tm.tmPitchAndFamily & 0x01, std::string(c.face) == "Arial" ? 1 : 0);
}

// Each row gives face, weight, underline, average width and cell height. The last row spells the
// face in lower case and must still give the requested size and a fixed pitch.
INSTANTIATE_TEST_SUITE_P(ProgramFonts, GdiFontMetrics,
                         ::testing::Values(MetricsCase{"Courier New", 400, false, 12, 20},
                                           MetricsCase{"Courier New", 700, false, 12, 20},
                                           MetricsCase{"Courier New", 400, true, 12, 20},
                                           MetricsCase{"Courier New", 700, true, 12, 20},
                                           MetricsCase{"Arial", 800, false, 36, 54},
                                           MetricsCase{"Courier New", 400, false, 7, 14},
                                           MetricsCase{"Arial", 800, false, 24, 36},
                                           MetricsCase{"Arial", 400, false, 10, 20},
                                           MetricsCase{"Arial", 700, true, 10, 20},
                                           MetricsCase{"Arial", 300, false, 8, 16},
                                           MetricsCase{"courier new", 400, false, 24, 40}));

TEST(GdiFontMetrics, UnstretchedFontsUseTheFaceProportions) {
  // Arial's cell is 2288/2048 of the em and its average width 904/2048.
  TextDc em(8, 8, MakeFont("Arial", 400, 0, -16));
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(em.dc(), &tm));
  // The negative height fixes the em at 16: 16 * 2288 / 2048 = 17.9 rounds to 18, and 16 * 904 /
  // 2048 = 7.06 rounds to 7.
  EXPECT_EQ(tm.tmHeight, 18);
  EXPECT_EQ(tm.tmAveCharWidth, 7);
  TextDc cell(8, 8, MakeFont("Arial", 400, 0, 20));
  ASSERT_TRUE(GetTextMetricsA(cell.dc(), &tm));
  // The positive height fixes the cell at 20, which makes the em about 17.9 and the average width
  // 20 * 904 / 2288 = 7.9, rounded to 8.
  EXPECT_EQ(tm.tmHeight, 20);
  EXPECT_EQ(tm.tmAveCharWidth, 8);
}

TEST(GdiTextExtent, MonospacedCellsAndStretchedProportionalText) {
  TextDc mono(8, 8, MakeFont("Courier New", 400, 12, 20));
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32A(mono.dc(), "ABCDEFGHIJ", 10, &size));
  EXPECT_EQ(size.cx, 120);
  EXPECT_EQ(size.cy, 20);
  // Three bytes above 0x7F must measure as three cells, 3 * 12 = 36, so they are taken one
  // character per byte and not as a multi-byte sequence.
  ASSERT_TRUE(GetTextExtentPoint32A(mono.dc(), "\x95\xE4\xDF", 3, &size));
  EXPECT_EQ(size.cx, 36);
  ASSERT_TRUE(GetTextExtentPoint32A(mono.dc(), "", 0, &size));
  EXPECT_EQ(size.cx, 0);
  // An empty string is a valid request of width 0, but a negative count must be refused.
  EXPECT_FALSE(GetTextExtentPoint32A(mono.dc(), "A", -1, &size));

  // With Arial's advances the lower-case alphabet is about 288 pixels at average width 10; a
  // stretch taken from the plain glyph mean would make it a quarter narrower.
  TextDc prop(8, 8, MakeFont("Arial", 400, 10, 20));
  ASSERT_TRUE(GetTextExtentPoint32A(prop.dc(), "abcdefghijklmnopqrstuvwxyz", 26, &size));
  EXPECT_GE(size.cx, 280);
  EXPECT_LE(size.cx, 296);
  SIZE narrow{}, wide{};
  GetTextExtentPoint32A(prop.dc(), "iiii", 4, &narrow);
  GetTextExtentPoint32A(prop.dc(), "WWWW", 4, &wide);
  // Stretching to the requested average width must scale the advances and not even them out: four
  // narrow letters stay under half the width of four wide ones.
  EXPECT_LT(narrow.cx * 2, wide.cx);
}

struct BoxCase {
  const char* name;
  UINT align;
  int expectLeft;  // text box for "    " (48 x 20) drawn at (100, 40)
  int expectTop;
};

class GdiTextBox : public ::testing::TestWithParam<BoxCase> {};

// The text is blanks only, so the pixels show the background box and no glyph can hide an edge.
TEST_P(GdiTextBox, OpaqueBoxSitsAtTheReferencePoint) {
  const BoxCase& c = GetParam();
  TextDc t(200, 100, MakeFont("Courier New", 400, 12, 20));
  SetBkColor(t.dc(), kBlue);
  SetTextAlign(t.dc(), c.align);
  ASSERT_TRUE(TextOutA(t.dc(), 100, 40, "    ", 4));
  // r and b are the first column and row outside the box. For LeftTop the box covers columns 100
  // to 147 and rows 40 to 59, so (147, 59) must be blue while column 148 and row 60 are still
  // white.
  const int l = c.expectLeft, tp = c.expectTop, r = l + 48, b = tp + 20;
  EXPECT_EQ(w32::test::PixelAt(t.dc(), l, tp), kBlue);
  EXPECT_EQ(w32::test::PixelAt(t.dc(), r - 1, b - 1), kBlue);
  EXPECT_EQ(w32::test::PixelAt(t.dc(), l - 1, tp), kWhite);
  EXPECT_EQ(w32::test::PixelAt(t.dc(), r, tp), kWhite);
  EXPECT_EQ(w32::test::PixelAt(t.dc(), l, tp - 1), kWhite);
  EXPECT_EQ(w32::test::PixelAt(t.dc(), l, b), kWhite);
}

// The expected corner is the reference point (100, 40) moved by the alignment: right gives 100 -
// 48 = 52, centre 100 - 24 = 76, bottom 40 - 20 = 20, and baseline 40 less the ascent of 15.
INSTANTIATE_TEST_SUITE_P(
    Alignments, GdiTextBox,
    ::testing::Values(BoxCase{"LeftTop", TA_LEFT | TA_TOP, 100, 40},
                      BoxCase{"Right", TA_RIGHT, 52, 40}, BoxCase{"Center", TA_CENTER, 76, 40},
                      BoxCase{"Bottom", TA_BOTTOM, 100, 20},
                      BoxCase{"RightBaseline", TA_RIGHT | TA_BASELINE, 52, 40 - 15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GdiText, TransparentModeLeavesTheBackground) {
  TextDc t(100, 40, MakeFont("Courier New", 400, 12, 20));
  SetBkColor(t.dc(), kBlue);
  SetBkMode(t.dc(), TRANSPARENT);
  TextOutA(t.dc(), 10, 10, "  ", 2);
  // The pixel lies inside the first blank's cell, columns 10 to 21 and rows 10 to 29, so an opaque
  // box would have turned it blue.
  EXPECT_EQ(w32::test::PixelAt(t.dc(), 12, 12), kWhite);
}

TEST(GdiText, InkLiesInsideTheCellBelowTheTopLeftPoint) {
  TextDc t(200, 60, MakeFont("Courier New", 400, 12, 20));
  TEXTMETRICA tm{};
  GetTextMetricsA(t.dc(), &tm);
  SetTextColor(t.dc(), RGB(0, 0, 0));
  ASSERT_TRUE(TextOutA(t.dc(), 30, 20, "HHHH", 4));
  InkBox ink = t.Ink();
  ASSERT_GT(ink.count, 0);
  // Capitals start a few pixels below the cell top and stand on the baseline.
  EXPECT_GE(ink.top, 21);
  EXPECT_LE(ink.top, 26);
  // The bottom is exclusive, so equality means the last ink row is the one directly above the
  // baseline.
  EXPECT_EQ(ink.bottom, 20 + tm.tmAscent);
  EXPECT_GE(ink.left, 30);
  EXPECT_LE(ink.right, 30 + 48);
  // The fourth cell starts at 30 + 36 = 66, so ink beyond it proves that the last letter was drawn
  // too.
  EXPECT_GT(ink.right, 30 + 36);
}

TEST(GdiText, RightAlignedTextEndsAtTheReferencePoint) {
  TextDc t(200, 60, MakeFont("Arial", 400, 10, 20));
  SetTextAlign(t.dc(), TA_RIGHT);
  SIZE size{};
  GetTextExtentPoint32A(t.dc(), "1234.5", 6, &size);
  ASSERT_TRUE(TextOutA(t.dc(), 150, 10, "1234.5", 6));
  InkBox ink = t.Ink();
  EXPECT_LE(ink.right, 150);
  EXPECT_GE(ink.right, 147);
  // The drawn text must fill the measured extent: its ink may start at most 3 pixels inside the
  // left edge and end at most 3 before the reference point, which leaves room for the glyphs' side
  // bearings.
  EXPECT_GE(ink.left, 150 - size.cx);
  EXPECT_LE(ink.left, 150 - size.cx + 3);
}

TEST(GdiText, WeightAndUnderlineChangeTheInk) {
  auto inkOf = [](HFONT font, const char* text) {
    TextDc t(200, 40, font);
    SetBkMode(t.dc(), TRANSPARENT);
    TextOutA(t.dc(), 5, 5, text, static_cast<int>(std::strlen(text)));
    return t.Ink();
  };
  InkBox regular = inkOf(MakeFont("Courier New", 400, 12, 20), "HHHH");
  InkBox bold = inkOf(MakeFont("Courier New", 700, 12, 20), "HHHH");
  // Darkness is compared and not the pixel count, because smoothing can thicken a stroke without
  // moving pixels over the ink limit. Bold must be more than a third darker: 9000 for regular
  // would need over 12000.
  EXPECT_GT(bold.darkness, regular.darkness * 4 / 3);
  // Blanks have no glyph ink, so whatever the underlined run shows is the underline itself.
  InkBox plainBlanks = inkOf(MakeFont("Arial", 400, 10, 20), "   ");
  InkBox underlined = inkOf(MakeFont("Arial", 400, 10, 20, true), "   ");
  EXPECT_EQ(plainBlanks.count, 0);
  ASSERT_GT(underlined.count, 0);
  EXPECT_GT(underlined.top, 5 + 15);  // below the baseline
  EXPECT_LE(underlined.bottom, 5 + 20);
}

// Renders UTF-8 with cairo's own font lookup at the same size, as a reference for the glyphs.
std::vector<bool> ReferenceInk(const char* utf8, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "Liberation Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // Liberation Mono: cell 2320 units of 2048, advance 1229; 12 x 20 cells.
  cairo_matrix_t m;
  // The two axes are scaled apart: about 20.0 across makes the advance 12 pixels, and about 17.66
  // down makes the cell 20 pixels.
  cairo_matrix_init_scale(&m, 12.0 * 2048 / 1229, 20.0 * 2048 / 2320);
  cairo_set_font_matrix(cr, &m);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  // With hinting off for outlines and metrics, cairo does not snap glyphs or advances to whole
  // pixels, which would shift the reference against the scaled cell.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Cairo places text by its baseline, while TextOutA in the test gets the cell's top at y = 10,
  // so the ascent of 15 is added here.
  cairo_move_to(cr, 10, 10 + 15);
  cairo_show_text(cr, utf8);
  cairo_destroy(cr);
  // Pending drawing must be flushed before the pixel memory is read directly.
  cairo_surface_flush(surface);
  std::vector<bool> ink;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The stride counts bytes, so it is applied before the cast to 32-bit pixels. RGB24 keeps
      // red in bits 16 to 23 of the native word, green below it and blue lowest.
      std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
      ink.push_back(IsInk(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)));
    }
  }
  // The pixel memory belongs to the surface, so it can go only after the flags have been copied
  // out.
  cairo_surface_destroy(surface);
  return ink;
}

// The same text twice: the bytes given to TextOutA and the UTF-8 given to cairo.
struct GlyphCase {
  const char* name;
  const char* cp1252;
  const char* utf8;
};

class GdiCp1252 : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(GdiCp1252, BytesDrawTheirUnicodeGlyphs) {
  const GlyphCase& c = GetParam();
  constexpr int kW = 140, kH = 40;
  TextDc t(kW, kH, MakeFont("Courier New", 400, 12, 20));
  SetBkMode(t.dc(), TRANSPARENT);
  ASSERT_TRUE(TextOutA(t.dc(), 10, 10, c.cp1252, static_cast<int>(std::strlen(c.cp1252))));
  std::vector<bool> expected = ReferenceInk(c.utf8, kW, kH);
  int inked = 0, differing = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      bool ink = IsInk(w32::test::PixelAt(t.dc(), x, y));
      inked += ink ? 1 : 0;
      differing += ink != expected[static_cast<std::size_t>(y * kW + x)] ? 1 : 0;
    }
  }
  // Two blank images would agree perfectly, so some ink is required before the comparison means
  // anything.
  EXPECT_GT(inked, 4);
  // Two pixels may fall on different sides of the ink limit through rounding; a wrong glyph would
  // differ in far more.
  EXPECT_LE(differing, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GdiCp1252,
    ::testing::Values(GlyphCase{"Bullet", "\x95", "\u2022"},
                      GlyphCase{"Umlauts", "\xE4\xF6\xFC\xC4\xD6\xDC\xDF",
                                "\u00E4\u00F6\u00FC\u00C4\u00D6\u00DC\u00DF"},
                      GlyphCase{"EuroAndDashes", "\x80\x96\x97", "\u20AC\u2013\u2014"},
                      GlyphCase{"QuotesAndTrademark", "\x84\x93\x99", "\u201E\u201C\u2122"},
                      GlyphCase{"Ascii", "Ab1;", "Ab1;"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GdiCp1252, BulletIsNotAMiddleDotOrABox) {
  auto inkOf = [](const char* text) {
    TextDc t(60, 40, MakeFont("Courier New", 400, 12, 20));
    TextOutA(t.dc(), 10, 10, text, 1);
    return t.Ink();
  };
  InkBox bullet = inkOf("\x95");
  InkBox dot = inkOf("\xB7");
  // Byte 0xB7 is the middle dot in CP1252, a much smaller mark than the bullet, so substituting
  // one for the other fails here.
  EXPECT_GT(bullet.count, dot.count * 2);
  // Round and near the middle of the x-height, well inside the cell.
  EXPECT_LE(std::abs((bullet.right - bullet.left) - (bullet.bottom - bullet.top)), 2);
  // The cell spans rows 10 to 29 with its baseline at 25. The bullet must stay clear of both the
  // upper cell and the baseline, which a tall placeholder box would not.
  EXPECT_GT(bullet.top, 10 + 5);
  EXPECT_LT(bullet.bottom, 10 + 15);
}

}  // namespace
