// The screen surface on headless windows: scroll bars from the grid, scroll and page
// requests, the wheel, scroll offsets in the cell geometry and the end of paint that learns
// a document's last page.
#include "base/Kel_DC_BILD.h"

#include <windows.h>

#include <memory>

#include <gtest/gtest.h>

#include "base/Kel_BLC.h"
#include "base/Kel_PAGES.h"
#include "w32/user_test.h"

namespace {

// The surface the window procedure works with. SetUp sets it before CreateWindowExA, since the
// window gets messages, WM_CREATE among them, while it is being created.
Kel_DC_BILD* g_surface = nullptr;
int g_paints = 0;
RECT g_painted{};

LRESULT CALLBACK SurfaceProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT && g_surface != nullptr) {
    ++g_paints;
    // Has to be read before BeginPaint, which validates the update region; afterwards the
    // rectangle would be empty.
    GetUpdateRect(hwnd, &g_painted, FALSE);
    g_surface->BeginPaint(hwnd);
    g_surface->EndPaintRepaint(hwnd);
    return 0;
  }
  if (g_surface != nullptr && g_surface->HandleScroll(hwnd, msg, wParam, lParam)) {
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A window whose surface has cell width 12 and line height 21, with 58 rows and 76
// columns, and a client area of 600 x 420 once both scroll bars show: vertical page 20
// (positions 0..38), horizontal page 50 (positions 0..27).
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::test::Reset();
    m_fonts.reset(new Kel_FONTS());
    Kel_DC measured;
    measured.SetFonts(m_fonts.get());
    ASSERT_TRUE(measured.MakeScreenFonts(80, 60, 300, 200));
    ASSERT_TRUE(m_surface.CopySettings(&measured));
    ASSERT_EQ(m_surface.CellWidth(), 12);
    ASSERT_EQ(m_surface.LineHeight(), 21);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = SurfaceProc;
    wc.lpszClassName = "KelScreenTest";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    g_surface = &m_surface;
    g_paints = 0;
    // A WS_POPUP window has no border of its own, so 616 x 436 less 16 pixels for each scroll bar
    // leaves the 600 x 420 client area.
    m_hwnd = CreateWindowExA(0, "KelScreenTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 616, 436, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(m_hwnd, nullptr);
    ASSERT_EQ(m_surface.ClientWidth(), 600);
    ASSERT_EQ(m_surface.ClientHeight(), 420);
  }
  void TearDown() override {
    DestroyWindow(m_hwnd);
    g_surface = nullptr;
    // A failed ASSERT leaves a test at once and would leave this pointing at a local object that
    // no longer exists.
    g_DokuPages = nullptr;
    w32::test::Reset();
  }
  SCROLLINFO Bar(int bar) const { return BarOf(m_hwnd, bar); }
  void SetPosition(int bar, int pos) { SetPositionOf(m_hwnd, bar, pos); }
  static SCROLLINFO BarOf(HWND hwnd, int bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(hwnd, bar, &si);
    return si;
  }
  // Moves the bar only. SetScrollInfo sends no scroll message, so the surface takes the position
  // over with the next request; the tests send SB_ENDSCROLL for that, which moves nothing itself.
  static void SetPositionOf(HWND hwnd, int bar, int pos) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, TRUE);
  }

  // Declared before m_surface so that the fonts outlive the surface that was given them, members
  // being destroyed in reverse order.
  std::unique_ptr<Kel_FONTS> m_fonts;
  Kel_DC_BILD m_surface;
  HWND m_hwnd = nullptr;
};

