// Theme menus chosen from the installation's topics in the frame's choice page by a menu
// command: the chosen topic's menu replaces the home table's and, as it asks, starts the
// automatic test once the command has ended; the pages as the user sees them in both
// languages.
#include "testprog/Kel_THM_TOPICS.h"

#include <string>
#include <vector>

#include "tests/shell/frame_fixture.h"

namespace {

struct Keyed {
  WPARAM key = 0;
  std::string png;
  bool dumped = false;
};
Keyed* g_keyed = nullptr;

// The key is pressed once the choice page waits with nothing left to do; the page is
// dumped before it.
BOOL WINAPI KeyWhenIdle(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (g_keyed != nullptr && !g_keyed->dumped && g_Frame.MainPane().Waiting() &&
      HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) {
    g_keyed->dumped = true;
    if (!g_keyed->png.empty()) {
      EXPECT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), g_keyed->png.c_str()));
    }
    w32::test::KeyDown(g_keyed->key);
  }
  return GetMessageA(msg, hwnd, first, last);
}

class ThemeTopicsTest : public FrameTest, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
  void TearDown() override {
    g_keyed = nullptr;
    Kel_WP_MODU::SetMessageSource(nullptr);
    g_Frame.SetThemeTopics(nullptr);
    g_Cfg.StartMenuFile().SetText("");
    FrameTest::TearDown();
  }
  static bool HasItem(std::int16_t page, std::int16_t item) {
    return GetMenuState(g_Frame.MainMenu(), Kel_EncodeCommandId(page, item), MF_BYCOMMAND) !=
           static_cast<UINT>(-1);
  }
};

TEST_P(ThemeTopicsTest, TheChosenTopicsMenuBecomesTheMainMenuAndStartsItsCommand) {
  const char* const kSubtitle[] = {
      "Automatischer Pr\xfc"
      "fablauf",
      "Automatic test run"};
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(g_Frame.ShowHomePage());
  ScriptedPage* test = AddPage(12);
  // The information page's item that lets the user choose a theme menu.
  ScriptedPage* info = AddPage(11);
  info->run = [](std::int16_t) {
    g_Frame.ChooseThemeMenu();
    return true;
  };
  Kel_THM_TOPICS topics;
  g_Frame.SetThemeTopics(&topics);
  Kel_WP_MODU::SetMessageSource(&KeyWhenIdle);
  const struct {
    const char* what;
    WPARAM key;
    bool chosen;
  } kCases[] = {{"Esc chooses nothing", VK_ESCAPE, false}, {"F2 takes the topic", VK_F2, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    g_Cfg.StartMenuFile().SetText("HOME");
    const int windows = w32::test::WindowCount();
    Keyed keyed;
    keyed.key = c.key;
    if (c.chosen) {
      keyed.png = ::testing::TempDir() + "theme-topics-" + std::to_string(GetParam()) + ".png";
    }
    g_keyed = &keyed;
    ASSERT_TRUE(g_App.RunMenuItem(11, 2, ""));
    g_keyed = nullptr;
    EXPECT_TRUE(keyed.dumped);
    EXPECT_EQ(w32::test::WindowCount(), windows);
    EXPECT_STREQ(g_Cfg.StartMenuFile().Text(), c.chosen ? "AUTO" : "HOME");
    // The theme has no program menu.
    EXPECT_EQ(HasItem(20, 1), !c.chosen);
    EXPECT_TRUE(HasItem(12, 1));
    EXPECT_EQ(g_Frame.Subtitle(),
              c.chosen ? kSubtitle[GetParam()] : (GetParam() == 0 ? "Hauptmen\xfc" : "Main menu"));
    EXPECT_EQ(g_Cfg.startFlags, c.chosen ? 6 : 4);
    w32::test::RunUntilIdle();
    EXPECT_EQ(test->items, c.chosen ? std::vector<std::int16_t>{1} : std::vector<std::int16_t>{});
  }
  // The menu in force is read again as it is, after a change of language for instance.
  EXPECT_TRUE(g_Frame.ReloadThemeMenu());
  EXPECT_EQ(g_Frame.Subtitle(), kSubtitle[GetParam()]);
  // The home page under the theme's menu bar.
  ASSERT_TRUE(g_Frame.ShowHomePage());
  w32::test::RunUntilIdle();
  const std::string home =
      ::testing::TempDir() + "theme-home-" + std::to_string(GetParam()) + ".png";
  EXPECT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), home.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Languages, ThemeTopicsTest, ::testing::Values(0, 1));

}  // namespace
