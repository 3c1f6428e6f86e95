// The procedure editor's detail page and the positions view on the headless back end, with
// the installation's forms in both languages: a picture of each page at its first wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "model/Kel_BOX0.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"
#include "model/install_cfg.h"
#include "shell/Kel_WP_EL_PAGES.h"
#include "shell/Kel_WP_MODU.h"
#include "shell/pane_fixture.h"
#include "testprog/Kel_DPO_VIEW.h"
#include "testprog/Kel_DTX.h"
#include "tests/testprog/demo_program.h"

namespace {

// Pages that take a picture of the host at the first wait and then end the page with Esc.
class PicturePages : public Kel_WP_EL_PAGES {
 public:
  PicturePages(HWND host, std::string path) : Kel_WP_EL_PAGES(host), m_host(host), m_path(path) {}
  std::int16_t WaitForCode() override {
    if (!taken) {
      w32::test::RunUntilIdle();
      taken = w32::test::DumpWindowPng(m_host, m_path.c_str());
      w32::test::KeyDown(VK_ESCAPE);
    }
    return Kel_WP_EL_PAGES::WaitForCode();
  }
  bool taken = false;

 private:
  HWND m_host;
  std::string m_path;
};

class EditorPages : public PaneTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    ASSERT_TRUE(StartOnInstallation(GetParam()));
  }
  std::string PicturePath(const char* name) const {
    const char* dir = std::getenv("SERANTO_PNG_DIR");
    return (dir != nullptr ? std::string(dir) + "/" : ::testing::TempDir()) + name +
           (GetParam() == 0 ? "-de" : "-en") + ".png";
  }

  DemoProgram m_demo;
};

TEST_P(EditorPages, ProcedureDetailPage) {
  PicturePages pages(m_host, PicturePath("procedure-page"));
  Kel_ELO_UI* previous = Kel_SetListUI(&pages);
  ASSERT_TRUE(m_demo.procedures.SelectRowNumber(1));
  m_demo.procedures.EditDefault(2);
  EXPECT_TRUE(pages.taken);
  Kel_SetListUI(previous);
}

TEST_P(EditorPages, PositionsView) {
  PicturePages pages(m_host, PicturePath("positions-view"));
  Kel_ELO_UI* previous = Kel_SetListUI(&pages);
  Kel_DTX text;
  text.Line(1)->SetText(GetParam() == 0 ? "Zwei Nester, je drei Messungen"
                                        : "Two nests, three "
                                          "measurements each");
  m_demo.positions.PositionAt(2)->SetAccumulated(0x0C);
  EXPECT_TRUE(Kel_PositionOverview(m_demo.positions, &text));
  EXPECT_TRUE(pages.taken);
  Kel_SetListUI(previous);
}

// At the detail page's first wait a field is opened with F4; the sub-window it shows is
// pictured at its own first wait.
class PopupPictures : public Kel_WP_EL_PAGES {
 public:
  PopupPictures(HWND host, Kel_ELO* table, std::int16_t field, std::string path)
      : Kel_WP_EL_PAGES(host), m_table(table), m_field(field), m_path(path) {}
  std::int16_t WaitForCode() override {
    if (!m_opened && Page() != nullptr) {
      m_opened = true;
      Kel_WP_CL* pane = Page()->Body();
      Kel_MSK* form = PaneForm(pane);
      for (std::int32_t i = 0; form != nullptr && i < form->Count(); ++i) {
        if (static_cast<Kel_BOX0*>(form->At(i))->GetFieldId() == m_field) {
          form->Select(i);
        }
      }
      std::int16_t code = 4;
      m_table->OnFieldCommand(code, pane);
      w32::test::KeyDown(VK_ESCAPE);
    }
    return Kel_WP_EL_PAGES::WaitForCode();
  }
  std::int16_t WaitSubCode() override {
    if (!taken && SubWindow() != nullptr) {
      w32::test::RunUntilIdle();
      taken = w32::test::DumpWindowPng(SubWindow()->GetHwnd(), m_path.c_str());
      w32::test::KeyDown(VK_ESCAPE);
    }
    return Kel_WP_EL_PAGES::WaitSubCode();
  }
  bool taken = false;

 private:
  Kel_ELO* m_table;
  std::int16_t m_field;
  std::string m_path;
  bool m_opened = false;
};

TEST_P(EditorPages, ProcedureSubWindows) {
  struct Case {
    std::int16_t field;
    const char* picture;
  };
  const Case cases[] = {
      {21, "procedure-channels"},  // the result channels named after the quantities
      {20, "procedure-module"},    // the module's form with the output values
  };
  for (const Case& c : cases) {
    PopupPictures pages(m_host, &m_demo.procedures, c.field, PicturePath(c.picture));
    Kel_ELO_UI* previous = Kel_SetListUI(&pages);
    ASSERT_TRUE(m_demo.procedures.SelectRowNumber(1));
    m_demo.procedures.EditDefault(2);
    EXPECT_TRUE(pages.taken) << c.picture;
    Kel_SetListUI(previous);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, EditorPages, ::testing::Values(0, 1));

}  // namespace
