// Character-cell drawing over a device context, the shared fonts and the palette.
#include "base/Kel_DC.h"

#include <cstring>

#include "base/Kel_BLC.h"
#include "base/Kel_Helpers.h"

// Turns positions on a grid of character cells into GDI drawing, and holds the fonts and colours
// that several surfaces can share. MakeFonts sizes the cell from the usable width and creates the
// fonts; MeasureFont then replaces that estimate with the real size of a font. Until then, or
// until CopySettings brings the sizes from another surface, the cell size is 0 and converting a
// position returns false. Text placed by cell, boxes, diamonds, lines and bars go through the
// virtual CellToPixel, so a derived surface can shift or clamp them all in one place. Nothing is
// drawn while m_dc is null.
HWND Kel_DC::s_mainWindow = nullptr;

// Fonts.

Kel_FONTS::Kel_FONTS() {
  for (int i = 0; i < kCount; ++i) {
    // Create and the destructor delete each entry that is not null, so the entries must start as
    // null.
    m_font[i] = nullptr;
    m_height[i] = 0;
    m_width[i] = 0;
  }
}

Kel_FONTS::~Kel_FONTS() {
  for (HFONT f : m_font) {
    if (f != nullptr) {
      DeleteObject(f);
    }
  }
}

bool Kel_FONTS::Create(const LOGFONTA& lf, int n) {
  if (!Valid(n)) {
    return false;
  }
  // The old font goes first, so a failed creation leaves the slot null instead of with its former
  // font.
  if (m_font[n] != nullptr) {
    DeleteObject(m_font[n]);
  }
  m_font[n] = CreateFontIndirectA(&lf);
  // In a LOGFONT 0 lets GDI choose the size, and a negative height means character height, not
  // cell height. Such values are not stored; the slot keeps its earlier size until MeasureAll
  // reads the real one.
  if (lf.lfWidth > 1) {
    m_width[n] = static_cast<std::int16_t>(lf.lfWidth);
  }
  if (lf.lfHeight > 1) {
    m_height[n] = static_cast<std::int16_t>(lf.lfHeight);
  }
  return m_font[n] != nullptr;
}

bool Kel_FONTS::MeasureAll(HDC dc) {
  if (dc == nullptr) {
    return false;
  }
  for (int i = 0; i < kCount; ++i) {
    SelectObject(dc, m_font[i]);
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm)) {
      m_height[i] = static_cast<std::int16_t>(tm.tmHeight);
      m_width[i] = static_cast<std::int16_t>(tm.tmAveCharWidth);
    }
  }
  return true;
}

// Palette.

namespace {

struct Rgb {
  BYTE r, g, b;
};

// The position in this table is the colour number: ClearPage takes 15 as white, and ColorsByFlags
// takes 12, 30 and 32 as highlights. Moving an entry changes what they draw.
constexpr Rgb kDefaultColors[Kel_Farben::kCount] = {
    {0, 0, 0},       {0, 0, 128},     {0, 160, 0},     {0, 128, 128},   {192, 0, 0},
    {192, 0, 128},   {192, 192, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255},
    {0, 240, 0},     {0, 255, 255},   {255, 128, 64},  {255, 192, 64},  {255, 255, 128},
    {255, 255, 255}, {192, 220, 192}, {166, 202, 240}, {250, 250, 240}, {160, 160, 160},
    {0, 109, 51},    {164, 128, 64},  {96, 160, 96},   {96, 0, 32},     {240, 255, 240},
    {192, 240, 255}, {128, 128, 255}, {255, 250, 208}, {128, 128, 255}, {128, 128, 255},
    {255, 192, 160}, {255, 240, 224}, {128, 255, 160}, {224, 255, 224}, {192, 224, 255},
    {240, 240, 255}, {224, 224, 224}, {240, 240, 240}, {240, 192, 104}, {255, 208, 112},
    {128, 0, 128},   {192, 0, 192},   {255, 64, 255},  {255, 192, 255}, {192, 0, 128},
    {128, 0, 192},
};

constexpr COLORREF kGrey = RGB(128, 128, 128);

}  // namespace

Kel_Farben::Kel_Farben() {
  // MakeBrushes deletes the handles it finds, so they must be null before its first run. The
  // colours must be set before it as well, because each brush is made from m_color.
  for (HBRUSH& b : m_brush) {
    b = nullptr;
  }
  SetDefaults();
  MakeBrushes();
}

Kel_Farben::~Kel_Farben() {
  for (HBRUSH b : m_brush) {
    if (b != nullptr) {
      DeleteObject(b);
    }
  }
}

