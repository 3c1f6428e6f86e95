// Default DC state, text reference points of SetTextAlign/TextOutA and the edges of Rectangle,
// FillRect and Polyline, read back pixel by pixel from a memory DC.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness.h"

#ifndef _WIN32
#include "w32/gdi_test.h"
#endif

namespace conf {
namespace {

// Large enough for all shapes and text boxes here; drawing outside would be cut off and would
// spoil the box found by Marked.
const int kW = 200;
const int kH = 100;
// A COLORREF keeps red in the lowest byte, so kRed is 0x0000FF and kBlue is 0xFF0000 when a
// failure prints them as numbers.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// The program's cell font: Courier New at an explicit cell height and character width.
HFONT CellFont(int height, int width) {
  // Zeroed first, so the fields not set below ask for no slant, underline or rotation. A positive
  // lfHeight means the cell height; a negative one would mean the character height.
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = OUT_STROKE_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = DRAFT_QUALITY;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  // The size of the literal includes the terminator, 12 bytes in all, well within the 32 of
  // lfFaceName.
  std::memcpy(lf.lfFaceName, "Courier New", sizeof "Courier New");
  // The caller owns the font and must take it out of any DC before deleting it.
  return CreateFontIndirectA(&lf);
}

// A white colour memory DC. Our layer has no memory DCs (the program never makes one): its
// image DC over a fresh surface stands in.
struct Canvas {
  HDC dc = nullptr;
  // Stays null in the build without _WIN32, as does old; only the other constructor sets them.
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  // Null until UseCellFont runs, and the destructors take that as the sign that there is no font
  // to put back.
  HFONT font = nullptr;
  HGDIOBJ oldFont = nullptr;
#ifndef _WIN32
  Canvas() { dc = w32::test::CreateImageDC(kW, kH, kWhite); }
  ~Canvas() {
    if (font) {
      // The old font goes back first, because an object should not be deleted while it is selected
      // into a DC.
      SelectObject(dc, oldFont);
      DeleteObject(font);
    }
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return w32::test::PixelAt(dc, x, y) & 0xFFFFFF; }
#else
  Canvas() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a 1 by 1 monochrome bitmap and a
    // bitmap compatible with it would be monochrome too.
    bitmap = CreateCompatibleBitmap(screen, kW, kH);
    ReleaseDC(nullptr, screen);
    // Must come before the fill, which would otherwise paint on that one-pixel bitmap.
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, kW, kH};
    HBRUSH white = CreateSolidBrush(kWhite);
    // Marked treats whatever is not white as drawn, so the whole surface has to start white.
    FillRect(dc, &all, white);
    DeleteObject(white);
  }
  ~Canvas() {
    if (font) {
      SelectObject(dc, oldFont);
      DeleteObject(font);
    }
    // Frees the bitmap from the DC so that it can be deleted; the DC goes last.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Outside the bitmap GetPixel returns CLR_INVALID, which the mask turns into 0xFFFFFF, so such a
  // point reads as white.
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
#endif
  // The destructor frees the handles, so a copy would free them a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // Selects the cell font for the canvas' lifetime.
  void UseCellFont(int height, int width) {
    // Meant for one call per canvas: another call would overwrite the handles that the destructor
    // needs.
    font = CellFont(height, width);
    oldFont = SelectObject(dc, font);
  }
  // Right and bottom are exclusive, and the comparison adds 1 for a match and 0 otherwise.
  int Count(COLORREF colour, RECT area) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        n += At(x, y) == colour;
      }
    }
    return n;
  }
  // The box around every pixel that is not white; right and bottom exclusive.
  RECT Marked() const {
    // Starts inside out, so the first marked pixel sets all four sides: a lone pixel at (10, 30)
    // gives {10, 30, 11, 31}. If nothing is drawn the box stays {200, 100, 0, 0}, with left
    // greater than right.
    RECT box{kW, kH, 0, 0};
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (At(x, y) != kWhite) {
          box.left = x < box.left ? x : box.left;
          box.top = y < box.top ? y : box.top;
          box.right = x + 1 > box.right ? x + 1 : box.right;
          box.bottom = y + 1 > box.bottom ? y + 1 : box.bottom;
        }
      }
    }
    return box;
  }
};

