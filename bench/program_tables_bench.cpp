// The step table of a large program: re-resolving every step's position, procedure and DPA
// references against tables of the same size, and the procedure table written as text lines
// and read back. Counters: ratio = our time / the baseline's in the same run; the baseline
// of the check looks the same numbers up in plain arrays, that of the lines appends and reads
// the same lines unparsed. ns_per_row shows how both grow with the rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "bench/compare.h"
#include "measure/Kel_DHW.h"
#include "testprog/Kel_PZE_DSE.h"

namespace {

template <class Row>
Row* Add(Kel_PZO& table, std::int32_t number) {
  auto* row = dynamic_cast<Row*>(table.AppendNew());
  row->SetFlags(1);
  row->SetKind(3);
  row->SetNumber(number);
  row->SetUsage(1);
  row->SetNameText(("R" + std::to_string(number)).c_str());
  return row;
}

struct Program {
  Kel_DHW dhw;
  Kel_PZO_DIA diagnoses;
  Kel_PZO_DSO bins;
  Kel_PZO_DTC tolerances;
  Kel_PZO_DPA dpa;
  Kel_PZO_DPO positions;
  Kel_PZO_DPR procedures;
  Kel_PZO_DSE steps;

  explicit Program(std::int32_t rows) {
    diagnoses.bins = &bins;
    tolerances.diagnoses = &diagnoses;
    procedures.hardware = &dhw;
    procedures.tolerances = &tolerances;
    positions.dpaTable = &dpa;
    steps.positions = &positions;
    steps.procedures = &procedures;
    steps.dpaTable = &dpa;
    Add<Kel_PZE_MV>(dhw.definitions, 1);
    for (std::int32_t i = 1; i <= rows; ++i) {
      Add<Kel_PZE_DTC>(tolerances, i);
      Add<Kel_PZE_DPA>(dpa, i)->SetGroup(static_cast<std::int16_t>(i));
      auto* pos = Add<Kel_PZE_DPO>(positions, i);
      pos->dpa[0].SetNumber(rows + 1 - i);
      auto* proc = Add<Kel_PZE_DPR>(procedures, i);
      proc->mv.SetNumber(1);
      for (int c = 0; c < 8; ++c) {
        proc->channel[c].word = static_cast<std::uint16_t>(c + 1);
        proc->channel[c].SetNumber(1 + (i * 7 + c) % rows);
        proc->values.real[c] = i * 0.125 + c;
      }
      auto* step = Add<Kel_PZE_DSE>(steps, i);
      step->SetKind(1);
      step->position.SetNumber(1 + (i * 13) % rows);
      step->procedure.SetNumber(rows + 1 - i);
      step->dpa[0].SetNumber(i);
      step->dpa[1].SetNumber(1 + (i * 31) % rows);
    }
  }
};

// The same references looked up by number in plain arrays of the rows' numbers.
std::int32_t LookUpPlain(const std::vector<std::int32_t>& numbers,
                         const std::vector<std::int32_t>& wanted) {
  std::int32_t found = 0;
  for (const std::int32_t n : wanted) {
    for (const std::int32_t m : numbers) {
      if (m == n) {
        ++found;
        break;
      }
    }
  }
  return found;
}

void StepCheckRefs(benchmark::State& state) {
  const auto rows = static_cast<std::int32_t>(state.range(0));
  Program p(rows);
  std::vector<std::int32_t> numbers;
  std::vector<std::int32_t> wanted;
  for (std::int32_t i = 0; i < p.steps.Count(); ++i) {
    numbers.push_back(p.positions.RowAt(i)->GetNumber());
    const Kel_PZE_DSE* s = p.steps.StepAt(i);
    for (const std::int32_t n : {s->position.Number(), s->procedure.Number(), s->dpa[0].Number(),
                                 s->dpa[1].Number(), s->dpa[2].Number(), s->dpa[3].Number()}) {
      if (n != 0) {
        wanted.push_back(n);
      }
    }
  }
  bench::Compare(
      state, [&] { benchmark::DoNotOptimize(p.steps.CheckRefs()); },
      [&] { benchmark::DoNotOptimize(LookUpPlain(numbers, wanted)); });
  state.counters["ns_per_row"] =
      state.counters["baseline_us"] * state.counters["ratio"] * 1e3 / static_cast<double>(rows);
}

void ProcedureTextLines(benchmark::State& state) {
  const auto rows = static_cast<std::int32_t>(state.range(0));
  Program p(rows);
  p.procedures.CheckRefs();
  Kel_BLC_ASC written;
  written.Alloc(65535);
  p.procedures.WriteTextLines(&written, false);
  std::vector<Kel_BLC_STR> lines;
  written.SetPos(0);
  Kel_BLC_STR line;
  while (written.ReadLine(&line)) {
    lines.emplace_back(line);
  }
  bench::Compare(
      state,
      [&] {
        Kel_BLC_ASC out;
        out.Alloc(65535);
        p.procedures.WriteTextLines(&out, false);
        out.SetPos(0);
        Kel_PZO_DPR back;
        back.ReadTextLines(&out, 0);
        benchmark::DoNotOptimize(back.Count());
      },
      [&] {
        Kel_BLC_ASC out;
        out.Alloc(65535);
        for (const Kel_BLC_STR& l : lines) {
          out.AppendLine(&l);
        }
        out.SetPos(0);
        Kel_BLC_STR read;
        std::int32_t n = 0;
        while (out.ReadLine(&read)) {
          ++n;
        }
        benchmark::DoNotOptimize(n);
      });
  state.counters["ns_per_row"] =
      state.counters["baseline_us"] * state.counters["ratio"] * 1e3 / static_cast<double>(rows);
}

}  // namespace

BENCHMARK(StepCheckRefs)->ArgName("rows")->Arg(111)->Arg(333)->Arg(999);
BENCHMARK(ProcedureTextLines)->ArgName("rows")->Arg(111)->Arg(333)->Arg(999);
