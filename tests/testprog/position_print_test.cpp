// Positions on the report, read back from the PDF printer: each grid place printed with its
// name, mark and grid text, and the position table's rows with their detail lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "shell/doku_fixture.h"
#include "tests/testprog/demo_program.h"

namespace {

// Runs of blanks as one: the PDF's text keeps the words of a line, not their spacing.
std::string Words(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '\n')) {
      continue;
    }
    out += c;
  }
  return out;
}

class PositionPrint : public DokuTest {
 protected:
  std::string Printed(const std::function<void()>& print) {
    EXPECT_TRUE(m_doku->BeginPrint(1));
    print();
    m_doku->EndPrint();
    std::string all;
    for (const std::string& page : PrintedPages()) {
      all += page;
    }
    return Words(all);
  }

  DemoProgram m_demo;
};

TEST_F(PositionPrint, GridPlacesOnTheReport) {
  struct Case {
    std::int32_t number;
    std::int16_t row;  // the grid row the print gives back, 0 without a grid place
  };
  const Case cases[] = {{1, 2}, {3, 4}, {4, 0}};
  const std::string page = Printed([&] {
    for (const Case& c : cases) {
      Kel_PZE_DPO* pos = m_demo.positions.PositionAt(c.number);
      ASSERT_EQ(pos->GetNumber(), c.number);
      pos->SetAccumulated(0);
      EXPECT_EQ(pos->PrintAt(0, 0, c.number == 1, 1), c.row) << c.number;
    }
  });
  // Name, state mark and the usage with the run letter.
  for (const char* s : {"POS_A", ":", "1x", "POS_C", ".", "1."}) {
    EXPECT_NE(page.find(s), std::string::npos) << "'" << s << "' in\n" << page;
  }
  EXPECT_EQ(page.find("ALL"), std::string::npos) << page;
}

// Each row: its row text, then the detail title and the row's words.
TEST_F(PositionPrint, RowsWithTheirDetailLines) {
  Kel_PZE_DPO* b = m_demo.positions.PositionAt(2);
  b->output[0] = 17;
  b->grid[2] = 5;
  Kel_BLC_STR print(81);
  b->FormatPrintLine(&print, 0);
  Kel_BLC_STR title;
  ASSERT_TRUE(m_demo.positions.LoadDetailTitle(&title));
  const std::string page = Printed([&] { m_demo.positions.Print(1, false, false); });
  std::string words = Words(print.Text());
  words = words.substr(words.find_first_not_of(' '));
  words.erase(words.find_last_not_of(' ') + 1);
  const std::size_t name = page.find("POS_B");
  ASSERT_NE(name, std::string::npos) << page;
  const std::size_t detail = page.find(Words(title.Text()), name);
  EXPECT_NE(detail, std::string::npos) << page;
  EXPECT_NE(page.find(words, detail), std::string::npos) << words << " in\n" << page;
}

}  // namespace