// Each setter is called twice: the first call returns the default, and the second returns what the
// first had set while putting the default back.
void RunDefaults() {
  Case c("gdi", "a new DC starts in the default state and setters return the previous value");
  Canvas canvas;
  CONF_EQ(SetTextColor(canvas.dc, kBlue), (COLORREF)0);
  CONF_EQ(SetTextColor(canvas.dc, 0), kBlue);
  CONF_EQ(SetBkColor(canvas.dc, kRed), kWhite);
  CONF_EQ(SetBkColor(canvas.dc, kWhite), kRed);
  CONF_EQ(SetBkMode(canvas.dc, TRANSPARENT), OPAQUE);
  CONF_EQ(SetBkMode(canvas.dc, OPAQUE), TRANSPARENT);
  CONF_EQ(SetTextAlign(canvas.dc, TA_RIGHT), (UINT)(TA_LEFT | TA_TOP));
  CONF_EQ(SetTextAlign(canvas.dc, TA_LEFT), (UINT)TA_RIGHT);
  HFONT font = CellFont(20, 12);
  HGDIOBJ oldFont = SelectObject(canvas.dc, font);
  CONF_CHECK(oldFont != nullptr);
  // Getting the same font back shows that the earlier SelectObject really put it into the DC.
  CONF_EQ(SelectObject(canvas.dc, oldFont), (HGDIOBJ)font);
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ oldBrush = SelectObject(canvas.dc, brush);
  CONF_CHECK(oldBrush != nullptr);
  // The previous object goes back before the delete at the end, for the pen below as well.
  SelectObject(canvas.dc, oldBrush);
  HPEN pen = CreatePen(PS_SOLID, 0, kRed);
  HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
  CONF_CHECK(oldPen != nullptr);
  SelectObject(canvas.dc, oldPen);
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteObject(font);
}

// Tries several cell sizes, since the text cases work out their pixel positions from the size they
// asked for.
void RunMetrics() {
  struct Row {
    int height, width;
  };
  for (Row row : {Row{20, 12}, Row{30, 18}, Row{12, 6}}) {
    Case c("gdi", "GetTextMetricsA gives back the cell height " + std::to_string(row.height) +
                      " and width " + std::to_string(row.width));
    Canvas canvas;
    canvas.UseCellFont(row.height, row.width);
    TEXTMETRICA tm{};
    CONF_EQ(GetTextMetricsA(canvas.dc, &tm), TRUE);
    CONF_EQ(tm.tmHeight, (LONG)row.height);
    CONF_EQ(tm.tmAveCharWidth, (LONG)row.width);
    // The ascent is the distance from cell top to baseline, which the TA_BASELINE row in RunText
    // builds on.
    CONF_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  }
}

// Where the opaque text box of "MMMM" lands for each alignment, relative to the reference
// point (100, 50); the box is 4 cells wide and one cell high.
struct AlignCase {
  const char* name;
  UINT align;
  int left;  // in cells of width 12, relative to x
  int top;   // 0: y, 1: y - height, 2: y - ascent
};

// With cells 12 wide the text measures 48. TA_RIGHT has left -4, so its box runs from 100 - 48 =
// 52 to 100; TA_CENTER has -2 and runs from 76 to 124.
const AlignCase kAligns[] = {
    {"TA_LEFT|TA_TOP puts the top left corner at the point", TA_LEFT | TA_TOP, 0, 0},
    {"TA_RIGHT ends the text at the point", TA_RIGHT | TA_TOP, -4, 0},
    {"TA_CENTER centres the text on the point", TA_CENTER | TA_TOP, -2, 0},
    {"TA_BOTTOM puts the bottom at the point", TA_LEFT | TA_BOTTOM, 0, 1},
    {"TA_BASELINE puts the baseline at the point", TA_LEFT | TA_BASELINE, 0, 2},
    {"TA_RIGHT|TA_BOTTOM", TA_RIGHT | TA_BOTTOM, -4, 1},
};

