// Owning list: clamping, numbering modes, lookups by number, selection, clipboard editing,
// sort, resolving references and ownership of the elements.
#include <gtest/gtest.h>

#include <vector>

#include "model/Kel_ELLI.h"
#include "model/Kel_ER.h"
#include "model/Kel_OLLI.h"

namespace {

// An element that counts its deletions and carries one data word.
class CountedElement : public Kel_ELLI {
 public:
  // The counter is borrowed and may be null. It must outlive the element, because the destructor
  // writes through it.
  explicit CountedElement(int* deleted) : m_deleted(deleted) {}
  ~CountedElement() override {
    if (m_deleted != nullptr) {
      ++*m_deleted;
    }
  }
  // ReadFieldOfNumber is expected to return this word, so a test can tell from the value which
  // element answered.
  std::int32_t DataWord() const override { return m_word; }
  std::int32_t m_word = 0;

 private:
  int* m_deleted;
};

class CountedList : public Kel_OLLI {
 public:
  explicit CountedList(int* deleted) : m_deleted(deleted) {}
  // Elements the list makes for itself also have to be counted, so they come from here and carry
  // the list's counter. The total of 7 deletions in the ownership test depends on the clipboard
  // and scratch copies being counted too.
  Kel_ELLI* NewElement() override {
    auto* e = new CountedElement(m_deleted);
    e->Clear();
    return e;
  }

 private:
  int* m_deleted;
};

// Reads by index from 0 to Count() - 1, so the result shows list order and its length shows the
// count. An element without a number appears as 0.
std::vector<std::int32_t> Numbers(Kel_OLLI& list) {
  std::vector<std::int32_t> out;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    out.push_back(list.NumberAt(i));
  }
  return out;
}

std::vector<std::int32_t> Keys(Kel_OLLI& list) {
  std::vector<std::int32_t> out;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    out.push_back(list.At(i)->GetSortKey());
  }
  return out;
}

// The caller owns the new element until it is handed to Append, after which the list deletes it.
Kel_ELLI* Numbered(std::int32_t n) {
  auto* e = new Kel_ELLI();
  e->SetNumber(n);
  return e;
}

void AppendNumbers(Kel_OLLI& list, std::initializer_list<std::int32_t> numbers) {
  for (std::int32_t n : numbers) {
    list.Append(Numbered(n));
  }
}

// On an empty list there is nothing to clamp to, so At gives null and Seek fails. With three
// elements, -5 lands on the first, and 3 and 7 land on the last.
TEST(OwningList, IndicesAreClampedIntoTheList) {
  Kel_OLLI list;
  EXPECT_EQ(list.At(-5), nullptr);
  EXPECT_EQ(list.At(7), nullptr);
  EXPECT_FALSE(list.Seek(0));
  AppendNumbers(list, {1, 2, 3});
  struct Case {
    std::int32_t index;
    std::int32_t number;
  };
  for (const Case& c : {Case{-5, 1}, Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 3}, Case{7, 3}}) {
    ASSERT_NE(list.At(c.index), nullptr) << c.index;
    EXPECT_EQ(list.At(c.index)->GetNumber(), c.number) << c.index;
  }
  // NumberAt does not clamp as At does: -1 gives 0 here, where At(-1) would give the first element
  // with number 1.
  EXPECT_EQ(list.NumberAt(-1), 0);
}

// Three elements are made, one is removed if the case asks for it, and one more is appended. In
// mode 2, removing index 1 leaves 1 and 3, so the new number is 4. In mode 3, removing index 2
// leaves 1 and 2, and the number 3 is given out again. In mode 10 the count includes the new
// element, so the first gets 10 and the fourth 40.
TEST(OwningList, NumberingModes) {
  struct Case {
    const char* name;
    std::int16_t mode;
    std::int32_t removeIndex;  // -1: none
    std::vector<std::int32_t> expected;
  };
  const Case cases[] = {
      {"keep", 0, -1, {0, 0, 0, 0}},
      {"highest + 1", 2, -1, {1, 2, 3, 4}},
      {"highest + 1 after removing 2", 2, 1, {1, 3, 4}},
      {"recompute after removing 3", 3, 2, {1, 2, 3}},
      {"ten times the count", 10, -1, {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    Kel_OLLI list;
    list.SetNumberingMode(c.mode);
    list.AppendNewN(3);
    if (c.removeIndex >= 0) {
      // RemoveAtCursor takes no index, so the cursor has to be placed first.
      list.Seek(c.removeIndex);
      list.RemoveAtCursor();
    }
    list.AppendOne();
    EXPECT_EQ(Numbers(list), c.expected) << c.name;
  }
}

// An element that arrives with its own number keeps it in this mode, and the highest number
// follows. After 7 the next new element gets 8, although it is only the second in the list.
TEST(OwningList, ExplicitNumberRaisesTheHighest) {
  Kel_OLLI list;
  list.SetNumberingMode(Kel_OLLI::kNumberNext);
  list.Append(Numbered(7));
  EXPECT_EQ(list.HighestNumber(), 7);
  list.AppendOne();
  EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{7, 8}));
}

