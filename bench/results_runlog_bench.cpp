// Run log of 50-point pieces: storing one more piece and finding the last one by its place,
// in logs that already hold 1,000 to 100,000 pieces, against appending the same bytes to a
// plain file in the same run. Counters: ratio = run-log time / plain-append time;
// us_per_piece stays flat as the log grows. The open case reads an existing log's index
// once: ns_per_block shows that the one pass grows linearly.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "results/Kel_DUR.h"
#include "tests/base/temp_folder.h"
#include "tests/results/run_points.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kPoints = 50;

void Fill(Kel_DUR& log, RunPoints& points, std::int32_t run) {
  log.Block().running = run;
  log.Block().result = 4;
  log.Block().goodPart = run;
  points.Measure(static_cast<std::uint32_t>(run));
}

// A log of `pieces` runs in the folder, left open.
void Build(Kel_DUR& log, RunPoints& points, const TempFolder& dir, std::int32_t pieces) {
  Kel_FILE file;
  file.SetPath(dir.Win("BENCH.DUS").c_str());
  log.SetPoints(&points);
  log.Create(&file);
  for (std::int32_t k = 1; k <= pieces; ++k) {
    Fill(log, points, k);
    log.WriteTestBlock();
  }
}

// One piece's bytes appended to an open plain file.
double PlainAppend(HANDLE handle, const std::vector<BYTE>& bytes, int times) {
  const auto start = Clock::now();
  for (int i = 0; i < times; ++i) {
    DWORD done = 0;
    SetFilePointer(handle, 0, nullptr, FILE_END);
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / times;
}

void StoreAndFindLast(benchmark::State& state) {
  const auto pieces = static_cast<std::int32_t>(state.range(0));
  TempFolder dir;
  RunPoints points(kPoints);
  Kel_DUR log;
  Build(log, points, dir, pieces);

  const std::vector<BYTE> bytes((kPoints + 2) * Kel_DURset::kLength, 0x5A);
  HANDLE plain = CreateFileA(dir.Win("PLAIN.BIN").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
  const double baseline = PlainAppend(plain, bytes, 2000);
  CloseHandle(plain);

  std::int32_t run = pieces;
  double spent = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    Fill(log, points, ++run);
    benchmark::DoNotOptimize(log.WriteTestBlock());
    benchmark::DoNotOptimize(log.SeekTest(run) && log.ReadTestBlock());
    spent += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double each = spent / static_cast<double>(state.iterations());
  state.counters["ratio"] = each / baseline;
  state.counters["us_per_piece"] = each * 1e6;
  state.counters["plain_us_per_piece"] = baseline * 1e6;
}

void OpenAndFindLast(benchmark::State& state) {
  const auto pieces = static_cast<std::int32_t>(state.range(0));
  TempFolder dir;
  RunPoints points(kPoints);
  {
    Kel_DUR log;
    Build(log, points, dir, pieces);
  }
  double spent = 0;
  for (auto _ : state) {
    Kel_DUR log;
    log.SetPoints(&points);
    log.File().SetPath(dir.Win("BENCH.DUR").c_str());
    const auto start = Clock::now();
    benchmark::DoNotOptimize(log.Open(false) && log.SeekTest(pieces) && log.ReadTestBlock());
    spent += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["ns_per_block"] = spent / static_cast<double>(state.iterations()) / pieces * 1e9;
}

BENCHMARK(StoreAndFindLast)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenAndFindLast)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
