// CSV export of a series of 100,000 pieces of the demo program, read from its run log,
// against writing the same lines' numbers (date, time, number and each value) with a plain
// formatter into a file in the same run. Counter: ratio = export time / plain time.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Kel_BLC_View.h"
#include "base/Kel_CFG.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "tests/base/temp_folder.h"
#include "testprog/Kel_PZE_MS.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int32_t kPieces = 100000;

// The demo program's station in a fresh folder, its series recorded.
struct Station {
  Station() {
    namespace fs = std::filesystem;
    const fs::path install = SERANTO_INSTALL_DIR;
    fs::create_directories(dir / "SYSDAT");
    fs::create_directories(dir / "PROG");
    fs::create_directories(dir / "DATA");
    fs::create_directories(dir / "EXPORT");
    fs::copy_file(install / "SYSDAT" / "CALMV.DH1", dir / "SYSDAT" / "CALMV.DH1");
    fs::copy_file(install / "TestData" / "PROG" / "DEMO.DP1", dir / "PROG" / "DEMO.DP1");
    TempFolder::WriteBytes(dir / "DATEI.DNO", "1 0  8 TEST####\r\n\r\n\r\n");
    SetCurrentDirectoryA(dir.WinFolder().c_str());
    g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_DATA, 0)->SetText(dir.Win("PROG").c_str());
    g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_DATA, 1)->SetText(dir.Win("DATA").c_str());
    dat = std::make_unique<Kel_DAT>();
    dat->names.Counter().File().SetPath(dir.Win("DATEI.DNO").c_str());
    dat->Init(&hw, nullptr);
    Kel_BLC_STR program("DEMO");
    dat->names.SetProgramName(&program);
    dat->LoadCurrentProgram();
    Kel_BLC_STR data("BENCH");
    dat->names.SetDataName(&data);
    Kel_FILE file;
    dat->names.GetResultFile(&file);
    dat->CreateResultFileAt(&file);
    static constexpr BYTE kRaw[2][8] = {{0xE0, 0x2E, 0xE8, 0x03, 0x40, 0xF6, 0x02, 0x00},
                                        {0xE0, 0x2E, 0xB8, 0x0B, 0x40, 0xF6, 0x02, 0x00}};
    Kel_PZO_MS& points = dat->prg.points;
    for (std::int32_t k = 0; k < kPieces; ++k) {
      for (std::int32_t i = 0; i < points.Count(); ++i) {
        Kel_PZE_MS* p = points.PointAt(i);
        if (p != nullptr && p->MvDefinition() != nullptr) {
          for (int b = 0; b < 8; ++b) {
            p->raw.SetByte(b, kRaw[k % 7 == 0][b]);
          }
          p->state = Kel_PZE_MS::kRead;
        }
      }
      dat->RecomputeResults();
      dat->StoreRun();
    }
    dat->BuildResultTable(2);
    for (std::int32_t i = 0; i < dat->table.cells.Count(); ++i) {
      columns += dat->table.cells.At(i).point != nullptr;
    }
  }

  TempFolder dir;
  Kel_DHW hw;
  std::unique_ptr<Kel_DAT> dat;
  std::int32_t columns = 0;
};

// The same numbers per piece, printed with snprintf and written to a file.
void PlainLines(const std::string& path, std::int32_t pieces, std::int32_t columns) {
  std::string text;
  char field[64];
  for (std::int32_t k = 1; k <= pieces; ++k) {
    std::snprintf(field, sizeof field, "%02d.%02d.%02d;%02d:%02d:%02d;%9d ;OK;", 19, 12, 26,
                  k / 3600 % 24, k / 60 % 60, k % 60, k);
    text += field;
    for (std::int32_t c = 0; c < columns; ++c) {
      std::snprintf(field, sizeof field, "%8.1f;", 1200.0 + c);
      text += field;
    }
    text += "\r\n";
  }
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
}

double SecondsOf(const auto& op) {
  const auto start = Clock::now();
  op();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The two are timed in turn and the fastest of each kept, so that the load of a shared
// machine moves both alike.
void ExportHundredThousandPieces(benchmark::State& state) {
  Station station;
  const std::string plainPath = (station.dir / "EXPORT" / "PLAIN.CSV").string();
  double plain = 1e9;
  double ours = 1e9;
  for (auto _ : state) {
    plain = std::min(plain, SecondsOf([&] { PlainLines(plainPath, kPieces, station.columns); }));
    Kel_FILE file;
    file.SetPath(station.dir.Win("EXPORT\\BENCH").c_str());
    file.SetMode(FILE_MODE_OVERWRITE);
    ours =
        std::min(ours, SecondsOf([&] { benchmark::DoNotOptimize(station.dat->WriteCsv(&file)); }));
  }
  state.counters["ratio"] = ours / plain;
  state.counters["ms_export"] = ours * 1e3;
  state.counters["ms_plain"] = plain * 1e3;
  state.counters["columns"] = station.columns;
}

BENCHMARK(ExportHundredThousandPieces)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
