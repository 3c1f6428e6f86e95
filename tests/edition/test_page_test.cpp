// The test page driven through the frame's menu command path: for each item how the test data
// is made ready, what it runs with which form, the help it names and whether the frame reports
// it as not done; its settings forms and counters on the real form page; its forms as the user
// sees them in both languages.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/temp_folder.h"
#include "edition/Kel_EDITION.h"
#include "edition/Kel_PAGE_TST.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "shell/Kel_WP_MODU.h"
#include "tester/Kel_FRM_SEAM.h"
#include "tester/Kel_TST_Z81.h"
#include "testprog/Kel_FORM_PAGE.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "tests/edition/menu_page_check.h"
#include "tests/shell/frame_fixture.h"

namespace {

using page_check::Joined;
using WatchedTestPage = page_check::Watched<Kel_UVT_TST>;

// Results recorded or not: bit 4 of the output flags switches the result file off.
void RecordResults(bool on) {
  Kel_TMOD_VALUES v = g_Tst.TestMode().Values();
  v.outputFlags = static_cast<std::uint8_t>(on ? v.outputFlags & ~0x10 : v.outputFlags | 0x10);
  g_Tst.TestMode().SetValues(v);
}

struct ItemCase {
  std::int16_t item;
  std::vector<std::string> actions;
  const char* help;  // file#topic after the item
  bool handled;
};

constexpr const char* kHelp = "TEST.HTM#TEST_MODUL";
const char* const kProgram = "Kel_DAT::ChooseAndOpenProgram";
const char* const kRun = "Kel_TST::StartTestRun";
const char* const kConnect = "Kel_HW_Z81::Connect(1)";
const char* const kDefaults = "Kel_DHW::LoadDefault";
const char* const kDerived = "Kel_PRG::BuildDerived";
const char* const kWithoutStoring = "Kel_TST::RunWithoutStoring";
const char* const kCharacteristic = "Kel_TST::RunListMode(MESSEN.TXF, 10)";

std::string ModeForm(const char* file, int page) {
  return std::string("Kel_TMOD::Edit(") + file + ", " + std::to_string(page) + ")";
}

class TestPage : public page_check::MenuPageTest {
 protected:
  void TearDown() override {
    RecordResults(true);
    MenuPageTest::TearDown();
  }
  // Each call on a page of its own, answering as told.
  WatchedTestPage* Check(const std::vector<ItemCase>& cases,
                         const std::map<std::string, bool>& answers = {}) {
    g_App.Pages().Clear();
    std::vector<page_check::Case> full;
    for (const ItemCase& c : cases) {
      full.push_back({c.item, c.actions, "", c.help, c.handled});
    }
    return MenuPageTest::Check<Kel_UVT_TST>(Kel_UVT_TST::kPage, full, answers);
  }
};

TEST_F(TestPage, EveryItemWithResultsRecorded) {
  RecordResults(true);
  std::vector<ItemCase> cases = {
      {1, {}, kHelp, false},
      {2, {}, kHelp, false},
      {3, {kProgram, "Kel_DAT::OpenOrCreateResults", kRun}, kHelp, true},
      {31, {kProgram, "Kel_DAT::OpenOrCreateResults", kRun}, kHelp, true},
      {4, {"Kel_DAT::ChooseAndReadResults", kRun}, kHelp, true},
      {5, {"Kel_DAT::OpenResultLog(1)", kRun}, kHelp, true},
      {32, {"Kel_DAT::OpenResultLog(1)", kRun}, kHelp, true},
      {6, {ModeForm("TEST.TSY", 180)}, kHelp, true},
      {22, {ModeForm("TEST.TSY", 180)}, kHelp, true},
      {7, {ModeForm("TEST.TSY", 230)}, kHelp, true},
      {23, {ModeForm("TEST.TSY", 230)}, kHelp, true},
      {21, {"Kel_CTR_DNO::EditAndSave file number(TEST.TXF, 70)"}, kHelp, true},
      {24, {ModeForm("PAL.TSY", 60)}, "PLAN.HTM#MASK", true},
      {25, {ModeForm("PAL.TSY", 130)}, "PLAN.HTM#SETT", true},
      {26, {ModeForm("SQL0.TSY", 130)}, kHelp, true},
      {29, {"Kel_CTR_DNO::EditAndSave export(TEST.TXF, 100)"}, kHelp, true},
      {33, {"Kel_DAT::OpenProgramFile(0)", kConnect, kCharacteristic}, kHelp, true},
      {34, {kProgram, kConnect, "Kel_TST::RunLabPage(3)"}, kHelp, true},
      {35, {kCharacteristic}, kHelp, true},
      {36, {kConnect, kDefaults, kDerived, kWithoutStoring}, kHelp, true},
      {37, {kDefaults, kDerived, kWithoutStoring}, kHelp, true},
      {38, {kWithoutStoring}, kHelp, true},
      {39, {kConnect, kDefaults, kDerived, "Kel_FRM::ShowMessage(Message.TXT, 70)"}, kHelp, true},
      {50, {kConnect, kProgram}, kHelp, true},
      {51, {"Kel_TST::RunSingleMP(SERV.TSY, 30)"}, kHelp, true},
      {52, {"Kel_TST::RunBlockMode(SERV.TSY, 100)"}, kHelp, true},
      {53, {"Kel_DAT::ChooseAndReadResults"}, kHelp, true},
      {54, {"Kel_TST::RunSingleMP(SERV.TSY, 160)"}, kHelp, true},
  };
  for (int item = 10; item <= 19; ++item) {
    cases.push_back(
        {static_cast<std::int16_t>(item), {ModeForm("Tmod.TXF", (item - 10) * 50)}, kHelp, true});
  }
  for (int item = 40; item <= 49; ++item) {
    cases.push_back({static_cast<std::int16_t>(item),
                     {"Kel_TST::RunLabPage(" + std::to_string(item - 40) + ")"},
                     kHelp,
                     true});
  }
  for (int item = 60; item <= 69; ++item) {
    cases.push_back({static_cast<std::int16_t>(item),
                     {ModeForm("TM.TXF", (item - 60) * 50 + 10)},
                     kHelp,
                     true});
  }
  for (std::int16_t item : {0, 8, 9, 20, 27, 28, 30, 55, 59, 70, 127}) {
    cases.push_back({item, {}, kHelp, false});
  }
  Check(cases);
}

TEST_F(TestPage, WithoutResultsTheFullTestOnlyNeedsAProgram) {
  RecordResults(false);
  Check({
      {3, {kProgram, kRun}, kHelp, true},
      {31, {kProgram, kRun}, kHelp, true},
      {5, {kProgram, kRun}, kHelp, true},
      {32, {kProgram, kRun}, kHelp, true},
      {4, {"Kel_DAT::ChooseAndReadResults", kRun}, kHelp, true},
  });
}

TEST_F(TestPage, AFailedPreparationStartsNoTest) {
  RecordResults(true);
  struct FailCase {
    const char* failing;
    ItemCase run;
  } cases[] = {
      {kProgram, {3, {kProgram}, kHelp, false}},
      // The result file could not be created.
      {"Kel_DAT::OpenOrCreateResults",
       {3, {kProgram, "Kel_DAT::OpenOrCreateResults"}, kHelp, false}},
      {"Kel_DAT::ChooseAndReadResults", {4, {"Kel_DAT::ChooseAndReadResults"}, kHelp, false}},
      {"Kel_DAT::OpenResultLog(1)", {32, {"Kel_DAT::OpenResultLog(1)"}, kHelp, false}},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.failing);
    Check({c.run}, {{c.failing, false}});
  }
}

