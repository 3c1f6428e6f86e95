// The run modes against the simulated tester, on the headless back end: the automatic run
// measuring and storing pieces until it is told to end, a block pass over the point list, a
// single point read now and measured on a worker, a characteristic measured by number, and
// every page closed while its worker still measures. A run that counts its workers checks the
// protocol: never two at a time, none left once its page has closed.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/Kel_Codes.h"
#include "link_fixture.h"
#include "shell/Kel_FRM.h"
#include "shell/frame_fixture.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_TST_RUN.h"
#include "tester/Kel_TST_Z81.h"
#include "testprog/Kel_PRG.h"
#include "testprog/Kel_PZE_MRK.h"
#include "tests/testprog/demo_set.h"
#include "w32/user_test.h"

namespace {

// Steps run on the interface thread while a page waits: each is tried every 5 ms until it
// answers true, then the next one. A helper window's timer drives them, so they run inside
// whatever modal loop the page runs.
class PageScript {
 public:
  // `every` runs on each tick besides the steps, as an operator who keeps answering.
  explicit PageScript(std::vector<std::function<bool()>> steps,
                      std::function<void()> every = nullptr)
      : m_steps(std::move(steps)), m_every(std::move(every)) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &PageScript::Proc;
    wc.lpszClassName = "RunModesScript";
    RegisterClassExA(&wc);
    m_window =
        CreateWindowExA(0, "RunModesScript", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    s_current = this;
    SetTimer(m_window, 1, 5, nullptr);
  }
  ~PageScript() {
    KillTimer(m_window, 1);
    DestroyWindow(m_window);
    s_current = nullptr;
  }
  bool Done() const { return m_next >= m_steps.size(); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && s_current != nullptr) {
      if (GetTickCount() - s_current->m_start > kLimitMs) {
        // A page that does not do what the steps wait for is left, not waited on forever.
        if (!s_current->m_timedOut) {
          ADD_FAILURE() << "step " << s_current->m_next << " still waits";
          s_current->m_timedOut = true;
        }
        g_Frame.MainPane().PostResult(KEY_EXIT);
        return 0;
      }
      if (s_current->m_every) {
        s_current->m_every();
      }
      if (!s_current->Done() && s_current->m_steps[s_current->m_next]()) {
        ++s_current->m_next;
      }
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  static inline PageScript* s_current = nullptr;
  std::vector<std::function<bool()>> m_steps;
  static constexpr DWORD kLimitMs = 30000;
  std::function<void()> m_every;
  std::size_t m_next = 0;
  DWORD m_start = GetTickCount();
  bool m_timedOut = false;
  HWND m_window = nullptr;
};

// A code to the page, as its key bar would send it.
std::function<bool()> Press(std::int16_t code) {
  return [code] {
    g_Frame.MainPane().PostResult(code);
    return true;
  };
}

std::function<bool()> Until(std::function<bool()> condition) {
  return condition;
}

// The test data: the demo program and the pieces stored, by verdict.
class RunData : public Kel_TST_DATA {
 public:
  Kel_PRG* Program() override { return &prg; }
  bool StoreRun() override {
    ++stored;
    if (prg.points.Result().IsGood()) {
      ++good;
    }
    return true;
  }
  Kel_PRG prg;
  std::atomic<int> stored{0};
  std::atomic<int> good{0};
};

// The station around a run: what the result file got, the service-mode byte.
class RunHost : public Kel_TST_RUN_HOST {
 public:
  explicit RunHost(RunData* data) : m_data(data) {}
  bool SaveResults() override {
    ++saves;
    saved = m_data->stored.load();
    return true;
  }
  void SetServiceMode(std::uint8_t on) override { serviceModes.push_back(on); }
  int saves = 0;
  int saved = 0;
  std::vector<int> serviceModes;

