// The function-key bar: records of the installation, label widths, the layout in several
// widths, clicks on its buttons and the key mask.
#include "shell/Kel_WP_RMU.h"

#include <string>

#include "../model/install_cfg.h"
#include "pane_fixture.h"
#include "shell/Kel_WP_MODU.h"

namespace {

TEST(KeyBarRecord, ItemsLabelsAndStyles) {
  struct Case {
    const char* record;
    const char* text;
    int style;
    std::vector<std::pair<int, std::string>> buttons;  // slot, label
  };
  const Case cases[] = {
      {"$FT Text$F1 Help $F0End;$F2 comment", "Text", 0, {{1, "Help "}, {0, "End"}}},
      {"$FD Dark$F3 X", "Dark", 1, {{3, "X"}}},
      {"$FE Error", "Error", 2, {}},
      {"$FZ junk$F4 Four", "", 0, {{4, "Four"}}},
      {"$X$F2 A", "", 0, {{2, "A"}}},
      {"$F9", "", 0, {{9, ""}}},
      // Records that end right after '$' or "$F" are read no further than their end.
      {"$F1 One$F", "", 0, {{1, "One"}}},
      {"$F1 One$", "", 0, {{1, "One"}}},
      {"$", "", 0, {}},
      {"", "", 0, {}},
      {"no items at all", "", 0, {}},
  };
  for (const auto& c : cases) {
    Kel_WP_RMU bar;
    EXPECT_TRUE(bar.SetFromRecord(c.record));
    EXPECT_EQ(bar.BarText(), c.text) << c.record;
    EXPECT_EQ(bar.Style(), c.style) << c.record;
    int count = 0;
    for (int slot = 0; slot < 10; ++slot) {
      count += bar.Button(slot) != nullptr;
    }
    EXPECT_EQ(count, static_cast<int>(c.buttons.size())) << c.record;
    for (const auto& [slot, label] : c.buttons) {
      ASSERT_NE(bar.Button(slot), nullptr) << c.record;
      EXPECT_EQ(bar.Button(slot)->Label(), label) << c.record;
      EXPECT_EQ(bar.Button(slot)->Key(), slot == 0 ? 10 : slot) << c.record;
    }
  }
}

TEST(KeyBarRecord, LabelWidths) {
  Kel_WP_RMU bar;
  bar.SetFromRecord("$F1 Help$F2 Hel&$F0Help");
  EXPECT_EQ(bar.LabelWidth(1, 0), 8);
  EXPECT_EQ(bar.LabelWidth(2, 0), 7);  // an '&' takes no cell of its own
  EXPECT_EQ(bar.LabelWidth(0, 0), 9);  // "10" is one digit wider
  EXPECT_EQ(bar.LabelWidth(1, 5), 5);
  EXPECT_EQ(bar.LabelWidth(1, 9), 8);
  EXPECT_EQ(bar.LabelWidth(3, 0), 0);
  EXPECT_EQ(bar.TotalLabelWidth(0), 24);
  EXPECT_EQ(bar.TotalLabelWidth(6), 18);
  EXPECT_FALSE(bar.SetButton(-1, "x"));
  EXPECT_TRUE(bar.SetButton(12, "Twelve"));  // beyond 9: the button of key 10
  EXPECT_EQ(bar.Button(0)->Label(), "Twelve");
}

class KeyBarTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    ASSERT_NE(m_page.Attach(m_host), nullptr);
  }
  void TearDown() override {
    m_page.DropKeyBar();
    m_page.DestroyWindow();
    PaneTest::TearDown();
  }
  RECT ButtonRect(int slot) {
    RECT rc{};
    HWND button = m_page.KeyBar()->Button(slot)->Hwnd();
    GetWindowRect(button, &rc);
    POINT p{rc.left, rc.top};
    ScreenToClient(m_page.KeyBar()->Hwnd(), &p);
    return RECT{p.x, p.y, p.x + rc.right - rc.left, p.y + rc.bottom - rc.top};
  }
  Kel_WP_MODU m_page;
};

// "$FT Entry$F1 Help$F2 Accept$F3 Previous$F4 Next$F8 List$F0 End": label widths 8 (key 10),
// 8, 10, 12, 8, 8, sum 54, bar text 5 cells; cells of 12 pixels.
TEST_F(KeyBarTest, LayoutInSeveralWidths) {
  struct Case {
    int width;
    int firstLeft, firstWidth;    // the button of key 10, placed first
    int secondLeft, secondWidth;  // the button of key 1
    int textWidth;
  };
  const Case cases[] = {
      // 100 cells: spare 40, gap 5 plus one extra cell per button.
      {1200, 11 * 12, 9 * 12, 25 * 12, 9 * 12, 5},
      // 50 cells: no room, every label cut to (50 - 5 - 1) / 6 = 7 cells, no gap.
      {600, 6 * 12, 7 * 12, 13 * 12, 7 * 12, 5},
      // 62 cells: spare 2, fewer than the buttons: no gap.
      {744, 6 * 12, 8 * 12, 14 * 12, 8 * 12, 5},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(
        m_page.SetKeyBarRecord("$FT Entry$F1 Help$F2 Accept$F3 Previous$F4 Next$F8 List$F0 End"));
    m_page.KeyBar()->Move(0, 0, c.width, 30);
    const RECT first = ButtonRect(0);
    const RECT second = ButtonRect(1);
    EXPECT_EQ(first.left, c.firstLeft) << c.width;
    EXPECT_EQ(first.right - first.left, c.firstWidth) << c.width;
    EXPECT_EQ(second.left, c.secondLeft) << c.width;
    EXPECT_EQ(second.right - second.left, c.secondWidth) << c.width;
    EXPECT_EQ(m_page.KeyBar()->TextWidth(), c.textWidth) << c.width;
    // Button height: the larger of 1.2 line heights (25) and 0.8 bar heights (24), centred.
    EXPECT_EQ(first.bottom - first.top, 25) << c.width;
    EXPECT_EQ(first.top, 2) << c.width;
  }
}

