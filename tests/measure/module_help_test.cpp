// Which help page a module, the module table and the definition table ask for, through the
// help sink the viewer installs; and the installed module pages found along the text folders.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/Kel_HELP.h"
#include "base/Kel_FILE.h"
#include "measure/Kel_PZO_MV.h"
#include "shell/Kel_HLP.h"
#include "tests/measure/command_case.h"
#include "shell/frame_fixture.h"
#include "tests/model/install_cfg.h"
#include "w32/user_test.h"

namespace {

// Knows some pages and notes every page shown.
class RecordingPages : public Kel_HELP_SINK {
 public:
  // Installs itself as the sink at once and keeps the one that was there, which the destructor
  // puts back. Two of these alive together must therefore end in reverse order of their making, as
  // scoped locals do.
  explicit RecordingPages(std::set<std::string> pages) : m_pages(std::move(pages)) {
    m_previous = Kel_SetHelpSink(this);
  }
  ~RecordingPages() override { Kel_SetHelpSink(m_previous); }
  // The name must match exactly, letter case included.
  bool FindPage(const char* file) override { return m_pages.count(file) != 0; }
  // Notes the request without asking m_pages, so a page that FindPage reports as missing still
  // turns up in the list.
  void Show(const char* file, const char* anchor) override {
    shown.push_back(std::string(file) + "#" + anchor);
  }
  std::vector<std::string> shown;

