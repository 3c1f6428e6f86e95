// Standard scroll bars: Windows' clamping of range, page and position, and bars that come
// and go with the range, changing the client area.
#include <windows.h>

#include <climits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "user_log.h"

namespace {

using ::testing::ElementsAre;
using userlog::Child;
using userlog::Take;
using userlog::Top;

// One call of SetScrollInfo. The mask tells which of the other fields count; what it leaves out
// keeps the value from the step before, and the zeros written there are ignored.
struct Step {
  UINT mask;
  int min;
  int max;
  UINT page;
  int pos;
};

// The steps are applied in turn to a fresh pane, and the state afterwards is compared with the
// remaining fields.
struct ClampCase {
  const char* name;
  std::vector<Step> steps;
  int returned;  // by the last SetScrollInfo
  int min, max;
  UINT page;
  int pos;
};

void PrintTo(const ClampCase& c, std::ostream* os) {
  *os << c.name;
}

class UserScrollClamp : public userlog::Fixture, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(UserScrollClamp, KeepsThePositionWhereTheBarCanShowIt) {
  const ClampCase& c = GetParam();
  HWND main = Top("main");
  HWND pane = Child("pane", main, 0, 0, 200, 100);
  int returned = 0;
  for (const Step& s : c.steps) {
    SCROLLINFO si{sizeof si, s.mask, s.min, s.max, s.page, s.pos, 0};
    // Overwritten on each round, so only the last call's result, the position after clamping, is
    // compared.
    returned = SetScrollInfo(pane, SB_VERT, &si, TRUE);
  }
  EXPECT_EQ(returned, c.returned);
  SCROLLINFO got{};
  got.cbSize = sizeof got;
  got.fMask = SIF_ALL;
  // A value that none of the cases produce, so a track position that was not filled in would show.
  got.nTrackPos = -77;
  ASSERT_TRUE(GetScrollInfo(pane, SB_VERT, &got));
  EXPECT_EQ(got.nMin, c.min);
  EXPECT_EQ(got.nMax, c.max);
  EXPECT_EQ(got.nPage, c.page);
  EXPECT_EQ(got.nPos, c.pos);
  // While nobody drags the thumb the track position equals the position.
  EXPECT_EQ(got.nTrackPos, c.pos);
}

constexpr UINT kAll = SIF_RANGE | SIF_PAGE | SIF_POS;

// The highest position is max - (page - 1), or max without a page: 100 - 9 = 91. A page is cut to
// the size of the range, so 200 on 0 to 100 becomes 101 and leaves only position 0. A reversed
// range, or one whose width does not fit an int, becomes 0 to 0. Positions kept from an earlier
// step are clamped anew: 90 with a page of 20 becomes 100 - 19 = 81.
const ClampCase kClamps[] = {
    {"PositionStopsOnePageBeforeTheEnd", {{kAll, 0, 100, 10, 95}}, 91, 0, 100, 10, 91},
    {"WithoutAPageTheEndIsMax", {{kAll, 0, 100, 0, 150}}, 100, 0, 100, 0, 100},
    {"BelowTheMinimum", {{kAll, 5, 20, 4, 0}}, 5, 5, 20, 4, 5},
    {"PageLargerThanTheRange", {{kAll, 0, 100, 200, 50}}, 0, 0, 100, 101, 0},
    {"ReversedRangeBecomesEmpty", {{kAll, 10, 5, 3, 7}}, 0, 0, 0, 1, 0},
    {"RangeTooWideBecomesEmpty", {{kAll, INT_MIN, INT_MAX, 0, 9}}, 0, 0, 0, 0, 0},
    {"PageTooLargeForAnIntIsNone", {{kAll, 0, 100, 0x80000000u, 100}}, 100, 0, 100, 0, 100},
    {"NewPageClampsTheKeptPosition",
     {{kAll, 0, 100, 0, 90}, {SIF_PAGE, 0, 0, 20, 0}},
     81,
     0,
     100,
     20,
     81},
    {"NewRangeClampsTheKeptPosition",
     {{kAll, 0, 100, 10, 80}, {SIF_RANGE, 0, 50, 0, 0}},
     41,
     0,
     50,
     10,
     41},
    {"PositionWrittenBackIsReadClamped",
     {{SIF_RANGE | SIF_PAGE, 0, 30, 10, 0}, {SIF_POS, 0, 0, 0, 25}},
     21,
     0,
     30,
     10,
     21},
};
INSTANTIATE_TEST_SUITE_P(Clamp, UserScrollClamp, ::testing::ValuesIn(kClamps),
                         [](const auto& info) { return std::string(info.param.name); });

class UserScrollBars : public userlog::Fixture {};

TEST_F(UserScrollBars, BarAppearsWhenTheRangeExceedsThePage) {
  HWND main = Top("main");
  HWND pane = Child("pane", main, 0, 0, 200, 100);
  SCROLLINFO probe{sizeof probe, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(pane, SB_VERT, &probe)) << "no bar and none set";
  // The pane's WM_SIZE sets the bars again, as a pane laying out its content does.
  int resizes = 0;
  userlog::OnMessage("pane", [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    // SetScrollInfo sends WM_SIZE when a bar comes or goes, and this handler calls SetScrollInfo
    // again from inside it. Setting the same page must not cause another WM_SIZE; the limit of 10
    // stops the recursion if it does.
    if (m == WM_SIZE && ++resizes < 10) {
      SCROLLINFO again{sizeof again, SIF_PAGE, 0, 0, 10, 0, 0};
      SetScrollInfo(h, SB_VERT, &again, TRUE);
    }
    return false;
  });
  Take();
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
  SetScrollInfo(pane, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongPtrA(pane, GWL_STYLE) & WS_VSCROLL);
  RECT rc;
  GetClientRect(pane, &rc);
  EXPECT_EQ(rc.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  // The 16-pixel bar leaves 200 - 16 = 184, and one line proves that the nested call resized
  // nothing.
  EXPECT_THAT(Take(), ElementsAre("pane WM_SIZE 0 184x100 sent"));

  si.nMax = 9;  // ten lines on a ten-line page: nothing to scroll
  // The range 0 to 9 holds ten positions and the page is ten, so the bar goes and gives its width
  // back.
  SetScrollInfo(pane, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongPtrA(pane, GWL_STYLE) & WS_VSCROLL);
  EXPECT_THAT(Take(), ElementsAre("pane WM_SIZE 0 200x100 sent"));

  // With this flag a bar that has nothing to scroll stays. The call with 100 brings it back, and
  // the one with 9 then leaves it in place.
  si.fMask |= SIF_DISABLENOSCROLL;
  si.nMax = 100;
  SetScrollInfo(pane, SB_VERT, &si, TRUE);
  si.nMax = 9;
  SetScrollInfo(pane, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongPtrA(pane, GWL_STYLE) & WS_VSCROLL) << "kept, only disabled";
  // The bar appeared, vanished and appeared again; the last call left the client area as it was.
  EXPECT_EQ(resizes, 3);
}

}  // namespace
