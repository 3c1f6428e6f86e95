// The result table's outputs for the demo program, compared with a stored copy: the printed
// page of two tests, the cell map, the screen document's boxes, the form's boxes, the head
// lines and the export lines. Reports and CSV files are built from these outputs, so any
// change to one of them shows here first.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/Kel_BLC_View.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "results/Kel_TBL.h"
#include "tests/results/demo_result_table.h"

namespace {

// Set to write the stored copy anew from what the table gives now.
constexpr const char* kRewriteVariable = "SERANTO_REWRITE_TABLE_OUTPUTS";
constexpr const char* kStored = SERANTO_SOURCE_DIR "/tests/results/result_table_outputs.txt";

std::string UnitText(const Kel_BOX0& box) {
  const Kel_BLC_STR* unit = box.Format().unit;
  return unit != nullptr && unit->Text() != nullptr ? unit->Text() : "";
}

class ResultTableOutputs : public DemoResultTable {
 protected:
  // The pages of the one PDF printed by print, which is removed afterwards.
  void Section(const std::string& title) { m_out << "== " << title << "\n"; }
  void PrintedSection(const std::string& title, const std::function<void()>& print) {
    Section(title);
    ASSERT_TRUE(m_doku->BeginPrint(1));
    print();
    m_doku->EndPrint();
    for (const std::string& page : PrintedPages()) {
      m_out << page << "\n-- page end\n";
    }
    std::filesystem::remove(OnlyPdf());
  }

  void BoxesSection(const std::string& title, Kel_MSK* form) {
    Section(title);
    ASSERT_NE(form, nullptr);
    for (std::int32_t i = 0; i < form->Count(); ++i) {
      const auto* box = dynamic_cast<const Kel_BOX0*>(form->At(i));
      if (box == nullptr) {
        m_out << "not a box\n";
        continue;
      }
      const Kel_MASKE& f = box->Format();
      m_out << f.row << ',' << f.column << " type " << f.typeWord << " id " << box->GetFieldId()
            << " width " << f.valueWidth << " font " << f.font << " colours " << f.textColor << '/'
            << f.background << " graphic " << f.graphicKind;
      for (std::int32_t p = 0; p < m_points.Count(); ++p) {
        if (box->Bound() == static_cast<const void*>(m_points.PointAt(p))) {
          m_out << " point " << m_points.PointAt(p)->GetNumber();
        }
      }
      m_out << " |" << UnitText(*box) << "|\n";
    }
  }

  std::ostringstream m_out;
};

TEST_F(ResultTableOutputs, AsStored) {
  const std::int16_t width = m_doku->LineWidth();
  for (const std::int16_t mode : {0, 2}) {
    m_table.Layout(0, width, 0, 0, mode, 0);
    PrintedSection("printed, position mode " + std::to_string(mode), [&] {
      m_table.PrintHeadLines(*m_doku, 1, 3);
      m_table.ResetPaging();
      Piece('A', 31);
      m_table.PrintRows(*m_doku);
      Piece('F', 32);
      m_table.PrintRows(*m_doku);
      m_doku->NewLine();
    });
  }
  m_table.Layout(0, width, 0, 0, 0, 0);
  PrintedSection("cell map", [&] {
    m_table.ResetPaging();
    m_table.PrintCellMap(*m_doku);
  });

  m_table.WriteHeadLines(*m_doku, 1, 3);
  m_table.ResetPaging();
  Piece('A', 41);
  m_table.WriteRows(*m_doku);
  Piece('F', 42);
  m_table.WriteRows(*m_doku);
  BoxesSection("screen document", m_doku->DocumentList());

  Kel_MSK form;
  m_table.Layout(0, 72, 0, 0, 0, 0);
  m_table.RowsToForm(1, 5, &form);
  BoxesSection("form", &form);

  for (const std::int16_t mode : {0, 2}) {
    m_table.Layout(0, 146, 0, 0, mode, 0);
    Section("head lines at 146, position mode " + std::to_string(mode));
    for (int l = 1; l <= 4; ++l) {
      m_out << '|' << m_table.HeadLine(l) << "|\n";
    }
  }

  Section("export lines");
  for (int kind = 0; kind <= 4; ++kind) {
    Kel_BLC_STR line;
    m_table.ColumnText(kind, &line);
    m_out << Kel_BLC_String(line) << "\n";
  }
  Kel_BLC_STR values;
  m_table.ValuesText(&values);
  m_out << Kel_BLC_String(values) << "\n";

  const std::string now = m_out.str();
  if (std::getenv(kRewriteVariable) != nullptr) {
    std::ofstream(kStored, std::ios::binary) << now;
    GTEST_SKIP() << "stored copy written";
  }
  std::ifstream in(kStored, std::ios::binary);
  ASSERT_TRUE(in) << kStored;
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(now, stored);
}

// In the screen document as on the printer, the head lines stand once at the top and again
// only where a new page began.
TEST_F(ResultTableOutputs, DocumentRowsRepeatTheHeadsOnlyOnANewPage) {
  m_table.Layout(0, m_doku->LineWidth(), 0, 0, 0, 0);
  m_table.WriteHeadLines(*m_doku, 1, 3);
  m_table.ResetPaging();
  constexpr int kTests = 40;  // two lines each: more than one page
  for (int t = 1; t <= kTests; ++t) {
    Piece(t % 5 == 0 ? 'F' : 'A', 1000 + t);
    m_table.WriteRows(*m_doku);
  }
  Kel_MSK* list = m_doku->DocumentList();
  ASSERT_NE(list, nullptr);
  const std::string heads = m_table.HeadLine(1);
  int headLines = 0;
  int pageMarks = 0;
  int numbers = 0;
  for (std::int32_t i = 0; i < list->Count(); ++i) {
    const auto* box = dynamic_cast<const Kel_BOX0*>(list->At(i));
    if (box == nullptr) {
      continue;
    }
    headLines += UnitText(*box) == heads;
    pageMarks += box->DisplayType() == Kel_BOX0::kShowPageHeader;
    const std::string text = UnitText(*box);
    const std::size_t at = text.find_first_not_of(' ');
    numbers += at != std::string::npos && text.compare(at, 2, "10") == 0 && text.size() - at == 4;
  }
  EXPECT_EQ(numbers, kTests) << "every test's number";
  ASSERT_GE(pageMarks, 1);
  EXPECT_EQ(headLines, 1 + pageMarks);
}

}  // namespace
