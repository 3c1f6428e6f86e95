// List panes: the window of lines around the current element, cursor keys, wheel, clicks
// and scroll bar on the headless back end, Enter at the end of a line view and a detail
// view, the row limit, a list emptied under the pane, and the detail pane's key mask.
#include "shell/Kel_WP_EL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "base/recording_message_sink.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_LDBO.h"
#include "model/Kel_MSK.h"
#include "pane_fixture.h"

namespace {

// The line window's arithmetic is checked on its own first, and the remaining tests send window
// messages to real panes on the host. The fixture reads a two-field form, fills a list and
// attaches both to a pane. Messages are sent straight to the pane's window, and the queue is then
// run dry so that posted follow-ups are done before anything is checked. Results are read from the
// shared list, or from the messages the host recorded, which tests clear just before the input
// they are about.
TEST(LineWindow, AroundTheCurrentElement) {
  struct Case {
    std::int16_t rows;
    std::int32_t selected, count;
    std::int32_t first, last;
    std::int16_t cursorRow;
  };
  // Two header rows leave 20 of 22 rows for lines. With element 50 on row 12, the first line, 41,
  // lands on 12 + 41 - 50 = row 3 and the last, 60, on row 22.
  const Case cases[] = {
      {22, 50, 100, 41, 60, 12},  // in the middle: the current line in the middle row
      {22, 0, 100, 0, 19, 3},     // at the top: from row 3
      {22, 99, 100, 80, 99, 22},  // at the end: the last element on the last row
      {22, 0, 5, 0, 4, 3},        // a short list: rows 3 to 7
      {22, 4, 5, 0, 4, 7},
      {22, 7, 5, 0, 4, 7},   // a selection beyond the end: the last element
      {22, -1, 5, 0, 4, 3},  // no selection: the first
      {22, 0, 0, 0, -1, 3},  // an empty list (its last row cut): no line at all
      {1, 3, 10, 3, 3, 3},   // fewer rows than the header takes
      {22, 998, 999, 979, 998, 22},
  };
  for (const Case& c : cases) {
    const Kel_LineWindow w = Kel_ComputeLineWindow(c.rows, c.selected, c.count);
    const std::string what =
        std::to_string(c.rows) + "/" + std::to_string(c.selected) + "/" + std::to_string(c.count);
    EXPECT_EQ(w.first, c.first) << what;
    EXPECT_EQ(w.last, c.last) << what;
    EXPECT_EQ(w.cursorRow, c.cursorRow) << what;
    // An empty list gives last -1 below first 0, so there are no line positions to check.
    if (w.last >= w.first) {
      EXPECT_GE(w.cursorRow + w.first - w.current, 3) << what << ": first line below the header";
      // The limit is at least 3 because a pane with a single row still places its one line on row
      // 3.
      EXPECT_LE(w.cursorRow + w.last - w.current, std::max<int>(c.rows, 3)) << what;
    }
  }
}

// Number and name on the list line, labels as the header.
constexpr const char* kLineForm =
    "29 0 15 12 1 3 6 6 /0 0 /15 0 0 /0 0 99999 /0 0 0 0 0 ;Number;;\r\n"
    "29 1 1 17 9 3 20 20 /0 0 /15 0 0 /0 0 0 /0 0 0 0 0 ;Name;;\r\n"
    "\r\n";

class ListPanes : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    Kel_BLC_ASC text;
    text.SetText(kLineForm);
    m_form.ReadSectionText(&text, 1);
    // The tests pick fields by index, 0 for the number and 1 for the name, so a form that did not
    // read properly stops the test here.
    ASSERT_EQ(m_form.Count(), 2);
  }
  // `selected` counts from 0 while the names count from 1: index 4 is "Entry 5".
  void Fill(int n, std::int32_t selected) {
    m_list.Clear();
    for (int i = 1; i <= n; ++i) {
      auto* e = static_cast<Kel_LDBE*>(m_list.AppendNew());
      e->Name().SetText(("Entry " + std::to_string(i)).c_str());
    }
    m_list.Select(selected);
  }
  // The form and the list are handed over before the window is created. A failed ASSERT in here
  // leaves only this function, not the test that called it.
  template <class Pane>
  void Show(Pane& pane) {
    pane.SetContent(&m_form, false);
    pane.AttachList(&m_list);
    ASSERT_NE(pane.Attach(m_host), nullptr);
    // 22 rows of 21 pixels, the row height the click test counts with.
    pane.Move(0, 0, 700, 22 * 21);
    RunUntilIdle();
  }
  static void RunUntilIdle() { w32::test::RunUntilIdle(); }
  // Goes to the given pane whichever window has the focus.
  static void Key(Kel_WP& pane, UINT vk) {
    SendMessageA(pane.Hwnd(), WM_KEYDOWN, vk, 0);
    w32::test::RunUntilIdle();
  }

  Kel_LDBO m_list;
  Kel_MSK m_form;
};

