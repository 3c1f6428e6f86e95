// The report writer: lines and page breaks, page headers, title blocks, screen rows, printing
// to the file printer read back from the PDF, page ranges, the screen surface tied to its
// pane, and use from the interface thread only.
#include "shell/Kel_DOKU.h"

#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_REPORT.h"
#include "shell/Kel_WP_DOKU.h"
#include "shell/doku_fixture.h"
#include "w32/gdi_test.h"
#include "w32/user_test.h"

namespace {

// The lines of a page as pdftotext gives them.
std::vector<std::string> LinesOf(const std::string& page) {
  // Only text that ends in a newline becomes a line: "a\nb" gives just "a", and a page without a
  // newline gives an empty vector.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = page.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(page.substr(start, nl - start));
  }
  return lines;
}

// The first line of a page that holds the text, or "".
std::string LineWith(const std::string& page, const std::string& text) {
  // An empty result stands for "not found", so callers test it against "". It cannot be told apart
  // from an empty line, which is harmless as the callers search for real text.
  for (const std::string& line : LinesOf(page)) {
    if (line.find(text) != std::string::npos) {
      return line;
    }
  }
  return "";
}

void WriteNumberedLines(Kel_DOKU& doku, int n) {
  for (int i = 1; i <= n; ++i) {
    Kel_BLC_STR text(("LINE " + std::to_string(i)).c_str());
    doku.WriteLine(&text);
  }
}

TEST_F(DokuTest, SetupTakesThePrinterGridAndTheTexts) {
  EXPECT_EQ(m_doku->LinesPerPage(), 58);
  EXPECT_EQ(m_doku->LeftColumn(), 5);
  EXPECT_EQ(m_doku->RightColumn(), 76);
  // Both edge columns count, so the width is 76 - 5 + 1 = 72.
  EXPECT_EQ(m_doku->LineWidth(), 72);
  EXPECT_STREQ(m_doku->Title().Text(), "SERANTO report");
  EXPECT_STREQ(m_doku->HeaderText().Text(), "Test station report");
  EXPECT_TRUE(m_doku->ScreenOutput());
  // Without a bound pane the writer draws on its own screen. BeginScreen is what exchanges this
  // surface in later tests.
  EXPECT_EQ(m_doku->ActiveScreen(), &m_doku->OwnScreen());
  EXPECT_EQ(g_DokuPages, m_doku.get());
  EXPECT_EQ(g_Report, m_doku.get());
  EXPECT_GT(m_doku->StatusLineHeight(), m_doku->OwnScreen().LineHeight());
}

TEST_F(DokuTest, SetupAgainTakesTheConfiguredPrinterAnew) {
  EXPECT_STREQ(m_doku->Printer().PrinterName().Text(), "SERANTO PDF");
  // The other name comes first, so the second round has to replace a name that really differs. It
  // also leaves the setting on the printer the fixture began with.
  for (const char* name : {"Other printer", "SERANTO PDF"}) {
    SCOPED_TRACE(name);
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)->SetText(name);
    ASSERT_TRUE(m_doku->Setup(1));
    EXPECT_EQ(m_doku->Printer().SelectedPrinter(), 1);
    EXPECT_STREQ(m_doku->Printer().PrinterName().Text(), name);
  }
}

TEST_F(DokuTest, LinesBreakIntoPagesWhoseContentStartsOnLineThree) {
  struct Case {
    int lines;
    int page;
    int line;
  } cases[] = {
      {0, 1, 1}, {1, 1, 2}, {57, 1, 58}, {58, 2, 3}, {58 + 55, 2, 58}, {58 + 56, 3, 3},
  };
  for (const Case& c : cases) {
    m_doku->Rewind();
    WriteNumberedLines(*m_doku, c.lines);
    EXPECT_EQ(m_doku->Page(), c.page) << c.lines;
    EXPECT_EQ(m_doku->Line(), c.line) << c.lines;
  }
}

TEST_F(DokuTest, NewLineIsFalseExactlyOnTheBreak) {
  m_doku->Rewind();
  std::vector<int> falseAt;
  // 120 calls pass the breaks at 58 and 114 and stop short of the third one at 58 + 56 + 56 = 170.
  for (int i = 1; i <= 120; ++i) {
    if (!m_doku->NewLine()) {
      falseAt.push_back(i);
    }
  }
  // Page 1: lines 1..58; later pages give 56 content lines after header and underline.
  EXPECT_EQ(falseAt, (std::vector<int>{58, 58 + 56}));
}

