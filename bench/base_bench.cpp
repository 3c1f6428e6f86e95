// Base services against plain baselines measured in the same run: line loading against
// std::getline, the line writer against std::string, and text lookups against a raw read of
// the same file. Each benchmark reports ratio = our time / baseline time.
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_FILE.h"

#include "tests/base/temp_folder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Times ours and the baseline once per iteration and reports their ratio.
template <typename Ours, typename Baseline>
void Compare(benchmark::State& state, Ours ours, Baseline baseline) {
  // Both sums run over all iterations and are divided only at the end, so long iterations weigh
  // more: 3 s against 2 s in total gives a ratio of 1.5.
  double oursTime = 0;
  double baseTime = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ours();
    // One reading ends our span and starts the baseline's, so both sides run back to back in each
    // iteration.
    const auto t1 = Clock::now();
    baseline();
    const auto t2 = Clock::now();
    oursTime += std::chrono::duration<double>(t1 - t0).count();
    baseTime += std::chrono::duration<double>(t2 - t1).count();
  }
  // A baseline too short for the clock to register gives 0 instead of a division by zero.
  state.counters["ratio"] = baseTime > 0 ? oursTime / baseTime : 0;
}

// For i = 3 this gives "12 1 3;a line of a record file with some text;21", so lines grow slightly
// with the digits of i.
std::string LineOf(int i) {
  return "12 1 " + std::to_string(i) + ";a line of a record file with some text;" +
         std::to_string(i * 7);
}

std::string TextOf(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += LineOf(i) + "\r\n";
  }
  return text;
}

// The file is written once, before timing; each side then opens and reads it anew in every
// iteration, so opening counts on both.
void LineLoad(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  TempFolder folder;
  const std::filesystem::path path = folder / "LINES.TXT";
  TempFolder::WriteBytes(path, TextOf(lines));
  // A sink that both sides add to, so that the compiler keeps the reading; it is neither checked
  // nor reported.
  std::int64_t bytes = 0;
  Compare(
      state,
      [&] {
        Kel_FILE file;
        file.SetPath(TempFolder::WinOf(path).c_str());
        Kel_BLC_ASC text;
        text.LoadFile(&file);
        Kel_BLC_STR line;
        while (text.ReadLine(&line)) {
          bytes += line.Length();
        }
        benchmark::DoNotOptimize(bytes);
      },
      [&] {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        // The stream is binary and getline splits at the line feed only, so the carriage return
        // stays in the line and is counted.
        while (std::getline(in, line)) {
          bytes += static_cast<std::int64_t>(line.size());
        }
        benchmark::DoNotOptimize(bytes);
      });
}

void LineWrite(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  std::string texts[16];
  Kel_BLC_STR blocks[16];
  for (int i = 0; i < 16; ++i) {
    texts[i] = LineOf(i);
    blocks[i].SetText(texts[i].c_str());
  }
  Compare(
      state,
      [&] {
        Kel_BLC_ASC text;
        for (int i = 0; i < lines; ++i) {
          text.AppendLine(&blocks[i % 16]);
        }
        benchmark::DoNotOptimize(text.Data());
      },
      [&] {
        // Starts empty in each iteration, as our writer does, so the cost of growing the buffer is
        // part of the measurement.
        std::string text;
        for (int i = 0; i < lines; ++i) {
          text += texts[i % 16];
          text += "\r\n";
        }
        benchmark::DoNotOptimize(text.data());
      });
}

// Text n of a catalogue through the text service, against reading the file raw each time.
void TextLookup(benchmark::State& state) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "W" / "TXT" / "DE");
  const std::filesystem::path path = folder / "W" / "TXT" / "DE" / "B.TSY";
  TempFolder::WriteBytes(path, TextOf(200));
  Kel_CFG cfg;
  cfg.Sys().WorkingFolder().SetText(TempFolder::WinOf(folder / "W").c_str());
  std::int64_t bytes = 0;
  // Lives outside the lambda so that successive iterations ask for successive texts: n = 199 asks
  // for text 200, n = 200 for text 1 again.
  int n = 0;
  Compare(
      state,
      [&] {
        Kel_BLC_STR line;
        cfg.GetText("B.TSY", static_cast<std::int16_t>(1 + n++ % 200), &line);
        bytes += line.Length();
        benchmark::DoNotOptimize(bytes);
      },
      [&] {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        // Copies all 200 lines, while our side fetches a single text per iteration.
        all << in.rdbuf();
        bytes += static_cast<std::int64_t>(all.str().size());
        benchmark::DoNotOptimize(bytes);
      });
}

}  // namespace

// Arg is the line count read through state.range(0). The time printed covers our side and the
// baseline together, as both run inside the loop; only the ratio separates them.
BENCHMARK(LineLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(LineWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(TextLookup)->Unit(benchmark::kMicrosecond);