TEST_F(TestPage, WhichFailuresTheItemsReport) {
  struct FailCase {
    std::string failing;
    ItemCase run;
  } cases[] = {
      // The characteristic page runs on the program that is loaded.
      {"Kel_DAT::OpenProgramFile(0)",
       {33, {"Kel_DAT::OpenProgramFile(0)", kConnect, kCharacteristic}, kHelp, true}},
      {kProgram, {34, {kProgram, kConnect, "Kel_TST::RunLabPage(3)"}, kHelp, true}},
      {kProgram, {50, {kConnect, kProgram}, kHelp, false}},
      {"Kel_DAT::ChooseAndReadResults", {53, {"Kel_DAT::ChooseAndReadResults"}, kHelp, true}},
      // No program there and the choice cancelled.
      {kWithoutStoring, {38, {kWithoutStoring}, kHelp, false}},
      {kWithoutStoring, {37, {kDefaults, kDerived, kWithoutStoring}, kHelp, true}},
      {"Kel_FRM::ShowMessage(Message.TXT, 70)",
       {39,
        {kConnect, kDefaults, kDerived, "Kel_FRM::ShowMessage(Message.TXT, 70)"},
        kHelp,
        false}},
      // A settings form that could not be shown or saved.
      {ModeForm("TEST.TSY", 180), {6, {ModeForm("TEST.TSY", 180)}, kHelp, false}},
      {ModeForm("TM.TXF", 10), {60, {ModeForm("TM.TXF", 10)}, kHelp, true}},
      {"Kel_CTR_DNO::EditAndSave file number(TEST.TXF, 70)",
       {21, {"Kel_CTR_DNO::EditAndSave file number(TEST.TXF, 70)"}, kHelp, false}},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.failing);
    Check({c.run}, {{c.failing, false}});
  }
}

