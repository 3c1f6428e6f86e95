// The step and position detail forms drawn from the installation's masks: the kind or state
// title under field 11 and the captions of the referenced rows beside their fields.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Kel_DC.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "model/block_text.h"
#include "model/install_cfg.h"
#include "model/list_ui_fake.h"
#include "testprog/Kel_DTX.h"
#include "testprog/Kel_DVG.h"
#include "testprog/Kel_PZE_MRK.h"
#include "tests/testprog/demo_points.h"
#include "tests/testprog/demo_program.h"
#include "w32/gdi_test.h"
#include "w32/user_test.h"

namespace {

struct Drawn {
  std::string text;
  std::int32_t column;
  std::int32_t row;
};

class RecordingDC : public Kel_DC {
 public:
  bool TextAtCell(const Kel_BLC* text, std::int32_t col, std::int32_t row) override {
    texts.push_back({Str(text), col, row});
    return Kel_DC::TextAtCell(text, col, row);
  }
  std::vector<Drawn> texts;
};

class EditorDrawing : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    w32::test::SetScreenSize(1280, 1024);
    m_image = w32::test::CreateImageDC(800, 500, RGB(255, 255, 255));
    m_dc.SetFonts(&m_fonts);
    m_dc.SetPalette(&m_palette);
    m_dc.SetDC(m_image);
    ASSERT_TRUE(m_dc.MakeScreenFonts(80, 25, 800, 500));
    m_dc.SetCells(80, 25);
    ASSERT_TRUE(StartOnInstallation(GetParam()));
  }
  void ClearImage() {
    DeleteDC(m_image);
    m_image = w32::test::CreateImageDC(800, 500, RGB(255, 255, 255));
    m_dc.SetDC(m_image);
  }
  void TearDown() override {
    DeleteDC(m_image);
    w32::test::Reset();
  }
  bool DrawnAt(const std::string& text, std::int32_t column, std::int32_t row) const {
    return std::any_of(m_dc.texts.begin(), m_dc.texts.end(), [&](const Drawn& d) {
      return d.text == text && d.column == column && d.row == row;
    });
  }
  bool DrawnStartingWith(const std::string& start) const {
    return std::any_of(m_dc.texts.begin(), m_dc.texts.end(),
                       [&](const Drawn& d) { return d.text.rfind(start, 0) == 0; });
  }
  void Dump(const char* name) {
    if (const char* dir = std::getenv("SERANTO_PNG_DIR")) {
      const std::string path =
          std::string(dir) + "/" + name + (GetParam() == 0 ? "-de" : "-en") + ".png";
      EXPECT_TRUE(w32::test::WriteDcPng(m_image, path.c_str()));
    }
  }
  static const Kel_BOX0* Field(Kel_MSK& form, std::int16_t id) {
    for (std::int32_t i = 0; i < form.Count(); ++i) {
      const auto* box = dynamic_cast<const Kel_BOX0*>(form.At(i));
      if (box != nullptr && box->GetFieldId() == id) {
        return box;
      }
    }
    return nullptr;
  }

  Kel_FONTS m_fonts;
  Kel_Farben m_palette;
  RecordingDC m_dc;
  HDC m_image = nullptr;
  DemoProgram m_demo;
};

TEST_P(EditorDrawing, StepFormShowsItsKindAndRows) {
  const bool de = GetParam() == 0;
  Kel_MSK form;
  ASSERT_TRUE(m_demo.steps.SelectRowNumber(3));
  ASSERT_TRUE(m_demo.steps.LoadDetailMaskDefault(&form));
  const Kel_BOX0* kind = Field(form, 11);
  ASSERT_NE(kind, nullptr);
  m_demo.steps.DrawCurrent(&form, &m_dc);
  EXPECT_TRUE(DrawnAt(de ? "Messschritt" : "measuring step", kind->Format().column,
                      kind->Format().row + 1));
  // Procedure 1 and DPA row 2 are named; position 0 draws no caption.
  EXPECT_TRUE(DrawnStartingWith("  PR_UIR:"));
  EXPECT_TRUE(DrawnStartingWith("      K2:"));
  Dump("step-form");

  m_dc.texts.clear();
  ASSERT_TRUE(m_demo.steps.SelectRowNumber(2));
  m_demo.steps.DrawCurrent(&form, &m_dc);
  EXPECT_TRUE(DrawnAt(de ? "Schleifenanfang" : "loop start", kind->Format().column,
                      kind->Format().row + 1));
  EXPECT_TRUE(DrawnStartingWith("     ALL:"));
}

