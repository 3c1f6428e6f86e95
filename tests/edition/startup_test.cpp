// The program's start on a copy of the demo installation: the boxes each failing start shows,
// in order, and its exit code; the home table named on the command line; what a good start
// leaves (menu bar, title, home page, the registered pages).
#include "edition/Kel_EDITION.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_BLC_View.h"
#include "base/Kel_CFG.h"
#include "base/temp_folder.h"
#include "edition/Kel_PAGE_DHW.h"
#include "edition/Kel_PAGE_INFO.h"
#include "measure/Kel_DHW.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "model/Kel_ORGA.h"
#include "demo_start.h"
#include "pdf_text.h"
#include "results/Kel_DAT.h"
#include "results/Kel_DAT_CHOICE.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_UVT.h"
#include "tester/Kel_TST_Z81.h"
#include "shell/Kel_WP_EDIT.h"
#include "shell/Kel_WP_MSK.h"
#include "shell/Kel_WP_RMU.h"
#include "tester/Kel_FRM_SEAM.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_TST_Z81.h"
#include "testprog/Kel_FORM_PAGE.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZO_MS.h"
#include "w32/kernel_layer.h"
#include "w32/user_test.h"

namespace fs = std::filesystem;

namespace {

const std::string kCancelled = "INITIALIZE|Programm abgebrochen! / Program cancelled!";

class StartUp : public DemoStart {
 protected:
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : w32::test::ShownMessageBoxes()) {
      out.push_back(b.caption + "|" + b.text);
    }
    return out;
  }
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
  // The test mode is the stored one: a settings form saves what it shows.
  Kel_TMOD stored;
  ASSERT_TRUE(stored.Load());
  EXPECT_EQ(g_Tst.TestMode().Values(), stored.Values());
  EXPECT_NE(stored.Values(), Kel_TMOD_VALUES{});
  // The organisation's lists are named in the organisation folder.
  EXPECT_EQ(Kel_BLC_String(g_Orga.Articles().File().Name()), "PLAN");
  EXPECT_EQ(Kel_BLC_String(g_Orga.Users().File().Name()), "USR");
  EXPECT_NE(Kel_BLC_String(g_Orga.Users().File().Folder()).find("ORGA"), std::string::npos);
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

// The class is there before the frame registers it, with a procedure that logs first; the
// log starts empty and the edition is installed.
bool StartLogging() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &LoggingMainProc;
  wc.lpszClassName = "KORVAT_MAIN_WIN";
  if (!RegisterClassExA(&wc)) {
    return false;
  }
  g_log.clear();
  EditionInstall();
  return true;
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
    ASSERT_TRUE(StartLogging());
    ASSERT_TRUE(g_App.Init(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT));
    g_log.push_back("init done");
    PostMessageA(g_Frame.MainWindow(), WM_COMMAND, 0x4500, 0);
    EXPECT_EQ(g_App.RunMessageLoop(), 0);
    EXPECT_EQ(g_log, c.log) << "flags " << c.flags;
    EXPECT_EQ(Boxes(), c.boxes) << "flags " << c.flags;
  }
}

void LogStep(const char* step) {
  g_log.push_back(std::string("step ") + step);
}