// Changes the colour values only; brushes that exist keep their old colour until MakeBrushes runs.
void Kel_Farben::SetDefaults() {
  for (int i = 0; i < kCount; ++i) {
    m_color[i] = RGB(kDefaultColors[i].r, kDefaultColors[i].g, kDefaultColors[i].b);
  }
}

void Kel_Farben::MakeBrushes() {
  for (int i = 0; i < kCount; ++i) {
    if (m_brush[i] != nullptr) {
      DeleteObject(m_brush[i]);
    }
    m_brush[i] = CreateSolidBrush(m_color[i]);
  }
}

// Surface.

Kel_DC::~Kel_DC() {
  if (m_greyBrush != nullptr) {
    DeleteObject(m_greyBrush);
  }
}

bool Kel_DC::CopySettings(const Kel_DC* other) {
  if (other == nullptr) {
    return false;
  }
  // Only the pointers are copied, so both surfaces use the same fonts and palette, which must
  // outlive them. The device context, current font and grid size stay as they were.
  m_fonts = other->m_fonts;
  m_palette = other->m_palette;
  m_fontsMade = other->m_fontsMade;
  m_cellWidth = other->m_cellWidth;
  m_lineHeight = other->m_lineHeight;
  return true;
}

std::int32_t Kel_DC::UsableWidth() {
  const std::int32_t w = GetSystemMetrics(SM_CXSCREEN);
  // Wide screens would make the cells too large to read the whole grid at once.
  return w > 1300 ? static_cast<std::int32_t>(0.8 * w) : w;
}

bool Kel_DC::NewPage(std::int16_t) {
  return true;
}

bool Kel_DC::CellToPixel(std::int32_t& col, std::int32_t& row, bool allowNegative) {
  // Columns count from 1, so column 1 lands on pixel 0, while rows are only scaled. With cells of
  // 12 by 22 pixels, column 5 and row 3 become 48 and 66.
  col -= 1;
  if (!allowNegative && col < 0) {
    col = 0;
  }
  return CellsToPixels(col, row);
}

bool Kel_DC::CellsToPixels(std::int32_t& x, std::int32_t& y) const {
  if (m_cellWidth < 1 || m_lineHeight < 1) {
    return false;
  }
  x *= m_cellWidth;
  y *= m_lineHeight;
  return true;
}

bool Kel_DC::PixelsToCells(std::int32_t& x, std::int32_t& y) const {
  // Also keeps the divisions below from dividing by 0 before the fonts are made.
  if (m_cellWidth < 1 || m_lineHeight < 1) {
    return false;
  }
  // Integer division cuts toward 0, so with a cell width of 12 both -5 and 5 give 0. The result
  // counts from 0, not from 1 as in CellToPixel.
  x /= m_cellWidth;
  y /= m_lineHeight;
  return true;
}

std::int16_t Kel_DC::ColsToPixels(std::int32_t n) const {
  // The product has to fit 16 bits: at 12 pixels per cell that allows 2730 columns.
  return m_cellWidth > 0 ? static_cast<std::int16_t>(n * m_cellWidth) : 0;
}

std::int16_t Kel_DC::RowsToPixels(std::int32_t n) const {
  return m_lineHeight > 0 ? static_cast<std::int16_t>(n * m_lineHeight) : 0;
}

std::int16_t Kel_DC::PixelsToCols(std::int32_t px) const {
  return m_cellWidth > 0 ? static_cast<std::int16_t>(px / m_cellWidth) : 0;
}

std::int16_t Kel_DC::PixelsToRows(std::int32_t px) const {
  return m_lineHeight > 0 ? static_cast<std::int16_t>(px / m_lineHeight) : 0;
}

bool Kel_DC::RectCellsToPixels(RECT& rect) const {
  if (m_cellWidth < 1 || m_lineHeight < 1) {
    return false;
  }
  rect.left *= m_cellWidth;
  rect.right *= m_cellWidth;
  rect.top *= m_lineHeight;
  rect.bottom *= m_lineHeight;
  return true;
}

void Kel_DC::SetCells(std::int16_t columns, std::int32_t rows) {
  if (columns > 0) {
    m_columns = columns;
  }
  if (rows > 0) {
    m_rows = rows;
  }
}

void Kel_DC::GetCells(std::int16_t& columns, std::int16_t& rows) const {
  columns = m_columns;
  // This is the page height that ClearPage also uses, not the m_rows that SetCells stores.
  rows = m_pageRows;
}

// Text.

