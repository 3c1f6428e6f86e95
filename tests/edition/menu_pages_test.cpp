// The information, configuration, organisation and hardware-data pages driven through the
// frame's menu command path: for each item what it runs, which help it names or opens, and
// whether the frame reports it as not done; the hardware page's table edits date the data.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edition/Kel_EDITION.h"
#include "edition/Kel_PAGE_COM.h"
#include "edition/Kel_PAGE_DHW.h"
#include "edition/Kel_PAGE_EDT.h"
#include "edition/Kel_PAGE_INFO.h"
#include "base/temp_folder.h"
#include "measure/Kel_DHW.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "model/Kel_ELO_UI.h"
#include "model/list_ui_fake.h"
#include "tests/edition/menu_page_check.h"
#include "tester/Kel_TMOD.h"
#include "tester/Kel_TST_Z81.h"
#include "tests/shell/frame_fixture.h"

namespace {

using namespace page_check;
using MenuPages = MenuPageTest;

// Each row gives the item number, the actions expected, the help page opened, the help topic named
// afterwards and whether the frame counts the command as done. Items 13 to 31 in the table run no
// action: opening the help page is their whole effect, while the named topic stays at the base.
TEST_F(MenuPages, InformationItems) {
  // The topic expected from items that set none of their own. Item 30 opens this same address, so
  // its two help columns are equal although they check different things.
  const char* base = "SERANTO.HTM#START";
  const std::vector<std::string> about = {"Kel_UVT_INFO::WriteAboutDocument",
                                          "Kel_FRM::RunDocumentPage"};
  Check<Kel_UVT_INFO>(Kel_UVT_INFO::kPage,
                      {
                          {2, about, "", "SERANTO.HTM#DOKU", true},
                          {11, about, "", "SERANTO.HTM#DOKU", true},
                          {12, {"Kel_FRM::ChooseThemeMenu"}, "", "SERANTO.HTM#THEME", true},
                          {13, {}, "MANUAL.HTM#START", base, true},
                          {20, {}, "MANUAL.HTM#START", base, true},
                          {14, {}, "ARBAN.HTM#START", base, true},
                          {21, {}, "PROG.HTM#START", base, true},
                          {22, {}, "TEST.HTM#START", base, true},
                          {30, {}, "SERANTO.HTM#START", base, true},
                          {31, {}, "SERANTO.HTM#CHECKLIST", base, true},
                          {50, {"Kel_UVT_INFO::EditTextFile"}, "", base, true},
                          {1, {}, "", base, false},
                          {55, {"Kel_UVT_INFO::RewriteTextFiles"}, "", base, true},
                      });
}

// Item 15 is the guarded way to what item 12 does. The scripted password answer decides whether
// the chain goes on to the theme menu or ends after the check.
TEST_F(MenuPages, InformationPasswordGuardsTheThemeMenu) {
  struct PasswordCase {
    bool given;
    std::vector<std::string> actions;
    const char* help;
    // The command the page remembers afterwards. Once the password is accepted it is 12 instead of
    // 15, and the help topic changes to the theme topic with it; after a refusal it stays 15.
    std::int16_t last;
  } cases[] = {
      {false, {"Kel_CFG::CheckPassword"}, "SERANTO.HTM#PASSWORD", 15},
      {true, {"Kel_CFG::CheckPassword", "Kel_FRM::ChooseThemeMenu"}, "SERANTO.HTM#THEME", 12},
  };
  for (const PasswordCase& c : cases) {
    SCOPED_TRACE(c.given);
    // Each round starts with no pages, so the new page can take the same page number and its
    // action record begins empty.
    g_App.Pages().Clear();
    // The pointer is kept after the page is handed to the frame, because the test reads the
    // recorded actions, help and last command from it once the command has run.
    auto* page = new Watched<Kel_UVT_INFO>();
    // Answers are keyed by the text of the action. This must be set before the command is sent,
    // since the page asks for the password while it handles the command.
    page->answers["Kel_CFG::CheckPassword"] = c.given;
    ASSERT_TRUE(g_App.AddPage(page, Kel_UVT_INFO::kPage));
    // The list of shown boxes may already hold entries from earlier rounds, so the check compares
    // its size before and after the command instead of expecting zero.
    const std::size_t boxes = w32::test::ShownMessageBoxes().size();
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_INFO::kPage, 15));
    EXPECT_EQ(Joined(page->actions), Joined(c.actions));
    EXPECT_EQ(page->HelpFile() + "#" + page->HelpTopic(), c.help);
    EXPECT_EQ(page->LastCommand(), c.last);
    // A refused password is no failed command.
    EXPECT_EQ(w32::test::ShownMessageBoxes().size(), boxes);
  }
}

