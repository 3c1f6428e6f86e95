// The report writer's document list: rows and page ends, the boxes each operation makes,
// pagination of a copied form, the 16-bit row limit, and the list printed page by page.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/recording_message_sink.h"
#include "model/Kel_BOX.h"
#include "shell/Kel_DOKU.h"
#include "shell/doku_fixture.h"

namespace {

// Starts from an emptied list, so that a test can count boxes from index 0 and lines from 1. Its
// helpers read the list as boxes and turn missing texts into empty strings, which keeps a
// comparison from following a null pointer.
class DokuListTest : public DokuTest {
 protected:
  void SetUp() override {
    DokuTest::SetUp();
    m_doku->ClearList();
  }
  Kel_MSK& List() { return *m_doku->DocumentList(); }
  // Gives null for an entry of another type; Rows and IsMark rely on there being none.
  Kel_BOX* Box(std::int32_t i) { return dynamic_cast<Kel_BOX*>(List().At(i)); }
  static std::string Unit(Kel_BOX* b) {
    return b != nullptr && b->Format().unit != nullptr ? b->Format().unit->Text() : "";
  }
  static std::string Label(Kel_BOX* b) {
    return b != nullptr && b->Format().label != nullptr ? b->Format().label->Text() : "";
  }
  // The rows of all boxes, in list order.
  std::vector<int> Rows() {
    std::vector<int> rows;
    for (std::int32_t i = 0; i < List().Count(); ++i) {
      rows.push_back(Box(i)->GetRow());
    }
    return rows;
  }
  // A page mark is told by its type word and graphic kind together.
  bool IsMark(Kel_BOX* b) {
    return b->Format().typeWord == Kel_BOX0::kShowPageHeader && b->Format().graphicKind == 12;
  }
};

TEST_F(DokuListTest, PageEnds) {
  struct Case {
    std::int16_t page;
    std::int32_t end;
  } cases[] = {{1, 58}, {2, 119}, {3, 180}, {10, 58 + 9 * 61}};
  for (const Case& c : cases) {
    EXPECT_EQ(m_doku->ListPageEnd(c.page), c.end) << c.page;
  }
  EXPECT_EQ(m_doku->ListPageEnd(0), 58);  // the current page
}

TEST_F(DokuListTest, NextListLineFromThePageEndOpensTheNextPage) {
  m_doku->HeaderText().SetText("Doc header");
  for (int i = 1; i < 58; ++i) {
    ASSERT_TRUE(m_doku->NextListLine());
  }
  ASSERT_EQ(m_doku->Line(), 58);
  EXPECT_FALSE(m_doku->NextListLine());
  EXPECT_EQ(m_doku->Line(), 65);
  EXPECT_EQ(m_doku->Page(), 2);
  EXPECT_EQ(m_doku->LastPage(), 2);
  ASSERT_EQ(List().Count(), 4);
  EXPECT_TRUE(IsMark(Box(0)));
  EXPECT_EQ(Box(0)->GetRow(), 59);
  EXPECT_EQ(Box(0)->Format().numberFormat, 1);
  EXPECT_EQ(Box(1)->GetRow(), 62);
  EXPECT_NE(Unit(Box(1)).find("   Doc header"), std::string::npos);
  EXPECT_EQ(Box(2)->GetRow(), 62);
  EXPECT_EQ(Label(Box(2)), "Page   2");
  EXPECT_EQ(Box(2)->Format().column, 76);
  EXPECT_EQ(Box(3)->GetRow(), 63);
  EXPECT_EQ(Unit(Box(3)), std::string(71, '_'));
}

// The left column is 5 and the right one 76. A positive column n lands on 5 + n - 1, so 10 becomes
// 14, and a negative one counts back from the right, so -3 becomes 73. At 0 the three kinds
// differ: a text goes to the left column, a label to the right one, and a plain text stays at 0.
TEST_F(DokuListTest, ColumnsCountFromTheLeftColumn) {
  struct Case {
    const char* what;
    std::function<Kel_BOX*(Kel_DOKU&)> add;
    std::int16_t column;
    bool label;
  } cases[] = {
      {"text at 0", [](Kel_DOKU& d) { return d.AddTextAt("x", 0, 0); }, 5, false},
      {"text at 1", [](Kel_DOKU& d) { return d.AddTextAt("x", 1, 0); }, 5, false},
      {"text at 10", [](Kel_DOKU& d) { return d.AddTextAt("x", 10, 0); }, 14, false},
      {"text at -3", [](Kel_DOKU& d) { return d.AddTextAt("x", -3, 0); }, 73, false},
      {"label at 0", [](Kel_DOKU& d) { return d.AddLabelAt("x", 0, 0); }, 76, true},
      {"label at -2", [](Kel_DOKU& d) { return d.AddLabelAt("x", -2, 0); }, 74, true},
      {"plain at 3", [](Kel_DOKU& d) { return d.AddPlainText("x", 3); }, 7, false},
      {"plain at 0", [](Kel_DOKU& d) { return d.AddPlainText("x", 0); }, 0, false},
  };
  for (const Case& c : cases) {
    Kel_BOX* box = c.add(*m_doku);
    ASSERT_NE(box, nullptr) << c.what;
    EXPECT_EQ(box->Format().column, c.column) << c.what;
    EXPECT_EQ(box->Format().background, 15) << c.what;
    EXPECT_EQ(c.label ? Label(box) : Unit(box), "x") << c.what;
  }
}

TEST_F(DokuListTest, BoxKinds) {
  Kel_BOX* bar = m_doku->AddBar(9, 30);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Format().typeWord, Kel_BOX0::kShowGraphic);
  EXPECT_EQ(bar->Format().graphicKind, 4);
  EXPECT_EQ(bar->Format().valueWidth, 30);
  // The full width between the columns, 76 - 5 = 71, which the separator below fills as well.
  EXPECT_EQ(bar->Format().unitWidth, 71);
  EXPECT_EQ(bar->Format().background, 9);
  EXPECT_EQ(m_doku->Line(), 2);
  Kel_BOX* scaled = m_doku->AddScaledBar(0.5, 4);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->Format().graphicKind, 1);
  EXPECT_EQ(scaled->Format().column, 9);
  // The largest length, 76 - 4 - 5 - 1 = 66, times the share of 0.5 gives 33.
  EXPECT_DOUBLE_EQ(scaled->Format().min, (76 - 4 - 5 - 1) * 0.5);
  EXPECT_EQ(m_doku->Line(), 2);  // a scaled bar leaves the line
  m_doku->AddSeparator(-1, '=');
  EXPECT_EQ(Unit(Box(2)), std::string(71, '='));
  m_doku->SkipListLines(0);  // at least once
  // The scaled bar left the line at 2; the separator and the one skipped line bring it to 4.
  EXPECT_EQ(m_doku->Line(), 4);
}

