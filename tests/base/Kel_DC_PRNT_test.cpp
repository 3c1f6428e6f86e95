// The printer surface: printer choice from the configuration, document names, balanced
// print jobs over page ranges, and a range printed on the file printer read back from its
// PDF.
#include "base/Kel_DC_PRNT.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pdf_text.h"

#include "base/Kel_CFG.h"
#include "base/Kel_DC_BILD.h"
#include "base/temp_folder.h"
#include "w32/gdi_test.h"

namespace {

namespace fs = std::filesystem;

// SetUp stores this as printer 1, so SelectPrinter(1) picks it and the jobs end up as PDF files in
// the fixture's own folder.
constexpr const char* kPdfPrinter = "SERANTO PDF";

// Records the spooler calls; a StartPage can be made to fail.
class RecordingPrinter : public Kel_DC_PRNT {
 public:
  int SpoolCall(Spool call) override {
    // The numeric value of the call indexes this array, so the names must stand in the order of
    // Spool's enumerators. An enumerator added there needs a name here, or the lookup reads past
    // the end.
    static const char* const kNames[] = {"StartPage", "EndPage", "EndDoc", "AbortDoc"};
    calls.push_back(kNames[static_cast<int>(call)]);
    // The counter drops only on StartPage, because && stops before it for the other calls.
    // Starting at 2, the first StartPage leaves 1 and the second reaches 0 and fails; starting at
    // -1 it moves away from zero, so nothing fails. The failed call is already in the log by then
    // but does not reach the base class.
    if (call == Spool::StartPage && --startPagesUntilFailure == 0) {
      return 0;
    }
    return Kel_DC_PRNT::SpoolCall(call);
  }

  std::vector<std::string> calls;
  int startPagesUntilFailure = -1;
};

// Pages and jobs are balanced when every StartPage is followed by its EndPage before the
// next StartPage or the job's end (an AbortDoc drops an open page), and the log ends with
// the job ended or aborted.
bool Balanced(const std::vector<std::string>& calls) {
  // A failed StartPage is logged like a successful one and counts as an open page here. A log such
  // as StartPage, EndPage, StartPage, EndDoc is therefore not balanced, which is why the failure
  // test compares logs instead of calling this.
  bool open = false;
  for (const std::string& c : calls) {
    if (c == "StartPage") {
      if (open) {
        return false;
      }
      open = true;
    } else if (c == "EndPage") {
      if (!open) {
        return false;
      }
      open = false;
    } else if (c == "EndDoc") {
      if (open) {
        return false;
      }
    } else if (c == "AbortDoc") {
      open = false;
    }
  }
  return !open && !calls.empty() && (calls.back() == "EndDoc" || calls.back() == "AbortDoc");
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SERANTO_W32_PDF_DIR", m_folder.Path().c_str(), 1);
    SetPrinters(kPdfPrinter, "");
  }
  void TearDown() override {
    // g_Cfg is global and outlives the fixture, so names left in it would decide the printer
    // choice of the next test.
    SetPrinters("", "");
    unsetenv("SERANTO_W32_PDF_DIR");
  }
  static void SetPrinters(const char* first, const char* second) {
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)->SetText(first);
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_2)->SetText(second);
  }
  // Lists every entry of the folder without looking at the extension, and in no fixed order. A
  // caller that indexes the result should first check that there is exactly one file.
  std::vector<fs::path> Pdfs() const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(m_folder.Path())) {
      files.push_back(e.path());
    }
    return files;
  }
  static std::vector<std::string> PagesOf(const fs::path& pdf) {
    return testing_pdf::PagesOf(pdf, true);
  }
  // Writes a document of `pages` pages the way the report writer does: each page drawn,
  // then turned, and the job ended with the last page's number.
  static void PrintDocument(Kel_DC_PRNT& printer, std::int16_t pages) {
    for (std::int16_t p = 1; p <= pages; ++p) {
      Kel_BLC_STR text(("DOCUMENT PAGE " + std::to_string(p)).c_str());
      printer.TextAtCell(&text, 5, 2 + p);  // a row of its own, so no page hides another
      // NewPage gets the number of the page just finished, so three pages give NewPage(1),
      // NewPage(2), EndDoc(3), and a single page gives EndDoc(1) alone. The results are ignored on
      // purpose of the loop's shape: drawing goes on after a refused page, and the failure test
      // depends on that.
      if (p < pages) {
        printer.NewPage(p);
      }
    }
    printer.EndDoc(pages);
  }

  // The fixture is built anew for each test, so the folder starts empty and Pdfs() sees only what
  // the current test printed.
  TempFolder m_folder;
  Kel_FONTS m_fonts;
  Kel_Farben m_palette;
};