TEST_F(DokuTest, GoToLineAndKeepLinesAtThePageEdges) {
  struct Case {
    const char* what;
    std::int32_t start;
    // The call is kept as a function so that one table can drive three methods with different
    // arguments.
    std::function<bool(Kel_DOKU&)> call;
    bool result;
    int page;
    int line;
  } cases[] = {
      {"GoToLine 0", 10, [](Kel_DOKU& d) { return d.GoToLine(0); }, false, 1, 10},
      {"GoToLine 59", 10, [](Kel_DOKU& d) { return d.GoToLine(59); }, false, 1, 10},
      {"GoToLine 58", 10, [](Kel_DOKU& d) { return d.GoToLine(58); }, true, 1, 58},
      {"KeepLines 0 on the last line", 58, [](Kel_DOKU& d) { return d.KeepLines(0); }, true, 1, 58},
      {"KeepLines 1 on the last line", 58, [](Kel_DOKU& d) { return d.KeepLines(1); }, false, 2, 3},
      {"LinesFit 48 from 10", 10, [](Kel_DOKU& d) { return d.LinesFit(48); }, true, 1, 10},
      {"LinesFit 49 from 10", 10, [](Kel_DOKU& d) { return d.LinesFit(49); }, false, 1, 10},
  };
  for (const Case& c : cases) {
    m_doku->Rewind();
    // The start line is itself reached through GoToLine. If that failed, the case would be judged
    // from the wrong line, so the test stops here.
    ASSERT_TRUE(m_doku->GoToLine(c.start));
    EXPECT_EQ(c.call(*m_doku), c.result) << c.what;
    EXPECT_EQ(m_doku->Page(), c.page) << c.what;
    EXPECT_EQ(m_doku->Line(), c.line) << c.what;
  }
}

TEST_F(DokuTest, ScreenRowsStackThePagesWithOneEmptyRowBetween) {
  struct Case {
    int lines;
    int row;  // where the next line goes on the screen
  } cases[] = {{0, 1}, {57, 58}, {58, 60 + 2}, {58 + 56, 2 * 59 + 3}};
  for (const Case& c : cases) {
    m_doku->Rewind();
    WriteNumberedLines(*m_doku, c.lines);
    EXPECT_EQ(m_doku->ScreenRow(m_doku->Line()), c.row) << c.lines;
  }
  // The header of page 2 is screen row 60.
  m_doku->Rewind();
  WriteNumberedLines(*m_doku, 58);
  EXPECT_EQ(m_doku->ScreenRow(1), 60);
}

TEST_F(DokuTest, HeaderLinesTheSettingsLeaveEmptyStayEmpty) {
  // The demo settings give header lines 0-2 only; the title block writes all of 0-3.
  for (int i = 3; i < 8; ++i) {
    // The string starts with other text, so an empty result proves that HeaderLine cleared it. The
    // call still returns true for a line without content.
    Kel_BLC_STR line("stale");
    ASSERT_TRUE(g_Cfg.HeaderLine(i, &line));
    EXPECT_EQ(line.Length(), 0) << i;
    EXPECT_STREQ(line.Text(), "") << i;
  }
}

TEST_F(DokuTest, TitleBlockSetsTheHeaderTextOnlyWhenItIsEmpty) {
  struct Case {
    const char* header;
    const char* title;
    const char* titleAfter;
    const char* headerAfter;
  } cases[] = {
      {"", "Results", "Results", "Results"},
      {"Kept", "Results", "Results", "Kept"},
      {"Kept", nullptr, "SERANTO report", "Kept"},
  };
  for (const Case& c : cases) {
    // A case before this one may have set the title to "Results". Loading the texts again restores
    // "SERANTO report", which the case with a null title expects to find unchanged.
    m_doku->LoadTexts();
    m_doku->HeaderText().SetText(c.header);
    m_doku->Rewind();
    EXPECT_TRUE(m_doku->WriteTitleBlock(c.title));
    EXPECT_STREQ(m_doku->Title().Text(), c.titleAfter);
    EXPECT_STREQ(m_doku->HeaderText().Text(), c.headerAfter);
    EXPECT_EQ(m_doku->Line(), 5);
  }
}

