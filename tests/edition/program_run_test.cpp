// The program as its user runs it: WinMain on a copy of the demo installation with COM1 on
// the simulated tester over a pseudo terminal, driven through its menus by steps that run
// whenever its queue is empty (in the main loop and in every page's wait).
#include <windows.h>
#include <stdlib.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "base/temp_folder.h"
#include "demo_start.h"
#include "base/Kel_BLC_View.h"
#include "edition/Kel_EDITION.h"
#include "edition/Kel_PAGE_STAT.h"
#include "edition/Kel_PAGE_TST.h"
#include "results/Kel_DAT.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_MODU.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_TST_Z81.h"
#include "tester/Kel_WP_COM.h"
#include "tests/pdf_text.h"
#include "tests/results/run_log_stamps.h"
#include "tools/tester-sim/tester.h"
#include "w32/kernel_layer.h"
#include "w32/user_test.h"

namespace fs = std::filesystem;

namespace {

// A driver step: true when it queued something for the program to take.
using Step = std::function<bool()>;

std::vector<Step> g_steps;
std::size_t g_next = 0;

// A step that waits on a running test acts again every few hundred milliseconds, as an
// operator would: keys any faster would fill the queue that the page wait empties at one
// message every 20 ms.
bool g_polling = false;
DWORD g_lastPoll = 0;
constexpr DWORD kPollMs = 250;

BOOL WINAPI DrivenGetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  while (g_next < g_steps.size()) {
    if (HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0) {
      break;
    }
    if (g_polling) {
      // Nothing need come to end a wait (the run's timer goes with its page): the driver
      // sleeps until its next poll instead of blocking.
      const DWORD since = GetTickCount() - g_lastPoll;
      if (since < kPollMs) {
        Sleep(std::min<DWORD>(kPollMs - since, 20));
        continue;
      }
      g_lastPoll = GetTickCount();
    }
    if (g_steps[g_next++]()) {
      break;
    }
  }
  return GetMessageA(msg, hwnd, first, last);
}

Step Command(std::int16_t page, std::int16_t item) {
  return [page, item] {
    return PostMessageA(g_Frame.MainWindow(), WM_COMMAND, Kel_APP::EncodeCommandId(page, item),
                        0) != FALSE;
  };
}

Step Key(UINT vk) {
  return [vk] {
    w32::test::PressKey(vk);
    return true;
  };
}

Step Check(std::function<void()> check) {
  return [check] {
    check();
    return false;
  };
}

// The close command of the main menu.
const Step kClose = [] {
  return PostMessageA(g_Frame.MainWindow(), WM_COMMAND, 0x4500, 0) != FALSE;
};