TEST_F(TestPage, HelpNamedByAnItemLastsForThatItemAndF1AnswersThePageDefault) {
  // Item 24 names its own help; the next item goes back to the page's.
  WatchedTestPage* page = Check({{24, {ModeForm("PAL.TSY", 60)}, "PLAN.HTM#MASK", true},
                                 {26, {ModeForm("SQL0.TSY", 130)}, kHelp, true}});
  std::string file = "x";
  std::string topic = "y";
  ASSERT_TRUE(page->GetHelp(&file, &topic));
  EXPECT_EQ(file + "#" + topic, kHelp);
}

}  // namespace

namespace {

using page_check::g_atWait;
using page_check::g_keyAtWait;

// The real page on a copy of the system data, its forms on the edition's form page.
class TestPageForms : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    std::filesystem::copy(SERANTO_INSTALL_DIR "/SYSDAT", m_tmp.Path() / "SYSDAT");
    // The settings files are written into the test's own system data.
    m_sysData = SysData()->Text();
    SysData()->SetText(TempFolder::WinOf(m_tmp.Path() / "SYSDAT").c_str());
    char before[1265];
    GetCurrentDirectoryA(sizeof before, before);
    m_before = before;
    ASSERT_TRUE(SetCurrentDirectoryA(TempFolder::WinOf(m_tmp.Path()).c_str()));
    EditionInstall();
    m_waits = std::make_unique<page_check::AnsweredWaits>();
    ASSERT_TRUE(g_Tst.TestMode().Load());
    ASSERT_TRUE(g_App.AddPage(new Kel_UVT_TST(), Kel_UVT_TST::kPage));
  }
  void TearDown() override {
    m_waits.reset();
    Kel_SetFrameSeam(nullptr);
    Kel_SetFormPage(nullptr);
    g_Tst.TestMode().SetValues(Kel_TMOD_VALUES{});
    g_Dat.names.Counter().ResetAll();
    SysData()->SetText(m_sysData.c_str());
    SetCurrentDirectoryA(m_before.c_str());
    FrameTest::TearDown();
  }
  static Kel_BLC_STR* SysData() {
    return g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_INSTALL, Kel_CFG_SYS::ENTRY_SYS_DATA);
  }
  std::string Stored(const char* name) const {
    return TempFolder::ReadBytes(m_tmp.Path() / "SYSDAT" / name);
  }
  // The item through the menu; the number of boxes it showed.
  std::size_t Command(std::int16_t item) {
    const std::size_t boxes = w32::test::ShownMessageBoxes().size();
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_TST::kPage, item));
    return w32::test::ShownMessageBoxes().size() - boxes;
  }
  // The value typed into the field with the id on the form the page shows.
  static void Type(std::int16_t id, std::int32_t value) {
    Kel_MSK* form = g_Frame.CurrentForm();
    ASSERT_NE(form, nullptr);
    for (std::int32_t i = 0; i < form->Count(); ++i) {
      auto* box = dynamic_cast<Kel_BOX0*>(form->At(i));
      if (box != nullptr && box->GetFieldId() == id) {
        ASSERT_TRUE(box->SetInt(value));
        return;
      }
    }
    ADD_FAILURE() << "no field " << id;
  }

  TempFolder m_tmp;
  std::string m_before;
  std::string m_sysData;
  std::unique_ptr<page_check::AnsweredWaits> m_waits;
};

