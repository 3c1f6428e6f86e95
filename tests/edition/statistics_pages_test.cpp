// The statistics page and the extended statistics page driven through the frame's menu
// command path: for each item what it runs, where a chain stops when a step did not succeed,
// and the page documents by the last command, printed on the demo series.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/temp_folder.h"
#include "edition/Kel_EDITION.h"
#include "edition/Kel_PAGE_PRG.h"
#include "edition/Kel_PAGE_STAT.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "tests/edition/menu_page_check.h"
#include "tests/pdf_text.h"
#include "tests/results/test_data_station.h"
#include "w32/user_test.h"
#include "shell/Kel_WP_ASC.h"
#include "shell/Kel_WP_MODU.h"

namespace {

using namespace page_check;

// The help the rows of both statistics pages expect, written as file, '#' and topic. The strings
// after it name steps of the pages' command chains. They are compared as text, so a step that
// takes an argument carries it in the name, as in "(1)" of kOpenLog.
constexpr const char* kHelp = "STAT.HTM#START";
const std::string kRead = "Kel_DAT::ChooseAndReadResults";
const std::string kOpenLog = "Kel_DAT::OpenResultLog(1)";
const std::string kShow = "Kel_UVT::ShowDocument";
const std::string kDocumentPage = "Kel_FRM::RunDocumentPage";

using StatisticsPages = MenuPageTest;

// Each row gives an item, the steps expected in order, and last whether the command counts as
// carried out. Item 11 has no steps and still counts, as its result is the help named in the third
// value. The argument of RunReport is the item less 20: item 20 runs report 0 and item 29 report
// 9.
TEST_F(StatisticsPages, StatisticsPageItems) {
  std::vector<Case> cases = {
      {8, {"Kel_KOPF::Edit"}, "", kHelp, true},
      {11, {}, "STAT.HTM#START", kHelp, true},
      {12, {"Kel_DAT::ExportResults"}, "", kHelp, true},
      {13, {"Kel_DAT::ImportResults"}, "", kHelp, true},
      {14, {"Kel_DAT::ExportResultsTo"}, "", kHelp, true},
      {15, {kRead, "Kel_DAT::ExportCsv"}, "", kHelp, true},
      {20, {"Kel_DAT::RunReport(0)", kDocumentPage}, "", kHelp, true},
      {29, {"Kel_DAT::RunReport(9)", kDocumentPage}, "", kHelp, true},
      {31, {"Kel_DAT::RunDisplayPages"}, "", kHelp, true},
      {33, {"Kel_DAT::SetStatTitle", kShow}, "", kHelp, true},
      {35, {"Kel_DAT::SetStatTitle", kShow}, "", kHelp, true},
      {36, {"Kel_DAT::BuildBlockReport", kDocumentPage}, "", kHelp, true},
      {51, {"Kel_DAT::ChooseAndOpenProgram"}, "", kHelp, true},
      {52, {kRead}, "", kHelp, true},
  };
  // Ten items share one chain, and table 0 is built whatever the item. What sets them apart is the
  // document written afterwards, which DocumentFollowsTheLastCommand checks.
  for (std::int16_t item = 40; item <= 49; ++item) {
    cases.push_back({item,
                     {kOpenLog, "Kel_DAT::CountResults", "Kel_DAT::BuildResultTable(0)", kShow},
                     "",
                     kHelp,
                     true});
  }
  // Numbers between and just past the used ones: no step may run, and the command must report that
  // it was not carried out.
  for (std::int16_t item : {1, 2, 3, 4, 5, 6, 9, 10, 19, 30, 32, 34, 37, 50, 53}) {
    cases.push_back({item, {}, "", kHelp, false});
  }
  Check<Kel_UVT_STT>(Kel_UVT_STT::kPage, cases);
}

TEST_F(StatisticsPages, ExtendedPageItems) {
  std::vector<Case> cases = {
      {1, {kRead, kOpenLog, "Kel_DAT::ListRunLog", kDocumentPage}, "", kHelp, true},
      {2, {kRead, kOpenLog, "Kel_DAT::ListRunLog", kDocumentPage}, "", kHelp, true},
      {3, {"Kel_DAT::LoadDupResults"}, "", kHelp, true},
      {4, {"Kel_DAT::SaveResultsAs"}, "", kHelp, true},
      {9, {"Kel_UVT_STTex::EditDataSetText"}, "", kHelp, true},
      {12, {kRead, kOpenLog, "Kel_DAT::RebuildStatistics"}, "", kHelp, true},
      {30, {"Kel_UVT_STTex::OpenLogForPage"}, "", kHelp, true},
      {31, {"Kel_DAT::BuildResultTable(0)", kShow}, "", kHelp, true},
      {39, {kShow}, "", kHelp, true},
      {48, {"Kel_UVT_STTex::RunDurPage"}, "", kHelp, true},
      {51, {"Kel_DAT::ChooseAndOpenProgram", kRead, kOpenLog}, "", kHelp, true},
      {60, {"Kel_UVT_STTex::OpenLogForPage", "Kel_DAT::RunDisplayPages"}, "", kHelp, true},
  };
  // Two groups of three items count along with n. For n = 1, item 22 writes statistics table 1 and
  // item 35 only shows its document.
  for (std::int16_t n = 0; n < 3; ++n) {
    // The sum 21 + n is an int, and brace initialisation does not narrow it to 16 bits without the
    // cast.
    cases.push_back(
        {static_cast<std::int16_t>(21 + n),
         {kOpenLog, "Kel_UVT_STTex::WriteStatTable(" + std::to_string(n) + ")", kDocumentPage},
         "",
         kHelp,
         true});
    cases.push_back({static_cast<std::int16_t>(34 + n), {kShow}, "", kHelp, true});
  }
  for (std::int16_t item : {5, 6, 10, 20, 24, 32, 61}) {
    cases.push_back({item, {}, "", kHelp, false});
  }
  Check<Kel_UVT_STTex>(Kel_UVT_STTex::kPage, cases);
}

// Each step of a chain runs only when the one before succeeded; a cancelled choice is still
// a command carried out.
TEST_F(StatisticsPages, ChainsStopAtAStepThatFailed) {
  // One broken chain: the step that answers false, and the steps expected up to and including it.
  // Nothing after the failed step may appear in actions.
  struct Chain {
    std::int16_t page;
    std::int16_t item;
    std::string failed;
    std::vector<std::string> actions;
  };
  // An item with several steps before its last can have a row for each place it may break. Item 2
  // of page 31 stops after the read in one row, and after the log in the next.
  const Chain chains[] = {
      {30, 15, kRead, {kRead}},
      {30, 42, kOpenLog, {kOpenLog}},
      {31, 2, kRead, {kRead}},
      {31, 2, kOpenLog, {kRead, kOpenLog}},
      {31, 12, kRead, {kRead}},
      {31, 22, kOpenLog, {kOpenLog}},
      {31, 51, "Kel_DAT::ChooseAndOpenProgram", {"Kel_DAT::ChooseAndOpenProgram"}},
      {31, 51, kRead, {"Kel_DAT::ChooseAndOpenProgram", kRead}},
      {31, 60, "Kel_UVT_STTex::OpenLogForPage", {"Kel_UVT_STTex::OpenLogForPage"}},
  };
  for (const Chain& c : chains) {
    SCOPED_TRACE(std::to_string(c.item) + " " + c.failed);
    // Several rows drive the same page, so the registry is emptied before Check registers the page
    // again.
    g_App.Pages().Clear();
    // Only the failing step is named here. Steps without an answer succeed, which is why the row
    // that fails kOpenLog on item 2 still expects kRead before it.
    const std::map<std::string, bool> answers = {{c.failed, false}};
    // The page number picks the template argument. Any number other than the statistics page's
    // goes to the extended page, so a row for a third page would need its own branch.
    if (c.page == Kel_UVT_STT::kPage) {
      Check<Kel_UVT_STT>(c.page, {{c.item, c.actions, "", kHelp, true}}, answers);
    } else {
      Check<Kel_UVT_STTex>(c.page, {{c.item, c.actions, "", kHelp, true}}, answers);
    }
  }
}

// A help the menu names for a command holds while it runs and after it; the next command
// without one has the page's own again.
TEST_F(StatisticsPages, HelpTheMenuNamesHoldsForItsCommandOnly) {
  // With no rows, Check only registers the page and hands it back, so that the test can send the
  // commands itself.
  auto* stt = Check<Kel_UVT_STT>(Kel_UVT_STT::kPage, {});
  auto* prg = Check<Kel_UVT_PRG>(Kel_UVT_PRG::kPage, {});
  // The rows work in pairs on one page: first a command with a menu help, then one without. If the
  // first help stuck to the page, the second row would still find it. An empty menuHelp means that
  // no entry is added.
  const struct {
    Kel_UVT* page;
    std::int16_t number;
    std::int16_t item;
    const char* menuHelp;
    const char* help;
  } cases[] = {
      {stt, Kel_UVT_STT::kPage, 52, "RESULTS.HTM#READ", "RESULTS.HTM#READ"},
      {stt, Kel_UVT_STT::kPage, 51, "", kHelp},
      {prg, Kel_UVT_PRG::kPage, 30, "STEPS.HTM#LIST", "STEPS.HTM#LIST"},
      {prg, Kel_UVT_PRG::kPage, 31, "", "PROG.HTM#START"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // The help entry and the command must use the same id, or the page would run without the help
    // meant for it.
    const std::uint16_t id = Kel_APP::EncodeCommandId(c.number, c.item);
    if (*c.menuHelp != '\0') {
      g_App.AddHelpEntry(id, c.menuHelp, "entry");
    }
    // Boxes add up over the rows, so the count before the command is compared with the count after
    // it. A command that cannot be carried out would add one.
    const std::size_t boxes = w32::test::ShownMessageBoxes().size();
    g_App.OnCommand(id);
    EXPECT_EQ(w32::test::ShownMessageBoxes().size(), boxes);
    // The page keeps file and topic apart; they are joined with '#' to match the form used in the
    // rows.
    EXPECT_EQ(c.page->HelpFile() + "#" + c.page->HelpTopic(), c.help);
  }
}

// F1 while a page's command waits opens that page's help.
TEST_F(StatisticsPages, F1DuringACommandOpensThePagesHelp) {
  // The pages are registered directly here instead of through Check, and the report writer gets
  // the frame as its host before any command runs.
  g_Doku.Setup(1);
  g_Doku.SetHost(g_Frame.DokuHost());
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_PRG(), Kel_UVT_PRG::kPage));
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_PRGex(), Kel_UVT_PRGex::kPage));
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_STT(), Kel_UVT_STT::kPage));
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_STTex(), Kel_UVT_STTex::kPage));
  AnsweredWaits waits;
  bool asked = false;
  // The hook asks for help at the first wait of a command only, so a command that waits more than
  // once still leaves a single entry to compare. It refers to a local variable and is valid only
  // while this test's body runs.
  g_atWait = [&asked] {
    if (!asked) {
      asked = true;
      g_App.ShowContextHelp();
    }
  };
  const struct {
    std::int16_t page;
    std::int16_t item;
    const char* opened;
  } cases[] = {
      {Kel_UVT_PRG::kPage, 30, "PROG.HTM#START"},
      {Kel_UVT_PRG::kPage, 12, "PROG.HTM#START"},
      {Kel_UVT_PRGex::kPage, 15, "PROG.HTM#START"},
      {Kel_UVT_STT::kPage, 36, kHelp},
      {Kel_UVT_STTex::kPage, 39, kHelp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.item));
    // Both the flag and the list of shown helps start afresh for each row; otherwise the hook
    // would stay silent after the first command.
    asked = false;
    m_help.shown.clear();
    g_App.OnCommand(Kel_APP::EncodeCommandId(c.page, c.item));
    // This tells a command that never reached a wait from one that opened the wrong help.
    EXPECT_TRUE(asked);
    EXPECT_EQ(Joined(m_help.shown), c.opened);
  }
}

