// Forms: form sections of every line type parsed into a form, the reading statuses, the
// fallback form, builders, binders, focus walk, clicks and list-line text.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "base/temp_folder.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "model/block_text.h"
#include "model/install_cfg.h"

namespace {

std::int16_t ReadInto(Kel_MSK& form, const std::string& text, std::int16_t n) {
  Kel_BLC_ASC block;
  block.SetText(text.c_str());
  return form.ReadSectionText(&block, n);
}

std::string Label(Kel_BOX* b) {
  return Str(b->Format().label);
}
std::string Unit(Kel_BOX* b) {
  return Str(b->Format().unit);
}

// One row of the reading table: the input, the status and field count expected from it, and one
// field to look at closely. A negative index means there is no field to check, and the values
// after it are then placeholders.
struct SectionCase {
  const char* what;
  const char* text;
  // The line at which reading starts, counted from 1. The first row passes 2 to step over its
  // leading "x" line.
  std::int16_t n;
  std::int16_t status;
  // Includes the empty fields made on the way to a higher index, so "21 5" alone gives 6.
  std::int32_t count;
  // The checked field: index, number, display type, label, unit.
  std::int32_t index;
  // Not the same as the index. In these rows a 21 or 26 line that addresses a field gives it index
  // + 1, a 27, 28 or 29 line brings its own number, and a field without a layout has 0.
  std::int32_t number;
  std::int16_t type;
  const char* label;
  const char* unit;
};

// A 21 line reads as index, type, field id, column, row, label width, value width, decimals, unit
// width, minimum and maximum. For example, "21 5 1 17 12 3 10 20 0 0 0 0" makes six fields: field
// 5 gets number 6 and type 1, while fields 0 to 4 keep number 0 and type 0. The last rows hold
// damaged or extreme input, where the reader must neither create huge numbers of fields nor
// overwrite a good one.
const SectionCase kSections[] = {
    {"layout and texts by index, ended by a blank line",
     "x\r\n21 0 1 17 12 3 10 20 0 0 0 0\r\n22 0 Name;kg;\r\n\r\n21 1 1 17 12 4 10 20 0 0 0 0\r\n",
     2, ST_OK, 1, 0, 1, 1, "Name", "kg"},
    {"an index creates every field before it", "21 5 1 17 12 3 10 20 0 0 0 0\r\n", 1, ST_OK, 6, 5,
     6, 1, "<none>", "<none>"},
    {"the fields before it stay empty", "21 5 1 17 12 3 10 20 0 0 0 0\r\n", 1, ST_OK, 6, 0, 0, 0,
     "<none>", "<none>"},
    {"the unit as the rest of the line (23)", "21 0 15 1 5 1 0 6 0 4 0 0\r\n23 0 m; s\r\n", 1,
     ST_OK, 1, 0, 1, 15, "<none>", "m; s"},
    {"the unit as the rest of the line (24)", "24 2 abc\r\n", 1, ST_OK, 3, 2, 0, 0, "<none>",
     "abc"},
    {"texts by number (25)", "21 0 15 1 5 1 0 6 0 4 0 0\r\n25 1 Val;V;\r\n", 1, ST_OK, 1, 0, 1, 15,
     "Val", "V"},
    {"a number no field has (25) changes nothing", "21 0 15 1 5 1 0 6 0 4 0 0\r\n25 7 Val;V;\r\n",
     1, ST_OK, 1, 0, 1, 15, "<none>", "<none>"},
    {"layout and texts in one line (26)", "26 1 15 12 12 4 10 6 0 0 0 999 Number;;\r\n", 1, ST_OK,
     2, 1, 2, 15, "Number", ""},
    {"26 beyond 98 appends without a number",
     "21 0 15 1 5 1 0 6 0 4 0 0\r\n26 120 1 17 1 2 5 8 0 0 0 0 A;B;\r\n", 1, ST_OK, 2, 1, 0, 1, "A",
     "B"},
    {"27 appends with its number", "27 40 0 5 0 15 12 20 6 10 6 0 4 0 99 Volt;V;\r\n", 1, ST_OK, 1,
     0, 40, 15, "Volt", "V"},
    {"28 appends with its number", "28 41 1 12 20 6 10 6 0 4 0 99 500 3 0 0 0 Kind;;\r\n", 1, ST_OK,
     1, 0, 41, 1, "Kind", ""},
    {"29 reads the text form",
     "29 5 15 21 12 5 10 6 /0 0 /36 0 7 /0 0 999 /0 0 0 0 0 ;Value;units;\r\n", 1, ST_OK, 1, 0, 5,
     15, "Value", "units"},
    {"20 is a form line that addresses nothing", "20 9 whatever\r\n", 1, ST_OK, 0, -1, 0, 0, "",
     ""},
    {"a title holding a number ends the form when a blank line comes first",
     "21 0 1 17 12 3 10 20 0 0 0 0\r\n\r\nTable 21 entries\r\n", 1, ST_OK, 1, 0, 1, 1, "<none>",
     "<none>"},
    {"a first line of another type gives no form", "30 1 2 3\r\n21 0 1 17 12 3 10 20 0 0 0 0\r\n",
     1, ST_NO_DATA, 0, -1, 0, 0, "", ""},
    {"a line past the end", "21 0 1 17 12 3 10 20 0 0 0 0\r\n", 5, ST_NOT_FOUND, 0, -1, 0, 0, "",
     ""},
    {"line 0 is no line", "21 0 1 17 12 3 10 20 0 0 0 0\r\n", 0, ST_NOT_FOUND, 0, -1, 0, 0, "", ""},
    {"an unbounded index is passed over",
     "21 100000000 1 17 12 3 10 20 0 0 0 0\r\n22 5000 A;B;\r\n", 1, ST_OK, 0, -1, 0, 0, "", ""},
    {"a negative index does not overwrite field 0",
     "21 0 1 17 12 3 10 20 0 0 0 0\r\n22 -1 A;B;\r\n26 -3 15 1 1 1 1 1 0 0 0 0 C;D;\r\n", 1, ST_OK,
     1, 0, 1, 1, "<none>", "<none>"},
    {"the lowest line type ends the form", "21 0 1 17 12 3 10 20 0 0 0 0\r\n-2147483648 0\r\n", 1,
     ST_OK, 1, 0, 1, 1, "<none>", "<none>"},
    {"a broken line keeps what it has and ends nothing", "21 0 1 17\r\n22 0 Name\r\n", 1, ST_OK, 1,
     0, 1, 1, "Name", ""},
};

// Runs each row on a fresh form, because a second load into the same form would keep the fields of
// the first.
TEST(FormSection, LineTypes) {
  for (const SectionCase& c : kSections) {
    SCOPED_TRACE(c.what);
    Kel_MSK form;
    // A mismatch here does not stop the row, so the count below is still reported and shows how
    // far the reader got.
    EXPECT_EQ(ReadInto(form, c.text, c.n), c.status);
    // Must be fatal, since At is called next with an index that relies on this count. It leaves
    // the whole test, so the rows after a failing one do not run.
    ASSERT_EQ(form.Count(), c.count);
    // Rows without a field to check all expect an empty form.
    if (c.index < 0) {
      continue;
    }
    // At hands out a more general type, so the cast is checked before the box is used.
    auto* box = dynamic_cast<Kel_BOX*>(form.At(c.index));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetNumber(), c.number);
    EXPECT_EQ(box->DisplayType(), c.type);
    EXPECT_EQ(Label(box), c.label);
    EXPECT_EQ(Unit(box), c.unit);
  }
}