bool Kel_DC::TextAtCell(const Kel_BLC* text, std::int32_t col, std::int32_t row) {
  // Rows count from 1 here, so row 1 starts at the top; the text sits one pixel lower. With a line
  // height of 22, row 3 is drawn at 45.
  row -= 1;
  if (!CellToPixel(col, row, true)) {
    return false;
  }
  return TextAtPixel(text, 0, col, row + 1);
}

bool Kel_DC::TextAtPixel(const Kel_BLC* text, std::int32_t count, std::int32_t x, std::int32_t y) {
  constexpr std::int32_t kMaxChars = 256;
  if (m_dc == nullptr || text == nullptr) {
    return false;
  }
  // A count below 1 or beyond the text means the whole text, and more than 256 characters are cut
  // off. Empty text draws nothing but still returns true.
  std::int32_t n = (count < 1 || count > text->Length()) ? text->Length() : count;
  if (n > kMaxChars) {
    n = kMaxChars;
  }
  // CopyOut writes a terminating 0 after the characters.
  char buffer[kMaxChars + 1];
  if (n > 0 && text->CopyOut(buffer, n)) {
    TextOutA(m_dc, x, y, buffer, n);
  }
  return true;
}

bool Kel_DC::TextAtCellRight(const Kel_BLC* text, std::int32_t col, std::int32_t row) {
  if (text == nullptr || m_dc == nullptr) {
    return false;
  }
  // The position now marks the right end of the text: with column 10 it ends where column 9 ends.
  // Left alignment must come back afterwards because TextAtCell relies on the mode that is set.
  TextAlignRight();
  const bool drawn = TextAtCell(text, col, row);
  TextAlignLeft();
  return drawn;
}

void Kel_DC::SetTextAlign(UINT mode) {
  if (m_dc != nullptr) {
    ::SetTextAlign(m_dc, mode);
  }
}

bool Kel_DC::ByteDump(const Kel_BLC* block, std::int32_t col, std::int32_t row) {
  if (block == nullptr || block->Data() == nullptr) {
    return false;
  }
  Kel_BLC_STR cell;
  for (std::int32_t i = 0; i < block->Length(); ++i) {
    cell.SetText("");
    cell.AppendInt(block->Data()[i], 3);
    cell.AppendText(" ");
    // Sixteen bytes go on a row, four columns each. Byte 17 lands 4 columns right of the start and
    // 1 row down. CellsToPixels is used directly, so positions count from 0 and ignore scrolling.
    std::int32_t x = col + (i % 16) * 4;
    std::int32_t y = row + i / 16;
    if (CellsToPixels(x, y)) {
      TextAtPixel(&cell, 0, x, y);
    }
  }
  return true;
}

// Fonts.

bool Kel_DC::MakeFonts(std::int16_t columns, std::int16_t smallPct, std::int16_t largePct,
                       std::int16_t sixthPct) {
  if (m_fonts == nullptr) {
    return false;
  }
  if (columns < 2) {
    columns = 80;
  }
  if (smallPct < 2) {
    smallPct = 60;
  }
  if (largePct < 100) {
    largePct = 400;
  }
  // The width is rounded down to a multiple of 6 and is at least 6. With 1536 usable pixels and 80
  // columns, 19 becomes 18, and the line height 34. UsableWidth is virtual, so a printer surface
  // supplies its own width.
  const std::int32_t raw = UsableWidth() / columns;
  const std::int32_t w = raw < 6 ? 6 : raw - raw % 6;
  m_lineHeight = static_cast<std::int16_t>(1.9 * w);
  m_cellWidth = static_cast<std::int16_t>(w);

  struct FontMake {
    int font;
    const char* face;
    LONG weight;
    bool underline;
    LONG width;
    LONG height;
  };
  // Integer percentages drop the fraction: for a width of 18, 400 percent gives 72 and 60 percent
  // gives 10.
  const LONG wideW = w * largePct / 100;
  const LONG smallW = w * smallPct / 100;
  const LONG sixthW = w * sixthPct / 100;
  const LONG arialW = static_cast<LONG>(0.9 * w);
  const LONG lightW = static_cast<LONG>(0.72 * w);
  const LONG courierH = static_cast<LONG>(1.7 * w);
  // In the order the fonts have always been made.
  const FontMake makes[Kel_FONTS::kCount] = {
      {0, "Courier New", 400, false, w, courierH},
      {2, "Courier New", 400, true, w, courierH},
      {1, "Courier New", 700, false, w, courierH},
      {3, "Courier New", 700, true, w, courierH},
      {5, "Courier New", 400, false, smallW, 2 * smallW},
      {4, "Arial", 800, false, wideW, static_cast<LONG>(1.5 * wideW)},
      {6, "Arial", 800, false, sixthW, static_cast<LONG>(1.5 * sixthW)},
      {7, "Arial", 400, false, arialW, 2 * arialW},
      {9, "Arial", 400, true, arialW, 2 * arialW},
      {8, "Arial", 700, false, arialW, 2 * arialW},
      {10, "Arial", 700, true, arialW, 2 * arialW},
      {11, "Arial", 300, false, lightW, 2 * lightW},
  };
  // Each slot from 0 to 11 appears once in the table. From 0 and from 7, adding 1 gives the bold
  // font, 2 the underlined one and 3 both.
  for (const FontMake& s : makes) {
    LOGFONTA lf{};
    lf.lfHeight = s.height;
    lf.lfWidth = s.width;
    lf.lfWeight = s.weight;
    lf.lfUnderline = s.underline ? 1 : 0;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    // The structure was zeroed and the last character is left out, so the name always ends in 0.
    std::strncpy(lf.lfFaceName, s.face, LF_FACESIZE - 1);
    m_fonts->Create(lf, s.font);
  }
  m_fontsMade = true;
  return true;
}

