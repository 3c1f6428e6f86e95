// Editable list: state of a new list, the current element, the edit menu and row operations,
// the row limit, the index field, and the edit loops and choose dialogs driven by key
// sequences through a scripted windows layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_Codes.h"
#include "base/block_bytes.h"
#include "base/recording_message_sink.h"
#include "model/Kel_BOX.h"
#include "model/Kel_ELO.h"
#include "model/Kel_ER.h"
#include "model/Kel_LDBO.h"
#include "model/Kel_MSK.h"
#include "model/install_cfg.h"
#include "model/list_ui_fake.h"

namespace {

// A list database of entries "E1", "E2", ... numbered 1, 2, ...; the index selected.
void Fill(Kel_LDBO& list, int n, std::int32_t selected = 0) {
  // Clearing first lets a list be filled again. Rows added to a cleared list leave it without a
  // selection, which is why the call ends with Select.
  list.Clear();
  for (int i = 1; i <= n; ++i) {
    auto* e = static_cast<Kel_LDBE*>(list.AppendNew());
    e->Name().SetText(("E" + std::to_string(i)).c_str());
  }
  list.Select(selected);
}

// The row numbers in list order, such as "1 4 2 3", so one comparison shows both which rows exist
// and where they stand. It reads through Peek, which leaves the selection alone; an empty list
// gives an empty string.
std::string Numbers(Kel_ELO& list) {
  std::string s;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    s += (i > 0 ? " " : "") + std::to_string(list.Peek(i)->GetNumber());
  }
  return s;
}

// Every entry is closed by a bar, the last one too, so the expected logs end with one.
std::string Log(const FakeListUI& ui) {
  std::string s;
  for (const std::string& line : ui.log) {
    s += line + "|";
  }
  return s;
}

TEST(EditableList, NewListState) {
  Kel_ELO list;
  EXPECT_EQ(list.ListFocus(), 1);
  EXPECT_EQ(list.DetailFocus(), 1);
  EXPECT_EQ(list.View(), 0);
  EXPECT_EQ(list.ListFormNumber(), 0);
  EXPECT_EQ(list.DetailFormNumber(), 0);
  EXPECT_EQ(list.ListKeyMask(), 0);
  EXPECT_FALSE(list.AltForm());
  // The list adds the given ending to its own file stem; the same name appears in the page entries
  // of the logs further down.
  EXPECT_EQ(list.FormFilePath(".TXF"), "PZeEL.TXF");
  EXPECT_EQ(list.PrintLines(), 5);
}

// A table that re-resolves by field id hears of every committed field through the base.
TEST(EditableList, FieldRefReachesTablesByFieldId) {
  // Declaring one FieldRef hides the inherited overloads of that name, so the using line is needed
  // for the calls with a field pointer to compile. The base overload then passes the field's id on
  // to the override.
  struct IdList : Kel_ELO {
    using Kel_ELO::FieldRef;
    void FieldRef(std::int16_t fieldId) override { ids.push_back(fieldId); }
    std::vector<std::int16_t> ids;
  } list;
  Kel_BOX field;
  field.SetFieldId(61);
  EXPECT_FALSE(list.FieldRef(&field));
  // A null field is accepted and reports no id, so the list of ids below holds just the 61.
  EXPECT_FALSE(list.FieldRef(static_cast<Kel_BOX0*>(nullptr)));
  EXPECT_EQ(list.ids, std::vector<std::int16_t>{61});
}

TEST(EditableList, EnsureCurrent) {
  struct Case {
    int count;
    std::int32_t selected;
    int countAfter;
    std::int32_t selectedAfter;
  };
  // An empty list gets a first element. Three rows without a selection end up with the row at
  // index 1 as the current one, not the first, and a valid selection stays.
  const Case cases[] = {{0, 0, 1, 0}, {3, -1, 3, 1}, {1, 0, 1, 0}, {3, 2, 3, 2}};
  for (const Case& c : cases) {
    Kel_LDBO list;
    // Rows added to a cleared list leave it without a selection (-1).
    for (int i = 0; i < c.count; ++i) {
      list.AppendOne();
    }
    if (c.selected >= 0) {
      list.Select(c.selected);
    }
    // The qualified name calls the base class version directly, whatever the derived list does.
    ASSERT_TRUE(list.Kel_ELO::EnsureCurrent());
    EXPECT_EQ(list.Count(), c.countAfter) << c.count;
    EXPECT_EQ(list.SelectedIndex(), c.selectedAfter) << c.count << " " << c.selected;
  }
}

TEST(EditableList, MenuCommands) {
  struct Case {
    std::int16_t command;
    std::int32_t selected;
    std::int16_t status;
    const char* numbers;
    std::int32_t selectedAfter;
  };
  // A new row goes behind the current one, takes the next number after the highest and becomes
  // current: duplicating row 1 of "1 2 3" gives "1 4 2 3" with index 1. Append goes to the end
  // wherever the selection was. After a cut in the middle the same index holds the following row.
  const Case cases[] = {
      {99, 0, ST_NOT_HANDLED, "1 2 3", 0},
      {107, 0, ST_NOT_HANDLED, "1 2 3", 0},
      {Kel_ELO::kMenuDuplicateOwn, 0, ST_OK, "1 4 2 3", 1},
      {Kel_ELO::kMenuPaste, 0, ST_OK, "1 4 2 3", 1},  // empty clipboard: a new element
      {Kel_ELO::kMenuCut, 1, ST_OK, "1 3", 1},
      {Kel_ELO::kMenuDuplicate, 2, ST_OK, "1 2 3 4", 3},
      {Kel_ELO::kMenuDelete, 2, ST_OK, "1 2", 2},
      {Kel_ELO::kMenuCopy, 1, ST_OK, "1 2 3", 1},
      {Kel_ELO::kMenuAppend, 0, ST_OK, "1 2 3 4", 3},
  };
  for (const Case& c : cases) {
    Kel_LDBO list;
    Fill(list, 3, c.selected);
    EXPECT_EQ(list.DoMenuCommand(c.command), c.status) << c.command;
    EXPECT_EQ(Numbers(list), c.numbers) << c.command;
    EXPECT_EQ(list.SelectedIndex(), c.selectedAfter) << c.command;
  }
}