// A null or empty value adds neither label nor value unless the last argument asks for it. The two
// boxes come together or not at all.
TEST_F(DokuListTest, LabelledValues) {
  struct Case {
    const char* value;
    bool always;
    bool added;
  } cases[] = {
      {"", false, false}, {nullptr, false, false}, {"", true, true}, {"7 kg", false, true}};
  for (const Case& c : cases) {
    m_doku->ClearList();
    EXPECT_EQ(m_doku->AddLabelledValue("DOKU.TSY", 80, c.value, 20, 1, 0, c.always), c.added);
    ASSERT_EQ(List().Count(), c.added ? 2 : 0);
    if (c.added) {
      EXPECT_EQ(Label(Box(0)), "Print");  // the record up to its first ';'
      // Column 20 counted from the left column is 5 + 20 - 1 = 24; the value follows in the next
      // one.
      EXPECT_EQ(Box(0)->Format().column, 24);
      EXPECT_EQ(Unit(Box(1)), c.value != nullptr ? c.value : "");
      EXPECT_EQ(Box(1)->Format().column, 25);
    }
  }
}

// The block takes four lines, from 1 to 5, and its title is a label at the right column, 76.
TEST_F(DokuListTest, HeaderBlockPutsTheTitleAtTheRightOfItsFirstLine) {
  EXPECT_TRUE(m_doku->AddHeaderBlock("List title"));
  EXPECT_EQ(m_doku->Line(), 5);
  ASSERT_EQ(List().Count(), 8);
  EXPECT_EQ(Label(Box(1)), "List title");
  EXPECT_EQ(Box(1)->Format().column, 76);
  EXPECT_EQ(Box(1)->Format().font, 7);
}