bool Kel_DC::MakeScreenFonts(std::int16_t columns, std::int16_t smallPct, std::int16_t largePct,
                             std::int16_t sixthPct) {
  if (!MakeFonts(columns, smallPct, largePct, sixthPct)) {
    return false;
  }
  return MeasureFonts();
}

bool Kel_DC::MeasureFonts() {
  // Only a borrowed device context is released below. m_dc must then return to null, or later
  // calls would draw on a released handle.
  const bool borrowed = m_dc == nullptr;
  if (borrowed) {
    m_dc = GetDC(s_mainWindow);
  }
  bool measured = false;
  if (m_dc != nullptr && m_fonts != nullptr) {
    m_fonts->MeasureAll(m_dc);
    // Has to follow MeasureAll, which leaves the last font selected; this call selects font 0 and
    // takes the cell size from it.
    measured = MeasureFont(0);
  }
  if (borrowed && m_dc != nullptr) {
    ReleaseDC(s_mainWindow, m_dc);
    m_dc = nullptr;
  }
  return measured;
}

bool Kel_DC::MeasureFont(std::int16_t n) {
  if (m_fonts == nullptr || m_dc == nullptr) {
    return false;
  }
  SelectFont(n);
  TEXTMETRICA tm{};
  if (!GetTextMetricsA(m_dc, &tm)) {
    return false;
  }
  // Adds 5 percent of line spacing, cut to whole pixels: a height of 30 gives 31. Measuring
  // another font than 0 changes the whole grid.
  m_lineHeight = static_cast<std::int16_t>(1.05 * tm.tmHeight);
  m_cellWidth = static_cast<std::int16_t>(tm.tmAveCharWidth);
  return true;
}

bool Kel_DC::SelectFont(std::int16_t n) {
  if (m_dc == nullptr) {
    return false;
  }
  ClampShort(n, 0, Kel_FONTS::kCount - 1, 0);
  m_curFont = n;
  if (m_fonts == nullptr) {
    return false;
  }
  // SelectObject returns the font selected before, so null means failure.
  return SelectObject(m_dc, m_fonts->Font(n)) != nullptr;
}

// Colours.

void Kel_DC::SetColors(std::int16_t text, std::int16_t back) {
  if (m_palette == nullptr) {
    return;
  }
  SetTextColor(m_palette->Color(text));
  SetBackColor(m_palette->Color(back));
}

COLORREF Kel_DC::PaletteColor(std::int16_t i) const {
  return m_palette != nullptr ? m_palette->Color(i) : kGrey;
}

HBRUSH Kel_DC::PaletteBrush(std::int16_t i) {
  if (m_palette != nullptr) {
    return m_palette->Brush(i);
  }
  // The grey brush is made on first need and kept until the destructor. Callers never own the
  // brush returned here.
  if (m_greyBrush == nullptr) {
    m_greyBrush = CreateSolidBrush(kGrey);
  }
  return m_greyBrush;
}

