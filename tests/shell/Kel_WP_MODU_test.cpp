// The page and its modal wait: codes from keys, clicks and commands, nested waits, results
// from another thread, timers, the quit request and deletion of panes from the top.
#include "shell/Kel_WP_MODU.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "pane_fixture.h"

namespace {

class ModuleTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    ASSERT_NE(m_page.Attach(m_host), nullptr);
    m_page.Move(0, 0, 600, 400);
  }
  void TearDown() override {
    Kel_WP_MODU::SetMessageSource(nullptr);
    m_page.DropBody();
    m_page.DropKeyBar();
    m_page.DestroyWindow();
    PaneTest::TearDown();
  }
  Kel_WP_MODU m_page;
};

TEST_F(ModuleTest, ExitCodesFollowTheVisibleButtons) {
  struct Case {
    std::uint16_t mask;
    std::int16_t code;
    bool exits;
  };
  const Case cases[] = {
      {0, 10, true},   {0, 1, true},       {0, 51, true},    {0, 2, true},     {0, 52, true},
      {0, 3, false},   {0, 53, false},     {0, 0, false},    {0, 50, false},   {0, 60, false},
      {0, 11, false},  {0, 21, false},     {0x2, 1, false},  {0x2, 51, false}, {0x2, 2, true},
      {0x1, 10, true}, {0xFFFF, 10, true}, {0x4, 52, false},
  };
  ASSERT_TRUE(m_page.SetKeyBarRecord("$F1 Help$F2 Edit$F0End"));
  for (const auto& c : cases) {
    m_page.SetKeyMask(c.mask);
    EXPECT_EQ(m_page.IsExitCode(c.code), c.exits) << c.mask << " " << c.code;
  }
}

TEST_F(ModuleTest, WithoutKeyBarOnlyTenEndsAPage) {
  EXPECT_TRUE(m_page.IsExitCode(10));
  EXPECT_FALSE(m_page.IsExitCode(2));
  EXPECT_FALSE(m_page.IsExitCode(51));
}

// What one command code does to a waiting page: the wait's code, or, when the page
// passes it on, what its parent gets.
TEST_F(ModuleTest, CommandsWhileWaiting) {
  struct Case {
    WPARAM command;
    int result;
    std::vector<int> toParent;
  };
  const Case cases[] = {
      {2, 2, {}},    {7, 7, {}},    {9, 10, {}},
      {10, 10, {}},  {59, 10, {}},  {60, 10, {}},  // the button of key 10 ends the page as F10 does
      {15, 15, {}},  {52, 52, {}},  {89, 89, {}},
      {93, 0, {93}}, {92, 0, {92}}, {95, 0, {95}},
  };
  for (const auto& c : cases) {
    s_records.clear();
    PostMessageA(m_page.Hwnd(), WMU_COMMAND, c.command, 0);
    if (c.result == 0) {
      m_page.PostResult(99 - 1);  // ends the wait after the command went up
    }
    const int got = m_page.RunModal();
    EXPECT_EQ(got, c.result == 0 ? 98 : c.result) << c.command;
    EXPECT_EQ(HostCodes(), c.toParent) << c.command;
  }
}

TEST_F(ModuleTest, CommandsWhenNotWaitingGoToTheParent) {
  struct Case {
    WPARAM command;
    std::vector<int> toParent;
  };
  const Case cases[] = {
      {2, {2}}, {88, {88}}, {93, {93}}, {1, {}}, {51, {}}, {0, {}}, {90, {}}, {96, {}},
  };
  for (const auto& c : cases) {
    s_records.clear();
    SendMessageA(m_page.Hwnd(), WMU_COMMAND, c.command, 0);
    EXPECT_EQ(HostCodes(), c.toParent) << c.command;
  }
}