TEST_F(PrinterTest, SelectPrinterFromTheConfiguration) {
  struct Case {
    const char* first;
    const char* second;
    // The printer asked for. If its setting is empty the other one's name is used, yet
    // SelectedPrinter() still reports the number asked for. Any name but null is the one expected;
    // null stands for the system's default printer.
    std::uint8_t which;
    bool result;
    std::uint8_t selected;
    const char* name;
  } cases[] = {
      {kPdfPrinter, "", 2, true, 2, kPdfPrinter},  // printer 2 empty: printer 1's name
      {"", "Laser", 1, true, 1, "Laser"},         {"Laser", "Ink", 1, true, 1, "Laser"},
      {"Laser", "Ink", 2, true, 2, "Ink"},        {"", "", 1, true, 1, nullptr},
      {"Laser", "Ink", 3, false, 0, ""},
  };
  // No printer configured: the system's first local printer, asked for when printing.
  Kel_BLC_STR first;
  ASSERT_TRUE(g_Cfg.GetDefaultPrinter(&first));
  for (const Case& c : cases) {
    SetPrinters(c.first, c.second);
    Kel_DC_PRNT printer;
    EXPECT_EQ(printer.SelectPrinter(c.which), c.result) << c.first << "/" << c.second;
    EXPECT_EQ(printer.SelectedPrinter(), c.selected) << c.first << "/" << c.second;
    EXPECT_STREQ(printer.PrinterName().Text(), c.name != nullptr ? c.name : first.Text())
        << c.first << "/" << c.second;
  }
}

TEST_F(PrinterTest, SelectPrinterKeepsTheChosenOneAndItsSpelling) {
  SetPrinters("Laser", "Ink");
  Kel_DC_PRNT printer;
  ASSERT_TRUE(printer.SelectPrinter(1));
  // The setting changes behind the printer's back. Had the second SelectPrinter(1) read the
  // configuration again, the name would now be "Other".
  SetPrinters("Other", "Ink");
  EXPECT_TRUE(printer.SelectPrinter(1));  // already selected: nothing asked
  EXPECT_STREQ(printer.PrinterName().Text(), "Laser");
  // A name equal ignoring case is kept as it was written.
  printer.PrinterName().SetText("ink");
  EXPECT_TRUE(printer.SelectPrinter(2));
  EXPECT_STREQ(printer.PrinterName().Text(), "ink");
  // A failed choice changes nothing.
  EXPECT_FALSE(printer.SelectPrinter(3));
  EXPECT_EQ(printer.SelectedPrinter(), 2);
  EXPECT_STREQ(printer.PrinterName().Text(), "ink");
}

TEST_F(PrinterTest, DocumentNameAtMost31Characters) {
  const std::string forty(40, 'N');
  struct Case {
    const char* given;  // null: no block
    std::string name;
  } cases[] = {
      {forty.c_str(), std::string(31, 'N')},
      {"Messprotokoll", "Messprotokoll"},
      {"", "QB_DOKU"},
      {nullptr, "QB_DOKU"},
  };
  for (const Case& c : cases) {
    Kel_DC_PRNT printer;
    printer.SetDocName(nullptr);
    // Declared outside the call so that the block is still alive when DocName() is compared below.
    Kel_BLC_STR block(c.given != nullptr ? c.given : "");
    printer.SetDocName(c.given != nullptr ? &block : nullptr);
    EXPECT_EQ(printer.DocName(), c.name);
  }
}

TEST_F(PrinterTest, InitDocInfoResetsRangeAndName) {
  Kel_DC_PRNT printer;
  EXPECT_EQ(printer.FirstPage(), 1);
  EXPECT_EQ(printer.LastPage(), 9999);
  EXPECT_STREQ(printer.DocName(), "QB_DOKU");
  Kel_BLC_STR name("Liste");
  printer.SetDocName(&name);
  // FirstPage() and LastPage() return references, so the range is set by assignment. The range
  // tests below rely on the same thing, and InitDocInfo() would undo it if called afterwards.
  printer.FirstPage() = 3;
  printer.LastPage() = 4;
  printer.InitDocInfo();
  EXPECT_EQ(printer.FirstPage(), 1);
  EXPECT_EQ(printer.LastPage(), 9999);
  EXPECT_STREQ(printer.DocName(), "QB_DOKU");
}