TEST_F(DokuTest, OutputWithNoOutputStillCountsLinesAndPages) {
  // Setup leaves the screen output on, so one toggle switches it off. No print job is open either,
  // and the writer has nowhere to draw.
  m_doku->ToggleScreen();
  ASSERT_FALSE(m_doku->ScreenOutput());
  m_doku->Rewind();
  Kel_BLC_STR text("lost");
  EXPECT_FALSE(m_doku->OutputText(&text, 5));
  WriteNumberedLines(*m_doku, 60);
  EXPECT_EQ(m_doku->Page(), 2);
  EXPECT_EQ(m_doku->Line(), 5);
  EXPECT_EQ(m_doku->SetTransparent(), -1);
  EXPECT_FALSE(m_doku->SetColorsByFlags(1));
}

// A document of three pages: title block, columns, a right-aligned cell and a bar.
void WriteSampleDocument(Kel_DOKU& doku) {
  doku.WriteTitleBlock("Sample report");
  doku.Underline(0);
  for (int i = 1; i <= 120; ++i) {
    Kel_BLC_STR name(("ROW" + std::to_string(i)).c_str());
    Kel_BLC_STR value(std::to_string(i * 7).c_str());
    // Name and value go on the same line. Neither call moves on, which is why NewLine closes each
    // row.
    doku.WriteAtOffset(&name, 0);
    doku.WriteRightAtCell(&value, 40, 0);
    doku.NewLine();
  }
}

TEST_F(DokuTest, PrintedPagesCarryHeadersLabelsAndColumns) {
  ASSERT_TRUE(m_doku->PrintWithDialog());
  EXPECT_EQ(m_app.forms, 1);
  WriteSampleDocument(*m_doku);
  // The count is read while the writer still stands on the last page of the document.
  const std::int16_t pages = m_doku->Page();
  m_doku->EndPrint();
  EXPECT_FALSE(m_doku->Printing());
  const std::vector<std::string> printed = PrintedPages();
  ASSERT_EQ(printed.size(), static_cast<std::size_t>(pages));
  ASSERT_EQ(pages, 3);
  // Page 1 opens with the title block.
  EXPECT_NE(LineWith(printed[0], "Sample report"), "");
  EXPECT_NE(LineWith(printed[0], "SERANTO Quality Information System"), "");
  EXPECT_NE(LineWith(printed[0], "DEMO STATION"), "");
  // Header line 2 of the settings with its date and time placeholders filled in.
  const std::string station = LineWith(printed[0], "fstation Z81");
  EXPECT_TRUE(std::regex_search(station, std::regex(R"(\d\d\.\d\d\.\d{4}\s+\d\d:\d\d)")))
      << station;
  // The placeholders in the header lines begin with '#'. None may be left on the page once they
  // are filled in.
  EXPECT_EQ(printed[0].find('#'), std::string::npos) << printed[0];
  // Later pages: date and time, three blanks and the header text; the page label
  // (DOKU.TSY 20 once printing) with the number in four characters at the right.
  const std::regex header(
      R"(\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d   Test station report\s+Page\s+(\d+))");
  for (int p = 2; p <= 3; ++p) {
    const std::vector<std::string> lines = LinesOf(printed[p - 1]);
    ASSERT_GE(lines.size(), 3u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(lines[0], m, header)) << lines[0];
    EXPECT_EQ(m[1].str(), std::to_string(p));
    // The two searches together fix the length: a run of 71 underscores is there and a run of 72
    // is not.
    EXPECT_NE(lines[1].find(std::string(71, '_')), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].find(std::string(72, '_')), std::string::npos) << lines[1];
  }
  // Columns: names at the left column, values right-aligned to the same column.
  const std::string a = LineWith(printed[1], "ROW60 ");
  const std::string b = LineWith(printed[1], "ROW61 ");
  ASSERT_NE(a, "");
  ASSERT_NE(b, "");
  // 60 * 7 = 420 and 61 * 7 = 427 have three digits each, so the position plus 3 is the right edge
  // of both values.
  EXPECT_EQ(a.find("420") + 3, b.find("427") + 3);
  EXPECT_EQ(a.find("ROW60"), b.find("ROW61"));
  EXPECT_STREQ(m_doku->PageLabel().Text(), "Page");
}

// Which of the first lines of a page carry ink, for a document drawn on any surface.
std::vector<bool> InkedLines(int lines, const std::function<bool(int line)>& inked) {
  std::vector<bool> rows;
  for (int line = 1; line <= lines; ++line) {
    rows.push_back(inked(line));
  }
  return rows;
}

