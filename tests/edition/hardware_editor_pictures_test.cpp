// The hardware-data editors on the real list pages of the headless back end: each page and
// sub-window as the station shows it, in German and in English, kept as pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "measure/Kel_DHW.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "model/install_cfg.h"
#include "shell/Kel_WP_EL_PAGES.h"
#include "tests/measure/hw_rows.h"
#include "tests/shell/pane_fixture.h"

namespace {

// Pages that take a picture of the screen at the first wait of a page or sub-window, then
// end it with F10.
class PicturePages : public Kel_WP_EL_PAGES {
 public:
  PicturePages(HWND host, std::string path) : Kel_WP_EL_PAGES(host), m_host(host), m_path(path) {}
  std::int16_t WaitForCode() override {
    Take();
    return Kel_WP_EL_PAGES::WaitForCode();
  }
  std::int16_t WaitSubCode() override {
    Take();
    return Kel_WP_EL_PAGES::WaitSubCode();
  }
  bool taken = false;

 private:
  void Take() {
    if (!taken) {
      w32::test::RunUntilIdle();
      // A sub-window is the active window while it waits; a page lives in the host.
      HWND shown = GetActiveWindow();
      taken = w32::test::DumpWindowPng(shown != nullptr ? shown : m_host, m_path.c_str());
      w32::test::KeyDown(VK_F10);
    }
  }
  HWND m_host;
  std::string m_path;
};

class HardwareEditorPictures : public PaneTest {
 protected:
  void Picture(int lang, const std::string& name, const std::function<void()>& show) {
    ASSERT_TRUE(StartOnInstallation(lang));
    const std::string path = ::testing::TempDir() + name + (lang == 0 ? "_de" : "_en") + ".png";
    PicturePages pages(m_host, path);
    Kel_ELO_UI* previous = Kel_SetListUI(&pages);
    show();
    Kel_SetListUI(previous);
    EXPECT_TRUE(pages.taken) << path;
    w32::test::RunUntilIdle();
  }
  void SetUp() override {
    PaneTest::SetUp();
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
