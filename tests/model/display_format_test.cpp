// Display formats: the short text form both ways, value, unit and range writing, widths and
// the binding of the format's fields to form fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/Kel_BLC.h"
#include "model/block_text.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_DF.h"

namespace {

// The parameters are plain ints so that the case tables need no casts; the narrowing to the
// format's small fields happens here.
void MakeFormat(Kel_DF0& f, int width, int decimals, int kind, int exponent, char prefix,
                const char* unit) {
  f.width = static_cast<std::uint8_t>(width);
  f.decimals = static_cast<std::uint8_t>(decimals);
  f.kind = static_cast<std::uint8_t>(kind);
  f.exponent = static_cast<std::int16_t>(exponent);
  f.prefix = prefix;
  f.unit.SetText(unit);
}

TEST(DisplayFormat, NewAndDefault) {
  Kel_DF0 f;
  EXPECT_EQ(f.width, 0);
  EXPECT_EQ(f.prefix, ' ');
  EXPECT_EQ(f.unit.Length(), 0);
  f.SetDefault();
  EXPECT_EQ(f.width, 10);
  EXPECT_EQ(f.decimals, 2);
  EXPECT_EQ(Str(f.unit), "units");
  // The total is the value width plus the unit, 10 + 5; a blank prefix takes no cell, and any
  // other adds one.
  EXPECT_EQ(f.TotalWidth(), 15);
  f.prefix = 'm';
  EXPECT_EQ(f.TotalWidth(), 16);
  f.ClearFormat();
  EXPECT_EQ(f.TotalWidth(), 0);
}

// The third number packs two fields: the kind in the low four bits and, above them, the exponent
// plus 15, with 0 standing for exponent 0. Kind 2 with exponent -3 gives 12 * 16 + 2 = 194, and
// kind 3 with 16 gives 31 * 16 + 3 = 499. Kind 0x1A loses its upper bit and is written as 10. A
// zero prefix is written as a blank.
TEST(DisplayFormat, WritesItsTextForm) {
  struct Case {
    int width, decimals, kind, exponent;
    char prefix;
    const char* unit;
    const char* text;
  };
  const Case cases[] = {
      {10, 3, 2, -3, 'm', "V", "10 3 194 mV"},  {10, 2, 0, 0, ' ', "V", "10 2 0  V"},
      {8, 1, 1, 0, 0, "", "8 1 1  "},           {6, 0, 3, 16, 'k', "Hz", "6 0 499 kHz"},
      {12, 4, 0x1A, 0, ' ', "A", "12 4 10  A"},
  };
  for (const Case& c : cases) {
    Kel_DF0 f;
    MakeFormat(f, c.width, c.decimals, c.kind, c.exponent, c.prefix, c.unit);
    Kel_BLC_STR b;
    EXPECT_TRUE(f.WriteText(&b));
    EXPECT_EQ(Str(b), c.text);
  }
  Kel_DF0 f;
  EXPECT_FALSE(f.WriteText(nullptr));
}

TEST(DisplayFormat, ReadsItsTextForm) {
  struct Case {
    const char* text;
    int width, decimals, kind, exponent;
    char prefix;
    const char* unit;
  };
  // A width with 128 added, 138 = 128 + 10, marks a second form in which the third number is read
  // differently: its 2 gives kind 1. Width and decimals are limited to a byte, so -4 becomes 0 and
  // 999 becomes 255.
  const Case cases[] = {
      {"10 3 194 mV", 10, 3, 2, -3, 'm', "V"},
      {"138 3 2 mV", 10, 3, 1, 0, 'm', "V"},
      {"10 2 0  V", 10, 2, 0, 0, ' ', "V"},
      {"6 0 499 kHz", 6, 0, 3, 16, 'k', "Hz"},
      {"-4 999 0 xA", 0, 255, 0, 0, 'x', "A"},
      {"10 3", 10, 3, 0, 0, ' ', ""},  // no prefix character: a blank, as it is written
  };
  for (const Case& c : cases) {
    Kel_DF0 f;
    Kel_BLC_STR b(c.text);
    EXPECT_TRUE(f.ReadText(&b)) << c.text;
    EXPECT_EQ(f.width, c.width) << c.text;
    EXPECT_EQ(f.decimals, c.decimals) << c.text;
    EXPECT_EQ(f.kind, c.kind) << c.text;
    EXPECT_EQ(f.exponent, c.exponent) << c.text;
    EXPECT_EQ(f.prefix, c.prefix) << c.text;
    EXPECT_EQ(Str(f.unit), c.unit) << c.text;
  }
}

TEST(DisplayFormat, ExponentsSurviveTheTextForm) {
  for (int e = -15; e <= 16; ++e) {
    Kel_DF0 f;
    MakeFormat(f, 10, 2, 0, e, ' ', "V");
    Kel_BLC_STR b;
    f.WriteText(&b);
    Kel_DF0 back;
    b.SetPos(0);
    back.ReadText(&b);
    // Exponent -15 would be stored as -15 + 15 = 0, which is the mark for exponent 0, so it cannot
    // survive the round trip.
    EXPECT_EQ(back.exponent, e == -15 ? 0 : e) << e;
  }
}

TEST(DisplayFormat, LargestValue) {
  struct Case {
    int width, decimals;
    int power;
  };
  // The power is the number of digits before the point less one: 10 - 2 decimals - 1 for the point
  // leaves 7 digits, so 6. Without decimals there is no point to subtract. Widths 15 and 16, and a
  // width with no room before the point, fall back to power 0.
  for (const Case& c : {Case{10, 2, 6}, Case{10, 0, 9}, Case{16, 2, 0}, Case{15, 0, 0},
                        Case{3, 2, 0}, Case{4, 1, 1}}) {
    Kel_DF0 f;
    MakeFormat(f, c.width, c.decimals, 0, 0, ' ', "");
    EXPECT_DOUBLE_EQ(f.GetLargestValue(), 1.234567890123 * std::pow(10.0, c.power))
        << c.width << " " << c.decimals;
  }
}

TEST(DisplayFormat, WritesUnitsAndValues) {
  struct Case {
    char prefix;
    char terminator;
    const char* text;
    int count;
  };
  // The result is the number of characters written. A blank prefix and the 'F' are left out, and a
  // terminator of 0 writes nothing.
  for (const Case& c : {Case{' ', 0, "V", 1}, Case{'k', 0, "kV", 2}, Case{'k', ';', "kV;", 3},
                        Case{'F', 0, "V", 1}}) {
    Kel_DF0 f;
    MakeFormat(f, 6, 1, 0, 0, c.prefix, "V");
    Kel_BLC_STR b;
    EXPECT_EQ(f.WriteUnit(&b, c.terminator), c.count) << c.text;
    EXPECT_EQ(Str(b), c.text);
  }

  Kel_DF0 f;
  MakeFormat(f, 8, 2, 0, 0, 'm', "A");
  Kel_BLC_STR b;
  // Eight cells for the value and one for the terminator. The writers append, which is why the
  // block is cleared between the calls.
  EXPECT_EQ(f.Format(3.14159, &b, ';'), 9);
  EXPECT_EQ(Str(b), "    3.14;");
  b.Clear();
  EXPECT_EQ(f.FormatWithUnit(3.14159, &b, 0), 10);
  EXPECT_EQ(Str(b), "    3.14mA");
  b.Clear();
  // The one extra decimal is cut and not rounded, 3.141 instead of 3.142, and it is not part of
  // the returned 8.
  EXPECT_EQ(f.FormatValueWide(3.14159, &b, 0, 1), 8);
  EXPECT_EQ(Str(b), "    3.141");
  EXPECT_EQ(f.Format(1.0, nullptr, 0), 0);
}

TEST(DisplayFormat, FormatsRanges) {
  Kel_DF0 f;
  MakeFormat(f, 6, 1, 0, 0, 'm', "V");
  Kel_BLC_STR b;
  // A bound of zero is written as blanks of the full width, so the columns stay aligned, and the
  // unit follows without its prefix.
  f.FormatRange(0, 5, &b);
  EXPECT_EQ(Str(b), "      ...   5.0V");
  b.Clear();
  f.FormatRange(-1.5, 0, &b);
  EXPECT_EQ(Str(b), "  -1.5...      V");
}

TEST(DisplayFormat, SetMasksAndMinimumWidth) {
  Kel_DF0 f;
  // The 32 in each number is masked away: 40 - 32 = 8 and 35 - 32 = 3.
  f.Set(40, 35, "Ohm");
  EXPECT_EQ(f.width, 8);
  EXPECT_EQ(f.decimals, 3);
  EXPECT_EQ(Str(f.unit), "Ohm");
  f.Set(5, 1, nullptr);
  EXPECT_EQ(f.unit.Length(), 0);

  struct Case {
    int width, decimals, kind, min;
  };
  // With four decimals kinds 1 and 2 need at least 11 cells, while kind 0 is content with its own
  // width. A width that is already larger stays.
  for (const Case& c :
       {Case{8, 4, 2, 11}, Case{8, 4, 0, 8}, Case{8, 4, 1, 11}, Case{14, 4, 2, 14}}) {
    MakeFormat(f, c.width, c.decimals, c.kind, 0, ' ', "");
    EXPECT_EQ(f.MinWidth(), c.min) << c.kind;
  }

  Kel_DF0 g;
  MakeFormat(g, 9, 3, 4, -6, 'u', "A");
  // The copy is checked through the text form, which covers all fields at once: (-6 + 15) * 16 + 4
  // = 148.
  f.CopyFrom(&g);
  Kel_BLC_STR b;
  f.WriteText(&b);
  EXPECT_EQ(Str(b), "9 3 148 uA");
}

TEST(DisplayFormat, BindsItsFieldsToFormFields) {
  Kel_DF f;
  MakeFormat(f, 10, 2, 1, -3, 'm', "V");
  struct Case {
    std::int16_t id;
    bool bound;
    std::uint8_t dataType;
    std::int32_t value;
  };
  const Case cases[] = {
      {24, true, Kel_BOX0::kDataShort, -3}, {25, true, Kel_BOX0::kDataByte, 1},
      {26, true, Kel_BOX0::kDataByte, 10},  {27, true, Kel_BOX0::kDataByte, 2},
      {28, true, Kel_BOX0::kDataByte, 'm'}, {29, true, Kel_BOX0::kDataString, 0},
      {30, false, Kel_BOX0::kDataNone, 0},
  };
  for (const Case& c : cases) {
    Kel_BOX0 field;
    field.SetFieldId(c.id);
    // With 0 as the second argument the field's own id decides; the call with 29 further down
    // names the id for a field that has none set.
    EXPECT_EQ(f.BindBox(&field, 0), c.bound) << c.id;
    EXPECT_EQ(field.DataType(), c.dataType) << c.id;
    std::int32_t v = 0;
    // The unit is text, so it has no integer to compare; its binding is checked by address below.
    if (c.bound && c.dataType != Kel_BOX0::kDataString) {
      ASSERT_TRUE(field.GetInt(v));
      EXPECT_EQ(v, c.value) << c.id;
    }
  }
  Kel_BOX0 unit;
  EXPECT_TRUE(f.BindBox(&unit, 29));
  // The field points at the format's own unit and not at a copy, so the format must outlive the
  // bound field.
  EXPECT_EQ(unit.Bound(), &f.unit);
  EXPECT_FALSE(f.BindBox(nullptr, 24));
}

}  // namespace
