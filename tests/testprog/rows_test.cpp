// Rows: what Clear, CopyFrom and InitNew keep, the accumulated state, the in-use rule, the
// list line and caption, the state marks, names and texts that must read back from a line,
// and the binding of the common fields to form fields.
#include "testprog/Kel_PZE.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Kel_DC.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "tests/testprog/rows.h"

namespace {

// Pins down how a single row stores, copies, shows and binds its common fields. The tests fill
// rows through Apply or the setters and then look at them through getters, formatted lines, form
// boxes or a recording device context. Two distinctions run through them: a missing string is null
// and differs from an empty one, and the current state differs from the accumulated one. This
// setup gives each field its own non-default value, so a mixed-up or forgotten field shows.
const RowSetup kFull{0x21, 3, 12, 7, 5, 9, 2, 4, "Alpha", "first"};

TEST(Rows, ClearKeepsTheElementFieldsAndDropsTheRowsOwn) {
  Kel_PZE row;
  Apply(&row, kFull);
  row.Clear();
  EXPECT_EQ(row.GetFlags(), 0x21);
  EXPECT_EQ(row.State(), 3);
  EXPECT_EQ(row.GetNumber(), 12);
  EXPECT_EQ(row.GetSortKey(), 7);
  // State 3 survives above, while the accumulated 5 goes back to 0: the two are stored apart.
  EXPECT_EQ(row.Accumulated(), 0);
  EXPECT_EQ(row.Further(), 0);
  EXPECT_EQ(row.Usage(), 0);
  EXPECT_EQ(row.Group(), 0);
  EXPECT_EQ(row.Name(), nullptr);
  EXPECT_EQ(row.Text(), nullptr);
}

TEST(Rows, StringsAfterAClearStartAsNewOnes) {
  // A cleared row may keep its strings' storage; what it is given next must show nothing
  // of what stood there before.
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing and work only on the row they
    // are given.
    void (*give)(Kel_PZE& row);
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"set",
       [](Kel_PZE& r) {
         r.SetNameText("b");
         r.SetTextText("t");
       },
       "b", "t"},
      {"copied",
       [](Kel_PZE& r) {
         Kel_PZE source;
         source.SetNameText("cp");
         // Empty but present, so it is copied as an empty string; a null text would leave the
         // target's own alone.
         source.SetTextText("");
         r.CopyFrom(&source);
       },
       "cp", ""},
      {"read from a line",
       [](Kel_PZE& r) {
         Kel_BLC_STR line("5 2 3 4 x;y");
         r.ReadTextLine(1, 0, 0, &line);
       },
       "x", "y"},
  };
  for (const Case& c : cases) {
    Kel_PZE row;
    // Longer than anything given later, so leftover bytes of reused storage would show up behind
    // the new text.
    row.SetNameText("a much longer old name");
    row.SetTextText("an old text that is longer than any new one");
    row.Clear();
    ASSERT_EQ(row.Name(), nullptr) << c.what;
    ASSERT_EQ(row.Text(), nullptr) << c.what;
    c.give(row);
    ASSERT_NE(row.Name(), nullptr) << c.what;
    ASSERT_NE(row.Text(), nullptr) << c.what;
    EXPECT_EQ(NameOf(row), c.name) << c.what;
    EXPECT_EQ(TextOf(row), c.text) << c.what;
    // Bytes goes by the stored length; this also checks that the terminating zero sits right after
    // the new text.
    EXPECT_STREQ(row.Name()->Text(), c.name) << c.what;
    // A mark set in the string's earlier life must not carry over; a new string reports -1.
    EXPECT_EQ(row.Name()->Mark(), -1) << c.what;
    row.Clear();
    EXPECT_EQ(row.Name(), nullptr) << c.what << ": cleared again";
  }
}