// Checks where text lands through the filled background, then the transparent mode and the text
// colour through the glyphs themselves.
void RunText() {
  for (const AlignCase& row : kAligns) {
    Case c("gdi", std::string("TextOutA: ") + row.name);
    Canvas canvas;
    canvas.UseCellFont(20, 12);
    TEXTMETRICA tm{};
    GetTextMetricsA(canvas.dc, &tm);
    // The opaque background fills the whole cells, giving a box with exact edges; the ink of the
    // letters alone would end somewhere inside it.
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, kRed);
    SetTextAlign(canvas.dc, row.align);
    CONF_EQ(TextOutA(canvas.dc, 100, 50, "MMMM", 4), TRUE);
    RECT box = canvas.Marked();
    // For TA_BOTTOM and a height of 20 the top is 30. The baseline row uses the ascent reported by
    // the font, as its share of the cell is not fixed here.
    int top = row.top == 0 ? 50 : row.top == 1 ? 50 - tm.tmHeight : 50 - tm.tmAscent;
    CONF_EQ(box.left, (LONG)(100 + row.left * 12));
    CONF_EQ(box.right, (LONG)(100 + row.left * 12 + 48));
    CONF_EQ(box.top, (LONG)top);
    CONF_EQ(box.bottom, (LONG)(top + tm.tmHeight));
  }
  {
    Case c("gdi", "TextOutA in TRANSPARENT mode leaves the background");
    Canvas canvas;
    canvas.UseCellFont(20, 12);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetBkColor(canvas.dc, kRed);
    TextOutA(canvas.dc, 100, 50, "MMMM", 4);
    RECT box = canvas.Marked();
    // The area reaches past the text cells, 100 to 148 by 50 to 70, on all sides, so a background
    // painted out of place is found too.
    CONF_EQ(canvas.Count(kRed, {90, 40, 160, 80}), 0);
    // Ink is there, inside the cells.
    CONF_CHECK(box.left >= 100 && box.right <= 148 && box.top >= 50 && box.bottom <= 70);
    // Needed as well: the empty box {200, 100, 0, 0} would pass the check above, and only this one
    // fails when nothing was drawn.
    CONF_CHECK(box.right > box.left);
  }
  {
    Case c("gdi", "TextOutA draws the text colour");
    Canvas canvas;
    canvas.UseCellFont(20, 12);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, kBlue);
    // The hex escape ends at '#', which is no hex digit, so the string has 3 characters. Their
    // cells cover x 10 to 46 and y 10 to 30, the range of the loops below.
    TextOutA(canvas.dc, 10, 10, "\x95##", 3);
    // Smoothed edges blend with the white; count the pixels that are clearly blue.
    int blue = 0;
    for (int y = 10; y < 30; ++y) {
      for (int x = 10; x < 46; ++x) {
        COLORREF p = canvas.At(x, y);
        blue += GetBValue(p) > 200 && GetRValue(p) < 128 && GetGValue(p) < 128;
      }
    }
    CONF_CHECK(blue > 20);
  }
}

// Pixels of one shape: which colour each probe point must have.
struct Probe {
  int x, y;
  COLORREF colour;
};

// Probes pin the colour of single pixels, and marked bounds everything drawn. The draw function
// starts from a new white canvas and has to free the objects it creates.
struct ShapeCase {
  const char* name;
  void (*draw)(HDC);
  std::vector<Probe> probes;
  RECT marked;  // the box of everything drawn
};

