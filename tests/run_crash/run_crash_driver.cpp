// The program's automatic run, headless, on a station folder against the simulated tester in
// process: "prepare FOLDER" makes the station's result set for the kills from the demo set;
// "run FOLDER" opens that set and runs pieces until it is killed,
// writing "stored PIECES BLOCKS COUNTER" after every write of the result file; "check FOLDER"
// reads the result set as a fresh start does and writes "files PIECES BLOCKS COUNTER", or
// says what did not read and ends with 1.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "base/Kel_BLC_View.h"
#include "edition/Kel_EDITION.h"
#include "results/Kel_DAT.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"
#include "tester/Kel_COM.h"
#include "results/Kel_TST_RUN_DAT.h"
#include "run_crash/station_run.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_TST_Z81.h"
#include "testprog/Kel_PZE.h"
#include "tools/tester-sim/tester.h"
#include "w32/user_test.h"

namespace {

// The demo tester, starting every piece by itself, fast enough for many pieces a second.
const char* const kScript =
    "variant 3\n"
    "channel 1 length 11 type 0xB2\n"
    "channel 6 length 7 type 0xB8\n"
    "baud port\n"
    "busy 1\n"
    "turnaround-us 0\n"
    "start-after 1\n"
    "result 33 0xE0 0x2E 0xE8 0x03 0x40 0xF6 0x02 0x00\n"
    "result 34 0x28 0x23 0x00 0x00 0x00 0x00 0x00 0x00\n"
    "result default 0x00 0x00 0x00 0x00 0x01 0x00 0x00 0x00\n";

constexpr const char* kDemoSet = "DEMO";
constexpr const char* kCrashSet = "CRASH";

// What the station holds now: pieces counted in the results, blocks in the run log, the
// running part counter.
struct Counts {
  long pieces = 0;
  long blocks = 0;
  long counter = 0;
};

Counts Now() {
  Counts c;
  {
    std::lock_guard<std::mutex> hold(g_Dat.Lock());
    c.pieces = g_Dat.pieces.total;
    c.counter = g_Dat.counters.counter2.Get();
  }
  c.blocks = g_Dat.log.File().IsOpen() ? g_Dat.log.BlockCount() : 0;
  return c;
}

// One line to the test, whole, at once: a kill never leaves half of it.
void Say(const char* word, const Counts& c) {
  char line[128];
  const int n =
      std::snprintf(line, sizeof line, "%s %ld %ld %ld\n", word, c.pieces, c.blocks, c.counter);
  fwrite(line, 1, static_cast<std::size_t>(n), stdout);
  fflush(stdout);
}

// The station around the run; what was counted before a write of the result file is in the
// file once the write succeeded, and is reported then.
class ReportingHost : public Kel_TST_RUN_DAT {
 public:
  ReportingHost() : Kel_TST_RUN_DAT(&g_Dat, &g_Hw) {}
  bool SaveResults() override {
    const Counts before = Now();
    if (!Kel_TST_RUN_DAT::SaveResults()) {
      return false;
    }
    Say("stored", before);
    return true;
  }
};

bool OpenResults(const char* set) {
  Kel_BLC_STR name(set);
  g_Dat.names.SetDataName(&name);
  Kel_FILE file;
  if (!g_Dat.names.GetResultFile(&file)) {
    std::puts("unreadable: no result file");
    return false;
  }
  if (!g_Dat.LoadResults(&file)) {
    std::puts("unreadable: the result file");
    return false;
  }
  if (!g_Dat.OpenResultLog(false)) {
    std::puts("unreadable: the run log");
    for (const auto& box : w32::test::ShownMessageBoxes()) {
      std::printf("  %s\n", box.text.c_str());
    }
    return false;
  }
  return true;
}

// The station's own result set for the kills, from the demo set: the demo program with its
// opening wait cut to nothing and its closing operator step (which waits for the start key)
// passing, so that pieces follow each other fast and every moment of one gets struck.
bool PrepareCrashSet() {
  if (!OpenResults(kDemoSet)) {
    return false;
  }
  Kel_PZO& steps = g_Dat.prg.program.steps;
  for (std::int32_t i = 0; i < steps.Count(); ++i) {
    Kel_PZE* step = steps.RowAt(i);
    if (i == 0) {
      step->SetGroup(0);
    }
    if (step->GetKind() == 6) {
      step->SetKind(0);
    }
  }
  g_Dat.log.Close();
  if (!g_Dat.prg.BuildDerived()) {
    return false;
  }
  Kel_BLC_STR name(kCrashSet);
  g_Dat.names.SetDataName(&name);
  Kel_FILE file;
  g_Dat.names.GetResultFile(&file);
  return g_Dat.CreateResultFileAt(&file);
}

// Every block of the run log, whole.
bool ReadWholeLog() {
  g_Dat.log.Set().SetIndex(0);
  while (g_Dat.log.ReadTestBlock() || g_Dat.log.ShortBlock()) {
    if (g_Dat.log.ShortBlock()) {
      std::puts("unreadable: a short block in the run log");
      return false;
    }
  }
  return true;
}

// The frame closed before the globals go, on every way out.
int End(int code) {
  std::fflush(stdout);
  g_Dat.log.Close();
  g_Frame.Close();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc == 3 ? argv[1] : "";
  if (command != "prepare" && command != "run" && command != "check") {
    std::fprintf(stderr, "usage: run_crash_driver prepare|run|check FOLDER\n");
    return 2;
  }
  const bool run = command == "run";
  if (!SetCurrentDirectoryA(argv[2])) {
    std::puts("unreadable: no station folder");
    return 1;
  }
  std::unique_ptr<testersim::Tester> tester;
  if (run) {
    std::string error;
    auto script = testersim::ParseScript(kScript, &error);
    if (!script) {
      std::fprintf(stderr, "script: %s\n", error.c_str());
      return 2;
    }
    tester = std::make_unique<testersim::Tester>(*script, testersim::ServeInProcess(1));
  }
  EditionInstall();
  if (!g_App.Init(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT)) {
    std::puts("unreadable: the start-up failed");
    return End(1);
  }
  if (command == "prepare") {
    return End(PrepareCrashSet() ? 0 : 1);
  }
  if (!OpenResults(kCrashSet)) {
    return End(1);
  }
  if (!run) {
    if (!ReadWholeLog()) {
      return End(1);
    }
    Say("files", Now());
    return End(0);
  }
  // Many pieces a second: the kills strike every moment of a piece.
  Kel_COM_SETTINGS settings = g_Com.Settings();
  settings.baud = 115200;
  g_Com.SetSettings(settings);
  StationRunData data;
  ReportingHost host;
  // The program's own run, on this data and station.
  g_Tst.SetData(&data);
  g_Tst.SetRunHost(&host);
  g_Tst.StartTestRun();
  g_Tst.SetData(nullptr);
  g_Tst.SetRunHost(nullptr);
  return End(0);
}
