// What the tolerance and diagnosis tables draw beside the detail form of the selected row.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/Kel_DC.h"
#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DTC.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "model/block_text.h"
#include "w32/gdi_test.h"
#include "w32/user_test.h"

namespace {

struct Drawn {
  std::string text;
  std::int32_t column;
  std::int32_t row;
};

// A real surface that also notes every text it is asked for.
class RecordingDC : public Kel_DC {
 public:
  // Keeps text and cell apart, so that At can ask for an exact position, and then lets the real
  // surface draw.
  bool TextAtCell(const Kel_BLC* text, std::int32_t col, std::int32_t row) override {
    texts.push_back({Str(text), col, row});
    return Kel_DC::TextAtCell(text, col, row);
  }
  // Gives the first text noted at exactly this cell, or null if there is none. The pointer leads
  // into the vector, so it holds until another text is noted or the list is cleared.
  const Drawn* At(std::int32_t col, std::int32_t row) const {
    for (const Drawn& d : texts) {
      if (d.column == col && d.row == row) {
        return &d;
      }
    }
    return nullptr;
  }
  std::vector<Drawn> texts;
};

// Sets up one bin, five diagnoses numbered 51 to 55 and one tolerance, linked and resolved, with a
// surface of 80 by 20 cells. The last row of each referring table is selected, which for the
// diagnoses is D5.
class EvaluationView : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::test::SetScreenSize(1280, 1024);
    m_image = w32::test::CreateImageDC(1000, 500, RGB(255, 255, 255));
    m_dc.SetFonts(&m_fonts);
    m_dc.SetPalette(&m_palette);
    m_dc.SetDC(m_image);
    ASSERT_TRUE(m_dc.MakeScreenFonts(80, 60, 300, 200));
    m_dc.SetCells(80, 20);
    dias.bins = &bins;
    tols.diagnoses = &dias;
    auto* bin = dynamic_cast<Kel_PZE_DSO*>(bins.AppendNew());
    bin->InitNew();
    bin->SetNumber(4);
    bin->SetNameText("BOX4");
    bin->SetTextText("scrap");
    for (int k = 1; k <= 5; ++k) {
      auto* d = dynamic_cast<Kel_PZE_DIA*>(dias.AppendNew());
      d->InitNew();
      d->SetNumber(50 + k);
      d->SetNameText(("D" + std::to_string(k)).c_str());
      d->SetTextText(("class " + std::to_string(k)).c_str());
      // D5 alone gets bin 4; the other diagnoses hold 0.
      d->bin.SetNumber(k == 5 ? 4 : 0);
    }
    tol = dynamic_cast<Kel_PZE_DTC*>(tols.AppendNew());
    tol->InitNew();
    tol->SetNumber(1);
    tol->SetNameText("UBAT");
    // Clears the second class. The other four are not set here, yet the tolerance test expects
    // their texts, so a new tolerance already names diagnoses 51 to 55 and the numbers given above
    // must match.
    tol->diagnosis[1].SetNumber(0);
    ASSERT_TRUE(bins.CheckRefs());
    ASSERT_TRUE(dias.CheckRefs());
    ASSERT_TRUE(tols.CheckRefs());
    ASSERT_TRUE(tols.Select(tols.Count() - 1));
    ASSERT_TRUE(dias.Select(dias.Count() - 1));
  }
  void TearDown() override {
    DeleteDC(m_image);
    w32::test::Reset();
  }
  // A value field with the id at the row, 6 columns wide from column 20.
  void AddField(Kel_MSK& form, std::int16_t id, std::int16_t row) {
    Kel_BOX* box = form.AppendBox();
    box->Format().fieldId = id;
    box->Format().typeWord = 15;
    box->Format().column = 20;
    box->Format().row = row;
    box->Format().valueWidth = 6;
  }

  Kel_FONTS m_fonts;
  Kel_Farben m_palette;
  RecordingDC m_dc;
  HDC m_image = nullptr;
  Kel_PZO_DSO bins;
  Kel_PZO_DIA dias;
  Kel_PZO_DTC tols;
  Kel_PZE_DTC* tol = nullptr;
};