class ProgramRun : public DemoStart {
 protected:
  void SetUp() override {
    DemoStart::SetUp();
    // The simulator with the demo installation's script, as the run script starts it.
    std::string error;
    auto script =
        testersim::ParseScript(TempFolder::ReadBytes(m_tmp.Path() / "TESTER" / "DEMO.SIM"), &error);
    ASSERT_TRUE(script.has_value()) << error;
    const fs::path link = m_tmp.Path() / "COM1";
    auto wire = testersim::ServePty(link.string(), &error);
    ASSERT_TRUE(wire) << error;
    setenv("SERANTO_W32_COM1", link.c_str(), 1);
    m_tester = std::make_unique<testersim::Tester>(*script, std::move(wire));
  }
  void TearDown() override {
    Kel_WP_MODU::SetMessageSource(nullptr);
    g_steps.clear();
    g_next = 0;
    g_polling = false;
    m_tester.reset();
    unsetenv("SERANTO_W32_COM1");
    DemoStart::TearDown();
    g_App.Pages().Clear();
  }
  // The program from its entry to its end with the steps; its exit code.
  int Run(std::vector<Step> steps) {
    g_steps = std::move(steps);
    g_next = 0;
    Kel_WP_MODU::SetMessageSource(&DrivenGetMessage);
    return WinMain(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
  }
  bool SawBytes() const {
    for (const testersim::Entry& e : m_tester->Transcript()) {
      if (e.direction == testersim::Entry::kIn) {
        return true;
      }
    }
    return false;
  }

  std::unique_ptr<testersim::Tester> m_tester;
};

TEST_F(ProgramRun, StartsOpensTheChannelPageOverTheSimulatedTesterAndEndsCleanly) {
  bool home = false;
  int pages = 0;
  std::string pane;
  bool portDuringPage = false;
  bool talked = false;
  bool homeAgain = false;
  const int code = Run({
      Check([&] {
        home = g_Frame.InHomeState() && GetMenu(g_Frame.MainWindow()) == g_Frame.MainMenu();
        pages = g_App.Pages().Count();
      }),
      // The serial-link page's channel list brings the link up on COM1.
      Command(61, 51),
      Check([&] {
        Kel_WP_CL* body = g_Frame.MainPane().Body();
        pane = body != nullptr ? typeid(*body).name() : "";
        portDuringPage = g_Com.HasPort();
        talked = SawBytes();
      }),
      Key(VK_F10),
      Check([&] { homeAgain = g_Frame.InHomeState(); }),
      kClose,
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(g_next, g_steps.size()) << "every step ran";
  EXPECT_TRUE(home);
  EXPECT_EQ(pages, 11);
  EXPECT_EQ(pane, typeid(Kel_WP_KAN).name());
  EXPECT_TRUE(portDuringPage);
  EXPECT_TRUE(talked) << "the simulator heard the program on COM1";
  EXPECT_TRUE(homeAgain);
  EXPECT_FALSE(g_Com.HasPort()) << "the port is closed when the program ends";
  EXPECT_TRUE(w32::test::ShownMessageBoxes().empty());
  // The simulator stops with the test: its thread ends and its line goes away.
  m_tester.reset();
  EXPECT_FALSE(fs::exists(m_tmp.Path() / "COM1"));
}

// A step that stays until `done` holds, acting once more at each poll. Past `limitMs` it
// gives up and the next step runs.
Step Until(std::function<bool()> done, std::function<void()> act, DWORD limitMs = 30000) {
  auto deadline = std::make_shared<DWORD>(0);
  return [=] {
    if (*deadline == 0) {
      *deadline = GetTickCount() + limitMs;
    }
    if (done() || GetTickCount() > *deadline) {
      g_polling = false;
      return false;
    }
    g_polling = true;
    --g_next;
    act();
    return true;
  };
}

// The statistics pages, as they are numbered in the menu.
constexpr std::int16_t kStatistics = Kel_UVT_STT::kPage;

// A document page's print key, then the print form's (the document goes to the printer), then
// the page is left.
const std::vector<Step> kPrintShownDocument = {Key(VK_F2), Key(VK_F2), Key(VK_F10)};

// What the writers put down at the time they write: the dates and times in the text files,
// the creation and last-piece stamps of the result file.
std::string WithoutTimes(std::string text) {
  text =
      std::regex_replace(text, std::regex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}([0-9]{2})?"), "DD.MM.YY");
  text = std::regex_replace(text, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"), "hh:mm:ss");
  return std::regex_replace(text, std::regex("\r\n02 03 [0-9]+ [0-9]+ "),
                            "\r\n02 03 created last ");
}

std::vector<std::string> PdfsIn(const fs::path& folder) {
  std::vector<std::string> texts;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder)) {
    files.push_back(e.path());
  }
  // In the order they were printed.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return fs::last_write_time(a) < fs::last_write_time(b);
  });
  for (const fs::path& f : files) {
    std::string text;
    for (const std::string& page : testing_pdf::PagesOf(f, true)) {
      text += page;
    }
    texts.push_back(WithoutTimes(text));
  }
  return texts;
}

