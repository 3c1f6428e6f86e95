// The test data on screen: the display pages' keys and page choice, the sections and boxes
// each page is built from, the data forms, the characteristics in rows and columns, and the
// run's view in the popup display, on the demo program in the main frame, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Kel_BLC_View.h"
#include "base/Kel_Codes.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "measure/Kel_DHW.h"
#include "model/Kel_BOX.h"
#include "results/Kel_DAT.h"
#include "shell/frame_fixture.h"
#include "shell/page_steps.h"
#include "tests/results/test_data_station.h"
#include "tester/Kel_TMOD.h"

namespace {

using page_steps::Check;
using page_steps::Key;

// The texts of the form's static boxes and labels, in form order.
std::vector<std::string> Texts(Kel_MSK& form) {
  // Each box gives at most one text, its unit before its label, and boxes with neither are left
  // out. A position in the list is therefore not a position in the form; front() is the first box
  // that has text.
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < form.Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(form.At(i));
    if (box == nullptr) {
      continue;
    }
    const Kel_MASKE& f = box->Format();
    if (f.unit != nullptr && f.unit->Length() > 0) {
      out.push_back(Kel_BLC_String(*f.unit));
    } else if (f.label != nullptr && f.label->Length() > 0) {
      out.push_back(Kel_BLC_String(*f.label));
    }
  }
  return out;
}