TEST_F(MenuPages, ConfigurationItems) {
  const char* base = "SETUP.HTM#START";
  // After the form is confirmed the settings are saved first, then the theme menu and the default
  // texts are loaded again. Items 28 and 29 share this chain and name the language topic.
  const std::vector<std::string> language = {"Kel_CFG::ShowSettingsForm", "Kel_CFG_USR::SaveUsrCfg",
                                             "Kel_FRM::ReloadThemeMenu",
                                             "Kel_LDBO_TXT::LoadDefault"};
  std::vector<Case> cases = {
      {25, {"Kel_CFG::ChoosePrinter", "Kel_DOKU::Setup"}, "", base, true},
      {28, language, "", "SETUP.HTM#LANGU", true},
      {29, language, "", "SETUP.HTM#LANGU", true},
      {31, {"Kel_FRM::ReloadTopics"}, "", base, true},
      {41, {"Kel_CFG::EditSettings", "Kel_DC_PRNT::SelectPrinter"}, "", base, true},
      {46, {"Kel_CFG_SYS::LoadSysCfg", "Kel_CFG_SYS::EditSysSettings"}, "", base, true},
      {26, {}, "", base, false},
      {50, {}, "", base, false},
  };
  // These eight items run the settings editor and nothing else. Items 41 and 46 are left out and
  // have rows of their own: 41 goes on to select a printer, and 46 works on the system settings,
  // which it loads before editing.
  for (std::int16_t item : {40, 42, 43, 44, 45, 47, 48, 49}) {
    cases.push_back({item, {"Kel_CFG::EditSettings"}, "", base, true});
  }
  Check<Kel_UVT_CFG>(Kel_UVT_CFG::kPage, cases);
}

TEST_F(MenuPages, ConfigurationLanguageFormNotConfirmedChangesNothing) {
  // The last argument makes the form answer false. The expected actions then end with the form
  // itself, so nothing is saved or reloaded, yet the item still counts as done.
  Check<Kel_UVT_CFG>(Kel_UVT_CFG::kPage,
                     {{28, {"Kel_CFG::ShowSettingsForm"}, "", "SETUP.HTM#LANGU", true}},
                     {{"Kel_CFG::ShowSettingsForm", false}});
}

TEST_F(MenuPages, OrganisationItems) {
  const char* base = "F1.HTM#PLAN";
  // No answers are scripted here, so chains run to their end: item 8 loads the list, shows the
  // header form and saves again. Item 2 runs nothing and is reported as not done.
  Check<Kel_UVT_ORGA>(
      Kel_UVT_ORGA::kPage,
      {
          {8, {"Kel_LDBO_ATL::Load", "Kel_KOPF::ShowForm", "Kel_LDBO_ATL::Save"}, "", base, true},
          {11, {}, "PLAN.HTM#START", base, true},
          {22, {"Kel_LDBO_ATL::Load", "Kel_FRM::RunDocumentPage"}, "", base, true},
          {23, {"Kel_LDBO_ATL::ChooseListFile"}, "", base, true},
          {24, {"Kel_LDBO_ATL::CopyListFile"}, "", base, true},
          {25, {"Kel_LDBO_ATL::EditList"}, "", base, true},
          {26, {"Kel_LDBO_ATL::NewListFile"}, "", base, true},
          {27, {"Kel_LDBO_ATL::DeleteListFile"}, "", base, true},
          {33, {"Kel_LDBO_ATL::ChooseEntry"}, "", base, true},
          {35, {"Kel_LDBO_ATL::ChooseAndLoadProgram"}, "", base, true},
          {36, {"Kel_LDBO_ATL::AddProgramEntry"}, "", base, true},
          {45, {"Kel_LDBO_USR::EditList"}, "", base, true},
          {2, {}, "", base, false},
      });
}