// Window messages, the start-up's steps and the boxes shown, in one log.
TEST_F(StartUp, StepsInTheirOrderAndThePortClosedAfterTheLoop) {
  const std::string subtitle = "title Hauptmen\xfc";
  const std::string title = "title Demo station - Hauptmen\xfc";
  const std::vector<std::string> pages(11, "step page");
  struct Case {
    const char* what;
    const char* removed;
    std::vector<std::string> log;
  };
  std::vector<std::string> good = {"create",
                                   "size maximised",
                                   "step configuration",
                                   "step home table",
                                   subtitle,
                                   "step report writer",
                                   "step test data",
                                   "step organisation",
                                   "step serial link",
                                   "step test run",
                                   "step text tables",
                                   "step home page",
                                   title,
                                   "size maximised"};
  good.insert(good.end(), pages.begin(), pages.end());
  for (const char* rest : {"title Demo station - Hauptmen\xfc", "size maximised", "loop",
                           "command 4500", "close", "destroy", "step close port"}) {
    good.push_back(rest);
  }
  const Case cases[] = {
      {"good start", nullptr, good},
      {"no SYS.CFG",
       "SYSDAT/SYS.CFG",
       {"create", "size maximised", "step configuration",
        "box Error|SYSConfig file not found! / SYSConfig Datei nicht gefunden!",
        "box " + kCancelled}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    g_App.Pages().Clear();
    if (c.removed != nullptr) {
      fs::remove(m_tmp.Path() / c.removed);
    }
    ASSERT_TRUE(StartLogging());
    SetEditionLog(&LogStep);
    const bool started = g_App.Init(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
    if (started) {
      g_log.push_back("loop");
      PostMessageA(g_Frame.MainWindow(), WM_COMMAND, 0x4500, 0);
      EXPECT_EQ(g_App.RunMessageLoop(), 0);
    } else {
      for (const std::string& box : Boxes()) {
        g_log.push_back("box " + box);
      }
    }
    SetEditionLog(nullptr);
    EXPECT_EQ(started, c.removed == nullptr);
    EXPECT_EQ(g_log, c.log);
    if (started) {
      EXPECT_TRUE(Boxes().empty());
      // The test data and the test run share one set of test-mode settings.
      EXPECT_EQ(g_Dat.testMode, &g_Tmod);
      EXPECT_EQ(&g_Tst.TestMode(), &g_Tmod);
      const Kel_UVT* const expected[] = {g_PageInfo,  g_PageCfg,  g_PageDhw,   g_PagePrg,
                                         g_PagePrgEx, g_PageStt,  g_PageSttEx, g_PageCom,
                                         g_PageTst,   g_PageOrga, g_PageZ81};
      const std::vector<int> numbers = {11, 51, 80, 20, 21, 30, 31, 61, 12, 43, 19};
      ASSERT_EQ(g_App.Pages().Count(), 11);
      for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(g_App.Pages().NumberAt(i), numbers[i]) << i;
        EXPECT_EQ(g_App.Pages().FindPage(static_cast<std::int16_t>(numbers[i])), expected[i]) << i;
      }
    } else {
      EXPECT_EQ(g_App.Pages().Count(), 0);
    }
  }
  g_App.Pages().Clear();
}

}  // namespace

namespace {

// What the start-up connects: the report writer and its host, the form printer, the field
// check, the status sink, the form page and the status line's popup display.
class Wiring : public StartUp {
 protected:
  void SetUp() override {
    StartUp::SetUp();
    EditionInstall();
    ASSERT_TRUE(g_App.Init(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT));
  }
  void TearDown() override {
    StartUp::TearDown();
    g_App.Pages().Clear();
  }
  static int Height(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r.bottom - r.top;
  }
};

TEST_F(Wiring, TheReportWritersScreenIsThePanesTemplateAndSizesTheStatusLine) {
  EXPECT_EQ(g_Doku.ActiveScreen(), &g_Doku.OwnScreen());
  EXPECT_EQ(Kel_WP::Template(), &g_Doku.OwnScreen());
  EXPECT_NE(g_Doku.DocumentList(), nullptr);
  EXPECT_TRUE(g_Doku.ScreenOutput());
  ASSERT_GT(g_Doku.OwnScreen().LineHeight(), 0);
  EXPECT_EQ(g_Frame.MainPane().Surface().LineHeight(), g_Doku.OwnScreen().LineHeight());
  const int statusHeight = g_Doku.OwnScreen().LineHeight() * 11 / 10;
  EXPECT_EQ(g_Doku.StatusLineHeight(), statusHeight);
  g_Frame.DefineCommandStatusFields();
  RECT client{};
  GetClientRect(g_Frame.MainWindow(), &client);
  EXPECT_EQ(Height(g_Frame.StatusPane()->Hwnd()), statusHeight);
  EXPECT_EQ(Height(g_Frame.MainPane().Hwnd()), client.bottom - statusHeight);
}

// A menu page that writes its document from inside its item, as a document page does.
class DocumentPage : public Kel_UVT {
 public:
  bool Execute(std::int16_t) override {
    g_Doku.WriteCurrentDocument();
    return true;
  }
  void WriteDocument() override {
    ++written;
    Kel_UVT::WriteDocument();
  }
  int written = 0;
};

TEST_F(Wiring, TheReportWriterAsksTheFrameForThePageTheRunningDocumentAndTheHeading) {
  Kel_DOKU_HOST* host = g_Frame.DokuHost();
  EXPECT_EQ(host->MainPaneWindow(), g_Frame.MainPane().Hwnd());
  Kel_BLC_STR heading(64);
  host->Heading(&heading);
  ASSERT_NE(heading.Text(), nullptr);
  EXPECT_EQ(std::string(heading.Text()) + " - " + g_Frame.Subtitle(), g_Frame.TitleText());
  // No command runs: there is no document to write.
  host->WriteCurrentDocument();
  auto* page = new DocumentPage();
  ASSERT_TRUE(g_App.AddPage(page, 77));
  EXPECT_TRUE(g_App.RunMenuItem(77, 1, nullptr));
  EXPECT_EQ(page->written, 1);
  // The plain document names itself in the page headers.
  EXPECT_EQ(std::string(g_Doku.HeaderText().Text()), "Demodokument");
}

TEST_F(Wiring, F11PrintsTheFormOnTheReportWritersPrinter) {
  TempFolder pdfs;
  setenv("SERANTO_W32_PDF_DIR", pdfs.Path().c_str(), 1);
  g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)->SetText("SERANTO PDF");
  struct Case {
    int answer;
    std::size_t files;
  };
  const Case cases[] = {{IDNO, 0}, {IDYES, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    w32::test::ScriptMessageBoxes({{c.answer, nullptr}});
    SendMessageA(g_Frame.MainPane().Body()->Hwnd(), WM_KEYDOWN, VK_F11, 0);
    EXPECT_FALSE(g_Doku.Printing());
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(pdfs.Path())) {
      files.push_back(e.path());
    }
    ASSERT_EQ(files.size(), c.files);
    if (c.files != 0) {
      const std::vector<std::string> pages = testing_pdf::PagesOf(files[0]);
      ASSERT_EQ(pages.size(), 1u);
      EXPECT_NE(pages[0].find("Demo station"), std::string::npos) << pages[0];
    }
  }
  unsetenv("SERANTO_W32_PDF_DIR");
}