// Key -> body -> page -> result, for keys pressed in the body.
TEST_F(ModuleTest, KeysInTheBodyEndTheWait) {
  struct Case {
    UINT key;
    int result;
  };
  const Case cases[] = {{VK_ESCAPE, 10}, {VK_F9, 10}, {VK_F12, 10}, {VK_F2, 2}, {VK_F11, 11}};
  // A plain body: a form pane keeps F11 for printing.
  ASSERT_TRUE(m_page.SetBody(new Kel_WP_CL(), true));
  for (const auto& c : cases) {
    PostMessageA(m_page.Body()->Hwnd(), WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(m_page.RunModal(), c.result) << c.key;
  }
}

TEST_F(ModuleTest, AResultSentToTheBodyEndsThePagesWait) {
  ASSERT_TRUE(m_page.SetBody(nullptr, true));
  m_page.Body()->PostResult(42);
  EXPECT_EQ(m_page.RunModal(), 42);
}

TEST_F(ModuleTest, OfTwoPostedResultsTheFirstEndsTheWait) {
  m_page.PostResult(7);
  m_page.PostResult(8);
  EXPECT_EQ(m_page.RunModal(), 7);
  EXPECT_EQ(m_page.RunModal(), 8);
}

TEST_F(ModuleTest, RepaintResultDoesNotEndTheWait) {
  m_page.PostResult(CMD_REPAINT);
  m_page.PostResult(3);
  EXPECT_EQ(m_page.RunModal(), 3);
}

// Cases where a worker thread posts the result.
using ModuleThreadTest = ModuleTest;

TEST_F(ModuleThreadTest, TimerOnThePageGivesFifteenOnTheBodyOnlyWakes) {
  m_page.StartTimer(1, 10);
  EXPECT_EQ(m_page.RunModal(), KEY_TIMER);
  m_page.StopTimer(1);
  ASSERT_TRUE(m_page.SetBody(nullptr, true));
  m_page.Body()->StartTimer(1, 5);
  std::thread worker([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    m_page.PostResult(4);
  });
  EXPECT_EQ(m_page.RunModal(), 4);
  worker.join();
  m_page.Body()->StopTimer(1);
}

TEST_F(ModuleTest, NoWindowGivesTenAtOnce) {
  Kel_WP_MODU lone;
  EXPECT_EQ(lone.RunModal(), 10);
}

// A page whose handler of command 3 runs the wait of a second page, as a sub-window does.
class NestingPage : public Kel_WP_MODU {
 public:
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WMU_COMMAND && wParam == 3 && inner) {
      innerResult = inner->RunModal();
      return true;
    }
    if (msg == WMU_COMMAND && wParam == 4) {
      DestroyWindow();
      return true;
    }
    return Kel_WP_MODU::HandleMessage(hwnd, msg, wParam, lParam);
  }
  Kel_WP_MODU* inner = nullptr;
  int innerResult = -1;
};

class NestedWaitTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    ASSERT_NE(m_outer.Attach(m_host), nullptr);
    ASSERT_NE(m_inner.Attach(m_host), nullptr);
    m_outer.inner = &m_inner;
  }
  void TearDown() override {
    Kel_WP_MODU::SetMessageSource(nullptr);
    m_outer.DestroyWindow();
    m_inner.DestroyWindow();
    PaneTest::TearDown();
  }
  NestingPage m_outer;
  Kel_WP_MODU m_inner;
};

using NestedWaitThreadTest = NestedWaitTest;

TEST_F(NestedWaitThreadTest, WorkerResultsEndTheRightWait) {
  struct Case {
    bool outerFirst;  // the worker posts the outer page's result before the inner one's
  };
  for (const Case c : {Case{false}, Case{true}}) {
    PostMessageA(m_outer.Hwnd(), WMU_COMMAND, 3, 0);
    std::thread worker([this, c] {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      if (c.outerFirst) {
        m_outer.PostResult(43);
        m_inner.PostResult(42);
      } else {
        m_inner.PostResult(42);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        m_outer.PostResult(43);
      }
    });
    EXPECT_EQ(m_outer.RunModal(), 43) << c.outerFirst;
    worker.join();
    EXPECT_EQ(m_outer.innerResult, 42) << c.outerFirst;
  }
}

TEST_F(NestedWaitThreadTest, TimerTicksOfTheOuterPageFlowDuringTheInnerWait) {
  m_outer.StartTimer(15, 10);
  PostMessageA(m_outer.Hwnd(), WMU_COMMAND, 3, 0);
  std::thread worker([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    m_inner.PostResult(42);
  });
  EXPECT_EQ(m_outer.RunModal(), KEY_TIMER);
  worker.join();
  m_outer.StopTimer(15);
  EXPECT_EQ(m_outer.innerResult, 42);
}