bool IsInk(std::uint32_t rgb) {
  // All three channels must be below half brightness. Light greys such as 0xC0C0C0 and pale edge
  // pixels do not count as ink.
  return ((rgb >> 16) & 0xFF) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80;
}

TEST_F(DokuTest, APrintedPageShowsWhatTheScreenShows) {
  // Lines with text and empty lines, a right-aligned cell and a separator.
  auto document = [this] {
    m_doku->WriteTitleBlock("Compared");
    m_doku->Underline(0);
    for (int i = 1; i <= 14; ++i) {
      // Rows 3, 6, 9 and 12 stay empty. Without such gaps a page inked all over would pass the
      // comparison too.
      if (i % 3 != 0) {
        Kel_BLC_STR text(("Line " + std::to_string(i)).c_str());
        // The offset grows with the row, so each text starts one column further to the right than
        // it would on the row before.
        m_doku->WriteAtOffset(&text, static_cast<std::int16_t>(i));
        m_doku->WriteRightAtCell(&text, 60, 0);
      }
      m_doku->NewLine();
    }
    m_doku->Separator(0, '=');
  };
  constexpr int kLines = 22;
  // On the screen.
  Kel_WP_DOKU pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  pane.Move(0, 0, 1000, 700);
  // The pane asks its page for the content when it paints. This page passes the request on to the
  // lambda that later writes to the printer, so both outputs come from the same calls.
  struct Page : Kel_DOKU_PAGE {
    std::function<void()> write;
    void WriteDocument() override { write(); }
  } page;
  page.write = document;
  pane.SetPage(&page);
  ASSERT_TRUE(m_doku->BeginScreen(1, &pane));
  // The repaint request has to be worked off before the pixels are read, otherwise the window
  // would not show the document yet.
  pane.Repaint(true);
  w32::test::RunUntilIdle();
  const int cw = pane.Surface().CellWidth();
  const int lh = pane.Surface().LineHeight();
  // The window's own pixels, read through a device context on them.
  HDC dc = GetDC(pane.Hwnd());
  const std::vector<bool> screen = InkedLines(kLines, [&](int line) {
    // Line n covers the pixel rows from (n - 1) * lh up to n * lh. The first two are left out, so
    // ink reaching down a little from the line above is not counted for this one.
    for (int y = (line - 1) * lh + 2; y < line * lh; ++y) {
      // Column c starts (c - 1) cells in, so this range runs from the start of column 5 to the end
      // of column 76, the writer's full text width.
      for (int x = 4 * cw; x < 76 * cw; x += 1) {
        if (IsInk(w32::test::PixelAt(dc, x, y))) {
          return true;
        }
      }
    }
    return false;
  });
  ReleaseDC(pane.Hwnd(), dc);
  // The pane is given back before the print job starts, so the second run is the printer's alone.
  m_doku->EndScreen();
  // On paper.
  ASSERT_TRUE(m_doku->BeginPrint(1));
  // Paper has its own cell size and line height. The comparison goes by line and not by pixel, so
  // the two resolutions may differ.
  const int pcw = m_doku->Printer().CellWidth();
  const int plh = m_doku->Printer().LineHeight();
  document();
  m_doku->EndPrint();
  const testing_pdf::PageImage image = testing_pdf::RenderPage(OnlyPdf(), 1);
  ASSERT_GT(image.width, 0);
  const std::vector<bool> paper = InkedLines(kLines, [&](int line) {
    for (int y = (line - 1) * plh + 2; y < line * plh; ++y) {
      for (int x = 4 * pcw; x < 76 * pcw; ++x) {
        // The page image includes the margin that cannot be printed on. The writer's origin
        // therefore lies kPrintableOffset pixels in from the left and from the top.
        if (IsInk(image.At(kPrintableOffset + x, kPrintableOffset + y))) {
          return true;
        }
      }
    }
    return false;
  });
  EXPECT_EQ(screen, paper);
  // The document's own pattern: title block, underline, every third line empty.
  EXPECT_TRUE(screen[0] && screen[1] && screen[2] && screen[4]);
  EXPECT_FALSE(screen[5 + 2]);
  EXPECT_TRUE(screen[5 + 3]);
}