TEST_F(Wiring, TypedTextIsCheckedByTheTestProgramsRows) {
  const Kel_WP_EDIT::TextCheck check = Kel_WP_EDIT::SetTextCheck(nullptr);
  Kel_WP_EDIT::SetTextCheck(check);
  EXPECT_EQ(check, &Kel_PZE::AcceptsFieldText);
}

TEST_F(Wiring, AWorkerThreadsResultReachesTheStatusLineThroughTheInterfaceThread) {
  Kel_STATUS_SINK* sink = Kel_SetStatusSink(nullptr);
  Kel_SetStatusSink(sink);
  ASSERT_NE(sink, nullptr);
  g_Frame.DefineRunStatusFields();
  std::thread worker([sink] {
    Kel_BLC_STR text("IO;Good piece");
    sink->SetStatusColors(5, 12, 3);
    sink->SetStatusString(5, &text);
  });
  worker.join();
  Kel_ELE_SZ* field = g_Frame.StatusPane()->Fields().Field(5);
  ASSERT_NE(field, nullptr);
  // Queued until the interface thread pumps.
  EXPECT_EQ(field->Text(), nullptr);
  w32::test::RunUntilIdle();
  ASSERT_NE(field->Text(), nullptr);
  EXPECT_EQ(*field->Text(), "IO;Good piece");
  EXPECT_EQ(field->Background(), 12);
  EXPECT_EQ(field->TextColor(), 3);
}

TEST_F(Wiring, RecordsEditThemselvesInAFormPageOfTheMainPane) {
  Kel_FORM_PAGE* page = Kel_GetFormPage();
  ASSERT_NE(page, nullptr);
  struct Case {
    std::vector<std::int16_t> codes;  // the results the page gets, in order
    std::int16_t ended;
    bool confirmed;
  };
  // Codes without a key of the bar do not end the wait; Enter and Esc always do.
  const Case cases[] = {
      {{KEY_ENTER}, KEY_ENTER, true},
      {{KEY_EXIT}, KEY_EXIT, false},
      {{7, 33, KEY_ENTER}, KEY_ENTER, true},
  };
  for (bool confirm : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "confirm " << confirm << " ends " << c.ended);
      Kel_MSK* form = page->Show("SYS.TSY", 98);
      ASSERT_NE(form, nullptr);
      ASSERT_NE(g_Frame.MainPane().Body(), nullptr);
      EXPECT_EQ(g_Frame.MainPane().Body()->Content(), form);
      EXPECT_FALSE(g_Frame.MainPaneBusy());
      for (std::int16_t code : c.codes) {
        PostMessageA(g_Frame.MainPane().Hwnd(), WMU_RESULT, static_cast<WPARAM>(code), 0);
      }
      if (confirm) {
        EXPECT_EQ(page->Confirm(), c.confirmed);
      } else {
        EXPECT_EQ(page->Run(), c.ended);
      }
      EXPECT_FALSE(g_Frame.MainPaneBusy());
      page->End();
      EXPECT_EQ(g_Frame.MainPane().Body(), nullptr);
    }
  }
  // Without a page nothing waits.
  EXPECT_EQ(page->WaitForCode(), KEY_EXIT);
}

