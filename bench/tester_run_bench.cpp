// The test run's host time per measuring point beyond the wire time of its bytes, against the
// tester simulator at 4800 and 115200 baud, and whether the time per piece stays flat over
// many pieces. The wire time is counted from the simulator's transcript of the same pieces
// (every byte in and out takes its byte time); a bare echo loop of plain Win32 calls in the
// same run tells how much of the rest the simulator itself takes. The link's pause after each
// block read (its settings' poll time, 2 ms) counts as host time. SERANTO_BENCH_PIECES sets
// the pieces (10000 for the long run); the default run is short.
#include <windows.h>

#include <benchmark/benchmark.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "base/Kel_Codes.h"
#include "bench/bare_echo.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_TST_Z81.h"
#include "testprog/Kel_PRG.h"
#include "tests/testprog/demo_set.h"
#include "tools/tester-sim/tester.h"

namespace {

constexpr int kPort = 9;
constexpr double kBitsPerByte = 11.0;  // start bit, 8 data bits, 2 stop bits

class BenchData : public Kel_TST_DATA {
 public:
  Kel_PRG* Program() override { return &prg; }
  Kel_PRG prg;
};

int Pieces(int baud) {
  if (const char* text = std::getenv("SERANTO_BENCH_PIECES")) {
    return std::max(10, std::atoi(text));
  }
  return baud >= 100000 ? 60 : 10;
}

void BM_RunPerPoint(benchmark::State& state) {
  const auto baud = static_cast<DWORD>(state.range(0));
  // Sleeps end when asked, not up to 50 us later; the simulator's thread inherits this.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  std::ifstream in(std::string(SERANTO_INSTALL_DIR) + "/TESTER/DEMO.SIM", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto script = testersim::ParseScript(text + "turnaround-us 0\nbusy 1\n", &error);
  if (!script) {
    state.SkipWithError(error.c_str());
    return;
  }
  unsetenv("SERANTO_W32_COM9");
  testersim::Tester tester(*script, testersim::ServeInProcess(kPort));

  DemoProgram demo;
  BenchData data;
  data.prg.LinkLists(&demo.dhw);
  FillDemoSet(data.prg.program, demo);
  data.prg.program.steps.RowAt(0)->SetGroup(0);
  // The operator's step at the end of a piece waits for a key nobody presses here.
  for (std::int32_t i = 0; i < data.prg.program.steps.Count(); ++i) {
    if (data.prg.program.steps.RowAt(i)->GetKind() == 6) {
      data.prg.program.steps.RowAt(i)->SetKind(0);
    }
  }
  if (!data.prg.BuildDerived()) {
    state.SkipWithError("no program");
    return;
  }
  Kel_COM_Z81 com;
  Kel_COM_SETTINGS settings;
  settings.port = kPort;
  settings.baud = baud;
  com.SetSettings(settings);
  Kel_HW_Z81 hw(&com);
  if (!hw.Connect(1)) {
    state.SkipWithError("no link");
    return;
  }
  Kel_TMOD mode;
  Kel_TST_Z81 run(&hw);
  run.SetTestMode(&mode);
  run.SetData(&data);
  run.Reload();

  const int pieces = Pieces(static_cast<int>(baud));
  const double byteSeconds = kBitsPerByte / static_cast<double>(baud);
  double bareFactor = 1.0;
  std::vector<double> perPiece;
  double wall = 0;
  double wire = 0;
  std::int64_t points = 0;
  for (auto _ : state) {
    perPiece.clear();
    wall = wire = 0;
    points = 0;
    for (int piece = 0; piece < pieces; ++piece) {
      tester.ClearTranscript();
      const auto start = std::chrono::steady_clock::now();
      run.SetRunRequest(true);
      run.RunList(&data.prg.points);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::size_t bytes = 0;
      for (const testersim::Entry& e : tester.Transcript()) {
        bytes += e.direction != testersim::Entry::kEvent ? 1 : 0;
      }
      perPiece.push_back(took.count());
      wall += took.count();
      wire += static_cast<double>(bytes) * byteSeconds;
      for (std::int32_t i = 0; i < data.prg.points.Count(); ++i) {
        points += data.prg.points.PointAt(i)->HasValue() ? 1 : 0;
      }
    }
    com.ClosePort();
    // What the simulator and the port layer take of an echo beyond its two byte times.
    bareFactor = BareSecondsPerEcho(baud, baud >= 100000 ? 200 : 40) / (2 * byteSeconds);
    hw.Connect(1);
  }
  if (points == 0 || wire <= 0) {
    state.SkipWithError("nothing measured");
    return;
  }
  const std::size_t tenth = std::max<std::size_t>(1, perPiece.size() / 10);
  const double first = std::accumulate(perPiece.begin(), perPiece.begin() + tenth, 0.0);
  const double last = std::accumulate(perPiece.end() - tenth, perPiece.end(), 0.0);
  const double n = static_cast<double>(points);
  state.counters["pieces"] = pieces;
  state.counters["point_ms"] = wall / n * 1e3;
  state.counters["wire_ms"] = wire / n * 1e3;
  // All host time beyond the wire, the simulator's included.
  state.counters["host_pct"] = (wall - wire) / wire * 100.0;
  // Beyond what the bare port calls take for the same bytes: the run's own share.
  state.counters["run_pct"] = (wall - wire * bareFactor) / wire * 100.0;
  state.counters["ratio"] = wall / (wire * bareFactor);
  // The last tenth of the pieces against the first: 1 when the time per piece stays flat.
  state.counters["flat"] = last / first;
}

BENCHMARK(BM_RunPerPoint)
    ->ArgNames({"baud"})
    ->Args({4800})
    ->Args({115200})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