// The cut leaves "2 3"; with row 3 current the paste goes behind it. The row keeps its old number
// 1 and its name, unlike a duplicate, which gets a new number.
TEST(EditableList, CutThenPasteBringsTheRowBackAfterTheCurrentOne) {
  Kel_LDBO list;
  Fill(list, 3, 0);
  ASSERT_TRUE(list.CutRow());
  list.Select(1);
  ASSERT_TRUE(list.PasteRow());
  EXPECT_EQ(Numbers(list), "2 3 1");
  EXPECT_EQ(static_cast<Kel_LDBE*>(list.Selected())->Name().Text(), std::string("E1"));
}

TEST(EditableList, AppendNumberedTakesTheNextNumberInEveryMode) {
  // The new row gets 7 + 1 = 8 in both modes, so numbering here does not depend on the mode the
  // list is set to.
  for (std::int16_t mode : {Kel_OLLI::kNumberKeep, Kel_OLLI::kNumberNext}) {
    Kel_ELO list;
    list.SetNumberingMode(mode);
    list.AppendOne();
    list.Peek(0)->SetNumber(7);
    ASSERT_TRUE(list.AppendNumbered()) << mode;
    EXPECT_EQ(Numbers(list), "7 8") << mode;
    EXPECT_EQ(list.SelectedIndex(), 1) << mode;
    EXPECT_EQ(list.HighestNumber(), 8) << mode;
  }
}

TEST(EditableList, MoveAndFindByNumber) {
  struct Case {
    const char* what;
    std::int32_t selected;
    int direction;  // 0: select number `number` instead
    std::int32_t number;
    bool result;
    const char* numbers;
    std::int32_t selectedAfter;
  };
  // A move swaps neighbours and the selection goes along with the moved row. At either end, or
  // when the number is not found, the result is false and both order and selection stay as they
  // were.
  const Case cases[] = {
      {"down", 0, 1, 0, true, "2 1 3", 1},
      {"up", 2, -1, 0, true, "1 3 2", 1},
      {"up at the top", 0, -1, 0, false, "1 2 3", 0},
      {"down at the bottom", 2, 1, 0, false, "1 2 3", 2},
      {"find 3", 0, 0, 3, true, "1 2 3", 2},
      {"find a number no row has", 1, 0, 9, false, "1 2 3", 1},
  };
  for (const Case& c : cases) {
    Kel_LDBO list;
    Fill(list, 3, c.selected);
    const bool result =
        c.direction != 0 ? list.MoveRow(c.direction) : list.SelectRowNumber(c.number);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(Numbers(list), c.numbers) << c.what;
    EXPECT_EQ(list.SelectedIndex(), c.selectedAfter) << c.what;
    // The selection exists twice, as an index in the list and as a flag on the element. Code that
    // moves the index must move the flag too, or two rows would count as selected.
    EXPECT_EQ(list.CountWithFlag(4), 1) << c.what << ": one row carries the selected flag";
    EXPECT_TRUE(list.Selected()->IsSelected()) << c.what;
  }
}

TEST(EditableList, NoRowBeyondTheLimit) {
  RecordingMessageSink sink;
  Kel_LDBO list;
  // The list is filled exactly to its limit, so any of the operations below would add one row too
  // many.
  Fill(list, Kel_ELO::kMaxRows, 5);
  using Op = bool (*)(Kel_ELO&);
  // The lambdas capture nothing and so convert to plain function pointers, which lets one loop put
  // the same checks on all five operations.
  const Op ops[] = {
      [](Kel_ELO& l) { return l.InsertRow(); },      [](Kel_ELO& l) { return l.DuplicateRow(); },
      [](Kel_ELO& l) { return l.PasteRow(); },       [](Kel_ELO& l) { return l.AppendNumbered(); },
      [](Kel_ELO& l) { return l.AppendRowAtEnd(); },
  };
  for (Op op : ops) {
    // The messages of the operation before are dropped, because exactly one is expected from each
    // refused call.
    sink.Reset(7);
    EXPECT_FALSE(op(list));
    EXPECT_EQ(list.Count(), Kel_ELO::kMaxRows);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].record, Kel_ELO::kMsgTableFull);
  }
  // One row less, and the same operations work again.
  list.Select(0);
  ASSERT_TRUE(list.DeleteRow());
  sink.Reset(7);
  EXPECT_TRUE(list.InsertRow());
  EXPECT_TRUE(sink.messages.empty());
}

TEST(EditableList, IndexFieldMovesTheCurrentElementThroughSelect) {
  Kel_LDBO list;
  Fill(list, 4, 1);
  Kel_MSK form;
  Kel_BOX* index = form.AppendBox();
  index->SetFieldId(Kel_ELO::kFieldIndex);
  list.ShowInMask(&form);
  std::int32_t shown = -1;
  ASSERT_TRUE(index->GetInt(shown));
  EXPECT_EQ(shown, 1);
  struct Case {
    std::int32_t typed;
    std::int32_t selected;
  };
  // The cases run one after the other on the same list, so their order matters: 50 is out of range
  // and keeps the 3 chosen just before, while a negative index goes to the first row.
  for (const Case& c : {Case{3, 3}, Case{50, 3}, Case{-4, 0}, Case{2, 2}}) {
    index->SetInt(c.typed);
    // The typed index takes effect at this call, which also writes the index really reached back
    // into the field: after 50 it shows 3 again.
    list.ShowInMask(&form);
    EXPECT_EQ(list.SelectedIndex(), c.selected) << c.typed;
    EXPECT_EQ(list.CountWithFlag(4), 1) << c.typed;
    ASSERT_TRUE(index->GetInt(shown));
    EXPECT_EQ(shown, c.selected) << c.typed;
  }
}

