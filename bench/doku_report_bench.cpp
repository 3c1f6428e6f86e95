// A 500-page report laid out by the report writer and printed to the PDF printer, as a
// ratio against the same lines drawn straight onto the printer surface in the same run: the
// writer's own overhead of lines, page breaks and page headers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/Kel_CFG.h"
#include "base/Kel_DC_PRNT.h"
#include "compare.h"
#include "shell/Kel_DOKU.h"

namespace {

constexpr int kPages = 500;

struct Setting {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("seranto-doku-bench-" + std::to_string(getpid()));
  Setting() {
    setenv("SERANTO_W32_BACKEND", "headless", 1);
    std::filesystem::create_directories(folder);
    setenv("SERANTO_W32_PDF_DIR", folder.c_str(), 1);
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)->SetText("SERANTO PDF");
  }
  ~Setting() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  void Clean() {
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      std::filesystem::remove(e.path());
    }
  }
};

Setting& TheSetting() {
  static Setting setting;
  return setting;
}

void ReportThroughTheWriter(Kel_DOKU& doku) {
  doku.BeginPrint(1);
  Kel_BLC_STR text("Measured value 12.345 mV within limits 10.000 .. 15.000 mV");
  doku.WriteTitleBlock("Benchmark report");
  while (doku.Page() <= kPages) {
    doku.WriteLine(&text);
  }
  doku.EndPrint();
}

// The same pages and lines, drawn by hand: no page state, no headers.
void ReportOnThePrinter(Kel_DC_PRNT& printer) {
  printer.StartDoc();
  Kel_BLC_STR text("Measured value 12.345 mV within limits 10.000 .. 15.000 mV");
  for (std::int16_t page = 1; page <= kPages; ++page) {
    for (std::int32_t line = 1; line <= 58; ++line) {
      printer.TextAtCell(&text, 5, line);
    }
    printer.NewPage(page);
  }
  printer.EndDoc(kPages + 1);
}

void BM_Report500Pages(benchmark::State& state) {
  Setting& setting = TheSetting();
  Kel_DOKU doku;
  doku.Setup(1);
  Kel_FONTS fonts;
  Kel_Farben palette;
  Kel_DC_PRNT printer;
  printer.SelectPrinter(1);
  printer.SetFonts(&fonts);
  printer.SetPalette(&palette);
  printer.MakePrinterFonts(80, 60, 300, 200);
  bench::Compare(
      state,
      [&] {
        ReportThroughTheWriter(doku);
        setting.Clean();
      },
      [&] {
        ReportOnThePrinter(printer);
        setting.Clean();
      });
}
BENCHMARK(BM_Report500Pages)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