bool Holds(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts) {
    if (t.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

class DisplayStation : public FrameTest, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
  std::string Lang() const { return GetParam() == 0 ? "de" : "en"; }

  void SetUp() override {
    FrameTest::SetUp();
    station.Open();
    // Start fills dat and gets hw and mode by address, so a test can change mode later and dat
    // works with the new values.
    station.Start(dat, &hw, &mode);
    ASSERT_TRUE(dat->LoadCurrentProgram());
  }
  void TearDown() override {
    // dat goes first, while the station and the frame it worked with still stand.
    dat.reset();
    station.Close();
    FrameTest::TearDown();
  }

  void SetPages(std::int16_t afterGood, std::int16_t afterFailed) {
    Kel_TMOD_VALUES v = mode.Values();
    v.pageAfterGood = afterGood;
    v.pageAfterFailed = afterFailed;
    mode.SetValues(v);
  }
  // Writes the verdict bits straight into the result, with no piece measured. 4 is a good piece;
  // 12 is 4 + 8 and 20 is 4 + 16, and either of the two higher bits makes it count as failed.
  void SetResult(std::uint16_t verdict) { dat->prg.points.Result().flags = verdict; }

  StationFolder station;
  RecordingMessageSink sink;
  Kel_DHW hw;
  Kel_TMOD mode;
  std::unique_ptr<Kel_DAT> dat;
  page_steps::Script script;
  std::vector<std::string> dumped;
};

TEST_P(DisplayStation, KeysStepThePagesAroundAndRefreshAfterEachPiece) {
  struct Case {
    std::int16_t from;
    std::int16_t code;
    bool refresh;
    std::int16_t to;
  } cases[] = {
      {1, KEY_F7, true, 2},
      {1, KEY_PAGE_DOWN, true, 2},
      {1, KEY_BUTTON_BASE + 7, true, 2},
      {9, KEY_PAGE_DOWN, true, 0},
      {0, KEY_PAGE_UP, true, 9},
      {5, KEY_PAGE_UP, true, 4},
      {6, KEY_HOME, true, 0},
      {3, CMD_CYCLE_DONE, true, 3},
      {3, KEY_F2, false, 3},
      {3, KEY_BUTTON_BASE + 6, false, 3},
      {3, KEY_TIMER, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.from << " code " << c.code);
    // Setting the page anew keeps each case apart from the one before. The pages form a ring of
    // ten: 9 steps on to 0, and 0 back to 9. The end of a cycle asks for a refresh but leaves the
    // page as it is.
    dat->SetStatPage(c.from);
    EXPECT_EQ(dat->OnDisplayKey(c.code), c.refresh);
    EXPECT_EQ(dat->StatPage(), c.to);
  }
  Kel_MSK form;
  for (std::int16_t page : {-1, 10}) {
    // ShowDisplayPage changes the number it is given, so it gets a copy and page keeps the number
    // asked for: -1 turns into 9, and 10 into 0.
    std::int16_t p = page;
    dat->ShowDisplayPage(p, &form);
    EXPECT_EQ(p, page < 0 ? 9 : 0) << "a page outside 0..9 wraps round, written back";
  }
}

TEST_P(DisplayStation, PageZeroIsTheTestModesPageAfterTheResult) {
  struct Case {
    const char* what;
    std::int16_t afterGood;
    std::int16_t afterFailed;
    std::uint16_t verdict;
    std::int16_t shown;
  } cases[] = {
      {"good piece", 3, 8, 4, 3},
      {"failed piece", 3, 8, 12, 8},
      {"error piece counts as failed", 3, 8, 20, 8},
      {"failed piece, no page after failed", 3, 0, 12, 1},
      {"only the low four bits", 0x23, 0x15, 12, 5},
      {"page 12 through the setting", 12, 0, 4, 12},
      {"no result yet: the page after good", 2, 7, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The verdict picks the setting, and the setting's low four bits give the page: verdict 12
    // takes the failed setting 0x15, and 0x15 & 0x0F is 5. A failed setting of 0 falls back to
    // page 1. A setting can reach pages past 9, which the keys do not step to.
    SetPages(c.afterGood, c.afterFailed);
    SetResult(c.verdict);
    EXPECT_EQ(dat->ShownDisplayPage(0), c.shown);
    EXPECT_EQ(dat->ShownDisplayPage(4), 4) << "other pages stand for themselves";
  }
  // The last case left 2 as the page after good, so the 1 expected next comes from the missing
  // test mode and not from a setting.
  dat->testMode = nullptr;
  EXPECT_EQ(dat->ShownDisplayPage(0), 1) << "without a test mode";
}

TEST_P(DisplayStation, EachPageLoadsItsSectionAndAddsItsBoxes) {
  const std::vector<std::string> titles = GetParam() == 0
                                              ? std::vector<std::string>{"",
                                                                         "Positionen",
                                                                         "Ergebnistabelle",
                                                                         "Messpunkte",
                                                                         "Messpunkte (alle)",
                                                                         "Positionen und Texte",
                                                                         "Positionen (Werte)",
                                                                         "Positionen (Befunde)",
                                                                         "Merkmale",
                                                                         "Merkmalstabelle"}
                                              : std::vector<std::string>{"",
                                                                         "Positions",
                                                                         "Result table",
                                                                         "Measuring points",
                                                                         "Measuring points (all)",
                                                                         "Positions and texts",
                                                                         "Positions (values)",
                                                                         "Positions (diagnoses)",
                                                                         "Characteristics",
                                                                         "Characteristics table"};
  // Counted from page 1's section, 30 * 1 + 10 = 40, and used as the measure for the other pages.
  // The exact counts below hold only while those sections have equally many boxes, so a box added
  // to one of them in the display file upsets this test.
  std::int32_t sectionBoxes = 0;
  {
    Kel_MSK form;
    ASSERT_TRUE(form.Load(Kel_DAT::kDisplayFile, 40));
    sectionBoxes = form.Count();
  }
  for (std::int16_t page = 1; page <= 9; ++page) {
    // With no failed point page 3 adds no box, so the check that the count exceeds the section's
    // would fail for it.
    if (page == 3) {
      continue;  // the failed points, below
    }
    SCOPED_TRACE(testing::Message() << "page " << page);
    Kel_MSK form;
    form.AddTextBox("left over", 1, 1, 0, 0, 0);
    EXPECT_TRUE(dat->BuildDisplayPage(page, &form));
    const std::vector<std::string> texts = Texts(form);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), titles[page]) << "section 30 * page + 10";
    EXPECT_FALSE(Holds(texts, "left over")) << "the form is emptied first";
    EXPECT_GT(form.Count(), sectionBoxes) << "every page adds its boxes";
  }
  // Pages 10 to 15 fit the four bits of a test-mode setting but lie outside the ring of the keys.
  // The page number in the first text shows that the right section was loaded.
  for (std::int16_t page = 10; page <= 15; ++page) {
    SCOPED_TRACE(testing::Message() << "page " << page);
    Kel_MSK form;
    EXPECT_TRUE(dat->BuildDisplayPage(page, &form));
    EXPECT_EQ(form.Count(), sectionBoxes) << "its section alone";
    EXPECT_NE(Texts(form).front().find(std::to_string(page)), std::string::npos);
  }
  ASSERT_GT(dat->prg.points.Count(), 1);
  Kel_MSK all;
  dat->BuildDisplayPage(4, &all);
  EXPECT_EQ(all.Count(), sectionBoxes + dat->prg.points.Count()) << "page 4: every point";
  Kel_MSK failed;
  dat->BuildDisplayPage(3, &failed);
  EXPECT_EQ(failed.Count(), sectionBoxes) << "page 3 before a point failed";
  // State 12 marks the point failed just as verdict 12 does the piece. Only this point has
  // changed, so page 3 must grow by exactly one box.
  dat->prg.points.PointAt(1)->state = 12;
  failed.Clear();
  dat->BuildDisplayPage(3, &failed);
  EXPECT_EQ(failed.Count(), sectionBoxes + 1) << "page 3: the failed point";
}