TEST(EditableList, BindingTheCurrentElement) {
  Kel_LDBO list;
  Fill(list, 3, 2);
  Kel_MSK form;
  Kel_BOX* name = form.AppendBox();
  name->SetFieldId(Kel_LDBE::kFieldName);
  list.ShowInMask(&form);
  // The field is bound to the element's own name block, so the binding has to follow whenever the
  // current element changes.
  EXPECT_EQ(name->Bound(), &static_cast<Kel_LDBE*>(list.Peek(2))->Name());
  // An empty list leaves the form unbound.
  list.Clear();
  list.ShowInMask(&form);
  EXPECT_FALSE(name->IsBound());
}

// Masks and titles from the list's mask file on the demo installation; a list whose mask file
// is not installed leaves form and text as they were.
TEST(EditableList, MasksAndTitlesOfTheMaskFile) {
  // The masks come from files of the installation, so the test stops here if it cannot be started.
  ASSERT_TRUE(StartOnInstallation(1));
  struct Case {
    const char* what;
    bool (*load)(Kel_ELO&, Kel_MSK&);
    bool loaded;
    std::int32_t fields;
  };
  const Case cases[] = {
      {"list mask", [](Kel_ELO& l, Kel_MSK& f) { return l.LoadListMask(&f, 0); }, true, 3},
      {"detail mask", [](Kel_ELO& l, Kel_MSK& f) { return l.LoadDetailMask(&f, 12); }, true, 4},
      {"detail mask by the list's number",
       [](Kel_ELO& l, Kel_MSK& f) { return l.LoadDetailMaskDefault(&f); }, true, 4},
  };
  for (const Case& c : cases) {
    Kel_LDBO list;
    Kel_MSK form;
    EXPECT_EQ(c.load(list, form), c.loaded) << c.what;
    EXPECT_EQ(form.Count(), c.fields) << c.what;
  }
  Kel_LDBO list;
  Kel_BLC_STR text;
  ASSERT_TRUE(list.LoadListTitle(&text));
  // The text is built with its explicit length and does not rely on a terminating zero.
  EXPECT_EQ(std::string(text.Text(), static_cast<std::size_t>(text.Length())), "Entries");
  ASSERT_TRUE(list.LoadHeaderTitle(&text));
  EXPECT_EQ(std::string(text.Text(), 3), "No.");

  // The base list's own mask file.
  Kel_ELO base;
  Kel_MSK masks[2];
  EXPECT_TRUE(base.LoadListMask(&masks[0], 0));
  EXPECT_TRUE(base.LoadDetailMask(&masks[1], 0));
  EXPECT_EQ(masks[0].Count(), 2);
  EXPECT_EQ(masks[1].Count(), 2);
  ASSERT_TRUE(base.LoadListTitle(&text));
  EXPECT_EQ(std::string(text.Text(), static_cast<std::size_t>(text.Length())), "List elements");

  // This list differs from the base only in naming a mask file that does not exist, so every load
  // has to fail.
  struct Uninstalled : Kel_ELO {
    bool MaskFile(Kel_FILE* file) override { return LocateMaskFile(file, "NOSUCH.TSY"); }
  } missing;
  Kel_MSK form;
  // The form gets one field beforehand, to show that a failed load does not clear it first.
  form.AppendBox();
  Kel_BLC_STR kept("kept");
  EXPECT_FALSE(missing.LoadListMask(&form, 0));
  EXPECT_EQ(form.Count(), 1);
  EXPECT_FALSE(missing.LoadTitle(10, &kept));
  EXPECT_EQ(std::string(kept.Text(), 4), "kept");
}

// ---- edit loops

struct LoopCase {
  const char* what;
  int rows;
  std::int32_t selected;
  // The key codes and menu entries in the order the loop receives them; the last one normally ends
  // the edit.
  std::vector<std::int16_t> codes;
  // The code that ended the edit, or 14 when no page could be shown.
  std::int16_t result;
  const char* numbers;
  std::int32_t selectedAfter;
  const char* log;  // pages shown, in order; nullptr: not compared
};

// Runs one modal edit on a fresh list: fill, script the codes, edit, then compare result, rows,
// selection and pages. The caller makes the fake windows layer, so it can take pages or panes away
// before the edit starts.
void RunModal(const LoopCase& c, std::int16_t mode, FakeListUI& ui) {
  Kel_LDBO list;
  Fill(list, c.rows, c.selected);
  for (std::int16_t code : c.codes) {
    ui.Script({code});
  }
  EXPECT_EQ(list.Edit(mode, 0, 0), c.result) << c.what;
  EXPECT_EQ(Numbers(list), c.numbers) << c.what;
  EXPECT_EQ(list.SelectedIndex(), c.selectedAfter) << c.what;
  if (c.log != nullptr) {
    EXPECT_EQ(Log(ui), c.log) << c.what;
  }
}

