// List loads, saves and lookups against plain containers doing the same work in the same run. Each
// benchmark runs at several sizes: a per-entry time that stays flat means linear growth, and
// "ratio" is our time over the baseline's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "model/Kel_ELLI.h"
#include "model/Kel_LDBO.h"
#include "model/Kel_LDBO_TXT.h"
#include "model/Kel_OLLI.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kHeader[] = "H1\r\nH2\r\nH3\r\nH4\r\nH5\r\nH6\r\nH7\r\nH8\r\n";

void Fill(Kel_BLC_ASC& block, const std::string& bytes) {
  block.Alloc(static_cast<std::int32_t>(bytes.size()) + 1);
  std::memcpy(block.Data(), bytes.data(), bytes.size());
  block.SetLen(static_cast<std::int32_t>(bytes.size()));
  block.SetPos(0);
}

std::string ListFile(std::int32_t n) {
  std::string s = kHeader;
  for (std::int32_t i = 1; i <= n; ++i) {
    s += "111;1;" + std::to_string(i) + ";Name" + std::to_string(i) + ";Some text;;;;;\r\n";
  }
  return s;
}

std::string TableFile(std::int32_t n, const char* prefix) {
  std::string s = kHeader;
  for (std::int32_t i = 0; i < n; ++i) {
    s += "{KEY_" + std::to_string(i) + "}" + prefix + std::to_string(i) + ";\r\n";
  }
  return s;
}

struct PlainEntry {
  int kind;
  int number;
  std::string name;
  std::string text;
};

