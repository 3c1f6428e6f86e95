// The program's start on a copy of the demo installation: the boxes each failing start shows,
// in order, and its exit code; the home table named on the command line; what a good start
// leaves (menu bar, title, home page, the registered pages).
#include "edition/Kel_EDITION.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_CFG.h"
#include "base/temp_folder.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"
#include "tester/Kel_FRM_SEAM.h"
#include "w32/kernel_layer.h"
#include "w32/user_test.h"

namespace fs = std::filesystem;

namespace {

const std::string kCancelled = "INITIALIZE|Programm abgebrochen! / Program cancelled!";

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::test::Reset();
    fs::copy(SERANTO_INSTALL_DIR, m_tmp.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    char before[1265];
    GetCurrentDirectoryA(sizeof before, before);
    m_before = before;
    ASSERT_TRUE(SetCurrentDirectoryA(TempFolder::WinOf(m_tmp.Path()).c_str()));
    CommandLine({"seranto"});
  }
  void TearDown() override {
    g_Frame.Close();
    w32::test::RunUntilIdle();
    SetCurrentDirectoryA(m_before.c_str());
    w32::test::Reset();
  }
  static void CommandLine(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) {
      argv.push_back(a.data());
    }
    w32::kernel::SetCommandLine(static_cast<int>(argv.size()), argv.data());
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : w32::test::ShownMessageBoxes()) {
      out.push_back(b.caption + "|" + b.text);
    }
    return out;
  }
  TempFolder m_tmp;
  std::string m_before;
};

TEST_F(StartUp, FailingStartsShowTheirBoxesAndEndWithAnErrorCode) {
  struct Case {
    const char* what;
    std::vector<const char*> remove;
    const char* shortened;  // a file cut to nine lines
    std::vector<std::string> boxes;
  };
  const std::string noHome =
      "Men\xfc"
      "datei|Die Men\xfc"
      "datei kann nicht gelesen werden:\n";
  const Case cases[] = {
      {"no SYS.CFG",
       {"SYSDAT/SYS.CFG"},
       nullptr,
       {"Error|SYSConfig file not found! / SYSConfig Datei nicht gefunden!", kCancelled}},
      {"no home table", {"TXT/DE/HOME.TCL", "TXT/EN/HOME.TCL"}, nullptr, {noHome, kCancelled}},
      {"home table of nine lines", {}, "TXT/DE/HOME.TCL", {noHome, kCancelled}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const char* name : c.remove) {
      fs::remove(m_tmp.Path() / name);
    }
    if (c.shortened) {
      TempFolder::WriteBytes(m_tmp.Path() / c.shortened,
                             "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
    }
    EXPECT_EQ(WinMain(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT), 1);
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      // The path of the menu file follows the message text.
      EXPECT_EQ(boxes[i].substr(0, c.boxes[i].size()), c.boxes[i]);
    }
    if (c.boxes[0] == noHome) {
      EXPECT_NE(boxes[0].find("HOME.TCL"), std::string::npos) << boxes[0];
    }
    EXPECT_EQ(g_App.Pages().Count(), 0);
  }
}

TEST_F(StartUp, AGoodStartShowsTheHomePageUnderTheMenuBar) {
  EditionInstall();
  ASSERT_TRUE(g_App.Init(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT));
  EXPECT_TRUE(Boxes().empty());
  HWND main = g_Frame.MainWindow();
  EXPECT_TRUE(IsZoomed(main));
  EXPECT_EQ(GetMenu(main), g_Frame.MainMenu());
  EXPECT_NE(g_Frame.MainMenu(), nullptr);
  EXPECT_EQ(w32::test::WindowText(main), "Demo station - Hauptmen\xfc");
  EXPECT_TRUE(g_Frame.InHomeState());
  ASSERT_NE(g_Frame.HomeForm(), nullptr);
  std::vector<int> pages;
  for (int i = 0; i < g_App.Pages().Count(); ++i) {
    pages.push_back(g_App.Pages().NumberAt(i));
  }
  EXPECT_EQ(pages, std::vector<int>(std::begin(kPageNumbers), std::end(kPageNumbers)));
  // Every class of the program is registered: a window of each can be made.
  for (const char* cls : {"KORVAT_SZ_WIN", "KORVAT_NAV_WIN", "KORVAT_WP_WIN", "KORVAT_WP_CL_WIN",
                          "KORVAT_WP_FT_WIN", "KORVAT_WP_RMU_WIN", "KORVAT_DOKU_WIN"}) {
    HWND child = CreateWindowExA(0, cls, "", WS_CHILD, 0, 0, 1, 1, main, nullptr, nullptr, nullptr);
    EXPECT_NE(child, nullptr) << cls;
    DestroyWindow(child);
  }
  // A menu command of a page that does not run items yet ends in message 51, and the home
  // page comes back; the close command ends the loop with 0.
  PostMessageA(main, WM_COMMAND, 0x4581, 0);
  PostMessageA(main, WM_COMMAND, 0x4500, 0);
  EXPECT_EQ(g_App.RunMessageLoop(), 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Men\xfc|Der Men\xfc"
                                               "befehl konnte nicht ausgef\xfchrt werden."}));
}