// The titles of the point lists come from the statistics texts, item + 11.
TEST_F(StatisticsPages, PointListItemsTakeTheirTitles) {
  auto* page = Check<Kel_UVT_STTex>(Kel_UVT_STTex::kPage, {});
  for (std::int16_t item = 34; item <= 36; ++item) {
    SCOPED_TRACE(item);
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_STTex::kPage, item));
    Kel_BLC_STR line(128);
    // Item 34 takes text 45, and item 36 text 47.
    ASSERT_TRUE(g_Cfg.GetReportText(Kel_UVT_STAT::kTextFile, item + 11, &line));
    // The titles are expected without the blanks that Trim takes off the stored text.
    line.Trim();
    EXPECT_STREQ(g_Doku.Title().Text(), line.Text());
    EXPECT_STREQ(g_Doku.HeaderText().Text(), line.Text());
  }
  // The page remembers the last item it ran, and its document is chosen by it.
  EXPECT_EQ(page->LastCommand(), 36);
}

// The documents after each command, on the demo program.
using StatisticsDocuments = PageDocumentTest;

TEST_F(StatisticsDocuments, DocumentFollowsTheLastCommand) {
  auto* page = Check<Kel_UVT_STT>(Kel_UVT_STT::kPage, {});
  // Each row pairs an item with calls that write the expected document directly. Report items pass
  // on the item less 40, so 42 prints report 2.
  const struct {
    std::int16_t item;
    std::function<void()> expected;
  } cases[] = {
      {42, [] { g_Dat.PrintReport(2); }},
      {44, [] { g_Dat.PrintReport(4); }},
      // Items 40 and 45-49 carry no report template of their own.
      {40, [] { Kel_UVT().WriteDocument(); }},
      {45, [] { Kel_UVT().WriteDocument(); }},
      {35, [] { g_Dat.WriteStatDocument(); }},
      {33,
       [] {
         // Item 33 has no single call for its document: heading block, underline and position
         // table are written in this order.
         g_Doku.WriteHeaderBlock();
         g_Doku.Underline(0);
         g_Dat.PrintPositionTable();
       }},
      {52, [] { Kel_UVT().WriteDocument(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_STT::kPage, c.item));
    // WriteDocument takes no item, so the command has to run first.
    const std::string shown = Printed([page] { page->WriteDocument(); }, false);
    // Two empty prints would compare equal and prove nothing.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown, Printed(c.expected, false));
  }
  // The report templates differ from each other and from the base document.
  EXPECT_NE(Printed([] { g_Dat.PrintReport(2); }, false),
            Printed([] { Kel_UVT().WriteDocument(); }, false));
  // If these two printed alike, the rows for items 42 and 44 could not show that the right report
  // was chosen.
  EXPECT_NE(Printed([] { g_Dat.PrintReport(2); }, false),
            Printed([] { g_Dat.PrintReport(4); }, false));
}

TEST_F(StatisticsDocuments, ExtendedDocumentFollowsTheLastCommand) {
  auto* page = Check<Kel_UVT_STTex>(Kel_UVT_STTex::kPage, {});
  // The argument follows the item within its group: 22 writes run table 1 (item less 21), 35 and
  // 36 write point lists 1 and 2 (item less 34).
  const struct {
    std::int16_t item;
    std::function<void()> expected;
  } cases[] = {
      {2, [] { g_Dat.WriteRunLog(); }},
      {22, [] { g_Dat.WriteRunTable(1); }},
      {31, [] { g_Dat.WriteResultTable(0); }},
      {35, [] { g_Dat.WritePointList(1); }},
      {36, [] { g_Dat.WritePointList(2); }},
      {39, [] { g_Dat.WritePointDump(); }},
      // Unknown and document-less items: the base document.
      {5, [] { Kel_UVT().WriteDocument(); }},
      {3, [] { Kel_UVT().WriteDocument(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_STTex::kPage, c.item));
    const std::string shown = Printed([page] { page->WriteDocument(); }, false);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown, Printed(c.expected, false));
  }
  // Without this difference, the row for item 2 would also pass on a page that fell back to the
  // base document.
  EXPECT_NE(Printed([] { g_Dat.WriteRunLog(); }, false),
            Printed([] { Kel_UVT().WriteDocument(); }, false));
}

// The pages on a copy of the demo series, the file choices scripted.
class StatisticsOnDemoSeries : public MenuPageTest {
 protected:
  void SetUp() override {
    MenuPageTest::SetUp();
    // The commands read and write real files, so they work on copies of these two folders and
    // leave the installation as it is.
    for (const char* folder : {"SYSDAT", "TestData"}) {
      std::filesystem::copy(std::filesystem::path(SERANTO_INSTALL_DIR) / folder,
                            m_copy.Path() / folder, std::filesystem::copy_options::recursive);
    }
    char before[1265];
    GetCurrentDirectoryA(sizeof before, before);
    m_before = before;
    // Relative file names resolve in the copy from here on, so this comes before the test data is
    // initialised and the program loaded.
    ASSERT_TRUE(SetCurrentDirectoryA(TempFolder::WinOf(m_copy.Path()).c_str()));
    // An entry without text gives a null pointer, from which no std::string may be built; it is
    // kept as an empty text.
    m_export = g_Cfg.Usr().UserEntry(Kel_DAT::kExportEntry)->Text()
                   ? g_Cfg.Usr().UserEntry(Kel_DAT::kExportEntry)->Text()
                   : "";
    g_Cfg.Usr().UserEntry(Kel_DAT::kExportEntry)->SetText(m_copy.Win("EXPORT").c_str());
    ASSERT_TRUE(g_Dat.Init(&g_Dhw, nullptr));
    Kel_BLC_STR name("DEMO");
    g_Dat.names.SetProgramName(&name);
    // The program is found by the name just set, so the name has to come first.
    ASSERT_TRUE(g_Dat.LoadCurrentProgram());
    ASSERT_TRUE(g_App.AddPage(new Kel_UVT_STT(), Kel_UVT_STT::kPage));
    ASSERT_TRUE(g_App.AddPage(new Kel_UVT_STTex(), Kel_UVT_STTex::kPage));
  }
  // The test data, the configuration and the current directory belong to the whole process and
  // outlive the fixture, so each is put back for the tests that follow.
  void TearDown() override {
    Kel_WP_MODU::SetMessageSource(nullptr);
    g_Dat.log.Close();
    g_Dat.Reset();
    g_Dat.prg.points.DropAll();
    g_Cfg.Usr().UserEntry(Kel_DAT::kExportEntry)->SetText(m_export.c_str());
    // Windows does not remove a directory that is a process's current one, so the process leaves
    // the copy before m_copy is destroyed.
    SetCurrentDirectoryA(m_before.c_str());
    MenuPageTest::TearDown();
  }
  static void Command(std::int16_t page, std::int16_t item) {
    g_App.OnCommand(Kel_APP::EncodeCommandId(page, item));
  }
  // A missing export folder counts as no files. The order of the names is unspecified, so a test
  // that expects more than one must sort them.
  std::vector<std::string> Exported() const {
    std::vector<std::string> files;
    if (std::filesystem::exists(m_copy.Path() / "EXPORT")) {
      for (const auto& e : std::filesystem::directory_iterator(m_copy.Path() / "EXPORT")) {
        files.push_back(e.path().filename().string());
      }
    }
    return files;
  }
  std::string Series() const { return m_copy.Win("TestData\\DATA\\DEMO.DUS"); }

  TempFolder m_copy;
  std::string m_before;
  std::string m_export;
  // Answers the file choices from its list of names, where an empty name stands for a cancelled
  // choice.
  ScriptedDatUi m_ui;
};

// A cancelled choice is a command carried out that writes nothing; a chosen series is
// exported.
TEST_F(StatisticsOnDemoSeries, CsvExportOfAChosenSeries) {
  const std::size_t boxes = w32::test::ShownMessageBoxes().size();
  m_ui.choices = {""};
  Command(Kel_UVT_STT::kPage, 15);
  EXPECT_TRUE(Exported().empty());
  EXPECT_EQ(w32::test::ShownMessageBoxes().size(), boxes);

  m_ui.choices = {Series()};
  Command(Kel_UVT_STT::kPage, 15);
  // The file takes the name of the series, and comparing the whole list also shows that nothing
  // else was written.
  EXPECT_EQ(Exported(), std::vector<std::string>{"DEMO.CSV"});
}

// The data set as text: a cancelled editor changes nothing, a stored text is read back, and
// a text that is no data set is refused with the data left as it was.
TEST_F(StatisticsOnDemoSeries, DataSetTextStoredOnlyWhenSaved) {
  Kel_FILE series;
  series.SetPath(Series().c_str());
  ASSERT_TRUE(g_Dat.LoadResults(&series));
  Kel_BLC_ASC written;
  ASSERT_TRUE(g_Dat.WriteDataSet(&written));
  std::string text = Kel_BLC_String(written);
  const std::size_t at = text.find("Demo station");
  // A position of npos would make the replace below throw.
  ASSERT_NE(at, std::string::npos);
  // Both names are 12 characters long, so the replacement changes the station's name and moves
  // nothing else in the text.
  const std::string renamed = std::string(text).replace(at, 12, "Other place!");
  AnsweredWaits waits;
  // The order matters: the first two rows must leave the loaded data alone, and only the last one
  // changes it. After that, "Demo station" would no longer be found.
  const struct {
    std::string edited;
    std::int16_t key;
    const char* holds;  // what the data set holds afterwards
  } cases[] = {
      {renamed, KEY_EXIT, "Demo station"},
      {"no data set\r\n", KEY_F2, "Demo station"},
      {renamed, KEY_F2, "Other place!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holds);
    // Text and key are set before the command, because the command returns only after its editor's
    // wait has been answered.
    g_atWait = [&c] { ReplaceEditorText(c.edited); };
    g_keyAtWait = c.key;
    Command(Kel_UVT_STTex::kPage, 9);
    // The data set is written out anew, so the check sees the data itself and not the editor's
    // text.
    Kel_BLC_ASC now;
    ASSERT_TRUE(g_Dat.WriteDataSet(&now));
    EXPECT_NE(Kel_BLC_String(now).find(c.holds), std::string::npos);
  }
}

}  // namespace