TEST_F(MenuPages, OrganisationTestFromThePlanStopsAtTheFirstFailingStep) {
  // The full chain of item 58 in its order. The other expectations are cut from this list, so a
  // change of the order has to be made only here.
  const std::vector<std::string> all = {"Kel_LDBO_ATL::ChooseListFile", "Kel_LDBO_ATL::ChooseEntry",
                                        "Kel_DAT::LoadCurrentProgram",  "Kel_DAF::NextDataName",
                                        "Kel_DAT::CreateResultFile",    "Kel_TST::StartTestRun"};
  // Without a result file the chain leaves out steps 3 and 4, counted from zero: no data name is
  // looked for and no file is created, and the test run follows directly on loading the program.
  const std::vector<std::string> noResults = {all[0], all[1], all[2], all[5]};
  // Gives the first n steps, with the failing step as the last of them because it is still called.
  // For example upTo(3) ends with LoadCurrentProgram. n must not exceed the six steps of the list.
  auto upTo = [&all](std::size_t n) {
    return std::vector<std::string>(all.begin(), all.begin() + n);
  };
  struct PlanCase {
    bool records;
    const char* failing;  // the step that answers false, "" for none
    std::vector<std::string> actions;
  };
  // The last row scripts a failing data name while results are off. That step is not reached in
  // this mode, so the answer has no effect and the test run still starts.
  const PlanCase cases[] = {
      {true, "", all},
      {false, "", noResults},
      {true, "Kel_LDBO_ATL::ChooseListFile", upTo(1)},
      {true, "Kel_LDBO_ATL::ChooseEntry", upTo(2)},
      {true, "Kel_DAT::LoadCurrentProgram", upTo(3)},
      // Results kept and no free data name: no test starts.
      {true, "Kel_DAF::NextDataName", upTo(4)},
      {true, "Kel_DAT::CreateResultFile", upTo(5)},
      {false, "Kel_DAF::NextDataName", noResults},
  };
  // The test mode belongs to the global tester, so its values are kept here and put back after the
  // loop for the tests that follow.
  const Kel_TMOD_VALUES before = g_Tst.TestMode().Values();
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(std::string(c.records ? "records, " : "no results, ") + c.failing);
    // Each case starts from the saved values, so it differs from them in one bit at most. With
    // flags 0x13 a records case gives 0x03 and a case without results keeps 0x13. The cast is
    // needed because the bit operations yield an int.
    Kel_TMOD_VALUES mode = before;
    // Output bit 4 switches the result file off.
    mode.outputFlags =
        static_cast<std::uint8_t>(c.records ? mode.outputFlags & ~0x10 : mode.outputFlags | 0x10);
    g_Tst.TestMode().SetValues(mode);
    g_App.Pages().Clear();
    std::map<std::string, bool> answers;
    // An empty text means that no step fails, and the answers then stay empty. An entry under the
    // empty name would match none of the steps listed above.
    if (*c.failing != '\0') {
      answers[c.failing] = false;
    }
    Check<Kel_UVT_ORGA>(Kel_UVT_ORGA::kPage, {{58, c.actions, "", "F1.HTM#PLAN", true}}, answers);
  }
  g_Tst.TestMode().SetValues(before);
}