// The count is taken with the new element included, so the keys start at 1 and not at 0.
TEST(OwningList, NewElementsGetTheCountAsSortKey) {
  Kel_OLLI list;
  list.AppendNewN(3);
  EXPECT_EQ(Keys(list), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST(OwningList, SeekNumberWrapsFromTheCursorAndRestoresItOnAMiss) {
  Kel_OLLI list;
  AppendNumbers(list, {1, 2, 3, 4, 5, 6, 7, 8});
  // Index 5 holds number 6. Number 2 lies behind the cursor at index 1, so it is found only if the
  // search wraps past the end, while number 7 is the very next element.
  list.Seek(5);
  ASSERT_TRUE(list.SeekNumber(2));
  EXPECT_EQ(list.CursorIndex(), 1);
  list.Seek(5);
  ASSERT_TRUE(list.SeekNumber(7));
  EXPECT_EQ(list.CursorIndex(), 6);
  list.Seek(5);
  // No element has number 9. The search has been through the list by then, and the cursor must be
  // back on index 5.
  EXPECT_FALSE(list.SeekNumber(9));
  EXPECT_EQ(list.CursorIndex(), 5);
  EXPECT_FALSE(list.SeekNumber(0));
}

// A marked element still stands in the list and can be reached by index, but a lookup by number
// passes over it. Its unmarked neighbour is still found.
TEST(OwningList, MarkedElementsAreNeverFoundByNumber) {
  Kel_OLLI list;
  AppendNumbers(list, {1, 2});
  list.At(1)->SetMarked();
  EXPECT_EQ(list.FindByNumber(2), nullptr);
  EXPECT_NE(list.FindByNumber(1), nullptr);
}

TEST(OwningList, SelectionMovesTheFlag) {
  Kel_OLLI list;
  AppendNumbers(list, {1, 2, 3});
  EXPECT_TRUE(list.Select(0));
  EXPECT_TRUE(list.At(0)->IsSelected());
  // Select clamps like At but reports it: 9 selects the last element, index 2, and still returns
  // false. A false result therefore does not mean that the selection stayed where it was.
  EXPECT_FALSE(list.Select(9));
  EXPECT_EQ(list.SelectedIndex(), 2);
  EXPECT_FALSE(list.At(0)->IsSelected());
  EXPECT_TRUE(list.At(2)->IsSelected());
  EXPECT_EQ(list.PreviousSelected(), list.At(0));

  // A number nobody has moves the selection to the first element and returns false. The old
  // selection on index 2 is not kept.
  EXPECT_FALSE(list.SelectNumber(42));
  EXPECT_EQ(list.SelectedIndex(), 0);
  EXPECT_TRUE(list.SelectNumber(2));
  EXPECT_EQ(list.SelectedIndex(), 1);
  // Several selections have been made by now, two of them with an index or number that was not
  // there, and still just one element carries the flag.
  EXPECT_EQ(list.CountWithFlag(4), 1);

  // With no element to fall back on, the index is -1 and the selected element is null.
  Kel_OLLI empty;
  EXPECT_FALSE(empty.Select(0));
  EXPECT_EQ(empty.SelectedIndex(), -1);
  EXPECT_EQ(empty.Selected(), nullptr);
}

// The cursor keeps its index when something follows the removed element, so it now stands on the
// successor: removing index 1 leaves it on number 3. Removing the last element, index 3, has no
// successor, and the cursor steps back to index 2.
TEST(OwningList, RemovingKeepsTheCursorOnANeighbour) {
  struct Case {
    std::int32_t at;
    std::int32_t cursorAfter;
    std::int32_t numberAtCursor;
  };
  for (const Case& c : {Case{0, 0, 2}, Case{1, 1, 3}, Case{3, 2, 3}}) {
    Kel_OLLI list;
    AppendNumbers(list, {1, 2, 3, 4});
    list.Seek(c.at);
    ASSERT_TRUE(list.RemoveAtCursor());
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.CursorIndex(), c.cursorAfter) << c.at;
    EXPECT_EQ(list.Current()->GetNumber(), c.numberAtCursor) << c.at;
  }
  Kel_OLLI empty;
  EXPECT_FALSE(empty.RemoveAtCursor());
}

// Removing the last and then the first element changes both ends of the list, and each removal is
// followed by an append that relies on the end being right. The contents go 1 2 3, then 1 2, 1 2
// 4, 2 4 and finally 2 4 5.
TEST(OwningList, AppendingAfterRemovingTheEnds) {
  Kel_OLLI list;
  AppendNumbers(list, {1, 2, 3});
  list.Seek(2);
  list.RemoveAtCursor();
  list.Append(Numbered(4));
  list.Seek(0);
  list.RemoveAtCursor();
  list.Append(Numbered(5));
  EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{2, 4, 5}));
  // Seek(0) fails once the list is empty, which ends the loop. The two appends after it then start
  // again from a list emptied one element at a time, not by Clear.
  while (list.Seek(0) && list.RemoveAtCursor()) {
  }
  list.Append(Numbered(6));
  list.Append(Numbered(7));
  EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{6, 7}));
}

