// A whole program of up to 999 rows in every table, saved to a file and loaded back in each
// file form, against saving and loading the same bytes raw (the lines appended as they stand
// and read back by the line reader) in the same run. Counters: ratio = program time / raw
// time, ms = program load plus save, ns_per_row and raw_ns_per_row to show linear growth.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_FILE.h"
#include "testprog/Kel_DPP.h"
#include "tests/base/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Numbers run from 1 without gaps, while kind, usage and group cycle through 1 to 3, 1 to 5 and 0
// to 10, so rows differ in a repeatable way. Row i = 13 gets kind 2, number 14, usage 4 and group
// 2.
void Fill(Kel_PZO& table, std::int32_t rows) {
  for (std::int32_t i = 0; i < rows; ++i) {
    auto* row = dynamic_cast<Kel_PZE*>(table.AppendNew());
    row->SetFlags(1);
    row->SetKind(static_cast<std::int16_t>(1 + i % 3));
    row->SetNumber(i + 1);
    row->SetUsage(static_cast<std::int16_t>(1 + i % 5));
    row->SetGroup(static_cast<std::int16_t>(i % 11));
    row->SetNameText(("ROW" + std::to_string(i)).c_str());
    row->SetTextText("a description of the row as a user would type it");
  }
}

void Build(Kel_DPP& set, std::int32_t rows) {
  set.header.SetLineText("BENCH", 2);
  set.general.text1.SetText("BENCH");
  set.general.text3.SetText("a program of many rows");
  for (int i = 0; i < 27; ++i) {
    set.texts.Line(i)->SetText("a line of the program's free text");
  }
  // The casts give the braced list one element type; the members' own pointer types would not
  // deduce to a common one. The seven tables here are the factor 7 in LoadAndSave's per-row
  // counters, so the two must change together.
  for (Kel_PZO* table : {static_cast<Kel_PZO*>(&set.steps), static_cast<Kel_PZO*>(&set.positions),
                         static_cast<Kel_PZO*>(&set.dpa), static_cast<Kel_PZO*>(&set.procedures),
                         static_cast<Kel_PZO*>(&set.tolerances),
                         static_cast<Kel_PZO*>(&set.diagnoses), static_cast<Kel_PZO*>(&set.bins)}) {
    Fill(*table, rows);
  }
}

// The values travel as the benchmark's first argument and are cast back in LoadAndSave.
enum Form : std::int64_t { kRecord, kSelective, kText };

bool Save(Kel_DPP& set, Form form, Kel_FILE* file) {
  switch (form) {
    case kRecord:
      return set.SaveRecordFile(file);
    case kSelective:
      return set.SaveSelectiveFile(file, 0xFFFF);
    case kText:
      return set.SaveTextFile(file);
  }
  // Reached only by a value outside the enum, which Args never passes.
  return false;
}

bool Load(Kel_DPP& set, Form form, Kel_FILE* file) {
  switch (form) {
    case kRecord:
      return set.LoadRecordFile(file);
    case kSelective:
      return set.LoadSelectiveFile(file);
    case kText:
      return set.LoadTextFile(file);
  }
  return false;
}

void LoadAndSave(benchmark::State& state) {
  const auto form = static_cast<Form>(state.range(0));
  const auto rows = static_cast<std::int32_t>(state.range(1));
  Kel_DPP source;
  Build(source, rows);
  TempFolder dir;
  Kel_FILE file;
  file.Init(FILE_MODE_OVERWRITE, 0);
  file.SetPath(dir.Win("P.DP1").c_str());
  Kel_FILE raw;
  raw.Init(FILE_MODE_OVERWRITE, 0);
  raw.SetPath(dir.Win("RAW.DP1").c_str());
  if (!Save(source, form, &file)) {
    // SkipWithError only marks the run, so the return is needed to keep the loop from starting.
    state.SkipWithError("the program could not be saved");
    return;
  }
  // The raw side: the lines of the saved file, as they stand.
  std::vector<Kel_BLC_STR> lines;
  {
    Kel_BLC_ASC saved;
    saved.LoadFile(&file);
    Kel_BLC_STR line;
    while (saved.ReadLine(&line)) {
      // Each line is stored as its own element because the next ReadLine reuses the same variable.
      lines.emplace_back(line);
    }
  }
  {
    Kel_BLC_ASC out;
    out.Alloc(65535);
    for (const Kel_BLC_STR& l : lines) {
      out.AppendLine(&l);
    }
    // The raw file has to exist before the loop, since each round loads it before writing it
    // again.
    out.SaveFile(&raw);
  }
  Kel_DPP loaded;
  double ours = 0;
  double base = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // Load comes first because the file already holds the source program; from the second round on
    // it reads what the previous round saved.
    benchmark::DoNotOptimize(Load(loaded, form, &file));
    benchmark::DoNotOptimize(Save(loaded, form, &file));
    const auto t1 = Clock::now();
    {
      // The inner scope ends before t2, so destroying both buffers counts as raw time.
      Kel_BLC_ASC in;
      in.LoadFile(&raw);
      Kel_BLC_STR line;
      std::int32_t n = 0;
      while (in.ReadLine(&line)) {
        ++n;
      }
      benchmark::DoNotOptimize(n);
      Kel_BLC_ASC out;
      out.Alloc(65535);
      for (const Kel_BLC_STR& l : lines) {
        out.AppendLine(&l);
      }
      out.SaveFile(&raw);
    }
    const auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    base += std::chrono::duration<double>(t2 - t1).count();
    // Only the program's side is reported as iteration time; the raw side shows up in the counters
    // alone.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double iterations = static_cast<double>(state.iterations());
  // Rows of all seven tables together: 999 rows give 6993, so 7 ms a round is about 1001 ns per
  // row.
  const double cells = static_cast<double>(rows) * 7;
  state.counters["ratio"] = base > 0 ? ours / base : 0;
  state.counters["ms"] = ours / iterations * 1e3;
  state.counters["ns_per_row"] = ours / iterations / cells * 1e9;
  state.counters["raw_ns_per_row"] = base / iterations / cells * 1e9;
}

void Args(benchmark::internal::Benchmark* b) {
  for (std::int64_t form : {kRecord, kSelective, kText}) {
    // Each size is three times the last, so linear growth keeps the time per row about level.
    for (std::int64_t rows : {111, 333, 999}) {
      b->Args({form, rows});
    }
  }
}

}  // namespace

// UseManualTime makes the library use the value given to SetIterationTime; without it the raw side
// would be timed too.
BENCHMARK(LoadAndSave)->ArgNames({"form", "rows"})->Apply(Args)->UseManualTime();