// The demo installation at the link's top rate, so that twenty pieces take under a minute,
// and the printer writing PDF files into a folder of the test.
class ProgramRunThread : public ProgramRun {
 protected:
  void SetUp() override {
    ProgramRun::SetUp();
    TempFolder::WriteBytes(m_tmp.Path() / "SYSDAT" / "ZVCOM.DTS",
                           "  1 115200   2   5   0 z 0 0 0 0 COM\r\n");
    setenv("SERANTO_W32_PDF_DIR", m_pdf.Path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SERANTO_W32_PDF_DIR");
    ProgramRun::TearDown();
  }
  // The program ended, as a second start finds the process: no window, no page.
  void Restart() {
    w32::test::Reset();
    g_App.Pages().Clear();
  }
  std::vector<std::string> Printed() {
    std::vector<std::string> texts = PdfsIn(m_pdf.Path());
    for (const auto& e : fs::directory_iterator(m_pdf.Path())) {
      fs::remove(e.path());
    }
    return texts;
  }
  static fs::path Golden(const fs::path& name) {
    return fs::path(SERANTO_SOURCE_DIR) / "tests" / "edition" / "golden" / name;
  }
  // The file against its golden copy, which SERANTO_WRITE_GOLDEN=1 writes instead.
  void ExpectGolden(const fs::path& file, const std::string& bytes) {
    const fs::path golden = Golden(file.filename());
    const char* write = getenv("SERANTO_WRITE_GOLDEN");
    if (write != nullptr && std::string(write) == "1") {
      fs::create_directories(golden.parent_path());
      TempFolder::WriteBytes(golden, bytes);
      return;
    }
    EXPECT_EQ(bytes, TempFolder::ReadBytes(golden)) << golden;
  }

  TempFolder m_pdf;
};

// Start at each start wait and go on wherever the run waits for the operator; after the
// twentieth piece the end key at the next start wait.
Step TwentyPieces() {
  return Until([] { return !g_Tst.RunRequested(); },
               [] {
                 const bool done = g_Tst.Phase() == 2 && g_Tst.HoldRound() >= 20;
                 w32::test::PressKey(done ? VK_F8 : VK_F2);
               },
               180000);
}

TEST_F(ProgramRunThread, TwentyDemoPiecesAreRecordedReportedExportedAndCountedAgainAfterARestart) {
  std::int32_t pieces = -1;
  std::int32_t good = -1;
  std::string dataName;
  std::vector<Step> first = {
      // The full test from a program: the program chosen, then a new result set.
      Command(Kel_UVT_TST::kPage, 3),
      Key(VK_F2),
      Key(VK_F2),
      TwentyPieces(),
      Check([&] {
        pieces = g_Dat.pieces.total;
        good = g_Dat.pieces.good;
        dataName = Kel_BLC_String(g_Dat.names.DataName());
      }),
      Command(kStatistics, 36),
  };
  first.insert(first.end(), kPrintShownDocument.begin(), kPrintShownDocument.end());
  // The CSV export of the result set chosen: the one just recorded, under the cursor.
  first.push_back(Command(kStatistics, 15));
  first.push_back(Key(VK_F2));
  // The counts of the recorded pieces, printed.
  first.push_back(Command(kStatistics, 41));
  first.insert(first.end(), kPrintShownDocument.begin(), kPrintShownDocument.end());
  first.push_back(kClose);
  ASSERT_EQ(Run(first), 0);
  ASSERT_EQ(g_next, g_steps.size()) << "every step ran";
  EXPECT_EQ(g_Tst.HoldRound(), 20u);
  EXPECT_EQ(pieces, 20);
  EXPECT_EQ(good, 20);
  EXPECT_EQ(dataName, "TEST");
  const std::vector<std::string> printed = Printed();
  ASSERT_EQ(printed.size(), 2u) << "the block report and the counts";
  EXPECT_TRUE(testing_pdf::HasIgnoringBlanks(printed[0], "Teil 20\n+ *POS_A: *OK")) << printed[0];
  EXPECT_TRUE(testing_pdf::HasIgnoringBlanks(printed[1], "Geprüft: 20 Teile = 100.00%"))
      << printed[1];
  EXPECT_TRUE(testing_pdf::HasIgnoringBlanks(printed[1], "Gut: 20 Teile")) << printed[1];

  const fs::path data = m_tmp.Path() / "TestData" / "DATA";
  const fs::path csv = m_tmp.Path() / "TestData" / "EXPORT" / "TEST.CSV";
  ASSERT_TRUE(fs::exists(csv));
  ExpectGolden(data / "TEST.DUS", WithoutTimes(TempFolder::ReadBytes(data / "TEST.DUS")));
  ExpectGolden(csv, WithoutTimes(TempFolder::ReadBytes(csv)));
  const std::string log = TempFolder::ReadBytes(data / "TEST.DUR");
  const fs::path goldenLog = Golden("TEST.DUR");
  ExpectGolden(data / "TEST.DUR", fs::exists(goldenLog)
                                      ? RunLogWithStampsOf(log, TempFolder::ReadBytes(goldenLog))
                                      : log);

  // A second start: the result set opened again, the same counts printed.
  Restart();
  std::int32_t reopened = -1;
  std::vector<Step> second = {
      Command(kStatistics, 52),
      Key(VK_F2),
      Check([&] { reopened = g_Dat.pieces.total; }),
      Command(kStatistics, 41),
  };
  second.insert(second.end(), kPrintShownDocument.begin(), kPrintShownDocument.end());
  second.push_back(kClose);
  ASSERT_EQ(Run(second), 0);
  ASSERT_EQ(g_next, g_steps.size()) << "every step ran";
  EXPECT_EQ(reopened, 20);
  const std::vector<std::string> again = Printed();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], printed[1]);
}

}  // namespace