TEST(EditLoops, ModalListView) {
  // In the first case F8 goes from page 10 to page 50 and back, which makes three pages in the
  // log. In the 12-row case a page is eight rows: index 0 goes down to 1, by pages to 9 and then
  // to 11 at the end, back up to 3, and up once more to 2. The code 104 after F7 is taken by the
  // menu and not by the list.
  const LoopCase cases[] = {
      {"F8 to the detail page, F8 back, F10 ends",
       1,
       0,
       {8, 8, 10},
       10,
       "1",
       0,
       "pane line|page PZeEL.TXF 10|end page|pane detail|page PZeEL.TXF 50|end page|"
       "pane line|page PZeEL.TXF 10|end page|"},
      {"F11 switches to the detail view",
       2,
       0,
       {11, 2},
       2,
       "1 2",
       0,
       "pane line|page PZeEL.TXF 10|end page|pane detail|page PZeEL.TXF 50|end page|"},
      {"Esc and 121 run the list page again",
       2,
       0,
       {27, 121, 59},
       59,
       "1 2",
       0,
       "pane line|page PZeEL.TXF 10|end page|pane line|page PZeEL.TXF 10|end page|"
       "pane line|page PZeEL.TXF 10|end page|"},
      {"down, page down and page up stop at the ends",
       12,
       0,
       {40, 34, 34, 33, 38, 10},
       10,
       "1 2 3 4 5 6 7 8 9 10 11 12",
       2,
       nullptr},
      {"F5 duplicates the current row", 3, 0, {5, 10}, 10, "1 4 2 3", 1, nullptr},
      {"F7 opens the edit menu, entry 104 deletes",
       3,
       1,
       {7, 104, 10},
       10,
       "1 3",
       1,
       "pane line|page PZeEL.TXF 10|menu PZ.TXF 65 at 30,3|end page|"},
      {"F4 unlabelled does not sort", 3, 0, {4, 10}, 10, "1 2 3", 0, nullptr},
      {"Enter keeps the list view", 2, 1, {13, 13, 2}, 2, "1 2", 1, nullptr},
      {"an empty list gets one element", 0, 0, {10}, 10, "1", 0, nullptr},
  };
  for (const LoopCase& c : cases) {
    // Each case has its own fake, so neither its log nor leftover codes reach the next one.
    FakeListUI ui;
    RunModal(c, 1, ui);
  }
}

TEST(EditLoops, ModalDetailView) {
  // Enter on the last row adds a row and moves to it, so that row is the last one again: two
  // Enters turn three rows into five with index 4 current. The list view in the test above does
  // not append on Enter.
  const LoopCase cases[] = {
      {"Enter on the last row appends, each time", 3, 2, {13, 13, 10}, 10, "1 2 3 4 5", 4, nullptr},
      {"Enter before the last row steps on", 3, 0, {13, 10}, 10, "1 2 3", 1, nullptr},
      {"F7 shows page 300, F7 again the normal page",
       2,
       0,
       {7, 7, 10},
       10,
       "1 2",
       0,
       "pane detail|page PZeEL.TXF 50|end page|page PZeEL.TXF 300|end page|"
       "page PZeEL.TXF 50|end page|"},
      {"page down moves eight rows", 10, 0, {34, 10}, 10, "1 2 3 4 5 6 7 8 9 10", 8, nullptr},
      {"F8 back to the list page",
       1,
       0,
       {8, 9},
       9,
       "1",
       0,
       "pane detail|page PZeEL.TXF 50|end page|pane line|page PZeEL.TXF 10|end page|"},
  };
  for (const LoopCase& c : cases) {
    FakeListUI ui;
    RunModal(c, 2, ui);
  }
}

TEST(EditLoops, PagesThatCannotBeBuilt) {
  {
    FakeListUI ui;
    // The page is asked for but never opened, so the log has no "end page" and no code is needed:
    // the loop ends before it waits for one.
    ui.missingPages = {10};
    RunModal({"no list page ends the edit with 14",
              2,
              0,
              {},
              14,
              "1 2",
              0,
              "pane line|page PZeEL.TXF 10|"},
             1, ui);
  }
  {
    FakeListUI ui;
    // The detail view falls back to the list page, and the scripted 10 then ends the edit from
    // there.
    ui.missingPages = {50};
    RunModal({"no detail page goes back to the list",
              2,
              0,
              {10},
              10,
              "1 2",
              0,
              "pane detail|page PZeEL.TXF 50|pane line|page PZeEL.TXF 10|end page|"},
             2, ui);
  }
  {
    FakeListUI ui;
    // After the failed page 300 the pane is built anew before page 50 returns; in the normal F7
    // case the pane stays and only the page changes.
    ui.missingPages = {300};
    RunModal({"no page 300: the normal page comes back",
              1,
              0,
              {7, 10},
              10,
              "1",
              0,
              "pane detail|page PZeEL.TXF 50|end page|page PZeEL.TXF 300|"
              "pane detail|page PZeEL.TXF 50|end page|"},
             2, ui);
  }
  {
    FakeListUI ui;
    // Without a pane nothing is logged at all, and the result is the same 14 as for a missing list
    // page.
    ui.noPanes = true;
    RunModal({"no pane at all", 1, 0, {}, 14, "1", 0, ""}, 1, ui);
  }
}

TEST(EditLoops, SortOnlyWhenTheKeyIsLabelled) {
  for (bool labelled : {false, true}) {
    FakeListUI ui;
    if (labelled) {
      ui.labelled = {4};
    }
    Kel_LDBO list;
    Fill(list, 3, 0);
    // The higher sort key sends row 1 to the end, so a sort shows as "2 3 1". With equal order
    // before and after, the test could not tell the two cases apart.
    list.Peek(0)->SetSortKey(9);
    ui.Script({4, 10});
    list.EditDefault(1);
    EXPECT_EQ(Numbers(list), labelled ? "2 3 1" : "1 2 3") << labelled;
  }
}

TEST(EditLoops, RightClickTogglesTheKeyMaskUntilThePageIsBuiltAgain) {
  FakeListUI ui;
  Kel_LDBO list;
  Fill(list, 2, 0);
  ui.selectField = 2;  // the name field, which has no pop-up of its own
  ui.Script({20});
  ui.Script({10});
  list.EditDefault(1);
  EXPECT_EQ(list.ListKeyMask(), 0xF8);
  EXPECT_EQ(ui.keyMask, 0xF8);
  // The mask stands at 0xF8 from the edit before. Building the page sets it back to 0, so two
  // clicks end at 0 again; without that they would end at 0xF8.
  ui.Script({20, 20, 10});
  list.EditDefault(1);
  EXPECT_EQ(list.ListKeyMask(), 0);
  EXPECT_EQ(ui.keyMask, 0);
}

