// The pane base: keys become codes for the parent, the window's user data follows the pane,
// and a pane never sees the creation of its own window.
#include "shell/Kel_WP.h"

#include <vector>

#include "model/install_cfg.h"
#include "pane_fixture.h"

namespace {

class RecordingPane : public Kel_WP {
 public:
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    seen.push_back(msg);
    return Kel_WP::HandleMessage(hwnd, msg, wParam, lParam);
  }
  std::vector<UINT> seen;
};

struct KeyCase {
  UINT key;
  UINT expectedMsg;
  WPARAM expected;
};

using PaneBase = PaneTest;

TEST_F(PaneBase, KeysReachTheParentAsCodesOrUnchanged) {
  const KeyCase cases[] = {
      {VK_ESCAPE, WMU_COMMAND, 10}, {VK_F9, WMU_COMMAND, 10},
      {VK_F10, WMU_COMMAND, 10},    {VK_F12, WMU_COMMAND, 10},
      {VK_F1, WMU_COMMAND, 1},      {VK_F2, WMU_COMMAND, 2},
      {VK_F8, WMU_COMMAND, 8},      {VK_F11, WMU_COMMAND, 11},
      {'A', WM_KEYDOWN, 'A'},       {VK_RETURN, WM_KEYDOWN, VK_RETURN},
  };
  Kel_WP pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  for (UINT msg : {static_cast<UINT>(WM_KEYDOWN), WMU_FIELD_KEY}) {
    for (const auto& c : cases) {
      s_records.clear();
      EXPECT_EQ(SendMessageA(pane.Hwnd(), msg, c.key, 0), 0);
      ASSERT_EQ(s_records.size(), 1u) << c.key;
      const UINT want = c.expectedMsg == WM_KEYDOWN ? msg : c.expectedMsg;
      EXPECT_EQ(s_records[0].msg, want) << c.key;
      EXPECT_EQ(s_records[0].wParam, c.expected) << c.key;
    }
  }
}

TEST_F(PaneBase, CommandsAndResultsClimbToTheParent) {
  Kel_WP pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  SendMessageA(pane.Hwnd(), WMU_COMMAND, 93, 0);
  pane.SendResult(7);
  SendMessageA(pane.Hwnd(), WM_COMMAND, 5, 0);
  ASSERT_EQ(s_records.size(), 3u);
  EXPECT_EQ(s_records[0].msg, WMU_COMMAND);
  EXPECT_EQ(s_records[0].wParam, 93u);
  EXPECT_EQ(s_records[1].msg, WMU_RESULT);
  EXPECT_EQ(s_records[1].wParam, 7u);
  EXPECT_EQ(s_records[2].msg, static_cast<UINT>(WM_COMMAND));
}

TEST(PaneKeyCodes, FunctionKeysMapToOneThroughThirteen) {
  for (UINT key = 112; key <= 124; ++key) {
    EXPECT_EQ(Kel_WP::KeyToCode(key), static_cast<int>(key - 111));
  }
  EXPECT_EQ(Kel_WP::KeyToCode(111), 111);
  EXPECT_EQ(Kel_WP::KeyToCode(125), 125);
  EXPECT_EQ(Kel_WP::KeyToCode(VK_ESCAPE), 27);
}

TEST_F(PaneBase, NeverSeesItsOwnCreation) {
  RecordingPane pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  for (UINT msg : pane.seen) {
    EXPECT_NE(msg, static_cast<UINT>(WM_CREATE));
    EXPECT_NE(msg, static_cast<UINT>(WM_NCCREATE));
  }
  EXPECT_EQ(Kel_WP::FromWindow(pane.Hwnd()), &pane);
}

TEST_F(PaneBase, WindowDestroyedFromOutsideIsForgotten) {
  Kel_WP pane;
  HWND hwnd = pane.Attach(m_host);
  ASSERT_NE(hwnd, nullptr);
  DestroyWindow(hwnd);
  EXPECT_EQ(pane.Hwnd(), nullptr);
  pane.DestroyWindow();  // nothing left to destroy
  EXPECT_EQ(pane.Hwnd(), nullptr);
  EXPECT_NE(pane.Attach(m_host), nullptr);  // and it can live again
}

TEST_F(PaneBase, ResetLeavesNoPointerInALiveWindow) {
  auto* pane = new Kel_WP();
  HWND hwnd = pane->Attach(m_host);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(pane->Reset());
  EXPECT_EQ(pane->Hwnd(), nullptr);
  EXPECT_EQ(Kel_WP::FromWindow(hwnd), nullptr);
  delete pane;
  // A late message to the window finds no pane instead of a freed one.
  ASSERT_TRUE(IsWindow(hwnd));
  s_records.clear();
  SendMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(s_records.empty());
  DestroyWindow(hwnd);
}

TEST_F(PaneBase, TitleIsCutToEightyOneCharacters) {
  Kel_WP pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  const std::string longTitle(100, 'x');
  pane.SetTitle(longTitle.c_str());
  EXPECT_EQ(w32::test::WindowText(pane.Hwnd()), std::string(81, 'x'));
  pane.SetTitle(nullptr);
  EXPECT_EQ(w32::test::WindowText(pane.Hwnd()).size(), 81u);
}