TEST_F(TestPageForms, ASettingsFormSavesOnlyWhenConfirmed) {
  struct FormCase {
    std::int16_t item;
    std::int16_t id;  // the field typed into
    std::int16_t key;
    bool saved;
  } cases[] = {
      {6, 1, KEY_EXIT, false},
      {7, 21, KEY_EXIT, false},
      {6, 1, KEY_F2, true},
      {23, 21, KEY_ENTER, true},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << " key " << c.key);
    const std::string before = Stored("BMOD.DTS");
    const Kel_TMOD_VALUES values = g_Tst.TestMode().Values();
    int waits = 0;
    g_atWait = [&c, &waits] {
      ++waits;
      Type(c.id, 7);
    };
    g_keyAtWait = c.key;
    // A cancelled form is no failed command: no message 51.
    EXPECT_EQ(Command(c.item), 0u);
    EXPECT_EQ(waits, 1);
    const Kel_TMOD_VALUES after = g_Tst.TestMode().Values();
    if (c.saved) {
      EXPECT_NE(Stored("BMOD.DTS"), before);
      EXPECT_EQ(c.id == 1 ? after.holdFlags : after.pageAfterGood, 7);
      Kel_TMOD reread;
      ASSERT_TRUE(reread.Load());
      EXPECT_EQ(reread.Values(), after);
    } else {
      EXPECT_EQ(Stored("BMOD.DTS"), before);
      EXPECT_EQ(after, values);
    }
  }
}

TEST_F(TestPageForms, TheFileNumberCounterSavesOnlyWhenConfirmed) {
  const std::string before = Stored("DATEI.DNO");
  g_atWait = [] { Type(10, 4711); };
  g_keyAtWait = KEY_EXIT;
  EXPECT_EQ(Command(21), 0u);
  EXPECT_EQ(Stored("DATEI.DNO"), before);
  EXPECT_NE(g_Dat.names.Counter().Get(), 4711);
  g_keyAtWait = KEY_F2;
  EXPECT_EQ(Command(21), 0u);
  EXPECT_EQ(Stored("DATEI.DNO").substr(0, 5), "4711 ");
}

// With no program loaded and none to be had, the run that stores nothing does not start: item
// 38 reports it, the items that first reset the station do not.
TEST_F(TestPageForms, ARunWithoutStoringAndNoProgramIsReportedOnlyByItem38) {
  // Cases before in the same process may have left a program's points and the program's own
  // choose windows (a whole start-up) behind.
  g_Dat.prg.points.DropAll();
  Kel_SetDatUi(nullptr);
  EXPECT_EQ(Command(38), 1u);
  EXPECT_EQ(Command(37), 0u);
}

// A run that cannot start says so in the installation's words: the full test and the run
// that stores nothing, with a program chosen that holds no testable point.
TEST_F(TestPageForms, ARunWithoutTestablePointsShowsTheNoProgramMessage) {
  struct Host : Kel_TST_RUN_HOST {
    bool EnsureProgramLoaded() override { return true; }
  } host;
  Kel_TST run;
  run.SetRunHost(&host);
  const std::function<void()> starts[] = {[&run] { EXPECT_TRUE(run.RunWithoutStoring()); },
                                          [&run] { EXPECT_EQ(run.StartTestRun(), ST_NO_PROGRAM); }};
  for (const auto& start : starts) {
    const std::size_t before = w32::test::ShownMessageBoxes().size();
    start();
    const auto boxes = w32::test::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text, "No program with testable measuring points is loaded.");
  }
  run.SetRunHost(nullptr);
}

TEST(TestPageRuns, LaboratoryPagesAreTenPagesOfTheirFormFile) {
  struct RecordingRun : Kel_TST {
    void RunSingleMP(const char* file, std::int16_t page) override {
      opened = std::string(file) + " " + std::to_string(page);
    }
    std::string opened;
  } run;
  const struct {
    std::int16_t n;
    const char* opened;
  } cases[] = {{0, "LAB.TXF 10"}, {3, "LAB.TXF 160"}, {5, "LAB.TXF 260"}, {9, "LAB.TXF 460"}};
  for (const auto& c : cases) {
    run.RunLabPage(c.n);
    EXPECT_EQ(run.opened, c.opened) << c.n;
  }
}

// Without a program, a run that stores nothing asks the station for one; a refusal is the
// answer the test page gives on.
TEST(TestPageRuns, ARunWithoutStoringTellsAProgramChoiceRefused) {
  struct Host : Kel_TST_RUN_HOST {
    bool EnsureProgramLoaded() override {
      ++asked;
      return chosen;
    }
    bool chosen = false;
    int asked = 0;
  } host;
  Kel_TST run;
  run.SetRunHost(&host);
  EXPECT_FALSE(run.RunWithoutStoring());
  EXPECT_EQ(host.asked, 1);
  run.SetRunHost(nullptr);
}

}  // namespace

