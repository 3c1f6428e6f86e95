// Classification and statistics of one tolerance row: 1,000,000 values classified against
// both limit pairs (the class diagnosis offered to a holder, the crossed limit substituted)
// and added to the row's accumulator and histogram, against a plain loop doing the same
// comparisons and sums. Counters: ratio = row time / plain time in the same run, ns_per_value
// for both, and rss_growth_kb, the resident memory gained over the run (flat: about 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "measure/Kel_PZE_DTC.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kValues = 1000000;
// Ascending order is required: lower outer, lower inner, upper inner, upper outer limit, as
// PlainClass compares them.
constexpr double kLimits[4] = {1.0, 2.0, 8.0, 10.0};

// Resident pages are the second field of statm; with pages of 4 KB, 2500 pages give 10000. An
// unreadable file gives 0.
long ResidentKb() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
      resident = 0;
    }
    std::fclose(f);
  }
  return resident * 4;
}

// The fixed seed repeats the same values in every run. The top 24 bits of x are scaled into 0 up
// to but not including 12, so values fall on both sides of every limit.
std::vector<double> Values() {
  std::vector<double> v(kValues);
  std::uint32_t x = 12345;
  for (double& d : v) {
    x = x * 1664525u + 1013904223u;
    d = (x >> 8) * (12.0 / 16777216.0);
  }
  return v;
}

struct Plain {
  double min = 0, max = 0, sum = 0, squares = 0;
  std::int32_t count = 0;
  std::int32_t histo[12] = {};
  std::int32_t classes[6] = {};
};

// The later test overrides the earlier one: 0.5 is set to 2, then to 1. A value equal to a limit
// keeps the inner class, so 2.0 gives 3 and 10.0 gives 4.
int PlainClass(double v) {
  int c = 3;
  if (v < kLimits[1]) {
    c = 2;
  }
  if (v < kLimits[0]) {
    c = 1;
  }
  if (c < 3) {
    return c;
  }
  if (v > kLimits[2]) {
    c = 4;
  }
  if (v > kLimits[3]) {
    c = 5;
  }
  return c;
}

void PlainRun(const std::vector<double>& values, Plain& p) {
  for (double v : values) {
    const int c = PlainClass(v);
    ++p.classes[c];
    // Above the upper outer limit the limit itself is accumulated: 11.3 adds 10 to the sum and 100
    // to the squares. Class 1 values go in unchanged.
    if (c == 5) {
      v = kLimits[3];
    }
    // Without this the initial 0 would stay the minimum, since no value is negative.
    if (p.count == 0) {
      p.min = p.max = v;
    }
    p.min = v < p.min ? v : p.min;
    p.max = v > p.max ? v : p.max;
    ++p.count;
    p.sum += v;
    p.squares += v * v;
    // Bins are 1 wide and start at index 1: 2.5 lands in bin 3, 10 in bin 11. The tiny addend
    // lifts values a rounding error below an edge over it.
    double e = v / 1.0 + 1e-12;
    int k = e >= 11 ? 11 : (e < 0 ? 0 : static_cast<int>(e) + 1);
    ++p.histo[k];
  }
}

void ClassifyAndAccumulate(benchmark::State& state) {
  const std::vector<double> values = Values();
  // Tables are destroyed in reverse order, so each goes before the one it points to; keep this
  // declaration order.
  Kel_PZO_DSO bins;
  Kel_PZO_DIA dias;
  Kel_PZO_DTC tols;
  dias.bins = &bins;
  tols.diagnoses = &dias;
  for (int k = 1; k <= 5; ++k) {
    auto* d = dynamic_cast<Kel_PZE_DIA*>(dias.AppendNew());
    d->SetNumber(50 + k);
    d->SetKind(static_cast<std::int16_t>(k == 3 ? 4 : (k == 5 ? 0x8C : 12)));
    d->SetGroup(static_cast<std::int16_t>(k * 10));
  }
  auto* tol = dynamic_cast<Kel_PZE_DTC*>(tols.AppendNew());
  tol->InitNew();
  tol->SetNumber(1);
  tol->SetKind(Kel_PZE_DTC::kByLimits | Kel_PZE_DTC::kStatistics);
  for (int i = 0; i < 4; ++i) {
    tol->limits.limit[i] = kLimits[i];
  }
  // PlainRun has the same origin and step written into its bin formula; change both together.
  tol->x0 = 0;
  tol->dx = 1;
  dias.CheckRefs();
  tols.CheckRefs();

  double ours = 0;
  double plain = 0;
  // Read after the setup, so the 8 MB of input values do not count as growth.
  const long before = ResidentKb();
  for (auto _ : state) {
    // Runs before the first clock reading, so each pass starts afresh and the reset is not timed.
    tol->ResetStatistics();
    auto t0 = Clock::now();
    for (double v : values) {
      // A new holder for each value, so its construction and destruction count in our time.
      Kel_ER_DIA holder;
      tol->Classify(0, v, holder);
      tol->AddValue(v, 1);
    }
    auto t1 = Clock::now();
    Plain p;
    PlainRun(values, p);
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(tol->stats[0].sum);
    ours += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    // Hands the framework our span alone, leaving out the reset and the plain loop.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double n = static_cast<double>(state.iterations()) * kValues;
  state.counters["ratio"] = plain > 0 ? ours / plain : 0;
  state.counters["ns_per_value"] = ours / n * 1e9;
  state.counters["plain_ns_per_value"] = plain / n * 1e9;
  state.counters["rss_growth_kb"] = static_cast<double>(ResidentKb() - before);
}

}  // namespace

BENCHMARK(ClassifyAndAccumulate)->UseManualTime()->Unit(benchmark::kMillisecond);