TEST_F(PaneBase, MoveInCellsKeepsTenByFiveCells) {
  Kel_WP pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  pane.MoveInCells(3, 2, 4, 2);
  EXPECT_EQ(pane.Width(), 10 * 12);
  EXPECT_EQ(pane.Height(), 5 * 21);
  RECT rc{};
  GetWindowRect(pane.Hwnd(), &rc);
  POINT origin{rc.left, rc.top};
  ScreenToClient(m_host, &origin);
  EXPECT_EQ(origin.x, 2 * 12);
}

// A pane beside a cell rectangle spans the parent's width on the side with more room.
TEST_F(PaneBase, MoveInsideParentTakesTheSideWithMoreRoom) {
  RECT client{};
  GetClientRect(m_host, &client);
  const int line = m_template.LineHeight();
  struct Case {
    LONG top, bottom;  // cell rows of the rectangle
    bool below;
  };
  const Case cases[] = {
      {3, 4, true}, {1, 1, true}, {client.bottom / line - 1, client.bottom / line, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    Kel_WP pane;
    ASSERT_NE(pane.Attach(m_host), nullptr);
    pane.MoveInsideParent(RECT{5, c.top, 20, c.bottom});
    EXPECT_EQ(pane.Width(), client.right);
    RECT rc{};
    GetWindowRect(pane.Hwnd(), &rc);
    POINT origin{rc.left, rc.top};
    ScreenToClient(m_host, &origin);
    EXPECT_EQ(origin.x, 0);
    if (c.below) {
      EXPECT_EQ(origin.y, c.bottom * line);
      EXPECT_EQ(pane.Height(), client.bottom - c.bottom * line);
    } else {
      EXPECT_EQ(origin.y, 0);
      EXPECT_EQ(pane.Height(), (c.top - 1) * line);
    }
  }
}

TEST_F(PaneBase, TitlesFromTextRecords) {
  ASSERT_TRUE(StartOnInstallation(1));
  Kel_WP pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  pane.SetTitleFromText("PZ.TXF", 86);
  EXPECT_EQ(w32::test::WindowText(pane.Hwnd()), "Selected row");
  pane.SetTitleFromText("PZ.TXF", 0);    // no record 0: the title stays
  pane.SetTitleFromText("NONE.TSY", 3);  // nor from a file that is not there
  EXPECT_EQ(w32::test::WindowText(pane.Hwnd()), "Selected row");
}

TEST_F(PaneBase, ScrollRangesAndPosition) {
  Kel_WP pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  Kel_WP::SetScrollRanges(pane.Hwnd(), 10, 5, 100, 50);
  SCROLLINFO v{};
  v.cbSize = sizeof(v);
  v.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(pane.Hwnd(), SB_VERT, &v));
  EXPECT_EQ(v.nMax, 50);
  EXPECT_EQ(v.nPage, 5u);
  SCROLLINFO h = v;
  ASSERT_TRUE(GetScrollInfo(pane.Hwnd(), SB_HORZ, &h));
  EXPECT_EQ(h.nMax, 100);
  EXPECT_EQ(h.nPage, 10u);
  pane.SetVScrollPos(7);
  ASSERT_TRUE(GetScrollInfo(pane.Hwnd(), SB_VERT, &v));
  EXPECT_EQ(v.nPos, 7);
  EXPECT_EQ(Kel_WP::VScrollTrackDelta(pane.Hwnd()), v.nTrackPos - 7);
}

// The two handlers scroll as the surface does and tell how far: steps from the top of a grid
// of 40 x 100 cells in a client area of 20 x 10.
TEST_F(PaneBase, ScrollHandlersReturnTheDistance) {
  Kel_WP pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  Kel_DC_BILD& surface = pane.Surface();
  surface.SetGrid(40, 100);
  surface.SetClientSize(pane.Hwnd(),
                        MAKELPARAM(20 * surface.CellWidth(), 10 * surface.LineHeight()));
  surface.UpdateScrollBars(pane.Hwnd());
  const std::int16_t firstPage = surface.Page();
  struct Step {
    bool vertical;
    WPARAM request;
    std::int32_t distance;
    std::int16_t page;  // the surface's page after the step, from the first
  } steps[] = {
      {true, SB_LINEUP, 0, 0},  // at the top already
      {true, SB_LINEDOWN, 1, 0},   {true, SB_PAGEDOWN, 10, 0},
      {true, SB_BOTTOM, 78, 0},     // to maximum - page
      {true, SB_PAGEDOWN, 1, 0},    // the bar stops at the last full page
      {true, SB_PAGEDOWN, -90, 1},  // past the end: the next page from its top
      {true, SB_PAGEUP, 90, 0},     // past the top: the page before at its end
      {false, SB_LINERIGHT, 1, 0}, {false, SB_PAGERIGHT, 20, 0},
      {false, SB_PAGERIGHT, 0, 0},  // no page turns sideways
      {false, SB_LEFT, -21, 0},
  };
  for (const Step& s : steps) {
    const std::int32_t distance = s.vertical ? pane.OnVScroll(pane.Hwnd(), s.request)
                                             : pane.OnHScroll(pane.Hwnd(), s.request);
    EXPECT_EQ(distance, s.distance) << s.vertical << " " << s.request;
    EXPECT_EQ(surface.Page() - firstPage, s.page) << s.vertical << " " << s.request;
  }
}

}  // namespace