TEST_F(ScreenTest, ScrollBarsFromTheGrid) {
  // Pages are whole cells: 420 / 21 = 20 rows and 600 / 12 = 50 columns. The vertical maximum is
  // rows - 1, the horizontal one the number of columns. When a page covers the range, as 1260 / 21
  // = 60 does for 58 rows, there is nothing to scroll and that offset is expected back at 0.
  struct Case {
    std::int32_t width, height, rows;
    std::int16_t columns;
    int vPage, vMax, hPage, hMax;
    bool vReset, hReset;
  } cases[] = {
      {600, 420, 58, 76, 20, 57, 50, 76, false, false},
      {600, 1260, 58, 76, 60, 57, 50, 76, true, false},  // page 60 covers all rows
      {1200, 420, 58, 76, 20, 57, 100, 76, false, true},
      {600, 420, 57, 76, 20, 56, 50, 76, false, false},
      {600, 420, 58, 19, 20, 57, 50, 19, false, true},
  };
  // A window of its own, so that bars coming and going update no other surface.
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "KelPlainTest";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND plain = CreateWindowExA(0, "KelPlainTest", "", WS_POPUP, 0, 0, 600, 420, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  for (const Case& c : cases) {
    Kel_DC_BILD s;
    s.CopySettings(&m_surface);
    s.SetGrid(c.columns, c.rows);
    // Offsets from an earlier scroll, to see which ones the update resets.
    s.SetClientSize(plain, MAKELPARAM(120, 105));
    s.UpdateScrollBars(plain);
    s.ScrollTo(plain, 3);
    SetPositionOf(plain, SB_HORZ, 2);
    s.HandleScroll(plain, WM_HSCROLL, SB_ENDSCROLL, 0);
    ASSERT_EQ(s.VerticalOffset(), 3);
    ASSERT_EQ(s.HorizontalOffset(), 2) << c.columns;

    s.SetClientSize(plain, MAKELPARAM(c.width, c.height));
    EXPECT_EQ(s.ClientWidth(), c.width);
    EXPECT_EQ(s.ClientHeight(), c.height);
    s.UpdateScrollBars(plain);
    const SCROLLINFO v = BarOf(plain, SB_VERT);
    const SCROLLINFO h = BarOf(plain, SB_HORZ);
    EXPECT_EQ(v.nMin, 0);
    EXPECT_EQ(v.nMax, c.vMax) << c.height;
    EXPECT_EQ(h.nMax, c.hMax) << c.width;
    // Windows limits a page to the range, nMax - nMin + 1, so a page of 60 would not be read back
    // as 60; it is compared only where it is within the maximum.
    if (c.vPage <= c.vMax) {
      EXPECT_EQ(static_cast<int>(v.nPage), c.vPage) << c.height;
    }
    if (c.hPage <= c.hMax) {
      EXPECT_EQ(static_cast<int>(h.nPage), c.hPage) << c.width;
    }
    EXPECT_EQ(s.VerticalOffset(), c.vReset ? 0 : 3) << c.height;
    EXPECT_EQ(s.HorizontalOffset(), c.hReset ? 0 : 2) << c.width;
  }
  DestroyWindow(plain);
}

TEST_F(ScreenTest, ClientSizeFromTheWindowWithoutSizeMessage) {
  m_surface.SetClientSize(m_hwnd, MAKELPARAM(10, 10));
  m_surface.SetClientSize(m_hwnd, 0);
  EXPECT_EQ(m_surface.ClientWidth(), 600);
  EXPECT_EQ(m_surface.ClientHeight(), 420);
}

TEST_F(ScreenTest, ScrollAndPageRequests) {
  // A bar's last position is maximum - page + 1: 57 - 20 + 1 = 38 vertically and 76 - 50 + 1 = 27
  // horizontally. SB_PAGEDOWN thus goes from 5 to 25, but from 30 to 38 instead of 50; SB_BOTTOM
  // is expected at 57 - 20 = 37.
  struct Case {
    UINT msg;
    WORD request;
    std::int16_t page;
    int start;
    int pos;
    std::int16_t pageAfter;
  } cases[] = {
      {WM_VSCROLL, SB_LINEDOWN, 1, 5, 6, 1},
      {WM_VSCROLL, SB_LINEUP, 1, 5, 4, 1},
      {WM_VSCROLL, SB_LINEUP, 2, 0, 0, 2},  // a line up at the top turns no page
      {WM_VSCROLL, SB_PAGEDOWN, 1, 5, 25, 1},
      {WM_VSCROLL, SB_PAGEDOWN, 1, 30, 38, 1},  // the bar clamps
      {WM_VSCROLL, SB_PAGEDOWN, 3, 38, 0, 4},   // at the bottom: next page, at its top
      {WM_VSCROLL, SB_PAGEUP, 1, 30, 10, 1},
      {WM_VSCROLL, SB_PAGEUP, 3, 0, 38, 2},  // at the top: previous page, at its end
      {WM_VSCROLL, SB_PAGEUP, 1, 0, 38, 1},  // never before page 1
      {WM_VSCROLL, SB_PAGEUP, 0, 0, 38, 1},
      {WM_VSCROLL, SB_TOP, 1, 30, 0, 1},
      {WM_VSCROLL, SB_BOTTOM, 1, 0, 37, 1},  // maximum less the page
      {WM_VSCROLL, SB_THUMBTRACK, 1, 12, 12, 1},
      {WM_VSCROLL, SB_THUMBPOSITION, 1, 12, 12, 1},
      {WM_VSCROLL, SB_ENDSCROLL, 1, 12, 12, 1},
      {WM_HSCROLL, SB_LINERIGHT, 1, 0, 1, 1},
      {WM_HSCROLL, SB_LINELEFT, 1, 0, 0, 1},
      {WM_HSCROLL, SB_PAGERIGHT, 1, 0, 27, 1},
      {WM_HSCROLL, SB_PAGERIGHT, 1, 27, 27, 1},  // no page turn sideways
      {WM_HSCROLL, SB_PAGELEFT, 1, 0, 0, 1},
      {WM_HSCROLL, SB_RIGHT, 1, 0, 27, 1},
      {WM_HSCROLL, SB_LEFT, 1, 20, 0, 1},
  };
  for (const Case& c : cases) {
    const bool vertical = c.msg == WM_VSCROLL;
    const int bar = vertical ? SB_VERT : SB_HORZ;
    m_surface.SetPage(c.page);
    SetPosition(bar, c.start);
    // The high word, where thumb messages carry their position, is 0 here. The thumb cases still
    // expect 12, so the position comes from the bar and not from the message.
    EXPECT_EQ(SendMessageA(m_hwnd, c.msg, MAKEWPARAM(c.request, 0), 0), 0);
    EXPECT_EQ(Bar(bar).nPos, c.pos) << c.msg << " " << c.request << " from " << c.start;
    EXPECT_EQ(vertical ? m_surface.VerticalOffset() : m_surface.HorizontalOffset(), c.pos)
        << c.msg << " " << c.request << " from " << c.start;
    EXPECT_EQ(m_surface.Page(), c.pageAfter) << c.msg << " " << c.request << " from " << c.start;
  }
}

TEST_F(ScreenTest, PageTurnRepaintsTheWholeWindow) {
  ASSERT_TRUE(w32::test::RunUntilIdle());
  // A line scrolled repaints only the row that came in.
  SetPosition(SB_VERT, 10);
  SendMessageA(m_hwnd, WM_VSCROLL, SB_ENDSCROLL, 0);
  ASSERT_TRUE(w32::test::RunUntilIdle());
  g_paints = 0;
  SendMessageA(m_hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_TRUE(w32::test::RunUntilIdle());
  EXPECT_EQ(g_paints, 1);
  EXPECT_GT(g_painted.top, 0);
  // A page turned at the bottom repaints everything.
  SetPosition(SB_VERT, 38);
  SendMessageA(m_hwnd, WM_VSCROLL, SB_ENDSCROLL, 0);
  ASSERT_TRUE(w32::test::RunUntilIdle());
  g_paints = 0;
  SendMessageA(m_hwnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  ASSERT_TRUE(w32::test::RunUntilIdle());
  EXPECT_GE(g_paints, 1);
  EXPECT_EQ(g_painted.left, 0);
  EXPECT_EQ(g_painted.top, 0);
  EXPECT_EQ(g_painted.right, 600);
  EXPECT_EQ(g_painted.bottom, 420);
}

TEST_F(ScreenTest, WheelScrollsWholeNotches) {
  // A notch is 120 and moves one line against the sign: -240 takes 5 to 7, 360 takes it to 2. Less
  // than a notch does nothing and is not carried over: had the -119 been kept, the 360 after it
  // would have made only two lines.
  const struct {
    std::int16_t delta;
    int pos;
  } cases[] = {{-240, 7}, {60, 5}, {-60, 5}, {120, 4}, {-119, 5}, {360, 2}, {-1200, 15}};
  for (const auto& c : cases) {
    SetPosition(SB_VERT, 5);
    // The cast keeps the bit pattern of a negative delta, which WM_MOUSEWHEEL carries as a signed
    // value in the high word.
    EXPECT_EQ(SendMessageA(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0), 0);
    EXPECT_EQ(Bar(SB_VERT).nPos, c.pos) << c.delta;
    EXPECT_EQ(m_surface.VerticalOffset(), c.pos) << c.delta;
  }
  SetPosition(SB_VERT, 37);
  SendMessageA(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-600)), 0);
  EXPECT_EQ(m_surface.VerticalOffset(), 38);
  EXPECT_EQ(m_surface.Page(), 1);  // the wheel never turns pages
}

TEST_F(ScreenTest, ScrollToKeepsWhatTheBarAllows) {
  const int cases[][2] = {{10, 10}, {0, 0}, {38, 38}, {50, 38}, {-4, 0}};
  for (const auto& c : cases) {
    m_surface.ScrollTo(m_hwnd, c[0]);
    EXPECT_EQ(m_surface.VerticalOffset(), c[1]) << c[0];
    EXPECT_EQ(Bar(SB_VERT).nPos, c[1]) << c[0];
  }
}

TEST_F(ScreenTest, OffsetsShiftTheCells) {
  m_surface.ScrollTo(m_hwnd, 3);
  SetPosition(SB_HORZ, 2);
  SendMessageA(m_hwnd, WM_HSCROLL, SB_ENDSCROLL, 0);
  ASSERT_EQ(m_surface.HorizontalOffset(), 2);
  // Columns count from 1 and rows from 0: x = (col - 1) * 12 and y = row * 21, less the offsets of
  // 2 columns and 3 rows. Cell 3, 5 gives 24, 105, and with the offsets 0, 42. Column 0 gives -36
  // with the offsets but 0, not -12, without them.
  struct Case {
    std::int32_t col, row;
    bool offsets;
    std::int32_t x, y;
  } cases[] = {
      {3, 5, true, 0, 42},    {1, 3, true, -24, 0},  {0, 1, true, -36, -42},
      {3, 5, false, 24, 105}, {0, 5, false, 0, 105},
  };
  for (const Case& c : cases) {
    std::int32_t x = c.col, y = c.row;
    ASSERT_TRUE(m_surface.CellToPixel(x, y, c.offsets));
    EXPECT_EQ(x, c.x) << c.col << "," << c.row << " " << c.offsets;
    EXPECT_EQ(y, c.y) << c.col << "," << c.row << " " << c.offsets;
  }
  std::int32_t col = 10, row = 20;
  m_surface.DocToView(col, row);
  EXPECT_EQ(col, 8);
  EXPECT_EQ(row, 17);
  m_surface.ViewToDoc(col, row);
  EXPECT_EQ(col, 10);
  EXPECT_EQ(row, 20);
  // A new window starts unscrolled.
  EXPECT_TRUE(m_surface.HandleScroll(m_hwnd, WM_CREATE, 0, 0));
  EXPECT_EQ(m_surface.VerticalOffset(), 0);
  EXPECT_EQ(m_surface.HorizontalOffset(), 0);
  EXPECT_FALSE(m_surface.HandleScroll(m_hwnd, WM_KEYDOWN, 0, 0));
}

TEST_F(ScreenTest, SetPageNeverBelowZero) {
  const std::int16_t cases[][2] = {{5, 5}, {0, 0}, {-3, 0}};
  for (const auto& c : cases) {
    EXPECT_TRUE(m_surface.SetPage(c[0]));
    EXPECT_EQ(m_surface.Page(), c[1]);
  }
}

// Keeps both page numbers in memory, so a test can read back what the end of a paint set.
class FakePages : public Kel_PAGES {
 public:
  FakePages(std::int16_t last, std::int16_t current) : m_last(last), m_current(current) {}
  std::int16_t LastPage() const override { return m_last; }
  std::int16_t CurrentPage() const override { return m_current; }
  void SetLastPage(std::int16_t page) override { m_last = page; }

 private:
  std::int16_t m_last, m_current;
};

TEST_F(ScreenTest, EndOfPaintLearnsTheLastPageOnce) {
  struct Case {
    // A last page of 0 counts as unknown: the current page 5 is taken over and the window painted
    // once more. A known 3 is kept, and a current page of 0 gives nothing to learn, so both stay
    // at one paint.
    std::int16_t last, current;
    std::int16_t lastAfter;
    int paints;
  } cases[] = {{0, 5, 5, 2}, {3, 5, 3, 1}, {0, 0, 0, 1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(w32::test::RunUntilIdle());
    FakePages pages(c.last, c.current);
    g_DokuPages = &pages;
    g_paints = 0;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    ASSERT_TRUE(w32::test::RunUntilIdle());
    // Shows that the repainting settles: a surface that learned the page again at each paint would
    // push the count beyond 2.
    ASSERT_TRUE(w32::test::RunUntilIdle());
    EXPECT_EQ(pages.LastPage(), c.lastAfter) << c.last << "," << c.current;
    EXPECT_EQ(g_paints, c.paints) << c.last << "," << c.current;
    EXPECT_EQ(m_surface.DC(), nullptr);
    // The object pages ends with this round of the loop, so the pointer must not outlive it.
    g_DokuPages = nullptr;
  }
}

TEST_F(ScreenTest, PaintSelectsTheFirstFont) {
  ASSERT_TRUE(w32::test::RunUntilIdle());
  ASSERT_TRUE(m_surface.BeginPaint(m_hwnd));
  EXPECT_NE(m_surface.DC(), nullptr);
  // Leaves a font other than the first selected, so the 0 after the next BeginPaint is a choice
  // made there and not a remainder.
  m_surface.SelectFont(6);
  m_surface.EndPaint(m_hwnd);
  EXPECT_EQ(m_surface.DC(), nullptr);
  ASSERT_TRUE(m_surface.BeginPaint(m_hwnd));
  EXPECT_EQ(m_surface.CurrentFont(), 0);
  m_surface.EndPaint(m_hwnd);
}

}  // namespace