TEST_F(PrinterTest, PrinterCellsNeverGoLeftOfThePage) {
  Kel_DC measured;
  measured.SetFonts(&m_fonts);
  ASSERT_TRUE(measured.MakeScreenFonts(80, 60, 300, 200));
  Kel_DC_PRNT printer;
  Kel_DC_BILD screen;
  printer.CopySettings(&measured);
  screen.CopySettings(&measured);
  // On screen x is (col - 1) * w, so column 0 gives -w and column -5 gives -6 * w. The printer
  // raises these to 0 even though the third argument of CellToPixel permits negative results; from
  // column 1 on both agree.
  const std::int32_t w = measured.CellWidth();
  struct Case {
    std::int32_t col, printerX, screenX;
  } cases[] = {{0, 0, -w}, {1, 0, 0}, {3, 2 * w, 2 * w}, {-5, 0, -6 * w}};
  for (const Case& c : cases) {
    std::int32_t x = c.col, y = 2;
    ASSERT_TRUE(printer.CellToPixel(x, y, true));
    EXPECT_EQ(x, c.printerX) << c.col;
    // CellToPixel overwrites its arguments with pixels, so the cell has to be loaded again before
    // the second surface converts it.
    x = c.col;
    y = 2;
    ASSERT_TRUE(screen.CellToPixel(x, y, true));
    EXPECT_EQ(x, c.screenX) << c.col;
  }
}

TEST_F(PrinterTest, UsableWidthIsThePrintableWidth) {
  Kel_DC_PRNT printer;
  EXPECT_EQ(printer.UsableWidth(), GetSystemMetrics(SM_CXSCREEN));  // no printer named
  ASSERT_TRUE(printer.SelectPrinter(1));
  // Counted after the printer is selected, so that the comparison covers only what UsableWidth()
  // itself creates and deletes.
  const std::size_t live = w32::test::LiveGdiObjects();
  EXPECT_EQ(printer.UsableWidth(), 2362);
  EXPECT_EQ(w32::test::LiveGdiObjects(), live);  // the DC made for it is gone again
  EXPECT_EQ(printer.DC(), nullptr);

  printer.SetFonts(&m_fonts);
  ASSERT_TRUE(printer.MakePrinterFonts(80, 60, 300, 200));
  EXPECT_EQ(m_fonts.Width(0), 24);  // 2362 / 80 = 29, down to a multiple of 6
  EXPECT_EQ(printer.CellWidth(), 24);
}

TEST_F(PrinterTest, PageRangesKeepJobsBalanced) {
  struct Case {
    std::int16_t first, last, pages;
    // Pages outside the range leave no trace in the log: for 3 to 4 of 6 only two StartPage calls
    // appear. If no page falls in the range, because it lies past the end or is reversed, the job
    // is aborted instead of ending as an empty document.
    std::vector<std::string> calls;
  } cases[] = {
      {3, 4, 6, {"StartPage", "EndPage", "StartPage", "EndPage", "EndDoc"}},
      {1, 9999, 2, {"StartPage", "EndPage", "StartPage", "EndPage", "EndDoc"}},
      {2, 2, 3, {"StartPage", "EndPage", "EndDoc"}},
      {5, 6, 6, {"StartPage", "EndPage", "StartPage", "EndPage", "EndDoc"}},
      {8, 9, 6, {"AbortDoc"}},  // nothing to print
      {4, 3, 6, {"AbortDoc"}},
      {2, 3, 1, {"AbortDoc"}},
  };
  for (const Case& c : cases) {
    RecordingPrinter printer;
    ASSERT_TRUE(printer.SelectPrinter(1));
    printer.FirstPage() = c.first;
    printer.LastPage() = c.last;
    // StartDoc succeeds even for a range that will print nothing, since the length of the document
    // is not known yet. The decision to abort falls later, while the pages are turned or the job
    // is ended.
    ASSERT_TRUE(printer.StartDoc()) << c.first << ".." << c.last;
    EXPECT_GT(printer.JobId(), 0);
    PrintDocument(printer, c.pages);
    EXPECT_EQ(printer.calls, c.calls) << c.first << ".." << c.last;
    EXPECT_TRUE(Balanced(printer.calls)) << c.first << ".." << c.last;
    EXPECT_FALSE(printer.JobOpen());
    EXPECT_EQ(printer.DC(), nullptr);
  }
}

