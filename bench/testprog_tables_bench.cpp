// A table written as record lines and read back in each store mode, against writing and
// reading the same bytes raw: in memory (the lines appended as they stand and read back by
// the line reader) and through a file (the same, with the block saved and loaded between).
// Counters: ratio = table time / raw time in the same run, ns_per_row and raw_ns_per_row to
// show that both grow linearly with the rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "testprog/Kel_PZO.h"
#include "tests/base/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

void Build(Kel_PZO& table, std::int32_t rows) {
  for (std::int32_t i = 0; i < rows; ++i) {
    auto* row = dynamic_cast<Kel_PZE*>(table.AppendNew());
    row->SetFlags(1);
    row->SetKind(static_cast<std::int16_t>(1 + i % 7));
    row->SetNumber(i + 1);
    row->SetSortKey(i);
    row->SetAccumulated(static_cast<std::int16_t>(i % 31));
    row->SetUsage(static_cast<std::int16_t>(i % 5));
    row->SetGroup(static_cast<std::int16_t>(i % 11));
    row->SetNameText(("Row" + std::to_string(i)).c_str());
    row->SetTextText("a description of the row as a user would type it");
  }
}

// Saves the block into the file and loads it back, when there is a file.
void ThroughFile(Kel_BLC_ASC& block, Kel_FILE* file) {
  if (file != nullptr) {
    block.SaveFile(file);
    block.LoadFile(file);
  }
  block.SetPos(0);
}

void RoundTrip(benchmark::State& state, bool viaFile) {
  const auto mode = static_cast<std::uint16_t>(state.range(0));
  const auto rows = static_cast<std::int32_t>(state.range(1));
  Kel_PZO source;
  Build(source, rows);
  // Modes 2 and 5 store into rows of the same numbers; the table keeps its size.
  Kel_PZO kept;
  Build(kept, rows);
  TempFolder dir;
  Kel_FILE file;
  file.Init(FILE_MODE_OVERWRITE, 0);
  file.SetPath(dir.Win("T.DP1").c_str());
  Kel_FILE* through = viaFile ? &file : nullptr;

  // The raw side: the same lines, as they stand.
  std::vector<Kel_BLC_STR> lines;
  {
    Kel_BLC_PZ out;
    out.Alloc(65535);
    source.WriteRecords(&out);
    out.WriteEndLine();
    out.SetPos(0);
    Kel_BLC_STR line;
    while (out.ReadLine(&line)) {
      lines.emplace_back(line);
    }
  }

  double ours = 0;
  double raw = 0;
  for (auto _ : state) {
    // The table read into is made and freed outside the timing: only writing and reading
    // are measured.
    Kel_PZO fresh;
    const auto t0 = Clock::now();
    {
      Kel_BLC_PZ out;
      out.Alloc(65535);
      source.WriteRecords(&out);
      out.WriteEndLine();
      ThroughFile(out, through);
      out.SetMaskMode(mode);
      out.SetMask(0xFFFF);
      out.SetReserved(1000);
      Kel_PZO& target = (mode == 2 || mode == 5) ? kept : fresh;
      benchmark::DoNotOptimize(target.ReadRecords(&out));
      benchmark::DoNotOptimize(target.Count());
    }
    const auto t1 = Clock::now();
    {
      Kel_BLC_ASC out;
      out.Alloc(65535);
      for (const Kel_BLC_STR& l : lines) {
        out.AppendLine(&l);
      }
      ThroughFile(out, through);
      Kel_BLC_STR line;
      std::int32_t n = 0;
      while (out.ReadLine(&line)) {
        ++n;
      }
      benchmark::DoNotOptimize(n);
    }
    const auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    raw += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ratio"] = raw > 0 ? ours / raw : 0;
  state.counters["ns_per_row"] = ours / iterations / rows * 1e9;
  state.counters["raw_ns_per_row"] = raw / iterations / rows * 1e9;
}

void TableInMemory(benchmark::State& state) {
  RoundTrip(state, false);
}

void TableThroughFile(benchmark::State& state) {
  RoundTrip(state, true);
}

void Args(benchmark::internal::Benchmark* b) {
  for (std::int64_t mode = 0; mode <= 5; ++mode) {
    for (std::int64_t rows : {111, 333, 999}) {
      b->Args({mode, rows});
    }
  }
}

}  // namespace

BENCHMARK(TableInMemory)->ArgNames({"mode", "rows"})->Apply(Args)->UseManualTime();
BENCHMARK(TableThroughFile)->ArgNames({"mode", "rows"})->Apply(Args)->UseManualTime();
