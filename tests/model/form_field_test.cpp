// Form field: every display type through text and back, ranges, texts, number formats,
// focus rules, ownership of bound data, form lines and the list-line writer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/Kel_BLC.h"
#include "model/block_text.h"
#include "model/Kel_BIG.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_DF.h"
#include "model/Kel_ER.h"

namespace {

// One variable of every kind a field can be bound to.
struct Vars {
  // Fields work directly on these variables, so a Vars has to outlive its use by the field; the
  // tests declare it ahead of the field.
  std::int16_t s = 0;
  std::int32_t l = 0;
  std::uint8_t b = 0;
  std::uint16_t us = 0;
  std::uint32_t ul = 0;
  double d = 0;
  std::uint8_t bits = 0;
  Kel_BLC_STR str;
  Kel_BLC_STR block;
  Kel_ER ref;
  SYSTEMTIME time{};

  // A code without a case leaves the field unbound and reports nothing, so a mistyped code shows
  // up only as failed parsing or formatting.
  void Bind(Kel_BOX0& f, std::uint8_t dt) {
    switch (dt) {
      case Kel_BOX0::kDataString:
        f.BindString(&str);
        break;
      case Kel_BOX0::kDataBlock:
        f.BindBlock(&block);
        break;
      case Kel_BOX0::kDataShort:
        f.BindShort(&s);
        break;
      case Kel_BOX0::kDataLong:
        f.BindLong(&l);
        break;
      case Kel_BOX0::kDataByte:
        f.BindByte(&b);
        break;
      case Kel_BOX0::kDataUShort:
        f.BindUShort(&us);
        break;
      case Kel_BOX0::kDataULong:
        f.BindULong(&ul);
        break;
      case Kel_BOX0::kDataDouble:
        f.BindDouble(&d);
        break;
      case Kel_BOX0::kDataBitByte:
        f.BindBitByte(&bits);
        break;
      case Kel_BOX0::kDataObject:
        f.BindObject(&ref);
        break;
      case Kel_BOX0::kDataTime:
        f.BindTime(&time);
        break;
      default:
        break;
    }
  }

  void Set(std::uint8_t dt, double v) {
    // The detour through 64 bits keeps 3000000000 intact on its way to the unsigned 32-bit
    // variable; the double case uses v itself to keep its fraction.
    const auto i = static_cast<std::int64_t>(v);
    switch (dt) {
      case Kel_BOX0::kDataShort:
        s = static_cast<std::int16_t>(i);
        break;
      case Kel_BOX0::kDataLong:
        l = static_cast<std::int32_t>(i);
        break;
      case Kel_BOX0::kDataByte:
        b = static_cast<std::uint8_t>(i);
        break;
      case Kel_BOX0::kDataUShort:
        us = static_cast<std::uint16_t>(i);
        break;
      case Kel_BOX0::kDataULong:
        ul = static_cast<std::uint32_t>(i);
        break;
      case Kel_BOX0::kDataDouble:
        d = v;
        break;
      case Kel_BOX0::kDataBitByte:
        bits = static_cast<std::uint8_t>(i);
        break;
      case Kel_BOX0::kDataObject:
        ref.SetNumber(static_cast<std::int32_t>(i));
        break;
      default:
        break;
    }
  }