TEST_F(PrinterTest, FailedStartPageAbortsTheJob) {
  struct Case {
    // With the default range page 1 is started inside StartDoc, so a failure at 1 makes StartDoc
    // itself return false. A failure at 2 shows only when the first page is turned, after StartDoc
    // has reported success.
    int failingStartPage;
    std::vector<std::string> calls;
    bool started;
  } cases[] = {
      {1, {"StartPage", "AbortDoc"}, false},
      // The second page cannot start: the first page is kept.
      {2, {"StartPage", "EndPage", "StartPage", "EndDoc"}, true},
  };
  for (const Case& c : cases) {
    RecordingPrinter printer;
    ASSERT_TRUE(printer.SelectPrinter(1));
    printer.startPagesUntilFailure = c.failingStartPage;
    EXPECT_EQ(printer.StartDoc(), c.started);
    // Runs even when StartDoc failed. Drawing, turning and ending must then add nothing to the
    // log, and after the failed second page no StartPage may follow for the third.
    PrintDocument(printer, 3);
    EXPECT_EQ(printer.calls, c.calls) << c.failingStartPage;
    EXPECT_FALSE(printer.JobOpen());
    EXPECT_EQ(printer.DC(), nullptr);
  }
}

TEST_F(PrinterTest, NoPrinterNoJob) {
  SetPrinters("", "");
  RecordingPrinter printer;
  EXPECT_FALSE(printer.StartDoc());
  EXPECT_FALSE(printer.NewPage(1));
  // Ending without a job counts as success, while turning a page without one does not.
  EXPECT_TRUE(printer.EndDoc(1));
  EXPECT_TRUE(printer.calls.empty());
  printer.PrinterName().SetText("NO SUCH PRINTER");
  EXPECT_FALSE(printer.StartDoc());
  EXPECT_EQ(printer.DC(), nullptr);
}

TEST_F(PrinterTest, DestroyingARunningJobAbortsIt) {
  std::vector<std::string> calls;
  {
    RecordingPrinter printer;
    ASSERT_TRUE(printer.SelectPrinter(1));
    ASSERT_TRUE(printer.StartDoc());
    Kel_BLC_STR text("HALF DONE");
    printer.TextAtCell(&text, 1, 1);
    printer.NewPage(1);
    // Copied while the printer still exists, as the log dies with it at the closing brace. At this
    // point one page is complete and a second is open, yet no file may remain.
    calls = printer.calls;
    // The recorder is gone by the time the base destructor runs; the layer shows the rest.
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"StartPage", "EndPage", "StartPage"}));
  EXPECT_TRUE(Pdfs().empty());
}

TEST_F(PrinterTest, PagesThreeAndFourOfSixReachThePdf) {
  RecordingPrinter printer;
  printer.SetFonts(&m_fonts);
  printer.SetPalette(&m_palette);
  ASSERT_TRUE(printer.SelectPrinter(1));
  // Must follow SelectPrinter, because the cell width is worked out from the usable width, which
  // is the screen's as long as no printer is named.
  ASSERT_TRUE(printer.MakePrinterFonts(80, 60, 300, 200));
  Kel_BLC_STR name("Range34");
  printer.SetDocName(&name);
  printer.FirstPage() = 3;
  printer.LastPage() = 4;
  ASSERT_TRUE(printer.StartDoc());
  PrintDocument(printer, 6);
  EXPECT_TRUE(Balanced(printer.calls));

  const std::vector<fs::path> files = Pdfs();
  ASSERT_EQ(files.size(), 1u);
  // rfind with position 0 matches only at the start, so this checks that the file name begins with
  // the document name and a hyphen.
  EXPECT_EQ(files[0].filename().string().rfind("Range34-", 0), 0u) << files[0];
  const std::vector<std::string> pages = PagesOf(files[0]);
  ASSERT_EQ(pages.size(), 2u);
  const char* const expected[2] = {"DOCUMENT PAGE 3", "DOCUMENT PAGE 4"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(pages[i].find(expected[i]), std::string::npos) << pages[i];
    // No other page's text may show up on this sheet. The search works because page numbers have
    // one digit; with ten pages "DOCUMENT PAGE 1" would also be found in "DOCUMENT PAGE 10".
    for (int other = 1; other <= 6; ++other) {
      if (other != 3 + i) {
        EXPECT_EQ(pages[i].find("DOCUMENT PAGE " + std::to_string(other)), std::string::npos)
            << "page " << other << " on printed page " << i + 1;
      }
    }
  }
}

}  // namespace