 private:
  RunData* m_data;
};

// The edition's run, counting the workers that run its bodies.
class CountingRun : public Kel_TST_Z81 {
 public:
  using Kel_TST_Z81::Kel_TST_Z81;
  void RunAuto() override {
    Counted([this] { Kel_TST_Z81::RunAuto(); });
  }
  void RunList(Kel_PZO_MS* list) override {
    Counted([&] { Kel_TST_Z81::RunList(list); });
  }
  void RunOneMP(Kel_PZE_MS* point) override {
    Counted([&] { Kel_TST_Z81::RunOneMP(point); });
  }

  std::atomic<int> active{0};
  std::atomic<int> most{0};
  std::atomic<int> bodies{0};

 private:
  void Counted(const std::function<void()>& body) {
    const int now = ++active;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    ++bodies;
    body();
    --active;
  }
};

std::string DemoScript() {
  std::ifstream in(std::string(SERANTO_INSTALL_DIR) + "/TESTER/DEMO.SIM", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class RunModesThread : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    data.prg.LinkLists(&demo.dhw);
    FillDemoSet(data.prg.program, demo);
    data.prg.program.steps.RowAt(0)->SetGroup(0);
    ASSERT_TRUE(data.prg.BuildDerived());
    run.SetData(&data);
    run.SetRunHost(&host);
    run.SetTestMode(&mode);
    com.SetSettings(TestSettings());
    ASSERT_TRUE(run.Reload());
    // Every piece starts on the tester's start bit; results are recorded, nothing holds.
    Kel_TMOD_VALUES values;
    mode.SetValues(values);
  }
  void TearDown() override {
    run.StopWorker();
    FrameTest::TearDown();
  }
  void StartTester(const std::string& extra) {
    ASSERT_TRUE(tester.Start(DemoScript() + "start-after 1\n" + extra, Transport::kInProcess));
  }
  std::int32_t MeasuredPoints() {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < data.prg.points.Count(); ++i) {
      if (data.prg.points.PointAt(i)->HasValue()) {
        ++n;
      }
    }
    return n;
  }
  // The first point the tester measures (measurement 33) selected in the point list.
  Kel_PZE_MS* SelectTesterPoint() {
    for (std::int32_t i = 0; i < data.prg.points.Count(); ++i) {
      Kel_PZE_MS* p = data.prg.points.PointAt(i);
      if (p->MvDefinition() != nullptr && p->MvDefinition()->mvNo == 33) {
        data.prg.points.Select(i);
        return p;
      }
    }
    return nullptr;
  }
  // The demo program ends each piece with an operator step: the operator keeps pressing start.
  std::function<void()> OperatorStarts() {
    return [this] { run.PressStartKey(); };
  }
  // What every page must leave: no worker, its end told, never two at a time.
  void ExpectNoWorkerLeft() {
    EXPECT_FALSE(run.WorkerRunning());
    EXPECT_TRUE(run.WorkerFinished());
    EXPECT_EQ(run.active.load(), 0);
    EXPECT_EQ(run.most.load(), 1);
  }

