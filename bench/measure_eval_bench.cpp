// Block evaluation of a measuring point: the demo station's definition (voltage, current,
// their ratio with its floor, a status byte, an output voltage through the output block and
// a temperature through a chained 12-bit calibration) turns raw blocks into its eight
// values, against a plain loop doing the same arithmetic on the same blocks. Counters:
// ratio = evaluation time / plain time in the same run, ns_per_point for both.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "measure/Kel_PZO_MV.h"

namespace {

using Clock = std::chrono::steady_clock;
using Block8 = std::array<std::uint8_t, 8>;
using Block16 = std::array<std::uint8_t, 16>;

struct CalDef {
  std::int32_t number;
  double a1, a0;
  std::uint8_t bits;
  std::int32_t chain;
};

constexpr CalDef kCals[] = {
    {1, 0.1, 0, 0, 0},    {2, 0.01, -5, 16, 0},   {3, 1, 0, 0, 0},
    {5, 0.001, 0, 16, 0}, {6, 0.0625, -40, 0, 7}, {7, 1, 0, 12, 0},
};

struct SlotDef {
  std::uint8_t mode, index;
  std::int32_t cal;
};

constexpr SlotDef kSlots[] = {{0x01, 0x00, 1}, {0x01, 0x01, 2}, {0x22, 0x01, 3},
                              {0x06, 0x06, 0}, {0x03, 0x10, 5}, {0x01, 0x02, 6}};

void Build(Kel_PZO_MV& table) {
  for (const CalDef& c : kCals) {
    auto* row = dynamic_cast<Kel_PZE_CAL*>(table.Calibrations().AppendNew());
    row->SetKind(1);
    row->SetNumber(c.number);
    row->kind = 1;
    row->a[1] = c.a1;
    row->a[0] = c.a0;
    row->bitWidth = c.bits;
    row->chain.SetNumber(c.chain);
  }
  auto* mv = dynamic_cast<Kel_PZE_MV*>(table.AppendNew());
  mv->SetKind(1);
  mv->SetNumber(1);
  mv->mvNo = 33;
  mv->hw = 0x10;
  for (int i = 0; i < 6; ++i) {
    mv->slots[i].mode = kSlots[i].mode;
    mv->slots[i].index = kSlots[i].index;
    mv->slots[i].SetNumber(kSlots[i].cal);
  }
  table.CheckRefs();
}

double Word(const std::uint8_t* b, int k) {
  return b[2 * k] + 256.0 * b[2 * k + 1];
}

// Halves away from zero, then the low n bits, as the calibrations mask a raw number.
double Masked(double x, int n) {
  const auto r = static_cast<std::int64_t>(x >= 0 ? x + 0.5 : x - 0.5);
  return static_cast<double>(r & ((std::int64_t{1} << n) - 1));
}

// The same arithmetic written out: what the evaluation costs beyond it is the price of the
// definition being data. A run evaluates one point per measurement, so this is one call per
// point too, not a loop the compiler could spread over many points at once.
// The coefficients come from the calibration table, as the evaluation's do.
[[gnu::noinline]] void Plain(const std::uint8_t* m, const std::uint8_t* out, double* value,
                             std::uint8_t* bytes) {
  for (int i = 0; i < 8; ++i) {
    value[i] = 0;
    bytes[i] = 0;
  }
  const CalDef& u = kCals[0];
  const CalDef& current = kCals[1];
  const CalDef& r = kCals[2];
  const CalDef& preset = kCals[3];
  const CalDef& t = kCals[4];
  const CalDef& raw = kCals[5];
  value[0] = u.a1 * Word(m, 0) + u.a0;
  value[1] = current.a1 * Masked(Word(m, 1), 16) + current.a0;
  bytes[3] = m[6];
  value[4] = preset.a1 * Masked(Word(out, 2), 16) + preset.a0;
  value[5] = t.a1 * (raw.a1 * Masked(Word(m, 2), 12) + raw.a0) + t.a0;
  double d = value[1];
  if (d <= 0) {
    d = 0.0005 * r.a1;
  }
  value[2] = r.a1 * (value[0] / d) + r.a0;
}

struct Point {
  Block8 measured;
  Block16 output;
};

// Each point has its own raw blocks, as the points of a run do: its output block carries its
// own preset voltage.
std::vector<Point> Points(const Kel_PZE_MV& mv, int n) {
  std::vector<Point> points;
  for (int i = 0; i < n; ++i) {
    const auto w0 = static_cast<std::uint16_t>(9000 + i * 37 % 4000);
    const auto w1 = static_cast<std::uint16_t>(500 + i * 13 % 700);
    const auto w2 = static_cast<std::uint16_t>(0xF000 | (1200 + i % 800));
    Point p{{static_cast<std::uint8_t>(w0), static_cast<std::uint8_t>(w0 >> 8),
             static_cast<std::uint8_t>(w1), static_cast<std::uint8_t>(w1 >> 8),
             static_cast<std::uint8_t>(w2), static_cast<std::uint8_t>(w2 >> 8),
             static_cast<std::uint8_t>(i % 5), 0},
            {}};
    ChannelValueBlock preset;
    preset.status = 1;
    preset.real[0] = 4.0 + (i % 100) * 0.02;
    mv.ValuesToRaw(p.output.data(), &preset);
    points.push_back(p);
  }
  return points;
}

void EvaluatePoint(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  Kel_PZO_MV table;
  Build(table);
  const Kel_PZE_MV* mv = table.DefinitionAt(0);
  const std::vector<Point> blocks = Points(*mv, points);
  Kel_MWerg0 record;
  double value[8];
  std::uint8_t bytes[8];
  double ours = 0;
  double plain = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const Point& p : blocks) {
      mv->EvaluateBlock(p.measured.data(), p.output.data(), &record);
      benchmark::DoNotOptimize(record.value[2]);
    }
    const auto t1 = Clock::now();
    for (const Point& p : blocks) {
      Plain(p.measured.data(), p.output.data(), value, bytes);
      benchmark::DoNotOptimize(value[2]);
      benchmark::DoNotOptimize(bytes[3]);
    }
    const auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double n = static_cast<double>(state.iterations()) * points;
  state.counters["ratio"] = plain > 0 ? ours / plain : 0;
  state.counters["ns_per_point"] = ours / n * 1e9;
  state.counters["plain_ns_per_point"] = plain / n * 1e9;
}

}  // namespace

BENCHMARK(EvaluatePoint)->ArgName("points")->Arg(1)->Arg(64)->Arg(1024)->UseManualTime();
