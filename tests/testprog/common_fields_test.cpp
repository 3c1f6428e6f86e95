// The common fields of a row bound to form fields through the families' own BindBox: the
// opening they share hands the ids below 20 to the row base, takes the field's own id when
// none is asked for, and binds nothing without a field.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/Kel_BLC.h"
#include "measure/Kel_PZE_CAL.h"
#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_DTC.h"
#include "measure/Kel_PZE_MV.h"
#include "measure/Kel_PZE_ZV.h"
#include "model/Kel_BOX.h"

namespace {

template <class Row>
std::unique_ptr<Kel_PZE> Make() {
  return std::make_unique<Row>();
}

std::string Shown(Kel_BOX& field) {
  Kel_BLC_STR text(40);
  field.FormatValue(&text);
  return text.Text();
}

TEST(CommonFields, EveryFamilyHandsThemToTheRowBase) {
  struct Family {
    const char* name;
    std::unique_ptr<Kel_PZE> (*make)();
  };
  const Family families[] = {
      {"calibration", &Make<Kel_PZE_CAL>},   {"diagnosis", &Make<Kel_PZE_DIA>},
      {"sort bin", &Make<Kel_PZE_DSO>},      {"tolerance", &Make<Kel_PZE_DTC>},
      {"measured value", &Make<Kel_PZE_MV>}, {"definition", &Make<Kel_PZE_ZV>},
  };
  struct Case {
    std::int16_t ownId;  // the field's own id
    std::int16_t asked;  // the id BindBox is called with
    std::int16_t type;
    const char* shown;
  };
  const Case cases[] = {
      {Kel_PZE::kFieldName, 0, Kel_BOX0::kShowText, "ROWNAME"},   // the field's own id
      {0, Kel_PZE::kFieldText, Kel_BOX0::kShowText, "row text"},  // the asked id over it
      {Kel_PZE::kFieldGroup, -1, Kel_BOX0::kShowInt, "7"},
      {Kel_PZE::kFieldUsage, 0, Kel_BOX0::kShowInt, "3"},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.name);
    std::unique_ptr<Kel_PZE> row = f.make();
    row->SetNameText("ROWNAME");
    row->SetTextText("row text");
    row->SetGroup(7);
    row->SetUsage(3);
    EXPECT_FALSE(row->BindBox(nullptr, Kel_PZE::kFieldName));
    for (const Case& c : cases) {
      Kel_BOX field;
      field.SetFieldId(c.ownId);
      field.Format().typeWord = c.type;
      ASSERT_TRUE(row->BindBox(&field, c.asked)) << c.ownId << " " << c.asked;
      EXPECT_EQ(Shown(field), c.shown);
    }
  }
}

}  // namespace