 private:
  std::set<std::string> m_pages;
  Kel_HELP_SINK* m_previous = nullptr;
};

using Shown = std::vector<std::string>;

// The sink is made anew in each pass, so shown holds the requests of one case. With "X4" and a
// sink that knows ZV.HTM alone, the lookup of the module's own page fails and the general page is
// asked for at START.
TEST(ModuleHelp, TheModulesOwnPageElseTheGeneralOne) {
  struct Case {
    const char* fileName;
    std::set<std::string> pages;
    Shown shown;
  };
  const Case cases[] = {
      {"PSU", {"ZV_PSU.HTM", "ZV.HTM"}, {"ZV_PSU.HTM#START"}},
      {"X4", {"ZV.HTM"}, {"ZV.HTM#START"}},
      // No name: "ZV_.HTM" is not even looked for.
      {"", {"ZV_.HTM", "ZV.HTM"}, {"ZV.HTM#START"}},
      // The general page is shown also when it is missing: the viewer says so.
      {"X4", {}, {"ZV.HTM#START"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    RecordingPages help(c.pages);
    Kel_PZE_ZV module;
    module.fileName.SetText(c.fileName);
    module.ShowHelp(nullptr);
    EXPECT_EQ(help.shown, c.shown);
  }
}

// Both tables are asked before they have rows, and the single entry expected after the two calls
// proves that the definition table stayed silent.
TEST(ModuleHelp, TheTablesAskTheirSelectedRowsModule) {
  RecordingPages help({"ZV_PSU.HTM"});
  Kel_PZO_MV mv;
  mv.ShowHelp(nullptr);
  mv.Modules().ShowHelp(nullptr);
  EXPECT_EQ(help.shown, (Shown{"ZV.HTM#START"})) << "no rows: only the module table's general page";

  auto* module = dynamic_cast<Kel_PZE_ZV*>(mv.Modules().AppendNew());
  module->SetNumber(1);
  module->fileName.SetText("PSU");

  // The general page from the first half is still in the list and would spoil the next comparison.
  help.shown.clear();
  auto* row = dynamic_cast<Kel_PZE_MV*>(mv.AppendNew());
  mv.Select(0);
  mv.ShowHelp(nullptr);
  EXPECT_EQ(help.shown, Shown{}) << "a definition without module shows nothing";
  // The definition refers to its module by number, here the 1 given to the module row above.
  // CheckRefs runs after the number is set and before help is asked for, so that the number can be
  // matched with that row.
  row->module.SetNumber(1);
  mv.CheckRefs();
  mv.ShowHelp(nullptr);
  mv.Modules().Select(0);
  mv.Modules().ShowHelp(nullptr);
  // One entry comes from the definition through its module, the other from the module table's own
  // selected row. The sink does not know ZV.HTM, but a fall back to it would still be noted and
  // fail here.
  EXPECT_EQ(help.shown, (Shown{"ZV_PSU.HTM#START", "ZV_PSU.HTM#START"}));
}

// The row has a number but no file name and the sink knows no page, so both handled commands end
// at the general page. The refused third command must not add an entry, hence two entries for
// three commands.
TEST(ModuleHelp, TheHelpFieldsOpenIt) {
  RecordingPages help({});
  Kel_PZO_ZV modules;
  modules.AppendNew()->SetNumber(1);
  modules.Select(0);
  ExpectCommand(modules, {"the file name on a right click", 24, 20, ST_OK, 20, ""});
  ExpectCommand(modules, {"the file name on its marker", 24, 81, ST_OK, 81, ""});
  ExpectCommand(modules, {"not on F4", 24, 4, ST_NOT_HANDLED, 4, ""});
  EXPECT_EQ(help.shown, (Shown{"ZV.HTM#START", "ZV.HTM#START"}));
}

TEST(ModuleHelp, TheInstalledPagesAreFoundInBothLanguages) {
  for (int lang : {0, 1}) {
    ASSERT_TRUE(StartOnInstallation(lang));
    for (const char* page : {"ZV.HTM", "ZV_PSU.HTM"}) {
      Kel_FILE file;
      EXPECT_TRUE(Kel_HLP::LocatePage(page, &file)) << page << " language " << lang;
    }
    Kel_FILE file;
    // A module without a page of its own must be reported as missing. The viewer test below counts
    // on this when it expects ZV.HTM for "X4".
    EXPECT_FALSE(Kel_HLP::LocatePage("ZV_X4.HTM", &file));
  }
}

// On the frame with the application's viewer behind the sink: the page opens in the viewer.
class ModuleHelpInTheViewer : public FrameTest {
 protected:
  // The viewer's window is closed first, while the frame still stands, and the sink is taken off
  // before the base class ends the frame, so that no later test reaches this viewer through it.
  void TearDown() override {
    Kel_TheHelpViewer().Close();
    Kel_SetHelpSink(nullptr);
    FrameTest::TearDown();
  }
};

TEST_F(ModuleHelpInTheViewer, TheModulesPageOpensAtItsStart) {
  Kel_InstallHelpViewer();
  Kel_HLP& viewer = Kel_TheHelpViewer();
  const struct {
    int lang;
    const char* fileName;
    const char* page;
    const char* picture;
  } cases[] = {
      {0, "PSU", "ZV_PSU.HTM", "module_help_de.png"},
      {1, "PSU", "ZV_PSU.HTM", "module_help_en.png"},
      {1, "X4", "ZV.HTM", "modules_help_en.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    g_Cfg.Usr().SetNumber(Kel_CFG_USR::NUM_TEXT_LANGUAGE, c.lang);
    // Closed before each case, so that the open window checked below comes from this case's
    // ShowHelp and not from the one before.
    viewer.Close();
    Kel_PZE_ZV module;
    module.fileName.SetText(c.fileName);
    module.ShowHelp(nullptr);
    EXPECT_TRUE(viewer.IsWindowOpen());
    EXPECT_EQ(viewer.PageFile(), c.page);
    EXPECT_EQ(viewer.Anchor(), "START");
    // Pending messages, painting among them, are worked off before the window is saved. The test
    // checks that the picture could be written, not what it shows.
    w32::test::RunUntilIdle();
    EXPECT_TRUE(w32::test::DumpWindowPng(viewer.Window()->Hwnd(),
                                         (::testing::TempDir() + c.picture).c_str()));
  }
}

}  // namespace