  // Each integer kind here fits a double exactly, so comparing as double loses nothing. Strings,
  // blocks and times have no number and give 0.
  double Get(std::uint8_t dt) const {
    switch (dt) {
      case Kel_BOX0::kDataShort:
        return s;
      case Kel_BOX0::kDataLong:
        return l;
      case Kel_BOX0::kDataByte:
        return b;
      case Kel_BOX0::kDataUShort:
        return us;
      case Kel_BOX0::kDataULong:
        return ul;
      case Kel_BOX0::kDataDouble:
        return d;
      case Kel_BOX0::kDataBitByte:
        return bits;
      case Kel_BOX0::kDataObject:
        return ref.Number();
      default:
        return 0;
    }
  }
};

// Character 149 is above 127, hence the cast; together with ">" it is the text of a chosen option.
const std::string kBulletMark = std::string(1, static_cast<char>(149)) + ">";

// One pass through a field: initial goes into the variable, text is parsed, stored is what the
// variable then holds, and shown is what formatting makes of it. Where parsed is false, stored
// equals initial.
struct ValueCase {
  const char* name;
  std::int16_t typeWord;
  std::uint8_t dataType;
  std::int16_t decimals;
  double min, max;
  std::int16_t valueWidth;
  double initial;
  const char* text;  // null: parse without a text
  bool parsed;
  double stored;
  bool formatted;
  std::string shown;  // the value text after parsing
};

// Parsing and formatting are judged separately, since a type may refuse input and still show its
// value, as the reference and the name do. Integers wrap to the width of their variable: 70000 -
// 65536 = 4464 in 16 bits, 300 - 256 = 44 in a byte.
TEST(FormField, ValuesThroughTextAndBack) {
  // For type 24, decimals is the first bit and max sets the width: max 5 needs three bits, so
  // writing 2 at bit 2 into 0xFF gives 0xE3 + 0x08 = 0xEB. For type 29, min is the first bit and
  // max the number of bits: 1 at bit 4 in two bits gives 0xCF + 0x10 = 0xDF. An option stores its
  // own number from decimals whatever the text says, and with max set it goes into such a range: 1
  // at bit 4 is 0x10.
  const ValueCase cases[] = {
      {"integer skips to the digits", 15, 12, 0, 0, 0, 6, 0, "abc12", true, 12, true, "12"},
      {"integer keeps the low 16 bits", 11, 12, 0, 0, 0, 6, 0, "70000", true, 4464, true, "4464"},
      {"negative 32-bit", 13, 13, 0, 0, 0, 6, 0, "-42", true, -42, true, "-42"},
      {"byte keeps the low 8 bits", 14, 14, 0, 0, 0, 6, 0, "300", true, 44, true, "44"},
      {"unsigned 16-bit", 18, 18, 0, 0, 0, 6, 0, "65535", true, 65535, true, "65535"},
      {"unsigned 32-bit above the signed range", 19, 19, 0, 0, 0, 10, 0, "3000000000", true,
       3000000000.0, true, "3000000000"},
      {"integer field reads a real into a double", 15, 20, 0, 0, 0, 6, 0, "2.75", true, 2.75, true,
       "2"},
      {"no digits store 0", 15, 13, 0, 0, 0, 6, 9, "none", true, 0, true, "0"},
      {"real into a double", 20, 20, 2, 0, 0, 8, 0, "3.14159", true, 3.14159, true, "    3.14"},
      {"real field bound to an integer", 20, 13, 2, 0, 0, 8, 0, "7.9", true, 7, true, "    7.00"},
      {"real in general notation", 20, 20, 3, 0, 0, 0, 0, "1234.5", true, 1234.5, true, "1.234E+3"},
      {"non-finite real is refused", 20, 20, 2, 0, 0, 8, 1.5, "1E999", false, 1.5, true,
       "    1.50"},
      {"character", 7, 14, 0, 0, 0, 1, 0, "A", true, 65, true, "A"},
      {"bit set by 1", 23, 23, 3, 0, 0, 1, 0x00, "1", true, 0x08, true, "1 "},
      {"bit set by 7", 23, 23, 3, 0, 0, 1, 0x00, "7", true, 0x08, true, "1 "},
      {"bit cleared by 0", 23, 23, 3, 0, 0, 4, 0xFF, "0", true, 0xF7, true, " 0"},
      {"bit without a text clears all", 23, 23, 3, 0, 0, 1, 0xFF, nullptr, true, 0, true, "0 "},
      {"bit field of BitsNeeded(max) bits", 24, 23, 2, 0, 5, 2, 0xFF, "2", true, 0xEB, true, "2"},
      {"bit range", 29, 14, 0, 4, 2, 2, 0xFF, "1", true, 0xDF, true, "1"},
      {"option chosen", 30, 13, 2, 0, 0, 2, 1, "anything", true, 2, true, kBulletMark},
      {"option in a bit range", 30, 14, 1, 4, 2, 2, 0x00, nullptr, true, 0x10, true, kBulletMark},
      {"option mark", 37, 18, 3, 0, 0, 2, 0, "", true, 3, true, kBulletMark},
      {"name shows the number", 36, 13, 0, 0, 0, 4, 12, nullptr, false, 12, true, "12"},
      {"reference shows its number", 33, 33, 0, 0, 0, 3, 5, "9", true, 5, true, "  5"},
      {"static text", 3, 13, 0, 0, 0, 4, 5, "1", false, 5, false, "-?-"},
      {"graphic", 28, 13, 0, 0, 0, 4, 5, "1", false, 5, false, "-?-"},
      {"element view", 35, 13, 0, 0, 0, 4, 5, "1", false, 5, false, "-?-"},
      {"unknown display type", 60, 13, 0, 0, 0, 4, 5, "1", false, 5, false, "-?-"},
      {"text field refuses a number", 1, 13, 0, 0, 0, 4, 5, "1", false, 5, false, ""},
      {"integer field refuses a bit byte", 15, 23, 0, 0, 0, 4, 5, "7", false, 5, true, "5"},
      {"text or real from an integer", 31, 13, 1, 0, 0, 5, 4, "9", false, 4, true, "  4.0"},
      {"date without a date variable", 26, 13, 0, 0, 0, 4, 5, "1", false, 5, false, ""},
  };
  for (const ValueCase& c : cases) {
    Vars v;
    Kel_BOX0 f;
    f.Format().typeWord = c.typeWord;
    f.Format().decimals = c.decimals;
    f.Format().min = c.min;
    f.Format().max = c.max;
    f.Format().valueWidth = c.valueWidth;
    // The case is picked by its name, so renaming it in the table would silently drop number
    // format 2 and change the expected text.
    f.Format().numberFormat = c.name == std::string("real in general notation") ? 2 : 0;
    v.Set(c.dataType, c.initial);
    v.Bind(f, c.dataType);
    Kel_BLC_STR text(c.text != nullptr ? c.text : "");
    // A null text is a case of its own: it clears all bits of a bit field, while an option stores
    // its number just the same.
    EXPECT_EQ(f.ParseValue(c.text != nullptr ? &text : nullptr), c.parsed) << c.name;
    EXPECT_DOUBLE_EQ(v.Get(c.dataType), c.stored) << c.name;
    // Leftover text would show that a failed format left the block alone; the failing cases expect
    // it replaced by nothing or by "-?-".
    Kel_BLC_STR out("sentinel");
    EXPECT_EQ(f.FormatValue(&out), c.formatted) << c.name;
    EXPECT_EQ(Str(out), c.shown) << c.name;
  }
}

TEST(FormField, OptionShowsABlankWhenNotChosen) {
  std::int32_t v = 1;
  Kel_BOX0 f;
  f.Format().typeWord = 30;
  f.Format().decimals = 2;
  f.BindLong(&v);
  Kel_BLC_STR out;
  EXPECT_TRUE(f.FormatValue(&out));
  EXPECT_EQ(Str(out), " ");
  // For an option, resetting means choosing it: the variable gets 2, the option's number, and not
  // 0.
  EXPECT_TRUE(f.ResetValue());
  EXPECT_EQ(v, 2);
}

TEST(FormField, BitRangeFormatsItsBits) {
  std::uint8_t v = 0xFF;
  Kel_BOX0 f;
  f.Format().typeWord = 29;
  // First bit 4, two bits wide: 0xFF shifted right by 4 and masked with 3 is 3.
  f.Format().min = 4;
  f.Format().max = 2;
  f.BindByte(&v);
  Kel_BLC_STR out;
  EXPECT_TRUE(f.FormatValue(&out));
  EXPECT_EQ(Str(out), "3");
}

TEST(FormField, StringsBlocksTimesAndReferences) {
  Vars v;
  Kel_BOX0 f;
  Kel_BLC_STR text("hello, world");
  Kel_BLC_STR out;
  // Type 6 also returns its plain text here; hiding it is the work of FormatShownValue and
  // WriteValueToLine, so FormatValue must not feed a display of hidden input.
  for (std::int16_t type : {1, 6, 32}) {
    f.Format().typeWord = type;
    f.BindString(&v.str);
    EXPECT_TRUE(f.ParseValue(&text)) << type;
    EXPECT_EQ(Str(v.str), "hello, world");
    EXPECT_TRUE(f.FormatValue(&out));
    EXPECT_EQ(Str(out), "hello, world");
  }
  // The string is still bound from the loop. Type 31 shows it but takes no input.
  f.Format().typeWord = 31;
  EXPECT_TRUE(f.FormatValue(&out));
  EXPECT_EQ(Str(out), "hello, world");
  EXPECT_FALSE(f.ParseValue(&text));

  // Longer than 255 characters, so a length kept in one byte anywhere on the way would show.
  const std::string longText(300, 'q');
  Kel_BLC_STR big(longText.c_str());
  f.Format().typeWord = 1;
  EXPECT_TRUE(f.ParseValue(&big));
  EXPECT_TRUE(f.FormatValue(&out));
  EXPECT_EQ(Str(out), longText);

  v.block.SetText("ABC");
  f.Format().typeWord = 4;
  f.BindBlock(&v.block);
  struct Case {
    std::int32_t mark;
    bool ok;
    const char* shown;
  };
  // Type 4 shows the single byte at the block's mark as a number: mark 1 in "ABC" is B, 66. Marks
  // -1 and 3 lie outside the three bytes and give an empty text.
  for (const Case& c : {Case{1, true, "66"}, Case{-1, false, ""}, Case{3, false, ""}}) {
    v.block.SetMark(c.mark);
    EXPECT_EQ(f.FormatValue(&out), c.ok) << c.mark;
    EXPECT_EQ(Str(out), c.shown) << c.mark;
  }
  v.block.SetMark(1);
  Kel_BLC_STR ninety("90");
  // The same byte is written back from its number: 90 is Z, and the neighbours stay.
  EXPECT_TRUE(f.ParseValue(&ninety));
  EXPECT_EQ(Str(v.block), "AZC");

  v.time.wYear = 2026;
  v.time.wMonth = 12;
  v.time.wDay = 17;
  v.time.wHour = 9;
  v.time.wMinute = 48;
  v.time.wSecond = 6;
  f.Format().typeWord = 26;
  f.BindTime(&v.time);
  EXPECT_TRUE(f.FormatValue(&out));
  EXPECT_EQ(Str(out), "17.12.26 09:48:06s");
  EXPECT_FALSE(f.ParseValue(&text));

  f.Format().typeWord = 33;
  v.ref.SetNumber(42);
  f.BindObject(&v.ref);
  EXPECT_TRUE(f.FormatValue(&out));
  // The number is set right in three places although the value width is still 0.
  EXPECT_EQ(Str(out), " 42");
  std::int32_t n = 0;
  EXPECT_TRUE(f.GetInt(n));
  EXPECT_EQ(n, 42);
  EXPECT_TRUE(f.ResetValue());
  EXPECT_EQ(v.ref.Number(), 0);
}

TEST(FormField, UnboundAndNullBlocks) {
  Kel_BOX0 f;
  f.Format().typeWord = 15;
  // The block starts filled, which proves that a failed format empties it.
  Kel_BLC_STR out("x");
  EXPECT_FALSE(f.FormatValue(&out));
  EXPECT_EQ(out.Length(), 0);
  EXPECT_FALSE(f.ParseValue(&out));
  EXPECT_FALSE(f.FormatValue(nullptr));
  std::int32_t v = 0;
  EXPECT_FALSE(f.GetInt(v));
  EXPECT_FALSE(f.SetInt(1));
  // A refused null must not count as a binding, which the last check of this test confirms.
  EXPECT_FALSE(f.BindString(nullptr));
  EXPECT_FALSE(f.BindCaption(nullptr));
  EXPECT_FALSE(f.BindObject(nullptr));
  EXPECT_FALSE(f.BindElement(nullptr));
  EXPECT_FALSE(f.IsBound());
}

// Bit positions come from the format record, and shifting a 32-bit value by 32 or more, or by a
// negative count, is undefined in C++. Such a format has to be refused before the shift, on
// reading and writing alike, with the variable left at 0x5A.
TEST(FormField, BitPositionsFromFilesOutOfRangeAreRefused) {
  struct Case {
    const char* name;
    std::int16_t typeWord;
    std::int16_t decimals;
    double min, max;
  };
  const Case cases[] = {
      {"bit index 40", 23, 40, 0, 0},
      {"negative bit index", 23, -1, 0, 0},
      {"bit field of 1e30", 24, 0, 0, 1e30},
      {"bit field starting at 32", 24, 32, 0, 3},
      {"bit range at 1e10", 29, 0, 1e10, 2},
      {"bit range of 33 bits", 29, 0, 0, 33},
      {"bit range of infinite width", 29, 0, 0, std::numeric_limits<double>::infinity()},
      {"option at bit 99", 30, 1, 99, 2},
  };
  for (const Case& c : cases) {
    std::int32_t v = 0x5A;
    Kel_BOX0 f;
    f.Format().typeWord = c.typeWord;
    f.Format().decimals = c.decimals;
    f.Format().min = c.min;
    f.Format().max = c.max;
    f.BindLong(&v);
    Kel_BLC_STR text("1");
    Kel_BLC_STR out;
    EXPECT_FALSE(f.ParseValue(&text)) << c.name;
    EXPECT_FALSE(f.FormatValue(&out)) << c.name;
    EXPECT_EQ(v, 0x5A) << c.name;
    std::int32_t bits = 0x5A;
    // For type 30 only parsing and formatting are checked.
    if (c.typeWord != 30) {
      EXPECT_FALSE(f.GetFieldBits(bits)) << c.name;
    }
  }
}

TEST(FormField, DoubleToIntegerSaturates) {
  struct Case {
    double value;
    std::int32_t asInt;
  };
  // Reading a double as an integer cuts toward zero, stops at the 32-bit limits and turns NaN into
  // 0.
  for (const Case& c : {Case{1e300, std::numeric_limits<std::int32_t>::max()},
                        Case{-1e300, std::numeric_limits<std::int32_t>::min()},
                        Case{std::nan(""), 0}, Case{-2.9, -2}, Case{2.9, 2}}) {
    double d = c.value;
    Kel_BOX0 f;
    f.BindDouble(&d);
    // Starts at a value no case expects, so an untouched result fails.
    std::int32_t v = 7;
    EXPECT_TRUE(f.GetInt(v));
    EXPECT_EQ(v, c.asInt) << c.value;
    // The conversion works one way only: SetInt does not write to a double.
    EXPECT_FALSE(f.SetInt(1));
  }
}

TEST(FormField, FieldBitsBothWays) {
  struct Case {
    std::int16_t typeWord;
    std::int16_t decimals;
    double min, max;
    std::int32_t value, field, put, back;
  };
  // The second case takes eight bits from bit 4: 0x0AB0 gives 0xAB, and putting 0x12 there gives
  // 0x0120. The third takes eight bits from bit 8: 0x1234 gives 0x12, and 0xFF put there leaves
  // the low byte, 0xFF34.
  const Case cases[] = {
      {23, 3, 0, 0, 0x08, 1, 0, 0x00},
      {24, 4, 0, 255, 0x0AB0, 0xAB, 0x12, 0x0120},
      {29, 0, 8, 8, 0x1234, 0x12, 0xFF, 0xFF34},
  };
  for (const Case& c : cases) {
    Kel_BOX0 f;
    f.Format().typeWord = c.typeWord;
    f.Format().decimals = c.decimals;
    f.Format().min = c.min;
    f.Format().max = c.max;
    std::int32_t v = c.value;
    EXPECT_TRUE(f.GetFieldBits(v));
    EXPECT_EQ(v, c.field) << c.typeWord;
    // GetFieldBits overwrote v with the extracted bits, and PutFieldBits needs the whole value to
    // keep the bits around the field.
    v = c.value;
    EXPECT_TRUE(f.PutFieldBits(c.put, v));
    EXPECT_EQ(v, c.back) << c.typeWord;
  }
  Kel_BOX0 plain;
  plain.Format().typeWord = 15;
  std::int32_t v = 0;
  EXPECT_FALSE(plain.GetFieldBits(v));
}

// The result is 1 below the range, 2 above it and 0 otherwise; on 1 or 2 the text is replaced by
// the limit that was broken. Reversed limits are taken in order, so 10 and 5 act like 5 and 10.
TEST(FormField, CheckRange) {
  struct Case {
    std::int16_t typeWord;
    double min, max;
    const char* text;
    std::int16_t result;
    const char* after;
  };
  // A limit of 0 means no limit: -3 passes with 0 to 10, and 99 passes with 0 to 0. Type 1 is not
  // a number, so its 3 passes unchecked.
  const Case cases[] = {
      {15, 5, 10, "3", 1, "5 "},          {15, 5, 10, "12", 2, "10 "},
      {15, 5, 10, "7", 0, "7"},           {15, 10, 5, "3", 1, "5 "},
      {15, 10, 5, "12", 2, "10 "},        {15, 0, 10, "-3", 0, "-3"},
      {15, 0, 0, "99", 0, "99"},          {20, 1.5, 2.5, "3", 2, "  2.50"},
      {20, 1.5, 2.5, "0.5", 1, "  1.50"}, {1, 5, 10, "3", 0, "3"},
  };
  for (const Case& c : cases) {
    double d = 0;
    Kel_BOX0 f;
    f.Format().typeWord = c.typeWord;
    f.Format().min = c.min;
    f.Format().max = c.max;
    f.Format().valueWidth = 6;
    f.Format().decimals = 2;
    f.BindDouble(&d);
    Kel_BLC_STR text(c.text);
    EXPECT_EQ(f.CheckRange(&text), c.result) << c.typeWord << " " << c.text;
    EXPECT_EQ(Str(text), c.after) << c.typeWord << " " << c.text;
  }
}

TEST(FormField, RangeText) {
  struct Case {
    std::int16_t typeWord;
    double min, max;
    bool ok;
    const char* text;
  };
  // A zero limit is left out of the text here too, and reals use the field's own width and
  // decimals. No variable has to be bound.
  for (const Case& c : {Case{15, 5, 10, true, "5 ...10"}, Case{15, 0, 10, true, "...10"},
                        Case{20, 1.5, 0, true, "  1.5..."}, Case{1, 1, 2, false, ""}}) {
    Kel_BOX0 f;
    f.Format().typeWord = c.typeWord;
    f.Format().min = c.min;
    f.Format().max = c.max;
    f.Format().valueWidth = 5;
    f.Format().decimals = 1;
    Kel_BLC_STR out("x");
    EXPECT_EQ(f.RangeText(&out), c.ok) << c.typeWord;
    EXPECT_EQ(Str(out), c.text) << c.typeWord;
  }
}

// Access bit 0x02 makes a field read-only, and further bits narrow that down: with 0x08 it holds
// only while nothing is bound, with 0x20 only when the field's number shares a bit with the group
// mask. Number 3 and mask 2 share bit 1, numbers 1 and 2 share none.
TEST(FormField, FocusRules) {
  struct Case {
    const char* name;
    std::int16_t fieldId, typeWord, access;
    bool bound;
    std::int32_t number, groupMask;
    bool mode;
    bool editable, focus;
  };
  const Case cases[] = {
      {"plain bound field", 1, 15, 0x00, true, 1, 0, false, true, true},
      {"field id 0", 0, 15, 0x00, true, 1, 0, false, false, false},
      {"type word 0", 1, 0, 0x00, true, 1, 0, false, false, false},
      {"no input", 1, 15, 0x01, true, 1, 0, false, false, false},
      {"read-only", 1, 15, 0x02, true, 1, 0, false, false, false},
      {"read-only while unbound, bound", 1, 15, 0x0A, true, 1, 0, false, true, true},
      {"read-only while unbound, unbound", 1, 15, 0x0A, false, 1, 0, true, false, false},
      {"read-only by group, other group", 1, 15, 0x22, true, 1, 2, false, true, true},
      {"read-only by group, same group", 1, 15, 0x22, true, 3, 2, false, false, false},
      {"unbound without mode", 1, 15, 0x00, false, 1, 0, false, true, false},
      {"unbound with mode", 1, 15, 0x00, false, 1, 0, true, true, true},
  };
  for (const Case& c : cases) {
    std::int32_t v = 0;
    Kel_BOX0 f;
    f.Format().fieldId = c.fieldId;
    f.Format().typeWord = c.typeWord;
    f.Format().access = c.access;
    f.SetNumber(c.number);
    if (c.bound) {
      f.BindLong(&v);
    }
    // The block is worked out from the binding at this moment, so binding comes first.
    f.UpdateInputBlock(c.groupMask);
    f.SetEditable(true);
    EXPECT_EQ(f.IsEditable(), c.editable) << c.name;
    // Editable is not enough for the focus: an unbound field also needs the mode flag.
    EXPECT_EQ(f.CanTakeFocus(c.mode, false), c.focus) << c.name;
  }
}

// The block is computed while the field is unbound, and binding later does not lift it. The focus
// is refused until the second argument of CanTakeFocus asks for the block to be ignored.
TEST(FormField, BlockedUntilUnblocked) {
  std::int32_t v = 0;
  Kel_BOX0 f;
  f.Format().fieldId = 1;
  f.Format().typeWord = 15;
  f.Format().access = 0x0A;
  f.SetEditable(true);
  f.UpdateInputBlock(0);
  f.BindLong(&v);
  EXPECT_FALSE(f.CanTakeFocus(false, false));
  EXPECT_TRUE(f.CanTakeFocus(false, true));
}

// BindNew creates a variable the field owns. A copy points at the same variable without owning it,
// so clearing the copy must leave the owner's data alone; the copy is also declared later and thus
// destroyed first.
TEST(FormField, OwnedDataLivesWithTheOwnerOnly) {
  const std::uint8_t codes[] = {1, 4, 12, 13, 18, 19, 20, 26, 27};
  for (std::uint8_t code : codes) {
    Kel_BOX0 owner;
    // The cast makes the code print as a number; a uint8_t would stream as a character.
    ASSERT_TRUE(owner.BindNew(code)) << int(code);
    EXPECT_TRUE(owner.OwnsData());
    Kel_BOX0 copy;
    // The highlight belongs to the copy itself and is not overwritten by CopyFrom.
    copy.SetHighlight(true);
    EXPECT_TRUE(copy.CopyFrom(&owner));
    EXPECT_EQ(copy.Bound(), owner.Bound());
    EXPECT_FALSE(copy.OwnsData());
    EXPECT_TRUE(copy.IsHighlighted());
    copy.Clear();
    EXPECT_FALSE(copy.IsBound());
    EXPECT_TRUE(owner.IsBound());
  }
  Kel_BOX0 f;
  // Codes 14 and 33 can be bound to an existing variable but not created by the field.
  EXPECT_FALSE(f.BindNew(14));
  EXPECT_FALSE(f.BindNew(33));
  ASSERT_TRUE(f.BindNew(13));
  ASSERT_TRUE(f.SetInt(5));
  f.Unbind();
  EXPECT_FALSE(f.OwnsData());
  EXPECT_FALSE(f.IsBound());
  ASSERT_TRUE(f.BindNew(1));
  f.Clear();
  EXPECT_FALSE(f.IsBound());
}

// With true, a missing string is created and handed out through the caller's pointer. The field
// only refers to it, so the caller has to delete it.
TEST(FormField, BindOrMakeString) {
  Kel_BLC_STR* s = nullptr;
  Kel_BOX0 f;
  EXPECT_FALSE(f.BindOrMakeString(&s, false));
  EXPECT_TRUE(f.BindOrMakeString(&s, true));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(f.Bound(), s);
  EXPECT_FALSE(f.OwnsData());
  // Unbound before the delete, so the field is not left pointing at freed memory.
  f.Unbind();
  delete s;
}

TEST(FormField, CaptionBindingMarksTheTypeWord) {
  Kel_BIG caption;
  Kel_BOX0 f;
  f.Format().typeWord = 27;
  EXPECT_TRUE(f.BindCaption(&caption));
  // Bit 0x40 sits above the six bits that make up the display type, so the type still reads as 27.
  EXPECT_EQ(f.Format().typeWord, 27 | 0x40);
  EXPECT_EQ(f.DisplayType(), 27);
  Kel_BLC_STR out;
  EXPECT_FALSE(f.FormatValue(&out));
  EXPECT_EQ(Str(out), "-?-");
}

TEST(FormField, LabelAndUnitTexts) {
  Kel_BOX0 f;
  f.SetLabelFit("Voltage");
  EXPECT_EQ(Str(*f.Format().label), "Voltage");
  // A fitted label gets one column more than its seven letters, while a fitted unit gets exactly
  // its length; SetUnitTextPlus adds the given 4 to the 3 of "kHz".
  EXPECT_EQ(f.Format().labelWidth, 8);
  f.SetUnitTextFit("mV");
  EXPECT_EQ(f.Format().unitWidth, 2);
  f.SetUnitTextPlus("kHz", 4);
  EXPECT_EQ(f.Format().unitWidth, 7);
  EXPECT_TRUE(f.SetBlankUnit(3));
  EXPECT_EQ(Str(*f.Format().unit), "   ");
  f.SetLabelText(nullptr);
  EXPECT_EQ(f.Format().label, nullptr);
  f.DeleteUnitText();
  EXPECT_EQ(f.Format().unit, nullptr);
}

void UpperResolver(Kel_BLC* text) {
  text->ToUpper();
}

// The resolver is shared by all fields and null until one is set; the setter returns the previous
// one. It goes back before the checks, since one left in place would alter the labels of later
// tests.
TEST(FormField, TextsPassThroughThePluggedResolver) {
  Kel_BOX0 f;
  f.SetLabelText("#{key}");
  EXPECT_EQ(Str(*f.Format().label), "#{key}");
  Kel_BOX0::TextResolver before = Kel_BOX0::SetTextResolver(&UpperResolver);
  EXPECT_EQ(before, nullptr);
  f.SetLabelFit("abc");
  f.SetUnitText("mv");
  Kel_BOX0::SetTextResolver(before);
  EXPECT_EQ(Str(*f.Format().label), "ABC");
  EXPECT_EQ(Str(*f.Format().unit), "MV");
}

// Modes 0 to 3 decide what happens to the value width against the format's 12: mode 0 takes it,
// mode 1 widens 4 to 12 but keeps 14, mode 2 keeps the field's width, and mode 3 brings 14 down to
// 12. Type 0 becomes the real type 20, whereas integer type 15 takes width and unit but no
// decimals or number format.
TEST(FormField, TakesANumberFormat) {
  struct Case {
    std::int16_t typeWord, mode, valueWidth;
    std::int16_t width, typeAfter, decimals, kind;
  };
  const Case cases[] = {
      {0, 0, 4, 12, 0x14, 3, 2}, {20, 1, 4, 12, 20, 3, 2},  {20, 1, 14, 14, 20, 3, 2},
      {20, 2, 4, 4, 20, 3, 2},   {20, 3, 14, 12, 20, 3, 2}, {15, 0, 4, 12, 15, 0, 0},
  };
  for (const Case& c : cases) {
    Kel_DF0 df;
    df.Set(12, 3, "mV");
    df.kind = 2;
    Kel_BOX0 f;
    f.Format().typeWord = c.typeWord;
    f.Format().valueWidth = c.valueWidth;
    EXPECT_TRUE(f.ApplyNumberFormatBy(&df, c.mode));
    EXPECT_EQ(f.Format().valueWidth, c.width) << c.typeWord << " " << c.mode;
    EXPECT_EQ(f.Format().typeWord, c.typeAfter);
    EXPECT_EQ(f.Format().decimals, c.decimals);
    EXPECT_EQ(f.Format().numberFormat, c.kind);
    EXPECT_EQ(Str(*f.Format().unit), "mV");
    // One column more than the two letters of "mV", unlike SetUnitTextFit.
    EXPECT_EQ(f.Format().unitWidth, 3);
  }
  Kel_BOX0 f;
  EXPECT_FALSE(f.ApplyNumberFormat(nullptr));
}

TEST(FormField, FormLines) {
  Kel_BOX0 f;
  Kel_BLC_STR in("29 4 1 5 10 3 20 12 /0 0 /36 0 7 /2 0 0 /0 0 0 0 0 ;Name;;");
  // Five characters skip "29 4 ", because ReadFormatText expects the block to stand at the type
  // word. WriteFormatLine puts that opening back, with the 4 coming from SetNumber.
  in.SetPos(5);
  ASSERT_TRUE(f.ReadFormatText(&in));
  f.SetNumber(4);
  Kel_BLC_STR line;
  ASSERT_TRUE(f.WriteFormatLine(&line));
  EXPECT_EQ(Str(line), "29 4 1 5 10 3 20 12 /0 0 /36 0 7 /2 0 0 /0 0 0 0 0 ;Name;;");

  Kel_BOX0 older;
  older.SetFlags(0xF0);
  // This layout has no slashes and gives decimals before the unit width: 2, then 6, then min 0 and
  // max 999.
  Kel_BLC_STR layout2("149 17 12 3 10 20 2 6 0 999 Number;unit;");
  ASSERT_TRUE(older.ReadLayout(&layout2));
  EXPECT_EQ(older.GetFlags(), 1);
  EXPECT_EQ(older.Format().typeWord, 149);
  EXPECT_EQ(older.Format().fieldId, 17);
  EXPECT_EQ(older.Format().unitWidth, 6);
  EXPECT_EQ(older.Format().decimals, 2);
  EXPECT_EQ(older.Format().max, 999);
  // Steps over the blank between 999 and the label, which would otherwise lead the text.
  layout2.Skip(1);
  ASSERT_TRUE(older.ReadTexts(&layout2));
  EXPECT_EQ(Str(*older.Format().label), "Number");
  EXPECT_EQ(Str(*older.Format().unit), "unit");
  // 149 is 0x95: the low six bits are 21, the two above them access 2.
  older.UpgradeFormat();
  EXPECT_EQ(older.Format().typeWord, 21);
  EXPECT_EQ(older.Format().access, 2);
  Kel_BLC_STR rest("rest of it");
  rest.SetPos(3);
  // Takes everything from the position to the end, with no semicolon needed, and replaces the unit
  // read before.
  ASSERT_TRUE(older.ReadUnitRest(&rest));
  EXPECT_EQ(Str(*older.Format().unit), "t of it");
  EXPECT_FALSE(older.ReadLayout(nullptr));
}

TEST(FormField, ListLinesNeverShowHiddenTexts) {
  struct Case {
    std::int16_t typeWord;
    std::uint8_t dataType;
    const char* value;
    std::int16_t column, valueWidth, labelWidth;
    const char* line;
  };
  // Column 3 puts two blanks ahead of the value. The label width also limits it: 42 set right in
  // five places is "   42", and a label width of 3 leaves just its three blanks behind the one for
  // column 2.
  const Case cases[] = {
      {6, 1, "secret", 3, 8, 8, "  ******"},    {1, 1, "secret", 3, 8, 8, "  secret"},
      {1, 1, "toolongtext", 1, 4, 104, "tool"}, {15, 13, "42", 2, 5, 5, "    42"},
      {15, 13, "42", 2, 5, 3, "    "},
  };
  for (const Case& c : cases) {
    Vars v;
    Kel_BOX0 f;
    f.Format().typeWord = c.typeWord;
    f.Format().column = c.column;
    f.Format().row = 3;
    f.Format().valueWidth = c.valueWidth;
    f.Format().labelWidth = c.labelWidth;
    v.Bind(f, c.dataType);
    Kel_BLC_STR text(c.value);
    ASSERT_TRUE(f.ParseValue(&text));
    Kel_BLC_STR line;
    EXPECT_TRUE(f.WriteValueToLine(&line, 0));
    EXPECT_EQ(Str(line), c.line) << c.typeWord << " " << c.value;
    Kel_BLC_STR other;
    // The same field gives nothing for row 4, as it stands on row 3, while 0 above was accepted.
    EXPECT_FALSE(f.WriteValueToLine(&other, 4));
  }
  Kel_BLC_STR secret("pw");
  Vars v;
  Kel_BOX0 f;
  f.Format().typeWord = 6;
  f.BindString(&v.str);
  f.ParseValue(&secret);
  Kel_BLC_STR shown;
  // The caller chooses the covering character; the two letters become two bullets, so the length
  // still shows.
  EXPECT_TRUE(f.FormatShownValue(&shown, static_cast<char>(Kel_BOX0::kBullet)));
  EXPECT_EQ(Str(shown), std::string(2, static_cast<char>(149)));
}

TEST(FormField, MarkerCaptions) {
  struct Case {
    std::int16_t bit;
    const char* caption;
  };
  for (const Case& c :
       {Case{0, " ?"}, Case{1, " R"}, Case{2, " A"}, Case{6, " C"}, Case{7, "F7"}}) {
    Kel_BOX0 f;
    Kel_BLC_STR out;
    f.MarkerCaption(c.bit, &out);
    EXPECT_EQ(Str(out), c.caption) << c.bit;
  }
}

}  // namespace