// Puts the old pen and brush back after drawing, so the caller can delete its own. The callback is
// a plain function pointer, so a lambda passed here cannot capture.
void WithPenAndBrush(HDC dc, HPEN pen, HBRUSH brush, void (*draw)(HDC)) {
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  draw(dc);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

// The first Rectangle, 10, 10, 20, 15, covers x 10 to 19 and y 10 to 14, so (19, 14) is outline
// while (20, 12) and (15, 15) stay white.
const std::vector<ShapeCase> kShapes = {
    {"Rectangle: outline from the pen, inside from the brush, right and bottom exclusive",
     [](HDC dc) {
       HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
       HBRUSH brush = CreateSolidBrush(kRed);
       WithPenAndBrush(dc, pen, brush, [](HDC d) { Rectangle(d, 10, 10, 20, 15); });
       DeleteObject(pen);
       DeleteObject(brush);
     },
     {{10, 10, kBlue},
      {19, 14, kBlue},
      {19, 10, kBlue},
      {10, 14, kBlue},
      {11, 11, kRed},
      {18, 13, kRed},
      {20, 12, kWhite},
      {15, 15, kWhite},
      {9, 12, kWhite}},
     {10, 10, 20, 15}},
    {"Rectangle with the default pen and brush: black outline, white inside",
     [](HDC dc) { Rectangle(dc, 30, 30, 40, 36); },
     {{30, 30, 0}, {39, 35, 0}, {35, 33, kWhite}, {40, 33, kWhite}},
     {30, 30, 40, 36}},
    {"Rectangle with a PS_NULL pen fills one pixel less right and bottom",
     [](HDC dc) {
       HBRUSH brush = CreateSolidBrush(kRed);
       // Draws no outline, and the fill then covers only x 10 to 18 and y 10 to 13.
       HPEN none = CreatePen(PS_NULL, 0, 0);
       WithPenAndBrush(dc, none, brush, [](HDC d) { Rectangle(d, 10, 10, 20, 15); });
       DeleteObject(none);
       DeleteObject(brush);
     },
     {{10, 10, kRed}, {18, 13, kRed}, {19, 13, kWhite}, {18, 14, kWhite}},
     {10, 10, 19, 14}},
    {"FillRect fills right and bottom exclusive",
     [](HDC dc) {
       HBRUSH brush = CreateSolidBrush(kRed);
       RECT rc{5, 6, 15, 9};
       FillRect(dc, &rc, brush);
       DeleteObject(brush);
     },
     {{5, 6, kRed}, {14, 8, kRed}, {15, 8, kWhite}, {14, 9, kWhite}},
     {5, 6, 15, 9}},
    {"FillRect takes a system-colour brush value",
     [](HDC dc) {
       RECT rc{5, 6, 15, 9};
       // FillRect accepts a system-colour index plus one in place of a brush handle. There is no
       // object behind it, so nothing is deleted.
       FillRect(dc, &rc, (HBRUSH)(COLOR_WINDOWTEXT + 1));
     },
     {{5, 6, 0}, {14, 8, 0}},
     {5, 6, 15, 9}},
    {"Polyline leaves out its last point",
     [](HDC dc) {
       HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
       HGDIOBJ old = SelectObject(dc, pen);
       // The line covers x 10 to 19 on the single row 30, so the marked box ends at 20 and 31.
       POINT line[2] = {{10, 30}, {20, 30}};
       Polyline(dc, line, 2);
       SelectObject(dc, old);
       DeleteObject(pen);
     },
     {{10, 30, kBlue}, {19, 30, kBlue}, {20, 30, kWhite}},
     {10, 30, 20, 31}},
    {"Polygon fills and outlines a four-point shape",
     [](HDC dc) {
       HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
       HBRUSH brush = CreateSolidBrush(kRed);
       WithPenAndBrush(dc, pen, brush, [](HDC d) {
         // Unlike Rectangle, the outline passes through the given points, including (30, 20), so
         // the box ends at 31 and 21. Polygon joins the last point to the first by itself.
         POINT shape[4] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
         Polygon(d, shape, 4);
       });
       DeleteObject(pen);
       DeleteObject(brush);
     },
     {{10, 10, kBlue}, {30, 20, kBlue}, {20, 15, kRed}, {31, 15, kWhite}},
     {10, 10, 31, 21}},
};

void RunShapes() {
  for (const ShapeCase& row : kShapes) {
    Case c("gdi", row.name);
    Canvas canvas;
    row.draw(canvas.dc);
    for (const Probe& p : row.probes) {
      COLORREF got = canvas.At(p.x, p.y);
      if (got != p.colour) {
        // Called directly so that the message can name the pixel. Several bad probes print several
        // lines but still count as one failed case.
        Fail(__FILE__, __LINE__,
             "pixel " + std::to_string(p.x) + "," + std::to_string(p.y) + " is " +
                 std::to_string(got) + ", want " + std::to_string(p.colour));
      }
    }
    // Finds stray pixels that the few probes would miss.
    RECT box = canvas.Marked();
    CONF_EQ(box.left, row.marked.left);
    CONF_EQ(box.top, row.marked.top);
    CONF_EQ(box.right, row.marked.right);
    CONF_EQ(box.bottom, row.marked.bottom);
  }
}

void Run() {
  RunDefaults();
  RunMetrics();
  RunText();
  RunShapes();
}

// Registers the area at start-up, before main runs.
const Area area("gdi", Run);

}  // namespace
}  // namespace conf
