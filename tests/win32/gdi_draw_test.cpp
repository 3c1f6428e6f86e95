// Drawing through GDI onto image surfaces: default DC state, exclusive edges, pen widths,
// colours, surface DCs for windows, object lifetimes and use from several threads.
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "w32/gdi_test.h"
#include "win32/src/gdi/surface_dc.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Red and blue differ in both colours, so a swap of the two components changes the pixel.
constexpr COLORREF kRed = RGB(220, 10, 10);
constexpr COLORREF kBlue = RGB(10, 20, 200);

// The colour is compared exactly, without tolerance, so a blended pixel at a smoothed edge fails.
struct Probe {
  int x;
  int y;
  COLORREF expected;
};

// The name becomes part of the test's name, so it must be unique in the table and hold no spaces
// or punctuation.
struct ShapeCase {
  const char* name;
  std::function<void(HDC)> draw;
  std::vector<Probe> probes;
};

// Selects a new pen and brush, draws, then restores and deletes them.
void WithPenAndBrush(HDC dc, int style, int width, COLORREF penColor, COLORREF brushColor,
                     const std::function<void()>& draw) {
  HPEN pen = CreatePen(style, width, penColor);
  HBRUSH brush = CreateSolidBrush(brushColor);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  draw();
  // The old objects go back before the delete; a deleted brush that is still selected would stay
  // in use by the DC.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

class GdiShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(GdiShapes, PixelsLandWhereWindowsPutsThem) {
  // White means untouched in the probes, apart from the row that paints its own grey ground.
  HDC dc = w32::test::CreateImageDC(40, 40, kWhite);
  ASSERT_NE(dc, nullptr);
  GetParam().draw(dc);
  for (const Probe& p : GetParam().probes) {
    EXPECT_EQ(w32::test::PixelAt(dc, p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
  }
  DeleteDC(dc);
}

const ShapeCase kShapeCases[] = {
    {"FillRectRightAndBottomExclusive",
     [](HDC dc) {
       HBRUSH b = CreateSolidBrush(kRed);
       // Covers columns 2 to 5 and rows 3 to 6; 6 and 7 are the first ones left out.
       RECT r{2, 3, 6, 7};
       FillRect(dc, &r, b);
       DeleteObject(b);
     },
     {{2, 3, kRed}, {5, 6, kRed}, {6, 3, kWhite}, {2, 7, kWhite}, {1, 3, kWhite}, {2, 2, kWhite}}},
    {"FillRectSystemColourBrush",
     [](HDC dc) {
       RECT r{0, 0, 10, 10};
       // FillRect takes a system colour index plus one in place of a brush handle; the one is
       // added so that index 0 does not look like a null handle.
       FillRect(dc, &r, (HBRUSH)(COLOR_APPWORKSPACE + 1));
       RECT w{10, 0, 20, 10};
       FillRect(dc, &w, (HBRUSH)(COLOR_HIGHLIGHT + 1));
     },
     {{0, 0, RGB(171, 171, 171)}, {9, 9, RGB(171, 171, 171)}, {10, 0, RGB(0, 120, 215)}}},
    {"RectangleDefaultPenAndWhiteBrush",
     [](HDC dc) {
       // The grey ground tells the white filling of the default brush from canvas that was never
       // painted.
       RECT r{0, 0, 40, 40};
       FillRect(dc, &r, (HBRUSH)(COLOR_APPWORKSPACE + 1));
       Rectangle(dc, 10, 10, 20, 20);
     },
     {{10, 10, kBlack},
      {19, 19, kBlack},
      {19, 15, kBlack},
      {15, 10, kBlack},
      {11, 11, kWhite},
      {18, 18, kWhite},
      {20, 15, RGB(171, 171, 171)},
      {15, 20, RGB(171, 171, 171)},
      {9, 9, RGB(171, 171, 171)}}},
    {"RectanglePenWidthZeroIsOnePixel",
     [](HDC dc) {
       // The outline takes columns 10 and 19, and the brush fills 11 to 18 between them.
       WithPenAndBrush(dc, PS_SOLID, 0, kRed, kBlue, [dc] { Rectangle(dc, 10, 10, 20, 20); });
     },
     {{10, 15, kRed}, {11, 15, kBlue}, {19, 15, kRed}, {18, 15, kBlue}, {20, 15, kWhite}}},
    {"RectanglePenWidthThreeIsCentred",
     [](HDC dc) {
       // The outline is centred on columns 10 and 19, so it takes 9 to 11 and 18 to 20 and leaves
       // 12 to 17 to the brush. It reaches one pixel beyond the rectangle on each side.
       WithPenAndBrush(dc, PS_SOLID, 3, kRed, kBlue, [dc] { Rectangle(dc, 10, 10, 20, 20); });
     },
     {{8, 15, kWhite},
      {9, 15, kRed},
      {11, 15, kRed},
      {12, 15, kBlue},
      {17, 15, kBlue},
      {18, 15, kRed},
      {20, 15, kRed},
      {21, 15, kWhite},
      {15, 9, kRed},
      {15, 12, kBlue},
      {15, 20, kRed},
      {15, 21, kWhite}}},
    {"RectangleNullPenFillsOnePixelLess",
     [](HDC dc) {
       // With no outline the filling covers 10 to 18. Column and row 19, where the outline would
       // lie, stay white, and the pen's red must not appear.
       WithPenAndBrush(dc, PS_NULL, 1, kRed, kBlue, [dc] { Rectangle(dc, 10, 10, 20, 20); });
     },
     {{10, 10, kBlue}, {18, 18, kBlue}, {19, 15, kWhite}, {15, 19, kWhite}}},
    {"RectangleSwappedCorners",
     [](HDC dc) {
       // The corners are put in order first, so the outline is at 10 and 19 as if they had been
       // given the usual way round.
       WithPenAndBrush(dc, PS_SOLID, 1, kRed, kBlue, [dc] { Rectangle(dc, 20, 20, 10, 10); });
     },
     {{10, 10, kRed}, {15, 15, kBlue}, {19, 19, kRed}, {20, 20, kWhite}}},
    {"PolylineLeavesOutTheEndPoint",
     [](HDC dc) {
       WithPenAndBrush(dc, PS_SOLID, 1, kRed, kBlue, [dc] {
         // Paints columns 5 to 14 of row 5; the last point itself is not drawn.
         POINT pts[] = {{5, 5}, {15, 5}};
         Polyline(dc, pts, 2);
       });
     },
     {{5, 5, kRed},
      {14, 5, kRed},
      {15, 5, kWhite},
      {4, 5, kWhite},
      {10, 4, kWhite},
      {10, 6, kWhite}}},
    {"PolylineThreePixelPen",
     [](HDC dc) {
       WithPenAndBrush(dc, PS_SOLID, 3, kRed, kBlue, [dc] {
         // The pen takes rows 9 to 11 around row 10. The probes sit away from the line's ends, so
         // the shape of the ends plays no part.
         POINT pts[] = {{5, 10}, {25, 10}};
         Polyline(dc, pts, 2);
       });
     },
     {{10, 8, kWhite}, {10, 9, kRed}, {10, 10, kRed}, {10, 11, kRed}, {10, 12, kWhite}}},
    {"MoveToAndLineToUpwards",
     [](HDC dc) {
       WithPenAndBrush(dc, PS_SOLID, 1, kBlue, kWhite, [dc] {
         POINT old{-1, -1};
         MoveToEx(dc, 7, 30, &old);
         // Going up, the line paints rows 30 to 21. The excluded pixel is the end at 20, not the
         // lower or right one.
         LineTo(dc, 7, 20);
       });
     },
     {{7, 30, kBlue}, {7, 21, kBlue}, {7, 20, kWhite}, {7, 31, kWhite}, {6, 25, kWhite}}},
    {"PolygonDiamondFilledAndOutlined",
     [](HDC dc) {
       WithPenAndBrush(dc, PS_SOLID, 1, kRed, kBlue, [dc] {
         // Polygon closes the shape itself, from the last point to the first. The probe at 15,15
         // lies on the edge from 20,10 to 10,20, and 11,11 is inside the bounding box but outside
         // the diamond.
         POINT pts[] = {{20, 30}, {30, 20}, {20, 10}, {10, 20}};
         Polygon(dc, pts, 4);
       });
     },
     {{20, 20, kBlue}, {15, 15, kRed}, {25, 25, kRed}, {11, 11, kWhite}, {29, 29, kWhite}}},
    {"ColourrefIsRedInTheLowByte",
     [](HDC dc) {
       // 10, 20 and 30 are 0x0A, 0x14 and 0x1E, and red is lowest, which gives 0x1E140A.
       HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
       RECT r{0, 0, 4, 4};
       FillRect(dc, &r, b);
       DeleteObject(b);
     },
     {{0, 0, 0x1E140A}, {3, 3, RGB(10, 20, 30)}}},
};

INSTANTIATE_TEST_SUITE_P(Table, GdiShapes, ::testing::ValuesIn(kShapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GdiColour, SurfaceBytesCarryTheComponentsApart) {
  // Read the surface directly, so a swapped byte order cannot cancel out in the pixel helper.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
  HDC dc = w32::gdi::CreateSurfaceDC(surface, 0, 0, RECT{0, 0, 4, 4});
  HBRUSH b = CreateSolidBrush(RGB(0x11, 0x22, 0x33));
  RECT r{0, 0, 4, 4};
  FillRect(dc, &r, b);
  // Cairo may hold drawing back, so the surface must be flushed before its memory is read.
  cairo_surface_flush(surface);
  auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
  // An RGB24 pixel has red in bits 16 to 23 and an unused top byte, which the mask drops. The same
  // colour as a COLORREF would be 0x332211.
  EXPECT_EQ(px[0] & 0xFFFFFF, 0x112233u);
  DeleteObject(b);
  w32::gdi::DestroySurfaceDC(dc);
  cairo_surface_destroy(surface);
}

// Each setter runs twice: the first result is the default of a new DC, the second is what the
// first call set.
TEST(GdiDefaultState, SettersReturnWindowsDefaultsThenThePreviousValue) {
  HDC dc = w32::test::CreateImageDC(8, 8, kWhite);
  EXPECT_EQ(SetTextColor(dc, kRed), kBlack);
  EXPECT_EQ(SetTextColor(dc, kBlue), kRed);
  EXPECT_EQ(SetBkColor(dc, kRed), kWhite);
  EXPECT_EQ(SetBkColor(dc, kBlue), kRed);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
  // 7 is no background mode, and the result 0 reports the refusal.
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(SetTextAlign(dc, TA_RIGHT), static_cast<UINT>(TA_LEFT | TA_TOP));
  EXPECT_EQ(SetTextAlign(dc, TA_LEFT), static_cast<UINT>(TA_RIGHT));
  DeleteDC(dc);
}

TEST(GdiDefaultState, FirstSelectionsGiveBackStockObjects) {
  HDC dc = w32::test::CreateImageDC(8, 8, kWhite);
  HBRUSH brush = CreateSolidBrush(kRed);
  HPEN pen = CreatePen(PS_SOLID, 2, kRed);
  LOGFONTA lf{};
  lf.lfHeight = 20;
  lf.lfWidth = 12;
  std::strcpy(lf.lfFaceName, "Courier New");
  HFONT font = CreateFontIndirectA(&lf);
  // The first selection of each kind is the only place where the default object is handed out, so
  // it is kept for restoring.
  HGDIOBJ stockBrush = SelectObject(dc, brush);
  HGDIOBJ stockPen = SelectObject(dc, pen);
  HGDIOBJ stockFont = SelectObject(dc, font);
  EXPECT_NE(stockBrush, nullptr);
  EXPECT_NE(stockPen, nullptr);
  EXPECT_NE(stockFont, nullptr);
  // Getting the test's own object back proves that the earlier selection took effect.
  EXPECT_EQ(SelectObject(dc, stockBrush), brush);
  EXPECT_EQ(SelectObject(dc, stockPen), pen);
  EXPECT_EQ(SelectObject(dc, stockFont), font);
  // The default brush is white, the default pen black and one pixel wide.
  Rectangle(dc, 0, 0, 8, 8);
  // The red two-pixel pen would leave red here and the red brush would fill the inside, so black
  // next to white shows that the defaults are back.
  EXPECT_EQ(w32::test::PixelAt(dc, 0, 0), kBlack);
  EXPECT_EQ(w32::test::PixelAt(dc, 1, 1), kWhite);
  DeleteObject(brush);
  DeleteObject(pen);
  DeleteObject(font);
  DeleteDC(dc);
}

TEST(GdiSurfaceDc, OriginAndClipAreInSurfacePixels) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 60, 60);
  HDC whole = w32::gdi::CreateSurfaceDC(surface, 0, 0, RECT{0, 0, 60, 60});
  RECT all{0, 0, 60, 60};
  FillRect(whole, &all, (HBRUSH)(COLOR_WINDOW + 1));
  // The origin is 10,20. The clip is given in surface pixels as well, not relative to that origin.
  HDC dc = w32::gdi::CreateSurfaceDC(surface, 10, 20, RECT{10, 20, 30, 40});
  HBRUSH red = CreateSolidBrush(kRed);
  // From the origin this reaches from -90,-80 to 110,120 on the surface, beyond every edge of the
  // clip, so the clip alone decides what turns red.
  RECT big{-100, -100, 100, 100};
  FillRect(dc, &big, red);
  // PixelAt counts from the surface's corner, not the DC's origin: 10,20 is the first pixel inside
  // the clip and 29,39 the last.
  EXPECT_EQ(w32::test::PixelAt(dc, 10, 20), kRed);
  EXPECT_EQ(w32::test::PixelAt(dc, 29, 39), kRed);
  EXPECT_EQ(w32::test::PixelAt(dc, 30, 39), kWhite);
  EXPECT_EQ(w32::test::PixelAt(dc, 9, 20), kWhite);
  EXPECT_EQ(w32::test::PixelAt(dc, 10, 19), kWhite);

  // Logical (0, 0) follows the origin when the area moves.
  w32::gdi::SetSurfaceDCArea(dc, 40, 40, RECT{35, 35, 60, 60});
  HBRUSH blue = CreateSolidBrush(kBlue);
  // One logical pixel at 0,0 must land on 40,40, the new origin, and not on 35,35, where the new
  // clip starts.
  RECT one{0, 0, 1, 1};
  FillRect(dc, &one, blue);
  EXPECT_EQ(w32::test::PixelAt(dc, 40, 40), kBlue);
  EXPECT_EQ(w32::test::PixelAt(dc, 41, 41), kWhite);
  EXPECT_EQ(w32::gdi::SurfaceOf(dc), surface);
  // The width reported is that of the surface; the clip is only 25 pixels wide.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 60);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);

  DeleteObject(red);
  DeleteObject(blue);
  w32::gdi::DestroySurfaceDC(dc);
  w32::gdi::DestroySurfaceDC(whole);
  // The handle is dead by now, and looking it up gives null.
  EXPECT_EQ(w32::gdi::SurfaceOf(dc), nullptr);
  cairo_surface_destroy(surface);
}

TEST(GdiSurfaceDc, PngDumpWritesTheSurface) {
  // Width and height differ, so exchanging them in the file would show.
  HDC dc = w32::test::CreateImageDC(5, 3, kRed);
  const std::string path = ::testing::TempDir() + "gdi_dump.png";
  ASSERT_TRUE(w32::test::WriteDcPng(dc, path.c_str()));
  cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(back), 5);
  EXPECT_EQ(cairo_image_surface_get_height(back), 3);
  cairo_surface_destroy(back);
  DeleteDC(dc);
  EXPECT_FALSE(w32::test::WriteDcPng(nullptr, path.c_str()));
}

TEST(GdiObjects, DeletionAndStaleHandles) {
  // Taken before the DC is created, so the last line can show that the DC, the brush and its
  // delayed deletion leave nothing behind.
  const std::size_t before = w32::test::LiveGdiObjects();
  HDC dc = w32::test::CreateImageDC(10, 10, kWhite);
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(dc, brush);
  // Deleted while selected: the DC keeps drawing with it until it is deselected.
  EXPECT_TRUE(DeleteObject(brush));
  Rectangle(dc, 0, 0, 10, 10);
  EXPECT_EQ(w32::test::PixelAt(dc, 5, 5), kRed);
  // The handle is already dead to callers although the DC still paints with the brush: it cannot
  // be selected or deleted again, yet deselecting it below still returns its value.
  EXPECT_EQ(SelectObject(dc, brush), nullptr);
  EXPECT_FALSE(DeleteObject(brush));
  // A DC is refused here; it goes through DeleteDC.
  EXPECT_FALSE(DeleteObject(dc));
  EXPECT_EQ(SelectObject(dc, old), brush);
  EXPECT_EQ(SelectObject(dc, dc), nullptr);
  // A stock object survives DeleteObject.
  EXPECT_TRUE(DeleteObject(old));
  // The default brush is selected already, so this call returns that same brush.
  EXPECT_NE(SelectObject(dc, old), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  // With the DC gone, each call reports failure in its own way: CLR_INVALID for a colour, FALSE
  // for a shape.
  EXPECT_EQ(SetTextColor(dc, kRed), CLR_INVALID);
  EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
  EXPECT_EQ(w32::test::LiveGdiObjects(), before);
}

TEST(GdiObjects, SystemColours) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), kWhite);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), kBlack);
  EXPECT_EQ(GetSysColor(COLOR_APPWORKSPACE), RGB(171, 171, 171));
  // Indexes outside the table give 0, which is also the value of black, so the result alone does
  // not tell an error.
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(31), 0u);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  ASSERT_NE(face, nullptr);
  // The ground is black so that a fill that did nothing cannot pass for the button colour.
  HDC dc = w32::test::CreateImageDC(4, 4, kBlack);
  RECT r{0, 0, 4, 4};
  FillRect(dc, &r, face);
  EXPECT_EQ(w32::test::PixelAt(dc, 2, 2), GetSysColor(COLOR_BTNFACE));
  // Deleting a system brush reports success but has no effect: the next request gives the same
  // handle.
  EXPECT_TRUE(DeleteObject(face));
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
  // 40 would stand for colour index 39, beyond the table, so nothing is filled and the result is
  // 0.
  EXPECT_EQ(FillRect(dc, &r, (HBRUSH)(std::uintptr_t)40), 0);
  DeleteDC(dc);
}

