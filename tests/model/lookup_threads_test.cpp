// Lookups that leave a list's cursor alone: by index, by number, by name, selection and
// resolving, and the text table read from two threads at once (run under the thread
// sanitizer).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/Kel_BLC.h"
#include "model/Kel_ER.h"
#include "model/Kel_LDBO.h"
#include "model/Kel_LDBO_TXT.h"
#include "model/block_text.h"

namespace {

// Element i gets the name K and i, the text "text" and i, and stands at index i - 1. The lookups
// expect its number to be i as well, so name, number and text can be checked against each other.
void FillNumbered(Kel_LDBO& list, int n) {
  for (int i = 1; i <= n; ++i) {
    auto* e = static_cast<Kel_LDBE*>(list.AppendNew());
    e->Name().SetText(("K" + std::to_string(i)).c_str());
    e->Text().SetText(("text " + std::to_string(i)).c_str());
  }
}

TEST(CursorFreeLookups, LeaveTheCursorWhereItWas) {
  struct Case {
    const char* what;
    bool (*lookup)(Kel_LDBO&);
  };
  const Case cases[] = {
      {"peek an index", [](Kel_LDBO& l) { return l.Peek(7)->GetNumber() == 8; }},
      {"peek beyond the end", [](Kel_LDBO& l) { return l.Peek(99)->GetNumber() == 10; }},
      {"peek a number", [](Kel_LDBO& l) { return l.PeekNumber(9)->GetNumber() == 9; }},
      {"a number no element has", [](Kel_LDBO& l) { return l.PeekNumber(42) == nullptr; }},
      {"index of a number", [](Kel_LDBO& l) { return l.IndexOfNumber(6) == 5; }},
      {"peek a name",
       [](Kel_LDBO& l) {
         // The key is in lower case while the element is called K4, so the lookup by name must
         // ignore case.
         Kel_BLC_STR key("k4");
         return l.PeekName(&key) != nullptr && l.PeekName(&key)->GetNumber() == 4;
       }},
      {"select", [](Kel_LDBO& l) { return l.Select(8) && l.SelectedIndex() == 8; }},
      {"resolve",
       [](Kel_LDBO& l) {
         Kel_ER ref;
         ref.SetNumber(5);
         return l.Resolve(&ref, true) && ref.Element() == l.Peek(4);
       }},
      {"read a data word",
       [](Kel_LDBO& l) {
         std::int32_t out = -1;
         return l.ReadFieldOfNumber(3, out);
       }},
  };
  for (const Case& c : cases) {
    Kel_LDBO list;
    FillNumbered(list, 10);
    ASSERT_TRUE(list.Seek(2));
    EXPECT_TRUE(c.lookup(list)) << c.what;
    EXPECT_EQ(list.CursorIndex(), 2) << c.what;
    // Index and element are both compared, because a cursor could keep its index and still point
    // at another element.
    EXPECT_EQ(list.Current(), list.Peek(2)) << c.what;
  }
}

// Without elements there is nothing to clamp to: lookups that give an element return null, and the
// index lookup gives -1.
TEST(CursorFreeLookups, EmptyList) {
  Kel_LDBO list;
  Kel_BLC_STR key("K1");
  EXPECT_EQ(list.Peek(0), nullptr);
  EXPECT_EQ(list.PeekNumber(1), nullptr);
  EXPECT_EQ(list.IndexOfNumber(1), -1);
  EXPECT_EQ(list.PeekName(&key), nullptr);
}

// Two threads resolve texts through one table, as the run's reports and the forms do.
TEST(CursorFreeLookups, TextTableResolvedFromTwoThreads) {
  Kel_LDBO_TXT table;
  FillNumbered(table, 200);
  // Starting at 1 and 4 with a step of 7, the two threads resolve different names (1, 8, 15 and 4,
  // 11, 18), so an answer mixed up between them shows as a wrong text. The repeated rounds give
  // them time to overlap.
  auto resolve = [&table](int from) {
    for (int round = 0; round < 50; ++round) {
      for (int i = from; i <= 200; i += 7) {
        Kel_BLC_STR t(("#{K" + std::to_string(i) + "}").c_str());
        table.ResolveText(&t);
        if (Str(t) != "text " + std::to_string(i)) {
          ADD_FAILURE() << "K" << i << " gave " << Str(t);
          return;
        }
      }
    }
  };
  std::thread other(resolve, 1);
  resolve(4);
  // The thread reads the table by reference, so it has to end before the table goes. Destroying a
  // thread that was not joined would also end the program.
  other.join();
}

}  // namespace