TEST_F(StartUp, TheTesterLinksProgressReachesTheStatusLine) {
  EditionInstall();
  ASSERT_TRUE(g_App.Init(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT));
  g_Frame.DefineCommandStatusFields();
  Kel_GetFrameSeam()->SetStatusNumber(3, 12, 4, 'R');
  ASSERT_NE(g_Frame.StatusPane()->Fields().Field(3)->Text(), nullptr);
  EXPECT_EQ(*g_Frame.StatusPane()->Fields().Field(3)->Text(), "  12R");
}

TEST_F(StartUp, TheCommandLineNamesTheHomeTable) {
  std::string demo = TempFolder::ReadBytes(m_tmp.Path() / "TXT/DE/HOME.TCL");
  const std::string sub = "11;1;0;Hauptmen\xfc";
  demo.replace(demo.find(sub), sub.size(), "11;1;0;Demo");
  TempFolder::WriteBytes(m_tmp.Path() / "TXT/DE/DEMO.TCL", demo);
  struct Case {
    std::vector<std::string> args;
    const char* subtitle;
  };
  const Case cases[] = {
      {{"seranto", "DEMO"}, "Demo"},
      {{"seranto", "sub\\DEMO.XYZ"}, "Demo"},
      {{"seranto", "D"}, "Hauptmen\xfc"},
      {{"seranto", "NOSUCH"}, "Hauptmen\xfc"},
  };
  for (const Case& c : cases) {
    w32::test::Reset();
    CommandLine(c.args);
    EditionInstall();
    ASSERT_TRUE(g_App.Init(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT)) << c.args[1];
    EXPECT_EQ(g_Frame.Subtitle(), c.subtitle) << c.args[1];
    g_Frame.Close();
    w32::test::RunUntilIdle();
    g_App.Pages().Clear();
  }
}

}  // namespace

namespace {

// The main window's messages that tell the start-up's steps, as its procedure gets them.
std::vector<std::string> g_log;

LRESULT CALLBACK LoggingMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      g_log.push_back("create");
      break;
    case WM_SIZE:
      g_log.push_back(wParam == SIZE_MAXIMIZED ? "size maximised" : "size");
      break;
    case WM_SETTEXT:
      g_log.push_back(std::string("title ") + reinterpret_cast<const char*>(lParam));
      break;
    case WM_COMMAND: {
      char text[32];
      std::snprintf(text, sizeof text, "command %04x", static_cast<unsigned>(LOWORD(wParam)));
      g_log.push_back(text);
      break;
    }
    case WM_SYSCOMMAND:
      g_log.push_back("close");
      break;
    case WM_DESTROY:
      g_log.push_back("destroy");
      break;
    default:
      break;
  }
  return MainWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(StartUp, TheStartUpSequenceAsTheMainWindowSeesIt) {
  struct Case {
    const char* flags;  // the flag word of the home table
    std::vector<std::string> log;
    std::vector<std::string> boxes;
  };
  const std::string subtitle = "title Hauptmen\xfc";
  const std::string title = "title Demo station - Hauptmen\xfc";
  // The window is maximised, the menu file read gives the subtitle as the first title, the
  // home page puts the menu bar on (which sizes the client area) with the full title, and
  // the initialisation shows the menu once more. A command takes the menu bar off and puts
  // it back with the home page.
  const std::vector<std::string> start = {
      "create", "size maximised", subtitle,   title, "size maximised",
      title,    "size maximised", "init done"};
  auto then = [&](std::vector<std::string> rest) {
    std::vector<std::string> log = start;
    log.insert(log.end(), rest.begin(), rest.end());
    return log;
  };
  const Case cases[] = {
      {"4", then({"command 4500", "close", "destroy"}), {}},
      // Bit 0: the start command runs once the loop has started, before what came after.
      {"5",
       then({"command 4581", "size maximised", title, "size maximised", "command 4500", "close",
             "destroy"}),
       {"Men\xfc|Der Men\xfc"
        "befehl konnte nicht ausgef\xfchrt werden."}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    std::string home = TempFolder::ReadBytes(m_tmp.Path() / "TXT/DE/HOME.TCL");
    home.replace(home.find("10;11;1;4"), 9, std::string("10;11;1;") + c.flags);
    TempFolder::WriteBytes(m_tmp.Path() / "TXT/DE/HOME.TCL", home);
    // The class is there before the frame registers it, with a procedure that logs first.
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &LoggingMainProc;
    wc.lpszClassName = "KORVAT_MAIN_WIN";
    ASSERT_TRUE(RegisterClassExA(&wc));
    g_log.clear();
    EditionInstall();
    ASSERT_TRUE(g_App.Init(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT));
    g_log.push_back("init done");
    PostMessageA(g_Frame.MainWindow(), WM_COMMAND, 0x4500, 0);
    EXPECT_EQ(g_App.RunMessageLoop(), 0);
    EXPECT_EQ(g_log, c.log) << "flags " << c.flags;
    EXPECT_EQ(Boxes(), c.boxes) << "flags " << c.flags;
  }
}

}  // namespace
