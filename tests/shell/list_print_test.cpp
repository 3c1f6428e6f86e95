// A whole editable list printed onto the report writer's page, read back from the PDF: every
// element in list order, the selected one told so, the widest width returned, and the
// writer's background left transparent.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_BLC.h"
#include "base/Kel_REPORT.h"
#include "model/Kel_ELLI.h"
#include "model/Kel_ELO.h"
#include "shell/Kel_DOKU.h"
#include "shell/doku_fixture.h"

namespace {

// Prints "ELEMENT <number>" (with " SELECTED" for the selected one) on a line of its own.
class PrintedElement : public Kel_ELE {
 public:
  std::int16_t PrintAt(std::int16_t column, std::int16_t row, std::int32_t mode,
                       std::int32_t option) override {
    auto* doku = dynamic_cast<Kel_DOKU*>(g_Report);
    // The previous mode comes back; put it straight back.
    backMode = doku->SetOpaque();
    if (backMode == TRANSPARENT) {
      doku->SetTransparent();
    }
    std::string text = "ELEMENT " + std::to_string(GetNumber());
    if (mode != 0) {
      text += " SELECTED";
    }
    text += " OPTION " + std::to_string(option);
    Kel_BLC_STR line(text.c_str());
    doku->GoToLine(row + GetNumber());
    doku->OutputText(&line, column);
    return static_cast<std::int16_t>(text.size());
  }
  int backMode = 0;
};

class PrintedList : public Kel_ELO {
 public:
  Kel_ELLI* NewElement() override { return new PrintedElement; }
};

class ListPrintTest : public DokuTest {
 protected:
  void Fill(int n) {
    for (int i = 1; i <= n; ++i) {
      ASSERT_TRUE(m_list.AppendOne());
      m_list.Peek(i - 1)->SetNumber(i);
    }
  }
  PrintedElement* Element(int i) { return dynamic_cast<PrintedElement*>(m_list.Peek(i)); }

  PrintedList m_list;
};

TEST_F(ListPrintTest, EveryElementPrintsInOrderWithTheSelectedOneMarked) {
  Fill(12);
  ASSERT_TRUE(m_list.Select(2));
  ASSERT_TRUE(m_doku->BeginPrint(1));
  const std::int16_t widest = m_list.PrintAllAt(10, 3, 7);
  // Opaque while the elements printed, transparent after.
  EXPECT_EQ(m_doku->SetOpaque(), TRANSPARENT);
  m_doku->EndPrint();
  EXPECT_EQ(widest, static_cast<std::int16_t>(std::string("ELEMENT 3 SELECTED OPTION 7").size()));
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(Element(i)->backMode, OPAQUE) << i;
  }
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  const std::string& page = pages[0];
  std::size_t at = 0;
  for (int i = 1; i <= 12; ++i) {
    std::string text = "ELEMENT " + std::to_string(i) + (i == 3 ? " SELECTED" : "") + " OPTION 7";
    const std::size_t found = page.find(text + "\n", at);
    ASSERT_NE(found, std::string::npos) << text << "\n" << page;
    at = found + text.size();
  }
  EXPECT_EQ(page.find("SELECTED"), page.rfind("SELECTED"));
}

TEST_F(ListPrintTest, NothingPrintsWithoutTheWriterOrElements) {
  EXPECT_EQ(m_list.PrintAllAt(10, 3, 0), 0);  // empty list
  Fill(2);
  m_doku.reset();
  ASSERT_EQ(g_Report, nullptr);
  EXPECT_EQ(m_list.PrintAllAt(10, 3, 0), 0);
  EXPECT_EQ(Element(0)->backMode, 0);
}

}  // namespace