  DemoProgram demo;
  RunData data;
  RunHost host{&data};
  Kel_TMOD mode;
  SimulatedTester tester;
  Kel_COM_Z81 com;
  Kel_HW_Z81 hw{&com};
  CountingRun run{&hw};
};

TEST_F(RunModesThread, AnAutomaticRunStoresPiecesUntilItIsToldToEndAndWritesThemAll) {
  StartTester("busy 1\n");
  PageScript script({Until([&] { return data.stored.load() >= 3; }),
                     [&] {
                       run.SetEndRequested(true);
                       return true;
                     }},
                    OperatorStarts());
  run.RunAutomatic();
  EXPECT_TRUE(script.Done());
  EXPECT_GE(data.stored.load(), 3);
  EXPECT_EQ(data.good.load(), data.stored.load()) << "the demo tester measures good pieces";
  // The last piece stored on the worker's way out is in the file too.
  EXPECT_GE(host.saves, 1);
  EXPECT_EQ(host.saved, data.stored.load());
  EXPECT_FALSE(run.ResultWritePending());
  EXPECT_EQ(run.Phase(), 0) << "the run ended through its end phase";
  EXPECT_EQ(run.bodies.load(), 1) << "one worker for the whole run";
  ExpectNoWorkerLeft();
}

TEST_F(RunModesThread, ABlockPassMeasuresTheListOnceAndAKeyStopsTheNextPass) {
  StartTester("busy 1\n");
  const std::int32_t before = run.bodies.load();
  PageScript script(
      {
          Press(2),
          Until([&] { return run.bodies.load() == before + 1 && !run.RunRequested(); }),
          [&] {
            EXPECT_EQ(MeasuredPoints(), 6) << "the pass measured every tester point";
            EXPECT_TRUE(data.prg.points.Result().IsGood());
            return true;
          },
          // A second pass stopped at once by the next press, a third one only after it.
          Press(2),
          Until([&] { return run.bodies.load() == before + 2; }),
          Press(2),
          Press(2),
          Until([&] { return run.bodies.load() == before + 3 && !run.RunRequested(); }),
          Press(KEY_EXIT),
      },
      OperatorStarts());
  run.RunBlockMode("TEST.TXF", 40);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(host.serviceModes, (std::vector<int>{1, 0}));
  ExpectNoWorkerLeft();
}

TEST_F(RunModesThread, ASinglePointIsReadNowAndMeasuredOnAWorker) {
  StartTester("busy 1\nblock 6 0xE0 0x2E 0xE8 0x03 0x40 0xF6 0x02 0x00\n");
  Kel_PZE_MS* point = nullptr;
  PageScript script(
      {
          [&] {
            point = SelectTesterPoint();
            g_Frame.MainPane().SetKeyBarRecord("$F2 Messen$F5 Lesen$F7 Rechnen$F9 Ende;");
            return true;
          },
          Press(5),
          [&] {
            // Read without a measurement: the block the tester holds, evaluated.
            EXPECT_TRUE(point->HasValue());
            EXPECT_TRUE(point->IsGood());
            EXPECT_EQ(run.bodies.load(), 0) << "reading now starts no worker";
            point->state = 0;
            return true;
          },
          Press(2),
          Until([&] { return run.bodies.load() == 1 && !run.RunRequested(); }),
          [&] {
            EXPECT_TRUE(point->HasValue());
            return true;
          },
          Press(9),
      },
      OperatorStarts());
  run.RunSingleMP("TEST.TXF", 40);
  EXPECT_TRUE(script.Done());
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(host.serviceModes, (std::vector<int>{1, 0}));
  ExpectNoWorkerLeft();
}

// Each page left while its worker still waits on a slow tester: the page returns only after
// its worker ended.
TEST_F(RunModesThread, EveryPageClosedWhileItsWorkerRunsWaitsForItsEnd) {
  struct Case {
    const char* page;
    std::function<void(CountingRun&)> open;
    bool pressStart;
  };
  const Case cases[] = {
      {"automatic", [](CountingRun& r) { r.RunAutomatic(); }, false},
      {"block", [](CountingRun& r) { r.RunBlockMode("TEST.TXF", 40); }, true},
      {"single point", [](CountingRun& r) { r.RunSingleMP("TEST.TXF", 40); }, true},
  };
  // Each measurement keeps the tester busy for a long while.
  StartTester("busy 400\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const int before = run.bodies.load();
    std::vector<std::function<bool()>> steps;
    if (c.pressStart) {
      steps.push_back([this] {
        SelectTesterPoint();
        g_Frame.MainPane().SetKeyBarRecord("$F2 Start$F9 Ende;");
        return true;
      });
      steps.push_back(Press(2));
    }
    // Leave while the worker measures (the automatic run once it waits for a piece).
    steps.push_back(Until([&] { return run.active.load() == 1 && run.RunRequested(); }));
    steps.push_back(Until([&] { return c.pressStart || run.StartArmed(); }));
    steps.push_back(Press(KEY_EXIT));
    PageScript script(steps, OperatorStarts());
    c.open(run);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(run.bodies.load(), before + 1);
    ExpectNoWorkerLeft();
  }
}

}  // namespace
