// Theme menus chosen from the installation's topics in the frame's choice page by a menu
// command: the chosen topic's menu replaces the home table's and, as it asks, starts the
// automatic test once the command has ended; the pages as the user sees them in both
// languages.
#include "testprog/Kel_THM_TOPICS.h"

#include <filesystem>
#include <string>
#include <vector>

#include "base/temp_folder.h"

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
    EXPECT_EQ(HasItem(20, 30), !c.chosen);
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

// The topics list edited by a menu command in a copy of the installation's text folders:
// the edit page ends, and the list is written back only when the user agrees.
TEST_P(ThemeTopicsTest, EditedTopicsAreWrittenBackWhenTheUserAgrees) {
  namespace fs = std::filesystem;
  TempFolder work;
  fs::copy(fs::path(SERANTO_INSTALL_DIR) / "TXT", work / "TXT", fs::copy_options::recursive);
  // The installation's working folder comes back however the test ends.
  struct WorkingFolder {
    explicit WorkingFolder(const std::string& path)
        : installed(g_Cfg.Sys().WorkingFolder().Text()) {
      g_Cfg.Sys().WorkingFolder().SetText(path.c_str());
    }
    ~WorkingFolder() { g_Cfg.Sys().WorkingFolder().SetText(installed.c_str()); }
    std::string installed;
  } swapped(TempFolder::WinOf(work.Path()));
  const fs::path topicsFile = work / "TXT" / (GetParam() == 0 ? "DE" : "EN") / "THEMEN.TME";
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(g_Frame.ShowHomePage());
  Kel_THM_TOPICS topics;
  g_Frame.SetThemeTopics(&topics);
  ScriptedPage* config = AddPage(51);
  config->run = [](std::int16_t) {
    g_Frame.EditThemeList();
    return true;
  };
  Kel_WP_MODU::SetMessageSource(&KeyWhenIdle);
  const struct {
    const char* what;
    int answer;
    const char* after;
  } kCases[] = {
      {"not overwritten", IDNO, "1 7 1 1 0 0 AUTO;Automatic\r\n"},
      {"written back", IDYES, "1 0 1 1 0 0 AUTO;Automatic\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempFolder::WriteBytes(topicsFile, "1 7 1 1 0 0 AUTO;Automatic\r\n");
    const int windows = w32::test::WindowCount();
    const std::size_t boxes = w32::test::ShownMessageBoxes().size();
    w32::test::ScriptMessageBoxes({{c.answer, nullptr}});
    Keyed keyed;
    keyed.key = VK_ESCAPE;
    if (c.answer == IDYES) {
      keyed.png = ::testing::TempDir() + "theme-edit-" + std::to_string(GetParam()) + ".png";
    }
    g_keyed = &keyed;
    ASSERT_TRUE(g_App.RunMenuItem(51, 1, ""));
    g_keyed = nullptr;
    EXPECT_TRUE(keyed.dumped);
    EXPECT_EQ(w32::test::WindowCount(), windows);
    EXPECT_EQ(w32::test::ShownMessageBoxes().size(), boxes + 1) << "asked before overwriting";
    EXPECT_EQ(TempFolder::ReadBytes(topicsFile), c.after);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ThemeTopicsTest, ::testing::Values(0, 1));

}  // namespace