TEST(EditLoops, ViewAndFocusStayForTheNextEdit) {
  FakeListUI ui;
  Kel_LDBO list;
  Fill(list, 2, 0);
  ui.selectField = 2;
  ui.Script({8, 10});
  EXPECT_EQ(list.EditDefault(1), 10);
  // The view is stored as 1 for the detail view, while an edit asks for it with mode 2.
  EXPECT_EQ(list.View(), 1);
  // The log is emptied so that it holds just the pages of the second edit.
  ui.log.clear();
  ui.Script({10});
  // Mode 0 asks for no view of its own and takes the one left by the last edit.
  list.EditDefault(0);
  EXPECT_EQ(Log(ui), "pane detail|page PZeEL.TXF 50|end page|");
}

TEST(EditLoops, InFrame) {
  // The first case step by step: F5 gives "1 4 2 3" with 4 current, F6 takes 4 out and leaves row
  // 2 current, and F7 puts 4 back behind it, "1 2 4 3" with index 2. In the second, F8 changes to
  // the detail frame, where two Enters add rows 3 and 4.
  const LoopCase cases[] = {
      // The cut row comes back under its own number.
      {"F5 duplicates, F6 cuts, F7 pastes", 3, 0, {5, 6, 7, 10}, 10, "1 2 4 3", 2, nullptr},
      {"F8 runs the detail view; Enter on the last row appends and stays",
       2,
       1,
       {8, 13, 13, 10},
       10,
       "1 2 3 4",
       3,
       "pane line|frame PZ.TSY 5|pane detail|frame PZ.TSY 3|end frame page|"},
      {"Esc ends the edit", 2, 0, {27}, 27, "1 2", 0, nullptr},
      {"a cut of the only row leaves an empty list", 1, 0, {6, 10}, 10, "", 0, nullptr},
  };
  for (const LoopCase& c : cases) {
    FakeListUI ui;
    Kel_LDBO list;
    Fill(list, c.rows, c.selected);
    for (std::int16_t code : c.codes) {
      ui.Script({code});
    }
    EXPECT_EQ(list.EditInFrameWith(0, 1, 0), c.result) << c.what;
    EXPECT_EQ(Numbers(list), c.numbers) << c.what;
    // After the only row is cut there is no current row to compare; unlike the start of an edit,
    // the cut does not put a new element in.
    if (list.Count() > 0) {
      EXPECT_EQ(list.SelectedIndex(), c.selectedAfter) << c.what;
    }
    if (c.log != nullptr) {
      EXPECT_EQ(Log(ui), c.log) << c.what;
    }
  }
}

TEST(EditLoops, InFrameEveryFourCodeSorts) {
  // All four codes sort here although no key is labelled, unlike F4 in the modal list view.
  for (std::int16_t code :
       {std::int16_t{4}, std::int16_t{54}, std::int16_t{84}, std::int16_t{115}}) {
    FakeListUI ui;
    Kel_LDBO list;
    Fill(list, 3, 0);
    for (std::int32_t i = 0; i < 3; ++i) {
      // The keys 3, 2, 1 run against the row order, so a sort has to reverse the list.
      list.Peek(i)->SetSortKey(3 - i);
    }
    ui.Script({code, 2});
    EXPECT_EQ(list.EditInFrameWith(0, 1, 0), 2) << code;
    EXPECT_EQ(Numbers(list), "3 2 1") << code;
  }
}

// A list that cannot make an element is never shown.
TEST(EditLoops, AnEmptyListWithoutElementsShowsNothing) {
  // With NewElement giving nothing, the empty list cannot get its first row, so the edit returns 0
  // before it asks for a pane.
  struct NoElements : Kel_ELO {
    Kel_ELLI* NewElement() override { return nullptr; }
  } list;
  FakeListUI ui;
  EXPECT_EQ(list.EditDefault(1), 0);
  EXPECT_TRUE(ui.log.empty());
}

TEST(EditLoops, InFrameWithoutAFrameEndsAtOnce) {
  Kel_LDBO list;
  Fill(list, 2, 0);
  // No fake exists in this test, so there is no windows layer to give a frame; the edit returns
  // the exit key and leaves the rows alone.
  EXPECT_EQ(list.EditInFrameWith(0, 1, 0), KEY_EXIT);
  EXPECT_EQ(Numbers(list), "1 2");
}

TEST(EditLoops, KeyMaskOfTheInFramePane) {
  FakeListUI ui;
  Kel_LDBO list;
  Fill(list, 1);
  // The last argument is the key mask handed to the pane. No code is scripted, because the mask is
  // all that is compared.
  list.EditInFrameWith(0, 1, 255);
  EXPECT_EQ(ui.paneKeyMask, 255);
}

// ---- choose dialogs and pop-ups