TEST_P(EditorDrawing, PositionFormShowsItsState) {
  const bool de = GetParam() == 0;
  Kel_MSK form;
  ASSERT_TRUE(m_demo.positions.SelectRowNumber(1));
  ASSERT_TRUE(m_demo.positions.LoadDetailMaskDefault(&form));
  const Kel_BOX0* state = Field(form, 11);
  ASSERT_NE(state, nullptr);
  m_demo.positions.DrawCurrent(&form, &m_dc);
  // State 3: its highest set bit is bit 1.
  EXPECT_TRUE(DrawnAt(de ? "aktiv, geteilt" : "active, shared", state->Format().column,
                      state->Format().row + 1));
  EXPECT_TRUE(DrawnStartingWith("      K1:"));
  Dump("position-form");
}

// The grid of the demo positions: each drawn at its place moved by the origin, its name ending
// left of its column; the position without a place draws nothing.
TEST_P(EditorDrawing, PositionGrid) {
  Kel_PZE_DPO* a = EditorDrawing::m_demo.positions.PositionAt(1);
  a->SetAccumulated(0x0C);
  EXPECT_EQ(a->DrawAt(2, 1, &m_dc, true, 1), 3);
  EXPECT_TRUE(DrawnAt("POS_A", 22, 3));
  EXPECT_TRUE(DrawnAt(":", 22, 3));
  m_dc.texts.clear();
  EXPECT_EQ(m_demo.positions.PositionAt(4)->DrawAt(2, 1, &m_dc, false, 1), 0);
  EXPECT_TRUE(m_dc.texts.empty());
  m_demo.positions.DrawAllAt(2, 1, &m_dc, 1);
  EXPECT_TRUE(DrawnAt("POS_B", 22, 4));
  EXPECT_TRUE(DrawnAt("POS_C", 22, 5));
  EXPECT_TRUE(DrawnAt(".", 22, 5));
  Dump("position-grid");
}

TEST_P(EditorDrawing, ProcedureFormShowsItsKindAndRows) {
  const bool de = GetParam() == 0;
  Kel_MSK form;
  ASSERT_TRUE(m_demo.procedures.SelectRowNumber(1));
  ASSERT_TRUE(m_demo.procedures.LoadDetailMaskDefault(&form));
  const Kel_BOX0* kind = Field(form, 11);
  ASSERT_NE(kind, nullptr);
  // The histogram range of channel 1's tolerance beside a field of that tolerance.
  Kel_BOX* range = form.AppendBox();
  range->SetFieldId(1032);
  range->Format().column = 14;
  range->Format().row = 23;
  range->Format().valueWidth = 5;
  m_demo.procedures.DrawCurrent(&form, &m_dc);
  EXPECT_TRUE(
      DrawnAt(de ? "Messung" : "measurement", kind->Format().column, kind->Format().row + 1));
  EXPECT_TRUE(DrawnStartingWith("  MV_UIR:"));
  // Channels 1 to 5 name tolerances U, I, R, DEV and T; 6 to 8 none.
  for (const char* caption : {"       U:", "       I:", "       R:", "     DEV:", "       T:"}) {
    EXPECT_TRUE(DrawnStartingWith(caption)) << caption;
  }
  auto* proc = dynamic_cast<Kel_PZE_DPR*>(m_demo.procedures.Selected());
  ASSERT_NE(proc->channel[0].Row(), nullptr);
  Kel_BLC_STR histo;
  proc->channel[0].Row()->FormatHistoRange(&histo);
  EXPECT_TRUE(DrawnAt(Str(&histo), range->GetRightEdge() + 2, 23)) << Str(&histo);
  Dump("procedure-form");

  m_dc.texts.clear();
  proc->SetKind(0x100);
  m_demo.procedures.DrawCurrent(&form, &m_dc);
  EXPECT_TRUE(DrawnAt(de ? "ohne Messung" : "no measurement", kind->Format().column,
                      kind->Format().row + 1));
}