// A form of one field per row, rows 1..n.
void FillForm(Kel_MSK& form, int rows) {
  for (int r = 1; r <= rows; ++r) {
    std::string label = "R";
    label += std::to_string(r);
    form.AddTextBox(label.c_str(), 3, static_cast<std::int16_t>(r), 0, 0, 15);
  }
}

// The copy of form row r lands on row r + 1. The copy of R58 comes to row 59, past the page end,
// so four boxes go in before it and everything from there on moves down by 6.
TEST_F(DokuListTest, AFormDocumentIsPaginatedAndTheFormKept) {
  Kel_MSK form;
  FillForm(form, 70);
  EXPECT_TRUE(m_doku->LoadFormDocument(&form));
  // Copies start on row 2; rows up to 58 stay; row 59 gets the page mark and moves to 65.
  ASSERT_EQ(List().Count(), 74);
  EXPECT_EQ(Box(0)->GetRow(), 2);
  // The fields stood in column 3 of the form; the copy brings them to the left column.
  EXPECT_EQ(Box(0)->Format().column, 5);
  EXPECT_EQ(Box(56)->GetRow(), 58);
  EXPECT_TRUE(IsMark(Box(57)));
  EXPECT_EQ(Box(57)->GetRow(), 59);
  EXPECT_EQ(Unit(Box(57)), "==   1 ");
  EXPECT_EQ(Box(58)->GetRow(), 62);
  EXPECT_EQ(Box(59)->GetRow(), 62);
  EXPECT_EQ(Box(60)->GetRow(), 63);
  EXPECT_EQ(Unit(Box(61)), "R58");
  EXPECT_EQ(Box(61)->GetRow(), 65);
  // R70 was copied to row 71 and moved by the same 6 rows to 77.
  EXPECT_EQ(Box(73)->GetRow(), 71 + 6);
  EXPECT_EQ(m_doku->LastPage(), 2);
  // The form keeps its places.
  EXPECT_EQ(dynamic_cast<Kel_BOX*>(form.At(0))->GetRow(), 1);
  EXPECT_EQ(dynamic_cast<Kel_BOX*>(form.At(69))->GetRow(), 70);
}

// The field is bound to a string outside the list. The copy must hold the value of the moment it
// was made, because the caller may change the string before the list is printed.
TEST_F(DokuListTest, AFormCopyKeepsTheValuesItWasGiven) {
  Kel_MSK form;
  Kel_BLC_STR value("before");
  Kel_BOX* field = form.AppendBox();
  field->Format().typeWord = Kel_BOX0::kShowText;
  field->Format().column = 10;
  field->Format().row = 1;
  field->Format().valueWidth = 10;
  field->BindString(&value);
  ASSERT_TRUE(m_doku->GoToLine(3));
  m_doku->AppendForm(&form);
  EXPECT_EQ(m_doku->Line(), 5);  // just below the form's one row, which went to row 4
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(Box(0)->GetRow(), 4);
  EXPECT_EQ(Box(0)->Format().column, 5);
  // Changes the bound string after the copy; the list has to go on showing the old text.
  value.SetText("after");
  Kel_BLC_STR shown;
  ASSERT_TRUE(Box(0)->FormatValue(&shown));
  EXPECT_STREQ(shown.Text(), "before");
}

TEST_F(DokuListTest, PaginationStopsPastRow20000) {
  Kel_MSK form;
  for (int r : {1, 100, 20001, 20100}) {
    form.AddTextBox("x", 1, static_cast<std::int16_t>(r), 0, 0, 15);
  }
  // AppendForm leaves the rows unbroken; the page breaks come from PaginateList, which is why the
  // rows are read before and after it.
  m_doku->AppendForm(&form);
  const std::vector<int> before = Rows();
  m_doku->PaginateList();
  const std::vector<int> after = Rows();
  // Copies on rows 2, 101, 20002, 20101: row 101 breaks the page (mark, header and
  // underline from its row on) and moves to 107; the next box, moved to 20008, stops the
  // walk and the last stays where it was.
  EXPECT_EQ(before, (std::vector<int>{2, 101, 20002, 20101}));
  // The break at row 101 puts its boxes at 101, 104, 104 and 105 and moves the field by 6 to 107.
  // The third field moves by 6 as well, to 20008.
  EXPECT_EQ(after, (std::vector<int>{2, 101, 104, 104, 105, 107, 20008, 20101}));
}