TEST_F(Wiring, AClickOnAStatusFieldShowsItsWholeTextInThePopupDisplay) {
  g_Frame.DefineCommandStatusFields();
  g_Frame.SetStatusText(4, "Title;Lead line;value");
  Kel_WP_SZ* status = g_Frame.StatusPane();
  const int x = (23 - 1) * status->Surface().CellWidth() + 2;
  struct Case {
    const char* what;
    UINT msg;
    bool shown;
  };
  // The test data takes right and double clicks; a left press toggles the display.
  const Case cases[] = {
      {"right click", WM_RBUTTONDOWN, false},
      {"double click", WM_LBUTTONDBLCLK, false},
      {"left press", WM_LBUTTONDOWN, true},
      {"right click while shown", WM_RBUTTONDOWN, true},
      {"left press again", WM_LBUTTONDOWN, false},
      {"and once more", WM_LBUTTONDOWN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessageA(status->Hwnd(), c.msg, 0, MAKELPARAM(x, 3));
    EXPECT_EQ(g_Frame.Popup().Shown(), c.shown);
  }
  ASSERT_NE(g_Frame.Popup().Display(), nullptr);
  EXPECT_STREQ(g_Frame.Popup().Display()->LastTitle(), "Title");
  EXPECT_TRUE(IsWindowVisible(g_Frame.Popup().Display()->Hwnd()));
  // The page under the display ends: the display goes with it, and comes back on a click.
  g_Frame.ClearPage();
  EXPECT_EQ(g_Frame.Popup().Display(), nullptr);
  EXPECT_FALSE(g_Frame.Popup().Shown());
  SendMessageA(status->Hwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(x, 3));
  EXPECT_TRUE(g_Frame.Popup().Shown());
  ASSERT_NE(g_Frame.Popup().Display(), nullptr);
  EXPECT_NE(g_Frame.Popup().Display()->Hwnd(), nullptr);
}

}  // namespace

namespace {

TEST_F(Wiring, WithoutAMainPaneWindowTheMainFormIsDrawnOnTheMainWindowAndItsField2Starts) {
  HWND main = g_Frame.MainWindow();
  Kel_MSK& form = g_App.MainForm();
  ASSERT_TRUE(form.Load("SYS.TSY", 100));
  // The home page's field 2 is a caption, which takes no clicks: a value field 2 over it.
  auto* start = new Kel_BOX();
  start->SetNumber(2);
  start->Format().column = 10;
  start->Format().row = 20;
  start->Format().valueWidth = 8;
  form.Append(start);
  g_Frame.MainPane().DestroyWindow();
  // The form is what the main window shows now.
  InvalidateRect(main, nullptr, TRUE);
  w32::test::RunUntilIdle();
  const char* png = getenv("SERANTO_MAIN_FORM_PNG");
  ASSERT_TRUE(w32::test::DumpWindowPng(main, png ? png : (m_tmp.Path() / "main.png").c_str()));
  const Kel_DC& screen = g_Doku.OwnScreen();
  const int cell = screen.CellWidth();
  const int line = screen.LineHeight();
  struct Case {
    const char* what;
    int column;
    int row;
    std::size_t boxes;  // the start command's page does not run items: message 51
  };
  const Case cases[] = {
      {"beside every field", 120, 60, 0},
      {"on field 2", 12, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessageA(main, WM_LBUTTONDOWN, 0,
                 MAKELPARAM((c.column - 1) * cell + cell / 2, (c.row - 1) * line + line / 2));
    w32::test::RunUntilIdle();
    EXPECT_EQ(Boxes().size(), c.boxes);
  }
  // The command emptied it.
  EXPECT_EQ(form.Count(), 0);
}

TEST_F(Wiring, TheTestDataChoosesInTheProgramsOwnWindows) {
  EXPECT_NE(dynamic_cast<Kel_DAT_CHOICE*>(Kel_GetDatUi()), nullptr);
  // A choice left with Esc chooses nothing and leaves the data name.
  const std::string before = Kel_BLC_String(g_Dat.names.DataName());
  Kel_FILE file;
  g_Dat.names.GetResultFile(&file);
  w32::test::KeyDown(VK_ESCAPE);
  EXPECT_FALSE(Kel_GetDatUi()->ChooseResultFile(&file, true));
  EXPECT_EQ(Kel_BLC_String(g_Dat.names.DataName()), before);
  w32::test::RunUntilIdle();
}

}  // namespace

namespace {

// What the start-up connects between the hardware data, the configuration and the test data.
class StartUpData : public Wiring {
 protected:
  void SetUp() override {
    Wiring::SetUp();
    std::copy(std::begin(g_Dhw.s), std::end(g_Dhw.s), std::begin(m_s));
    std::copy(std::begin(g_Dhw.f), std::end(g_Dhw.f), std::begin(m_f));
    m_program.Assign(&g_Dat.names.ProgramName());
  }
  // The cases after this one start without a program.
  void TearDown() override {
    std::copy(std::begin(m_s), std::end(m_s), std::begin(g_Dhw.s));
    std::copy(std::begin(m_f), std::end(m_f), std::begin(g_Dhw.f));
    g_Hw.SetServiceMode(0);
    g_Dat.prg.points.DropAll();
    g_Dat.prg.program.Clear();
    g_Dat.names.SetProgramName(&m_program);
    Wiring::TearDown();
  }
  static std::string HeaderLine(int i) {
    Kel_BLC_STR line;
    EXPECT_TRUE(g_Cfg.HeaderLine(i, &line));
    return line.Text() != nullptr ? line.Text() : "";
  }