// Follows single values of a layout into the format record. The section mixes line types on
// purpose: the 21 and 26 lines address indexes 0, 3, 4 and 5, leaving 1 and 2 empty, and the 27
// line is appended after them.
TEST(FormSection, LayoutValuesAndFormatKinds) {
  Kel_MSK form;
  ASSERT_EQ(ReadInto(form,
                     "21 0 1 17 12 3 10 20 0 0 0 0\r\n"
                     "26 3 15 1 5 1 0 6 130 4 0 0 A;;\r\n"
                     "26 4 15 1 5 1 0 6 64 4 0 0 B;;\r\n"
                     "21 5 193 1 5 1 0 6 0 4 0 0\r\n"
                     "27 7 4 5 1 23 2 20 6 10 1 0 0 0 0 Bit;;\r\n",
                     1),
            ST_OK);
  // Read from "21 0 1 17 12 3 10 20": after index 0 and type 1 come field id 17, column 12, row 3,
  // label width 10 and value width 20.
  auto* f0 = dynamic_cast<Kel_BOX*>(form.At(0));
  EXPECT_EQ(f0->GetFieldId(), 17);
  EXPECT_EQ(f0->Format().column, 12);
  EXPECT_EQ(f0->Format().row, 3);
  EXPECT_EQ(f0->Format().labelWidth, 10);
  EXPECT_EQ(f0->Format().valueWidth, 20);
  // The number format comes from the decimals place of the line here: 130 gives format 1 and 64
  // gives format 2.
  EXPECT_EQ(dynamic_cast<Kel_BOX*>(form.At(3))->Format().numberFormat, 1);
  EXPECT_EQ(dynamic_cast<Kel_BOX*>(form.At(4))->Format().numberFormat, 2);
  // Access bits ride in bits 6 and 7 of the older type word.
  auto* f5 = dynamic_cast<Kel_BOX*>(form.At(5));
  // The type word is 193, which is 128 + 64 + 1. Bits 6 and 7 give 193 >> 6 = 3 as access, and the
  // remaining 1 is the display type.
  EXPECT_EQ(f5->Format().access, 3);
  EXPECT_EQ(f5->DisplayType(), 1);
  // The 27 line carries number 7 but lands at index 6, the first place after index 5. Its three
  // values before the type, 4, 5 and 1, are the graphic kind, marker bits and number format.
  auto* f7 = dynamic_cast<Kel_BOX*>(form.At(6));
  EXPECT_EQ(f7->Format().graphicKind, 4);
  EXPECT_EQ(f7->Format().markerBits, 5);
  EXPECT_EQ(f7->Format().numberFormat, 1);
}