bool Kel_DC::ColorsByFlags(std::uint8_t flags) {
  struct Highlight {
    std::uint8_t bit;
    std::int16_t back;
  };
  static constexpr Highlight kHighlights[] = {{0x10, 12}, {0x08, 30}, {0x04, 32}};
  // The first match wins, so the order is the priority: flags 0x0C select background 30, not 32.
  // Without a match only the background is set and the text colour stays.
  for (const Highlight& h : kHighlights) {
    if ((flags & h.bit) != 0) {
      SetColors(0, h.back);
      return true;
    }
  }
  SetBackColor(RGB(255, 255, 255));
  return false;
}

void Kel_DC::SetBackColor(COLORREF c) {
  if (m_dc != nullptr) {
    SetBkColor(m_dc, c);
  }
}

void Kel_DC::SetTextColor(COLORREF c) {
  if (m_dc != nullptr) {
    ::SetTextColor(m_dc, c);
  }
}

void Kel_DC::SetBackMode(int mode) {
  if (m_dc != nullptr) {
    SetBkMode(m_dc, mode);
  }
}

// Shapes.

bool Kel_DC::Corners(std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2, POINT& a,
                     POINT& b) {
  // GDI calls on a missing device context would only fail; skip them.
  if (m_dc == nullptr || !CellToPixel(c1, r1, true) || !CellToPixel(c2, r2, true)) {
    return false;
  }
  // Rows are not reduced by 1 as in TextAtCell, so row r marks the lower edge of text row r.
  // Corners (1, 1) and (5, 3) enclose text columns 1 to 4 in rows 2 and 3.
  a = POINT{c1, r1};
  b = POINT{c2, r2};
  return true;
}

bool Kel_DC::Box(std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2,
                 std::int16_t colour) {
  return FramedBox(c1, r1, c2, r2, colour, 0);
}

bool Kel_DC::FramedBox(std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2,
                       std::int16_t colour, std::int16_t frame) {
  POINT a, b;
  if (!Corners(c1, r1, c2, r2, a, b)) {
    return false;
  }
  // Half the frame is added on each side; a frame of 5 widens the box by 2 pixels per side.
  const std::int32_t h = frame / 2;
  HGDIOBJ old = SelectObject(m_dc, PaletteBrush(colour));
  Rectangle(m_dc, a.x - h, a.y + 1 - h, b.x + h, b.y + 1 + h);
  SelectObject(m_dc, old);
  return true;
}

bool Kel_DC::Diamond(std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2,
                     std::int16_t colour) {
  POINT a, b;
  if (!Corners(c1, r1, c2, r2, a, b)) {
    return false;
  }
  a.y += 1;
  b.y += 1;
  const LONG xc = (a.x + b.x) / 2;
  const LONG yc = (a.y + b.y) / 2;
  // The points must run round the outline, here bottom, right, top, left, or the polygon would
  // cross itself.
  const POINT points[4] = {{xc, b.y}, {b.x, yc}, {xc, a.y}, {a.x, yc}};
  HGDIOBJ old = SelectObject(m_dc, PaletteBrush(colour));
  Polygon(m_dc, points, 4);
  SelectObject(m_dc, old);
  return true;
}

bool Kel_DC::Line(std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2) {
  POINT a, b;
  if (!Corners(c1, r1, c2, r2, a, b)) {
    return false;
  }
  // Moves the line from the row's edge to the middle of the text row below it.
  const LONG mid = 1 + m_lineHeight / 2;
  const POINT points[2] = {{a.x, a.y + mid}, {b.x, b.y + mid}};
  Polyline(m_dc, points, 2);
  return true;
}

bool Kel_DC::Bar(double length, std::int32_t col, std::int32_t row, std::int16_t colour) {
  if (length <= 0 || m_dc == nullptr || !CellToPixel(col, row, true)) {
    return false;
  }
  // The length is in cells and may be fractional. With cells 10 wide and 22 high, length 2.5 in
  // row 3 gives a bar 25 wide, from 54 down to 64.
  const std::int32_t width = RoundToInt(length * m_cellWidth);
  const std::int32_t bottom = static_cast<std::int32_t>(row - 0.2 * m_cellWidth);
  SelectObject(m_dc, PaletteBrush(colour));
  Rectangle(m_dc, col, bottom - m_cellWidth, col + width, bottom);
  return true;
}

bool Kel_DC::ClearPage() {
  if (m_dc == nullptr) {
    return false;
  }
  HBRUSH white = PaletteBrush(15);
  SelectObject(m_dc, white);
  // The margin of 5 columns and 3 rows also clears what was drawn slightly past the grid.
  const RECT page{0, 0, (m_columns + 5) * m_cellWidth, (m_pageRows + 3) * m_lineHeight};
  FillRect(m_dc, &page, white);
  return true;
}
