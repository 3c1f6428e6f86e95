// The pages' documents and forms as the user sees them, in both languages:
// each run through the menu command path, a picture taken at its first wait, then ended.
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/temp_folder.h"
#include "edition/Kel_EDITION.h"
#include "edition/Kel_PAGE_COM.h"
#include "edition/Kel_PAGE_DHW.h"
#include "edition/Kel_PAGE_EDT.h"
#include "edition/Kel_PAGE_INFO.h"
#include "edition/Kel_PAGE_PRG.h"
#include "edition/Kel_PAGE_STAT.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "shell/Kel_WP_MODU.h"
#include "tests/shell/frame_fixture.h"

namespace {

// The picture taken at the next wait of the main pane after `g_skip` more, and every wait
// ended with Esc.
std::string g_picture;
int g_skip = 0;
std::vector<std::string> g_taken;

BOOL WINAPI PictureAtWait(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  Kel_WP_MODU& pane = g_Frame.MainPane();
  if (pane.Waiting() && (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) == 0) {
    if (!g_picture.empty() && g_skip-- <= 0) {
      w32::test::RunUntilIdle();
      if (w32::test::DumpWindowPng(g_Frame.MainWindow(), g_picture.c_str())) {
        g_taken.push_back(g_picture);
      }
      g_picture.clear();
    }
    PostMessageA(pane.Hwnd(), WMU_RESULT, static_cast<WPARAM>(KEY_EXIT), 0);
  }
  return GetMessageA(msg, hwnd, first, last);
}

class MenuPagePictures : public FrameTest, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
  void SetUp() override {
    FrameTest::SetUp();
    char before[1265];
    GetCurrentDirectoryA(sizeof before, before);
    m_before = before;
    SetCurrentDirectoryA(SERANTO_INSTALL_DIR);
    g_Doku.Setup(1);
    g_Doku.SetHost(g_Frame.DokuHost());
    g_Dhw.LoadDefault();
    Kel_WP_MODU::SetMessageSource(&PictureAtWait);
    g_taken.clear();
  }
  void TearDown() override {
    Kel_WP_MODU::SetMessageSource(nullptr);
    SetCurrentDirectoryA(m_before.c_str());
    FrameTest::TearDown();
  }
  void Picture(std::int16_t page, std::int16_t item, const std::string& name, int skip = 0) {
    g_skip = skip;
    g_picture = ::testing::TempDir() + name + (GetParam() == 0 ? "_de" : "_en") + ".png";
    const std::string path = g_picture;
    const std::size_t boxes = w32::test::ShownMessageBoxes().size();
    g_App.OnCommand(Kel_APP::EncodeCommandId(page, item));
    const auto shown = w32::test::ShownMessageBoxes();
    EXPECT_EQ(shown.size(), boxes) << path << ": " << (shown.empty() ? "" : shown.back().text);
    ASSERT_FALSE(g_taken.empty()) << path;
    EXPECT_EQ(g_taken.back(), path);
    g_picture.clear();
  }
  std::string m_before;
};

TEST_P(MenuPagePictures, DocumentsAndTheStationValuesForm) {
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_DHW(), Kel_UVT_DHW::kPage));
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_INFO(), Kel_UVT_INFO::kPage));
  Picture(Kel_UVT_DHW::kPage, 2, "hardware_document");
  Picture(Kel_UVT_DHW::kPage, 21, "station_values");
  Picture(Kel_UVT_INFO::kPage, 2, "about_document");
}

TEST_P(MenuPagePictures, SerialLinkAndEditionPages) {
  // The link's settings forms and the header forms are pages of the frame the edition
  // installs.
  EditionInstall();
  Kel_FILE demo;
  demo.SetPath(TempFolder::WinOf(std::filesystem::path(SERANTO_INSTALL_DIR) / "TestData" / "PROG" /
                                 "DEMO.DP1")
                   .c_str());
  ASSERT_TRUE(g_Dat.LoadProgramFile(&demo));
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_COM(), Kel_UVT_COM::kPage));
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_Z81(), Kel_UVT_Z81::kPage));
  Picture(Kel_UVT_COM::kPage, 2, "serial_link_document");
  Picture(Kel_UVT_COM::kPage, 36, "serial_link_settings");
  Picture(Kel_UVT_COM::kPage, 37, "serial_link_settings_short");
  Picture(Kel_UVT_Z81::kPage, 24, "exchange_header");
  // Item 41 shows the header, the texts and the settings before the points.
  Picture(Kel_UVT_Z81::kPage, 41, "program_points", 3);
  g_Dat.prg.program.Clear();
  g_Dat.prg.points.Clear();
}