TEST_P(DisplayStation, CharacteristicsInRowsHaveALabelRowAndOneRowEach) {
  const std::int32_t n = dat->prg.characteristics.Count();
  Kel_MSK rowForm;
  ASSERT_TRUE(rowForm.Load(Kel_DAT::kMrkFormFile, Kel_DAT::kMrkRowForm));
  const std::int32_t perRow = rowForm.Count();
  ASSERT_GT(perRow, 0);

  Kel_MSK form;
  // The last argument is the row of the first characteristic, and the labels stand one above it: 3
  // puts them in row 2.
  dat->AddCharacteristicRows(&form, 2, 3);
  ASSERT_EQ(form.Count(), perRow * (n + 1));
  for (std::int32_t i = 0; i < form.Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(form.At(i));
    ASSERT_NE(box, nullptr);
    // Integer division turns the box index into its row: with 5 boxes to a row, boxes 0 to 4 would
    // be in row 2 and boxes 5 to 9 in row 3.
    EXPECT_EQ(box->GetRow(), 2 + i / perRow) << "label row at row - 1, then one row each";
    EXPECT_EQ(i < perRow, box->DisplayType() == Kel_BOX0::kShowStatic) << i;
  }

  dat->prg.characteristics.Clear();
  Kel_MSK empty;
  EXPECT_TRUE(dat->BuildDisplayPage(8, &empty));
  Kel_MSK section;
  section.Load(Kel_DAT::kDisplayFile, 250);
  EXPECT_EQ(empty.Count(), section.Count() + perRow) << "the label row only";
}

TEST_P(DisplayStation, CharacteristicsInColumnsStandSideBySide) {
  const std::int32_t n = dat->prg.characteristics.Count();
  if (n == 0) {
    GTEST_SKIP() << "the demo program has no characteristics";
  }
  Kel_MSK form;
  dat->AddCharacteristicColumns(&form, 3, 5, Kel_PZE_MRK::kFieldPointValue);
  std::int32_t labels = 0;
  std::int32_t values = 0;
  std::int16_t lastColumn = 0;
  for (std::int32_t i = 0; i < form.Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(form.At(i));
    ASSERT_NE(box, nullptr);
    const std::int16_t row = box->GetRow();
    EXPECT_GE(row, 4) << "every row shifted to row - 1";
    // With 5 as the row given, the labels land on that row and the values two rows below. Boxes in
    // other rows are held only to the lower bound of 4.
    if (row == 5) {
      ++labels;
    } else if (row == 7) {
      ++values;
      // lastColumn starts at 0, so the first value box must stand right of column 0. The check
      // also needs the form to hold the value boxes in order from left to right.
      EXPECT_GT(box->Format().column, lastColumn) << "left to right";
      lastColumn = box->Format().column;
      EXPECT_EQ(box->GetFieldId(), Kel_PZE_MRK::kFieldPointValue);
    }
  }
  EXPECT_EQ(labels, n);
  EXPECT_EQ(values, n);
}

TEST_P(DisplayStation, CharacteristicsPagesShowEveryCharacteristicAndEndOnEnter) {
  const std::int32_t n = dat->prg.characteristics.Count();
  ASSERT_GT(n, 0) << "the demo program's characteristics";
  std::int32_t rowBoxes = 0;
  std::int32_t tableBoxes = 0;
  // The script has to be set before the page is shown, as ShowCharacteristics returns only once
  // the page has ended and the steps run in the meantime. The boxes are counted inside a step
  // because the pane has no body afterwards.
  script.Set({
      Check([&] { rowBoxes = g_Frame.CurrentForm()->Count(); }),
      Key(VK_RETURN),
  });
  dat->ShowCharacteristics();
  EXPECT_TRUE(script.AllRan());
  script.Set({
      Check([&] { tableBoxes = g_Frame.CurrentForm()->Count(); }),
      page_steps::Dump("characteristics_table_" + Lang(), &dumped),
      Key(VK_RETURN),
  });
  dat->ShowCharacteristicTable();
  EXPECT_TRUE(script.AllRan());
  Kel_MSK rowForm;
  rowForm.Load(Kel_DAT::kMrkFormFile, Kel_DAT::kMrkRowForm);
  Kel_MSK section;
  section.Load(Kel_DAT::kDisplayFile, Kel_DAT::kCharacteristicsSection);
  EXPECT_EQ(rowBoxes, section.Count() + rowForm.Count() * (n + 1));
  EXPECT_GE(tableBoxes, 3 * n) << "a label, a unit and a value box each";
  EXPECT_EQ(g_Frame.MainPane().Body(), nullptr);
}

