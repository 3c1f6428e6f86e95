// Timing helpers for the benchmarks that report a ratio against a baseline measured in the
// same run.
#ifndef SERANTO_BENCH_COMPARE_H
#define SERANTO_BENCH_COMPARE_H

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

// Seconds for each of `count` calls of `op`.
template <class Op>
double SecondsEach(benchmark::IterationCount count, Op op) {
  auto start = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < count; ++i) {
    op();
  }
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / static_cast<double>(count);
}

// Runs `ours` in the benchmark loop and `baseline` as often before it; reports
// ours / baseline as "ratio".
template <class Ours, class Baseline>
void Compare(benchmark::State& state, Ours ours, Baseline baseline) {
  double base = SecondsEach(state.max_iterations, baseline);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ours();
  }
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  double each = spent.count() / static_cast<double>(state.iterations());
  state.counters["ratio"] = each / base;
  state.counters["baseline_us"] = base * 1e6;
}

}  // namespace bench

#endif
