// A test-program table printed through the report writer and read back from the PDF: which
// lines each print mode gives per row, rows not in use left out on request, an empty table
// skipped on request, and a long table going on over page breaks with every row once.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_BLC.h"
#include "base/Kel_REPORT.h"
#include "rows.h"
#include "shell/doku_fixture.h"
#include "testprog/Kel_PZO.h"

namespace {

// A table whose own row print tells itself apart from the row text.
class DetailTable : public Kel_PZO {
 public:
  void PrintRow(std::int32_t index, Kel_BLC* text) override {
    text->SetText(("DETAIL OF ROW " + std::to_string(index)).c_str());
    g_Report->WriteLine(text);
  }
};

std::size_t CountOf(const std::string& all, const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
    ++n;
  }
  return n;
}

std::string Joined(const std::vector<std::string>& pages) {
  std::string all;
  for (const std::string& p : pages) {
    all += p;
  }
  return all;
}

class TablePrintTest : public DokuTest {
 protected:
  void Fill(int n) {
    static const RowSetup used{.number = 0, .usage = 1, .name = "USED"};
    static const RowSetup unused{.number = 0, .name = "IDLE"};
    for (int i = 0; i < n; ++i) {
      FillTable(m_table, {i % 2 == 0 ? &used : &unused});
      m_table.RowAt(i)->SetNumber(i + 1);
    }
  }
  std::string PrintAll(std::int16_t mode, bool skipWhenEmpty, bool onlyUsed) {
    EXPECT_TRUE(m_doku->BeginPrint(1));
    m_table.Print(mode, skipWhenEmpty, onlyUsed);
    m_doku->EndPrint();
    return PdfCount() == 0 ? std::string() : Joined(PrintedPages());
  }

  DetailTable m_table;
};

TEST_F(TablePrintTest, EachModeGivesItsLinesPerRow) {
  struct Case {
    std::int16_t mode;
    bool onlyUsed;
    std::size_t rowTexts;  // of row 0 ("USED")
    std::size_t details;   // of row 0
    bool idleShown;
  };
  const Case cases[] = {
      {0, false, 1, 0, true},  // row texts alone
      {3, false, 1, 0, true},  // any other mode: the same
      {1, false, 0, 1, true},  // the table's own row print alone
      {2, false, 1, 1, true},  // row text, then the row print
      {9, false, 0, 1, true},  // only the low three bits count
      {0, true, 1, 0, false},  // rows not in use left out
      {2, true, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " onlyUsed " << c.onlyUsed);
    for (const auto& e : std::filesystem::directory_iterator(m_pdfFolder.Path())) {
      std::filesystem::remove(e.path());
    }
    m_table.Clear();
    Fill(4);
    const std::string all = PrintAll(c.mode, false, c.onlyUsed);
    EXPECT_EQ(CountOf(all, "USED"), 2 * c.rowTexts) << all;
    EXPECT_EQ(CountOf(all, "DETAIL OF ROW 0\n"), c.details) << all;
    EXPECT_EQ(CountOf(all, "DETAIL OF ROW 2\n"), c.details) << all;
    EXPECT_EQ(CountOf(all, "IDLE") > 0, c.idleShown && c.rowTexts > 0) << all;
    EXPECT_EQ(CountOf(all, "DETAIL OF ROW 1\n") > 0, c.idleShown && c.details > 0) << all;
    // The underline over the whole width closes the table.
    EXPECT_NE(all.find("_____"), std::string::npos);
  }
}

TEST_F(TablePrintTest, AnEmptyTablePrintsOnlyItsFrameUnlessSkipped) {
  EXPECT_EQ(PrintAll(0, true, false).find("_____"), std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator(m_pdfFolder.Path())) {
    std::filesystem::remove(e.path());
  }
  EXPECT_NE(PrintAll(0, false, false).find("_____"), std::string::npos);
}

TEST_F(TablePrintTest, ALongTableGoesOnOverPageBreaksWithEveryRowOnce) {
  Fill(150);
  const std::int32_t perPage = m_doku->LinesPerPage();
  EXPECT_TRUE(m_doku->BeginPrint(1));
  m_table.Print(2, false, false);
  m_doku->EndPrint();
  const std::vector<std::string> pages = PrintedPages();
  // Two lines a row and at least the title lines between pages.
  ASSERT_GE(static_cast<std::int32_t>(pages.size()), 300 / perPage);
  const std::string all = Joined(pages);
  std::size_t at = 0;
  for (int i = 0; i < 150; ++i) {
    const std::string detail = "DETAIL OF ROW " + std::to_string(i) + "\n";
    EXPECT_EQ(CountOf(all, detail), 1u) << i;
    const std::size_t found = all.find(detail, at);
    ASSERT_NE(found, std::string::npos) << i;
    at = found;
  }
  // No row's two lines are split over a page break.
  for (const std::string& page : pages) {
    EXPECT_EQ(CountOf(page, "USED") + CountOf(page, "IDLE"), CountOf(page, "DETAIL OF ROW "))
        << page;
  }
}

TEST_F(TablePrintTest, WithoutTheReportWriterNothingHappens) {
  Fill(2);
  m_doku.reset();
  ASSERT_EQ(g_Report, nullptr);
  m_table.Print(2, false, false);
  Kel_BLC_STR text("kept");
  m_table.Kel_PZO::PrintRow(0, &text);
  EXPECT_STREQ(text.Text(), "kept");
  EXPECT_EQ(PdfCount(), 0u);
}

}  // namespace