TEST_P(DisplayStation, DataFormsShowTheirSectionAndEndOnEnter) {
  struct Case {
    std::uint16_t n;
    const char* en;
    // The German text is in the Windows code page, where \xE4 is the a umlaut. The escape ends at
    // h because h is not a hex digit; a letter from a to f there would be drawn into it.
    const char* de;
  } cases[] = {
      {0, "Counters", "Z\xE4hler"},
      {3, "Program header", "Programmkopf"},
      {12, "Form 9", "Formular 9"},
      {0x8003, "Counters", "Z\xE4hler"},
  };
  // 0x8003 leads to the same form as 0 and not to the one for 3, so a number with the top bit set
  // is not cut down to its low bits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::string title;
    script.Set({
        Check([&] { title = g_Frame.TitleText(); }),
        Key(VK_RETURN),
    });
    EXPECT_TRUE(dat->ShowDatForm(c.n));
    EXPECT_TRUE(script.AllRan());
    EXPECT_NE(title.find(GetParam() == 0 ? c.de : c.en), std::string::npos) << title;
    EXPECT_EQ(g_Frame.MainPane().Body(), nullptr) << "the page ended";
  }
}

TEST_P(DisplayStation, DisplayPagesRunInTheMainPaneUntilAnExitKey) {
  // The pages seen, key by key: the run opens on 1, Page Down gives 2, F7 gives 3, three Page Ups
  // lead back to 0, and one more wraps to 9. F10 then ends the run.
  std::vector<std::int16_t> pages;
  script.Set({
      Check([&] { pages.push_back(dat->StatPage()); }),
      page_steps::Dump("display_page1_" + Lang(), &dumped),
      Key(VK_NEXT),
      Check([&] { pages.push_back(dat->StatPage()); }),
      Key(VK_F7),
      Check([&] { pages.push_back(dat->StatPage()); }),
      Key(VK_PRIOR),
      Key(VK_PRIOR),
      Key(VK_PRIOR),
      Check([&] { pages.push_back(dat->StatPage()); }),
      Key(VK_PRIOR),
      Check([&] {
        pages.push_back(dat->StatPage());
        ASSERT_NE(g_Frame.CurrentForm(), nullptr);
        EXPECT_TRUE(Holds(Texts(*g_Frame.CurrentForm()),
                          GetParam() == 0 ? "Merkmalstabelle" : "Characteristics table"));
      }),
      page_steps::Dump("display_page9_" + Lang(), &dumped),
      Key(VK_F10),
  });
  // With 5 set beforehand, the first page seen, 1, proves that the run starts there whatever page
  // was left before.
  dat->SetStatPage(5);
  dat->RunDisplayPages();
  EXPECT_TRUE(script.AllRan());
  EXPECT_EQ(pages, (std::vector<std::int16_t>{1, 2, 3, 0, 9})) << "page up on page 0 gives 9";
  EXPECT_EQ(dat->StatPage(), 9) << "left where the user left it";
  EXPECT_EQ(g_Frame.MainPane().Body(), nullptr);
}

// Asked for the number before a piece, the numbering view takes the typed good-part number
// in its field editor.
TEST_P(DisplayStation, TheNumberingViewTakesATypedNumber) {
  Kel_TMOD_VALUES v = mode.Values();
  v.numberFlags = 0x20;
  mode.SetValues(v);
  ASSERT_TRUE(mode.AskNumberBeforeRun());
  // Starting at 5 shows that the typed 12 replaces the old number instead of joining it as 512 or
  // 125.
  dat->counters.counter3.Set(5, false);
  ASSERT_TRUE(dat->ShowTestView(Kel_DAT::kViewNumbering));
  // ShowTestView returns while the view is still up, so the waiting messages are worked off before
  // typing; the keys need the editor in place.
  w32::test::RunUntilIdle();
  page_steps::Dump("test_view_number_asked_" + Lang(), &dumped)();
  w32::test::TypeText("12");
  w32::test::KeyDown(VK_TAB);
  w32::test::RunUntilIdle();
  EXPECT_EQ(dat->counters.counter3.Get(), 12);
  // The next view empties the popup's form: the editor lets go of the field it had, and
  // keys typed then reach no field of the old form.
  ASSERT_TRUE(dat->ShowTestView(Kel_DAT::kViewResult));
  w32::test::RunUntilIdle();
  // Sent straight to whichever window now has the focus. An editor still tied to counter3 would
  // take the 7 and store it on Tab, and the counter would no longer be 12.
  SendMessageA(GetFocus(), WM_CHAR, '7', 0);
  SendMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
  w32::test::RunUntilIdle();
  EXPECT_EQ(dat->counters.counter3.Get(), 12);
  g_Frame.Popup().HidePopup();
}