// Grid boxes stand at the grid place moved by the origin and draw the position there in the
// mode of their column type; an inactive position's box takes no input.
TEST_P(EditorDrawing, PositionBoxesStandOnTheGrid) {
  struct Case {
    std::int32_t number;
    std::int16_t state;
    std::int16_t rowAfter;  // 0: no box
    std::int16_t access;    // of bits 0x02 and 0x10
    const char* mark;
    const char* text;  // mode 1: the usage, then the run letter
  };
  const Case cases[] = {
      {1, 3, 8, 0, ":", "      1x"},
      {2, 0, 9, 0x02, " ", "      1 "},
      {3, 1, 10, 0x10, ".", "      1."},
      {4, 0x80, 0, 0, "", ""},  // no grid place
  };
  for (const Case& c : cases) {
    Kel_MSK form;
    Kel_PZE_DPO* pos = m_demo.positions.PositionAt(c.number);
    ASSERT_EQ(pos->GetNumber(), c.number);
    pos->SetKind(c.state);
    pos->SetAccumulated(0);
    pos->SetUsage(1);
    std::int16_t column = 1;
    std::int16_t row = 6;
    EXPECT_EQ(pos->AddBox(column, row, &form, 0, 1), c.rowAfter) << c.number;
    ASSERT_EQ(form.Count(), c.rowAfter != 0 ? 1 : 0) << c.number;
    if (c.rowAfter == 0) {
      continue;
    }
    auto* box = dynamic_cast<Kel_BOX*>(form.At(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Format().column, 21);
    EXPECT_EQ(box->Format().row, c.rowAfter);
    EXPECT_EQ(box->Format().access & 0x12, c.access) << c.number;
    m_dc.texts.clear();
    box->Draw(0, &m_dc, false);
    EXPECT_TRUE(DrawnAt(c.mark, 21, c.rowAfter)) << c.number;
    EXPECT_TRUE(DrawnAt(c.text, 22, c.rowAfter)) << c.number;
  }
}

// A point draws itself in a box by the box's column type.
TEST_P(EditorDrawing, PointCellsByColumnType) {
  Kel_PZO_MS points;
  FillDemoPoints(m_demo, points);
  Kel_PZE_MS* point = points.PointAt(1);
  ASSERT_NE(point, nullptr);
  point->raw.FromBytes(
      std::array<std::uint8_t, 8>{0xE0, 0x2E, 0xE8, 0x03, 0x40, 0xF6, 2, 0}.data());
  point->state = Kel_PZE_MS::kRead;
  point->Evaluate();
  ASSERT_TRUE(point->IsGood());
  struct Case {
    std::uint16_t columnType;
    std::int16_t width;
    const char* text;
  };
  Kel_BLC_STR u;
  point->ValueText(1, &u);
  const std::string value = Str(&u);
  const Case cases[] = {
      {11, 0, value.c_str()}, {10, 0, "** 2:0 "}, {19, 0, "** 2:9 "},
      {23, 0, " 2:3 "},       {20, 0, "** 2:0 "},
  };
  for (const Case& c : cases) {
    Kel_MSK form;
    point->AddValueBox(5, 7, c.width, &form, static_cast<std::int16_t>(c.columnType));
    ASSERT_EQ(form.Count(), 1);
    m_dc.texts.clear();
    dynamic_cast<Kel_BOX*>(form.At(0))->Draw(0, &m_dc, false);
    EXPECT_TRUE(DrawnAt(c.text, 5, 7)) << c.columnType << " '" << c.text << "'";
  }
  // A value cell wider than its text is filled from the left.
  Kel_MSK wide;
  point->AddValueBox(5, 7, static_cast<std::int16_t>(value.size() + 3), &wide, 11);
  m_dc.texts.clear();
  dynamic_cast<Kel_BOX*>(wide.At(0))->Draw(0, &m_dc, false);
  EXPECT_TRUE(DrawnAt("   " + value, 5, 7));

  // Blocks: the point's diagnosis, and per channel its diagnosis before the column and the
  // named value from it.
  Kel_MSK blocks;
  point->AddValueBox(30, 4, 0, &blocks, 31);
  point->AddValueBox(30, 12, 0, &blocks, 32);
  m_dc.texts.clear();
  dynamic_cast<Kel_BOX*>(blocks.At(0))->Draw(0, &m_dc, false);
  EXPECT_TRUE(DrawnAt("OK", 30, 4));
  dynamic_cast<Kel_BOX*>(blocks.At(1))->Draw(0, &m_dc, false);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_TRUE(DrawnAt("OK:: ", 30, 11 + k)) << k;
  }
  Kel_BLC_STR named;
  point->MvDefinition()->FormatNamedValueAt(1, &point->record, &named);
  EXPECT_TRUE(DrawnAt(Str(&named), 30, 12)) << Str(&named);

  // The description: position line for the first point, then number and step, then values.
  Kel_MSK form;
  EXPECT_EQ(point->AddResultBox(3, 2, &form, 0), 6);
  m_dc.texts.clear();
  dynamic_cast<Kel_BOX*>(form.At(0))->Draw(0, &m_dc, false);
  EXPECT_TRUE(DrawnStartingWith("POS    POS_A:"));
  EXPECT_TRUE(DrawnStartingWith("MS No.   2:"));
  EXPECT_EQ(m_dc.texts.size(), 3u);
  EXPECT_TRUE(DrawnStartingWith(m_demo.dhw.definitions.DefinitionAt(0)->Name()->Text()));
  Dump("point-cells");
}