TEST(ChooseDialogs, InSubWindow) {
  struct Case {
    const char* what;
    std::int32_t start;
    std::vector<std::int16_t> codes;
    bool result;
    std::int32_t number;
    const char* numbers;
  };
  // The list starts with index 1 current, so number 0 means row 2. F2, Enter and a double click
  // accept the current row, F5 accepts a newly appended one, and F6 accepts with number 0. F10
  // leaves the caller's number as it was. In the last case the row goes 1, 2, 3 and back to 2.
  const Case cases[] = {
      {"number 0 starts on the current element", 0, {2}, true, 2, "1 2 3"},
      {"a known number starts there", 3, {13}, true, 3, "1 2 3"},
      {"an unknown number starts on the first", 9, {22}, true, 1, "1 2 3"},
      {"F5 appends and accepts", 0, {5}, true, 4, "1 2 3 4"},
      {"F6 accepts no element", 2, {6}, true, 0, "1 2 3"},
      {"F10 cancels", 3, {10}, false, 3, "1 2 3"},
      {"F3 and a right click ask for help and stay", 1, {3, 20, 10}, false, 1, "1 2 3"},
      {"up and down move, then Enter", 1, {40, 40, 38, 13}, true, 2, "1 2 3"},
  };
  for (const Case& c : cases) {
    FakeListUI ui;
    ui.labelled = {2, 3};
    Kel_LDBO list;
    Fill(list, 3, 1);
    for (std::int16_t code : c.codes) {
      ui.Script({code});
    }
    Kel_BOX field;
    std::int32_t number = c.start;
    EXPECT_EQ(list.ChooseInSubWindow(number, &field, nullptr), c.result) << c.what;
    EXPECT_EQ(number, c.number) << c.what;
    EXPECT_EQ(Numbers(list), c.numbers) << c.what;
    // Whatever way the dialog ends, the list must keep a current row.
    EXPECT_GE(list.SelectedIndex(), 0) << c.what;
  }
}

TEST(ChooseDialogs, NothingShownMeansFalse) {
  Kel_LDBO list;
  Fill(list, 2, 1);
  std::int32_t number = 2;
  Kel_BOX field;
  EXPECT_FALSE(list.ChooseInSubWindow(number, nullptr, nullptr)) << "no field";
  EXPECT_FALSE(list.ChooseInSubWindow(number, &field, nullptr)) << "no windows layer";
  // The fake is made only now, because the call above needs to run without a windows layer. From
  // here on the layer exists but refuses the sub-window.
  FakeListUI ui;
  ui.noSubWindow = true;
  EXPECT_FALSE(list.ChooseInSubWindow(number, &field, nullptr)) << "no sub-window";
  // None of the three failures may touch the caller's number.
  EXPECT_EQ(number, 2);
}

TEST(ChooseDialogs, InFrame) {
  FakeListUI ui;
  Kel_LDBO list;
  Fill(list, 3, 0);
  // The dialog starts on row 2; 19 does not move it, 40 goes down to row 3 and F2 accepts that
  // row. The log shows the frame once for each of the three codes.
  ui.Script({19, 40, 2});
  std::int32_t number = 2;
  EXPECT_TRUE(list.ChooseInFrame(number));
  EXPECT_EQ(number, 3);
  EXPECT_EQ(Log(ui), "pane choose|frame PZ.TSY 7|frame PZ.TSY 7|frame PZ.TSY 7|");
}

TEST(ChooseDialogs, DetailNumberFieldChoosesOrRestoresTheSelection) {
  struct Case {
    std::int16_t accept;
    std::int32_t selectedAfter;
  };
  for (const Case& c : {Case{13, 2}, Case{10, 0}}) {
    FakeListUI ui;
    Kel_LDBO list;
    Fill(list, 3, 0);
    ui.selectField = 1;  // the number field
    // The right click on the number field opens the choose dialog on the list being edited, and
    // two steps down reach index 2. Enter keeps that row as the current one; F10 brings back index
    // 0. The last 10 ends the edit itself.
    ui.Script({20, 40, 40, c.accept, 10});
    list.EditDefault(2);
    EXPECT_EQ(list.SelectedIndex(), c.selectedAfter) << c.accept;
    EXPECT_NE(Log(ui).find("sub PZeEL.TXF 30"), std::string::npos);
  }
}

TEST(ChooseDialogs, FieldForms) {
  struct Case {
    std::int32_t field;  // fake form index: 0 index field, 1 number, 2 name
    std::int16_t code;
    std::int16_t status;
    const char* log;
  };
  // Which codes open a form depends on the field: 20 works on the index field but is not handled
  // on the number field, where 22 is needed.
  const Case cases[] = {
      {1, 22, ST_OK, "pane form|popup PZ.TXF 130/131/132 at 3,2|end sub|"},
      {1, 20, ST_NOT_HANDLED, ""},
      {0, 20, ST_OK, "pane form|popup PZ.TXF 85/86/87 at 3,2|end sub|"},
      {2, 22, ST_OK, "pane form|popup PZ.TXF 160/161/162 at 3,2|end sub|"},
      {2, 5, ST_NOT_HANDLED, ""},
  };
  for (const Case& c : cases) {
    FakeListUI ui;
    ui.selectField = c.field;
    Kel_LDBO list;
    Fill(list, 2);
    Kel_MSK form;
    Kel_WP_CL* pane = ui.MakePane(&list, Kel_ELO_PANE::kDetail, &form);
    // Opening the page fills the form and selects the field; its log entries are removed next, so
    // that those of the field form remain.
    ASSERT_TRUE(ui.OpenFormPage(pane, "X.TXF", 50));
    ui.log.clear();
    std::int16_t code = c.code;
    EXPECT_EQ(list.OpenFieldForm(code, pane), c.status) << c.field << " " << c.code;
    EXPECT_EQ(Log(ui), c.log) << c.field << " " << c.code;
  }
}

TEST(ChooseDialogs, FieldFormWithoutASelectedField) {
  FakeListUI ui;
  Kel_LDBO list;
  // A pane whose form has no fields has none selected, and the call must answer "not handled" just
  // as it does without a pane.
  Kel_MSK empty;
  Kel_WP_CL* pane = ui.MakePane(&list, Kel_ELO_PANE::kDetail, &empty);
  std::int16_t code = 22;
  EXPECT_EQ(list.OpenFieldForm(code, pane), ST_NOT_HANDLED);
  EXPECT_EQ(list.OpenFieldForm(code, nullptr), ST_NOT_HANDLED);
}

