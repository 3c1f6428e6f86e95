// Run logs: any bytes opened and walked block by block without fault. Every whole block read
// is stored again in a new log of the same points; that log reads back the same blocks.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "results/Kel_DUR.h"
#include "tests/results/run_points.h"

namespace {

struct Run {
  Kel_BlockDat block;
  std::vector<RunPoint> points;
};

std::string Folder() {
  static const std::string folder = [] {
    const auto path =
        std::filesystem::temp_directory_path() / ("seranto-dur-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

std::string Win(const std::string& path) {
  std::string text = path;
  for (char& c : text) {
    if (c == '/') {
      c = '\\';
    }
  }
  return text;
}

// Every whole block of the log, in order; at most `limit`.
std::vector<Run> ReadAll(Kel_DUR& log, RunPoints& points, std::size_t limit) {
  std::vector<Run> runs;
  if (!log.SeekTest(1)) {
    return runs;
  }
  for (std::size_t guard = 0; guard < limit; ++guard) {
    const bool whole = log.ReadTestBlock();
    if (!whole && !log.ShortBlock()) {
      break;
    }
    if (whole) {
      runs.push_back({log.Block(), points.points});
    }
  }
  return runs;
}

bool SameBlock(const Kel_BlockDat& a, const Kel_BlockDat& b) {
  return a.result == b.result && a.running == b.running && a.diagnosis == b.diagnosis &&
         a.stamp == b.stamp && a.goodPart == b.goodPart && a.failedPart == b.failedPart;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) {
    return 0;
  }
  const std::string input = Folder() + "/IN.DUR";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The points the log says it has, so that it opens; a few at most.
  const std::size_t n = size >= 4 && (data[0] & 0x0F) == DUR_STRUCTURE_START
                            ? static_cast<std::size_t>(data[2] | (data[3] << 8))
                            : 0;
  if (n > 64) {
    return 0;
  }
  RunPoints points(n);
  std::vector<Run> runs;
  {
    Kel_DUR log;
    log.SetPoints(&points);
    log.File().SetPath(Win(input).c_str());
    if (!log.Open(false)) {
      return 0;
    }
    runs = ReadAll(log, points, 4096);
  }

  RunPoints again(n);
  Kel_FILE target;
  target.SetPath(Win(Folder() + "/OUT.DUS").c_str());
  Kel_DUR copy;
  copy.SetPoints(&again);
  Require(copy.Create(&target));
  for (const Run& run : runs) {
    copy.Block() = run.block;
    again.points = run.points;
    Require(copy.WriteTestBlock());
  }
  copy.Close();

  RunPoints back(n);
  Kel_DUR reader;
  reader.SetPoints(&back);
  reader.File().CopyName(&copy.File());
  Require(reader.Open(false));
  const std::vector<Run> read = ReadAll(reader, back, runs.size() + 1);
  Require(read.size() == runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Require(SameBlock(read[i].block, runs[i].block));
    for (std::size_t p = 0; p < n; ++p) {
      Require(read[i].points[p].state == runs[i].points[p].state &&
              read[i].points[p].raw == runs[i].points[p].raw);
    }
  }
  return 0;
}
