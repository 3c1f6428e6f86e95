// The header block's lines in forms: fields bound by id over a base, the form built for the
// eight lines, edited and shown on the form page, and printed into the report.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/Kel_BLC_View.h"
#include "base/Kel_KOPF.h"
#include "base/temp_folder.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "scripted_form_page.h"
#include "shell/doku_fixture.h"
#include "testprog/Kel_KOPF_FORM.h"

namespace {

void FillLines(Kel_KOPF& block) {
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    block.SetLineText(("line " + std::to_string(i)).c_str(), i);
  }
}

// The line a field is bound to, -1 when it is bound to none of them.
int LineOf(Kel_KOPF& block, Kel_BOX0* box) {
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    // Compares the address of the bound object, not its text, so two lines with the same text
    // would still be told apart.
    if (box->Bound() == block.Line(i)) {
      return i;
    }
  }
  return -1;
}

TEST(HeaderForm, FieldsBindToTheLineTheirIdNames) {
  struct Case {
    std::int16_t id;
    std::int16_t base;
    int line;  // -1: not bound
  };
  // The line is id - base - 10 and must lie in 0 to 7. Id 22 with base 5 gives 7, the last line;
  // id 14 with base 5 gives -1 and stays unbound.
  const Case cases[] = {
      {10, 0, 0}, {17, 0, 7}, {9, 0, -1},  {18, 0, -1}, {0, 0, -1},
      {15, 5, 0}, {22, 5, 7}, {14, 5, -1}, {7, -3, 0},
  };
  Kel_KOPF block;
  Kel_KOPF_FORM forms(block);
  for (const Case& c : cases) {
    Kel_BOX box;
    box.SetFieldId(c.id);
    EXPECT_EQ(forms.BindBox(&box, c.base), c.line >= 0) << c.id << " " << c.base;
    EXPECT_EQ(LineOf(block, &box), c.line) << c.id << " " << c.base;
  }
  EXPECT_FALSE(forms.BindBox(nullptr, 0));

  // A form: the ids from the first one on stand for the lines.
  ScriptedPage page({19, 20, 23, 27, 28});
  EXPECT_EQ(forms.BindBoxes(&page.form, 20), 3);
  EXPECT_EQ(LineOf(block, ScriptedPage::Box(page.form, 20)), 0);
  EXPECT_EQ(LineOf(block, ScriptedPage::Box(page.form, 23)), 3);
  EXPECT_EQ(LineOf(block, ScriptedPage::Box(page.form, 27)), 7);
  EXPECT_FALSE(ScriptedPage::Box(page.form, 19)->IsBound());
  EXPECT_FALSE(ScriptedPage::Box(page.form, 28)->IsBound());
  EXPECT_EQ(forms.BindBoxes(nullptr, 10), 0);
}

TEST(HeaderForm, TheBuiltFormHoldsTheEightLines) {
  struct Case {
    std::int16_t spacing;
    std::int16_t boxesBefore;
    std::int16_t step;
  };
  // A spacing of 0 is raised to 1 and one of 3 is held at 2. With step 2 the last line stands on
  // row 2 + 7 * 2 = 16. The boxes present beforehand are none, fewer than eight, exactly eight and
  // more than eight.
  const Case cases[] = {{1, 0, 1}, {2, 12, 2}, {3, 3, 2}, {0, 8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spacing);
    Kel_KOPF block;
    FillLines(block);
    Kel_KOPF_FORM forms(block);
    Kel_MSK form;
    for (int i = 0; i < c.boxesBefore; ++i) {
      // The label marks a box from before the build. The null label and the count of eight checked
      // below show that nothing of the old form is left.
      form.AppendBox()->SetLabelText("old");
    }
    ASSERT_TRUE(forms.BuildForm(&form, c.spacing));
    ASSERT_EQ(form.Count(), Kel_KOPF::kLines);
    for (int i = 0; i < Kel_KOPF::kLines; ++i) {
      auto* box = dynamic_cast<Kel_BOX*>(form.At(i));
      const Kel_MASKE& f = box->Format();
      EXPECT_EQ(f.DisplayType(), Kel_BOX0::kShowText);
      EXPECT_EQ(f.column, 28);
      EXPECT_EQ(f.row, 2 + i * c.step);
      EXPECT_EQ(f.labelWidth, 22);
      EXPECT_EQ(f.valueWidth, 35);
      EXPECT_EQ(f.unitWidth, 15);
      EXPECT_EQ(f.label, nullptr);
      EXPECT_EQ(box->GetNumber(), i + 1);
      EXPECT_EQ(box->GetFlags(), 1);
      // The ids of a built form start at 1, not 10, so field 3 stands for Line(2). The tests with
      // a form file rely on this shift.
      EXPECT_EQ(box->GetFieldId(), i + 1);
      EXPECT_EQ(LineOf(block, box), i);
    }
  }
  Kel_KOPF block;
  EXPECT_FALSE(Kel_KOPF_FORM(block).BuildForm(nullptr, 1));
}