// With x0 = 1.0 and dx = 0.5, row 6 is everything below 1.00 and row 7 runs from 1.00 to 1.50. Row
// 16 is nine steps on, 1.0 + 9 * 0.5 = 5.50 to 6.00, and row 17 is open upwards from there.
TEST_F(EvaluationView, ToleranceShowsClassTextsAndHistogramRanges) {
  Kel_MSK form;
  for (std::int16_t k = 0; k < 5; ++k) {
    AddField(form, static_cast<std::int16_t>(50 + k), static_cast<std::int16_t>(8 + k));
  }
  tol->x0 = 1.0;
  tol->dx = 0.5;
  tols.DrawCurrent(&form, &m_dc);
  std::vector<std::string> beside;
  for (std::int16_t k = 0; k < 5; ++k) {
    auto* box = dynamic_cast<Kel_BOX0*>(form.At(k));
    // Class texts start two columns past the field's right edge; a dash stands in for a cell where
    // nothing was drawn.
    const Drawn* d = m_dc.At(box->GetRightEdge() + 2, 8 + k);
    beside.push_back(d != nullptr ? d->text : "-");
  }
  // Class 2 has no diagnosis: nothing beside its field.
  EXPECT_EQ(beside, (std::vector<std::string>{"class 1", "-", "class 3", "class 4", "class 5"}));
  ASSERT_NE(m_dc.At(56, 5), nullptr);
  EXPECT_EQ(m_dc.At(56, 5)->text, "UBAT");
  const std::vector<std::pair<int, std::string>> ranges = {
      {6, "          ...      1.00units"},
      {7, "      1.00...      1.50units"},
      {16, "      5.50...      6.00units"},
      {17, "      6.00...          units"},
  };
  for (const auto& [row, text] : ranges) {
    ASSERT_NE(m_dc.At(56, row), nullptr) << row;
    EXPECT_EQ(m_dc.At(56, row)->text, text) << row;
  }
}

// An x0 of 0, or a dx of 0 or below, counts as no scale. The name above the ranges at row 5 is
// then left out too.
TEST_F(EvaluationView, ToleranceWithoutHistogramScaleDrawsNoRanges) {
  Kel_MSK form;
  const std::vector<std::pair<double, double>> scales = {{0.0, 1.0}, {1.0, 0.0}, {1.0, -1.0}};
  for (const auto& [x0, dx] : scales) {
    // The recorder keeps adding to its list, so texts from the previous scale would otherwise
    // still be found.
    m_dc.texts.clear();
    tol->x0 = x0;
    tol->dx = dx;
    tols.DrawCurrent(&form, &m_dc);
    EXPECT_EQ(m_dc.At(56, 5), nullptr) << x0 << " " << dx;
    EXPECT_EQ(m_dc.At(56, 6), nullptr) << x0 << " " << dx;
  }
}

// D5 is selected and names bin 4, whose name is padded on the left to eight characters before the
// colon. Its second bin was not set, so nothing may stand beside that field. Both fields have the
// same column and width, so the first one's right edge serves for both.
TEST_F(EvaluationView, DiagnosisShowsItsBinsCaptions) {
  Kel_MSK form;
  AddField(form, Kel_PZE_DIA::kFieldBin, 6);
  AddField(form, Kel_PZE_DIA::kFieldAltBin, 7);
  dias.DrawCurrent(&form, &m_dc);
  auto* first = dynamic_cast<Kel_BOX0*>(form.At(0));
  const Drawn* d = m_dc.At(first->GetRightEdge() + 2, 6);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->text, "    BOX4: scrap");
  EXPECT_EQ(m_dc.At(first->GetRightEdge() + 2, 7), nullptr);
}

}  // namespace