TEST(Rows, CopyFromTakesEveryFieldButKeepsStringsTheSourceLacks) {
  Kel_PZE source;
  Apply(&source, kFull);
  Kel_PZE copy;
  ASSERT_TRUE(copy.CopyFrom(&source));
  ExpectSameRow(copy, source, Fields::All, "full copy");
  // A fold would have made it 5 | 3 = 7.
  EXPECT_EQ(source.Accumulated(), 5) << "copying does not fold the source's state into it";

  // Its name and text are null, not empty, so the copy takes the number 40 and leaves the target's
  // strings in place.
  Kel_PZE bare;
  bare.SetNumber(40);
  Kel_PZE named;
  named.SetNameText("keep");
  named.SetTextText("this");
  ASSERT_TRUE(named.CopyFrom(&bare));
  EXPECT_EQ(named.GetNumber(), 40);
  EXPECT_EQ(NameOf(named), "keep");
  EXPECT_EQ(TextOf(named), "this");

  // A null source is refused before anything in the row changes.
  EXPECT_FALSE(named.CopyFrom(nullptr));
  EXPECT_EQ(NameOf(named), "keep");
}

TEST(Rows, TakenStringsStayWithTheTakerWhenTheGiverReadsAgain) {
  // A reader's probe row gives its strings to the row it stores into, then reads the next
  // line: the stored row must keep what it was given, whatever string the probe held.
  struct Case {
    const char* what;
    void (*fill)(Kel_PZE& probe);
  };
  const Case cases[] = {
      {"read from a line",
       [](Kel_PZE& p) {
         // The name ends at the semicolon and the text is what follows it: x and y.
         Kel_BLC_STR line("5 2 3 4 x;y");
         p.ReadTextLine(1, 0, 0, &line);
       }},
      {"made by a field binding",
       [](Kel_PZE& p) {
         Kel_BOX name;
         name.SetFieldId(Kel_PZE::kFieldName);
         Kel_BOX text;
         text.SetFieldId(Kel_PZE::kFieldText);
         // Binding makes the missing strings for the boxes, so the setters below fill strings that
         // came from a binding. That is the second origin a taken string can have.
         ASSERT_TRUE(p.BindBox(&name, 0));
         ASSERT_TRUE(p.BindBox(&text, 0));
         p.SetNameText("x");
         p.SetTextText("y");
       }},
  };
  for (const Case& c : cases) {
    Kel_PZE probe;
    c.fill(probe);
    Kel_PZE stored;
    // The strings are handed over, not copied: the giver is left with null for both.
    stored.TakeStringsOf(&probe);
    EXPECT_EQ(probe.Name(), nullptr) << c.what;
    EXPECT_EQ(probe.Text(), nullptr) << c.what;
    probe.Clear();
    // Longer than x and y, so if the probe still shared storage with the stored row, reading this
    // line would overwrite what was stored.
    Kel_BLC_STR next("5 2 3 4 a longer next name;and a longer next text");
    probe.ReadTextLine(1, 0, 0, &next);
    EXPECT_EQ(NameOf(stored), "x") << c.what;
    EXPECT_EQ(TextOf(stored), "y") << c.what;
    EXPECT_EQ(NameOf(probe), "a longer next name") << c.what;

    Kel_PZE named;
    named.SetNameText("own");
    // Name and text are decided one by one: the name stays with the probe because the taker has
    // its own, while the text moves.
    named.TakeStringsOf(&probe);
    EXPECT_EQ(NameOf(named), "own") << c.what << ": a row with a name keeps it";
    EXPECT_EQ(TextOf(named), "and a longer next text") << c.what;
    EXPECT_EQ(NameOf(probe), "a longer next name") << c.what;
  }
}

TEST(Rows, InitNewAndTheAccumulatedState) {
  Kel_PZE row;
  // InitNew must replace these flags with 1, not add to them.
  row.SetFlags(0x30);
  row.InitNew();
  EXPECT_EQ(row.GetFlags(), 1);
  EXPECT_EQ(row.State(), 1);
  EXPECT_EQ(row.Accumulated(), 1);
  EXPECT_EQ(NameOf(row), " new ");

  row.SetKind(0x1FF);
  EXPECT_EQ(row.State(), 0xFF) << "only the low byte is kept";
  row.SetKind(4);
  // Drops what InitNew and the earlier states had gathered, so only 4 and 8 are collected from
  // here on.
  row.SetAccumulated(0x100);
  EXPECT_EQ(row.GetKind(), 4);
  row.SetKind(8);
  EXPECT_EQ(row.GetKind(), 12);
  // The states are joined by or: 0x100 | 4 | 8 is 0x10C, and its low byte 0x0C is the 12 returned
  // above.
  EXPECT_EQ(row.Accumulated(), 0x10C) << "the high byte stays, only the result is cut";
}