TEST_F(NestedWaitTest, QuitEndsEveryWaitAndStaysForTheApplication) {
  PostMessageA(m_outer.Hwnd(), WMU_COMMAND, 3, 0);
  PostQuitMessage(5);
  EXPECT_EQ(m_outer.RunModal(), 10);
  EXPECT_EQ(m_outer.innerResult, 10);
  int quitCode = -1;
  EXPECT_FALSE(w32::test::RunUntilIdle(&quitCode));
  EXPECT_EQ(quitCode, 5);
}

TEST_F(NestedWaitTest, BrokenQueueEndsTheWait) {
  static std::atomic<int> calls{0};
  calls = 0;
  Kel_WP_MODU::SetMessageSource([](LPMSG, HWND, UINT, UINT) -> BOOL {
    ++calls;
    return -1;
  });
  EXPECT_EQ(m_outer.RunModal(), 10);
  EXPECT_EQ(calls.load(), 1);
}

TEST_F(NestedWaitTest, WindowLostDuringTheWaitGivesTen) {
  PostMessageA(m_outer.Hwnd(), WMU_COMMAND, 4, 0);
  EXPECT_EQ(m_outer.RunModal(), 10);
  EXPECT_EQ(m_outer.Hwnd(), nullptr);
}

// A body that still uses itself after forwarding a key, as every pane's handler may.
class TouchingBody : public Kel_WP_CL {
 public:
  ~TouchingBody() override { ++s_deleted; }
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    const bool handled = Kel_WP_CL::HandleMessage(hwnd, msg, wParam, lParam);
    ++m_handled;  // after the code has been to the top of the chain and back
    s_deletedWhileRunning = s_deletedWhileRunning || s_deleted > 0;
    return handled;
  }
  static inline int s_deleted = 0;
  static inline bool s_deletedWhileRunning = false;
  int m_handled = 0;
};

TEST_F(ModuleTest, TheTopOfTheChainMayDropTheBodyThatSentTheCode) {
  TouchingBody::s_deleted = 0;
  TouchingBody::s_deletedWhileRunning = false;
  auto* body = new TouchingBody();
  ASSERT_TRUE(m_page.SetBody(body, true));
  // F2 in the body, the page is not waiting: the code climbs to the host, which drops the page's
  // body while the body's key handler is still on the stack.
  s_onCommand = [this](std::int16_t code) {
    if (code == 2) {
      m_page.DropBody();
    }
  };
  SendMessageA(body->Hwnd(), WM_KEYDOWN, VK_F2, 0);
  EXPECT_EQ(HostCodes(), std::vector<int>{2});
  EXPECT_EQ(m_page.Body(), nullptr);
  EXPECT_FALSE(TouchingBody::s_deletedWhileRunning);
  EXPECT_EQ(TouchingBody::s_deleted, 1);
}

// A page fitted to a form: the form's grid (at least 20 x 3, plus one) and a margin of one
// cell all round is the client area below the key bar.
TEST_F(ModuleTest, FittedToAFormTheClientAreaHoldsItsGrid) {
  const int cell = m_template.CellWidth();
  const int line = m_template.LineHeight();
  struct Case {
    std::int16_t right, bottom;  // the one field: value up to column right, on row bottom; 0: none
    bool keyBar;
    int columns, rows;  // the grid
  };
  const Case cases[] = {
      {0, 0, false, 21, 4}, {0, 0, true, 21, 4}, {30, 8, false, 32, 9}, {30, 8, true, 32, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.right << " " << c.keyBar);
    Kel_WP_MODU page;
    ASSERT_NE(page.Attach(m_host), nullptr);
    if (c.keyBar) {
      page.SetKeyBarRecord("$F0End");
    }
    Kel_MSK form;
    if (c.right > 0) {
      Kel_BOX* box = form.AppendBox();
      box->Format().column = 11;
      box->Format().row = c.bottom;
      box->Format().valueWidth = static_cast<std::int16_t>(c.right - 10);
    }
    page.FitToForm(&form, 2, 1);
    EXPECT_EQ(page.Surface().Columns(), c.columns);
    EXPECT_EQ(page.Surface().Rows(), c.rows);
    RECT client{};
    GetClientRect(page.Hwnd(), &client);
    EXPECT_EQ(client.right, (c.columns + 2) * cell);
    EXPECT_EQ(client.bottom, (c.rows + 2) * line + (c.keyBar ? page.KeyBarHeight() : 0));
    RECT rc{};
    GetWindowRect(page.Hwnd(), &rc);
    POINT origin{rc.left, rc.top};
    ScreenToClient(m_host, &origin);
    EXPECT_EQ(origin.x, cell);
    EXPECT_EQ(origin.y, line);
    page.Close();
  }
}

