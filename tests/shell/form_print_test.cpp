// Forms, fields and caption lines printed onto the report writer's page, read back from
// the PDF: labels before or above their values, values cut to their width, hidden texts
// never in clear, units after the value, and a form that does not fit begins a new page.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/Kel_BIG.h"
#include "model/Kel_BOX.h"
#include "shell/Kel_DOKU.h"
#include "shell/doku_fixture.h"

namespace {

class FormPrintTest : public DokuTest {
 protected:
  Kel_BOX* AddField(std::int16_t type, std::int16_t row, const char* label, std::int16_t labelWidth,
                    std::int16_t valueWidth, const char* unit) {
    Kel_BOX* box = m_form.AppendBox();
    Kel_MASKE& f = box->Format();
    f.typeWord = type;
    f.column = 20;
    f.row = row;
    f.labelWidth = labelWidth;
    f.valueWidth = valueWidth;
    box->SetLabelText(label);
    if (unit != nullptr) {
      box->SetUnitTextFit(unit);
    }
    return box;
  }
  static std::string LineWith(const std::string& page, const std::string& text) {
    std::size_t at = page.find(text);
    if (at == std::string::npos) {
      return "";
    }
    const std::size_t start = page.rfind('\n', at);
    const std::size_t end = page.find('\n', at);
    return page.substr(start == std::string::npos ? 0 : start + 1,
                       end == std::string::npos ? std::string::npos : end - start - 1);
  }

  Kel_MSK m_form;
  Kel_BLC_STR m_name{"Alphabetical"};
  Kel_BLC_STR m_secret{"secret"};
  std::int16_t m_count = 42;
};

TEST_F(FormPrintTest, FieldsPrintBelowTheCurrentLine) {
  AddField(Kel_BOX0::kShowText, 3, "Name", 6, 5, "kg")->BindString(&m_name);
  AddField(Kel_BOX0::kShowHidden, 4, "Code", 6, 10, nullptr)->BindString(&m_secret);
  AddField(Kel_BOX0::kShowInt, 5, "Count", 6, 8, "pcs")->BindShort(&m_count);
  AddField(Kel_BOX0::kShowText, 7, "Above", 106, 10, nullptr)->BindString(&m_name);
  ASSERT_TRUE(m_doku->BeginPrint(1));
  Kel_BLC_STR before("BEFORE THE FORM");
  ASSERT_TRUE(m_doku->GoToLine(10));
  m_doku->WriteLine(&before);
  m_form.PrintToReport();
  const std::int32_t after = m_doku->Line();
  Kel_BLC_STR next("AFTER THE FORM");
  m_doku->WriteLine(&next);
  m_doku->EndPrint();
  // Top row 3 lands on line 12, so the rows 3..7 on 12..16; the report goes on at 17.
  EXPECT_EQ(after, 17);
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  const std::string& page = pages[0];
  const std::string name = LineWith(page, "Name");
  EXPECT_NE(name.find("Name Alpha kg"), std::string::npos) << name;  // cut to 5
  const std::string code = LineWith(page, "Code");
  EXPECT_NE(code.find("******"), std::string::npos) << code;
  EXPECT_EQ(page.find("secret"), std::string::npos);
  const std::string count = LineWith(page, "Count");
  EXPECT_NE(count.find("42 pcs"), std::string::npos) << count;
  // Labels end just before their column, so all values start in one column.
  EXPECT_EQ(name.find("Name") + 4, count.find("Count") + 5) << name << "\n" << count;
  // A label above stands on the line before its value.
  const std::size_t above = page.find("Above");
  ASSERT_NE(above, std::string::npos);
  EXPECT_LT(above, page.find("Alphabetica", above));
  EXPECT_LT(page.find("BEFORE THE FORM"), page.find("Name"));
  EXPECT_LT(page.find("Above"), page.find("AFTER THE FORM"));
}

TEST_F(FormPrintTest, AFormThatDoesNotFitBeginsANewPage) {
  AddField(Kel_BOX0::kShowText, 1, "First", 6, 12, nullptr)->BindString(&m_name);
  AddField(Kel_BOX0::kShowText, 6, "Last", 6, 12, nullptr)->BindString(&m_name);
  ASSERT_TRUE(m_doku->BeginPrint(1));
  ASSERT_TRUE(m_doku->GoToLine(54));
  m_form.PrintToReport();
  EXPECT_EQ(m_doku->Page(), 2);
  m_doku->EndPrint();
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].find("First"), std::string::npos);
  EXPECT_NE(pages[1].find("First"), std::string::npos);
  EXPECT_NE(pages[1].find("Last"), std::string::npos);
}

TEST_F(FormPrintTest, ACaptionPrintsAtItsColumnCutToItsWidth) {
  Kel_BIG caption;
  caption.text.SetText("Caption of the program that runs long");
  caption.width = 20;
  ASSERT_TRUE(m_doku->BeginPrint(1));
  ASSERT_TRUE(m_doku->GoToLine(5));
  caption.PrintToReport(10);
  m_doku->EndPrint();
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Caption of the progr"), std::string::npos) << pages[0];
  EXPECT_EQ(pages[0].find("Caption of the progra"), std::string::npos);
}

TEST_F(FormPrintTest, WithoutTheReportWriterNothingPrints) {
  AddField(Kel_BOX0::kShowText, 3, "Name", 6, 5, nullptr)->BindString(&m_name);
  m_doku.reset();
  ASSERT_EQ(g_Report, nullptr);
  EXPECT_FALSE(dynamic_cast<Kel_BOX*>(m_form.At(0))->PrintToPage(0, 0));
  m_form.PrintToReport();  // harmless
}

}  // namespace