TEST_F(MenuPages, HardwareItemsAndWhichOfThemDateTheData) {
  // Unlike the shared table this one carries a flag for the date stamp, which is why the test
  // sends the commands itself. In the table, items 22 to 36 stamp the data; 1 to 8 and 21 do not.
  struct DhwCase {
    std::int16_t item;
    const char* action;
    bool stamps;
  };
  const DhwCase cases[] = {
      {1, "Kel_DHW::ImportText", false},
      {2, "Kel_UVT::ShowDocument", false},
      {3, "Kel_DHW::LoadOwnFile", false},
      {4, "Kel_DHW::SaveToOwnFile", false},
      {5, "Kel_DHW::EditCalibration", false},
      {6, "Kel_DHW::LoadDefault", false},
      {7, "Kel_DHW::Save", false},
      {8, "Kel_KOPF::Edit", false},
      {21, "Kel_UVT_DHW::EditEntries", false},
      {22, "definitions EditInFrameWith(0, 1, 0)", true},
      {23, "calibrations EditInFrameWith(0, 0, 0)", true},
      {32, "definitions EditDefault(0)", true},
      {33, "calibrations EditDefault(0)", true},
      {35, "calibrations Edit(0, 130, 0)", true},
      {36, "modules EditDefault(0)", true},
  };
  // An empty case list runs no command but leaves a watched page in the frame, which the next line
  // looks up by its number.
  Check<Kel_UVT_DHW>(Kel_UVT_DHW::kPage, {});
  // The cast gives null both when no page is found and when the page is of another type, so the
  // assertion after it covers either case before the pointer is used.
  auto* page = dynamic_cast<Watched<Kel_UVT_DHW>*>(g_App.Pages().FindPage(Kel_UVT_DHW::kPage));
  ASSERT_NE(page, nullptr);
  for (const DhwCase& c : cases) {
    SCOPED_TRACE(c.item);
    g_Dhw.header.SetLineText("unstamped", 3);
    // The same page serves the whole loop, so its record is emptied here; otherwise the actions of
    // earlier items would be joined to those of the current one.
    page->actions.clear();
    const std::size_t boxes = w32::test::ShownMessageBoxes().size();
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_DHW::kPage, c.item));
    EXPECT_EQ(Joined(page->actions), c.action);
    EXPECT_EQ(w32::test::ShownMessageBoxes().size(), boxes);
    // A line without text gives a null pointer, from which no std::string may be built. It is read
    // as empty, which differs from the marker and so counts as stamped.
    const std::string line3 = g_Dhw.header.Line(3)->Text() ? g_Dhw.header.Line(3)->Text() : "";
    EXPECT_EQ(line3 != "unstamped", c.stamps) << line3;
  }
  // The watched page of the loop is removed first, so the remaining cases begin with a fresh page,
  // no recorded actions and the base help topic.
  g_App.Pages().Clear();
  Check<Kel_UVT_DHW>(Kel_UVT_DHW::kPage, {{11, {}, "DHW.HTM#START", "DHW.HTM#START", true},
                                          {9, {}, "", "DHW.HTM#START", false},
                                          {37, {}, "", "DHW.HTM#START", false}});
}

TEST_F(MenuPages, SerialLinkItems) {
  // Both settings forms are scripted to answer false, each under its full action text with the
  // argument: an answer for 210 says nothing about 190. The two rows still expect the items to be
  // done.
  const char* base = "SERANTO.HTM#START";
  // A settings form left without saving is no failed command.
  Check<Kel_UVT_COM>(
      Kel_UVT_COM::kPage,
      {
          {2, {"Kel_UVT::ShowDocument"}, "", base, true},
          {11, {}, "SERV.HTM#START", base, true},
          {36, {"Kel_COM::EditSettings(210)"}, "", base, true},
          {37, {"Kel_COM::EditSettings(190)"}, "", base, true},
          {51, {"Kel_UVT_COM::RunChannelPage"}, "", base, true},
          {52, {"Kel_UVT_COM::RunDataPage"}, "", base, true},
          {54, {"Kel_UVT_COM::RunControlPage"}, "", base, true},
          {55, {"Kel_UVT_COM::RunAnalogPage"}, "", base, true},
          {59, {"Kel_UVT_COM::RunTerminalPage"}, "", base, true},
          {53, {}, "", base, false},
          {56, {}, "", base, false},
          {1, {}, "", base, false},
      },
      {{"Kel_COM::EditSettings(210)", false}, {"Kel_COM::EditSettings(190)", false}});
}

TEST_F(MenuPages, EditionItems) {
  const char* base = "SERANTO.HTM#START";
  // The import and export items name this index topic, whereas opening the manual with item 11, or
  // an item that is not done, leaves the base topic.
  const char* index = "MANUAL.HTM#INDEX";
  Check<Kel_UVT_Z81>(
      Kel_UVT_Z81::kPage,
      {
          {3, {"Kel_UVT_Z81::ChooseDpoFile(0)", "Kel_UVT_Z81::ImportDpo"}, "", index, true},
          {4,
           {"Kel_KOPF::Edit", "Kel_UVT_Z81::ChooseDpoFile(1)", "Kel_UVT_Z81::ExportDpo"},
           "",
           index,
           true},
          {11, {}, "MANUAL.HTM#START", base, true},
          {23, {"Kel_UVT_Z81::ChooseDtoFile(0)", "Kel_UVT_Z81::ImportDto"}, "", index, true},
          {24,
           {"Kel_KOPF::Edit", "Kel_UVT_Z81::ChooseDtoFile(1)", "Kel_UVT_Z81::ExportDto"},
           "",
           index,
           true},
          {30, {"Kel_UVT_Z81::BuildProgram"}, "", "MANUAL.HTM#PROG_MAKE", true},
          {41, {"Kel_UVT_Z81::ModifyProgram"}, "", "MANUAL.HTM#PROG_MOD", true},
          {1, {}, "", base, false},
          {2, {}, "", base, false},
      });
  // A cancelled choice reads and writes nothing; a failed build is still carried out.
  g_App.Pages().Clear();
  // Answers are scripted for the choices here. Item 24 edits the header before it asks for the
  // file, so that action stays in the expected list, while ExportDto is missing after the
  // cancelled choice.
  Check<Kel_UVT_Z81>(Kel_UVT_Z81::kPage,
                     {
                         {3, {"Kel_UVT_Z81::ChooseDpoFile(0)"}, "", index, true},
                         {24, {"Kel_KOPF::Edit", "Kel_UVT_Z81::ChooseDtoFile(1)"}, "", index, true},
                         {30, {"Kel_UVT_Z81::BuildProgram"}, "", "MANUAL.HTM#PROG_MAKE", true},
                     },
                     {{"Kel_UVT_Z81::ChooseDpoFile(0)", false},
                      {"Kel_UVT_Z81::ChooseDtoFile(1)", false},
                      {"Kel_UVT_Z81::BuildProgram", false}});
}

}  // namespace