// Which result boxes a point gives, by kind and verdict, and how far each moves the row.
TEST_P(EditorDrawing, PointResultBoxesByKind) {
  struct Case {
    std::uint8_t state;
    std::uint16_t kind;
    bool added;
  };
  const Case cases[] = {
      {5 | 4, 1, true},  {5 | 12, 1, false},
      {5 | 12, 2, true}, {5 | 4, 2, false},
      {5 | 12, 0, true}, {0, 7, true},
      {0, 10, false},    {Kel_PZE_MS::kDeviceError, 1, false},
  };
  Kel_PZO_MS points;
  FillDemoPoints(m_demo, points);
  Kel_PZE_MS* point = points.PointAt(1);
  for (const Case& c : cases) {
    point->state = c.state;
    Kel_MSK form;
    std::int16_t column = 2;
    std::int16_t row = 5;
    EXPECT_EQ(point->AddBox(column, row, &form, 0, c.kind), c.added ? 9 : 5)
        << int(c.state) << " kind " << c.kind;
    EXPECT_EQ(form.Count(), c.added ? 1 : 0) << int(c.state) << " kind " << c.kind;
  }
}

// Point 2 of the demo piece, measured: its definition, position and step named beside their
// fields, the values and classes in the form.
TEST_P(EditorDrawing, PointFormShowsItsRowsAndValues) {
  Kel_PZO_MS points;
  FillDemoPoints(m_demo, points);
  Kel_PZE_MS* point = points.FindPoint(1, 3, 0);
  ASSERT_NE(point, nullptr);
  MeasureDemoPoint(*point, kWordsGood);
  ASSERT_TRUE(points.SelectRowNumber(point->GetNumber()));
  Kel_MSK form;
  ASSERT_TRUE(points.LoadDetailMaskDefault(&form));
  ASSERT_NE(Field(form, 24), nullptr);
  points.DrawCurrent(&form, &m_dc);
  EXPECT_TRUE(DrawnStartingWith("  MV_UIR:"));
  EXPECT_TRUE(DrawnStartingWith("   POS_A:"));
  EXPECT_TRUE(DrawnStartingWith("MEAS_UIR:"));
  Dump("point-form");
}

