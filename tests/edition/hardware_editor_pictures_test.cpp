// The hardware-data editors on the real list pages of the headless back end: each page and
// sub-window as the station shows it, in German and in English, kept as pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "measure/Kel_DHW.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "tests/edition/picture_pages.h"
#include "tests/measure/hw_rows.h"

namespace {

// Fills one set of hardware data with demo rows and gives the picture helper a named action for
// each editor, run through once per language. The actions share m_dhw, so a selected row or view
// carries over to the next one, and those that depend on it choose their own first. The table and
// header editors are opened by their edit calls alone; the slot dialog and the output value form
// are given a pane built around a form with one box.
class HardwareEditorPictures : public EditorPictures {
 protected:
  void SetUp() override {
    EditorPictures::SetUp();
    FillDemo(m_dhw);
  }
  Kel_DHW m_dhw;
};

TEST_F(HardwareEditorPictures, EachEditorInBothLanguages) {
  for (int lang : {0, 1}) {
    Picture(lang, "calibration_detail", [&] {
      m_dhw.Calibrations().Select(1);
      m_dhw.Calibrations().EditDefault(2);
    });
    Picture(lang, "calibration_list", [&] {
      m_dhw.Calibrations().SetView(0);
      m_dhw.Calibrations().Edit(0, 130, 50);
    });
    Picture(lang, "module_detail", [&] {
      m_dhw.Modules().Select(0);
      m_dhw.Modules().EditDefault(2);
    });
    Picture(lang, "definition_detail", [&] {
      m_dhw.definitions.Select(0);
      m_dhw.definitions.EditDefault(2);
    });
    Picture(lang, "definition_list", [&] {
      m_dhw.definitions.SetView(0);
      m_dhw.definitions.EditDefault(0);
    });
    Picture(lang, "header_form", [&] { m_dhw.EditHeader(); });
    Picture(lang, "slot_dialog", [&] {
      Kel_MSK form;
      // The form needs its one box selected before the pane is made from it. The pane is dropped
      // while the form still exists, as the form is local to the action.
      form.AppendBox()->SetFieldId(52);
      form.Select(0);
      Kel_WP_CL* pane = Kel_GetListUI()->MakePane(&m_dhw.definitions, Kel_ELO_PANE::kForm, &form);
      m_dhw.definitions.Select(0);
      EXPECT_TRUE(m_dhw.definitions.SlotDialog(2, pane));
      Kel_GetListUI()->DropPane(pane);
    });
    Picture(lang, "output_value_form", [&] {
      Kel_MSK form;
      form.AppendBox()->SetFieldId(Kel_PZO_MV::kFieldOutputForm);
      form.Select(0);
      Kel_WP_CL* pane = Kel_GetListUI()->MakePane(&m_dhw.definitions, Kel_ELO_PANE::kForm, &form);
      m_dhw.definitions.Select(0);
      std::int16_t code = KEY_F4;
      EXPECT_EQ(m_dhw.definitions.OnFieldCommand(code, pane), ST_OK);
      Kel_GetListUI()->DropPane(pane);
    });
  }
}

}  // namespace
