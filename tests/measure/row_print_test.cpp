// The row prints of the calibration, definition and tolerance tables on the report writer,
// printed to the file printer and read back: per row its list line, the detail title and
// the row's own detail lines, indented, then an empty line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "measure/Kel_DHW.h"
#include "measure/Kel_PZE_DTC.h"
#include "shell/doku_fixture.h"
#include "tests/measure/hw_rows.h"

namespace {

// The printed lines, trailing blanks dropped.
std::vector<std::string> LinesOf(const std::vector<std::string>& pages) {
  std::vector<std::string> lines;
  for (const std::string& page : pages) {
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) {
      line.erase(line.find_last_not_of(" \f\r") + 1);
      lines.push_back(line);
    }
  }
  return lines;
}

// Leading blanks dropped and every other run of blanks made one, so that the texts can be
// compared without following the printer's column positions.
std::string Squeeze(const std::string& s) {
  std::string out;
  bool blank = false;
  for (char c : s) {
    if (c == ' ') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) {
      out += ' ';
    }
    blank = false;
    out += c;
  }
  return out;
}

class RowPrint : public DokuTest {
 protected:
  std::vector<std::string> Printed(Kel_PZO& table, std::int32_t index) {
    EXPECT_TRUE(m_doku->BeginPrint(1));
    Kel_BLC_STR text;
    table.PrintRow(index, &text);
    m_doku->EndPrint();
    std::vector<std::string> lines;
    for (const std::string& line : LinesOf(PrintedPages())) {
      if (!Squeeze(line).empty()) {
        lines.push_back(Squeeze(line));
      }
    }
    return lines;
  }
  // The printed text of the row's lines, from its list line on.
  std::vector<std::string> RowLines(Kel_PZO& table, std::int32_t index, std::size_t n) {
    Kel_BLC_STR head;
    table.RowText(index, &head);
    const std::vector<std::string> lines = Printed(table, index);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == Squeeze(head.Text())) {
        return std::vector<std::string>(
            lines.begin() + static_cast<long>(i),
            lines.begin() + static_cast<long>(std::min(lines.size(), i + n)));
      }
    }
    ADD_FAILURE() << "no line " << head.Text();
    return {};
  }
};

TEST_F(RowPrint, ACalibrationPrintsItsTitleAndSummary) {
  Kel_DHW dhw;
  FillDemo(dhw);
  Kel_PZO_CAL& cals = dhw.Calibrations();
  const std::vector<std::string> lines = RowLines(cals, 1, 4);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "No. Kind Chain Format A1 A0");
  EXPECT_EQ(lines[2], "2 1 0 8,2 1.00000E-02 -5.00mA");
  // The detail lines stand indented under the row's list line.
  std::size_t head = std::string::npos;
  std::size_t title = std::string::npos;
  for (const std::string& line : LinesOf(PrintedPages())) {
    if (Squeeze(line).rfind("1 2 I", 0) == 0) {
      head = line.find_first_not_of(' ');
    } else if (Squeeze(line) == lines[1]) {
      title = line.find_first_not_of(' ');
    }
  }
  ASSERT_NE(head, std::string::npos);
  ASSERT_NE(title, std::string::npos);
  EXPECT_GT(title, head);
}

TEST_F(RowPrint, ADefinitionPrintsItsWordsAndOneLinePerUsedSlot) {
  Kel_DHW dhw;
  FillDemo(dhw);
  const std::vector<std::string> lines = RowLines(dhw.definitions, 0, 10);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1].rfind("MVno:", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "Slot Mode Index Calibration");
  std::vector<std::string> slots(lines.begin() + 3, lines.end());
  ASSERT_FALSE(slots.empty());
  EXPECT_EQ(slots[0].rfind("0:", 0), 0u) << slots[0];
  EXPECT_NE(slots[0].find(": U"), std::string::npos) << "the slot's calibration by name";
}

TEST_F(RowPrint, ATolerancePrintsItsHistogramScale) {
  struct Case {
    const char* what;
    std::int16_t state;
    double x0;
    double dx;
    const char* line;
  };
  const Case cases[] = {
      {"linear: start and step in the row's format", 3, 10.0, 0.5, "7 : 10.00V + 0.50V"},
      {"logarithmic: classes per decade", 7, 0.01, 4.0, "7 : 0.01V + 4 per Decade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(m_pdfFolder.Path())) {
      std::filesystem::remove(e.path());
    }
    Kel_PZO_DTC tols;
    auto* row = dynamic_cast<Kel_PZE_DTC*>(tols.AppendNew());
    row->InitNew();
    row->SetNumber(7);
    row->SetNameText("UBAT");
    row->SetKind(c.state);
    row->format.unit.SetText("V");
    row->x0 = c.x0;
    row->dx = c.dx;
    const std::vector<std::string> lines = RowLines(tols, 0, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Tolerance limits, classes and diagnoses");
    EXPECT_EQ(lines[2], c.line);
  }
}

TEST_F(RowPrint, AMissingRowPrintsNoSummary) {
  Kel_DHW dhw;
  FillDemo(dhw);
  const std::vector<std::string> lines = Printed(dhw.Calibrations(), 99);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "No. Kind Chain Format A1 A0");
}

}  // namespace