// A box stores its row in 16 bits, so 32767 is the last row that can be used. Past it the add
// returns null instead of making a box with a wrapped row.
TEST_F(DokuListTest, RowsPastTheSixteenBitLimitAreRefusedWithAMessage) {
  RecordingMessageSink sink;
  struct Case {
    std::int32_t line;
    bool added;
  } cases[] = {{32766, true}, {32767, true}, {32768, false}, {70000, false}};
  for (const Case& c : cases) {
    // Also makes the message due again, since it is given once per document.
    m_doku->ClearList();
    sink.Reset(1);
    for (std::int32_t i = 1; i < c.line; ++i) {
      m_doku->AdvanceListLine();
    }
    Kel_BOX* box = m_doku->AddText("row", 1);
    EXPECT_EQ(box != nullptr, c.added) << c.line;
    if (box != nullptr) {
      EXPECT_EQ(box->GetRow(), c.line);
    }
    EXPECT_EQ(sink.Records().size(), c.added ? 0u : 1u) << c.line;
    // Told once per document, not once per row.
    m_doku->AddText("row", 1);
    EXPECT_EQ(sink.Records().size(), c.added ? 0u : 1u) << c.line;
  }
  EXPECT_EQ(sink.messages.empty() ? std::string() : sink.messages[0].file, "DOKU.TSY");
}

// Adds far more lines than there are rows. Each page takes 61 rows, so the limit is reached after
// about 537 pages, and the calls after that must add nothing.
TEST_F(DokuListTest, ALongDocumentStopsAtTheRowLimitInsteadOfWrapping) {
  RecordingMessageSink sink;
  // About 540 pages of one line each.
  int added = 0;
  for (int i = 0; i < 40000; ++i) {
    if (m_doku->AddLineAt("line", 1) && List().Count() > added) {
      added = List().Count();
    }
  }
  for (std::int32_t i = 0; i < List().Count(); ++i) {
    // A row that had run over 16 bits would show up as a negative number.
    ASSERT_GT(Box(i)->GetRow(), 0) << i;
  }
  EXPECT_EQ(sink.Records().size(), 1u);
}

TEST_F(DokuListTest, AddLineShowsAndLeavesTheResolvedText) {
  Kel_BLC_STR text("plain text");
  EXPECT_TRUE(m_doku->AddLine(&text));
  EXPECT_EQ(Unit(Box(0)), "plain text");
  // The width follows the text: "plain text" has 10 characters.
  EXPECT_EQ(Box(0)->Format().unitWidth, 10);
  EXPECT_EQ(m_doku->Line(), 2);
}

TEST_F(DokuListTest, PrintedListEndsEachPageAtItsMark) {
  m_doku->HeaderText().SetText("List report");
  for (int i = 1; i <= 130; ++i) {
    m_doku->AddLineAt(("ENTRY" + std::to_string(i)).c_str(), 1);
  }
  ASSERT_EQ(m_doku->LastPage(), 3);
  ASSERT_TRUE(m_doku->BeginPrint(1));
  // The list was broken into pages as it was filled; printing starts a new sheet at each mark.
  m_doku->PrintList();
  m_doku->EndPrint();
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 3u);
  // Page 1 holds entries 1..58, page 2 from 59 on, each later page under its header.
  EXPECT_NE(pages[0].find("ENTRY58\n"), std::string::npos);
  EXPECT_EQ(pages[0].find("ENTRY59"), std::string::npos);
  EXPECT_NE(pages[1].find("ENTRY59"), std::string::npos);
  // The line end in the search text matters: page 2 does hold ENTRY100 to ENTRY113, which begin
  // with the same characters.
  EXPECT_EQ(pages[1].find("ENTRY1\n"), std::string::npos);
  for (int p = 2; p <= 3; ++p) {
    const std::string& page = pages[p - 1];
    const std::size_t header = page.find("List report");
    ASSERT_NE(header, std::string::npos) << p;
    // The header must come before the first entry of its page in the text read back.
    EXPECT_LT(header, page.find("ENTRY")) << p;
    EXPECT_NE(page.find("Page   " + std::to_string(p)), std::string::npos) << p;
    EXPECT_EQ(page.find("=="), std::string::npos) << p;  // marks are not printed
  }
}

}  // namespace
