// Theme menus: the menu file of a topic's name (extension TMU) read in place of the menu in
// force, found along the text folders; one that cannot be read changes nothing, and the
// start command it asks for runs after the command that read it, never inside it.
#include <filesystem>
#include <string>
#include <vector>

#include "base/Kel_CFG.h"
#include "base/temp_folder.h"
#include "frame_fixture.h"

namespace {

namespace fs = std::filesystem;

// A menu file of nine header lines and the given records.
std::string MenuBytes(const std::vector<std::string>& records) {
  std::string bytes;
  for (int i = 1; i <= 9; ++i) {
    bytes += "header\r\n";
  }
  for (const std::string& r : records) {
    bytes += r + "\r\n";
  }
  return bytes;
}

// The topics as a user would choose them.
class ChosenTopic : public Kel_THEME_TOPICS {
 public:
  bool ChooseTopic(std::string* name) override {
    ++choices;
    if (topic == nullptr) {
      return false;
    }
    *name = topic;
    return true;
  }
  void EditTopics() override { ++edits; }
  const char* topic = nullptr;
  int choices = 0;
  int edits = 0;
};

class ThemeMenuTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(LoadHome());
    // The text folders of a working folder of the test's own: the installation's messages
    // and the theme menus of these cases.
    m_installed = g_Cfg.Sys().WorkingFolder().Text();
    for (const char* lang : {"DE", "EN"}) {
      const fs::path folder = m_work / "TXT" / lang;
      fs::create_directories(folder);
      for (const char* file : {"SYS.TSY", "HOME.TCL"}) {
        fs::copy_file(fs::path(SERANTO_INSTALL_DIR) / "TXT" / lang / file, folder / file);
      }
      TempFolder::WriteBytes(folder / "SHORT.TMU", "only\r\nfour\r\nlines\r\nhere\r\n");
      TempFolder::WriteBytes(folder / "TOPIC.TMU",
                             MenuBytes({"10;12;1;2Topic title;T1.HTM", "11;1;0;Topic menu",
                                        "12;0;0;&Topic", "13;12;7;&Run;", "0"}));
      TempFolder::WriteBytes(
          folder / "QUIET.TMU",
          MenuBytes({"10;12;1;4Quiet title;Q1.HTM", "12;0;0;&Quiet", "13;12;7;&Run;", "0"}));
    }
    g_Cfg.Sys().WorkingFolder().SetText(TempFolder::WinOf(m_work.Path()).c_str());
    g_Frame.SetThemeTopics(&m_topics);
  }
  void TearDown() override {
    g_Frame.SetThemeTopics(nullptr);
    g_Cfg.Sys().WorkingFolder().SetText(m_installed.c_str());
    g_Cfg.StartMenuFile().SetText("");
    FrameTest::TearDown();
  }

  static bool HasItem(std::uint16_t id) {
    return GetMenuState(g_Frame.MainMenu(), id, MF_BYCOMMAND) != static_cast<UINT>(-1);
  }

  TempFolder m_work;
  std::string m_installed;
  ChosenTopic m_topics;
};

TEST_F(ThemeMenuTest, TheStoredMenuNameDecidesWhatIsRead) {
  const struct {
    const char* what;
    const char* stored;
    bool read;
    int boxes;
    const char* help;  // after the reload
    std::uint16_t flags;
    const char* subtitle;
  } kCases[] = {
      {"no name", "", false, 0, "KEPT.HTM", 4, "Main menu"},
      {"a name of one character", " X ", false, 0, "KEPT.HTM", 4, "Main menu"},
      {"no such menu: silently nothing", "NOSUCH", false, 0, "KEPT.HTM", 4, "Main menu"},
      // The fault this guards against: the home values went before the file was known.
      {"a menu that cannot be read keeps everything", "SHORT", false, 1, "KEPT.HTM", 4,
       "Main menu"},
      {"a topic's menu without a subtitle", "QUIET", true, 0, "Q1.HTM", 4, ""},
      {"trimmed", "  TOPIC ", true, 0, "T1.HTM", 2, "Topic menu"},
      {"only the base name counts", "sub\\TOPIC.XYZ", true, 0, "T1.HTM", 2, "Topic menu"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadHome());
    g_Cfg.HelpFile().SetText("KEPT.HTM");
    HMENU before = g_Frame.MainMenu();
    const std::size_t boxes = w32::test::ShownMessageBoxes().size();
    g_Cfg.StartMenuFile().SetText(c.stored);
    EXPECT_EQ(g_Frame.ReloadThemeMenu(), c.read);
    const auto shown = w32::test::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), boxes + c.boxes);
    if (c.boxes > 0) {
      EXPECT_EQ(shown.back().caption, "Menu file");
      EXPECT_NE(shown.back().text.find("SHORT.TMU"), std::string::npos) << shown.back().text;
    }
    EXPECT_EQ(g_Frame.MainMenu() != before, c.read);
    EXPECT_STREQ(g_Cfg.HelpFile().Text(), c.help);
    EXPECT_EQ(g_Cfg.startFlags, c.flags);
    EXPECT_EQ(g_Frame.Subtitle(), c.subtitle);
    // The theme's own items and entries, or the home table's.
    EXPECT_EQ(g_App.FindEntry(0x7201) != nullptr, !c.read);
    EXPECT_EQ(HasItem(Kel_EncodeCommandId(12, 7)), c.read);
    EXPECT_EQ(HasItem(Kel_EncodeCommandId(11, 2)), !c.read);
  }
}