namespace {

// The block-file commands on a copy of the installation, the file choice scripted.
class HardwareFiles : public FrameTest {
 protected:
  // The order matters: the files are copied, the current directory is moved to the copy, and only
  // then is the default hardware data loaded. The page is the real class, not a watched one, so
  // commands do read and write files. Without options the copy takes the files directly in SYSDAT,
  // not its subfolders.
  void SetUp() override {
    FrameTest::SetUp();
    std::filesystem::copy(SERANTO_INSTALL_DIR "/SYSDAT", m_tmp.Path() / "SYSDAT");
    char before[1265];
    GetCurrentDirectoryA(sizeof before, before);
    m_before = before;
    ASSERT_TRUE(SetCurrentDirectoryA(TempFolder::WinOf(m_tmp.Path()).c_str()));
    ASSERT_TRUE(g_Dhw.LoadDefault());
    m_ui.labelled = {KEY_F2, 52};
    m_ui.panesMove = true;
    // The call returns the list interface used until now. It is kept for TearDown, because the
    // scripted one is a member and ends with the fixture.
    m_previous = Kel_SetListUI(&m_ui);
    ASSERT_TRUE(g_App.AddPage(new Kel_UVT_DHW(), Kel_UVT_DHW::kPage));
  }
  // The global state is put back before the members are destroyed: the list interface must no
  // longer point to m_ui, and the process must have left the temporary folder.
  void TearDown() override {
    Kel_SetListUI(m_previous);
    // The other tests find the hardware data on its default file again.
    g_Dhw.DefaultFile(&g_Dhw.File());
    SetCurrentDirectoryA(m_before.c_str());
    FrameTest::TearDown();
  }
  static std::string Line7() {
    // The line is read from the live hardware data, not from a file. A line without text has a
    // null pointer and is given as empty.
    const Kel_BLC_STR* line = g_Dhw.header.Line(Kel_UVT_DHW::kNameLine);
    return line->Text() ? line->Text() : "";
  }
  static void Command(std::int16_t item) {
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_DHW::kPage, item));
  }

  TempFolder m_tmp;
  std::string m_before;
  FakeListUI m_ui;
  Kel_ELO_UI* m_previous = nullptr;
};

TEST_F(HardwareFiles, SaveUnderANewNameAndLoadItBack) {
  // The first value of s serves as a marker for what is in memory. If it were 100, the test would
  // save 107, set 100 again and expect the load to bring back 107.
  const std::int16_t s0 = g_Dhw.s[0];
  // An abandoned choice loads nothing and names nothing.
  g_Dhw.header.SetLineText("before", Kel_UVT_DHW::kNameLine);
  g_Dhw.s[0] = static_cast<std::int16_t>(s0 + 7);
  // The exit key leaves the choice, so item 3 must change neither the name line nor the value:
  // both still hold what was set just before.
  m_ui.Script({KEY_EXIT});
  Command(3);
  EXPECT_EQ(Line7(), "before");
  EXPECT_EQ(g_Dhw.s[0], s0 + 7);

  // A new name: the block file is written under it, with the name in line 7.
  g_Dhw.File().SetNameText("NEWHW");
  m_ui.Script({KEY_F2});
  Command(4);
  EXPECT_EQ(Line7(), "NEWHW");
  const std::filesystem::path saved = m_tmp.Path() / "SYSDAT" / "NEWHW.DH1";
  ASSERT_TRUE(std::filesystem::exists(saved));
  // The name has to be in the bytes of the file, not only in memory, since the load further down
  // takes the name line from there.
  EXPECT_NE(TempFolder::ReadBytes(saved).find("NEWHW"), std::string::npos);

  // Loaded back from the choice, the file's own header gives line 7 again.
  g_Dhw.s[0] = s0;
  g_Dhw.header.SetLineText("other", Kel_UVT_DHW::kNameLine);
  g_Dhw.File().SetNameText("NEWHW");
  m_ui.Script({KEY_F2});
  Command(3);
  EXPECT_EQ(Line7(), "NEWHW");
  EXPECT_EQ(g_Dhw.s[0], s0 + 7);
}

}  // namespace

