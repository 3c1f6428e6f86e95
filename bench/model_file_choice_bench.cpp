// The file choice's sort of a large folder listing against std::sort of the same names in
// the same run; "ratio" is our time over the baseline's, and a ratio that stays flat across
// the sizes means the sort grows as n log n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compare.h"
#include "model/Kel_FILE_DIR.h"

namespace {

// Names in a scrambled order, as a folder search gives them.
std::vector<std::string> Names(std::int64_t n) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(n));
  std::uint32_t x = 12345;
  for (std::int64_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    names.push_back("P" + std::to_string(x % 1000000u) + "_" + std::to_string(i));
  }
  return names;
}

void BM_FileChoiceSortByName(benchmark::State& state) {
  const std::vector<std::string> names = Names(state.range(0));
  Kel_ELO_DIR list;
  std::vector<Kel_ELLI*> listed;
  for (const std::string& name : names) {
    auto* e = static_cast<Kel_ELE_DIR*>(list.AppendNew());
    e->Name().SetText(name.c_str());
    listed.push_back(e);
  }
  std::vector<std::string> plain;
  // Each round starts from the order of the search: the entries put back, the names copied.
  bench::Compare(
      state,
      [&] {
        list.Arrange(listed);
        list.SortByName(Kel_ELO_DIR::kDescending);
        benchmark::DoNotOptimize(list.Count());
      },
      [&] {
        plain = names;
        std::sort(plain.begin(), plain.end(), std::greater<>());
        benchmark::DoNotOptimize(plain.data());
      });
}

BENCHMARK(BM_FileChoiceSortByName)->Arg(1000)->Arg(4000)->Arg(16000);

}  // namespace