TEST_F(ThemeMenuTest, AChosenTopicNamesTheMenuThatIsRead) {
  const struct {
    const char* what;
    const char* topic;
    bool read;
  } kCases[] = {{"nothing chosen", nullptr, false}, {"a topic", "QUIET", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadHome());
    g_Cfg.StartMenuFile().SetText("HOME");
    m_topics.topic = c.topic;
    g_Frame.ChooseThemeMenu();
    EXPECT_STREQ(g_Cfg.StartMenuFile().Text(), c.topic != nullptr ? c.topic : "HOME");
    EXPECT_EQ(HasItem(Kel_EncodeCommandId(12, 7)), c.read);
  }
  EXPECT_EQ(m_topics.choices, 2);
  g_Frame.EditThemeList();
  g_Frame.ReloadTopics();
  EXPECT_EQ(m_topics.edits, 2);
  // Without topics there is nothing to choose or edit.
  g_Frame.SetThemeTopics(nullptr);
  g_Frame.ChooseThemeMenu();
  g_Frame.EditThemeList();
  EXPECT_EQ(m_topics.choices, 2);
  EXPECT_EQ(m_topics.edits, 2);
}

// The start command of a theme menu read by a menu command waits for the command's end:
// the pages of the command would drop it (a command during a page), and posted in the
// command's end it would run inside it.
TEST_F(ThemeMenuTest, TheStartCommandRunsOnceAfterTheCommandThatReadTheMenu) {
  const struct {
    const char* what;
    const char* menu;
    bool insideCommand;
    bool started;
  } kCases[] = {
      {"read by a command", "TOPIC", true, true},
      {"read on the home page", "TOPIC", false, true},
      {"a menu that does not ask for it", "QUIET", true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadHome());
    ASSERT_TRUE(g_Frame.ShowHomePage());
    g_App.Pages().Clear();
    ScriptedPage* info = AddPage(11);
    ScriptedPage* test = AddPage(12);
    std::vector<bool> nested;
    test->run = [&](std::int16_t) {
      nested.push_back(g_App.RunningPage() != test);
      return true;
    };
    bool pendingInside = false;
    int startsInside = 0;
    info->run = [&](std::int16_t) {
      g_Cfg.StartMenuFile().SetText(c.menu);
      EXPECT_TRUE(g_Frame.ReloadThemeMenu());
      pendingInside = g_Frame.StartCommandPending();
      // A page of the command ends: its drain takes what is queued.
      EXPECT_TRUE(g_Frame.OpenFormPage(std::int16_t{0}));
      g_Frame.EndPage();
      startsInside = static_cast<int>(test->items.size());
      return true;
    };
    if (c.insideCommand) {
      ASSERT_TRUE(g_App.RunMenuItem(11, 2, ""));
      EXPECT_EQ(pendingInside, c.started);
      EXPECT_EQ(startsInside, 0);
    } else {
      g_Cfg.StartMenuFile().SetText(c.menu);
      ASSERT_TRUE(g_Frame.ReloadThemeMenu());
    }
    EXPECT_FALSE(g_Frame.StartCommandPending());
    w32::test::RunUntilIdle();
    EXPECT_EQ(test->items, c.started ? std::vector<std::int16_t>{1} : std::vector<std::int16_t>{});
    EXPECT_EQ(nested, c.started ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_TRUE(g_Frame.InHomeState());
  }
}

}  // namespace
