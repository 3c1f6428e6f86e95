// The program-record and point editors' pages in the main frame, in both languages: each
// page's form read from the installation, bound to its record or row, and shown.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "shell/frame_fixture.h"
#include "testprog/Kel_DTX.h"
#include "testprog/Kel_DVG.h"
#include "testprog/Kel_PZE_MRK.h"
#include "tests/testprog/demo_points.h"

namespace {

// Drives real form pages through the main frame, once per language. Each case goes through the
// same sequence: open the form, bind it to a local record or selected row, refresh and lay out the
// frame, let pending messages run, count the bound boxes and save a picture. The test parameter is
// both the frame's language and the source of the picture's name suffix. The page is unbound and
// cleared before the next case, so the cases share one frame.
class RecordPages : public FrameTest, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
  void Dump(const std::string& name) {
    const char* dir = std::getenv("SERANTO_PNG_DIR");
    // With parameter 0 and no SERANTO_PNG_DIR, page-text becomes page-text-de.png in the system's
    // temporary directory.
    const std::string path =
        (dir != nullptr ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) /
        (name + (GetParam() == 0 ? "-de" : "-en") + ".png");
    EXPECT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), path.c_str())) << path;
  }
  // Boxes of the shown form that are bound.
  static int Bound(Kel_MSK* form) {
    int n = 0;
    for (std::int32_t i = 0; i < form->Count(); ++i) {
      const auto* box = dynamic_cast<const Kel_BOX0*>(form->At(i));
      // An element that is no Kel_BOX0 casts to null and counts as 0.
      n += box != nullptr && box->IsBound() ? 1 : 0;
    }
    return n;
  }
};

TEST_P(RecordPages, EachPageShowsItsBoundForm) {
  DemoProgram demo;
  Kel_PZO_MS points;
  FillDemoPoints(demo, points);
  Kel_PZO_MRK marks;
  marks.points = &points;
  ASSERT_TRUE(marks.Rebuild());
  ASSERT_TRUE(marks.CheckRefs());
  Kel_DVG dvg;
  dvg.text1.SetText("DEMO");
  dvg.text3.SetText("PM-200");
  dvg.Note(0)->SetText("first note");
  Kel_DTX dtx;
  dtx.Clear();
  dtx.Line(0)->SetText("line zero");
  struct Case {
    const char* file;
    std::int16_t record;
    int bound;  // at least
    // The binders capture the records by reference, so they may run only inside this test.
    std::function<void(Kel_MSK*)> bind;
    const char* png;
  };
  const Case cases[] = {
      {Kel_DVG::kFormFile, 10, 14, [&](Kel_MSK* f) { dvg.BindForm(f); }, "page-general-0"},
      {Kel_DVG::kFormFile, 60, 16, [&](Kel_MSK* f) { dvg.BindForm(f); }, "page-general-1"},
      {Kel_DTX::kFormFile, 50, 20, [&](Kel_MSK* f) { dtx.BindForm(f); }, "page-text"},
      {"PzMS.TXF", 50, 18,
       [&](Kel_MSK* f) {
         // ShowInMask takes no row number, so the row is selected first.
         points.SelectRowNumber(2);
         points.ShowInMask(f);
       },
       "page-point"},
      {"PzMRK.TXF", 50, 14,
       [&](Kel_MSK* f) {
         marks.SelectRowNumber(1);
         marks.ShowInMask(f);
       },
       "page-characteristic"},
  };
  for (const Case& c : cases) {
    Kel_MSK* form = g_Frame.OpenFormPage(c.file, c.record, 0);
    ASSERT_NE(form, nullptr) << c.png;
    c.bind(form);
    g_Frame.MainPane().RefreshBodyForm(true, true);
    g_Frame.Layout();
    w32::test::RunUntilIdle();
    EXPECT_GE(Bound(form), c.bound) << c.png;
    Dump(c.png);
    // The bindings lead to locals that die before the fixture does, so they are dropped while the
    // form is still open.
    form->UnbindAll();
    g_Frame.ClearPage();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, RecordPages, ::testing::Values(0, 1));

}  // namespace