TEST(HeaderForm, ShownOnTheFormPageTheLinesAreEdited) {
  Kel_KOPF block;
  FillLines(block);
  Kel_KOPF_FORM forms(block);
  ScriptedPage page({10, 12, 17, 40});
  // The function runs while the form is shown, so the fields are bound at that point. The 13
  // beside it is the page's answer, which ShowForm hands back.
  page.steps = {{[](Kel_MSK& form) {
                   EXPECT_EQ(ScriptedPage::Text(form, 12), "line 2");
                   ScriptedPage::Type(form, 12, "typed two");
                   ScriptedPage::Type(form, 17, "typed seven");
                   EXPECT_FALSE(ScriptedPage::Box(form, 40)->IsBound());
                 },
                 13}};
  EXPECT_EQ(forms.ShowForm("PROG.TXF", 120), 13);
  EXPECT_EQ(page.shown, "PROG.TXF 120");
  EXPECT_EQ(Kel_BLC_String(*block.Line(2)), "typed two");
  EXPECT_EQ(Kel_BLC_String(*block.Line(7)), "typed seven");
  EXPECT_TRUE(page.ended);
  // Once the page is closed the field is released, so the form keeps no binding to a block that
  // may go away before it.
  EXPECT_EQ(ScriptedPage::Text(page.form, 12), "<unbound>");
  page.showable = false;
  EXPECT_EQ(forms.ShowForm("PROG.TXF", 120), 0);
}

// A form file whose page 1 gives the header lines 1 and 3 labels of their own.
class HeaderFormFile : public DokuTest {
 protected:
  void SetUp() override {
    DokuTest::SetUp();
    const std::filesystem::path path = m_folder.Path() / "HEAD.TXF";
    std::ofstream out(path, std::ios::binary);
    // The leading numbers after 25 are the built form's field ids, so "Order no" labels the third
    // line, whose index is 2.
    out << "$F2 Accept$F0 End;\r\nHeader\r\n25 1 Station;;\r\n25 3 Order no;;\r\n\r\n";
    out.close();
    m_file = path.string();
    for (char& ch : m_file) {
      if (ch == '/') {
        ch = '\\';
      }
    }
    FillLines(m_block);
  }

  TempFolder m_folder;
  std::string m_file;
  Kel_KOPF m_block;
};

TEST_F(HeaderFormFile, EditedOnTheBuiltFormWithTheFilesLabels) {
  Kel_KOPF_FORM forms(m_block);
  // The page starts with two fields of its own. Edit has to replace them, which the count of eight
  // inside the step shows.
  ScriptedPage page({5, 6});
  page.steps = {{[](Kel_MSK& form) {
                   ASSERT_EQ(form.Count(), Kel_KOPF::kLines);
                   auto* third = dynamic_cast<Kel_BOX*>(form.At(2));
                   ASSERT_NE(third->Format().label, nullptr);
                   EXPECT_EQ(Kel_BLC_String(*third->Format().label), "Order no");
                   EXPECT_EQ(third->Format().row, 6);  // spacing 2
                   ScriptedPage::Type(form, 3, "order 4711");
                 },
                 2}};
  EXPECT_EQ(forms.Edit(m_file.c_str(), 1), 2);
  EXPECT_EQ(page.shown, m_file + " 1");
  EXPECT_EQ(Kel_BLC_String(*m_block.Line(2)), "order 4711");
  EXPECT_TRUE(page.ended);
  page.showable = false;
  EXPECT_EQ(forms.Edit(m_file.c_str(), 1), 0);
}

TEST_F(HeaderFormFile, PrintedWithTheFilesLabels) {
  Kel_KOPF_FORM forms(m_block);
  ASSERT_TRUE(m_doku->BeginPrint(1));
  EXPECT_TRUE(forms.PrintForm(m_file.c_str(), 1));
  m_doku->EndPrint();
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Station"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Order no"), std::string::npos) << pages[0];
  // The texts of all eight lines must be printed, also those of the six the file gives no label.
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    EXPECT_NE(pages[0].find("line " + std::to_string(i)), std::string::npos) << i;
  }
  // Spacing 1: the lines follow each other.
  EXPECT_LT(pages[0].find("line 1"), pages[0].find("line 2"));
}

}  // namespace
