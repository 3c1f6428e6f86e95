// Row references: their text in reference fields, the fields they bind to, resolving by
// number with the unresolved mark, and re-resolving after edits, renumbering and appending
// rows of another program.
#include "testprog/Kel_ER_PZ.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "tests/testprog/rows.h"
#include "testprog/Kel_PZO.h"

namespace {

// Checks references that carry a row number and, once resolved, a pointer to the row itself.
// HolderTable stands in for a table whose rows refer to another table: its CheckRefs resolves each
// row's reference in the target table and leaves a mark on the row when that fails. The tests
// follow a reference through its text, its form fields, resolving, and renumbering. A renumbered
// or edited target is found again only after the holder's number fits and CheckRefs has run. This
// constant is the bit position that a renumbering mask must have set for the references to move.
constexpr std::int16_t kTargetTable = 2;

// A family whose rows refer to rows of a target table, as test steps refer to positions.
class HolderRow : public Kel_PZE {
 public:
  // The row's own number and its reference are shifted separately: the reference moves only if the
  // mask has bit kTargetTable, so mask 1 leaves it alone and mask 4 moves it.
  void Renumber(std::int32_t offset, std::int32_t mask) override {
    Kel_PZE::Renumber(offset, mask);
    ref.RenumberIn(offset, mask, kTargetTable);
  }
  Kel_ER_PZ ref;
  // Matters for number 0: a required reference of 0 gets the unresolved mark, an optional one does
  // not.
  bool required = false;
};

class HolderTable : public Kel_PZO {
 public:
  // Gives null when memory runs out. The static casts in CheckRefs and Holder rely on each row of
  // this table being made here as a HolderRow.
  Kel_ELLI* NewElement() override { return new (std::nothrow) HolderRow(); }
  // False means only that no target table is linked. A reference that finds no row still gives
  // true and shows as the mark on its row, so callers must look at the marks too.
  bool CheckRefs() override {
    if (targets == nullptr) {
      return false;
    }
    for (std::int32_t i = 0; i < Count(); ++i) {
      auto* row = static_cast<HolderRow*>(RowAt(i));
      row->ref.ResolveIn(targets, row, row->required);
    }
    return true;
  }
  HolderRow* Holder(std::int32_t i) { return static_cast<HolderRow*>(RowAt(i)); }
  // Not owned; the table must outlive the holders, whose references point at its rows once
  // resolved.
  Kel_PZO* targets = nullptr;
};

// Names each row after its number, so 12 becomes R12 and a test can tell by name which row it
// reached. A failed ASSERT leaves only this helper, not the calling test.
void Numbered(Kel_PZO& table, std::initializer_list<std::int32_t> numbers) {
  for (const std::int32_t n : numbers) {
    auto* row = dynamic_cast<Kel_PZE*>(table.AppendNew());
    ASSERT_NE(row, nullptr);
    row->SetNumber(n);
    std::string name = "R";  // appended, as g++ 12 -O3 misreads "R" + string as overlapping
    name += std::to_string(n);
    row->SetNameText(name.c_str());
  }
}

// Sets just the numbers; the references stay unresolved until CheckRefs runs.
void Holding(HolderTable& table, std::initializer_list<std::int32_t> refs) {
  for (const std::int32_t n : refs) {
    auto* row = dynamic_cast<HolderRow*>(table.AppendNew());
    ASSERT_NE(row, nullptr);
    row->ref.SetNumber(n);
  }
}

TEST(References, TextOfAReference) {
  Kel_PZE target;
  target.SetNumber(7);
  target.SetNameText("Pos7");
  Kel_PZE unnamed;
  unnamed.SetNumber(8);
  struct Case {
    const char* what;
    Kel_PZE* row;
    std::int32_t number;
    const char* shown;
  };
  const Case cases[] = {
      {"resolved: the row's name replaces the text", &target, 0, "Pos7"},
      {"resolved to a row without a name", &unnamed, 0, ""},
      {"unresolved: the number appended", nullptr, 7, "old  7"},
      {"no reference", nullptr, 0, "old  0"},
  };
  for (const Case& c : cases) {
    Kel_ER_PZ ref;
    ref.SetNumber(c.number);
    // A null row leaves the reference unresolved, so the number set above is what gets shown.
    ref.Bind(c.row);
    Kel_BLC_STR text(40);
    text.SetText("old");
    // The number goes in at the write position, right-aligned in three columns: old followed by
    // two blanks and 7.
    text.SetPosEnd();
    ref.ToText(&text);
    EXPECT_EQ(Bytes(text), c.shown) << c.what;
  }
}

TEST(References, TextTakenIntoAReference) {
  struct Case {
    const char* what;
    bool resolved;
    const char* typed;
    std::int32_t number;
    const char* name;
  };
  const Case cases[] = {
      {"resolved: the row is renamed", true, "Renamed", 7, "Renamed"},
      {"resolved: a name that would break a line is refused", true, "a;b", 7, "Pos7"},
      {"unresolved: the first number", false, "  42abc 5", 42, "Pos7"},
      {"unresolved: no digit gives 0", false, "none", 0, "Pos7"},
      {"unresolved: a minus right before the digits", false, "-3", -3, "Pos7"},
  };
  for (const Case& c : cases) {
    Kel_PZE target;
    target.SetNumber(7);
    target.SetNameText("Pos7");
    Kel_ER_PZ ref;
    ref.SetNumber(5);
    if (c.resolved) {
      // Binding takes over the row's number, so 5 becomes 7 here; that is why the resolved cases
      // expect 7 whatever is typed.
      ref.Bind(&target);
    }
    Kel_BLC_STR typed(c.typed);
    // The position stands at the end on purpose: FromText must still read the typed text from its
    // start.
    typed.SetPosEnd();
    ref.FromText(&typed);
    EXPECT_EQ(ref.Number(), c.number) << c.what;
    EXPECT_EQ(NameOf(target), c.name) << c.what;
    EXPECT_EQ(ref.Row(), c.resolved ? &target : nullptr) << c.what;
  }
}

TEST(References, ReferenceFieldsShowAndTakeReferences) {
  Kel_PZO targets;
  Numbered(targets, {3, 12});
  Kel_ER_PZ ref;
  ref.SetNumber(12);

  Kel_BOX box;
  // The display type decides what ToBox binds: a reference field gets the reference object,
  // another field the bare number.
  box.Format().typeWord = Kel_BOX0::kShowReference;
  ASSERT_TRUE(ref.ToBox(&box));
  EXPECT_EQ(box.DataType(), Kel_BOX0::kDataObject);
  Kel_BLC_STR shown(40);
  ASSERT_TRUE(box.FormatValue(&shown));
  EXPECT_EQ(Bytes(shown), " 12");

  ASSERT_TRUE(targets.Resolve(&ref, false));
  // The box is bound to the reference itself, so resolving it changes what is shown without
  // binding again. The new value replaces the 12 already in the block.
  ASSERT_TRUE(box.FormatValue(&shown));
  EXPECT_EQ(Bytes(shown), "R12");
  Kel_BLC_STR typed("Twelve");
  ASSERT_TRUE(box.ParseValue(&typed));
  EXPECT_EQ(NameOf(*targets.RowAt(1)), "Twelve") << "editing a resolved reference renames its row";

  // Setting a number lets go of the resolved row. Without this the typed 3 would rename row 12
  // instead of becoming the number.
  ref.SetNumber(0);
  Kel_BLC_STR number("3");
  ASSERT_TRUE(box.ParseValue(&number));
  EXPECT_EQ(ref.Number(), 3) << "editing an unresolved one sets the number";
  // Typing a number looks nothing up; the row is found only by this second step.
  ASSERT_TRUE(targets.Resolve(&ref, true));
  EXPECT_EQ(ref.Row(), targets.RowAt(0));

  Kel_BOX plain;
  plain.Format().typeWord = Kel_BOX0::kShowInt;
  ASSERT_TRUE(ref.ToBox(&plain));
  EXPECT_EQ(plain.DataType(), Kel_BOX0::kDataLong) << "any other field binds the number";
  Kel_BLC_STR nine("9");
  ASSERT_TRUE(plain.ParseValue(&nine));
  // 9 is in no target row and is taken all the same, as a number field does not check it.
  EXPECT_EQ(ref.Number(), 9);
  EXPECT_FALSE(ref.ToBox(nullptr));

  Kel_MSK form;
  auto* a = dynamic_cast<Kel_BOX0*>(form.AppendNew());
  auto* b = dynamic_cast<Kel_BOX0*>(form.AppendNew());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The display types must stand before ToBoxes, which chooses by them what each box gets.
  a->Format().typeWord = Kel_BOX0::kShowReference;
  b->Format().typeWord = Kel_BOX0::kShowInt;
  ref.ToBoxes(&form);
  EXPECT_EQ(a->Bound(), &ref);
  EXPECT_EQ(b->DataType(), Kel_BOX0::kDataLong);
}

TEST(References, ResolvingAndTheUnresolvedMark) {
  Kel_PZO targets;
  Numbered(targets, {1, 2});
  struct Case {
    const char* what;
    std::int32_t number;
    bool required, resolved, marked;
  };
  // Number 0 without required counts as resolved although it has no row, which is why the row
  // check below also asks for a non-zero number.
  const Case cases[] = {
      {"found", 2, true, true, false},
      {"no reference, not required", 0, false, true, false},
      {"no reference, required", 0, true, false, true},
      {"a number not in the table", 9, false, false, true},
  };
  for (const Case& c : cases) {
    HolderTable holders;
    holders.targets = &targets;
    Holding(holders, {c.number});
    holders.Holder(0)->required = c.required;
    // A positive usage puts the row in use, so that a marked row shows up in CountUsedUnresolved.
    holders.Holder(0)->SetUsage(1);
    ASSERT_TRUE(holders.CheckRefs()) << c.what;
    HolderRow* row = holders.Holder(0);
    EXPECT_EQ(row->ref.Row() != nullptr, c.resolved && c.number != 0) << c.what;
    EXPECT_EQ(row->IsUnresolved(), c.marked) << c.what;
    EXPECT_EQ(row->ref.Number(), c.number) << c.what << ": the number is kept";
    EXPECT_EQ(holders.CountUsedUnresolved(), c.marked ? 1 : 0) << c.what;
  }
  HolderTable unlinked;
  Holding(unlinked, {1});
  EXPECT_FALSE(unlinked.CheckRefs()) << "no target table";

  Kel_ER_PZ ref;
  ref.SetNumber(2);
  ref.Bind(nullptr);
  EXPECT_EQ(ref.Number(), 2) << "binding to none keeps the number";
}

TEST(References, ReResolvingAfterEditsAndRenumbering) {
  Kel_PZO targets;
  Numbered(targets, {1, 2, 3});
  HolderTable holders;
  holders.targets = &targets;
  // The holders refer to target rows 1 and 2 by index, and the third to none.
  Holding(holders, {2, 3, 0});
  ASSERT_TRUE(holders.CheckRefs());
  EXPECT_EQ(holders.Holder(0)->ref.Row(), targets.RowAt(1));

  // The target row's number is edited: its holder no longer finds it.
  targets.RowAt(1)->SetNumber(20);
  // The result is not checked here, since it stays true when a reference is left unresolved.
  holders.CheckRefs();
  EXPECT_EQ(holders.Holder(0)->ref.Row(), nullptr);
  EXPECT_TRUE(holders.Holder(0)->IsUnresolved());
  EXPECT_FALSE(holders.Holder(1)->IsUnresolved());

  // The marks stay until cleared; the holder edited to the new number resolves again.
  holders.Holder(0)->ref.SetNumber(20);
  holders.ClearUnresolvedAll();
  holders.CheckRefs();
  EXPECT_EQ(holders.Holder(0)->ref.Row(), targets.RowAt(1));
  EXPECT_FALSE(holders.Holder(0)->IsUnresolved());

  // The whole target table renumbered: numbers 1-3 are gone.
  targets.Renumber(100);
  // The targets now carry 101, 120 and 103, while the holders still ask for 20 and 3.
  holders.ClearUnresolvedAll();
  holders.CheckRefs();
  EXPECT_TRUE(holders.Holder(0)->IsUnresolved());
  EXPECT_TRUE(holders.Holder(1)->IsUnresolved());
  EXPECT_FALSE(holders.Holder(2)->IsUnresolved()) << "no reference is not required";

  // Everything the targets held is gone: every non-zero reference is marked.
  targets.Clear();
  holders.ClearUnresolvedAll();
  holders.CheckRefs();
  // The references 20 and 3 make the two; the reference 0 stays unmarked even with an empty table.
  EXPECT_EQ(holders.CountWithFlag(5), 2);
}

TEST(References, RowsAppendedFromAnotherProgramKeepPointingAtEachOther) {
  // Another program's tables, written as record lines.
  Kel_PZO theirTargets;
  Numbered(theirTargets, {1, 2});
  HolderTable theirHolders;
  Holding(theirHolders, {2, 1});
  Kel_BLC_PZ out;
  out.Alloc(1024);
  ASSERT_TRUE(theirTargets.WriteRecords(&out));

  // Appended to ours with store mode 4: numbers move by the offset, and so do references
  // into a table selected in the mask.
  Kel_PZO targets;
  Numbered(targets, {1, 2});
  Kel_BLC_PZ in;
  FillLoaded(in, Bytes(out) + "255 1 11.05 0 0 EOF\r\n");
  in.SetMaskMode(4);
  // Bits 0 and 2, so 5: the shift binds tighter than the or. Bit 2 is the one that
  // HolderRow::Renumber tests for its reference.
  in.SetMask(1 | 1 << kTargetTable);
  // Carries the offset: their row 2 arrives as 102.
  in.SetReserved(100);
  targets.ReadRecords(&in);
  ASSERT_EQ(targets.Count(), 4);
  EXPECT_EQ(targets.RowAt(3)->GetNumber(), 102);

  HolderTable holders;
  holders.targets = &targets;
  for (std::int32_t i = 0; i < theirHolders.Count(); ++i) {
    auto* row = static_cast<HolderRow*>(holders.AppendNew());
    row->ref.CopyFrom(&theirHolders.Holder(i)->ref);
    // The copied reference 2 must become 102 before CheckRefs, or it would resolve to our own row
    // 2.
    row->Renumber(100, in.Mask());
  }
  holders.CheckRefs();
  EXPECT_EQ(NameOf(*holders.Holder(0)->ref.Row()), "R2");
  // The name alone proves too little, as our row 1 and the appended row 3 are both called R2; the
  // pointer tells them apart.
  EXPECT_EQ(holders.Holder(0)->ref.Row(), targets.RowAt(3));
  EXPECT_EQ(holders.Holder(1)->ref.Row(), targets.RowAt(2));

  // A mask without the target table leaves the references alone; no reference stays none.
  HolderRow other;
  other.ref.SetNumber(2);
  other.Renumber(100, 1);
  EXPECT_EQ(other.ref.Number(), 2);
  other.ref.SetNumber(0);
  // The mask selects the table this time, yet 0 must not become 100, which would turn no reference
  // into a dangling one.
  other.Renumber(100, 1 << kTargetTable);
  EXPECT_EQ(other.ref.Number(), 0);
}

}  // namespace
