// Character-cell drawing on image surfaces: cell geometry, text placement, shapes in palette
// colours, the font sizes, the palette and the grey fallback brush.
#include "base/Kel_DC.h"

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "base/Kel_BLC.h"
#include "w32/gdi_test.h"
#include "w32/user_test.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(192, 0, 0);  // palette 4

// A surface whose columns divide a chosen width.
class FixedWidthDC : public Kel_DC {
 public:
  explicit FixedWidthDC(std::int32_t width) : m_width(width) {}
  // MakeFonts divides this value by the column count, so overriding it sets the cell width without
  // touching the screen size.
  std::int32_t UsableWidth() override { return m_width; }

 private:
  std::int32_t m_width;
};

// A surface on a white image with the report writer's fonts for a 1280-pixel screen
// (cell width 12, line height 21) and the palette.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen size has to be set before MakeScreenFonts, which derives the cell width from it:
    // 1280 / 80 = 16, down to 12. The pixel positions in the tests below are built on 12 and 21,
    // so the assertions at the end stop a test early if the metrics differ.
    w32::test::SetScreenSize(1280, 1024);
    m_image = w32::test::CreateImageDC(400, 300, kWhite);
    m_dc.SetFonts(&m_fonts);
    m_dc.SetPalette(&m_palette);
    m_dc.SetDC(m_image);
    ASSERT_TRUE(m_dc.MakeScreenFonts(80, 60, 300, 200));
    ASSERT_EQ(m_dc.CellWidth(), 12);
    ASSERT_EQ(m_dc.LineHeight(), 21);
  }
  void TearDown() override {
    DeleteDC(m_image);
    // The screen size is set outside the fixture and would otherwise carry over into the next
    // test.
    w32::test::Reset();
  }
  COLORREF Pixel(int x, int y) const { return w32::test::PixelAt(m_image, x, y); }

  // The surface holds pointers to the fonts and the palette. Members are destroyed in reverse
  // order, so both must stay declared before m_dc to outlive it.
  Kel_FONTS m_fonts;
  Kel_Farben m_palette;
  Kel_DC m_dc;
  HDC m_image = nullptr;
};

TEST(DrawFonts, CellWidthFromTheUsableWidth) {
  struct Case {
    std::int32_t width;
    std::int16_t columns;
    std::int16_t cell;
    std::int16_t line;
  } cases[] = {
      {500, 80, 6, 11},    // raw width 6
      {400, 80, 6, 11},    // raw width 5 is raised to 6
      {1280, 80, 12, 22},  // raw 16, down to a multiple of 6
      {1536, 80, 18, 34},  // raw 19
      {1280, 1, 12, 22},   // columns below 2 mean 80
  };
  for (const Case& c : cases) {
    Kel_FONTS fonts;
    FixedWidthDC dc(c.width);
    dc.SetFonts(&fonts);
    ASSERT_TRUE(dc.MakeFonts(c.columns, 60, 300, 200)) << c.width;
    EXPECT_EQ(dc.CellWidth(), c.cell) << c.width;
    EXPECT_EQ(dc.LineHeight(), c.line) << c.width;
    EXPECT_TRUE(dc.FontsMade());
  }
  // Without a Kel_FONTS object there is nowhere to put the fonts, so making them fails and
  // FontsMade() stays false.
  FixedWidthDC noFonts(1280);
  EXPECT_FALSE(noFonts.MakeFonts(80, 60, 300, 200));
  EXPECT_FALSE(noFonts.FontsMade());
}

TEST(DrawFonts, TwelveSizesOnA1280Screen) {
  // Width and height by font index. Font 5 takes the small percentage of the cell width, 12 * 60 /
  // 100 = 7, font 4 the large one, 12 * 300 / 100 = 36, and font 6 the last one, 12 * 200 / 100 =
  // 24.
  const std::int16_t sizes[Kel_FONTS::kCount][2] = {
      {12, 20}, {12, 20}, {12, 20}, {12, 20}, {36, 54}, {7, 14},
      {24, 36}, {10, 20}, {10, 20}, {10, 20}, {10, 20}, {8, 16},
  };
  Kel_FONTS fonts;
  FixedWidthDC dc(1280);
  dc.SetFonts(&fonts);
  ASSERT_TRUE(dc.MakeFonts(80, 60, 300, 200));
  for (int i = 0; i < Kel_FONTS::kCount; ++i) {
    EXPECT_NE(fonts.Font(i), nullptr) << i;
    EXPECT_EQ(fonts.Width(i), sizes[i][0]) << "font " << i;
    EXPECT_EQ(fonts.Height(i), sizes[i][1]) << "font " << i;
  }
  // Defaults for percentages out of their range: small 60, large 400.
  ASSERT_TRUE(dc.MakeFonts(80, 1, 99, 200));
  // 1 and 99 are both rejected, so the widths are 12 * 60 / 100 = 7 and 12 * 400 / 100 = 48.
  EXPECT_EQ(fonts.Width(5), 7);
  EXPECT_EQ(fonts.Width(4), 48);
}