// The same file split into lines and fields with std::string.
// Every line after the eight header lines of a file whose lines end with CR LF.
template <typename Fn>
void ForEachEntryLine(const std::string& bytes, Fn fn) {
  std::size_t pos = 0;
  for (int header = 0; header < 8; ++header) {
    pos = bytes.find('\n', pos) + 1;
  }
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\r', pos);
    if (end == std::string::npos) {
      end = bytes.size();
    }
    fn(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
}

std::vector<PlainEntry> PlainListLoad(const std::string& bytes) {
  std::vector<PlainEntry> out;
  ForEachEntryLine(bytes, [&](const std::string& line) {
    std::size_t f[5] = {};
    std::size_t at = 0;
    for (std::size_t& k : f) {
      k = line.find(';', at);
      at = k + 1;
    }
    out.push_back({std::stoi(line.substr(f[0] + 1, f[1] - f[0] - 1)),
                   std::stoi(line.substr(f[1] + 1, f[2] - f[1] - 1)),
                   line.substr(f[2] + 1, f[3] - f[2] - 1), line.substr(f[3] + 1, f[4] - f[3] - 1)});
  });
  return out;
}

// Runs ours and the baseline once per iteration, after an untimed setup; reports ours as the
// iteration time.
template <typename Setup, typename Ours, typename Base>
void Compare(benchmark::State& state, std::int32_t entries, Setup setup, Ours ours, Base base) {
  double oursTotal = 0;
  double baseTotal = 0;
  for (auto _ : state) {
    setup();
    const auto t0 = Clock::now();
    ours();
    const auto t1 = Clock::now();
    base();
    const auto t2 = Clock::now();
    const double o = std::chrono::duration<double>(t1 - t0).count();
    oursTotal += o;
    baseTotal += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(o);
  }
  state.counters["ratio"] = oursTotal / baseTotal;
  state.counters["us_per_entry"] =
      oursTotal * 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(entries);
  state.SetComplexityN(entries);
}

// List files of a few sizes up to the most entries a list keeps, linear in the entries.
void ListFileRuns(benchmark::internal::Benchmark* b) {
  b->Arg(1024)->Arg(4096)->Arg(16384)->Arg(Kel_OLLI::kMaxCount);
  b->UseManualTime()->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

void BM_ListDatabaseLoad(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::string bytes = ListFile(n);
  Kel_BLC_ASC text;
  Fill(text, bytes);
  Kel_LDBO list;
  Compare(
      state, n, [] {},
      [&] {
        list.ReadFileText(&text, false);
        benchmark::DoNotOptimize(list.Count());
      },
      [&] { benchmark::DoNotOptimize(PlainListLoad(bytes)); });
}
BENCHMARK(BM_ListDatabaseLoad)->Apply(ListFileRuns);

// The file text built from a loaded list, against the same lines joined in a std::string.
void BM_ListDatabaseSave(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::string bytes = ListFile(n);
  Kel_BLC_ASC text;
  Fill(text, bytes);
  Kel_LDBO list;
  list.ReadFileText(&text, false);
  const std::vector<PlainEntry> plain = PlainListLoad(bytes);
  Compare(
      state, n, [] {},
      [&] {
        Kel_BLC_ASC out;
        list.BuildFileText(&out);
        benchmark::DoNotOptimize(out.Length());
      },
      [&] {
        std::string out = kHeader;
        for (const PlainEntry& e : plain) {
          out += "111;" + std::to_string(e.kind) + ";" + std::to_string(e.number) + ";" + e.name +
                 ";" + e.text + ";;;;;\r\n";
        }
        benchmark::DoNotOptimize(out.size());
      });
}
BENCHMARK(BM_ListDatabaseSave)->Apply(ListFileRuns);

// "{KEY}text;" lines into a map of case-folded keys; the first text of a key stays.
void PlainTableMerge(std::unordered_map<std::string, std::string>& table,
                     const std::string& bytes) {
  ForEachEntryLine(bytes, [&](const std::string& line) {
    const std::size_t open = line.find('{');
    const std::size_t close = line.find('}', open);
    const std::size_t semi = line.find(';', close);
    std::string key = line.substr(open + 1, close - open - 1);
    for (char& c : key) {
      c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    table.emplace(std::move(key), line.substr(close + 1, semi - close - 1));
  });
}

// A file of n keys, then one of n / 2 of the same keys in small letters and n new keys.
void BM_TextTableMerge(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::string firstBytes = TableFile(n, "first ");
  std::string secondBytes = TableFile(n / 2, "twin ");
  for (std::size_t i = std::strlen(kHeader); i < secondBytes.size(); ++i) {
    char& c = secondBytes[i];
    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  const std::string fresh = TableFile(n, "new ");
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (fresh.compare(i, 5, "{KEY_") == 0) {
      secondBytes += fresh.substr(i, fresh.find('\n', i) - i + 1).replace(1, 4, "NEW_");
    }
  }
  Kel_BLC_ASC first;
  Fill(first, firstBytes);
  Kel_BLC_ASC second;
  Fill(second, secondBytes);
  Kel_LDBO_TXT table;
  const std::int32_t lines = n + n / 2 + n;
  Compare(
      state, lines, [] {},
      [&] {
        table.Clear();
        table.ReadFileText(&first, true);
        table.ReadFileText(&second, true);
        benchmark::DoNotOptimize(table.Count());
      },
      [&] {
        std::unordered_map<std::string, std::string> plain;
        PlainTableMerge(plain, firstBytes);
        PlainTableMerge(plain, secondBytes);
        benchmark::DoNotOptimize(plain.size());
      });
  if (table.Count() != 2 * n) {
    state.SkipWithError("twins were kept");
  }
}
BENCHMARK(BM_TextTableMerge)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// A list of n elements numbered 1 .. n.
void FillNumbered(Kel_OLLI& list, std::int32_t n) {
  list.Clear();
  list.SetNumberingMode(Kel_OLLI::kNumberNext);
  list.AppendNewN(n);
}

// Every number looked up in turn: each lookup starts where the last one ended. Baseline: one
// walk over a linked list of as many nodes.
void BM_ListLookupByNumber(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  Kel_OLLI list;
  FillNumbered(list, n);
  std::vector<std::int32_t> plain(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    plain[static_cast<std::size_t>(i)] = i + 1;
  }
  Compare(
      state, n, [] {},
      [&] {
        for (std::int32_t k = 1; k <= n; ++k) {
          benchmark::DoNotOptimize(list.FindByNumber(k));
        }
      },
      [&] {
        std::size_t at = 0;
        for (std::int32_t k = 1; k <= n; ++k) {
          while (plain[at] != k) {
            at = (at + 1) % plain.size();
          }
          benchmark::DoNotOptimize(at);
        }
      });
}
BENCHMARK(BM_ListLookupByNumber)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(Kel_OLLI::kMaxCount)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// Sort keys in falling order, every number twice: the list's sort and duplicate count
// against std::stable_sort and std::sort over the same keys.
void BM_ListSortAndCountDuplicates(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  Kel_OLLI list;
  std::vector<std::int32_t> keys(static_cast<std::size_t>(n));
  Compare(
      state, n,
      [&] {
        FillNumbered(list, n);
        for (std::int32_t i = 0; i < n; ++i) {
          Kel_ELLI* e = list.At(i);
          e->SetSortKey(n - i);
          e->SetNumber(i / 2 + 1);
        }
      },
      [&] {
        list.Sort();
        benchmark::DoNotOptimize(list.CountDuplicateNumbers());
      },
      [&] {
        for (std::int32_t i = 0; i < n; ++i) {
          keys[static_cast<std::size_t>(i)] = n - i;
        }
        std::stable_sort(keys.begin(), keys.end());
        for (std::int32_t i = 0; i < n; ++i) {
          keys[static_cast<std::size_t>(i)] = i / 2 + 1;
        }
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(std::adjacent_find(keys.begin(), keys.end()));
      });
}
BENCHMARK(BM_ListSortAndCountDuplicates)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(Kel_OLLI::kMaxCount)
    ->UseManualTime()
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