namespace {

// The field a form line gives, as a current form line ("" when it gives none).
std::string FieldOf(const std::string& line) {
  Kel_BLC_STR block(line.c_str());
  Kel_MSK form;
  // A line that is refused, or accepted without adding a field, gives an empty text. This check
  // also keeps Count() - 1 from going below zero.
  if (!form.ParseFormLine(&block) || form.Count() == 0) {
    return "";
  }
  auto* box = dynamic_cast<Kel_BOX*>(form.Peek(form.Count() - 1));
  Kel_BLC_STR out;
  if (box == nullptr || !box->WriteFormatLine(&out) || out.Text() == nullptr) {
    return "";
  }
  return out.Text();
}

TEST(TextFileRewrite, OlderFormLinesGiveTheSameFieldsAsCurrentLines) {
  const char* older[] = {
      "26 0 1 10 18 2 16 40 0 0 0 0 Format;;",        "26 3 15 4 8 5 6 6 0 0 -32768 32767 S3;;",
      "26 120 1 10 18 2 16 40 192 0 0 0 Wide;unit;",  "27 5 1 2 3 1 11 4 5 10 20 2 0 0 Looks;;",
      "28 7 1 12 2 3 10 20 2 0 0 1 2 3 4 5 Keys;mm;",
  };
  // Both the older line and its rewritten form go through the same parser and writer, so the
  // comparison is about the field they describe and not about spacing or column order. The
  // rewritten line must start with 29, and a second rewrite must change nothing.
  for (const char* line : older) {
    SCOPED_TRACE(line);
    const std::string rewritten = Kel_UVT_INFO::RewriteFormLines(line);
    EXPECT_EQ(rewritten.substr(0, 3), "29 ");
    EXPECT_EQ(FieldOf(rewritten), FieldOf(line));
    // A current line stays as it is.
    EXPECT_EQ(Kel_UVT_INFO::RewriteFormLines(rewritten), rewritten);
  }
}

TEST(TextFileRewrite, OtherLinesAndLineEndsStayAsTheyAre) {
  // Each text is paired with what must come back, and here the two are equal in every row. The
  // first row has a line starting with 25, which is not rewritten, and an empty line, which must
  // not be dropped.
  const struct {
    const char* text;
    const char* after;
  } cases[] = {
      {"Title\r\n\r\n25 1 Station;;\r\n", "Title\r\n\r\n25 1 Station;;\r\n"},
      // A first number of five characters is no older form line.
      {"00026 0 1 10 18 2 16 40 0 0 0 0 X;;\n", "00026 0 1 10 18 2 16 40 0 0 0 0 X;;\n"},
      // A text of the text table would come back resolved: the line is kept.
      {"26 0 1 10 18 2 16 40 0 0 0 0 #TXT1;;\r\n", "26 0 1 10 18 2 16 40 0 0 0 0 #TXT1;;\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Kel_UVT_INFO::RewriteFormLines(c.text), c.after);
  }
  // Line ends of both kinds are kept, and a last line without one is not lost.
  const std::string mixed = "A\n26 0 1 10 18 2 16 40 0 0 0 0 F;;\r\nlast";
  const std::string out = Kel_UVT_INFO::RewriteFormLines(mixed);
  EXPECT_EQ(out.substr(0, 2), "A\n");
  // Six characters are the two of the line end plus the four of the last word. The rewritten line
  // starts at offset 2, right after the letter A and its line feed.
  EXPECT_EQ(out.substr(out.size() - 6), "\r\nlast");
  EXPECT_EQ(out.substr(2, 3), "29 ");
}

}  // namespace