TEST_F(KeyBarTest, ButtonsStayInsideANarrowBar) {
  for (int width : {120, 60, 12, 0}) {
    ASSERT_TRUE(m_page.SetKeyBarRecord("$FT Entry$F1 Help$F2 Accept$F3 Previous$F4 Next$F0 End"));
    m_page.KeyBar()->Move(0, 0, width, 30);
    for (int slot : {0, 1, 2, 3, 4}) {
      const RECT rc = ButtonRect(slot);
      EXPECT_LE(rc.right, std::max(width, rc.left)) << width << " " << slot;
      EXPECT_GE(rc.right - rc.left, 0) << width << " " << slot;
    }
  }
}

TEST_F(KeyBarTest, NoFontsYetMeansNoLayout) {
  Kel_WP::SetTemplate(nullptr);
  Kel_WP_MODU page;
  ASSERT_NE(page.Attach(m_host), nullptr);
  ASSERT_TRUE(page.SetKeyBarRecord("$F1 Help$F0 End"));
  ASSERT_EQ(page.KeyBar()->Surface().CellWidth(), 0);
  page.KeyBar()->Move(0, 0, 600, 30);  // must not divide by the missing cell width
  page.KeyBar()->SetKeyMask(1);
  EXPECT_EQ(page.KeyBar()->Width(), 600);
  page.DropKeyBar();
}

TEST_F(KeyBarTest, MaskHidesButtonsAndLaysOutAgain) {
  ASSERT_TRUE(m_page.SetKeyBarRecord("$F1 Help$F2 Accept$F0 End"));
  m_page.KeyBar()->Move(0, 0, 600, 30);
  const int acceptBefore = ButtonRect(2).left;
  PostMessageA(m_page.Hwnd(), WMU_NOTIFY, 1, 0x2);
  w32::test::RunUntilIdle();
  EXPECT_EQ(m_page.KeyBar()->KeyMask(), 0x2);
  EXPECT_FALSE(IsWindowVisible(m_page.KeyBar()->Button(1)->Hwnd()));
  EXPECT_LT(ButtonRect(2).left, acceptBefore);
  EXPECT_FALSE(m_page.IsExitCode(1));
  EXPECT_TRUE(m_page.IsExitCode(52));
}

TEST_F(KeyBarTest, ClicksGiveTheKeyCodes) {
  struct Case {
    int slot;  // -1: the bar outside its buttons
    int result;
  };
  // The help button's 51 asks the application for help and gives the page no code.
  const Case cases[] = {{2, 52}, {0, 10}, {-1, 50}, {1, 0}};
  ASSERT_TRUE(m_page.SetKeyBarRecord("$FT Page$F1 Help$F2 Accept$F0 End"));
  m_page.Move(0, 0, 600, 300);
  for (const auto& c : cases) {
    s_records.clear();
    if (c.slot >= 0) {
      w32::test::Click(m_page.KeyBar()->Button(c.slot)->Hwnd(), 3, 3);
    } else {
      w32::test::Click(m_page.KeyBar()->Hwnd(), 2, 2);
    }
    if (c.result == 0) {
      m_page.PostResult(77);
    }
    EXPECT_EQ(m_page.RunModal(), c.result == 0 ? 77 : c.result) << c.slot;
  }
}

TEST_F(KeyBarTest, InstalledKeyBarsInBothLanguages) {
  struct Case {
    int language;
    const char* text;
    const char* accept;
    const char* png;
  };
  const Case cases[] = {{0, "Eintrag",
                         "\xDC"
                         "bernehmen",
                         "keybar_de.png"},
                        {1, "Entry", "Accept", "keybar_en.png"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(StartOnInstallation(c.language));
    ASSERT_TRUE(m_page.LoadKeyBarAndTitle("PZ.TSY", 3)) << c.language;
    m_page.Move(0, 0, 760, 60);
    Kel_WP_RMU* bar = m_page.KeyBar();
    EXPECT_EQ(bar->BarText(), c.text);
    ASSERT_NE(bar->Button(2), nullptr);
    EXPECT_EQ(bar->Button(2)->Label(), c.accept);
    EXPECT_NE(bar->Button(8), nullptr);
    EXPECT_EQ(bar->Button(5), nullptr);
    EXPECT_TRUE(m_page.IsExitCode(58));
    EXPECT_FALSE(m_page.IsExitCode(55));
    w32::test::RunUntilIdle();
    EXPECT_TRUE(w32::test::DumpWindowPng(m_page.Hwnd(), (testing::TempDir() + c.png).c_str()));
  }
  EXPECT_FALSE(m_page.LoadKeyBar(nullptr, 3));
}

}  // namespace