namespace {

// The forms the page opens as the user sees them, in both languages.
class TestPageFormPictures : public TestPageForms, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
};

TEST_P(TestPageFormPictures, SettingsFormsAndTheFileNumberCounter) {
  const struct {
    std::int16_t item;
    const char* name;
  } cases[] = {
      {6, "test_mode_start"},        {7, "test_mode_output"},  {21, "file_number_counter"},
      {12, "test_mode_free_values"}, {24, "test_plan_mask"},   {25, "test_plan_settings"},
      {26, "test_mode_database"},    {60, "service_mode_run"}, {61, "service_mode_display"}};
  for (const auto& c : cases) {
    const std::string path =
        ::testing::TempDir() + c.name + (GetParam() == 0 ? "_de" : "_en") + ".png";
    bool taken = false;
    g_atWait = [&] {
      w32::test::RunUntilIdle();
      taken = taken || w32::test::DumpWindowPng(g_Frame.MainWindow(), path.c_str());
    };
    EXPECT_EQ(Command(c.item), 0u);
    EXPECT_TRUE(taken) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TestPageFormPictures, ::testing::Values(0, 1));

}  // namespace

namespace {

// The run-mode pages the test page opens, each on the demo program with its form: shown in
// both languages and left again with F10.
class TestPageRunModePictures : public TestPageFormPictures {
 protected:
  void SetUp() override {
    TestPageFormPictures::SetUp();
    Kel_FILE demo;
    demo.SetPath(TempFolder::WinOf(std::filesystem::path(SERANTO_INSTALL_DIR) / "TestData" /
                                   "PROG" / "DEMO.DP1")
                     .c_str());
    ASSERT_TRUE(g_Dat.LoadProgramFile(&demo));
    ASSERT_GT(g_Dat.prg.points.Count(), 0);
    g_Dat.prg.points.Select(0);
  }
  void TearDown() override {
    g_Dat.Reset();
    g_Dat.prg.points.Clear();
    TestPageFormPictures::TearDown();
  }
  static bool HasField(Kel_MSK* form, std::int16_t id) {
    for (std::int32_t i = 0; form != nullptr && i < form->Count(); ++i) {
      auto* box = dynamic_cast<Kel_BOX0*>(form->At(i));
      if (box != nullptr && box->GetFieldId() == id) {
        return true;
      }
    }
    return false;
  }
};

TEST_P(TestPageRunModePictures, EachRunModePageShowsItsFormAndIsLeft) {
  struct PageCase {
    std::int16_t item;
    const char* name;
    std::vector<std::int16_t> fields;  // ids the page's form must hold
  };
  // The point's number, name, state and first value; the characteristic page's number field.
  const std::vector<std::int16_t> point = {12, 17, 31, 330};
  std::vector<PageCase> cases = {
      {35, "characteristic_page", {99, 12, 17, 91, 20, 1}},
      {51, "single_point", point},
      {52, "block_run", {}},
      {54, "single_point_short", point},
  };
  for (std::int16_t n = 0; n <= 9; ++n) {
    cases.push_back({static_cast<std::int16_t>(40 + n), "laboratory", point});
  }
  for (const PageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item);
    const std::string path = ::testing::TempDir() + c.name +
                             (c.item >= 40 && c.item <= 49 ? std::to_string(c.item - 40) : "") +
                             (GetParam() == 0 ? "_de" : "_en") + ".png";
    int waits = 0;
    bool taken = false;
    std::vector<std::int16_t> missing = c.fields;
    g_atWait = [&] {
      if (waits++ > 0) {
        return;
      }
      w32::test::RunUntilIdle();
      taken = w32::test::DumpWindowPng(g_Frame.MainWindow(), path.c_str());
      std::erase_if(missing, [](std::int16_t id) { return HasField(g_Frame.CurrentForm(), id); });
    };
    g_keyAtWait = KEY_EXIT;
    // No box: the page was there, not the fallback form or a failed command.
    EXPECT_EQ(Command(c.item), 0u);
    EXPECT_GE(waits, 1);
    EXPECT_TRUE(taken) << path;
    EXPECT_TRUE(missing.empty()) << "first missing field " << (missing.empty() ? 0 : missing[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TestPageRunModePictures, ::testing::Values(0, 1));

}  // namespace