TEST(DrawFonts, ScreenWidthAboveThirteenHundredCountsFourFifths) {
  // Screen width and the usable width expected from it. 1300 itself is still taken whole; above
  // it, 1920 * 4 / 5 = 1536 and 1600 * 4 / 5 = 1280.
  const std::int32_t cases[][2] = {{1280, 1280}, {1300, 1300}, {1920, 1536}, {1600, 1280}};
  for (const auto& c : cases) {
    w32::test::SetScreenSize(c[0], 1024);
    Kel_DC dc;
    EXPECT_EQ(dc.UsableWidth(), c[1]) << c[0];
  }
  w32::test::Reset();
}

TEST_F(DrawTest, CellGeometry) {
  struct Case {
    std::int32_t col, row;
    // Columns count from one and rows from zero: x = (col - 1) * 12 and y = row * 21, so (3, 2)
    // gives (24, 42). Column 0 lands at -12 if negatives are allowed and at 0 if not.
    bool negatives;
    std::int32_t x, y;
  } cases[] = {
      {1, 1, true, 0, 21},
      {3, 2, true, 24, 42},
      {0, 0, true, -12, 0},
      {0, 5, false, 0, 105},
  };
  for (const Case& c : cases) {
    std::int32_t x = c.col, y = c.row;
    ASSERT_TRUE(m_dc.CellToPixel(x, y, c.negatives));
    EXPECT_EQ(x, c.x) << c.col << "," << c.row;
    EXPECT_EQ(y, c.y) << c.col << "," << c.row;
  }
  std::int32_t x = 37, y = 64;
  // Plain division, 37 / 12 = 3 and 64 / 21 = 3, with no one added to the column. This is not the
  // inverse of CellToPixel, which puts column 3 at x = 24.
  ASSERT_TRUE(m_dc.PixelsToCells(x, y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 3);
  EXPECT_EQ(m_dc.ColsToPixels(5), 60);
  EXPECT_EQ(m_dc.RowsToPixels(2), 42);
  EXPECT_EQ(m_dc.PixelsToCols(35), 2);
  EXPECT_EQ(m_dc.PixelsToRows(41), 1);
  RECT r{1, 2, 3, 4};
  // Here columns are multiplied without taking one off, so left 1 becomes 12, where CellToPixel
  // would give 0.
  ASSERT_TRUE(m_dc.RectCellsToPixels(r));
  EXPECT_EQ(r.left, 12);
  EXPECT_EQ(r.top, 42);
  EXPECT_EQ(r.right, 36);
  EXPECT_EQ(r.bottom, 84);

  // Without metrics every conversion fails, and no text is drawn.
  Kel_DC bare;
  bare.SetDC(m_image);
  // Both were changed by the conversions above and must be cells again.
  x = y = 1;
  EXPECT_FALSE(bare.CellToPixel(x, y, true));
  EXPECT_EQ(bare.ColsToPixels(5), 0);
  Kel_BLC_STR text("A");
  EXPECT_FALSE(bare.TextAtCell(&text, 1, 1));
}

TEST_F(DrawTest, CellsAndRows) {
  std::int16_t cols = 0, rows = 0;
  // A column count of 0 is not taken as such and reads back as 76. In the same way the -1 further
  // down leaves the rows at 40.
  m_dc.SetCells(0, 40);
  m_dc.GetCells(cols, rows);
  EXPECT_EQ(cols, 76);
  EXPECT_EQ(rows, 58);  // the page rows, not the rows just set
  EXPECT_EQ(m_dc.Rows(), 40);
  m_dc.SetCells(90, -1);
  EXPECT_EQ(m_dc.Columns(), 90);
  EXPECT_EQ(m_dc.Rows(), 40);
  // Rows run from 1 to the row count, both ends included.
  EXPECT_FALSE(m_dc.IsRowInRange(0));
  EXPECT_TRUE(m_dc.IsRowInRange(1));
  EXPECT_TRUE(m_dc.IsRowInRange(40));
  EXPECT_FALSE(m_dc.IsRowInRange(41));
}

// Opaque text on a red background shows where the text box starts.
TEST_F(DrawTest, TextStandsOneRowHigherThanItsCellPlusOnePixel) {
  struct Case {
    // x is (col - 1) * 12 and y is (row - 1) * 21 + 1, so cell (2, 3) starts at (12, 43).
    std::int32_t col, row, x, y;
  } cases[] = {{1, 1, 0, 1}, {2, 3, 12, 43}, {5, 2, 48, 22}};
  Kel_BLC_STR text(" ");
  m_dc.Opaque();
  // The second index is the background. A blank has no strokes, so its box comes out entirely in
  // red and its edges can be read from single pixels.
  m_dc.SetColors(0, 4);
  for (const Case& c : cases) {
    ASSERT_TRUE(m_dc.TextAtCell(&text, c.col, c.row));
    EXPECT_EQ(Pixel(c.x, c.y), kRed) << c.col << "," << c.row;
    EXPECT_EQ(Pixel(c.x, c.y - 1), kWhite) << c.col << "," << c.row;
    // At x = 0 there is no pixel further left to compare.
    if (c.x > 0) {
      EXPECT_EQ(Pixel(c.x - 1, c.y), kWhite) << c.col << "," << c.row;
    }
  }
}

TEST_F(DrawTest, RightAlignedTextEndsAtTheCell) {
  Kel_BLC_STR text("  ");
  m_dc.Opaque();
  m_dc.SetColors(0, 4);
  // Two blanks are 24 pixels wide and end before (11 - 1) * 12 = 120, so they cover x 96 to 119.
  ASSERT_TRUE(m_dc.TextAtCellRight(&text, 11, 2));  // right end at x = 120
  EXPECT_EQ(Pixel(119, 22), kRed);
  EXPECT_EQ(Pixel(96, 22), kRed);
  EXPECT_EQ(Pixel(120, 22), kWhite);
  EXPECT_EQ(Pixel(95, 22), kWhite);
  // Left alignment again afterwards.
  ASSERT_TRUE(m_dc.TextAtCell(&text, 21, 4));
  // If the right alignment had stayed on, the box would end at 240 and pixel 239 would be red.
  EXPECT_EQ(Pixel(240, 64), kRed);
  EXPECT_EQ(Pixel(239, 64), kWhite);
  EXPECT_FALSE(m_dc.TextAtCellRight(nullptr, 1, 1));
}

TEST(DrawText, AtMost256CharactersForAnyLength) {
  // Font 0 is 12 pixels a character; an opaque box shows how many were drawn.
  struct Case {
    // A count of 0 means the whole text. Otherwise the smaller of count and length is drawn, and
    // never more than 256 characters.
    std::int32_t length, count, drawn;
  } cases[] = {{300, 0, 256}, {256, 0, 256}, {255, 0, 255}, {300, 10, 10}, {5, 40, 5}, {1, 0, 1}};
  w32::test::SetScreenSize(1280, 1024);
  for (const Case& c : cases) {
    // Wide enough for 256 characters, 256 * 12 = 3072, plus the pixel after them, which turns red
    // if the limit is exceeded.
    HDC image = w32::test::CreateImageDC(3300, 30, kWhite);
    Kel_FONTS fonts;
    Kel_Farben palette;
    Kel_DC dc;
    dc.SetFonts(&fonts);
    dc.SetPalette(&palette);
    dc.SetDC(image);
    ASSERT_TRUE(dc.MakeScreenFonts(80, 60, 300, 200));
    dc.SelectFont(0);
    dc.Opaque();
    dc.SetColors(0, 4);
    Kel_BLC_STR text(std::string(static_cast<std::size_t>(c.length), ' ').c_str());
    ASSERT_TRUE(dc.TextAtPixel(&text, c.count, 0, 0));
    EXPECT_EQ(w32::test::PixelAt(image, c.drawn * 12 - 1, 5), kRed) << c.length;
    EXPECT_EQ(w32::test::PixelAt(image, c.drawn * 12, 5), kWhite) << c.length;
    DeleteDC(image);
  }
  w32::test::Reset();
  Kel_DC noDc;
  Kel_BLC_STR text("A");
  EXPECT_FALSE(noDc.TextAtPixel(&text, 0, 0, 0));
}

TEST_F(DrawTest, ShapesAtTheirCorners) {
  // Box (1, 1, 3, 2) is Rectangle(0, 22, 24, 43): outline in the black pen, inside the brush.
  ASSERT_TRUE(m_dc.Box(1, 1, 3, 2, 4));
  EXPECT_EQ(Pixel(0, 22), RGB(0, 0, 0));
  // Rectangle leaves out its right and bottom edges, so the last outline pixel of a box ending at
  // (24, 43) is (23, 42).
  EXPECT_EQ(Pixel(23, 42), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(12, 30), kRed);
  EXPECT_EQ(Pixel(24, 30), kWhite);
  EXPECT_EQ(Pixel(12, 43), kWhite);
  EXPECT_EQ(Pixel(12, 21), kWhite);

  // A frame of 6 grows the box by 3 on each side: Rectangle(117, 19, 147, 46).
  ASSERT_TRUE(m_dc.FramedBox(11, 1, 13, 2, 4, 6));
  // Without the frame the box would be (120, 22, 144, 43). Each side is checked by a pen pixel on
  // the edge and a white one just beyond it.
  EXPECT_EQ(Pixel(117, 30), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(116, 30), kWhite);
  EXPECT_EQ(Pixel(146, 45), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(130, 46), kWhite);
  EXPECT_EQ(Pixel(147, 30), kWhite);
  EXPECT_EQ(Pixel(130, 19), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(130, 18), kWhite);

  // Line (1, 5, 5, 5) runs along y = 105 + 1 + 10.
  ASSERT_TRUE(m_dc.Line(1, 5, 5, 5));
  // The height is the row's top, 5 * 21, plus one, plus half a line height, 21 / 2 = 10.
  EXPECT_EQ(Pixel(20, 116), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(20, 115), kWhite);
  EXPECT_EQ(Pixel(20, 117), kWhite);

  // Diamond (21, 1, 25, 5): corners x 240..288, y 22..106, filled at its centre.
  ASSERT_TRUE(m_dc.Diamond(21, 1, 25, 5, 4));
  EXPECT_EQ(Pixel(264, 64), kRed);
  EXPECT_EQ(Pixel(242, 24), kWhite);  // the bounding box's corner stays outside
}

TEST_F(DrawTest, BarWidthRoundsAndStandsAboveTheCorner) {
  struct Case {
    // In cells, not pixels: 2.5 * 12 = 30, and 0.625 * 12 = 7.5 rounds up to 8.
    double length;
    std::int32_t col;
    std::int32_t width;  // 0: nothing drawn
  } cases[] = {{2.5, 1, 30}, {1.0, 11, 12}, {0.625, 21, 8}, {0.0, 31, 0}, {-1.0, 31, 0}};
  // Row 10 gives y = 210 and the bottom 207, so the bar covers y 195..206.
  for (const Case& c : cases) {
    const int x = (c.col - 1) * 12;
    const bool drawn = m_dc.Bar(c.length, c.col, 10, 4);
    EXPECT_EQ(drawn, c.length > 0) << c.length;
    if (c.width > 0) {
      EXPECT_EQ(Pixel(x + c.width / 2, 200), kRed) << c.length;
      // Edge pixels are only required not to be white, because the outline need not have the fill
      // colour; the red is checked in the middle.
      EXPECT_NE(Pixel(x + c.width - 1, 200), kWhite) << c.length;
      EXPECT_EQ(Pixel(x + c.width, 200), kWhite) << c.length;
      EXPECT_NE(Pixel(x + 1, 195), kWhite) << c.length;
      EXPECT_EQ(Pixel(x + 1, 194), kWhite) << c.length;
      EXPECT_EQ(Pixel(x + 1, 207), kWhite) << c.length;
    } else {
      for (int px = x; px < x + 12; ++px) {
        // The column belongs to no other case, so a coloured pixel here could only come from a bar
        // of zero or negative length.
        EXPECT_EQ(Pixel(px, 200), kWhite) << c.length;
      }
    }
  }
}

TEST_F(DrawTest, ClearPageWhitensThePageArea) {
  ASSERT_TRUE(m_dc.Box(1, 1, 30, 12, 4));
  ASSERT_TRUE(m_dc.ClearPage());
  // Both pixels were coloured by the box before, the first by its outline and the second by its
  // filling.
  EXPECT_EQ(Pixel(0, 22), kWhite);
  EXPECT_EQ(Pixel(200, 150), kWhite);
}

TEST_F(DrawTest, ShapesWithoutDeviceContextDrawNothing) {
  Kel_DC dc;
  // Fonts, palette and metrics are copied but not the device context, so its absence is the only
  // reason left for the calls to fail.
  dc.CopySettings(&m_dc);
  EXPECT_FALSE(dc.Box(1, 1, 2, 2, 4));
  EXPECT_FALSE(dc.FramedBox(1, 1, 2, 2, 4, 2));
  EXPECT_FALSE(dc.Diamond(1, 1, 2, 2, 4));
  EXPECT_FALSE(dc.Line(1, 1, 2, 2));
  EXPECT_FALSE(dc.Bar(1.0, 1, 1, 4));
  EXPECT_FALSE(dc.ClearPage());
  EXPECT_FALSE(dc.SelectFont(3));
}

TEST_F(DrawTest, HighlightColoursByFlags) {
  struct Case {
    // The highest flag wins: 0x18 looks like 0x10, and 0x0C like 0x08. The two lowest bits
    // highlight nothing.
    std::uint8_t flags;
    bool highlighted;
    COLORREF back;
  } cases[] = {
      {0x10, true, RGB(255, 128, 64)},  {0x18, true, RGB(255, 128, 64)},
      {0x08, true, RGB(255, 192, 160)}, {0x0C, true, RGB(255, 192, 160)},
      {0x04, true, RGB(128, 255, 160)}, {0x03, false, kWhite},
  };
  Kel_BLC_STR text(" ");
  m_dc.Opaque();
  for (const Case& c : cases) {
    // A colour found in none of the cases. For 0x03 the result is still white, which shows that
    // ColorsByFlags sets the background even when it returns false.
    m_dc.SetBackColor(RGB(1, 2, 3));
    EXPECT_EQ(m_dc.ColorsByFlags(c.flags), c.highlighted) << int(c.flags);
    ASSERT_TRUE(m_dc.TextAtPixel(&text, 0, 300, 200));
    EXPECT_EQ(Pixel(301, 202), c.back) << int(c.flags);
  }
}

TEST(DrawPalette, FixedColoursAndClampedIndices) {
  Kel_Farben palette;
  struct Case {
    int index;
    COLORREF colour;
  } cases[] = {
      {0, RGB(0, 0, 0)},        {4, RGB(192, 0, 0)},      {15, RGB(255, 255, 255)},
      {20, RGB(0, 109, 51)},    {26, RGB(128, 128, 255)}, {36, RGB(224, 224, 224)},
      {45, RGB(128, 0, 192)},   {46, RGB(128, 0, 192)},   {-1, RGB(0, 0, 0)},
      {1000, RGB(128, 0, 192)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(palette.Color(c.index), c.colour) << c.index;
  }
  EXPECT_EQ(palette.Color(5), palette.Color(44));
  EXPECT_EQ(palette.Color(28), palette.Color(29));
  for (int i = 0; i < Kel_Farben::kCount; ++i) {
    EXPECT_NE(palette.Brush(i), nullptr) << i;
  }
  // Brushes clamp like colours: an index past the end gives the last brush, and a negative one the
  // first.
  EXPECT_EQ(palette.Brush(46), palette.Brush(45));
  EXPECT_EQ(palette.Brush(-3), palette.Brush(0));
}

TEST(DrawPalette, GreyFallbackBrushIsMadeOnceAndReleased) {
  const std::size_t before = w32::test::LiveGdiObjects();
  {
    Kel_DC dc;
    EXPECT_EQ(dc.PaletteColor(7), RGB(128, 128, 128));
    HBRUSH grey = dc.PaletteBrush(3);
    ASSERT_NE(grey, nullptr);
    // Without a palette the index does not matter. Both calls return the same brush, so the live
    // count rises by one and falls back when the surface is destroyed.
    EXPECT_EQ(dc.PaletteBrush(9), grey);
    EXPECT_EQ(w32::test::LiveGdiObjects(), before + 1);
  }
  EXPECT_EQ(w32::test::LiveGdiObjects(), before);
}

TEST(DrawPalette, FontsAndBrushesAreReleasedWithTheirOwners) {
  const std::size_t before = w32::test::LiveGdiObjects();
  {
    Kel_FONTS fonts;
    Kel_Farben palette;
    FixedWidthDC dc(1280);
    dc.SetFonts(&fonts);
    ASSERT_TRUE(dc.MakeFonts(80, 60, 300, 200));
    ASSERT_TRUE(dc.MakeFonts(80, 60, 300, 200));  // remaking replaces, never adds
    palette.MakeBrushes();
    // The surface only borrows the fonts and adds no object of its own. Had the second MakeFonts
    // kept the old fonts, the count would be higher by Kel_FONTS::kCount.
    EXPECT_EQ(w32::test::LiveGdiObjects(), before + Kel_FONTS::kCount + Kel_Farben::kCount);
  }
  EXPECT_EQ(w32::test::LiveGdiObjects(), before);
}

TEST_F(DrawTest, CopySettingsTakesSharedResourcesOnly) {
  Kel_DC other;
  // Set before copying, with values unlike the source's, to show that the column and row counts
  // are left alone.
  other.SetCells(20, 30);
  ASSERT_TRUE(other.CopySettings(&m_dc));
  EXPECT_EQ(other.Fonts(), &m_fonts);
  EXPECT_EQ(other.Palette(), &m_palette);
  EXPECT_TRUE(other.FontsMade());
  EXPECT_EQ(other.CellWidth(), 12);
  EXPECT_EQ(other.LineHeight(), 21);
  EXPECT_EQ(other.DC(), nullptr);
  EXPECT_EQ(other.Columns(), 20);
  EXPECT_EQ(other.Rows(), 30);
  EXPECT_FALSE(other.CopySettings(nullptr));
}

TEST_F(DrawTest, SelectFontClampsTheIndex) {
  // Index asked for and index selected: anything below 0 becomes 0, and anything above 11 becomes
  // 11.
  const std::int16_t cases[][2] = {{3, 3}, {-4, 0}, {12, 11}, {200, 11}};
  for (const auto& c : cases) {
    EXPECT_TRUE(m_dc.SelectFont(c[0])) << c[0];
    EXPECT_EQ(m_dc.CurrentFont(), c[1]) << c[0];
  }
  // Measuring also replaces the cell metrics, here 12 by 36 and 21 by 56, so it is done last.
  ASSERT_TRUE(m_dc.MeasureFont(4));  // Arial 36 x 54
  EXPECT_EQ(m_dc.CellWidth(), 36);
  EXPECT_EQ(m_dc.LineHeight(), 56);
}

TEST_F(DrawTest, ByteDumpDrawsSixteenBytesARow) {
  Kel_BLC none;
  EXPECT_FALSE(m_dc.ByteDump(nullptr, 1, 1));
  EXPECT_FALSE(m_dc.ByteDump(&none, 1, 1));
  // A block without text is a success with nothing to draw, unlike a missing block or the bare
  // Kel_BLC above.
  Kel_BLC_STR empty(16);
  EXPECT_TRUE(m_dc.ByteDump(&empty, 1, 1));
  // Byte 16 starts the second row at cell (1, 2) and byte 17 follows at (5, 2), taken
  // without the reduction by one.
  std::string bytes(18, 'A');
  Kel_BLC_STR block(bytes.c_str());
  m_dc.Opaque();
  m_dc.SetColors(0, 4);
  ASSERT_TRUE(m_dc.ByteDump(&block, 1, 1));
  // Column 1 stands at 1 * 12 and row 2 at 2 * 21, whereas TextAtCell would put the same cell at
  // (0, 22).
  EXPECT_EQ(Pixel(12, 42), kRed);
  EXPECT_EQ(Pixel(11, 43), kWhite);
  EXPECT_EQ(Pixel(12, 41), kWhite);
  // Byte 17 starts at 5 * 12 = 60, and four cells of 12 pixels end at 60 + 47.
  EXPECT_EQ(Pixel(60 + 47, 43), kRed);  // "65 " plus a blank: four cells
  EXPECT_EQ(Pixel(60 + 48, 43), kWhite);
}

}  // namespace