TEST(ChooseDialogs, ChooseFormForPaneWritesTheNumber) {
  FakeListUI ui;
  Kel_LDBO list;
  Fill(list, 3, 0);
  Kel_MSK form;
  Kel_BOX* field = form.AppendBox();
  std::int32_t value = 1;
  field->BindLong(&value);
  // The dialog writes to the selected field of the pane's form, so the field has to be selected
  // before the call.
  form.Select(0);
  Kel_WP_CL* pane = ui.MakePane(&list, Kel_ELO_PANE::kDetail, &form);
  ui.labelled = {2};
  ui.Script({40, 40, 2});
  EXPECT_TRUE(list.ChooseFormForPane(pane));
  EXPECT_EQ(value, 3);
  // The second choice starts on row 3, the value just written, and moves to row 2 before F10 drops
  // it.
  ui.Script({38, 10});
  EXPECT_FALSE(list.ChooseFormForPane(pane));
  EXPECT_EQ(value, 3) << "a cancelled choice leaves the value";
}

TEST(ChooseDialogs, NearBoxBelowBoxAndAtACell) {
  struct Case {
    const char* what;
    std::int16_t fieldRow;  // 0: no field
    int dialog;             // 0 near the field, 1 below it, 2 at a cell
    std::vector<std::int16_t> codes;
    bool result;
    std::int32_t number;
    const char* log;
  };
  // The place follows from the field. For row 6 the pop-up row is 5 and the window starts one
  // below it, with height 27 - 5 = 22; without a field it starts at row 1 with the full 27, so
  // both end at the same row. At a cell, position and size are used as given. F5 does not append
  // here, unlike in ChooseInSubWindow.
  const Case cases[] = {
      {"near a field: a double click accepts",
       4,
       0,
       {40, 22},
       true,
       2,
       "pane choose|popup PZ.TSY 7/8/0 at 3,3|end sub|"},
      {"near a field: F5 is no append there",
       4,
       0,
       {5, 10},
       false,
       1,
       "pane choose|popup PZ.TSY 7/8/0 at 3,3|end sub|"},
      {"below a field whose pop-up row is 5",
       6,
       1,
       {13},
       true,
       1,
       "pane choose|sub X.TSY 140 at 1,6 79x22|end sub|"},
      {"below no field", 0, 1, {10}, false, 1, "pane choose|sub X.TSY 140 at 1,1 79x27|end sub|"},
      {"at a cell: a right click asks for help and stays",
       0,
       2,
       {20, 40, 2},
       true,
       2,
       "pane choose|sub X.TSY 140 at 5,6 30x10|end sub|"},
  };
  for (const Case& c : cases) {
    FakeListUI ui;
    ui.labelled = {2};
    Kel_LDBO list;
    Fill(list, 3, 0);
    for (std::int16_t code : c.codes) {
      ui.Script({code});
    }
    Kel_BOX field;
    field.Format().row = c.fieldRow;
    // A row of 0 in the table means that the dialog is called without a field.
    Kel_BOX0* given = c.fieldRow > 0 ? &field : nullptr;
    std::int32_t number = 1;
    bool result = false;
    switch (c.dialog) {
      case 0:
        result = list.ChooseListNearBox(number, given, nullptr);
        break;
      case 1:
        result = list.ChooseBelowBoxFrom(number, "X.TSY", 140, nullptr, given);
        break;
      default:
        result = list.ChooseInSubWindowAt(number, "X.TSY", 140, nullptr, 5, 6, 30, 10);
        break;
    }
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(number, c.number) << c.what;
    EXPECT_EQ(Log(ui), c.log) << c.what;
  }
}

TEST(ChooseDialogs, AChosenReferenceIsResolvedAtOnce) {
  FakeListUI ui;
  ui.labelled = {2};
  Kel_LDBO list;
  Fill(list, 3, 0);
  Kel_ER reference;
  reference.SetNumber(1);
  Kel_MSK form;
  Kel_BOX* field = form.AppendBox();
  field->Format().typeWord = Kel_BOX0::kShowReference;
  field->BindObject(&reference);
  form.Select(0);
  Kel_WP_CL* pane = ui.MakePane(&list, Kel_ELO_PANE::kDetail, &form);
  ui.Script({40, 40, 2});
  ASSERT_TRUE(list.ChooseListForPane(pane));
  EXPECT_EQ(reference.Number(), 3);
  // The reference holds a number and a pointer to its element. Both must change together; with the
  // number alone, the reference would not yet lead to the chosen row.
  EXPECT_EQ(reference.Element(), list.Peek(2));
}

// The caller's field and a pane whose form has it selected.
struct PopupCaller {
  // The field is bound to the address of this object's own value, and the pane gets that of its
  // form, so the object must stay where it was built for as long as either is used.
  explicit PopupCaller(FakeListUI& ui, Kel_ELO& list, std::int16_t row) {
    Kel_BOX* field = form.AppendBox();
    field->Format().row = row;
    field->BindLong(&value);
    form.Select(0);
    pane = ui.MakePane(&list, Kel_ELO_PANE::kDetail, &form);
  }
  std::int32_t value = 5;
  Kel_MSK form;
  Kel_WP_CL* pane = nullptr;
};