// Messages a pane gets, with what they carry.
struct Input {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

TEST_F(ListPanes, KeysWheelAndScrollBarMoveTheCurrentLine) {
  struct Case {
    const char* what;
    std::int32_t start;
    std::vector<Input> input;
    std::int32_t selected;
  };
  // With 30 elements the last index is 29, and a page is ten lines. The scroll bar case goes from
  // 10 to 11, back to 1 and on to 11. The wheel's distance sits in the high word of wParam,
  // negative toward the user. A click at y 5 falls in the first 21 pixels, which is header.
  const Case cases[] = {
      {"down and up",
       5,
       {{WM_KEYDOWN, VK_DOWN, 0}, {WM_KEYDOWN, VK_DOWN, 0}, {WM_KEYDOWN, VK_UP, 0}},
       6},
      {"page down moves ten", 0, {{WM_KEYDOWN, VK_NEXT, 0}}, 10},
      {"page up stops at the first", 4, {{WM_KEYDOWN, VK_PRIOR, 0}}, 0},
      {"page down stops at the last", 25, {{WM_KEYDOWN, VK_NEXT, 0}}, 29},
      {"a wheel notch toward the user moves forward",
       5,
       {{WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELONG(0, -120)), 0}},
       6},
      {"a notch away moves back", 5, {{WM_MOUSEWHEEL, MAKELONG(0, 120), 0}}, 4},
      {"scroll bar lines and pages",
       10,
       {{WM_VSCROLL, SB_LINEDOWN, 0}, {WM_VSCROLL, SB_PAGEUP, 0}, {WM_VSCROLL, SB_PAGEDOWN, 0}},
       11},
      {"a click on row 1 changes nothing", 7, {{WM_LBUTTONDOWN, 0, MAKELPARAM(20, 5)}}, 7},
  };
  for (const Case& c : cases) {
    Fill(30, c.start);
    Kel_WP_EL_CHS pane;
    Show(pane);
    for (const Input& in : c.input) {
      SendMessageA(pane.Hwnd(), in.msg, in.wParam, in.lParam);
      // Each message is worked off completely before the next, so the moves add up in order.
      RunUntilIdle();
    }
    EXPECT_EQ(m_list.SelectedIndex(), c.selected) << c.what;
    // Exactly one element carries flag 4 after the moves, so the old line has to lose it when the
    // new one gets it.
    EXPECT_EQ(m_list.CountWithFlag(4), 1) << c.what;
  }
}

TEST_F(ListPanes, AClickOnALineMakesItCurrent) {
  Fill(30, 0);
  Kel_WP_EL_CHS pane;
  Show(pane);
  // The expected element is counted from here: with element 0 on row 3, row 7 holds element 4.
  ASSERT_EQ(pane.CursorRow(), 3);
  const int lineHeight = 21;
  // Pixel row index r is cell row r + 1: the fifth line (row 7) is element 4.
  SendMessageA(pane.Hwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(30, 6 * lineHeight + 3));
  RunUntilIdle();
  EXPECT_EQ(m_list.SelectedIndex(), 4);
}