// The older layout: type word 0x83 is a static text (3) with access bits 2, and its font and
// colours ride in decimals, min and max. Every line type that carries a layout upgrades it but
// 29, whose text form holds the record as it is. The layout's place in the line differs.
TEST(FormSection, OlderLayoutUpgradedByEveryLineTypeButTheTextForm) {
  // The first four rows hold the same layout and so expect the same record. Type word 131 is 128 +
  // 3, giving type 3 and access 2; decimals 4 becomes the font, and 12.7 and 3.2 lose their
  // fractions to become colours 12 and 3. In the 29 row the type word stays 131, and access 1,
  // font 7 and colours 36 and 0 come from their own places in the line.
  struct Case {
    const char* line;
    std::int16_t typeWord;
    std::int16_t access;
    std::int16_t font;
    std::int16_t background;
    std::int16_t textColor;
  } cases[] = {
      {"21 0 131 17 11 6 10 20 4 0 12.7 3.2", 3, 2, 4, 12, 3},
      {"26 0 131 17 11 6 10 20 4 0 12.7 3.2 A;;", 3, 2, 4, 12, 3},
      {"27 9 0 0 0 131 17 11 6 10 20 4 0 12.7 3.2 A;;", 3, 2, 4, 12, 3},
      {"28 9 131 17 11 6 10 20 4 0 12.7 3.2 0 0 0 0 0 A;;", 3, 2, 4, 12, 3},
      {"29 9 131 17 11 6 10 20 /0 1 /36 0 7 /4 12.7 3.2 /0 0 0 0 0 ;A;;", 131, 1, 7, 36, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Kel_MSK form;
    // The line end is added here so that the table text can also serve as the trace message.
    ASSERT_EQ(ReadInto(form, std::string(c.line) + "\r\n", 1), ST_OK);
    ASSERT_EQ(form.Count(), 1);
    const Kel_MASKE& f = dynamic_cast<Kel_BOX*>(form.At(0))->Format();
    EXPECT_EQ(f.typeWord, c.typeWord);
    EXPECT_EQ(f.access, c.access);
    EXPECT_EQ(f.font, c.font);
    EXPECT_EQ(f.background, c.background);
    EXPECT_EQ(f.textColor, c.textColor);
    EXPECT_EQ(f.fieldId, 17);
    EXPECT_EQ(f.column, 11);
    EXPECT_EQ(f.row, 6);
    // Decimals is still 4 after the upgrade, so the font is copied from it and the old value is
    // not cleared.
    EXPECT_EQ(f.decimals, 4);
  }
}

// A type-29 line written for a field reads back into the same field, or is not written.
TEST(FormSection, WrittenLinesReadBackOrAreRefused) {
  // The texts in a type-29 line are separated by ';', so a unit that itself contains one would be
  // cut when read back. Such a field can arise because a 23 line takes the rest of its line as the
  // unit.
  struct Case {
    const char* what;
    const char* section;
    bool written;
  } cases[] = {
      {"plain texts", "21 0 1 17 12 3 10 20 0 0 0 0\r\n22 0 Name;kg;\r\n", true},
      {"a unit with ';' from the rest of a line", "21 0 1 17 12 3 10 20 0 0 0 0\r\n23 0 m; s\r\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kel_MSK form;
    ASSERT_EQ(ReadInto(form, c.section, 1), ST_OK);
    auto* box = dynamic_cast<Kel_BOX*>(form.At(0));
    Kel_BLC_STR line;
    // The result must be checked before the line is used: a refusal leaves it empty, and reading
    // it back would then prove nothing.
    ASSERT_EQ(box->WriteFormatLine(&line), c.written);
    if (!c.written) {
      EXPECT_EQ(line.Length(), 0);
      continue;
    }
    // The written line is read into a separate empty form, so the texts compared below can come
    // from that line alone.
    Kel_MSK again;
    ASSERT_EQ(ReadInto(again, Str(line) + "\r\n", 1), ST_OK);
    auto* back = dynamic_cast<Kel_BOX*>(again.At(0));
    EXPECT_EQ(Label(back), Label(box));
    EXPECT_EQ(Unit(back), Unit(box));
  }
  // The longest label whose line the reader keeps whole, and one more character.
  Kel_MSK form;
  // Starts from a field without texts, so that the length of the line around an empty label can be
  // measured first.
  ASSERT_EQ(ReadInto(form, "21 0 1 17 12 3 10 20 0 0 0 0\r\n", 1), ST_OK);
  auto* box = dynamic_cast<Kel_BOX*>(form.At(0));
  Kel_BLC_STR line;
  ASSERT_TRUE(box->WriteFormatLine(&line));
  // The label fills exactly what the first line left free. Each added character lengthens the line
  // by one, so the second write must come to kLineMax, and reading it back proves that the reader
  // accepts that length without cutting.
  const std::string label(static_cast<std::size_t>(kLineMax - line.Length()), 'L');
  box->SetLabelText(label.c_str());
  ASSERT_TRUE(box->WriteFormatLine(&line));
  EXPECT_EQ(line.Length(), kLineMax);
  Kel_MSK again;
  ASSERT_EQ(ReadInto(again, Str(line) + "\r\n", 1), ST_OK);
  EXPECT_EQ(Label(dynamic_cast<Kel_BOX*>(again.At(0))), label);
  // One character beyond the limit must be refused, because a reader that keeps kLineMax
  // characters would lose the end of the line.
  box->SetLabelText((label + "L").c_str());
  EXPECT_FALSE(box->WriteFormatLine(&line));
  // A tab set in code would come back as filler bytes.
  box->SetLabelText("a\tb");
  EXPECT_FALSE(box->WriteFormatLine(&line));
}

// Lines that address an index can be loaded repeatedly without adding fields, while a 27 line adds
// one on each load.
TEST(FormSection, LoadingTwiceOverwritesByIndexAndAppendsTheRest) {
  const std::string text =
      "21 0 1 17 12 3 10 20 0 0 0 0\r\n22 0 A;B;\r\n27 40 0 0 0 15 12 20 6 10 6 0 4 0 99 V;;\r\n";
  Kel_MSK form;
  ASSERT_EQ(ReadInto(form, text, 1), ST_OK);
  ASSERT_EQ(ReadInto(form, text, 1), ST_OK);
  // The first load gives field 0 and an appended field 1. The second overwrites field 0 and
  // appends again, making 3, so fields 1 and 2 both carry number 40: the reader does not reject a
  // repeated number.
  EXPECT_EQ(form.Count(), 3);
  EXPECT_EQ(form.At(2)->GetNumber(), 40);
}

// The installation's text folders and fallback form, for loads by name.
class FormFiles : public ::testing::Test {
 protected:
  // Runs once before the tests of this fixture, not before each of them, so what it sets up is
  // shared by them.
  static void SetUpTestSuite() { ASSERT_TRUE(StartOnInstallation(1)); }
  TempFolder m_tmp;
};

TEST_F(FormFiles, LoadsASectionOfAFileAndFallsBackOnFailure) {
  TempFolder::WriteBytes(
      m_tmp / "F.TXF",
      std::string(39, '\n') + "21 0 1 17 12 3 10 20 0 0 0 0\r\n22 0 Name;kg;\r\n\r\n30 0\r\n");
  struct Case {
    const char* what;
    // Owns its text, because the path is put together at run time and must outlive the building of
    // the table.
    std::string name;
    std::int16_t n;
    bool result;
    const char* unit;  // of the first field
  } cases[] = {
      {"the section", m_tmp.Win("F.TXF"), 40, true, "kg"},
      {"no form line there", m_tmp.Win("F.TXF"), 43, false, "The form cannot be found."},
      {"a missing file", m_tmp.Win("NONE.TXF"), 40, false, "The form cannot be found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kel_MSK form;
    // False does not mean an empty form. Both failures leave one fallback field whose unit holds
    // the message, so a caller that needs the requested form has to look at the result.
    EXPECT_EQ(form.Load(c.name.c_str(), c.n), c.result);
    ASSERT_EQ(form.Count(), 1);
    EXPECT_EQ(Unit(dynamic_cast<Kel_BOX*>(form.At(0))), c.unit);
  }
  Kel_MSK form;
  // Without a file name ReadSection answers with a status of its own, where Load has just a bool
  // to tell success from failure.
  EXPECT_EQ(form.ReadSection(nullptr, 1), ST_NO_PROGRAM);
}

// Covers the two ways to add boxes from code, including a null text, which each refuses in its own
// way: a null pointer from AddTextBox and false from AddValueBox.
TEST(FormBuild, TextAndValueBoxes) {
  Kel_MSK form;
  Kel_BOX* t = form.AddTextBox("Title", 3, 2, 4, 0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->DisplayType(), Kel_BOX0::kShowStatic);
  EXPECT_EQ(t->Format().background, 7);
  // The width is taken from the text: "Title" has 5 characters.
  EXPECT_EQ(t->Format().unitWidth, 5);
  Kel_BOX* u = form.AddTextBox("x", 1, 1, 0, 2, 0);
  EXPECT_EQ(u->Format().background, 0);
  EXPECT_EQ(form.AddTextBox(nullptr, 1, 1, 0, 0, 0), nullptr);
  EXPECT_TRUE(form.AddValueBox("12.5", 4, 5, 1, 2, 3));
  EXPECT_FALSE(form.AddValueBox(nullptr, 4, 5, 1, 2, 3));
  // Five calls, two of them refused, leave three boxes. A refused call takes no place, which is
  // why the value box is found at index 2 below.
  EXPECT_EQ(form.Count(), 3);
  EXPECT_EQ(dynamic_cast<Kel_BOX*>(form.At(2))->DisplayType(), Kel_BOX0::kShowTextOrReal);
}

// Contrasts two kinds of copy. A shifted copy changes position without touching the source form; a
// frozen copy also stops following the bound variables and keeps the values they had when it was
// made.
TEST(FormBuild, ShiftedCopiesLeaveTheSourceAndFrozenCopiesOwnTheirValue) {
  Kel_MSK source;
  ASSERT_EQ(ReadInto(source, "21 0 15 12 12 3 10 6 0 0 0 0\r\n21 1 1 17 20 4 10 8 0 0 0 0\r\n", 1),
            ST_OK);
  std::int32_t number = 42;
  Kel_BLC_STR name("Anna");
  dynamic_cast<Kel_BOX*>(source.At(0))->BindLong(&number);
  dynamic_cast<Kel_BOX*>(source.At(1))->BindString(&name);

  Kel_MSK shifted;
  ASSERT_TRUE(shifted.AppendBoxesShifted(&source, 2, 1));
  auto* s0 = dynamic_cast<Kel_BOX*>(shifted.At(0));
  // The shift of 2 columns and 1 row is added to each position: column 12 becomes 14 and row 3
  // becomes 4.
  EXPECT_EQ(s0->Format().column, 14);
  EXPECT_EQ(s0->Format().row, 4);
  EXPECT_EQ(dynamic_cast<Kel_BOX*>(source.At(0))->Format().column, 12);
  EXPECT_EQ(dynamic_cast<Kel_BOX*>(source.At(0))->Format().row, 3);

  auto* frozen = new Kel_MSK();
  ASSERT_TRUE(frozen->AppendBoxesFrozen(&source, 0, 0));
  // Both variables must change after the copying and before the formatting. A copy still tied to
  // them would then show 7 and "Bert".
  number = 7;
  name.SetText("Bert");
  std::string texts[2];
  for (int i = 0; i < 2; ++i) {
    auto* f = dynamic_cast<Kel_BOX*>(frozen->At(i));
    EXPECT_NE(f->Bound(), dynamic_cast<Kel_BOX*>(source.At(i))->Bound());
    Kel_BLC_STR v;
    f->FormatValue(&v);
    texts[i] = Str(v);
  }
  // Searches for the digits instead of comparing the whole text, so padding to the field width
  // does not matter.
  EXPECT_NE(texts[0].find("42"), std::string::npos);
  EXPECT_EQ(texts[1], "Anna");
  delete frozen;  // the copies free what they own
}

// Turns one row form into a heading row of labels, a heading row of units, or the same row
// elsewhere. Field 0 is a text field and field 1 a numeric one, because the label row treats them
// differently: "Name" moves to the unit place, while "Volts" stays in the label place.
TEST(FormBuild, HeaderRowsFromARowForm) {
  const std::string text =
      "21 0 1 17 5 3 10 8 0 3 0 0\r\n22 0 Name;-;\r\n21 1 15 12 20 3 10 6 0 2 0 0\r\n"
      "22 1 Volts;V;\r\n";
  struct Case {
    const char* what;
    // The three methods share one signature, here called with a column shift of 2 and row 1. That
    // gives 5 + 2 = 7 for a text heading, and for headings in the label place also the value
    // width: 5 + 2 + 8 = 15 and 20 + 2 + 6 = 28.
    void (Kel_MSK::*make)(std::int16_t, std::int16_t);
    // Field 0 and field 1: column, label, unit, label width, unit width.
    std::int16_t col0;
    const char* label0;
    const char* unit0;
    std::int16_t lw0, uw0;
    std::int16_t col1;
    const char* label1;
    const char* unit1;
    std::int16_t lw1, uw1;
  } cases[] = {
      {"labels", &Kel_MSK::MakeLabelRow, 7, "<none>", "Name", 0, 8, 28, "Volts", "<none>", 6, 0},
      {"units", &Kel_MSK::MakeUnitRow, 15, "-", "<none>", 8, 0, 28, "V", "<none>", 6, 0},
      {"moved", &Kel_MSK::MoveToRow, 7, "Name", "-", 0, 0, 22, "Volts", "V", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The methods change the form in place, so each case has to read it anew.
    Kel_MSK form;
    ASSERT_EQ(ReadInto(form, text, 1), ST_OK);
    std::int16_t v = 0;
    // Bound beforehand so that the end of the loop can tell whether the method kept or dropped the
    // binding.
    dynamic_cast<Kel_BOX*>(form.At(1))->BindShort(&v);
    (form.*c.make)(2, 1);
    auto* f0 = dynamic_cast<Kel_BOX*>(form.At(0));
    auto* f1 = dynamic_cast<Kel_BOX*>(form.At(1));
    EXPECT_EQ(f0->Format().column, c.col0);
    EXPECT_EQ(Label(f0), c.label0);
    EXPECT_EQ(Unit(f0), c.unit0);
    EXPECT_EQ(f0->Format().labelWidth, c.lw0);
    EXPECT_EQ(f0->Format().unitWidth, c.uw0);
    EXPECT_EQ(f1->Format().column, c.col1);
    EXPECT_EQ(Label(f1), c.label1);
    EXPECT_EQ(Unit(f1), c.unit1);
    EXPECT_EQ(f1->Format().labelWidth, c.lw1);
    EXPECT_EQ(f1->Format().unitWidth, c.uw1);
    EXPECT_EQ(f1->GetRow(), 1);
    // A moved row still shows data, so it keeps its type and binding. The two heading rows become
    // static text and must let go of the variable.
    const bool moved = c.make == &Kel_MSK::MoveToRow;
    EXPECT_EQ(f1->IsBound(), moved);
    EXPECT_EQ(f1->DisplayType(), moved ? 15 : Kel_BOX0::kShowStatic);
  }
}

// Fields 0 and 2 share field id 3, so one call can bind several fields; the last line adds a field
// with keys 500 and 2 after its layout.
TEST(FormBind, BindersByFieldIdAndKeys) {
  Kel_MSK form;
  ASSERT_EQ(ReadInto(form,
                     "21 0 15 3 1 1 5 6 0 0 0 0\r\n21 1 15 4 1 2 5 6 0 0 0 0\r\n"
                     "21 2 15 3 1 3 5 6 0 0 0 0\r\n"
                     "28 9 15 5 1 4 5 6 0 0 0 0 500 2 0 0 0 ;;\r\n",
                     1),
            ST_OK);
  std::int16_t v = 0;
  // The result is the number of fields bound: 2 for the shared id 3, and 0 for id 8, which no
  // field has.
  EXPECT_EQ(form.BindShortById(&v, 3), 2);
  EXPECT_EQ(form.BindShortById(&v, 8), 0);
  Kel_BLC_STR s;
  EXPECT_TRUE(form.BindStringById(4, &s));
  EXPECT_FALSE(form.BindStringById(8, &s));
  std::int32_t l = 0;
  // The first key matches but the second is 3 instead of 2, so nothing is bound.
  EXPECT_FALSE(form.BindLongByKeys(&l, 500, 3, 0));
  EXPECT_TRUE(form.BindLongByKeys(&l, 500, 2, 5));
  // Compares addresses: the field refers to the caller's variable itself, which must therefore
  // outlive its use.
  EXPECT_EQ(dynamic_cast<Kel_BOX*>(form.At(3))->Bound(), &l);

  // The argument is a row, not an index. Row 2 belongs to field 1, and field 0 on row 1 must stay
  // bound.
  form.UnbindRow(2);
  EXPECT_FALSE(dynamic_cast<Kel_BOX*>(form.At(1))->IsBound());
  EXPECT_TRUE(dynamic_cast<Kel_BOX*>(form.At(0))->IsBound());
  form.UnbindAll();
  for (int i = 0; i < form.Count(); ++i) {
    EXPECT_FALSE(dynamic_cast<Kel_BOX*>(form.At(i))->IsBound());
  }
}

// Fields 0 and 1 are static texts and fields 2 and 3 are bound numbers, so the walk may stop at 2
// and 3 alone. This gives it both an end and a stretch it must pass over.
TEST(FormFocus, PreviousFocusableEdges) {
  Kel_MSK form;
  ASSERT_EQ(ReadInto(form,
                     "21 0 3 0 1 1 5 6 0 0 0 0\r\n21 1 3 0 1 2 5 6 0 0 0 0\r\n"
                     "21 2 15 5 1 3 5 6 0 0 0 0\r\n21 3 15 6 1 4 5 6 0 0 0 0\r\n",
                     1),
            ST_OK);
  std::int16_t a = 0;
  std::int16_t b = 0;
  dynamic_cast<Kel_BOX*>(form.At(2))->BindShort(&a);
  dynamic_cast<Kel_BOX*>(form.At(3))->BindShort(&b);
  // Comes after the binding, so the update sees fields 2 and 3 with their variables attached.
  form.UpdateEditable(0);
  form.Select(0);
  // Going back from a field that cannot take the focus, with none before it, gives null. From
  // field 2, which can, the same call gives field 2 again.
  EXPECT_EQ(form.SelectPrevFocusable(), nullptr);
  form.Select(3);
  EXPECT_EQ(form.SelectPrevFocusable(), form.At(2));
  form.Select(2);
  EXPECT_EQ(form.SelectPrevFocusable(), form.At(2)) << "none before it can: it stays";
  form.Select(0);
  // Field 0 cannot take the focus and neither can field 1, so the call moves on to field 2 and
  // selects it; the next step starts from there.
  EXPECT_EQ(form.FocusSelectedOrNext(), form.At(2));
  EXPECT_EQ(form.SelectNextFocusable(), form.At(3));
  // The end is not symmetrical with the start: past the last field the walk gives null instead of
  // staying on field 3.
  EXPECT_EQ(form.SelectNextFocusable(), nullptr);
}

// In these rows 0x02 hides a field and 0x10 highlights it. Adding 0x08 limits that effect to an
// unbound field, so 0x0A is hidden unbound and drawn bound. Adding 0x20 ties it to the group mask:
// it holds for masks 0x0C and 0x04, which contain bit 0x04, and lapses for 0x03 and 0x01.
TEST(FormDraw, AccessBitsAgainstTheGroupMask) {
  struct Case {
    std::int16_t access;
    bool bound;
    std::int32_t mask;
    bool drawn;
    bool highlight;
  } cases[] = {
      {0x22, true, 0x0C, false, false}, {0x22, true, 0x03, true, false},
      {0x02, true, 0, false, false},    {0x0A, false, 0, false, false},
      {0x0A, true, 0, true, false},     {0x10, true, 0, true, true},
      {0x18, false, 0, true, true},     {0x18, true, 0, true, false},
      {0x30, true, 0x04, true, true},   {0x30, true, 0x01, true, false},
      {0x00, false, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "access " << c.access << " mask " << c.mask);
    Kel_MSK form;
    form.SetGroupMask(c.mask);
    Kel_BOX* box = form.AppendBox();
    // The number stays 4 in every row, so the results differ by access, binding and mask alone.
    box->SetNumber(4);
    box->Format().access = c.access;
    std::int16_t v = 0;
    if (c.bound) {
      box->BindShort(&v);
    }
    EXPECT_EQ(form.PrepareForDraw(box), c.drawn);
    // Checked for hidden fields as well, which must come out without a highlight.
    EXPECT_EQ(box->IsHighlighted(), c.highlight);
  }
}

// Fields 0 and 1 lie exactly on top of each other to show which one wins. Their label covers
// columns 5 to 9, the value 10 to 15 and the unit 16 to 18; field 2 has its value at 30 to 35.
TEST(FormMouse, HitTestFromTheLastAndClickFirstWithTwoValueHits) {
  Kel_MSK form;
  ASSERT_EQ(ReadInto(form,
                     "21 0 15 1 10 2 5 6 0 3 0 0\r\n21 1 15 2 10 2 5 6 0 3 0 0\r\n"
                     "21 2 15 3 30 2 5 6 0 3 0 0\r\n",
                     1),
            ST_OK);
  // Column 12 is inside the value of both fields, and the search from the last one makes field 1
  // the selected one. 93 is the answer for a hit on a value.
  EXPECT_EQ(form.HitTest(12, 2), 93);
  EXPECT_EQ(form.SelectedIndex(), 1);
  EXPECT_EQ(form.ClickFirst(12, 2), 93);
  EXPECT_EQ(form.SelectedIndex(), 1) << "the second of two value hits takes it";
  // Column 17 lies in the unit, one past its start at 10 + 6 = 16.
  EXPECT_EQ(form.ClickFirst(17, 2), 0) << "a unit hit counts as none";
  EXPECT_EQ(form.HitTest(31, 2), 93);
  EXPECT_EQ(form.SelectedIndex(), 2);
  EXPECT_EQ(form.HitTest(70, 2), 0);
  RECT r{};
  EXPECT_TRUE(form.GetExtent(&r));
  // The extent includes labels and units: the left edge is 10 - 5 = 5 and the right edge is 30 + 6
  // + 3 = 39.
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.right, 39);
  Kel_MSK empty;
  // An empty form has no extent, so the result must be checked before the rectangle is used.
  EXPECT_FALSE(empty.GetExtent(&r));
}

// Three fields of width 5 start at columns 1, 7 and 13, leaving one blank column between
// neighbours.
TEST(FormLines, RowTextPadsBlockedFields) {
  Kel_MSK form;
  ASSERT_EQ(ReadInto(form,
                     "21 0 15 1 1 3 5 5 0 0 0 0\r\n21 1 15 2 7 3 5 5 0 0 0 0\r\n"
                     "21 2 1 3 13 3 5 5 0 0 0 0\r\n22 2 Name;;\r\n",
                     1),
            ST_OK);
  std::int16_t a = 12;
  std::int16_t b = 345;
  Kel_BLC_STR s("Xy");
  dynamic_cast<Kel_BOX*>(form.At(0))->BindShort(&a);
  dynamic_cast<Kel_BOX*>(form.At(1))->BindShort(&b);
  dynamic_cast<Kel_BOX*>(form.At(2))->BindString(&s);
  // Hides the middle field although it is bound, so 345 must not show up in the text while its
  // columns still count.
  dynamic_cast<Kel_BOX*>(form.At(1))->Format().access = 0x02;
  Kel_BLC_STR line;
  line.Alloc(80);
  form.WriteRowText(&line, 0, 0);
  // "   12" fills columns 1 to 5. Then come one blank between fields, five for the hidden value
  // and one more, so "Xy" starts at column 13. Without the padding, later values would slide out
  // of line with their headings.
  EXPECT_EQ(Str(line), "   12       Xy");
  Kel_BLC_STR labels;
  labels.Alloc(80);
  form.WriteLabelsToLine(&labels, 3, 3);
  // The label starts at the field's own column 13, after 12 blanks, and so stands directly above
  // "Xy". The two fields without a label add no text.
  EXPECT_EQ(Str(labels), "            Name");
}

}  // namespace