// The document is written in full for each range and has three pages. A range decides which of
// them reach the file, and a last page of 9999 simply ends with the document.
TEST_F(DokuTest, PageRangesPrintOnlyTheirPages) {
  struct Case {
    std::int16_t first;
    std::int16_t last;
    std::vector<int> pages;
  } cases[] = {{2, 2, {2}}, {2, 3, {2, 3}}, {3, 9999, {3}}, {1, 1, {1}}};
  for (const Case& c : cases) {
    // Files of the case before are removed, so what is read back belongs to this range.
    for (const auto& e : std::filesystem::directory_iterator(m_pdfFolder.Path())) {
      std::filesystem::remove(e.path());
    }
    m_doku->Printer().FirstPage() = c.first;
    m_doku->Printer().LastPage() = c.last;
    ASSERT_TRUE(m_doku->BeginPrint(1));
    WriteSampleDocument(*m_doku);
    m_doku->EndPrint();
    const std::vector<std::string> printed = PrintedPages();
    ASSERT_EQ(printed.size(), c.pages.size()) << c.first << ".." << c.last;
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      const int p = c.pages[i];
      // Page 1 carries the title block instead of a page header, so it is known by its title. The
      // number on later pages is four characters wide, which gives "Page   2" for page 2.
      const std::string expected = p == 1 ? "Sample report" : "Page   " + std::to_string(p);
      EXPECT_NE(LineWith(printed[i], expected), "") << c.first << ".." << c.last << " page " << p;
    }
  }
}

// ENTER, F2 and the button with number 2 start the job. EXIT and F3 leave without one, so the
// writer must not create a file for them.
TEST_F(DokuTest, PrintFormDecidesWhetherToPrint) {
  struct Case {
    std::int16_t code;
    bool prints;
  } cases[] = {{KEY_EXIT, false},
               {KEY_ENTER, true},
               {KEY_F2, true},
               {KEY_BUTTON_BASE + 2, true},
               {KEY_F3, false}};
  for (const Case& c : cases) {
    m_app.answer = c.code;
    // Files pile up over the cases, so each one is judged by the difference and not by the total.
    const std::size_t before = PdfCount();
    const bool started = m_doku->PrintWithDialog();
    EXPECT_EQ(started, c.prints) << c.code;
    if (started) {
      WriteSampleDocument(*m_doku);
    }
    // Called whether or not a job was started. After a refusal it must not produce a file.
    m_doku->EndPrint();
    EXPECT_EQ(PdfCount(), before + (c.prints ? 1 : 0)) << c.code;
  }
  // The form binds the printer's range to its fields 11 and 12.
  ASSERT_NE(m_app.lastForm, nullptr);
}

TEST_F(DokuTest, ThePrintFormHoldsTheRangeFields) {
  // Takes the place of the frame and notes what the writer asks it to show. It answers KEY_EXIT,
  // so AskPrintRange has to report false and no print job follows.
  struct Capture : Kel_DOKU_HOST {
    std::int16_t RunPrintForm(Kel_MSK* form, const char* file, std::int16_t record,
                              std::int16_t column, std::int16_t row) override {
      // The user types a range into the bound fields.
      bound = form->BindShortById(&scratch, 11) > 0 && form->BindShortById(&scratch, 12) > 0;
      where = std::string(file) + " " + std::to_string(record) + " " + std::to_string(column) +
              "," + std::to_string(row);
      return KEY_EXIT;
    }
    std::int16_t scratch = 0;
    bool bound = false;
    std::string where;
  } capture;
  m_doku->SetHost(&capture);
  EXPECT_FALSE(m_doku->AskPrintRange());
  EXPECT_TRUE(capture.bound);
  // The form is record 57 of the text file, placed at column 3, row 2.
  EXPECT_EQ(capture.where, "DOKU.TSY 57 3,2");
}

TEST_F(DokuTest, WithoutAFrameTheRangeIsNotAskedAndNothingPrints) {
  m_doku->SetHost(nullptr);
  EXPECT_FALSE(m_doku->PrintWithDialog());
  m_doku->EndPrint();  // harmless without a job
  EXPECT_EQ(PdfCount(), 0u);
}