// The demo characteristics rebuilt: the first one's form with the point's value and the
// tolerance's limits, and the list drawn name = value.
TEST_P(EditorDrawing, CharacteristicFormAndLine) {
  Kel_PZO_MS points;
  FillDemoPoints(m_demo, points);
  for (std::int32_t i = 0; i < points.Count(); ++i) {
    MeasureDemoPoint(*points.PointAt(i), kWordsGood);
  }
  Kel_PZO_MRK marks;
  marks.points = &points;
  ASSERT_TRUE(marks.Rebuild());
  ASSERT_TRUE(marks.CheckRefs());
  ASSERT_TRUE(marks.SelectRowNumber(1));
  Kel_MSK form;
  ASSERT_TRUE(marks.LoadDetailMaskDefault(&form));
  marks.DrawCurrent(&form, &m_dc);
  EXPECT_TRUE(DrawnStartingWith("MEAS_UIR"));
  Dump("characteristic-form");

  m_dc.texts.clear();
  ClearImage();
  Kel_BOX_ELLI line;
  line.Format().column = 2;
  line.Format().graphicKind = Kel_PZE_MRK::kColumnNameValue;
  ASSERT_TRUE(line.SetElement(marks.CharacteristicAt(0)));
  line.Draw(3, &m_dc, false);
  EXPECT_TRUE(DrawnStartingWith("MEAS_UIR = "));
  Dump("characteristic-line");
}

// The characteristic's quantity and limit pop-ups as they come up: each named line carries
// the name of the definition's calibration or of the tolerance's diagnosis.
TEST_P(EditorDrawing, CharacteristicPopups) {
  Kel_PZO_MS points;
  FillDemoPoints(m_demo, points);
  Kel_PZO_MRK marks;
  marks.points = &points;
  ASSERT_TRUE(marks.Rebuild());
  ASSERT_TRUE(marks.CheckRefs());
  struct Case {
    std::int16_t field;
    const char* name;
    const char* png;
  };
  for (const Case& c : {Case{Kel_PZE_MRK::kFieldQuantity, "MV_UIR", "characteristic-quantities"},
                        Case{Kel_PZE_MRK::kFieldUpper, "FAIL_HI", "characteristic-limits"}}) {
    FakeListUI ui;
    ASSERT_TRUE(marks.SelectRowNumber(1));
    Kel_MSK form;
    Kel_BOX* box = form.AppendBox();
    box->SetFieldId(c.field);
    box->SetRow(3);
    form.Select(0);
    marks.ShowInMask(&form);
    Kel_WP_CL* pane = ui.MakePane(&marks, Kel_ELO_PANE::kDetail, &form);
    bool drawn = false;
    ui.onPopupWait = [&](Kel_MSK* popup) {
      if (!drawn) {
        popup->Draw(&m_dc);
        drawn = true;
      }
    };
    m_dc.texts.clear();
    ClearImage();
    std::int16_t code = 4;
    ASSERT_EQ(marks.OnFieldCommand(code, pane), ST_OK) << c.png;
    EXPECT_TRUE(drawn) << c.png;
    EXPECT_TRUE(std::any_of(m_dc.texts.begin(), m_dc.texts.end(), [&](const Drawn& d) {
      return d.text.find(c.name) != std::string::npos;
    })) << c.png;
    Dump(c.png);
  }
}

// The general record's first page and the text record's full form, bound and drawn.
TEST_P(EditorDrawing, ProgramRecordForms) {
  Kel_DVG dvg;
  dvg.text1.SetText("DEMO");
  dvg.text2.SetText("two-nest power module");
  dvg.text3.SetText("PM-200");
  dvg.Note(0)->SetText("first note");
  Kel_MSK form;
  ASSERT_TRUE(form.Load(Kel_DVG::kFormFile, 12));
  EXPECT_GE(dvg.BindForm(&form), 6);
  form.Draw(&m_dc);
  EXPECT_TRUE(DrawnStartingWith("two-nest power module"));
  Dump("general-record");

  m_dc.texts.clear();
  ClearImage();
  Kel_DTX dtx;
  dtx.Clear();
  dtx.caption.text.SetText("DEMO CAPTION");
  dtx.Line(0)->SetText("line zero");
  dtx.Line(3)->SetText("line three");
  Kel_MSK full;
  ASSERT_TRUE(full.Load(Kel_DTX::kFormFile, 52));
  EXPECT_GE(dtx.BindForm(&full), 8);
  full.Draw(&m_dc);
  EXPECT_TRUE(DrawnStartingWith("line three"));
  Dump("text-record");
}

INSTANTIATE_TEST_SUITE_P(Languages, EditorDrawing, ::testing::Values(0, 1));

}  // namespace
