// Carets: one per thread, hide counts, the geometry the program sets, the inverted picture,
// and a caret that goes with its window.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "user_log.h"
#include "w32/user_test.h"

namespace {

class Carets : public userlog::Fixture {
 protected:
  void SetUp() override {
    userlog::Fixture::SetUp();
    main_ = userlog::Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    pane_ = userlog::Child("pane", main_, 10, 10, 100, 50);
    userlog::Pump();
  }
  HWND main_ = nullptr;
  HWND pane_ = nullptr;
};

struct GeometryCase {
  int width, height;  // as given to CreateCaret
  int x, y;
  int expectedWidth, expectedHeight;
};

class CaretGeometry : public Carets, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(CaretGeometry, IsWhatWasSetAndDrawnInverted) {
  const GeometryCase& c = GetParam();
  ASSERT_TRUE(CreateCaret(pane_, nullptr, c.width, c.height));
  ASSERT_TRUE(SetCaretPos(c.x, c.y));
  EXPECT_FALSE(w32::test::Caret().shown);  // a new caret starts hidden
  EXPECT_EQ(w32::test::PixelAt(pane_, c.x, c.y), 0xFFFFFFu);
  ASSERT_TRUE(ShowCaret(pane_));
  w32::test::CaretState s = w32::test::Caret();
  EXPECT_EQ(s.hwnd, pane_);
  EXPECT_EQ(s.x, c.x);
  EXPECT_EQ(s.y, c.y);
  EXPECT_EQ(s.width, c.expectedWidth);
  EXPECT_EQ(s.height, c.expectedHeight);
  EXPECT_TRUE(s.shown);
  EXPECT_TRUE(s.blinkOn);
  POINT at{};
  ASSERT_TRUE(GetCaretPos(&at));
  EXPECT_EQ(at.x, c.x);
  EXPECT_EQ(at.y, c.y);
  // Inside the caret the white client is black; just outside it stays white.
  EXPECT_EQ(w32::test::PixelAt(pane_, c.x, c.y), 0u);
  EXPECT_EQ(w32::test::PixelAt(pane_, c.x + c.expectedWidth - 1, c.y + c.expectedHeight - 1), 0u);
  EXPECT_EQ(w32::test::PixelAt(pane_, c.x + c.expectedWidth, c.y), 0xFFFFFFu);
  EXPECT_EQ(w32::test::PixelAt(pane_, c.x, c.y + c.expectedHeight), 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaretGeometry,
                         ::testing::Values(GeometryCase{2, 16, 5, 3, 2, 16},
                                           GeometryCase{0, 0, 0, 0, 1, 1},
                                           GeometryCase{12, 3, 20, 30, 12, 3},
                                           GeometryCase{1, 20, 98, 0, 1, 20}));

TEST_F(Carets, HideCountsNestAndShowNeverGoesBelowZero) {
  ASSERT_TRUE(CreateCaret(pane_, nullptr, 2, 10));
  EXPECT_TRUE(ShowCaret(nullptr));
  EXPECT_TRUE(ShowCaret(pane_));  // already shown: stays at 0
  EXPECT_TRUE(HideCaret(pane_));
  EXPECT_TRUE(HideCaret(nullptr));
  EXPECT_TRUE(ShowCaret(pane_));
  EXPECT_FALSE(w32::test::Caret().shown);
  EXPECT_TRUE(ShowCaret(pane_));
  EXPECT_TRUE(w32::test::Caret().shown);
  // Another window's name does not reach the caret.
  EXPECT_FALSE(HideCaret(main_));
  EXPECT_TRUE(w32::test::Caret().shown);
}

TEST_F(Carets, OnePerThreadAndGoneWithItsWindow) {
  ASSERT_TRUE(CreateCaret(pane_, nullptr, 2, 10));
  ASSERT_TRUE(ShowCaret(pane_));
  ASSERT_TRUE(CreateCaret(main_, nullptr, 3, 12));  // replaces the first, hidden
  EXPECT_EQ(w32::test::Caret().hwnd, main_);
  EXPECT_FALSE(w32::test::Caret().shown);
  EXPECT_EQ(w32::test::PixelAt(pane_, 0, 0), 0xFFFFFFu);

  // A window of another thread takes no caret from here, and this thread's caret is not
  // the other thread's.
  bool created = true;
  bool moved = true;
  std::thread other([&] {
    created = CreateCaret(pane_, nullptr, 2, 2);
    moved = SetCaretPos(1, 1);
  });
  other.join();
  EXPECT_FALSE(created);
  EXPECT_FALSE(moved);

  DestroyWindow(main_);
  EXPECT_EQ(w32::test::Caret().hwnd, nullptr);
  EXPECT_FALSE(SetCaretPos(1, 1));
  EXPECT_FALSE(ShowCaret(nullptr));
  EXPECT_FALSE(DestroyCaret());
}

TEST_F(Carets, DestroyCaretRestoresThePicture) {
  ASSERT_TRUE(CreateCaret(pane_, nullptr, 2, 10));
  ASSERT_TRUE(ShowCaret(pane_));
  EXPECT_EQ(w32::test::PixelAt(pane_, 0, 0), 0u);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_EQ(w32::test::PixelAt(pane_, 0, 0), 0xFFFFFFu);
  EXPECT_FALSE(w32::test::Caret().shown);
}

}  // namespace
