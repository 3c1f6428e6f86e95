// The application and its main frame on the headless back end, started on the demo
// installation: the main window, the screen template, the home table, and menu pages whose
// items a test scripts.
#ifndef SERANTO_TESTS_SHELL_FRAME_FIXTURE_H
#define SERANTO_TESTS_SHELL_FRAME_FIXTURE_H

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_CFG.h"
#include "base/Kel_DC.h"
#include "base/Kel_FILE.h"
#include "base/Kel_MSG.h"
#include "model/install_cfg.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "w32/user_test.h"

// A menu page whose items do what the test says; true (done) unless told otherwise.
class ScriptedPage : public Kel_UVT {
 public:
  bool Execute(std::int16_t item) override {
    Kel_UVT::Execute(item);
    items.push_back(item);
    return run ? run(item) : true;
  }
  std::function<bool(std::int16_t)> run;
  std::vector<std::int16_t> items;
};

// Help requests as the help viewer would get them.
class RecordingHelp : public Kel_HLP_SINK {
 public:
  void ShowReference(const char* reference) override { shown.push_back(reference); }
  void Open(const char* file, const char* topic) override {
    shown.push_back(std::string(file) + "#" + topic);
  }
  std::vector<std::string> shown;
};

// Where a key script of FrameTest::QueueKeys types its text (over the whole field's text).
inline constexpr UINT kTypeHere = 0;

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::test::Reset();
    w32::test::SetScreenSize(1280, 1024);
    ASSERT_TRUE(StartOnInstallation(Language()));
    ASSERT_TRUE(g_Frame.CreateMainWindow(nullptr, SW_SHOW));
    m_fonts = std::make_unique<Kel_FONTS>();
    m_template.SetFonts(m_fonts.get());
    m_template.SetPalette(&m_palette);
    ASSERT_TRUE(m_template.MakeScreenFonts(80, 60, 300, 200));
    Kel_WP::SetTemplate(&m_template);
    g_Frame.TakeTemplate();
    g_App.SetHelp(&m_help);
    g_App.ClearEntries();
  }
  void TearDown() override {
    g_App.SetHelp(nullptr);
    g_App.SetShutdown(nullptr);
    g_App.SetStartUp(nullptr);
    Kel_APP::SetMessageSource(nullptr);
    g_App.Pages().Clear();
    g_App.ClearEntries();
    g_Frame.Close();
    w32::test::RunUntilIdle();
    // The frame outlives this test's template: it goes back to the report writer's surface.
    Kel_WP::SetTemplate(&g_Doku.OwnScreen());
    g_Frame.TakeTemplate();
    Kel_WP::SetTemplate(nullptr);
    Kel_SetMessageSink(nullptr);
    g_Cfg.startFlags = 0;
    w32::test::Reset();
  }
  virtual int Language() const { return 1; }

  // Reads the home table of the installation as start-up does.
  bool LoadHome() {
    Kel_FILE file;
    file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
    file.SetPath("HOME.TCL");
    return g_Frame.ParseMenuFile(&file);
  }

  ScriptedPage* AddPage(std::int16_t number) {
    auto* page = new ScriptedPage();
    EXPECT_TRUE(g_App.AddPage(page, number));
    return page;
  }

  // Queues the keys for the next page; kTypeHere stands for the typed text.
  static void QueueKeys(const std::vector<UINT>& keys, const char* typed) {
    for (UINT k : keys) {
      if (k != kTypeHere) {
        w32::test::KeyDown(k);
        continue;
      }
      w32::test::KeyDown(VK_HOME);
      for (int i = 0; i < 12; ++i) {
        w32::test::KeyDown(VK_DELETE);
      }
      w32::test::TypeText(typed);
    }
  }

  // The captions and texts of the boxes shown so far, "caption|text".
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : w32::test::ShownMessageBoxes()) {
      out.push_back(b.caption + "|" + b.text);
    }
    return out;
  }

  static bool CloseBoxGreyed() {
    const UINT state =
        GetMenuState(GetSystemMenu(g_Frame.MainWindow(), FALSE), SC_CLOSE, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & MF_GRAYED) != 0;
  }

  std::unique_ptr<Kel_FONTS> m_fonts;
  Kel_Farben m_palette;
  Kel_DC m_template;
  RecordingHelp m_help;
};

#endif