// The bar is measured from the printed page one cell inside and one cell outside each end, so
// rounding at its edges cannot upset the result.
TEST_F(DokuTest, BarsStandAtTheirCells) {
  ASSERT_TRUE(m_doku->BeginPrint(1));
  // The bar belongs to the current line, so the line is chosen before drawing.
  ASSERT_TRUE(m_doku->GoToLine(10));
  m_doku->DrawBar(0.5, 0);
  Kel_DC_PRNT& printer = m_doku->Printer();
  // The bar: (76 - 5 - 0 - 2) * 0.5 = 34.5 cells from column 5 on line 10, one cell
  // width high, standing a fifth of a cell width above the line's foot.
  // Column c starts (c - 1) cells in; the foot of line 10 is 10 lines down.
  const int cell = printer.CellWidth();
  const int x0 = 4 * cell;
  const int x1 = x0 + 34 * cell + cell / 2;
  const int y0 = 10 * printer.LineHeight();
  m_doku->EndPrint();
  // The bar reaches from 0.2 to 1.2 cell widths above the foot of the line. The row 0.7 above the
  // foot runs through its middle.
  const std::vector<std::uint32_t> pixels =
      testing_pdf::PixelRow(OnlyPdf(), 1, kPrintableOffset + y0 - cell * 7 / 10);
  ASSERT_FALSE(pixels.empty());
  const int o = kPrintableOffset;
  const std::uint32_t grey = 0xC0C0C0;  // palette colour 7
  EXPECT_EQ(pixels[o + x0 + cell], grey);
  EXPECT_EQ(pixels[o + x1 - cell], grey);
  EXPECT_EQ(pixels[o + x1 + cell], 0xFFFFFFu);
  EXPECT_EQ(pixels[o + x0 - cell], 0xFFFFFFu);
}

TEST_F(DokuTest, EndScreenGivesBackTheOwnSurface) {
  Kel_WP_DOKU pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  ASSERT_TRUE(pane.Surface().FontsMade());
  ASSERT_TRUE(m_doku->BeginScreen(1, &pane));
  EXPECT_EQ(m_doku->ActiveScreen(), &pane.Surface());
  // BeginScreen also starts the writer again at the top of page 1.
  EXPECT_EQ(m_doku->Page(), 1);
  EXPECT_EQ(m_doku->Line(), 1);
  m_doku->EndScreen();
  EXPECT_EQ(m_doku->ActiveScreen(), &m_doku->OwnScreen());
  EXPECT_STREQ(m_doku->Printer().DocName(), "QB_DOKU");
}

TEST_F(DokuTest, APaneEndedWithoutEndScreenLeavesNoSurfaceBehind) {
  // Made with new because Kel_WP::Delete destroys it further down, while the writer is still bound
  // to it.
  auto* pane = new Kel_WP_DOKU();
  ASSERT_NE(pane->Attach(m_host), nullptr);
  ASSERT_TRUE(m_doku->BeginScreen(1, pane));
  ASSERT_EQ(m_doku->ActiveScreen(), &pane->Surface());
  // The page ends early: its pane goes, EndScreen never comes.
  Kel_WP::Delete(pane);
  EXPECT_EQ(m_doku->ActiveScreen(), &m_doku->OwnScreen());
  Kel_BLC_STR text("after the page");
  // This would write to a surface that no longer exists if the pane had not been unbound when it
  // went.
  m_doku->WriteLine(&text);
  m_doku->EndScreen();
  // The writer going first unbinds the pane too.
  Kel_WP_DOKU other;
  ASSERT_NE(other.Attach(m_host), nullptr);
  ASSERT_TRUE(m_doku->BeginScreen(1, &other));
  // The opposite order of destruction: the writer goes while a pane is bound to it. The pane must
  // then fall back to the global writer instead of keeping a dangling one.
  m_doku.reset();
  EXPECT_EQ(&other.Writer(), &g_Doku);
}

TEST_F(DokuTest, APaneWithoutFontsLeavesTheOwnSurface) {
  // Cleared before the pane is constructed, which leaves the pane without fonts. BeginScreen still
  // succeeds, but the writer goes on using its own surface.
  Kel_WP::SetTemplate(nullptr);
  Kel_WP_DOKU pane;
  ASSERT_FALSE(pane.Surface().FontsMade());
  ASSERT_TRUE(m_doku->BeginScreen(1, &pane));
  EXPECT_EQ(m_doku->ActiveScreen(), &m_doku->OwnScreen());
}

