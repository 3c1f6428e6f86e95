// The result table and the result counts on the report writer: printed to the file printer
// and read back, failed values in the failed colour, several tests continuing one layout
// across pages, and the table drawn on a screen surface.
#include <windows.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/Kel_DC_BILD.h"
#include "model/Kel_BOX.h"
#include "results/Kel_TBL.h"
#include "tests/results/demo_result_table.h"
#include "w32/user_test.h"

namespace {

using testing_pdf::HasFailedColour;

// Whether a line of the page (leading blanks dropped by the text extraction) begins so.
bool LineStarts(const std::string& page, const std::string& text) {
  // The first line of a page has no line break before it, so it is compared at offset 0; later
  // lines are found by the break in front of them.
  return page.compare(0, text.size(), text) == 0 || page.find("\n" + text) != std::string::npos;
}

class ResultTablePrintTest : public DemoResultTable {
 protected:
  // Prints one piece, numbered 17, on a fresh layout and returns the text of the first page, or an
  // empty string if no page came back. The layout has to be set before the heads and rows are
  // printed from it. EXPECT is used because a gtest ASSERT cannot return from a function with a
  // result.
  std::string Printed(std::int16_t positionMode, char kind) {
    m_table.Layout(0, m_doku->LineWidth(), 0, 0, positionMode, 0);
    Piece(kind, 17);
    EXPECT_TRUE(m_doku->BeginPrint(1));
    m_table.PrintHeadLines(*m_doku, 1, 3);
    m_table.PrintAll(*m_doku);
    m_doku->EndPrint();
    const std::vector<std::string> pages = PrintedPages();
    return pages.empty() ? std::string() : pages[0];
  }
};

TEST_F(ResultTablePrintTest, APrintedPiece) {
  const std::string page = Printed(0, 'A');
  for (const char* text : {"MEAS_UIR", "MEAS_INS", "mA", "Ohm", "no", "pos", "POS_A", "POS_B"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
  }
  // The number once, at the first block, right-aligned before the first position.
  const std::size_t number = page.find("\n17 ");
  // The break in front and the blank behind keep a 17 inside some value from being taken for the
  // test number.
  ASSERT_NE(number, std::string::npos) << page;
  EXPECT_LT(number, page.find("POS_A"));
  // The search resumes at the blank behind the number, so a second 17 anywhere later on the page
  // fails.
  EXPECT_EQ(page.find("17", number + 3), std::string::npos);
  // Every cell's value stands on the page.
  for (std::int32_t i = 0; i < m_table.cells.Count(); ++i) {
    const Kel_PZE_TBL_RUMPF& cell = m_table.cells.At(i);
    Kel_BLC_STR v;
    // The expected text comes from the cell's own point and channel, so the check follows the demo
    // values without a list of them here.
    cell.point->ValueText(cell.channel, &v);
    EXPECT_NE(page.find(Kel_BLC_String(v)), std::string::npos) << i;
  }
  EXPECT_FALSE(HasFailedColour(testing_pdf::RenderPage(OnlyPdf(), 1)));
}

TEST_F(ResultTablePrintTest, FailedValuesAndNumberInTheFailedColour) {
  // The returned text is not needed: colour is lost in text extraction, so the page is rendered
  // and its pixels are examined.
  Printed(0, 'F');
  EXPECT_TRUE(HasFailedColour(testing_pdf::RenderPage(OnlyPdf(), 1)));
}

TEST_F(ResultTablePrintTest, NoPositionColumnInMode2) {
  const std::string page = Printed(2, 'A');
  EXPECT_EQ(page.find("pos"), std::string::npos) << page;
  EXPECT_EQ(page.find("POS_A"), std::string::npos) << page;
  EXPECT_NE(page.find("MEAS_UIR"), std::string::npos) << page;
}

TEST_F(ResultTablePrintTest, TestsContinueTheLayoutAndEachPageRepeatsTheHeads) {
  m_table.Layout(0, m_doku->LineWidth(), 0, 0, 0, 0);
  // The line counts below rest on this: with one block per line, a test with two positions takes
  // two lines.
  ASSERT_EQ(m_table.blocksPerLine, 1);
  ASSERT_TRUE(m_doku->BeginPrint(1));
  m_table.PrintHeadLines(*m_doku, 1, 3);
  // Paging is reset once, before the loop. Resetting it for each test would start the layout over
  // and lose the place on the page that PrintRows continues from.
  m_table.ResetPaging();
  constexpr int kTests = 40;  // two lines each: more than one page
  for (int t = 1; t <= kTests; ++t) {
    // Numbers run from 1001 to 1040, and every fifth test fails, 8 of the 40, so failed rows are
    // also carried across the page break.
    Piece(t % 5 == 0 ? 'F' : 'A', 1000 + t);
    m_table.PrintRows(*m_doku);
  }
  m_doku->NewLine();
  m_doku->EndPrint();
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_GE(pages.size(), 2u);
  std::size_t found = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p);
    const std::size_t heads = pages[p].find("MEAS_UIR");
    const std::size_t rule = pages[p].find("-----");
    const std::size_t first = pages[p].find("POS_A");
    ASSERT_NE(heads, std::string::npos);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(heads, first);
    // On a continued page the rule must be there too, above the first row, which shows that the
    // whole head was repeated and not just the names.
    if (p > 0) {
      ASSERT_NE(rule, std::string::npos);
      EXPECT_LT(rule, first);
    }
    for (int t = 1; t <= kTests; ++t) {
      // The match is summed over all pages, so a number printed again after a page break would
      // count twice and push the sum above 40.
      found += LineStarts(pages[p], std::to_string(1000 + t) + " ");
    }
  }
  EXPECT_EQ(found, static_cast<std::size_t>(kTests));
}

