// The automatic run of the demo program on a copy of the demo installation against the
// simulated tester: 20 pieces, four of them failing their insulation measurement, counted
// as the demo data predicts - pieces and parts by verdict, the part counters, the good bin
// and the reject bins (the first of which holds three parts before the second takes over).
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/temp_folder.h"
#include "edition/Kel_EDITION.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_MV.h"
#include "results/Kel_DAT.h"
#include "results/Kel_TST_RUN_DAT.h"
#include "run_crash/station_run.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"
#include "tester/Kel_COM.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_TST_Z81.h"
#include "testprog/Kel_PZE_MS.h"
#include "tools/tester-sim/tester.h"
#include "w32/kernel_layer.h"
#include "w32/user_test.h"

namespace fs = std::filesystem;

namespace {

std::int32_t BinCount(std::int32_t number) {
  for (std::int32_t i = 0; i < g_Dat.prg.program.bins.Count(); ++i) {
    auto* bin = dynamic_cast<Kel_PZE_DSO*>(g_Dat.prg.program.bins.RowAt(i));
    if (bin != nullptr && bin->GetNumber() == number) {
      return bin->counter;
    }
  }
  return -1;
}

class RunDemoThread : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::test::Reset();
    fs::copy(SERANTO_INSTALL_DIR, m_station.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    char before[1265];
    GetCurrentDirectoryA(sizeof before, before);
    m_before = before;
    ASSERT_TRUE(SetCurrentDirectoryA(TempFolder::WinOf(m_station.Path()).c_str()));
    char name[] = "seranto";
    char* argv[] = {name};
    w32::kernel::SetCommandLine(1, argv);
  }
  void TearDown() override {
    g_Dat.log.Close();
    g_Frame.Close();
    w32::test::RunUntilIdle();
    SetCurrentDirectoryA(m_before.c_str());
    w32::test::Reset();
  }

  TempFolder m_station;
  std::string m_before;
};

TEST_F(RunDemoThread, TwentyPiecesAreCountedAndSortedAsTheDemoDataPredicts) {
  EditionInstall();
  ASSERT_TRUE(g_App.Init(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT));
  Kel_BLC_STR set("DEMO");
  g_Dat.names.SetDataName(&set);
  Kel_FILE file;
  ASSERT_TRUE(g_Dat.names.GetResultFile(&file));
  ASSERT_TRUE(g_Dat.LoadResults(&file));
  // The insulation measurements of a piece, and the opening wait cut to nothing.
  int insulation = 0;
  for (std::int32_t i = 0; i < g_Dat.prg.points.Count(); ++i) {
    const Kel_PZE_MS* point = g_Dat.prg.points.PointAt(i);
    if (point->MvDefinition() != nullptr && point->MvDefinition()->mvNo == 34) {
      ++insulation;
    }
  }
  ASSERT_GT(insulation, 0);
  g_Dat.prg.program.steps.RowAt(0)->SetGroup(0);

  // Pieces 3, 8, 11 and 17 read 0 for their first insulation measurement: below its limit.
  const std::set<int> failing = {3, 8, 11, 17};
  std::ifstream in(std::string(SERANTO_INSTALL_DIR) + "/TESTER/DEMO.SIM", std::ios::binary);
  std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  script += "busy 1\nturnaround-us 0\nstart-after 1\n";
  for (int piece : failing) {
    script += "result 34#" + std::to_string((piece - 1) * insulation + 1) + " 0 0 0 0 0 0 0 0\n";
  }
  std::string error;
  auto parsed = testersim::ParseScript(script, &error);
  ASSERT_TRUE(parsed.has_value()) << error;
  testersim::Tester tester(*parsed, testersim::ServeInProcess(1));
  Kel_COM_SETTINGS settings = g_Com.Settings();
  settings.baud = 115200;
  g_Com.SetSettings(settings);

  const std::int32_t pieces = g_Dat.pieces.total;
  const std::int32_t good = g_Dat.pieces.good;
  const std::int32_t failed = g_Dat.pieces.failed;
  const std::int32_t running = g_Dat.counters.counter2.Get();
  const std::int32_t goodBin = BinCount(1);
  const std::int32_t rejects = BinCount(3) + BinCount(4);

  StationRunData data;
  Kel_TST_RUN_DAT host(&g_Dat, &g_Hw);
  // The edition's run, on this data (which counts its pieces) and station.
  Kel_TMOD mode;
  Kel_TST_Z81 run(&g_Hw);
  run.SetData(&data);
  run.SetRunHost(&host);
  run.SetTestMode(&mode);
  ASSERT_TRUE(run.Reload());
  // As the demo station has it: hold after a failed piece, results recorded.
  ASSERT_EQ(mode.Values().holdFlags, 2);
  ASSERT_TRUE(mode.IsResultFileOn());

  // The operator presses start at the program's operator step and goes on at every hold
  // page; the run ends after the twentieth piece: asked to end while that piece is
  // measured, past its start. The keys' requests are atomic, so a thread of the test sends
  // them.
  std::thread watch([&] {
    const DWORD limit = GetTickCount() + 100000;
    while ((run.RunRequested() || data.pieces.load() == 0) && GetTickCount() < limit) {
      const std::int16_t phase = run.Phase();
      if (data.pieces.load() >= 19 && phase >= 3 && phase <= 6) {
        run.SetEndRequested(true);
      }
      run.PressStartKey();
      if (run.HoldWait()) {
        run.AnswerHold(ST_DONE);
      }
      Sleep(1);
    }
  });
  // Meanwhile the results are saved again and again, as the interface may do at any tick,
  // whatever the worker is doing: the save takes what it writes under the results' lock.
  std::atomic<bool> saving{true};
  const TempFolder saves;
  std::thread saver([&] {
    Kel_FILE copy;
    copy.Init(FILE_MODE_OVERWRITE, 0);
    copy.SetPath(saves.Win("SAVED.DUS").c_str());
    while (saving.load()) {
      g_Dat.WriteResultBlock(&copy);
      Sleep(1);
    }
  });
  EXPECT_EQ(run.StartTestRun(), ST_OK);
  watch.join();
  saving = false;
  saver.join();

  EXPECT_EQ(data.pieces.load(), 20);
  EXPECT_EQ(g_Dat.pieces.total - pieces, 20);
  EXPECT_EQ(g_Dat.pieces.good - good, 16);
  EXPECT_EQ(g_Dat.pieces.failed - failed, 4);
  EXPECT_EQ(g_Dat.counters.counter2.Get() - running, 20);
  EXPECT_EQ(BinCount(1) - goodBin, 16);
  EXPECT_EQ(BinCount(3) + BinCount(4) - rejects, 4);
  // Every piece went into the result file: read back, it holds the same counts.
  EXPECT_FALSE(run.ResultWritePending());
  Kel_DAT reread;
  reread.Init(&g_Dhw, nullptr);
  reread.names.SetDataName(&set);
  ASSERT_TRUE(reread.LoadResults(&file));
  EXPECT_EQ(reread.pieces.total, g_Dat.pieces.total);
  EXPECT_EQ(reread.pieces.failed, g_Dat.pieces.failed);
  reread.log.Close();
}

}  // namespace
