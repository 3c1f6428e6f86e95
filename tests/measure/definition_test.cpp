// Measured-value definitions: every source kind and operation of the block evaluation, the
// row modes, the output values as raw bytes and back, the demo station's blocks, the texts,
// and the definition's record and text lines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "base/Kel_BLC_ASC.h"
#include "measure/Kel_PZO_MV.h"
#include "tests/base/block_bytes.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "tests/measure/hw_rows.h"

namespace {

using Block8 = std::array<std::uint8_t, 8>;
using Block16 = std::array<std::uint8_t, 16>;

// Packs the words low byte first, the order in which the block evaluation reads them: 12000 is
// 0x2EE0 and becomes the bytes 0xE0, 0x2E.
Block8 Words(std::uint16_t w0, std::uint16_t w1, std::uint16_t w2, std::uint16_t w3) {
  return {static_cast<std::uint8_t>(w0), static_cast<std::uint8_t>(w0 >> 8),
          static_cast<std::uint8_t>(w1), static_cast<std::uint8_t>(w1 >> 8),
          static_cast<std::uint8_t>(w2), static_cast<std::uint8_t>(w2 >> 8),
          static_cast<std::uint8_t>(w3), static_cast<std::uint8_t>(w3 >> 8)};
}

// Calibrations by number: 1 identity, 2 hundredths, 3 identity on 8 bits, 4 ratio scale
// (A1 = 1 with a floor), 5 factor 0 (no floor), 6 status decoding kind 2, 7 output with A5.
class Evaluation : public ::testing::Test {
 protected:
  // The rows must exist before a test calls Slot, which resolves its reference against this table
  // at once. A setup's place in the list decides its number, so inserting one in the middle
  // renumbers those after it.
  void SetUp() override {
    const CalSetup setups[] = {{1, 1, 0, 0, 1},    {1, 1, 0, 0, 0.01}, {1, 1, 8, 0, 1},
                               {1, 1, 0, 0, 1},    {1, 1, 0, 0, 0},    {1, 2, 0, 0, 1},
                               {1, 1, 16, 0, 0.01}};
    std::int32_t n = 0;
    for (const CalSetup& s : setups) {
      auto* row = dynamic_cast<Kel_PZE_CAL*>(cals.AppendNew());
      Apply(*row, s);
      row->SetNumber(++n);
      std::string name = "C";  // appended: g++ 12 -O3 misreads "C" + string as overlapping
      name += std::to_string(n);
      row->SetNameText(name.c_str());
    }
    // CalAt counts rows from 0, so this is calibration 7. Its A5 of 2.5 is what the output tests
    // expect in place of a real value.
    cals.CalAt(6)->a[5] = 2.5;
  }
  // The mode byte holds the source kind in its low four bits and the operation in its high four:
  // 0x42 is kind 2 with operation 4. The index byte holds operand a in bits 0-2, operand b in bits
  // 3-5 and a class in bits 6-7, so 0x88 is a = 0, b = 1, class 2. A cal of 0 stands for no
  // calibration.
  void Slot(int i, std::uint8_t mode, std::uint8_t index, std::int32_t cal) {
    mv.slots[i].mode = mode;
    mv.slots[i].index = index;
    mv.slots[i].SetNumber(cal);
    cals.Resolve(&mv.slots[i], false);
  }
  Kel_MWerg0 Evaluate(const Block8& measured, const Block16& output = {}) {
    Kel_MWerg0 record;
    mv.EvaluateBlock(measured.data(), output.data(), &record);
    return record;
  }
  Kel_PZO_CAL cals;
  Kel_PZE_MV mv;
};

// Index 2 picks bytes 4 and 5: 0x2710 is 10000, and the factor 0.01 makes it 100.0. The slot's
// position, here 3, decides which value receives the result.
TEST_F(Evaluation, AMeasuredWordThroughItsCalibration) {
  Slot(3, 0x01, 0x02, 2);
  EXPECT_DOUBLE_EQ(Evaluate({0, 0, 0, 0, 0x10, 0x27, 0, 0}).value[3], 100.0);
}

TEST_F(Evaluation, AKind1SlotWithoutCalibrationStaysZero) {
  Slot(0, 0x01, 0x00, 0);
  EXPECT_EQ(Evaluate(Words(7, 0, 0, 0)).value[0], 0.0);
}

// The block has four words, but a three-bit index can name up to word 7. Indexes 5 and 7 must give
// 0, on the direct path and on the path of operation 1.
TEST_F(Evaluation, WordsBeyondTheFourthReadZero) {
  Slot(0, 0x01, 0x05, 1);
  Slot(1, 0x12, 0x07, 1);
  const Kel_MWerg0 r = Evaluate(Words(1, 2, 3, 4));
  EXPECT_EQ(r.value[0], 0.0);
  EXPECT_EQ(r.value[1], 0.0);
}

// Slots 0 and 1 put value[0] and value[1]; slot 2 derives from them.
TEST_F(Evaluation, DerivedQuantities) {
  struct Case {
    const char* what;
    std::uint8_t mode, index;
    std::int32_t cal;
    std::uint16_t w0, w1;
    double expected;
  };
  // With index 0x08 a ratio is value[1] / value[0]. A zero divisor is replaced by 0.0005 if the
  // calibration has a factor, hence 5 / 0.0005 = 10000. Decibels are 20 * log10(b / a), so 10 over
  // 1 gives 20. In kind 1 the measured word is what value b is taken from: 3 - 9 = -6.
  const Case cases[] = {
      {"ratio b / a", 0x22, 0x08, 1, 2, 10, 5.0},
      {"ratio over zero takes the floor", 0x22, 0x08, 4, 0, 5, 10000.0},
      {"ratio over zero without a factor stays 0", 0x22, 0x08, 5, 0, 5, 0.0},
      {"ratio without calibration divides as it is", 0x22, 0x08, 0, 4, 2, 0.5},
      {"difference b - a without calibration", 0x42, 0x08, 0, 3, 10, 7.0},
      {"difference through its calibration", 0x42, 0x08, 2, 3, 10, 0.07},
      {"decibel of b over a", 0x52, 0x08, 0, 1, 10, 20.0},
      {"decibel with a zero operand", 0x52, 0x08, 0, 0, 10, 0.0},
      {"op 1 reads a measured word", 0x12, 0x01, 1, 3, 9, 9.0},
      {"op 6 reads a measured word", 0x62, 0x00, 1, 3, 9, 3.0},
      {"op 3 does nothing", 0x32, 0x08, 1, 3, 9, 0.0},
      {"kind 1 op 1: no subtraction", 0x11, 0x08, 1, 3, 9, 3.0},
      {"kind 1 op 4 subtracts value b", 0x41, 0x08, 1, 3, 9, -6.0},
  };
  for (const Case& c : cases) {
    mv.Clear();
    Slot(0, 0x01, 0x00, 1);
    Slot(1, 0x01, 0x01, 1);
    Slot(2, c.mode, c.index, c.cal);
    EXPECT_NEAR(Evaluate(Words(c.w0, c.w1, 0, 0)).value[2], c.expected, 1e-9) << c.what;
  }
}

// Derived slots are worked out in slot order, so a slot may use the result of an earlier one: slot
// 2 gives 10 - 3 = 7, then slot 3 gives 3 - 7 = -4.
TEST_F(Evaluation, LaterSlotsSeeEarlierSecondPassResults) {
  Slot(0, 0x01, 0x00, 1);
  Slot(1, 0x01, 0x01, 1);
  Slot(2, 0x42, 0x08, 0);  // value[1] - value[0]
  Slot(3, 0x41, 0x10, 1);  // word 0 - value[2]
  const Kel_MWerg0 r = Evaluate(Words(3, 10, 0, 0));
  EXPECT_EQ(r.value[2], 7.0);
  EXPECT_EQ(r.value[3], -4.0);
}

// Only the low byte of hw counts, so 0x1C5 is read as 0xC5. Each source is tried with cal 0, which
// passes the byte on, and with calibration 6, which decodes it.
TEST_F(Evaluation, BytesFromTheStatusWordAndTheHardwareCode) {
  mv.hw = 0x1C5;
  Slot(0, 0x06, 0x06, 0);  // measured byte 6 as it is
  Slot(1, 0x06, 0x06, 6);  // decoded: kind 2 of 0x9A gives 1
  Slot(2, 0x05, 0x00, 0);  // low byte of HW
  Slot(3, 0x05, 0x00, 6);  // decoded HW: 0xC5 gives 1
  const Kel_MWerg0 r = Evaluate({0, 0, 0, 0, 0, 0, 0x9A, 0});
  EXPECT_EQ(r.bytes[0], 0x9A);
  EXPECT_EQ(r.bytes[1], 1);
  EXPECT_EQ(r.bytes[2], 0xC5);
  EXPECT_EQ(r.bytes[3], 1);
}

// The output block is first turned back into reals and bytes, which the slots then read: 500 *
// 0.01 = 5.0 and 300 * 0.01 = 3.0. out[3] serves twice, as the high byte of word 1 and as the byte
// that slot 2 returns as 1.0.
TEST_F(Evaluation, OutputQuantitiesComeBackThroughThePrePass) {
  mv.hw = 0x42;
  Slot(0, 0x03, 0x10, 7);  // real 0 from output word 2
  Slot(1, 0x03, 0x0D, 7);  // a = 5 reads real 1, written from output word 1
  Slot(2, 0x04, 0x1B, 3);  // output byte 3 via value byte 3, and the HW byte decoded
  Slot(3, 0x0B, 0x00, 7);  // source kind 11: nothing, on every path
  Block16 out{};
  out[2] = 0x2C;  // word 1 = 300
  out[3] = 0x01;
  out[4] = 0xF4;  // word 2 = 500
  out[5] = 0x01;
  const Kel_MWerg0 r = Evaluate(Words(0, 0, 0, 0), out);
  EXPECT_DOUBLE_EQ(r.value[0], 5.0);
  EXPECT_DOUBLE_EQ(r.value[1], 3.0);
  EXPECT_DOUBLE_EQ(r.value[2], 1.0);
  EXPECT_EQ(r.bytes[2], 2);  // kind 1: bit 7 of 0x42 is clear
  EXPECT_EQ(r.value[3], 0.0);
}

// An empty value block makes the slot take A5 = 2.5 with no factor applied, and a null one gives
// 0. Both calls share one record, so the second must also overwrite the 2.5 left by the first.
TEST_F(Evaluation, KindThreeWithoutDataTakesThePreset) {
  Slot(0, 0x03, 0x00, 7);
  ChannelValueBlock none;
  Kel_MWerg0 r;
  const Block8 m{};
  mv.ComputeValues(m.data(), &none, &r);
  EXPECT_EQ(r.value[0], 2.5);
  mv.ComputeValues(m.data(), nullptr, &r);
  EXPECT_EQ(r.value[0], 0.0);
}

TEST_F(Evaluation, RowModes) {
  struct Case {
    const char* what;
    std::uint16_t sw;
    std::uint8_t index;  // of slot 2, class in bits 6-7
    double expected;
  };
  // Words 4 and 10 give 10 / 4 = 2.5 and 10 - 4 = 6 for index 0x88. Index 0x81 swaps the operands,
  // hence 4 over 10 in the decibel row. Index 0x48 is class 1 and keeps the plain word.
  const Case cases[] = {
      {"mode 2: ratio on class-2 slots", 2, 0x88, 2.5},
      {"mode 2 leaves other classes", 2, 0x48, 4.0},
      {"mode 4: difference on class-2 slots", 4, 0x88, 6.0},
      {"mode 5: decibel on class-2 slots", 5, 0x81, 20 * std::log10(4.0 / 10.0)},
      {"only the low five bits count", 0x24, 0x88, 6.0},
  };
  for (const Case& c : cases) {
    mv.Clear();
    mv.sw = c.sw;
    Slot(0, 0x01, 0x00, 1);
    Slot(1, 0x01, 0x01, 1);
    Slot(2, 0x01, c.index, 1);  // word 0 = 4 before the row mode
    EXPECT_NEAR(Evaluate(Words(4, 10, 0, 0)).value[2], c.expected, 1e-12) << c.what;
  }
}

// Mode 3 works on values 4 to 7, filled here from words 0 to 3. value[2] is value[7] - value[6]
// but at least 0, value[1] is value[5] - value[4] but at least 0.0005, and value[0] is value[2] /
// value[1]. For 2, 6, 3, 11 that is 8 / 4 = 2; in the first block the floor prevents a division by
// zero.
TEST_F(Evaluation, NormalisedQuotientWithItsFloors) {
  mv.sw = 3;
  for (int i = 4; i < 8; ++i) {
    Slot(i, 0x01, static_cast<std::uint8_t>(i - 4), 1);
  }
  Kel_MWerg0 r = Evaluate(Words(5, 5, 9, 3));
  EXPECT_EQ(r.value[2], 0.0);  // value[7] < value[6]
  EXPECT_EQ(r.value[1], 0.0005);
  EXPECT_EQ(r.value[0], 0.0);
  r = Evaluate(Words(2, 6, 3, 11));
  EXPECT_EQ(r.value[2], 8.0);
  EXPECT_EQ(r.value[1], 4.0);
  EXPECT_EQ(r.value[0], 2.0);
}

TEST_F(Evaluation, NullBlocksDoNothing) {
  Slot(0, 0x01, 0x00, 1);
  Kel_MWerg0 r;
  // A marker that slot 0 would overwrite if the evaluation went ahead without a measured block.
  r.value[0] = 9;
  mv.EvaluateBlock(nullptr, nullptr, &r);
  EXPECT_EQ(r.value[0], 9.0);
  mv.EvaluateBlock(Words(1, 0, 0, 0).data(), nullptr, nullptr);
  Block16 out{};
  mv.ValuesToRaw(out.data(), nullptr);
  mv.ValuesToRaw(nullptr, nullptr);
  EXPECT_EQ(out, Block16{});
}

TEST_F(Evaluation, OutputValuesAsRawWords) {
  struct Case {
    const char* what;
    std::uint8_t status;
    double v;
    std::uint16_t raw;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // With the factor 0.01, 0.125 becomes 12.5 and so 13, where rounding to even would give 12, and
  // 700 becomes 70000 and stops at 65535. For status 2 and 3 the given 1.0 is ignored and A5
  // counts: 2.5 / 0.01 = 250.
  const Case cases[] = {
      {"rounded, not cut", 1, 0.29, 29},
      {"halves away from zero", 1, 0.125, 13},
      {"negatives clamp to 0", 1, -0.01, 0},
      {"large values clamp to 65535", 1, 700, 65535},
      {"NaN gives 0", 1, nan, 0},
      {"status 2 takes A5", 2, 1.0, 250},
      {"status 3 takes A5", 3, 1.0, 250},
  };
  cals.CalAt(6)->bitWidth = 0;  // no masking: the word itself must round and clamp
  for (const Case& c : cases) {
    mv.Clear();
    mv.SetKind(0x80);
    Slot(0, 0x03, 0x08, 7);  // real 0 to output word 1
    ChannelValueBlock values;
    values.status = c.status;
    values.real[0] = c.v;
    Block16 out{};
    mv.ValuesToRaw(out.data(), &values);
    EXPECT_EQ(out[2] + 256 * out[3], c.raw) << c.what;
  }
}

// With bit 7 clear, the low bytes of mvNo and hw win over slot 0: 0x121 gives 0x21 and 0x310 gives
// 0x10. With bit 7 set slot 0 keeps its word, and 100 / 0.01 = 10000 = 0x2710 appears as 0x10,
// 0x27.
TEST_F(Evaluation, OutputBytesZeroAndOneAreMvNoAndHwUnlessStateBit7) {
  mv.mvNo = 0x121;
  mv.hw = 0x310;
  Slot(0, 0x03, 0x00, 7);  // real 0 to output word 0
  Slot(1, 0x04, 0x10, 0);  // value byte 0 to output byte 2
  Slot(2, 0x05, 0x18, 0);  // HW to output byte 3
  ChannelValueBlock values;
  values.status = 1;
  values.real[0] = 100;  // raw 10000
  values.bytes[0] = 0x77;
  Block16 out{};
  mv.ValuesToRaw(out.data(), &values);
  EXPECT_EQ(out[0], 0x21);
  EXPECT_EQ(out[1], 0x10);
  EXPECT_EQ(out[2], 0x77);
  EXPECT_EQ(out[3], 0x10);
  mv.SetKind(0x80);
  mv.ValuesToRaw(out.data(), &values);
  EXPECT_EQ(out[0], 0x10);
  EXPECT_EQ(out[1], 0x27);
}

// The demo station's definition: the raw blocks of its pieces to the eight values, and its
// output values to the raw output block and back.
class DemoDefinition : public ::testing::Test {
 protected:
  // The binding comes last: the definition only puts calibration numbers into the slots, and
  // BindSlots looks them up in the table filled first.
  void SetUp() override {
    FillCalibrations(cals, kDemoCalibrations);
    ApplyDefinition(mv, kDemoDefinitions[0]);
    BindSlots(mv, cals);
  }
  Kel_PZO_CAL cals;
  Kel_PZE_MV mv;
};

TEST_F(DemoDefinition, RawBlocksOfThePieces) {
  struct Case {
    const char* what;
    Block8 measured;
    double u, i, r, t;
    std::uint8_t status;
  };
  // The currents lie on one line, 0.01 per count with zero at 500: 1000 gives 5 and 1150 gives
  // 6.5. The resistance follows as 1200 / 5 = 240. At 500 counts the current is 0, and the 0.0005
  // floor gives 1200 / 0.0005 = 2.4e6.
  const Case cases[] = {
      {"good", Words(12000, 1000, 0xF640, 2), 1200, 5, 240, 60, 2},
      {"low voltage", Words(9500, 1000, 0xF640, 2), 950, 5, 190, 60, 2},
      {"high current", Words(12000, 1150, 0xF640, 2), 1200, 6.5, 1200 / 6.5, 60, 2},
      {"device status", Words(12000, 1000, 0xF640, 4), 1200, 5, 240, 60, 4},
      {"no current: the floor", Words(12000, 500, 0xF640, 2), 1200, 0, 2.4e6, 60, 2},
  };
  // The setpoint 5.0 goes into the output block once, and each case reads it back from there as
  // value[4]. Status 1 makes ValuesToRaw use real[0] and not A5.
  ChannelValueBlock preset;
  preset.status = 1;
  preset.real[0] = 5.0;
  Block16 out{};
  mv.ValuesToRaw(out.data(), &preset);
  for (const Case& c : cases) {
    Kel_MWerg0 r;
    mv.EvaluateBlock(c.measured.data(), out.data(), &r);
    EXPECT_NEAR(r.value[0], c.u, 1e-9) << c.what;
    EXPECT_NEAR(r.value[1], c.i, 1e-9) << c.what;
    EXPECT_NEAR(r.value[2], c.r, 1e-6) << c.what;
    EXPECT_EQ(r.bytes[3], c.status) << c.what;
    EXPECT_NEAR(r.value[4], 5.0, 1e-12) << c.what;
    EXPECT_NEAR(r.value[5], c.t, 1e-12) << c.what;
  }
}

TEST_F(DemoDefinition, OutputBlockBytesAndBack) {
  ChannelValueBlock values;
  values.status = 1;
  values.real[0] = 5.0;
  Block16 out{};
  mv.ValuesToRaw(out.data(), &values);
  // The first two bytes are mvNo 33 and hw 16. Bytes 4 and 5 are 0x1388 = 5000, the 5.0 in steps
  // of 0.001.
  const Block16 expected{0x21, 0x10, 0, 0, 0x88, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(out, expected);
  ChannelValueBlock back;
  mv.TakeOutputBlock(out.data(), &back);
  EXPECT_EQ(back.status, 1);
  EXPECT_DOUBLE_EQ(back.real[0], 5.0);
  Block16 again{};
  mv.ValuesToRaw(again.data(), &back);
  EXPECT_EQ(again, out);
}

// Every raw output word of a 16-bit calibration survives the way to a value and back.
TEST_F(DemoDefinition, EveryOutputWordComesBackByteExactly) {
  // Samples every seventh word, up to 65534. The counter has to be wider than 16 bits: 65534 + 7
  // would wrap round to 5 and the loop would not end.
  for (std::uint32_t w = 0; w <= 0xFFFF; w += 7) {
    // Bytes 0 and 1 must hold the definition's own mvNo and hw, because ValuesToRaw writes them
    // itself and the whole block is compared.
    Block16 out{0x21, 0x10, 0, 0, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
    ChannelValueBlock values;
    mv.TakeOutputBlock(out.data(), &values);
    Block16 again{};
    mv.ValuesToRaw(again.data(), &values);
    ASSERT_EQ(again, out) << w;
  }
}

TEST_F(DemoDefinition, Texts) {
  Kel_MWerg0 r;
  mv.EvaluateBlock(Words(12000, 1000, 0xF640, 2).data(), Block16{}.data(), &r);
  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  };
  Kel_BLC_STR value, named, list, words, slot;
  mv.FormatValueAt(1, &r, &value, ';');
  // Value positions count from 1, while slot lines count from 0. This call shares its buffer with
  // the one above and must leave the text of position 1 as it is.
  mv.FormatValueAt(4, &r, &value, ';');  // no calibration: nothing
  mv.FormatNamedValueAt(2, &r, &named);
  // Without a record the list shows upper limits: 65535 counts give U = 6553.5 and I = (65535 -
  // 500) * 0.01 = 650.35, while Uset stops at its range of 10.
  mv.FormatValues(nullptr, &list);
  mv.FormatWords(&words);
  mv.FormatSlotLine(&slot, 5);
  const Case cases[] = {
      {"value at 1", Bytes(value), "  1200.0;"},
      {"named value at 2", Bytes(named), "I=    5.00mA "},
      {"value list without record", Bytes(list),
       "MV_UIR: U=  6553.5mV I=  650.35mA R=   65535.0Ohm Uset=10.000V T= 215.9degC "},
      {"words", Bytes(words), "  MVno:  33    HW:  16    SW:   0 "},
      {"slot line", Bytes(slot), " 5:    1    2      6 : T"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, c.expected) << c.what;
  }
  EXPECT_EQ(mv.FormatValueAt(9, &r, &value, 0), 0);
  EXPECT_FALSE(mv.FormatSlotLine(&slot, 6));
}

TEST(DefinitionLines, RecordAndTextLinesRoundTripByteExactly) {
  Kel_PZO_MV table;
  for (const DemoMv& d : kDemoDefinitions) {
    ApplyDefinition(*dynamic_cast<Kel_PZE_MV*>(table.AppendNew()), d);
  }
  auto* first = dynamic_cast<Kel_PZE_MV*>(table.RowAt(0));
  first->words[0] = 7;
  first->words[2] = -3;
  first->extra = new Kel_BLC_STR("extra text");
  const std::string records = RecordBytes(table);
  EXPECT_NE(records.find("12 2 33 16 0 1 7 0 -3  1011 extra text\r\n"), std::string::npos)
      << records;
  // Slot lines are numbered from 10, so 14 is slot 4, with mode 3, index 16 and calibration 5. The
  // text form below gives the same slot as a plain 4.
  EXPECT_NE(records.find("12 14 3 16 5   0 0 0 0 11.01 MW+MP\r\n"), std::string::npos);
  Kel_PZO_MV back;
  ReadRecordBytes(back, records);
  // Compares two written forms, so a field the writer leaves out goes unnoticed here. The exact
  // lines above are what pin single fields.
  EXPECT_EQ(RecordBytes(back), records);

  const std::string text = TextBytes(table);
  EXPECT_NE(text.find("46 0 4 3 16 5   0 0 0 0 914c MW+MP\r\n"), std::string::npos) << text;
  Kel_PZO_MV fromText;
  ReadTextBytes(fromText, text, 0);
  EXPECT_EQ(TextBytes(fromText), text);
}

// The tag makes the reader skip the slot line after it: that line has mode 1 and calibration 5,
// yet slot 0 stays at 0. It must not become a row either, hence the count of 1.
TEST(DefinitionLines, Tag1101PassesTheSlotLinesOver) {
  Kel_PZO_MV table;
  ReadRecordBytes(table,
                  "12 1 0 1 1 4 0 0 0 0 0 MV;\r\n"
                  "12 2 33 16 0 1 0 0 0  1101 \r\n"
                  "12 10 1 0 5   0 0 0 0 11.01 MW+MP\r\n"
                  "12 255 0 1;EOTAB\r\n");
  ASSERT_EQ(table.Count(), 1);
  const auto* row = dynamic_cast<Kel_PZE_MV*>(table.RowAt(0));
  EXPECT_EQ(row->mvNo, 33);
  EXPECT_EQ(row->slots[0].mode, 0);
  EXPECT_EQ(row->slots[0].Number(), 0);
}

// Kind 40 lists eight calibration numbers, then eight indexes, then eight modes, so the run 1 to
// 24 shows which place a field came from. Its 263 is 0x107 and comes back as 7. Kind 43 has no
// modes: a slot with a calibration number gets 0x81, one without gets 0.
TEST(DefinitionLines, OlderTextKinds) {
  Kel_PZO_MV table;
  ReadTextBytes(table,
                "40 0 5 6 263 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24\r\n"
                "43 1 5 6 7 1 0 3 0 0 0 0 0 8 9 10 11 12 13 14 15 5\r\n",
                0);
  ASSERT_EQ(table.Count(), 2);
  const auto* a = dynamic_cast<Kel_PZE_MV*>(table.RowAt(0));
  EXPECT_EQ(a->sw, 7);
  EXPECT_EQ(a->slots[7].Number(), 8);
  EXPECT_EQ(a->slots[0].index, 9);
  EXPECT_EQ(a->slots[7].mode, 24);
  const auto* b = dynamic_cast<Kel_PZE_MV*>(table.RowAt(1));
  EXPECT_EQ(b->slots[0].mode, 0x81);
  EXPECT_EQ(b->slots[1].mode, 0);
  EXPECT_EQ(b->slots[2].mode, 0x81);
  EXPECT_EQ(b->slots[3].mode, 0);
  EXPECT_EQ(b->slots[7].index, 15);
}

}  // namespace

namespace {

Kel_BOX0* BoxOf(Kel_MSK& form, std::int32_t i) {
  return dynamic_cast<Kel_BOX0*>(form.At(i));
}

// The output-value form of a definition: header, status, one field per output real and
// flag byte, the value list below; bound to a value block by field id.
TEST_F(DemoDefinition, TheOutputValueForm) {
  mv.slots[6].mode = 0x04;
  mv.slots[6].index = 0x02;  // byte 2
  mv.slots[6].SetNumber(7);
  // The number of slot 6 was set after SetUp had bound the slots, so they have to be bound again
  // before the form is built.
  BindSlots(mv, cals);
  Kel_MSK form;
  ASSERT_TRUE(BuildOutputMask(mv, &form));
  struct Expected {
    std::int16_t fieldId, row, type;
    const char* label;
    const char* unit;
  };
  // Ids follow the value's place: 30 is real 0 and 42 is flag byte 2. Static lines have id 0 and
  // carry their text in the unit, so their label is not checked. One row stays free above the
  // value list.
  const Expected fields[] = {
      {0, 2, Kel_BOX0::kShowStatic, nullptr, "  MV_UIR: "},
      {21, 3, 12, "MP status ", " 1 = save"},
      {30, 4, Kel_BOX0::kShowReal, "Uset", "V"},
      {42, 5, 14, "T12bit", "flags"},
      {0, 7, Kel_BOX0::kShowStatic, nullptr,
       "MV_UIR: U=  6553.5mV I=  650.35mA R=   65535.0Ohm Uset=10.000V T= 215.9degC "
       "T12bit=  4095cnt "},
  };
  ASSERT_EQ(form.Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const Kel_BOX0& box = *BoxOf(form, i);
    const Expected& e = fields[i];
    EXPECT_EQ(box.GetFieldId(), e.fieldId) << i;
    EXPECT_EQ(box.GetRow(), e.row) << i;
    EXPECT_EQ(box.Format().typeWord, e.type) << i;
    if (e.label != nullptr) {
      EXPECT_EQ(std::string(box.Format().label->Text()), e.label) << i;
    }
    EXPECT_EQ(std::string(box.Format().unit->Text()), e.unit) << i;
  }
  EXPECT_EQ(BoxOf(form, 2)->Format().valueWidth, 6);
  EXPECT_EQ(BoxOf(form, 2)->Format().decimals, 3);
  EXPECT_EQ(BoxOf(form, 2)->Format().max, 10.0) << "state 1: the explicit range";
  EXPECT_EQ(BoxOf(form, 3)->Format().max, 255.0);

  ChannelValueBlock values;
  EXPECT_EQ(values.BindMask(&form), 5);
  EXPECT_EQ(BoxOf(form, 1)->Bound(), &values.status);
  EXPECT_EQ(BoxOf(form, 2)->Bound(), &values.real[0]);
  EXPECT_EQ(BoxOf(form, 3)->Bound(), &values.bytes[2]);
}

TEST(OutputValueForm, WithoutOutputSlotsOnlyHeaderStatusAndFooter) {
  Kel_PZE_MV mv;
  mv.SetNameText("EMPTY");
  Kel_MSK form;
  ASSERT_TRUE(BuildOutputMask(mv, &form));
  ASSERT_EQ(form.Count(), 3);
  EXPECT_EQ(BoxOf(form, 0)->GetRow(), 2);
  EXPECT_EQ(BoxOf(form, 1)->GetRow(), 3);
  EXPECT_EQ(BoxOf(form, 2)->GetRow(), 5);
}

}  // namespace

namespace {

TEST(DefinitionRow, FormFieldsAndTheSlotsOwnFields) {
  Kel_PZE_MV mv;
  struct Field {
    std::int16_t id;
    const void* bound;
  };
  // A slot's index has the id 40 plus the slot and its mode 50 plus the slot: 42 is slot 2, 57 is
  // slot 7.
  const Field fields[] = {
      {21, &mv.mvNo}, {22, &mv.hw}, {23, &mv.sw}, {42, &mv.slots[2].index}, {57, &mv.slots[7].mode},
  };
  for (const Field& f : fields) {
    Kel_BOX0 box;
    box.SetFieldId(f.id);
    ASSERT_TRUE(mv.BindBox(&box, 0)) << f.id;
    EXPECT_EQ(box.Bound(), f.bound) << f.id;
  }
  // Reference fields edit the reference's number.
  struct Reference {
    std::int16_t id;
    const Kel_ER* reference;
  };
  // These fields are tested by writing through the box: id 60 sets 100 and id 67 sets 107. The
  // numbers differ, so a box tied to the wrong reference shows up.
  for (const Reference& r :
       {Reference{26, &mv.module}, Reference{60, &mv.slots[0]}, Reference{67, &mv.slots[7]}}) {
    Kel_BOX0 box;
    box.SetFieldId(r.id);
    ASSERT_TRUE(mv.BindBox(&box, 0)) << r.id;
    ASSERT_TRUE(box.SetInt(40 + r.id)) << r.id;
    EXPECT_EQ(r.reference->Number(), 40 + r.id) << r.id;
  }
  Kel_BOX0 extra;
  extra.SetFieldId(25);
  ASSERT_TRUE(mv.BindBox(&extra, 0));
  EXPECT_NE(mv.extra, nullptr) << "the extra text is made for its field";

  Kel_BOX0 mode;
  mode.SetFieldId(Kel_ER_CALMV::kFieldMode);
  ASSERT_TRUE(mv.slots[3].ToBox(&mode));
  EXPECT_EQ(mode.Bound(), &mv.slots[3].mode);
  Kel_BOX0 index;
  index.SetFieldId(Kel_ER_CALMV::kFieldIndex);
  ASSERT_TRUE(mv.slots[3].ToBox(&index));
  EXPECT_EQ(index.Bound(), &mv.slots[3].index);
  Kel_BOX0 number;
  number.SetFieldId(5);
  ASSERT_TRUE(mv.slots[3].ToBox(&number));
  ASSERT_TRUE(number.SetInt(12));
  EXPECT_EQ(mv.slots[3].Number(), 12);
}

// Clear empties mvNo and the slots but leaves words and module alone, so a reused row keeps those
// two until they are overwritten. The copy is taken before the Clear and has to carry them.
TEST(DefinitionRow, ClearKeepsTheWordsAndCopyTakesThem) {
  Kel_PZE_MV mv;
  mv.mvNo = 5;
  mv.words[1] = 4;
  mv.tag = 1011;
  mv.module.SetNumber(3);
  mv.slots[1].mode = 1;
  Kel_PZE_MV copy;
  ASSERT_TRUE(copy.CopyFrom(&mv));
  EXPECT_EQ(copy.words[1], 4);
  EXPECT_EQ(copy.module.Number(), 3);
  EXPECT_EQ(copy.slots[1].mode, 1);
  mv.Clear();
  EXPECT_EQ(mv.mvNo, 0);
  EXPECT_EQ(mv.slots[1].mode, 0);
  EXPECT_EQ(mv.words[1], 4);
  EXPECT_EQ(mv.module.Number(), 3);
}

}  // namespace