TEST(OwningList, RefillsAfterClearingAndRemovingAtAnySize) {
  // Sizes around the steps in which the list takes room for its links.
  for (const std::int32_t size : {1, 7, 8, 9, 24, 25, 200, 1030, 3100}) {
    Kel_OLLI list;
    std::vector<std::int32_t> expected;
    for (std::int32_t i = 1; i <= size; ++i) {
      list.Append(Numbered(i));
    }
    // Every third element goes, then as many new ones come.
    for (std::int32_t i = size - 1; i >= 0; i -= 3) {
      list.Seek(i);
      list.RemoveAtCursor();
    }
    for (std::int32_t i = 1; i <= size; ++i) {
      // The same rule in terms of numbers: with size 8, the differences for 8, 5 and 2 are 0, 3
      // and 6, so 1, 3, 4, 6 and 7 remain.
      if ((size - i) % 3 != 0) {
        expected.push_back(i);
      }
    }
    for (std::int32_t i = 0; i < size / 3 + 1; ++i) {
      // Numbers from 10000 up cannot collide with the first ones, which end at 3100, so a
      // misplaced element shows up in the comparison.
      list.Append(Numbered(10000 + i));
      expected.push_back(10000 + i);
    }
    EXPECT_EQ(Numbers(list), expected) << size;
    list.Clear();
    expected.clear();
    // Five more elements than at first are put in, so the refilled list grows beyond its earlier
    // size. Each goes to the front, which leaves number 1 at the last index, size + 4.
    for (std::int32_t i = 0; i < size + 5; ++i) {
      list.Prepend(Numbered(i + 1));
      expected.insert(expected.begin(), i + 1);
    }
    EXPECT_EQ(Numbers(list), expected) << size << ": refilled";
    EXPECT_EQ(list.Peek(size + 4)->GetNumber(), 1) << size;
  }
}

// Five elements are numbered 1 to 5 and the one at index 3, number 4, is taken. After a cut,
// number 4 is free and the pasted element gets it back. After a copy, number 4 is still in the
// list, so the pasted element gets 6, one above the highest, and stands behind its original at
// index 4.
TEST(OwningList, PasteGivesACutElementItsNumberBack) {
  struct Case {
    bool cut;
    std::vector<std::int32_t> expected;
  };
  for (const Case& c : {Case{true, {1, 2, 3, 4, 5}}, Case{false, {1, 2, 3, 4, 6, 5}}}) {
    Kel_OLLI list;
    list.SetNumberingMode(Kel_OLLI::kNumberNext);
    list.AppendNewN(5);
    list.Select(3);
    ASSERT_TRUE(c.cut ? list.CutSelected() : list.CopySelected());
    if (c.cut) {
      // The paste goes behind the selected element, so number 3 is selected to bring the cut
      // element back to its old place at index 3.
      list.Select(2);
    }
    ASSERT_TRUE(list.PasteAfterSelected());
    EXPECT_EQ(Numbers(list), c.expected) << (c.cut ? "cut" : "copy");
    EXPECT_EQ(list.CountDuplicateNumbers(), 0);
    EXPECT_EQ(list.SelectedIndex(), c.cut ? 3 : 4);
  }
}