TEST(Rows, InUse) {
  struct Case {
    const char* what;
    RowSetup row;
    bool strict, loose;
  };
  // Strict asks only for a usage above 0. Loose also takes a non-zero state or a name or text that
  // is not empty. A number alone, such as the 5 in the second case, never makes a row used.
  const Case cases[] = {
      {"nothing set", {}, false, false},
      {"empty name and text", {1, 0, 5, 0, 0, 0, 0, 0, "", ""}, false, false},
      {"usage", {1, 0, 0, 0, 0, 0, 1, 0, nullptr, nullptr}, true, true},
      {"state", {1, 2, 0, 0, 0, 0, 0, 0, nullptr, nullptr}, false, true},
      {"name", {1, 0, 0, 0, 0, 0, 0, 0, "n", nullptr}, false, true},
      {"text", {1, 0, 0, 0, 0, 0, 0, 0, nullptr, "t"}, false, true},
      {"negative usage", {1, 0, 0, 0, 0, 0, -1, 0, nullptr, nullptr}, false, false},
  };
  for (const Case& c : cases) {
    Kel_PZE row;
    Apply(&row, c.row);
    EXPECT_EQ(row.IsInUse(true), c.strict) << c.what;
    EXPECT_EQ(row.IsInUse(false), c.loose) << c.what;
  }
}

TEST(Rows, ListLineAndCaption) {
  struct Case {
    RowSetup row;
    const char* line;
    const char* caption;
  };
  // The line has the number in 7 columns, two blanks, the name cut or padded to 8, then state,
  // usage and group in 6, 7 and 8 columns, a blank and the text. The caption sets the name
  // right-aligned in 8, so Alpha gets three blanks before it, and LongerName is cut to LongerNa in
  // both.
  const Case cases[] = {
      {{1, 3, 12, 0, 0, 0, 2, -4, "Alpha", "first"},
       "     12  Alpha        3      2      -4 first",
       "   Alpha: first"},
      {{1, 0, 1234567, 0, 0, 0, 0, 0, "LongerName", nullptr},
       "1234567  LongerNa     0      0       0 ",
       "LongerNa: "},
      {{1, 0, -5, 0, 0, 0, 0, 0, nullptr, "t"},
       "     -5               0      0       0 t",
       "        : t"},
  };
  for (const Case& c : cases) {
    Kel_PZE row;
    Apply(&row, c.row);
    Kel_BLC_STR line(120);
    ASSERT_TRUE(row.FormatListLine(&line));
    EXPECT_EQ(Bytes(line), c.line);
    Kel_BLC_STR caption(120);
    ASSERT_TRUE(row.FormatCaption(&caption));
    EXPECT_EQ(Bytes(caption), c.caption);
  }
}

TEST(Rows, StateMarks) {
  struct Case {
    std::int16_t state, accumulated;
    char mark, letter;
    bool accumulatedMark;
  };
  // In these cases state bit 1 gives the colon, otherwise bit 0 the dot: 5 shows a dot, 7 a colon.
  // Accumulated 8 turns the letter of state 5 from + to f, and 0x20 or 0x40 raises the accumulated
  // mark.
  const Case cases[] = {
      {0, 0, ' ', ' ', false},    {1, 0, '.', '.', false},   {2, 0, ':', '?', false},
      {3, 0, ':', 'x', false},    {5, 0, '.', '+', false},   {5, 8, '.', 'f', false},
      {7, 0x10, ':', 'F', false}, {4, 0x40, ' ', '?', true}, {0, 0x20, ' ', ' ', true},
  };
  for (const Case& c : cases) {
    Kel_PZE row;
    row.SetKind(c.state);
    // Set after the state, so that the row holds exactly the case's accumulated value.
    row.SetAccumulated(c.accumulated);
    EXPECT_EQ(row.StateMark(), c.mark) << c.state;
    EXPECT_EQ(row.RunStateLetter(), c.letter) << c.state << "/" << c.accumulated;
    EXPECT_EQ(row.HasAccumulatedMark(), c.accumulatedMark) << c.state << "/" << c.accumulated;
  }
}