TEST_F(ListPanes, RightClickBecomesCode20ForThePage) {
  Fill(3, 0);
  Kel_WP_EL_LINE pane;
  Show(pane);
  // Drops what attaching and moving the pane sent to the host, so the comparison below sees the
  // click alone.
  s_records.clear();
  SendMessageA(pane.Hwnd(), WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
  RunUntilIdle();
  EXPECT_EQ(HostCodes(), std::vector<int>{KEY_RIGHT_CLICK});
}

TEST_F(ListPanes, EnterOnTheLastLineAppendsInALineViewOnly) {
  struct Case {
    bool detail;
    int enters;
    int count;
    std::int32_t selected;
  };
  // All start at index 1 of 3. In the line view the first Enter goes to index 2 and each further
  // one appends: two give 4 rows, four give 6. The detail view stops at index 2 and keeps its 3
  // rows.
  for (const Case& c : {Case{false, 2, 4, 3}, Case{false, 4, 6, 5}, Case{true, 4, 3, 2}}) {
    Fill(3, 1);
    Kel_WP_EL_LINE line;
    Kel_WP_EL_DET detail;
    Kel_WP_EL& pane = c.detail ? static_cast<Kel_WP_EL&>(detail) : line;
    // Both panes are built, but only the one under test gets a window.
    if (c.detail) {
      Show(detail);
    } else {
      Show(line);
    }
    // The name field is the last that takes the focus: each Enter leaves the line.
    m_form.Select(1);
    for (int i = 0; i < c.enters; ++i) {
      m_form.Select(1);
      Key(pane, VK_RETURN);
    }
    EXPECT_EQ(m_list.Count(), c.count) << c.detail << c.enters;
    EXPECT_EQ(m_list.SelectedIndex(), c.selected) << c.detail << c.enters;
  }
}

TEST_F(ListPanes, DetailPageKeysStepOneElement) {
  Fill(30, 5);
  Kel_WP_EL_DET pane;
  Show(pane);
  Key(pane, VK_NEXT);
  Key(pane, VK_NEXT);
  Key(pane, VK_PRIOR);
  // From 5 to 6, 7 and back to 6: one element per key, where the list pane moves ten.
  EXPECT_EQ(m_list.SelectedIndex(), 6);
}

TEST_F(ListPanes, TheLineViewRefusesARowBeyondTheLimit) {
  RecordingMessageSink sink;
  // The list is full and its last row is current, so Enter would have to append.
  Fill(Kel_ELO::kMaxRows, Kel_ELO::kMaxRows - 1);
  Kel_WP_EL_LINE pane;
  Show(pane);
  m_form.Select(1);
  Key(pane, VK_RETURN);
  EXPECT_EQ(m_list.Count(), Kel_ELO::kMaxRows);
  // An ASSERT, because the next line reads the first message.
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].record, Kel_ELO::kMsgTableFull);
}

TEST_F(ListPanes, AListEmptiedUnderThePaneDrawsNoLine) {
  Fill(1, 0);
  Kel_WP_EL_LINE pane;
  Show(pane);
  // The row is cut through the list and not through the pane, which still has it on show until the
  // repaint.
  ASSERT_TRUE(m_list.CutRow());
  ASSERT_EQ(m_list.Count(), 0);
  pane.Repaint(true);
  RunUntilIdle();
  Key(pane, VK_DOWN);
  EXPECT_EQ(m_list.Count(), 0);
  // Row 3 is also where the window calculation puts the cursor for an empty list.
  EXPECT_EQ(pane.CursorRow(), 3);
}

class KeyMaskList : public Kel_LDBO {
 public:
  // Only the name field has a mask, so the answer depends on which field is asked about.
  std::uint16_t FieldKeyMask(std::int16_t fieldId) override {
    return fieldId == Kel_LDBE::kFieldName ? 0x30 : 0;
  }
};

TEST_F(ListPanes, DetailPaneTellsItsParentTheFieldsKeyMask) {
  KeyMaskList list;
  list.AppendNew();
  Kel_WP_EL_DET pane;
  // Show would attach m_list, so the pane is set up by hand around this test's own list.
  pane.SetContent(&m_form, false);
  pane.AttachList(&list);
  ASSERT_NE(pane.Attach(m_host), nullptr);
  s_records.clear();
  m_form.Select(0);
  Key(pane, VK_RETURN);  // on to the name field
  ASSERT_FALSE(s_records.empty());
  EXPECT_EQ(s_records.back().msg, WMU_NOTIFY);
  EXPECT_EQ(s_records.back().wParam, 1u);
}

TEST_F(ListPanes, OnlyTheDetailPaneSendsAKeyMask) {
  KeyMaskList list;
  list.AppendNew();
  // With a second element, Enter on the last field has somewhere to go without appending a row.
  list.AppendNew();
  Kel_WP_EL_LINE pane;
  pane.SetContent(&m_form, false);
  pane.AttachList(&list);
  ASSERT_NE(pane.Attach(m_host), nullptr);
  s_records.clear();
  m_form.Select(1);
  Key(pane, VK_RETURN);
  for (const HostRecord& r : s_records) {
    EXPECT_NE(r.msg, WMU_NOTIFY);
  }
  // Shows that Enter did take effect, so the absence of a notification is not just a key that was
  // ignored.
  EXPECT_EQ(list.SelectedIndex(), 1);
}

