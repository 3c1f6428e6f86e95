// The program as its user runs it: WinMain on a copy of the demo installation with COM1 on
// the simulated tester over a pseudo terminal, driven through its menus by steps that run
// whenever its queue is empty (in the main loop and in every page's wait).
#include <windows.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "base/temp_folder.h"
#include "demo_start.h"
#include "edition/Kel_EDITION.h"
#include "edition/Kel_PAGE_TST.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_MODU.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_TST_Z81.h"
#include "tester/Kel_WP_COM.h"
#include "tools/tester-sim/tester.h"
#include "w32/kernel_layer.h"
#include "w32/user_test.h"

namespace fs = std::filesystem;

namespace {

// A driver step: true when it queued something for the program to take.
using Step = std::function<bool()>;

std::vector<Step> g_steps;
std::size_t g_next = 0;

// Steps that wait on a running test act every few milliseconds whether or not the queue is
// empty: the run keeps its queue busy.
bool g_polling = false;
DWORD g_lastPoll = 0;
constexpr DWORD kPollMs = 50;

BOOL WINAPI DrivenGetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  while (g_next < g_steps.size()) {
    if (g_polling) {
      if (GetTickCount() - g_lastPoll < kPollMs) {
        break;
      }
      g_lastPoll = GetTickCount();
    } else if (HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0) {
      break;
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

class ProgramRunThread : public ProgramRun {};

// Disabled: the demo program's first step is a timed wait of 500 s, which no key ends.
TEST_F(ProgramRunThread, DISABLED_TheDemoProgramRunsAutomaticallyForTwentyPieces) {
  const int code = Run({
      // The full test from a program: the program chosen, then a new result set.
      Command(Kel_UVT_TST::kPage, 3),
      Key(VK_F2),
      Key(VK_F2),
      // Start at each start wait and go on at each hold page; after the twentieth piece the
      // end key at the next start wait.
      Until([] { return !g_Tst.RunRequested(); },
            [] {
              if (g_Tst.HoldPage() != 0) {
                w32::test::PressKey(VK_F2);
              } else if (g_Tst.StartArmed()) {
                w32::test::PressKey(g_Tst.HoldRound() > 20 ? VK_F8 : VK_F2);
              }
            }),
      kClose,
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(g_Tst.HoldRound(), 21u);
}

// Disabled: both need the twenty pieces above first.
TEST_F(ProgramRun, DISABLED_TheBlockReportGoesToThePdfPrinterAndTheResultsToCsv) {}
TEST_F(ProgramRun, DISABLED_ARestartReopensTheResultSetAndTheStatisticsPageShowsTheSameCounts) {}

}  // namespace