TEST_P(DisplayStation, TestViewShowsTheResultOrTheNumberingInThePopup) {
  EXPECT_FALSE(dat->ShowTestView(4)) << "other kinds do nothing";
  EXPECT_FALSE(g_Frame.Popup().Shown());

  MeasurePiece(*dat, false);  // stored or not: the result is what the view shows
  ASSERT_TRUE(dat->prg.points.Result().IsFailed());
  ASSERT_TRUE(dat->ShowTestView(Kel_DAT::kViewResult));
  ASSERT_TRUE(g_Frame.Popup().Shown());
  Kel_WP_DSP* popup = g_Frame.Popup().Display();
  EXPECT_EQ(popup->KeyBar(), nullptr) << "no key bar while the run does not hold";

  // The source reads hold by reference, so changing the variable is enough to switch between
  // holding and not holding. A page other than 0 means the run holds; the key bar follows at the
  // next ShowTestView.
  std::int16_t hold = 42;
  dat->SetHoldPageSource([&] { return hold; });
  ASSERT_TRUE(dat->ShowTestView(Kel_DAT::kViewResult));
  EXPECT_NE(popup->KeyBar(), nullptr) << "the hold page's key bar";
  hold = 0;
  ASSERT_TRUE(dat->ShowTestView(Kel_DAT::kViewResult));
  EXPECT_EQ(popup->KeyBar(), nullptr);

  ASSERT_TRUE(dat->ShowTestView(Kel_DAT::kViewResult));
  w32::test::RunUntilIdle();
  page_steps::Dump("test_view_result_" + Lang(), &dumped)();
  ASSERT_TRUE(dat->ShowTestView(Kel_DAT::kViewNumbering));
  EXPECT_GT(popup->Form().Count(), 0) << "section 12 of the test forms";
  w32::test::RunUntilIdle();
  page_steps::Dump("test_view_numbering_" + Lang(), &dumped)();

  // Holding after a good piece, the first box shows the good-part number beside it.
  MeasurePiece(*dat, true);
  ASSERT_TRUE(dat->prg.points.Result().IsGood());
  Kel_TMOD_VALUES v = mode.Values();
  // The flag, the counter and the held page all have to be set before ShowTestView, which builds
  // the form from them.
  v.numberFlags = 0x10;
  mode.SetValues(v);
  dat->counters.counter3.Set(7, false);
  hold = 42;
  ASSERT_TRUE(dat->ShowTestView(Kel_DAT::kViewResult));
  ASSERT_GT(popup->Form().Count(), 0);
  auto* first = dynamic_cast<Kel_BOX0*>(popup->Form().At(0));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->Format().unit, nullptr);
  EXPECT_EQ(Kel_BLC_String(*first->Format().unit), "  7");
  EXPECT_TRUE(first->IsBound());
  w32::test::RunUntilIdle();
  page_steps::Dump("test_view_hold_good_" + Lang(), &dumped)();
  hold = 0;

  g_Frame.Popup().HidePopup();
  // OnViewClick returns true in all three calls, shown or not, so only Shown tells them apart, and
  // the popup has to be hidden first. Showing the view takes both a kind other than 0 and the left
  // button going down.
  EXPECT_TRUE(dat->OnViewClick(Kel_DAT::kViewResult, WM_MOUSEMOVE));
  EXPECT_TRUE(dat->OnViewClick(0, WM_LBUTTONDOWN));
  EXPECT_FALSE(g_Frame.Popup().Shown()) << "neither shows the view";
  EXPECT_TRUE(dat->OnViewClick(Kel_DAT::kViewResult, WM_LBUTTONDOWN));
  EXPECT_TRUE(g_Frame.Popup().Shown());
}

// 0 is German and 1 English, so each test of the suite runs once in each language, with a fresh
// fixture each time.
INSTANTIATE_TEST_SUITE_P(BothLanguages, DisplayStation, ::testing::Values(0, 1));

}  // namespace