namespace {

TEST(FormField, Edges) {
  struct Case {
    std::int16_t column, labelWidth, valueWidth, unitWidth;
    std::uint16_t markers;
    std::int16_t left, right;
  };
  // The left edge is column less label width, 20 - 10. The right edge adds value width, unit width
  // and two columns for each marker: 20 + 8 + 4 = 32 in the second case, where a unit width of -1
  // adds nothing. A label width of 130 does not move the left edge.
  for (const Case& c : {Case{20, 10, 8, 3, 0x00, 10, 31}, Case{20, 10, 8, -1, 0x05, 10, 32},
                        Case{20, 130, 2, 0, 0x00, 20, 48}, Case{20, 0, 8, 0, 0x00, 20, 28}}) {
    Kel_BOX0 f;
    f.Format().column = c.column;
    f.Format().labelWidth = c.labelWidth;
    f.Format().valueWidth = c.valueWidth;
    f.Format().unitWidth = c.unitWidth;
    f.Format().markerBits = c.markers;
    EXPECT_EQ(f.GetLeftEdge(), c.left) << c.labelWidth;
    EXPECT_EQ(f.GetRightEdge(), c.right) << c.labelWidth;
  }
}

TEST(FormField, PopupPosition) {
  Kel_BOX0 f;
  f.Format().column = 45;
  f.Format().row = 20;
  f.Format().valueWidth = 10;
  std::int16_t column = 0;
  std::int16_t row = 0;
  // Both arguments are read as well as written: zeros ask for a position worked out from the
  // field, other values are kept, as the second call shows.
  f.PopupPosition(column, row);
  EXPECT_EQ(column, 10);
  EXPECT_EQ(row, 3);
  column = 12;
  row = 7;
  f.PopupPosition(column, row);
  EXPECT_EQ(column, 12);
  EXPECT_EQ(row, 7);
}

}  // namespace

namespace {

TEST(FormField, ResetValueLeavesOtherKindsAlone) {
  struct Case {
    std::int16_t typeWord;
    std::int16_t decimals;
    std::int32_t before, after;
  };
  for (const Case& c : {Case{15, 0, 7, 7}, Case{20, 2, 7, 7}, Case{24, 1, 7, 7}, Case{29, 0, 7, 7},
                        Case{23, 1, 7, 0}, Case{30, 2, 7, 6}}) {
    std::int32_t v = c.before;
    Kel_BOX0 f;
    f.Format().typeWord = c.typeWord;
    f.Format().decimals = c.decimals;
    // Gives types 24 and 29 a width and turns option 30 into a two-bit range: 7 with its low two
    // bits cleared is 4, plus option 2 is 6. Type 23 clears the whole variable, not just bit 1,
    // which would leave 5.
    f.Format().max = 2;
    f.BindLong(&v);
    f.ResetValue();
    EXPECT_EQ(v, c.after) << c.typeWord;
  }
  Kel_BLC_STR s("keep");
  Kel_BOX0 text;
  text.Format().typeWord = 1;
  text.BindString(&s);
  EXPECT_FALSE(text.ResetValue());
  EXPECT_EQ(Str(s), "keep");
}

}  // namespace
