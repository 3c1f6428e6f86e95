// Character-cell drawing: the surface that turns cell positions (column, row, from 1) into
// pixels over a device context, the twelve shared fonts and the 46-colour palette.
#ifndef SERANTO_BASE_KEL_DC_H
#define SERANTO_BASE_KEL_DC_H

#include <windows.h>

#include <cstdint>

class Kel_BLC;

class Kel_FONTS {
 public:
  static constexpr int kCount = 12;

  Kel_FONTS();
  virtual ~Kel_FONTS();
  Kel_FONTS(const Kel_FONTS&) = delete;
  Kel_FONTS& operator=(const Kel_FONTS&) = delete;

  // Replaces font n; the entry keeps lfWidth and lfHeight when they are above 1.
  bool Create(const LOGFONTA& lf, int n);
  // Stores each font's real height and average width; the last font stays selected.
  bool MeasureAll(HDC dc);

  // Null, or 0, outside 0-11.
  HFONT Font(int n) const { return Valid(n) ? m_font[n] : nullptr; }
  std::int16_t Height(int n) const { return Valid(n) ? m_height[n] : 0; }
  std::int16_t Width(int n) const { return Valid(n) ? m_width[n] : 0; }

 private:
  static bool Valid(int n) { return n >= 0 && n < kCount; }

  HFONT m_font[kCount];
  std::int16_t m_height[kCount];
  std::int16_t m_width[kCount];
};

class Kel_Farben {
 public:
  static constexpr int kCount = 46;

  Kel_Farben();
  virtual ~Kel_Farben();
  Kel_Farben(const Kel_Farben&) = delete;
  Kel_Farben& operator=(const Kel_Farben&) = delete;

  void SetDefaults();
  void MakeBrushes();
  // The index is clamped to 0-45.
  COLORREF Color(int i) const { return m_color[Clamp(i)]; }
  HBRUSH Brush(int i) const { return m_brush[Clamp(i)]; }

 private:
  static int Clamp(int i) { return i < 0 ? 0 : (i >= kCount ? kCount - 1 : i); }

  COLORREF m_color[kCount];
  HBRUSH m_brush[kCount];
};

class Kel_DC {
 public:
  Kel_DC() = default;
  Kel_DC(const Kel_DC&) = delete;
  Kel_DC& operator=(const Kel_DC&) = delete;

  virtual bool FramedBox(std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2,
                         std::int16_t colour, std::int16_t frame);
  virtual bool Box(std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2,
                   std::int16_t colour);
  virtual bool Diamond(std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2,
                       std::int16_t colour);
  virtual bool Line(std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2);
  // Releases only the grey brush of a surface without palette; fonts, palette and device
  // context belong to others.
  virtual ~Kel_DC();
  virtual bool CopySettings(const Kel_DC* other);
  virtual bool TextAtCell(const Kel_BLC* text, std::int32_t col, std::int32_t row);
  virtual std::int32_t UsableWidth();
  virtual bool NewPage(std::int16_t page);
  virtual bool CellToPixel(std::int32_t& col, std::int32_t& row, bool allowNegative);
  virtual bool Bar(double length, std::int32_t col, std::int32_t row, std::int16_t colour);

  // Shared resources and the device context, none owned.
  void SetFonts(Kel_FONTS* fonts) { m_fonts = fonts; }
  void SetPalette(Kel_Farben* palette) { m_palette = palette; }
  void SetDC(HDC dc) { m_dc = dc; }
  Kel_FONTS* Fonts() const { return m_fonts; }
  Kel_Farben* Palette() const { return m_palette; }
  HDC DC() const { return m_dc; }
  bool FontsMade() const { return m_fontsMade; }
  std::int16_t CurrentFont() const { return m_curFont; }
  std::int16_t CellWidth() const { return m_cellWidth; }
  std::int16_t LineHeight() const { return m_lineHeight; }
  std::int16_t Columns() const { return m_columns; }
  std::int32_t Rows() const { return m_rows; }

  // The window whose device context font measuring borrows when the surface has none
  // (the main window; null means the screen).
  static void SetMainWindow(HWND hwnd) { s_mainWindow = hwnd; }

  // Cell geometry.
  bool CellsToPixels(std::int32_t& x, std::int32_t& y) const;
  bool PixelsToCells(std::int32_t& x, std::int32_t& y) const;
  std::int16_t ColsToPixels(std::int32_t n) const;
  std::int16_t RowsToPixels(std::int32_t n) const;
  std::int16_t PixelsToCols(std::int32_t px) const;
  std::int16_t PixelsToRows(std::int32_t px) const;
  bool RectCellsToPixels(RECT& rect) const;
  void SetCells(std::int16_t columns, std::int32_t rows);
  void GetCells(std::int16_t& columns, std::int16_t& rows) const;
  bool IsRowInRange(std::int32_t row) const { return row > 0 && row <= m_rows; }

  // Text.
  bool TextAtPixel(const Kel_BLC* text, std::int32_t count, std::int32_t x, std::int32_t y);
  bool TextAtCellRight(const Kel_BLC* text, std::int32_t col, std::int32_t row);
  void SetTextAlign(UINT mode);
  void TextAlignLeft() { SetTextAlign(TA_LEFT); }
  void TextAlignRight() { SetTextAlign(TA_RIGHT); }
  bool ByteDump(const Kel_BLC* block, std::int32_t col, std::int32_t row);

  // Fonts.
  bool MakeFonts(std::int16_t columns, std::int16_t smallPct, std::int16_t largePct,
                 std::int16_t sixthPct);
  bool MakeScreenFonts(std::int16_t columns, std::int16_t smallPct, std::int16_t largePct,
                       std::int16_t sixthPct);
  bool MeasureFont(std::int16_t n);
  bool SelectFont(std::int16_t n);

  // Colours.
  void SetColors(std::int16_t text, std::int16_t back);
  COLORREF PaletteColor(std::int16_t i) const;
  HBRUSH PaletteBrush(std::int16_t i);
  bool ColorsByFlags(std::uint8_t flags);
  void SetBackRgb(BYTE r, BYTE g, BYTE b) { SetBackColor(RGB(r, g, b)); }
  void SetTextRgb(BYTE r, BYTE g, BYTE b) { SetTextColor(RGB(r, g, b)); }
  void SetBackColor(COLORREF c);
  void SetTextColor(COLORREF c);
  void SetBackMode(int mode);
  void Transparent() { SetBackMode(TRANSPARENT); }
  void Opaque() { SetBackMode(OPAQUE); }

  bool ClearPage();

 protected:
  // Measures all fonts and then font 0 on the surface's device context, or on the main
  // window's for the moment.
  bool MeasureFonts();

  Kel_FONTS* m_fonts = nullptr;
  Kel_Farben* m_palette = nullptr;
  HDC m_dc = nullptr;
  bool m_fontsMade = false;
  std::int16_t m_curFont = 0;
  std::int16_t m_pageRows = 58;
  std::int16_t m_columns = 76;
  std::int32_t m_rows = 58;
  std::int16_t m_lineHeight = 0;
  std::int16_t m_cellWidth = 0;

 private:
  bool Corners(std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2, POINT& a,
               POINT& b);

  HBRUSH m_greyBrush = nullptr;
  static HWND s_mainWindow;
};

#endif