TEST(PopupForms, TheirIndexFieldsEditTheCallersValue) {
  FakeListUI ui;
  Kel_LDBO list;
  Fill(list, 2, 0);
  PopupCaller caller(ui, list, 7);
  int checked = 0;
  // The fake calls this while the pop-up is open, the one moment at which its fields and bindings
  // can be looked at.
  ui.onPopupWait = [&](Kel_MSK* popup) {
    auto* shared = static_cast<Kel_BOX0*>(popup->Peek(0));  // field id 1
    auto* other = static_cast<Kel_BOX0*>(popup->Peek(2));   // field id 17
    EXPECT_EQ(shared->Bound(), &caller.value);
    EXPECT_FALSE(other->IsBound());
    // The field shares the caller's variable, so this changes the caller's value directly and
    // nothing has to be copied back on closing.
    shared->SetInt(42);
    ++checked;
  };
  ui.Script({13});
  ASSERT_TRUE(list.FieldPopup(100, caller.pane));
  // Shows that the callback ran; without it, the expectations inside could be skipped unnoticed.
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(caller.value, 42);
  EXPECT_EQ(Log(ui), "pane detail|pane form|popup PZeEL.TXF 100/101/102 at 3,6|end sub|");
}

TEST(PopupForms, SubFormsMasksAndTheirPlaces) {
  struct Case {
    const char* what;
    int kind;  // 0 sub-form, 1 pop-up mask, 2 context pop-up
    std::int16_t code;
    std::int16_t fieldRow;
    bool result;
    std::int16_t codeAfter;
    const char* log;
  };
  // The pop-up opens one row above the field's row number: row 7 gives 6. The mask is also held at
  // row 10 at most, so row 15 gives 10 and not 14, while row 6 gives 5. The "pane detail" that
  // starts each log comes from PopupCaller.
  const Case cases[] = {
      {"a sub-form gives its codes to the caller", 0, 0, 7, true, 10,
       "pane detail|pane form|popup PZeEL.TXS 20/21/22 at 3,6|end sub|"},
      {"a pop-up mask stays at row 10 at most", 1, 0, 15, true, 10,
       "pane detail|pane form|popup RMU.TSY 8/10/0 at 3,10|end sub|"},
      {"a pop-up mask above row 10 keeps its row", 1, 0, 6, true, 10,
       "pane detail|pane form|popup RMU.TSY 8/10/0 at 3,5|end sub|"},
      {"a context pop-up acts on F4 only", 2, 5, 6, false, 5, "pane detail|"},
      {"a context pop-up whose mask does not load", 2, 4, 6, false, 4, "pane detail|"},
  };
  for (const Case& c : cases) {
    FakeListUI ui;
    Kel_LDBO list;
    Fill(list, 2, 0);
    PopupCaller caller(ui, list, c.fieldRow);
    ui.Script({40, 10});
    // A copy that the call can change: the pop-ups that open leave the last code, 10, in it, and
    // the refused ones leave it alone.
    std::int16_t code = c.code;
    Kel_MSK mask;
    mask.AppendBox()->SetFieldId(1);
    bool result = false;
    if (c.kind == 0) {
      result = list.ShowFieldSubForm(code, 0, 0, 20, caller.pane);
    } else if (c.kind == 1) {
      result = list.ShowPopupMask(code, 0, 0, caller.pane, &mask);
    } else {
      result = list.ContextPopup(code, 0, 0, caller.pane, 110);
    }
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(code, c.codeAfter) << c.what;
    EXPECT_EQ(Log(ui), c.log) << c.what;
  }
}

TEST(EditableList, EditReferenced) {
  struct Case {
    std::int32_t value;
    std::vector<std::int16_t> codes;
    bool result;
    std::int16_t code;
  };
  // Number 0 refers to nothing and leaves the code alone, while an unknown number sets it to 0. An
  // edit ended with F10 passes the 10 on, but one ended with F2 gives 0.
  const Case cases[] = {
      {0, {}, false, 77},
      {9, {}, false, 0},
      {2, {10}, true, 10},
      {2, {2}, true, 0},
  };
  for (const Case& c : cases) {
    FakeListUI ui;
    Kel_LDBO list;
    Fill(list, 3, 0);
    for (std::int16_t code : c.codes) {
      ui.Script({code});
    }
    Kel_BOX field;
    std::int32_t value = c.value;
    field.BindLong(&value);
    // A start value that no case produces, so an untouched code can be told from one set to 0.
    std::int16_t code = 77;
    EXPECT_EQ(list.EditReferenced(code, &field), c.result) << c.value;
    EXPECT_EQ(code, c.code) << c.value;
    // Number 2 is at index 1; when nothing is edited, the selection stays on the first row.
    EXPECT_EQ(list.SelectedIndex(), c.result ? 1 : 0) << c.value;
  }
}

// Edited in the loop, saved, loaded again: the same entries.
TEST(EditLoops, ListDatabaseRoundTrip) {
  FakeListUI ui;
  Kel_LDBO list;
  Fill(list, 3, 0);
  // F5 gives "1 4 2 3", and two steps down and F6 take row 3 out. The rows are then no longer in
  // number order, so the file has to keep the order as well as the numbers. F8 and Enter go on in
  // the detail view.
  ui.Script({5, 40, 40, 6, 8, 13, 10});
  list.EditInFrameWith(0, 1, 0);
  // A name that Fill never makes, to show that text changed after the edit reaches the file.
  static_cast<Kel_LDBE*>(list.Selected())->Name().SetText("typed");
  const std::string before = Numbers(list);
  Kel_BLC_ASC text;
  ASSERT_TRUE(list.BuildFileText(&text));
  // The text is read from a second block, filled from the bytes of the first. The leading :: picks
  // the global Fill for blocks, which this file's own Fill for lists would hide.
  Kel_BLC_ASC in;
  ::Fill(in, Bytes(text));
  Kel_LDBO back;
  back.ReadFileText(&in, false);
  // The loop below reads both lists by the same index, so the test must stop here if the rows
  // differ.
  ASSERT_EQ(Numbers(back), before);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(std::string(static_cast<Kel_LDBE*>(back.Peek(i))->Name().Text()),
              std::string(static_cast<Kel_LDBE*>(list.Peek(i))->Name().Text()))
        << i;
  }
}

}  // namespace