TEST_F(ResultTablePrintTest, CellMapNamesPointAndQuantity) {
  m_table.Layout(0, m_doku->LineWidth(), 0, 0, 0, 0);
  m_block.running = 9;
  ASSERT_TRUE(m_doku->BeginPrint(1));
  m_table.ResetPaging();
  m_table.PrintCellMap(*m_doku);
  m_doku->EndPrint();
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  // Points 2 and 3 (two repetitions) and 4 at position A, 5 to 7 at position B; the map's
  // first line is begun before its first block, so only the later blocks carry a name.
  const std::string kLines[] = {" 2:1 2:2 2:3 3:1 3:2 3:3 4:1\n",
                                "\nPOS_B 5:1 5:2 5:3 6:1 6:2 6:3 7:1\n"};
  // Runs of blanks shrink to one so the column widths do not matter. Line breaks are kept, since
  // the expected lines use them to tie a name to the start of its line.
  std::string flat;
  for (char ch : pages[0]) {
    if (ch != ' ' || flat.empty() || flat.back() != ' ') {
      flat += ch;
    }
  }
  for (const std::string& line : kLines) {
    EXPECT_NE(flat.find(line), std::string::npos) << line << "\n" << pages[0];
  }
}

TEST_F(ResultTablePrintTest, DocumentRowsMarkFailedValues) {
  m_table.Layout(0, m_doku->LineWidth(), 0, 0, 0, 0);
  Piece('F', 5);
  m_table.WriteHeadLines(*m_doku, 1, 3);
  m_table.ResetPaging();
  m_table.WriteRows(*m_doku);
  Kel_MSK* list = m_doku->DocumentList();
  ASSERT_NE(list, nullptr);
  int failed = 0;
  int boxes = 0;
  for (std::int32_t i = 0; i < list->Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX*>(list->At(i));
    if (box == nullptr) {
      continue;
    }
    ++boxes;
    // Font and text colour must both match on the same box for it to count as marked.
    failed += box->Format().font == 3 && box->Format().textColor == 12;
  }
  // The insulation value at position 2, its position name and the test number.
  EXPECT_EQ(failed, 3);
  // The cell map has seven cells at each of two positions, 14 in all; heads, names and the number
  // must add boxes beyond those.
  EXPECT_GT(boxes, 14);
}

LRESULT CALLBACK DrawProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// These hand the test's table and surface to the window procedure, which receives nothing but the
// message. They own nothing and are null outside the drawing test.
Kel_TBL* g_drawn = nullptr;
Kel_DC_BILD* g_surface = nullptr;