// The detail view with its field editor on the element number (limited to 1..500).
TEST_F(ListPanes, DetailViewEditsTheCurrentElementThroughItsForm) {
  struct Case {
    const char* what;
    const char* typed;
    UINT leave;  // the key that leaves the field
    std::int32_t stored;
    std::int32_t selectedAfter;
    bool rangeMessage;
  };
  // All three edit index 1, whose number is 2. Page down stores the value and moves on to index 2,
  // even when 999 had to be cut to 500. Esc drops the typed value and stays.
  const Case cases[] = {
      {"a typed number is taken on page down", "77", VK_NEXT, 77, 2, false},
      {"beyond the range: the limit, with a message", "999", VK_NEXT, 500, 2, true},
      {"Esc leaves the element as it was", "123", VK_ESCAPE, 2, 1, false},
  };
  for (const Case& c : cases) {
    RecordingMessageSink sink;
    Fill(3, 1);
    // Replaces the form from SetUp, whose number field allows up to 99999, by one limited to 500.
    m_form.Clear();
    Kel_BLC_ASC text;
    text.SetText(
        "29 0 15 12 10 3 6 6 /0 0 /15 0 0 /0 1 500 /0 0 0 0 0 ;Number;;\r\n"
        "29 1 1 17 10 4 20 20 /0 0 /15 0 0 /0 0 0 /0 0 0 0 0 ;Name;;\r\n\r\n");
    m_form.ReadSectionText(&text, 1);
    Kel_WP_EL_DET pane;
    Show(pane);
    // Fills the form from the current element before the editor opens on one of its fields.
    m_list.ShowInMask(&m_form);
    for (std::int32_t i = 0; i < m_form.Count(); ++i) {
      static_cast<Kel_BOX0*>(m_form.Peek(i))->SetEditable(true);
    }
    m_form.Select(0);
    ASSERT_TRUE(pane.AttachFieldEditor()) << c.what;
    ASSERT_EQ(pane.Editor()->FieldId(), 12) << c.what;
    // Empties the field first, as the typed digits would otherwise join the old number. Eight
    // deletes are more than its single digit needs.
    for (int i = 0; i < 8; ++i) {
      w32::test::KeyDown(VK_DELETE);
    }
    w32::test::TypeText(c.typed);
    RunUntilIdle();
    // From here on the host's records come from the leaving key alone.
    s_records.clear();
    w32::test::KeyDown(c.leave);
    RunUntilIdle();
    // Reads index 1 by position, since page down has already made another element current.
    EXPECT_EQ(m_list.Peek(1)->GetNumber(), c.stored) << c.what;
    EXPECT_EQ(m_list.SelectedIndex(), c.selectedAfter) << c.what;
    EXPECT_EQ(!sink.messages.empty(), c.rangeMessage) << c.what;
    if (c.leave == VK_ESCAPE) {
      EXPECT_EQ(HostCodes(), std::vector<int>{KEY_EXIT}) << c.what;
    }
  }
}

TEST_F(ListPanes, LineViewPicture) {
  Fill(40, 20);
  Kel_WP_EL_LINE pane;
  Show(pane);
  pane.Repaint(true);
  RunUntilIdle();
  const std::string path = ::testing::TempDir() + "list_pane.png";
  ASSERT_TRUE(w32::test::DumpWindowPng(pane.Hwnd(), path.c_str()));
  // The expected row is computed from the rows the pane really has, so the check holds whatever
  // height the pane ends up with.
  EXPECT_EQ(pane.CursorRow(), Kel_ComputeLineWindow(pane.VisibleRows(), 20, 40).cursorRow);
  EXPECT_GE(pane.VisibleRows(), 20);
}

}  // namespace

namespace {

TEST_F(ListPanes, DetailViewPicture) {
  Fill(5, 3);
  Kel_WP_EL_DET pane;
  Show(pane);
  pane.Repaint(true);
  RunUntilIdle();
  const std::string path = ::testing::TempDir() + "detail_pane.png";
  ASSERT_TRUE(w32::test::DumpWindowPng(pane.Hwnd(), path.c_str()));
  // The form shows the current element.
  m_form.Select(1);
  // Compares addresses, not text: the box is tied to the name object inside element 3 itself, not
  // to a copy.
  EXPECT_EQ(m_form.SelectedBox()->Bound(), &static_cast<Kel_LDBE*>(m_list.Peek(3))->Name());
}

}  // namespace