// The copy stands directly behind its original and is selected. It takes 4, one above the highest
// number, so the elements appended afterwards get 5 and 6.
TEST(OwningList, DuplicateKeepsNumbersUnique) {
  Kel_OLLI list;
  list.SetNumberingMode(Kel_OLLI::kNumberNext);
  list.AppendNewN(3);
  list.Select(1);
  ASSERT_TRUE(list.DuplicateSelected());
  EXPECT_EQ(list.SelectedIndex(), 2);
  EXPECT_EQ(list.Selected()->GetNumber(), 4);
  // The next new element must not reuse the copy's number.
  list.AppendOne();
  list.AppendOne();
  EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{1, 2, 4, 3, 5, 6}));
  EXPECT_EQ(list.CountDuplicateNumbers(), 0);
}

TEST(OwningList, RenumberRaisesTheHighest) {
  Kel_OLLI list;
  list.SetNumberingMode(Kel_OLLI::kNumberNext);
  list.AppendNewN(2);
  // The two elements become 10 and 11. The highest number has to follow to 11, or the next element
  // would get 3 instead of 12.
  EXPECT_EQ(list.Renumber(10), 2);
  list.AppendOne();
  EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{10, 11, 12}));
}

TEST(OwningList, SortIsStable) {
  Kel_OLLI list;
  for (std::int32_t key : {3, 1, 3, 2}) {
    auto* e = new Kel_ELLI();
    e->SetSortKey(key);
    // The number records the original position, counted from 1, so that elements with equal keys
    // can be told apart after sorting. Key 3 belongs to numbers 1 and 3, and they must stay in
    // that order.
    e->SetNumber(list.Count() + 1);
    list.Append(e);
  }
  EXPECT_TRUE(list.Sort());
  EXPECT_EQ(Keys(list), (std::vector<std::int32_t>{1, 2, 3, 3}));
  EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{2, 4, 1, 3}));
  // Sort returns whether it changed the order, so a second call on the sorted list gives false.
  EXPECT_FALSE(list.Sort());
}

// The current element stays current when sorting or swapping moves it, so that a later
// selection moves its flag and no second element keeps one.
TEST(OwningList, SelectionFollowsItsElement) {
  struct Case {
    const char* what;
    std::int32_t selected;
    bool sort;  // else swap 0 and 2
    std::int32_t after;
  };
  const Case cases[] = {
      {"sort", 0, true, 2},
      {"sort", 3, true, 1},
      {"swap", 0, false, 2},
      {"swap", 2, false, 0},
      {"swap, not involved", 1, false, 1},
  };
  for (const Case& c : cases) {
    Kel_OLLI list;
    // Sorting these keys gives 1, 2, 3, 4. Key 3 moves from index 0 to 2 and key 2 from index 3 to
    // 1, which are the positions the sort cases expect.
    for (std::int32_t key : {3, 1, 4, 2}) {
      auto* e = new Kel_ELLI();
      e->SetSortKey(key);
      list.Append(e);
    }
    list.Select(c.selected);
    if (c.sort) {
      list.Sort();
    } else {
      list.Swap(0, 2);
    }
    EXPECT_EQ(list.SelectedIndex(), c.after) << c.what << c.selected;
    EXPECT_TRUE(list.Selected()->IsSelected()) << c.what << c.selected;
    // This picks another element in each case: 3 - after gives 1, 2 or 3 for 2, 1 and 0. If the
    // list had lost track of the moved element, its flag would stay set and the count would be 2.
    list.Select(3 - c.after);
    EXPECT_EQ(list.CountWithFlag(4), 1) << c.what << c.selected;
  }
}