LRESULT CALLBACK DrawProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Until both pointers are set, painting falls through to the default procedure, so a window
  // without a table is still handled.
  if (msg == WM_PAINT && g_surface != nullptr && g_drawn != nullptr) {
    g_surface->BeginPaint(hwnd);
    g_drawn->DrawHeadLines(0, 1, g_surface, 1, 3);
    // The heads are drawn first, then paging is reset so that the rows start from the first block
    // on every repaint.
    g_drawn->ResetPaging();
    g_drawn->DrawPage(0, 3, g_surface);
    g_surface->EndPaint(hwnd);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(ResultTablePrintTest, DrawnOnTheScreen) {
  m_table.Layout(0, 80, 0, 0, 0, 0);
  Piece('F', 23);
  Kel_DC_BILD surface;
  ASSERT_TRUE(surface.CopySettings(&m_template));
  // Both pointers must be set before the window exists, because creating it visible can already
  // bring a paint message.
  g_surface = &surface;
  g_drawn = &m_table;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DrawProc;
  wc.lpszClassName = "ResultTableDraw";
  RegisterClassExA(&wc);
  HWND hwnd = CreateWindowExA(0, "ResultTableDraw", "", WS_POPUP | WS_VISIBLE, 0, 0, 1100, 200,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  // UpdateWindow sends the paint message straight to the procedure. The test runs no message loop,
  // so this is what gets the table drawn before the picture is taken.
  UpdateWindow(hwnd);
  const std::string path = std::string(m_pdfFolder.Path()) + "/../result_table.png";
  const char* keep = std::getenv("SERANTO_KEEP_PNG");
  const std::string out = keep != nullptr ? std::string(keep) : path;
  ASSERT_TRUE(w32::test::DumpWindowPng(hwnd, out.c_str()));
  // The window goes first; once the pointers are cleared nothing can paint through them.
  DestroyWindow(hwnd);
  g_surface = nullptr;
  g_drawn = nullptr;
  // A picture written to a path given by the environment is kept; the default one is removed.
  if (keep == nullptr) {
    std::filesystem::remove(out);
  }
}

}  // namespace

namespace {

class ResultCountsPrintTest : public DokuTest {
 protected:
  // Puts the report and the good line into the document list, then prints that list and returns
  // its first page. The languages are set first because the texts are chosen when the lines are
  // made.
  std::string PrintedReport(int language, const Kel_SUM& sum) {
    g_Cfg.Usr().SetNumber(Kel_CFG_USR::NUM_REPORT_LANGUAGE, language);
    g_Cfg.Usr().SetNumber(Kel_CFG_USR::NUM_TEXT_LANGUAGE, language);
    sum.PrintReport(*m_doku);
    sum.PrintGoodLine(*m_doku);
    EXPECT_TRUE(m_doku->BeginPrint(1));
    m_doku->PrintList();
    m_doku->EndPrint();
    const std::vector<std::string> pages = PrintedPages();
    return pages.empty() ? std::string() : pages[0];
  }
};

TEST_F(ResultCountsPrintTest, ReportInBothLanguages) {
  Kel_SUM sum;
  // 4, 12 and 20 are 0x04, 0x0C and 0x14: one good, one failed, one error.
  sum.Add(4, 1);
  sum.Add(12, 1);
  sum.Add(20, 1);
  struct Case {
    int language;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1,
       {"Tested 3 parts = 100.00%", "Of these:", "Good 1 parts = 33.33%", "Failed 1 parts = 33.33%",
        "Error 1 parts = 33.33%", "1 good parts"}},
      {0,
       {"Geprüft 3 Teile = 100.00%", "Davon:", "Gut 1 Teile = 33.33%", "Schlecht 1 Teile = 33.33%",
        "Fehler 1 Teile = 33.33%", "1 Gutteile"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // PrintedPages expects a single PDF, so the previous language's file has to go. Its lines must
    // leave the document list as well, or they would be printed again.
    std::filesystem::remove_all(m_pdfFolder.Path());
    std::filesystem::create_directories(m_pdfFolder.Path());
    m_doku->ClearList();
    std::string page = PrintedReport(c.language, sum);
    if (const char* keep = std::getenv("SERANTO_KEEP_PDF")) {
      // The language number is appended to the given path, so the two runs do not overwrite each
      // other.
      std::filesystem::copy_file(OnlyPdf(), std::string(keep) + std::to_string(c.language) + ".pdf",
                                 std::filesystem::copy_options::overwrite_existing);
    }
    // Compare word by word: the columns put their own number of blanks between.
    std::string flat;
    for (char ch : page) {
      if (ch == ' ' && !flat.empty() && flat.back() == ' ') {
        continue;
      }
      flat += ch;
    }
    for (const std::string& line : c.lines) {
      EXPECT_NE(flat.find(line), std::string::npos) << line << "\n" << page;
    }
  }
}

TEST_F(ResultCountsPrintTest, NothingCountedPrintsOneLine) {
  const std::string page = PrintedReport(1, Kel_SUM());
  EXPECT_NE(page.find("100.00%"), std::string::npos) << page;
  // With a total of 0 the heading of the breakdown must be left out.
  EXPECT_EQ(page.find("Of these"), std::string::npos) << page;
}

}  // namespace

namespace {

TEST_F(ResultCountsPrintTest, ReportLinesOnThePrinter) {
  Kel_SUM sum;
  sum.Add(4, 2);
  sum.Add(12, 1);
  ASSERT_TRUE(m_doku->BeginPrint(1));
  // Here the lines go straight to the open print job, without the document list, so BeginPrint has
  // to come first.
  sum.WriteReport(*m_doku);
  sum.WriteGoodLine(*m_doku);
  m_doku->EndPrint();
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  // 2 of 3 is 66.666...%, expected as 66.66%: the second decimal is cut, not rounded up.
  for (const char* text : {"Tested:", "Of these:", "Good:", "66.66%", "33.33%", "2 good parts"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
}

}  // namespace