TEST(Rows, NamesAndTextsThatWouldNotReadBackAreRefused) {
  struct Case {
    std::string value;
    bool asName, asText;
  };
  // A semicolon ends the name in a line, so a name may not hold one; the text comes last and may.
  // A line break would end the record early for both. The string with a zero byte needs its length
  // given, or it would stop at the a.
  const Case cases[] = {
      {"plain", true, true},      {"a;b", false, true},   {"a\rb", false, false},
      {"a\nb", false, false},     {"a\tb", false, false}, {std::string("a\0b", 3), false, false},
      {"\x14\x1f-7", true, true},
  };
  for (const Case& c : cases) {
    Kel_BLC_STR value;
    // Filled by bytes, as a plain C string would lose everything from the zero byte on.
    Fill(value, c.value);
    Kel_PZE row;
    row.SetNameText("old");
    row.SetTextText("old");
    EXPECT_EQ(row.SetName(&value), c.asName) << c.value;
    EXPECT_EQ(NameOf(row), c.asName ? c.value : "old") << c.value;
    EXPECT_EQ(row.SetText(&value), c.asText) << c.value;
    EXPECT_EQ(TextOf(row), c.asText ? c.value : "old") << c.value;
    // The static check must agree with the setters, so that a form can judge an entry before the
    // row is touched.
    EXPECT_EQ(Kel_PZE::AcceptsFieldText(Kel_PZE::kFieldName, &value), c.asName) << c.value;
    EXPECT_EQ(Kel_PZE::AcceptsFieldText(Kel_PZE::kFieldText, &value), c.asText) << c.value;
  }
}

TEST(Rows, NamesAndTextsAreCutToWhatALineHolds) {
  Kel_PZE row;
  // Too long is no failure for the setter: it cuts and returns true, while AcceptsFieldText below
  // refuses the same excess.
  ASSERT_TRUE(row.SetNameText(std::string(60, 'n').c_str()));
  ASSERT_TRUE(row.SetTextText(std::string(300, 't').c_str()));
  EXPECT_EQ(NameOf(row), std::string(Kel_PZE::kNameMax, 'n'));
  EXPECT_EQ(TextOf(row), std::string(Kel_PZE::kTextMax, 't'));
  const Kel_BLC_STR tooLong(std::string(Kel_PZE::kNameMax + 1, 'n').c_str());
  EXPECT_FALSE(Kel_PZE::AcceptsFieldText(Kel_PZE::kFieldName, &tooLong));
  EXPECT_TRUE(Kel_PZE::AcceptsFieldText(12, &tooLong)) << "other fields are not the row's to judge";
}

TEST(Rows, SetWithoutTextDeletesOrMakesAnEmptyString) {
  Kel_PZE row;
  ASSERT_TRUE(row.SetNameText(nullptr));
  ASSERT_NE(row.Name(), nullptr) << "a row without a name gets an empty one";
  EXPECT_EQ(NameOf(row), "");
  // The empty string made by the first call counts as a name, so the same call now deletes it.
  ASSERT_TRUE(row.SetNameText(nullptr));
  EXPECT_EQ(row.Name(), nullptr) << "with a name, it goes";
}

TEST(Rows, CommonFieldsBindToFormFields) {
  Kel_PZE row;
  Apply(&row, kFull);
  struct Case {
    std::int16_t fieldId;
    std::int16_t display;
    const char* shown;
  };
  // Fields 14 to 18 are accumulated state, usage, group, name and text, and 12 is the element's
  // number; the shown values are those of kFull.
  const Case cases[] = {
      {14, Kel_BOX0::kShowInt, "5"},      {15, Kel_BOX0::kShowInt, "2"},
      {16, Kel_BOX0::kShowInt, "4"},      {17, Kel_BOX0::kShowText, "Alpha"},
      {18, Kel_BOX0::kShowText, "first"}, {12, Kel_BOX0::kShowInt, "12"},
  };
  for (const Case& c : cases) {
    Kel_BOX box;
    box.Format().typeWord = c.display;
    box.SetFieldId(c.fieldId);
    ASSERT_TRUE(row.BindBox(&box, 0)) << c.fieldId;
    Kel_BLC_STR shown(40);
    ASSERT_TRUE(box.FormatValue(&shown)) << c.fieldId;
    EXPECT_EQ(Bytes(shown), c.shown) << c.fieldId;
  }
  Kel_BOX other;
  other.SetFieldId(12);
  // A class id that does not fit the row: field 12 must refuse it, field 17 ignores it.
  other.Format().classId = 520;
  EXPECT_FALSE(row.BindBox(&other, 0)) << "the element fields check the class id";
  other.SetFieldId(17);
  EXPECT_TRUE(row.BindBox(&other, 0)) << "the row's own fields do not";

  Kel_PZE bare;
  Kel_BOX text;
  text.SetFieldId(18);
  // The box needs a string to edit, so binding creates an empty one where the row had null.
  ASSERT_TRUE(bare.BindBox(&text, 0));
  EXPECT_NE(bare.Text(), nullptr) << "a missing string is made for the field";
}

