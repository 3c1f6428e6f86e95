// The data-file counter finding the next free result name past 0, 10 and 99 existing files and
// saving itself, against the file operations that cannot be avoided in the same run: one
// existence test per name tried and one safe save of the three lines. Counters: ratio =
// counter time / those operations; us_per_name shows the growth per name tried.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Kel_FILE.h"
#include "results/Kel_CTR_DNO.h"
#include "tests/base/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

void NextFree(benchmark::State& state) {
  const auto existing = static_cast<int>(state.range(0));
  TempFolder dir;
  char name[16];
  std::vector<std::string> paths;
  for (int i = 1; i <= existing + 1; ++i) {
    std::snprintf(name, sizeof name, "TEST%04d.DUS", i);
    paths.push_back(dir.Win(name));
    if (i <= existing) {
      TempFolder::WriteBytes(dir / name, "x");
    }
  }

  const std::string lines = "1 0  8 TEST####\r\nDUS\r\n" + TempFolder::WinOf(dir.Path()) + "\r\n";
  Kel_FILE plain;
  plain.SetPath(dir.Win("PLAIN.DNO").c_str());
  plain.SetMode(FILE_MODE_OVERWRITE);
  const int rounds = 200;
  const auto baseStart = Clock::now();
  for (int r = 0; r < rounds; ++r) {
    for (const std::string& path : paths) {
      benchmark::DoNotOptimize(GetFileAttributesA(path.c_str()));
    }
    plain.SaveBytes(reinterpret_cast<const BYTE*>(lines.data()), static_cast<DWORD>(lines.size()));
  }
  const double baseline = std::chrono::duration<double>(Clock::now() - baseStart).count() / rounds;

  Kel_CTR_DNO counter;
  counter.File().SetPath(dir.Win("DATEI.DNO").c_str());
  counter.Pattern().SetText("TEST####");
  counter.Extension().SetText("DUS");
  counter.Folder().SetText(TempFolder::WinOf(dir.Path()).c_str());
  double spent = 0;
  counter.Set(1, false);
  counter.Save();
  for (auto _ : state) {
    // Back to 1 as the stored file says, so that every round tries the same names.
    counter.Kel_CTR_TX::Set(1, false);
    Kel_FILE file;
    const auto start = Clock::now();
    benchmark::DoNotOptimize(counter.NextFreeFile(&file));
    spent += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double each = spent / static_cast<double>(state.iterations());
  state.counters["ratio"] = each / baseline;
  state.counters["us_per_name"] = each * 1e6 / (existing + 1);
}

BENCHMARK(NextFree)->Arg(0)->Arg(10)->Arg(99)->Unit(benchmark::kMicrosecond);

}  // namespace