TEST_F(DokuTest, OnlyTheInterfaceThreadWrites) {
  // The list is emptied first, so a count of 0 at the end shows that the worker's lines were not
  // added.
  m_doku->ClearList();
  ASSERT_TRUE(m_doku->GoToLine(10));
  // The fields start with the opposite of what is expected. A call that never stored its result
  // would therefore fail the test.
  struct Result {
    bool newLine = true;
    bool goTo = true;
    bool print = true;
    bool output = true;
    COLORREF colour = 0;
  } worker;
  std::thread t([&] {
    Kel_BLC_STR text("from the worker");
    worker.output = m_doku->OutputText(&text, 5);
    m_doku->WriteLine(&text);
    worker.newLine = m_doku->NewLine();
    worker.goTo = m_doku->GoToLine(20);
    m_doku->NewPage();
    worker.print = m_doku->BeginPrint(1);
    m_doku->EndPrint();
    worker.colour = m_doku->SetTextColor(RGB(1, 2, 3));
    m_doku->AddLine(&text);
    m_doku->ListNewPage();
  });
  // The join comes before the results are read, so the two threads never use them at the same
  // time.
  t.join();
  EXPECT_FALSE(worker.output);
  EXPECT_FALSE(worker.newLine);
  EXPECT_FALSE(worker.goTo);
  EXPECT_FALSE(worker.print);
  EXPECT_EQ(worker.colour, CLR_INVALID);
  EXPECT_EQ(m_doku->Page(), 1);
  EXPECT_EQ(m_doku->Line(), 10);
  EXPECT_EQ(m_doku->DocumentList()->Count(), 0);
  EXPECT_EQ(PdfCount(), 0u);
}

// A pane that draws a page of its own starts the writer on page 1, line 1 and leaves the
// surface it writes on and an open print job as they are.
TEST_F(DokuTest, PreparingAScreenPageRewindsAndKeepsTheOutput) {
  Kel_WP_DOKU pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  const struct {
    const char* what;
    bool onPane;
    bool printing;
  } kCases[] = {{"on the own surface", false, false},
                {"on a pane", true, false},
                {"while a print job is open", false, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A null pane keeps the writer on its own surface, which gives the case without a pane.
    ASSERT_TRUE(m_doku->BeginScreen(1, c.onPane ? &pane : nullptr));
    if (c.printing) {
      ASSERT_TRUE(m_doku->BeginPrint(1));
    }
    // 130 lines pass the breaks at 58 and 114, so the writer stands on page 3 and the return to
    // page 1 can be seen.
    WriteNumberedLines(*m_doku, 130);
    ASSERT_EQ(m_doku->Page(), 3);
    Kel_DC* surface = m_doku->ActiveScreen();
    bool fromWorker = true;
    // The same call from another thread must be refused and leave the page alone. It runs first,
    // while there is still something to rewind.
    std::thread worker([&] { fromWorker = m_doku->PrepareScreenPage(); });
    worker.join();
    EXPECT_FALSE(fromWorker);
    EXPECT_EQ(m_doku->Page(), 3) << "a worker changes nothing";
    EXPECT_TRUE(m_doku->PrepareScreenPage());
    EXPECT_EQ(m_doku->Page(), 1);
    EXPECT_EQ(m_doku->Line(), 1);
    EXPECT_TRUE(m_doku->OutputEnabled());
    EXPECT_EQ(m_doku->ActiveScreen(), surface);
    EXPECT_EQ(m_doku->Printing(), c.printing);
    if (c.printing) {
      m_doku->EndPrint();
    }
    m_doku->EndScreen();
  }
}

TEST_F(DokuTest, TheScreenSurfaceLearnsTheLastPageFromThePaint) {
  // Set to 0 so that the 3 checked below must come from the end of the paint.
  m_doku->SetLastPage(0);
  m_doku->Rewind();
  WriteNumberedLines(*m_doku, 130);
  m_doku->OwnScreen().EndPaintRepaint(m_host);
  EXPECT_EQ(m_doku->LastPage(), 3);
  Kel_DC_BILD view;
  EXPECT_EQ(m_doku->SetViewExtent(&view), 61);
  // The view is as tall as all pages together: 3 * 61 = 183 rows.
  EXPECT_EQ(view.Rows(), 3 * 61);
}

TEST_F(DokuTest, HeldTextIsWrittenLineByLine) {
  m_doku->HeldText().AppendLineText("first");
  m_doku->HeldText().AppendLineText("second");
  m_doku->HeldText().AppendLineText("third");
  m_doku->Rewind();
  m_doku->WriteHeldText();
  EXPECT_EQ(m_doku->Line(), 4);
}

}  // namespace
