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
    EXPECT_EQ(w32::test::ShownMessageBoxes().size(), boxes);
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

INSTANTIATE_TEST_SUITE_P(Languages, MenuPagePictures, ::testing::Values(0, 1));

}  // namespace
