// Positions and points on the report, read back from the PDF printer: each grid place printed
// with its name, mark and grid text, the position table's rows with their detail lines, and
// the description lines of measuring points.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "shell/doku_fixture.h"
#include "pdf_text.h"
#include "tests/testprog/demo_points.h"
#include "tests/testprog/demo_program.h"

namespace {

using testing_pdf::HasFailedColour;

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

// A point's lines: its position (for the first point of the position, or always), its number,
// state, step and diagnosis, then its values or the message line; a failed point's second
// line in the failed colour.
TEST_F(PositionPrint, PointDescriptions) {
  Kel_PZO_MS points;
  FillDemoPoints(m_demo, points);
  struct Case {
    const char* what;
    std::int32_t index;
    bool firstOnly;
    std::uint8_t pointFlags;
    DemoWords words;
    bool positionLine;
    bool failed;
    const char* third;
  };
  const Case cases[] = {
      {"first point of its position", 1, true, 0xB1, kWordsGood, true, false, "MV_UIR"},
      {"a later point, first only", 2, true, 0x91, kWordsGood, false, false, "MV_UIR"},
      {"a later point, always", 2, false, 0x91, kWordsGood, true, false, "MV_UIR"},
      {"a failed point", 3, true, 0x91, {3000, 0, 0, 0}, false, true, "MV_INS"},
      {"a message point", 2, true, 0x92, kWordsGood, false, false, "Operator message"},
  };
  for (const Case& c : cases) {
    Kel_PZE_MS* point = points.PointAt(c.index);
    point->pointFlags = c.pointFlags;
    for (int w = 0; w < 4; ++w) {
      point->raw.SetWord(w, c.words[static_cast<std::size_t>(w)]);
    }
    point->state = Kel_PZE_MS::kRead;
    point->Evaluate();
    const std::string page = Printed([&] { point->PrintDescription(c.firstOnly); });
    EXPECT_EQ(page.find("POS POS_") != std::string::npos, c.positionLine) << c.what << page;
    EXPECT_NE(page.find("MS No. " + std::to_string(point->GetNumber()) + ":"), std::string::npos)
        << c.what << page;
    EXPECT_NE(page.find(c.third), std::string::npos) << c.what << page;
    EXPECT_EQ(HasFailedColour(testing_pdf::RenderPage(OnlyPdf(), 1)), c.failed) << c.what;
    std::filesystem::remove(OnlyPdf());
  }
}

}  // namespace
