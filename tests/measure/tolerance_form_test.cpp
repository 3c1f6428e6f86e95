// How a tolerance row dresses the form fields it is bound to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_DTC.h"
#include "model/Kel_BOX0.h"

namespace {

// A box that was given no unit has a null pointer here, which is read as an empty text.
std::string UnitOf(const Kel_BOX0& box) {
  return box.Format().unit != nullptr ? box.Format().unit->Text() : "";
}

// Each case binds a fresh box, and the row picks its treatment by the box's fieldId. Kind and
// format are set before the call because AfterBindBox reads them.
TEST(ToleranceForm, FieldsFollowTheRowsFormatAndState) {
  struct Case {
    const char* what;
    std::int16_t state;
    // Width 0 switches the whole treatment off, as the last case shows on the logarithmic step,
    // which would otherwise get its own unit and access.
    std::uint8_t width;
    std::int16_t fieldId;
    const char* unit;         // after the call; "-" when untouched
    std::int16_t valueWidth;  // after the call (the box starts at 3)
    std::int16_t access;      // after the call (the box starts at 1)
  };
  const std::vector<Case> cases = {
      {"a limit takes the format", 0, 8, 40, "mV", 8, 1},
      {"the upper outer limit too", 0, 8, 43, "mV", 8, 1},
      {"X0 and the extra value", 0, 8, 133, "mV", 8, 1},
      {"the extra value", 0, 8, 31, "mV", 8, 1},
      {"a linear step takes the format", 0, 8, 32, "mV", 8, 1},
      {"a log step counts per decade", Kel_PZE_DTC::kLogScale, 8, 32, "per decade", 3, 10},
      {"class 1 locked on the raw class", Kel_PZE_DTC::kRawClass, 8, 51, "-", 3, 18},
      {"class 2 open otherwise", Kel_PZE_DTC::kByLimits, 8, 52, "-", 3, 0},
      {"class 3 never locked", Kel_PZE_DTC::kRawClass, 8, 53, "-", 3, 1},
      {"the second limit set is left", 0, 8, 60, "-", 3, 1},
      {"a format of width 0 changes nothing", Kel_PZE_DTC::kLogScale, 0, 32, "-", 3, 1},
  };
  for (const Case& c : cases) {
    Kel_PZE_DTC row;
    row.InitNew();
    row.SetKind(c.state);
    row.format.width = c.width;
    row.format.unit.SetText("mV");
    Kel_BOX0 box;
    // The presets differ from the row's width 8 and from the access values set by the row, so an
    // untouched box can be told from a changed one.
    box.Format().fieldId = c.fieldId;
    box.Format().valueWidth = 3;
    box.Format().access = 1;
    row.AfterBindBox(&box);
    // The box starts without a unit, so "-" is compared as an empty text; a unit set to an empty
    // text would look the same.
    EXPECT_EQ(UnitOf(box), std::string(c.unit) == "-" ? "" : c.unit) << c.what;
    EXPECT_EQ(box.Format().valueWidth, c.valueWidth) << c.what;
    EXPECT_EQ(box.Format().access, c.access) << c.what;
  }
}

// Reference fields leave their keys to the choose and edit commands.
TEST(EvaluationForms, KeyMasksByField) {
  // Field numbers count per table: 24 and 25 are reference fields in the diagnoses, with mask 0,
  // but give 24 in the bins. In the tolerances 50 and 54 are open to the commands while 55, right
  // after them, is not.
  Kel_PZO_DTC tols;
  Kel_PZO_DIA dias;
  Kel_PZO_DSO bins;
  struct Case {
    Kel_ELO* table;
    std::int16_t field;
    std::uint16_t mask;
  };
  const std::vector<Case> cases = {
      {&tols, 11, 8},  {&tols, 50, 0}, {&tols, 54, 0},  {&tols, 55, 24},
      {&tols, 40, 24}, {&dias, 11, 8}, {&dias, 24, 0},  {&dias, 25, 0},
      {&dias, 23, 24}, {&bins, 11, 8}, {&bins, 24, 24}, {&bins, 25, 24},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table->FieldKeyMask(c.field), c.mask) << c.field;
  }
}

}  // namespace