TEST(OwningList, CopiesAndLookups) {
  Kel_OLLI list;
  list.SetNumberingMode(Kel_OLLI::kNumberNext);
  Kel_ELLI source;
  source.SetNumber(9);
  // A source that has a number passes it on to the copy even in a mode that numbers new elements,
  // and the highest number becomes 9.
  Kel_ELLI* copy = list.AppendCopyOf(&source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNumber(), 9);

  Kel_ELLI unnumbered;
  Kel_ELLI* head = list.PrependCopyOf(&unnumbered);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->GetNumber(), 10);
  // The number 10 given to the copy is also written back to the source, so AppendCopyOf and
  // PrependCopyOf can change the element they are given.
  EXPECT_EQ(unnumbered.GetNumber(), 10);

  Kel_ELLI* found = list.FindOrAppendNumber(9);
  EXPECT_EQ(found, copy);
  // Number 20 is not there yet, so a new element is appended with it and becomes the current one.
  // The call for 9 before it returned the existing element and added nothing.
  Kel_ELLI* added = list.FindOrAppendNumber(20);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Current(), added);
  EXPECT_EQ(added->GetNumber(), 20);

  // The head gets number 0 although the list numbers new elements. The second call finds it in
  // place and leaves the count at 4.
  EXPECT_TRUE(list.EnsureZeroHead());
  EXPECT_EQ(list.NumberAt(0), 0);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_TRUE(list.EnsureZeroHead());
  EXPECT_EQ(list.Count(), 4);

  // Index 6 lies beyond the four elements, so three more are appended to reach it. At would have
  // clamped to the last one.
  EXPECT_NE(list.AtGrow(6), nullptr);
  EXPECT_EQ(list.Count(), 7);
}

TEST(OwningList, CountsDuplicatesAndUnresolved) {
  Kel_OLLI list;
  AppendNumbers(list, {1, 2, 1, 1, 0, 0, 3});
  // Repeats are counted, not groups: number 1 occurs three times and gives 2. The two zeros mean
  // that there is no number, and they do not count as duplicates.
  EXPECT_EQ(list.CountDuplicateNumbers(), 2);
  list.At(1)->MarkUnresolved();
  list.At(6)->MarkUnresolved();
  EXPECT_EQ(list.CountWithFlag(5), 2);
  list.ClearUnresolvedAll();
  EXPECT_EQ(list.CountWithFlag(5), 0);
}

// Number 0 means that nothing is referred to, which is fine unless the reference is required. A
// number that no element has fails even when the reference is not required, as 6 shows.
TEST(OwningList, ResolvesReferencesByNumber) {
  Kel_OLLI list;
  AppendNumbers(list, {4, 5});
  struct Case {
    std::int32_t number;
    bool required;
    bool result;
    bool bound;
  };
  const Case cases[] = {
      {0, false, true, false},
      {0, true, false, false},
      {5, true, true, true},
      {6, false, false, false},
  };
  for (const Case& c : cases) {
    // A fresh reference for each case keeps an earlier binding from passing for a new one.
    Kel_ER ref;
    ref.SetNumber(c.number);
    EXPECT_EQ(list.Resolve(&ref, c.required), c.result) << c.number << c.required;
    EXPECT_EQ(ref.Element() != nullptr, c.bound) << c.number;
    if (c.bound) {
      EXPECT_EQ(ref.Element()->GetNumber(), c.number);
    }
    // The number survives a failed lookup too, so the reference can be resolved again later.
    EXPECT_EQ(ref.Number(), c.number);
  }
  EXPECT_FALSE(list.Resolve(nullptr, false));
}

TEST(OwningList, ReadsTheDataWordThroughTheElement) {
  int deleted = 0;
  CountedList list(&deleted);
  std::int32_t out = -1;
  EXPECT_FALSE(list.ReadFieldOfNumber(1, out));
  for (std::int32_t n : {1, 2}) {
    // The cast holds because this list's NewElement makes CountedElement objects.
    auto* e = static_cast<CountedElement*>(list.NewElement());
    e->SetNumber(n);
    e->m_word = n * 100;
    list.Append(e);
  }
  EXPECT_TRUE(list.ReadFieldOfNumber(2, out));
  EXPECT_EQ(out, 200);
  // A number that is not found falls back to the first element, hence 100, and the call still
  // returns true. It fails on an empty list, so the result does not tell whether the number was
  // there.
  EXPECT_TRUE(list.ReadFieldOfNumber(9, out));
  EXPECT_EQ(out, 100);

  // An element that does not override DataWord gives 0, which replaces the 100 left in the
  // variable.
  Kel_OLLI plain;
  plain.AppendOne();
  EXPECT_TRUE(plain.ReadFieldOfNumber(1, out));
  EXPECT_EQ(out, 0);
}

