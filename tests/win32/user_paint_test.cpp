// Painting: validation at BeginPaint, synchronous UpdateWindow, children repainted with
// their parent, window DCs, scrolling that moves children, and the PNG picture.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "user_log.h"

namespace {

using ::testing::ElementsAre;
using userlog::Child;
using userlog::Lines;
using userlog::Take;
using userlog::Top;

// Make puts a 100 x 50 pane at (10, 10) in main's client area, pumps and empties the log, so that
// the paints of creation are not mistaken for those a test causes. From there InvalidateRect only
// marks an area; a pump or UpdateWindow turns the mark into WM_PAINT.
class UserPaint : public userlog::Fixture {
 protected:
  void Make(DWORD mainStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    main_ = Top("main", mainStyle);
    pane_ = Child("pane", main_, 10, 10, 100, 50);
    userlog::Pump();
    Take();
  }
  HWND main_ = nullptr;
  HWND pane_ = nullptr;
};

TEST_F(UserPaint, InvalidationDuringPaintingMakesOneMorePaint) {
  Make();
  int paints = 0;
  userlog::OnMessage("pane", [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) {
      return false;
    }
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    // BeginPaint has already validated the window, so this mark is a new one and EndPaint must
    // leave it alone. The first paint thus causes a second, which marks nothing, and the count
    // stops at 2.
    if (++paints == 1) {
      InvalidateRect(h, nullptr, FALSE);  // before EndPaint
    }
    EndPaint(h, &ps);
    return true;
  });
  InvalidateRect(pane_, nullptr, FALSE);
  userlog::Pump();
  EXPECT_EQ(paints, 2);
  // The high word tells what is still waiting, so zero means that no third paint is due.
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_PAINT)), 0u);
}

TEST_F(UserPaint, PaintRectangleCoversEveryInvalidation) {
  Make();
  RECT seen{};
  userlog::OnMessage("pane", [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) {
      return false;
    }
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    seen = ps.rcPaint;
    EndPaint(h, &ps);
    return true;
  });
  RECT a{5, 5, 10, 10};
  RECT b{20, 2, 30, 8};
  RECT outside{90, 40, 200, 200};  // clipped to the 100 x 50 client area
  InvalidateRect(pane_, &a, TRUE);
  InvalidateRect(pane_, &b, TRUE);
  InvalidateRect(pane_, &outside, TRUE);
  userlog::Pump();
  // The update rectangle is the bounding box of all three: left is the least of 5, 20 and 90, top
  // the least of 5, 2 and 40, while right and bottom are 200 cut to the client's 100 and 50.
  EXPECT_EQ(seen.left, 5);
  EXPECT_EQ(seen.top, 2);
  EXPECT_EQ(seen.right, 100);
  EXPECT_EQ(seen.bottom, 50);
}

TEST_F(UserPaint, UpdateWindowPaintsAtOnceAndOnlyWhatNeedsIt) {
  Make();
  UpdateWindow(main_);
  EXPECT_THAT(Take(), ElementsAre());
  InvalidateRect(pane_, nullptr, TRUE);
  UpdateWindow(pane_);
  // Both lines say "sent" because UpdateWindow calls the window procedure directly instead of
  // leaving the paint to the queue. The erase comes second, as it is BeginPaint that sends it.
  EXPECT_THAT(Take(), ElementsAre("pane WM_PAINT sent", "pane WM_ERASEBKGND sent"));
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_PAINT)), 0u);
}

TEST_F(UserPaint, ParentInvalidationRepaintsChildrenUnlessClipped) {
  Make();
  InvalidateRect(main_, nullptr, TRUE);
  UpdateWindow(main_);
  EXPECT_THAT(Take(), ElementsAre("main WM_PAINT sent", "main WM_ERASEBKGND sent",
                                  "pane WM_PAINT sent", "pane WM_ERASEBKGND sent"));
  // With WS_CLIPCHILDREN the area under the children is left out of the parent's update, so the
  // pane stays valid and hears nothing.
  SetWindowLongPtrA(main_, GWL_STYLE, GetWindowLongPtrA(main_, GWL_STYLE) | WS_CLIPCHILDREN);
  InvalidateRect(main_, nullptr, TRUE);
  UpdateWindow(main_);
  EXPECT_THAT(Take(), ElementsAre("main WM_PAINT sent", "main WM_ERASEBKGND sent"));
}

TEST_F(UserPaint, WindowDcDrawsOutsidePainting) {
  Make();
  HDC dc = GetDC(pane_);
  ASSERT_NE(dc, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 20, 20};
  FillRect(dc, &r, red);
  EXPECT_EQ(ReleaseDC(pane_, dc), 1);
  EXPECT_EQ(ReleaseDC(pane_, dc), 0) << "released twice";
  // PixelAt gives 0xRRGGBB, whereas a COLORREF keeps red in its low byte.
  EXPECT_EQ(w32::test::PixelAt(pane_, 5, 5), 0xFF0000u);
  // The pane starts at (10, 10), so main's (15, 15) is the pane's (5, 5).
  EXPECT_EQ(w32::test::PixelAt(main_, 15, 15), 0xFF0000u) << "composed over the parent";
  EXPECT_NE(w32::test::PixelAt(pane_, 25, 5), 0xFF0000u);
  DeleteObject(red);
}

TEST_F(UserPaint, DcOutlivesAResize) {
  Make();
  HDC dc = GetDC(pane_);
  MoveWindow(pane_, 10, 10, 300, 200, TRUE);  // a new backing surface
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 20, 20};
  FillRect(dc, &r, red);  // onto the old one, which must still be there
  // The release must still match the DC to its window, though the surface was replaced after
  // GetDC.
  EXPECT_EQ(ReleaseDC(pane_, dc), 1);
  DeleteObject(red);
}

TEST_F(UserPaint, ScrollWindowMovesChildrenAndExposesAStrip) {
  Make();
  // Without rectangles the whole client area moves, children included: the pane goes from y 10 to
  // 0. The ten rows uncovered at the bottom become the update rectangle checked below.
  ASSERT_TRUE(ScrollWindow(main_, 0, -10, nullptr, nullptr));
  EXPECT_THAT(Take(), ElementsAre("pane WM_MOVE 10,0 sent"));
  RECT update;
  ASSERT_TRUE(GetUpdateRect(main_, &update, FALSE));
  RECT client;
  GetClientRect(main_, &client);
  EXPECT_EQ(update.top, client.bottom - 10);
  EXPECT_EQ(update.bottom, client.bottom);
}

TEST_F(UserPaint, DumpWritesAPng) {
  Make();
  SetWindowTextA(main_,
                 "Pr\xfc"
                 "fung");
  auto path =
      std::filesystem::temp_directory_path() /
      ("user_paint_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png");
  ASSERT_TRUE(w32::test::DumpWindowPng(main_, path.string().c_str()));
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  // The PNG signature starts with these four bytes. P is not a hex digit, so the escape ends by
  // itself.
  EXPECT_EQ(std::string(magic, 4), "\x89PNG");
  in.close();
  std::filesystem::remove(path);
  // A handle that belongs to no window has to be reported as a failure.
  EXPECT_FALSE(w32::test::DumpWindowPng(reinterpret_cast<HWND>(0x1234), path.string().c_str()));
}

}  // namespace