TEST_F(ModuleTest, AFitIsCutToTheParentAndKeepsAMovedPosition) {
  Kel_WP_MODU page;
  ASSERT_NE(page.Attach(m_host), nullptr);
  RECT parent{};
  GetClientRect(m_host, &parent);
  const int cell = m_template.CellWidth();
  Kel_MSK form;
  Kel_BOX* box = form.AppendBox();
  box->Format().column = 1;
  box->Format().row = 2;
  box->Format().valueWidth = 200;  // wider than the parent
  page.FitToForm(&form, 11, 1);
  RECT rc{};
  GetWindowRect(page.Hwnd(), &rc);
  EXPECT_LE(rc.right - rc.left, parent.right - 10 * cell + 2);
  page.KeepPosition(POINT{30, 40});
  page.FitToForm(&form, 11, 1);
  GetWindowRect(page.Hwnd(), &rc);
  POINT origin{rc.left, rc.top};
  ScreenToClient(m_host, &origin);
  EXPECT_EQ(origin.x, 30);
  EXPECT_EQ(origin.y, 40);
}

TEST_F(ModuleTest, WithoutABodyFormThePageTakesFortyByFifteenCells) {
  Kel_WP_MODU page;
  ASSERT_NE(page.Attach(m_host), nullptr);
  page.FitToBodyForm(2, 3);
  RECT client{};
  GetClientRect(page.Hwnd(), &client);
  EXPECT_EQ(client.right + 2, 40 * m_template.CellWidth());
  EXPECT_EQ(client.bottom + 2, 15 * m_template.LineHeight());
}

TEST_F(ModuleTest, TheGridFromAFormGoesToPageAndBody) {
  Kel_WP_MODU page;
  ASSERT_NE(page.Attach(m_host), nullptr);
  ASSERT_TRUE(page.SetDefaultBody());
  Kel_MSK form;
  Kel_BOX* box = form.AppendBox();
  box->Format().column = 5;
  box->Format().row = 12;
  box->Format().valueWidth = 40;
  page.SetGridFromForm(&form, 3);
  EXPECT_EQ(page.Surface().Columns(), 46);
  EXPECT_EQ(page.Surface().Rows(), 16);
  EXPECT_EQ(page.Body()->Surface().Columns(), 46);
  EXPECT_EQ(page.Body()->Surface().Rows(), 16);
}

TEST_F(ModuleTest, OpenAndCloseAFormPage) {
  ASSERT_TRUE(m_page.OpenForm(m_host, MSK_NO_REPAINT));
  ASSERT_NE(m_page.Body(), nullptr);
  ASSERT_NE(m_page.Body()->Content(), nullptr);
  EXPECT_EQ(m_page.Body()->Flags(), MSK_NO_REPAINT);
  EXPECT_EQ(GetParent(m_page.Hwnd()), m_host);
  HWND old = m_page.Hwnd();
  ASSERT_TRUE(m_page.OpenForm(m_host, 0));  // the first page goes
  EXPECT_FALSE(IsWindow(old));
  m_page.Close();
  EXPECT_EQ(m_page.Hwnd(), nullptr);
  EXPECT_EQ(m_page.Body(), nullptr);
  EXPECT_EQ(m_page.KeyBar(), nullptr);
}

// The help codes go to what the application installed; 1 and 51 do not end the wait.
TEST_F(ModuleTest, HelpCodesGoToTheApplication) {
  static int closed = 0;
  static int shown = 0;
  closed = shown = 0;
  Kel_WP_MODU::SetHelpActions([] { ++closed; }, [] { ++shown; });
  for (WPARAM code : {27, 1, 51}) {
    PostMessageA(m_page.Hwnd(), WMU_COMMAND, code, 0);
  }
  m_page.PostResult(98);
  EXPECT_EQ(m_page.RunModal(), 98);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(shown, 2);
  Kel_WP_MODU::SetHelpActions(nullptr, nullptr);
  PostMessageA(m_page.Hwnd(), WMU_COMMAND, 27, 0);  // nothing installed: nothing happens
  m_page.PostResult(98);
  EXPECT_EQ(m_page.RunModal(), 98);
  EXPECT_TRUE(HostCodes().empty());
}

}  // namespace