// Notes where texts go; draws nothing.
class NotingDC : public Kel_DC {
 public:
  bool TextAtCell(const Kel_BLC* text, std::int32_t col, std::int32_t row) override {
    // Each call adds one entry such as text@3,5 followed by a bar, so a single comparison checks
    // text, place, order and number of draws.
    noted += Bytes(*text) + "@" + std::to_string(col) + "," + std::to_string(row) + "|";
    return true;
  }
  std::string noted;
};

TEST(Rows, ListLineAndCaptionAreDrawnWhereTheFieldSays) {
  Kel_PZE row;
  Apply(&row, kFull);
  Kel_BOX view;
  view.Format().column = 3;
  view.Format().row = 7;
  view.Format().valueWidth = 10;
  NotingDC dc;
  // The list line takes its column 3 from the box but its row 5 from the argument; the caption
  // uses the box's own row 7 and starts two columns past its right edge.
  row.DrawLine(&view, 5, &dc, 0);
  // A missing box, device context or row draws nothing, so just two entries are expected.
  row.DrawLine(nullptr, 5, &dc, 0);
  row.DrawLine(&view, 5, nullptr, 0);
  row.DrawRefCaption(&row, &view, &dc);
  row.DrawRefCaption(nullptr, &view, &dc);
  EXPECT_EQ(dc.noted, "     12  Alpha        3      2       4 first@3,5|   Alpha: first@" +
                          std::to_string(view.GetRightEdge() + 2) + ",7|");
}

TEST(Rows, AddBoxOnlyForRowsInUse) {
  Kel_MSK form;
  Kel_PZE unused;
  std::int16_t column = 4;
  std::int16_t line = 2;
  // An unused row adds no box and returns the line unchanged.
  EXPECT_EQ(unused.AddBox(column, line, &form, 0, 9), 2);
  EXPECT_EQ(form.Count(), 0);

  Kel_PZE row;
  Apply(&row, kFull);
  // The line is advanced in place as well as returned: it goes from 2 to 3 here, and the next call
  // puts its box on row 3 without line being set again.
  EXPECT_EQ(row.AddBox(column, line, &form, 0, 9), 3);
  EXPECT_EQ(row.AddBox(column, line, &form, 0, 17), 4);
  EXPECT_EQ(row.AddBox(column, line, &form, 0, 5), 4) << "other kinds add nothing";
  ASSERT_EQ(form.Count(), 2);
  auto* element = dynamic_cast<Kel_BOX0*>(form.At(0));
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->DisplayType(), Kel_BOX0::kShowElement);
  EXPECT_EQ(element->Format().row, 2);
  EXPECT_EQ(element->Format().classId, 1);
  EXPECT_EQ(element->GetNumber(), 12);
  EXPECT_EQ(element->Bound(), &row);
  auto* number = dynamic_cast<Kel_BOX0*>(form.At(1));
  ASSERT_NE(number, nullptr);
  // Only the low six bits are compared, since the type word may hold more than the display type.
  EXPECT_EQ(number->Format().typeWord & 0x3F, Kel_BOX0::kShowOption);
  EXPECT_EQ(number->GetFieldId(), 99);
  // The option box carries the row's number in its decimals and the row's name in its unit.
  EXPECT_EQ(number->Format().decimals, 12);
  EXPECT_EQ(number->Format().row, 3);
  ASSERT_NE(number->Format().unit, nullptr);
  EXPECT_EQ(Bytes(*number->Format().unit), "Alpha");
}

}  // namespace