TEST(GdiObjects, ThreadsShareObjectsAndTable) {
  const std::size_t before = w32::test::LiveGdiObjects();
  // The brush is the one object all threads select at the same time; each has its own DCs and
  // pens.
  HBRUSH shared = CreateSolidBrush(kBlue);
  std::vector<std::thread> threads;
  // One counter a thread, so no lock is needed; they are read after the joins.
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, shared, &good] {
      for (int i = 0; i < 50; ++i) {
        HDC dc = w32::test::CreateImageDC(8, 8, kWhite);
        // The colour is different for every thread and round, so a handle mixed up between threads
        // shows in the pixel.
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(t, i, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, shared);
        Rectangle(dc, 0, 0, 8, 8);
        // Adds 1 only if both the outline and the filling are right, so 50 rounds must give 50.
        good[t] +=
            w32::test::PixelAt(dc, 0, 0) == RGB(t, i, 0) && w32::test::PixelAt(dc, 4, 4) == kBlue;
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteDC(dc);
      }
    });
  }
  for (std::thread& th : threads) {
    th.join();
  }
  for (int n : good) {
    EXPECT_EQ(n, 50);
  }
  // By now every thread has deselected the brush, so this frees it and the count can return to its
  // start.
  DeleteObject(shared);
  EXPECT_EQ(w32::test::LiveGdiObjects(), before);
}

}  // namespace