  // The station values as the start loaded them, for the cases after this one.
  std::int16_t m_s[Kel_DHW::kValues] = {};
  std::uint8_t m_f[2] = {};
  Kel_BLC_STR m_program;
};

// The demo's header lines 0 and 1 are "#s" and "#S".
TEST_F(StartUpData, HeaderLinesShowTheHardwareDataAsItStandsNow) {
  const std::string heading = Kel_BLC_String(g_Dhw.heading);
  ASSERT_NE(g_Dhw.header.Line(2), nullptr);
  const std::string line2 = Kel_BLC_String(*g_Dhw.header.Line(2));
  ASSERT_FALSE(heading.empty());
  ASSERT_FALSE(line2.empty());
  EXPECT_EQ(HeaderLine(0), heading);
  EXPECT_EQ(HeaderLine(1), line2);
  // Hardware data loaded later: the lines show the new texts.
  g_Dhw.heading.SetText("Other station");
  g_Dhw.header.SetLineText("Other line", 2);
  EXPECT_EQ(HeaderLine(0), "Other station");
  EXPECT_EQ(HeaderLine(1), "Other line");
  g_Dhw.heading.SetText(heading.c_str());
  g_Dhw.header.SetLineText(line2.c_str(), 2);
}

TEST_F(StartUpData, ThePointsRunFlagsFollowTheHardwaresServiceMode) {
  Kel_BLC_STR name("DEMO");
  g_Dat.names.SetProgramName(&name);
  ASSERT_TRUE(g_Dat.LoadCurrentProgram());
  g_Dhw.s[0] = 0;
  g_Dhw.s[6] = 1;
  g_Dhw.f[0] = 0x41;
  g_Dhw.f[1] = 0x42;
  struct Case {
    std::uint8_t service;
    std::uint8_t runFlags;
  };
  const Case cases[] = {{0, 0x51}, {1, 0x52}, {0, 0x51}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "service mode " << int(c.service));
    g_Hw.SetServiceMode(c.service);
    ASSERT_TRUE(g_Dat.prg.BuildDerived());
    ASSERT_NE(g_Dat.prg.points.PointAt(1), nullptr);
    EXPECT_EQ(g_Dat.prg.points.PointAt(1)->runFlags, c.runFlags);
  }
}

// Form 160 of the about document with two fields only the test data knows.
TEST_F(StartUp, TheAboutDocumentShowsTheTestDataFieldsTheConfigurationDoesNotKnow) {
  for (const char* language : {"DE", "EN"}) {
    const fs::path path = m_tmp.Path() / "TXT" / language / "CFG.TSY";
    std::string text = TempFolder::ReadBytes(path);
    const std::string last = "Arbeitsordner;;\r\n";
    const std::string lastEn = "Working folder;;\r\n";
    std::size_t at = text.find(last);
    std::size_t size = last.size();
    if (at == std::string::npos) {
      at = text.find(lastEn);
      size = lastEn.size();
    }
    ASSERT_NE(at, std::string::npos) << language;
    // The two empty lines after the form become its fields.
    ASSERT_EQ(text.substr(at + size, 4), "\r\n\r\n");
    text.replace(at + size, 4,
                 "26 3 1 231 20 4 16 40 0 0 0 0 Station;;\r\n"
                 "26 4 1 220 20 5 16 40 0 0 0 0 Program;;\r\n");
    TempFolder::WriteBytes(path, text);
  }
  EditionInstall();
  ASSERT_TRUE(g_App.Init(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT));
  g_Doku.ClearList(1);
  ASSERT_TRUE(Kel_UVT_INFO::WriteAboutDocument());
  std::map<int, std::string> values;
  Kel_MSK* list = g_Doku.DocumentList();
  ASSERT_NE(list, nullptr);
  for (std::int32_t i = 0; i < list->Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(list->At(i));
    Kel_BLC_STR value(128);
    if (box != nullptr && box->GetFieldId() != 0 && box->FormatValue(&value)) {
      values[box->GetFieldId()] = Kel_BLC_String(value);
    }
  }
  EXPECT_EQ(values[231].find(Kel_BLC_String(g_Dhw.heading)), 0u) << values[231];
  EXPECT_FALSE(Kel_BLC_String(g_Dat.names.ProgramName()).empty());
  EXPECT_EQ(values[220].find(Kel_BLC_String(g_Dat.names.ProgramName())), 0u) << values[220];
  // The configuration's own fields stay its own.
  EXPECT_EQ(values.count(105), 1u);
  g_App.Pages().Clear();
}

}  // namespace

