// Field format record: the text form byte for byte, reading it back, the older layout, the
// display-type rule, markers, ranges and values from files that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/Kel_BLC.h"
#include "model/block_text.h"
#include "model/Kel_MASKE.h"

namespace {

// Fills Kel_MASKE records by default, by hand or through ReadText, then checks them field by field
// and as the exact text WriteText gives. That text holds nineteen numbers in a fixed order,
// grouped by slashes, then label and unit, with one semicolon ahead of them and one closing each.
// Read and Written wrap the two directions for most tests; the tests that check the block itself
// or its position use a block of their own. Each test builds its own records, so this text is the
// shared piece.
constexpr const char* kExample = "1 5 10 3 20 12 /0 0 /36 0 7 /2 0 0 /0 0 0 0 0 ;Label;;";

// The block is local, so whatever ReadText does to it stays hidden here; the cutting test below
// therefore calls ReadText directly.
bool Read(Kel_MASKE& m, const char* text) {
  Kel_BLC_STR b(text);
  return m.ReadText(&b);
}

std::string Written(const Kel_MASKE& m) {
  Kel_BLC_STR b;
  m.WriteText(&b);
  return Str(b);
}

TEST(FieldFormat, Defaults) {
  Kel_MASKE m;
  EXPECT_EQ(m.background, 36);
  EXPECT_EQ(m.textColor, 0);
  EXPECT_EQ(m.font, 7);
  EXPECT_EQ(m.label, nullptr);
  EXPECT_EQ(Written(m), "0 0 0 0 0 0 /0 0 /36 0 7 /0 0 0 /0 0 0 0 0 ;;;");
}

TEST(FieldFormat, ReadsTheExample) {
  // The second text is the first without slashes, so the slashes may be absent on reading although
  // the writer puts them.
  for (const char* text : {kExample, "1 5 10 3 20 12 0 0 36 0 7 2 0 0 0 0 0 0 0 ;Label;;"}) {
    Kel_MASKE m;
    ASSERT_TRUE(Read(m, text)) << text;
    EXPECT_EQ(m.typeWord, 1);
    EXPECT_EQ(m.fieldId, 5);
    EXPECT_EQ(m.column, 10);
    EXPECT_EQ(m.row, 3);
    EXPECT_EQ(m.labelWidth, 20);
    EXPECT_EQ(m.valueWidth, 12);
    EXPECT_EQ(m.unitWidth, 0);
    EXPECT_EQ(m.access, 0);
    EXPECT_EQ(m.background, 36);
    EXPECT_EQ(m.textColor, 0);
    EXPECT_EQ(m.font, 7);
    EXPECT_EQ(m.decimals, 2);
    EXPECT_EQ(m.min, 0.0);
    EXPECT_EQ(m.max, 0.0);
    EXPECT_EQ(Str(m.label), "Label");
    EXPECT_EQ(Str(m.unit), "");
  }
}

TEST(FieldFormat, WritesByteExact) {
  // Members do not follow the order of the text: markers 0x05, graphic 65535 and class 541 come
  // out as "/541 0 65535 5 0", class first and markers fourth.
  struct Case {
    const char* name;
    std::int16_t typeWord, fieldId, column, row, labelWidth, valueWidth, unitWidth, access;
    std::int16_t decimals;
    double min, max;
    std::uint16_t markers, graphic;
    std::int16_t classId;
    const char* label;
    const char* unit;
    const char* text;
  };
  // A real of 0 is written as plain 0, others with a mantissa and, where needed, an exponent:
  // 1234.5 gives 1.2345E+3, 100 gives 1.0E+2 and 1 gives 1.0.
  const Case cases[] = {
      {"example", 1, 5, 10, 3, 20, 12, 0, 0, 2, 0, 0, 0, 0, 0, "Label", "", kExample},
      {"reals and negatives", 20, -3, 4, 5, 110, 8, 3, 2, 3, 1234.5, -0.00125, 0x05, 65535, 541,
       "U 12", "V", "20 -3 4 5 110 8 /3 2 /36 0 7 /3 1.2345E+3 -1.25E-3 /541 0 65535 5 0 ;U 12;V;"},
      {"absent texts", 3, 0, 1, 1, 0, 0, 0, 0, 0, 1.0, 100.0, 0, 0, 0, nullptr, nullptr,
       "3 0 1 1 0 0 /0 0 /36 0 7 /0 1.0 1.0E+2 /0 0 0 0 0 ;;;"},
  };
  for (const Case& c : cases) {
    Kel_MASKE m;
    m.typeWord = c.typeWord;
    m.fieldId = c.fieldId;
    m.column = c.column;
    m.row = c.row;
    m.labelWidth = c.labelWidth;
    m.valueWidth = c.valueWidth;
    m.unitWidth = c.unitWidth;
    m.access = c.access;
    m.decimals = c.decimals;
    m.min = c.min;
    m.max = c.max;
    m.markerBits = c.markers;
    m.graphicKind = c.graphic;
    m.classId = c.classId;
    if (c.label != nullptr) {
      m.label = new Kel_BLC_STR(c.label);
    }
    if (c.unit != nullptr) {
      m.unit = new Kel_BLC_STR(c.unit);
    }
    EXPECT_EQ(Written(m), c.text) << c.name;

    // A new record, so a value the reader drops cannot be masked by one left over from m.
    Kel_MASKE back;
    ASSERT_TRUE(Read(back, c.text)) << c.name;
    EXPECT_EQ(Written(back), c.text) << c.name;
    EXPECT_EQ(back.classId, c.classId);
    EXPECT_EQ(back.graphicKind, c.graphic);
    EXPECT_DOUBLE_EQ(back.min, c.min);
    EXPECT_DOUBLE_EQ(back.max, c.max);
    // Null and empty texts both write as nothing between semicolons, so a null label does not
    // survive the round trip as null.
    EXPECT_NE(back.label, nullptr) << "an absent text comes back empty";
  }
}

TEST(FieldFormat, LongLabelIsNotCut) {
  Kel_MASKE m;
  const std::string label(200, 'x');
  m.label = new Kel_BLC_STR(label.c_str());
  Kel_BLC_STR b;
  m.WriteText(&b);
  // The block just written is read again, so its position goes back to the start first.
  b.SetPos(0);
  Kel_MASKE back;
  ASSERT_TRUE(back.ReadText(&b));
  EXPECT_EQ(Str(back.label), label);
}

// ReadText changes the caller's block: everything behind the first semicolon, the unused tail
// included, is gone afterwards, and the texts live on in the record alone.
TEST(FieldFormat, ReadingCutsTheBlockAfterTheFirstSemicolon) {
  Kel_MASKE m;
  Kel_BLC_STR b("7 1 2 3 4 5 /6 0 /1 2 3 /4 0 0 /0 0 0 0 0 ;A9 8;B7;tail 99");
  ASSERT_TRUE(m.ReadText(&b));
  EXPECT_EQ(Str(b), "7 1 2 3 4 5 /6 0 /1 2 3 /4 0 0 /0 0 0 0 0 ;");
  EXPECT_EQ(Str(m.label), "A9 8");
  EXPECT_EQ(Str(m.unit), "B7");
  EXPECT_EQ(m.numberFormat, 0);
}

// A false result does not mean an untouched record. The four numbers present are stored, later
// fields keep their earlier values (font 9, number format 4), and the label is still taken.
TEST(FieldFormat, ShortTextKeepsWhatItRead) {
  Kel_MASKE m;
  m.font = 9;
  m.numberFormat = 4;
  EXPECT_FALSE(Read(m, "2 8 1 1 ;L;U;"));
  EXPECT_EQ(m.typeWord, 2);
  EXPECT_EQ(m.row, 1);
  EXPECT_EQ(m.labelWidth, 0);
  EXPECT_EQ(m.font, 9);
  EXPECT_EQ(m.numberFormat, 4);
  EXPECT_EQ(Str(m.label), "L");

  Kel_MASKE noTexts;
  // Nineteen numbers are enough for success; without a semicolon the texts stay null.
  EXPECT_TRUE(Read(noTexts, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"));
  EXPECT_EQ(noTexts.numberFormat, 19);
  EXPECT_EQ(noTexts.label, nullptr);
  EXPECT_FALSE(noTexts.ReadText(nullptr));
}

TEST(FieldFormat, FileValuesThatDoNotFitSaturate) {
  Kel_MASKE m;
  ASSERT_TRUE(Read(m, "99999 -99999 1 1 0 0 /0 0 /36 0 7 /0 1E999 -1E999 /0 0 70000 -4 0 ;;;"));
  EXPECT_EQ(m.typeWord, 32767);
  EXPECT_EQ(m.fieldId, -32768);
  // Reals too large for a double become 0, unlike the integers around them, which stop at the
  // nearest limit of their type.
  EXPECT_EQ(m.min, 0.0);
  EXPECT_EQ(m.max, 0.0);
  EXPECT_EQ(m.graphicKind, 65535);
  EXPECT_EQ(m.markerBits, 0);
}

// The low six bits of the old type word are the type and the two above them the access: 0x85 gives
// type 5 and access 2. For types 3, 27 and 35 the old decimals, min and max become font,
// background and text colour, cut to whole numbers, held to 16 bits, with NaN as 0. Type 5 keeps
// its colours and font.
TEST(FieldFormat, UpgradeFromTheOlderLayout) {
  struct Case {
    std::int16_t typeWord;
    std::int16_t decimals;
    double min, max;
    std::int16_t type, access, font, background, text;
  };
  const Case cases[] = {
      {0x85, 4, 12.7, 3.2, 5, 2, 7, 36, 0},
      {0x43, 4, 12.7, 3.2, 3, 1, 4, 12, 3},
      {0xE3, 2, 1e300, -1e300, 35, 3, 2, 32767, -32768},
      {0x1B, 1, std::nan(""), 5.9, 27, 0, 1, 0, 5},
  };
  for (const Case& c : cases) {
    Kel_MASKE m;
    m.typeWord = c.typeWord;
    m.decimals = c.decimals;
    m.min = c.min;
    m.max = c.max;
    m.Upgrade();
    EXPECT_EQ(m.typeWord, c.type) << c.typeWord;
    EXPECT_EQ(m.access, c.access) << c.typeWord;
    EXPECT_EQ(m.font, c.font) << c.typeWord;
    EXPECT_EQ(m.background, c.background) << c.typeWord;
    EXPECT_EQ(m.textColor, c.text) << c.typeWord;
  }
}

// Only the low six bits count, so 0x57 shows as 23. Types 11 to 14, 18 and 19 share display type
// 15, while 16 and 17 stay themselves.
TEST(FieldFormat, DisplayType) {
  struct Case {
    std::int16_t typeWord;
    std::int16_t display;
  };
  for (const Case& c :
       {Case{11, 15}, Case{12, 15}, Case{13, 15}, Case{14, 15}, Case{15, 15}, Case{18, 15},
        Case{19, 15}, Case{16, 16}, Case{17, 17}, Case{0x57, 23}, Case{0x81, 1}, Case{20, 20}}) {
    Kel_MASKE m;
    m.typeWord = c.typeWord;
    EXPECT_EQ(m.DisplayType(), c.display) << c.typeWord;
  }
}

// MarkerBit(n) gives the position of the n-th set bit from the bottom, and 0 when there is none,
// which looks like bit 0; MarkerCount tells them apart. Only eight bits count: 0x1A0 has bits 5, 7
// and 8 set but yields two markers.
TEST(FieldFormat, Markers) {
  Kel_MASKE m;
  m.markerBits = 0x05;
  EXPECT_EQ(m.MarkerCount(), 2);
  EXPECT_EQ(m.MarkerBit(0), 0);
  EXPECT_EQ(m.MarkerBit(1), 2);
  EXPECT_EQ(m.MarkerBit(2), 0);
  m.markerBits = 0x1A0;
  EXPECT_EQ(m.MarkerCount(), 2);
  EXPECT_EQ(m.MarkerBit(0), 5);
  EXPECT_EQ(m.MarkerBit(1), 7);
}

TEST(FieldFormat, OrderRange) {
  Kel_MASKE m;
  m.min = 5;
  m.max = 2;
  EXPECT_TRUE(m.OrderRange());
  EXPECT_EQ(m.min, 2);
  EXPECT_EQ(m.max, 5);
  m.min = m.max = 0;
  EXPECT_FALSE(m.OrderRange());
}

TEST(FieldFormat, CopyOwnsItsTexts) {
  Kel_MASKE a;
  ASSERT_TRUE(Read(a, kExample));
  a.unit->SetText("mV");
  Kel_MASKE b;
  EXPECT_TRUE(b.CopyFrom(&a));
  a.label->SetText("changed");
  EXPECT_EQ(Str(b.label), "Label");
  EXPECT_EQ(Str(b.unit), "mV");
  EXPECT_EQ(Written(b), "1 5 10 3 20 12 /0 0 /36 0 7 /2 0 0 /0 0 0 0 0 ;Label;mV;");
  // Copying from null fails and also drops the texts the record held.
  EXPECT_FALSE(b.CopyFrom(nullptr));
  EXPECT_EQ(b.label, nullptr);
  b.PresetText();
  EXPECT_EQ(Written(b), "1 0 28 2 25 35 /0 0 /36 0 7 /0 0 0 /0 0 0 0 0 ;;;");
}

}  // namespace