TEST(OwningList, OwnsItsElementsClipboardAndScratch) {
  // The counter stands outside the inner block because the list's destructor still writes to it,
  // and the final total can be read only after that.
  int deleted = 0;
  {
    CountedList list(&deleted);
    list.AppendNewN(3);
    list.Select(0);
    list.CopySelected();
    list.SaveCurrentToScratch();
    list.DeleteSelected();
    EXPECT_EQ(deleted, 1);
    // DeleteSelected took one element and Clear takes the other two, which makes 3. The clipboard
    // and the scratch copy outlive Clear, or the count would be 5.
    list.Clear();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(list.SelectedIndex(), -1);
    EXPECT_EQ(list.CursorIndex(), -1);
    EXPECT_TRUE(list.IsModified());
    list.AppendNewN(2);
    list.Swap(0, 1);
    // Swapping moves elements without deleting or remaking them, so the counter stands still.
    EXPECT_EQ(deleted, 3);
  }
  // Two elements, the clipboard and the scratch copy went with the list.
  EXPECT_EQ(deleted, 7);
}

// The answer depends on an element: the empty list refuses even 500, which is accepted once one is
// there. Then 0 passes as well, but 541 does not.
TEST(OwningList, AcceptsClassIdOfTheElementAtThatIndex) {
  Kel_OLLI list;
  EXPECT_FALSE(list.AcceptsClassIdAt(500));
  list.AppendOne();
  EXPECT_TRUE(list.AcceptsClassIdAt(500));
  EXPECT_TRUE(list.AcceptsClassIdAt(0));
  EXPECT_FALSE(list.AcceptsClassIdAt(541));
}

}  // namespace

namespace {

TEST(OwningList, CursorWalkAndRelativeSelection) {
  Kel_OLLI list;
  AppendNumbers(list, {1, 2, 3, 4});
  list.At(2)->SetKind(0x1FF);
  // The kind is kept in one byte, so 0x1FF comes back as 0xFF.
  EXPECT_EQ(list.KindAt(2), 0xFF);
  ASSERT_TRUE(list.Rewind());
  EXPECT_FALSE(list.ScanFlag());
  EXPECT_TRUE(list.Next());
  EXPECT_TRUE(list.SeekRelative(2));
  EXPECT_EQ(list.CursorIndex(), 3);
  EXPECT_FALSE(list.Next());
  // A relative step beyond the start is clamped to index 0 and still counts as a success, unlike
  // Next, which fails on the last element.
  EXPECT_TRUE(list.SeekRelative(-10));
  EXPECT_EQ(list.CursorIndex(), 0);

  list.Select(1);
  // SelectBack clamps to index 0 as well but returns false when the step was too long. The
  // selection has moved all the same.
  EXPECT_FALSE(list.SelectBack(5));
  EXPECT_EQ(list.SelectedIndex(), 0);
  EXPECT_TRUE(list.SelectForward(3));
  EXPECT_EQ(list.SelectedIndex(), 3);
  list.Seek(1);
  EXPECT_TRUE(list.SelectCursor());
  EXPECT_EQ(list.Selected()->GetNumber(), 2);

  // Both indices are clamped, so this swaps the first and the last element.
  list.Swap(-3, 99);
  EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{4, 2, 3, 1}));
}

// The count stops at 32767, the highest value of a signed 16-bit integer, so the last usable index
// is 32766. AtGrow refuses the index above it, and a full list refuses another element and keeps
// its count.
TEST(OwningList, IndicesStayBelow32768) {
  Kel_OLLI list;
  EXPECT_EQ(list.AtGrow(32767), nullptr);
  EXPECT_NE(list.AtGrow(32766), nullptr);
  EXPECT_EQ(list.Count(), 32767);
  EXPECT_FALSE(list.AppendOne());
  EXPECT_EQ(list.Count(), 32767);
}

}  // namespace