// The program pages on the demo program: header, texts, a table and a document, and the
// extras page's list and frame edits.
TEST_P(MenuPagePictures, ProgramPages) {
  EditionInstall();
  g_Dat.prg.LinkLists(&g_Dhw);
  Kel_FILE file;
  file.SetPath("TestData\\PROG\\DEMO.DP1");
  ASSERT_TRUE(g_Dat.prg.LoadFile(&file));
  Kel_BLC_STR name("DEMO");
  g_Dat.names.SetProgramName(&name);
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_PRG(), Kel_UVT_PRG::kPage));
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_PRGex(), Kel_UVT_PRGex::kPage));
  Picture(Kel_UVT_PRG::kPage, 8, "program_header");
  Picture(Kel_UVT_PRG::kPage, 28, "program_texts");
  Picture(Kel_UVT_PRG::kPage, 33, "program_procedures");
  Picture(Kel_UVT_PRG::kPage, 13, "program_points_document");
  Picture(Kel_UVT_PRG::kPage, 18, "program_tables_document");
  Picture(Kel_UVT_PRGex::kPage, 15, "extras_steps_list");
  Picture(Kel_UVT_PRGex::kPage, 31, "extras_positions_frame");
  Picture(Kel_UVT_PRGex::kPage, 22, "extras_characteristics");
  Picture(Kel_UVT_PRGex::kPage, 23, "extras_characteristics_document");
  Picture(Kel_UVT_PRGex::kPage, 56, "extras_data_form");
  g_Dat.prg.points.DropAll();
  g_Dat.prg.program.Clear();
}

// The statistics pages on a copy of the demo series: the statistics document, a report, the
// display pages, a statistic table, a point list, the point dump and the data set as text.
TEST_P(MenuPagePictures, StatisticsPages) {
  TempFolder copy;
  for (const char* folder : {"SYSDAT", "TestData"}) {
    std::filesystem::copy(std::filesystem::path(SERANTO_INSTALL_DIR) / folder, copy.Path() / folder,
                          std::filesystem::copy_options::recursive);
  }
  ASSERT_TRUE(SetCurrentDirectoryA(TempFolder::WinOf(copy.Path()).c_str()));
  EditionInstall();
  ASSERT_TRUE(g_Dat.Init(&g_Dhw, nullptr));
  Kel_BLC_STR name("DEMO");
  g_Dat.names.SetProgramName(&name);
  ASSERT_TRUE(g_Dat.LoadCurrentProgram());
  g_Dat.names.SetDataName(&name);
  Kel_FILE results;
  ASSERT_TRUE(g_Dat.names.GetResultFile(&results));
  ASSERT_TRUE(g_Dat.LoadResults(&results));
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_STT(), Kel_UVT_STT::kPage));
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_STTex(), Kel_UVT_STTex::kPage));
  Picture(Kel_UVT_STT::kPage, 8, "statistics_header");
  Picture(Kel_UVT_STT::kPage, 35, "statistics_document");
  Picture(Kel_UVT_STT::kPage, 20, "statistics_report_0");
  Picture(Kel_UVT_STT::kPage, 42, "statistics_report_2_document");
  Picture(Kel_UVT_STT::kPage, 31, "statistics_display_pages");
  Picture(Kel_UVT_STTex::kPage, 22, "statistics_good_pieces");
  Picture(Kel_UVT_STTex::kPage, 36, "statistics_failed_points");
  Picture(Kel_UVT_STTex::kPage, 39, "statistics_point_dump");
  Picture(Kel_UVT_STTex::kPage, 9, "statistics_data_set_text");
  Picture(Kel_UVT_STTex::kPage, 30, "statistics_ask_test");
  Picture(Kel_UVT_STTex::kPage, 48, "statistics_run_log_records");
  g_Dat.log.Close();
  g_Dat.Reset();
  g_Dat.prg.points.DropAll();
  SetCurrentDirectoryA(m_before.c_str());
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuPagePictures, ::testing::Values(0, 1));

}  // namespace