namespace {

// The page as it waits: its key bar's text and labels, and a picture, then Esc.
struct WaitingPage {
  std::string text;
  std::vector<std::string> labels;
  std::string png;
};
WaitingPage g_waiting;

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_APP) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  w32::test::RunUntilIdle();
  if (const Kel_WP_RMU* bar = g_Frame.MainPane().KeyBar()) {
    g_waiting.text = bar->BarText();
    for (int slot = 0; slot <= 9; ++slot) {
      if (const Kel_WP_FT* button = bar->Button(slot)) {
        g_waiting.labels.push_back(std::to_string(slot) + " " + button->Label());
      }
    }
  }
  w32::test::DumpWindowPng(g_Frame.MainWindow(), g_waiting.png.c_str());
  PostMessageA(g_Frame.MainPane().Hwnd(), WMU_RESULT, KEY_EXIT, 0);
  return 0;
}

// The hardware-data page's station values: a mask page with the default key bar.
TEST_F(Wiring, AMaskPageTakesTheDefaultKeyBarInEitherLanguage) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &ProbeProc;
  wc.lpszClassName = "StartUpProbe";
  RegisterClassExA(&wc);
  HWND probe =
      CreateWindowExA(0, "StartUpProbe", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  struct Case {
    int language;
    const char* text;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0, "Eingabe", {"0 Ende", "2 OK"}},
      {1, "Entry", {"0 End", "2 OK"}},
  };
  const char* dir = getenv("SERANTO_STATION_VALUES_PNG_DIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    g_Cfg.Usr().SetNumber(Kel_CFG_USR::NUM_TEXT_LANGUAGE, c.language);
    g_waiting = {};
    g_waiting.png = ((dir != nullptr ? fs::path(dir) : m_tmp.Path()) /
                     ("station_values_" + std::to_string(c.language) + ".png"))
                        .string();
    PostMessageA(probe, WM_APP, 0, 0);
    EXPECT_TRUE(g_App.RunMenuItem(Kel_UVT_DHW::kPage, 21, nullptr));
    EXPECT_EQ(g_waiting.text, c.text);
    EXPECT_EQ(g_waiting.labels, c.labels);
    EXPECT_TRUE(fs::exists(g_waiting.png));
  }
  g_Cfg.Usr().SetNumber(Kel_CFG_USR::NUM_TEXT_LANGUAGE, 0);
  DestroyWindow(probe);
}

}  // namespace
