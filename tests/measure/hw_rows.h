// Calibration rows built from short setups, the demo station's calibrations, and the bytes of
// a table written as record lines or text lines and read back from them.
#ifndef SERANTO_TESTS_MEASURE_HW_ROWS_H
#define SERANTO_TESTS_MEASURE_HW_ROWS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "measure/Kel_PZE_CAL.h"
#include "tests/base/block_bytes.h"

// Builds calibration and definition rows from short tables and moves whole tables to bytes and
// back, so that tests can compare values and written lines. FillDemo joins these parts into a
// complete data set: header, module, definitions, calibrations and sort keys, with the references
// checked at the end. The row helpers only store reference numbers; a number leads to a row once
// CheckRefs or BindSlots has run. Each read helper adds the two 0 bytes of a loaded file and
// checks the references itself. A row without a name gives an empty string.
inline std::string NameOf(const Kel_PZE& row) {
  return row.Name() != nullptr ? Bytes(*row.Name()) : "";
}

// The state goes to SetKind and the kind to the row's own kind field. They are two separate
// values, so swapping them would still compile.
struct CalSetup {
  int state;
  std::uint8_t kind;
  std::uint8_t bits;
  double a0;
  double a1;
};

// Sets only the first two coefficients. A row used again keeps its other coefficients, its chain
// and its format from before.
inline void Apply(Kel_PZE_CAL& row, const CalSetup& s) {
  row.SetKind(static_cast<std::int16_t>(s.state));
  row.kind = s.kind;
  row.bitWidth = s.bits;
  row.a[0] = s.a0;
  row.a[1] = s.a1;
}

// The factor a1 stands before the offset a0: 0.01, -5 in a row means 0.01 times the raw value less
// 5. A chain of 0 means that no other calibration is applied first.
struct DemoCal {
  std::int32_t number;
  const char* name;
  double a1, a0;
  std::uint8_t bits;
  std::int32_t chain;
  double a5, a7;
  std::uint8_t width, decimals;
  const char* unit;
};

// The demo station's calibrations; number 4 is left out on purpose.
inline const std::vector<DemoCal> kDemoCalibrations = {
    {1, "U", 0.1, 0, 0, 0, 0, 0, 8, 1, "mV"},        {2, "I", 0.01, -5, 16, 0, 0, 0, 8, 2, "mA"},
    {3, "R", 1, 0, 0, 0, 0, 0, 10, 1, "Ohm"},        {5, "Uset", 0.001, 0, 16, 0, 5, 10, 6, 3, "V"},
    {6, "T", 0.0625, -40, 0, 7, 0, 0, 6, 1, "degC"}, {7, "T12bit", 1, 0, 12, 0, 0, 0, 6, 0, "cnt"},
};

// Adds to the rows already in the table, so clear it first when only these are wanted. A failed
// ASSERT leaves just this function, and the calling test goes on.
inline void FillCalibrations(Kel_PZO_CAL& table, const std::vector<DemoCal>& rows) {
  for (const DemoCal& d : rows) {
    auto* row = dynamic_cast<Kel_PZE_CAL*>(table.AppendNew());
    ASSERT_NE(row, nullptr);
    row->SetKind(1);
    row->SetNumber(d.number);
    row->SetNameText(d.name);
    row->kind = 1;
    row->a[1] = d.a1;
    row->a[0] = d.a0;
    row->a[5] = d.a5;
    row->a[7] = d.a7;
    row->bitWidth = d.bits;
    row->chain.SetNumber(d.chain);
    row->format.Set(d.width, d.decimals, d.unit);
  }
  // Waits until all rows exist, because a chain may point forward: calibration 6 refers to 7,
  // which is appended after it.
  table.CheckRefs();
}

inline void ExpectSameCalibrations(Kel_PZO_CAL& a, Kel_PZO_CAL& b) {
  // Stops here on different counts, as the loop would otherwise ask b for rows that it does not
  // have.
  ASSERT_EQ(a.Count(), b.Count());
  for (std::int32_t i = 0; i < a.Count(); ++i) {
    const Kel_PZE_CAL& x = *a.CalAt(i);
    const Kel_PZE_CAL& y = *b.CalAt(i);
    EXPECT_EQ(x.GetNumber(), y.GetNumber()) << i;
    EXPECT_EQ(x.kind, y.kind) << i;
    EXPECT_EQ(x.bitWidth, y.bitWidth) << i;
    EXPECT_EQ(x.flagByte, y.flagByte) << i;
    EXPECT_EQ(x.chain.Number(), y.chain.Number()) << i;
    for (int k = 0; k < 8; ++k) {
      // Compared exactly, without a tolerance, so a written coefficient must read back as the very
      // same double.
      EXPECT_EQ(x.a[k], y.a[k]) << i << " A" << k;
    }
    EXPECT_EQ(x.format.width, y.format.width) << i;
    EXPECT_EQ(x.format.decimals, y.format.decimals) << i;
    EXPECT_EQ(std::string(x.format.unit.Text()), std::string(y.format.unit.Text())) << i;
  }
}

inline std::string RecordBytes(Kel_PZO& table) {
  Kel_BLC_PZ out;
  out.Alloc(8192);
  EXPECT_TRUE(table.WriteRecords(&out));
  return Bytes(out);
}

inline void ReadRecordBytes(Kel_PZO& table, const std::string& bytes) {
  Kel_BLC_PZ in;
  Fill(in, bytes + std::string(2, '\0'));
  table.ReadRecordsReplace(&in);
  // The lines carry chains as numbers, so they are resolved only after every row has been read.
  table.CheckRefs();
}

inline std::string TextBytes(Kel_PZO& table) {
  Kel_BLC_ASC out;
  out.Alloc(8192);
  EXPECT_TRUE(table.WriteTextLines(&out, false));
  return Bytes(out);
}

inline void ReadTextBytes(Kel_PZO& table, const std::string& bytes, std::int16_t format) {
  Kel_BLC_ASC in;
  Fill(in, bytes + std::string(2, '\0'));
  table.ReadTextLines(&in, format);
  table.CheckRefs();
}

#endif

#include "measure/Kel_PZE_MV.h"

// A cal of 0 means that the slot uses no calibration, as in the demo's status byte slot.
struct SlotSpec {
  int slot;
  std::uint8_t mode, index;
  std::int32_t cal;
};

struct DemoMv {
  std::int32_t number;
  const char* name;
  std::uint16_t mvNo, hw, sw;
  std::int32_t module;
  std::vector<SlotSpec> slots;
};

// The demo station's definitions: voltage, current, their ratio, a status byte, an output
// voltage and a chained temperature; and an insulation check with a hidden second value.
inline const std::vector<DemoMv> kDemoDefinitions = {
    {1,
     "MV_UIR",
     33,
     0x0010,
     0,
     1,
     {{0, 0x01, 0x00, 1},
      {1, 0x01, 0x01, 2},
      {2, 0x22, 0x01, 3},
      {3, 0x06, 0x06, 0},
      {4, 0x03, 0x10, 5},
      {5, 0x01, 0x02, 6}}},
    {2, "MV_INS", 34, 0x0020, 0, 1, {{0, 0x01, 0x00, 1}, {1, 0x81, 0x01, 1}}},
};

// Slots not listed in the setup are left as they are. The module and slot numbers stay unresolved
// until the caller binds them.
inline void ApplyDefinition(Kel_PZE_MV& row, const DemoMv& d) {
  row.SetKind(1);
  row.SetNumber(d.number);
  row.SetNameText(d.name);
  row.mvNo = d.mvNo;
  row.hw = d.hw;
  row.sw = d.sw;
  row.module.SetNumber(d.module);
  for (const SlotSpec& s : d.slots) {
    row.slots[s.slot].mode = s.mode;
    row.slots[s.slot].index = s.index;
    row.slots[s.slot].SetNumber(s.cal);
  }
}

// The slots of the row resolved against the calibrations.
inline void BindSlots(Kel_PZE_MV& row, Kel_PZO_CAL& cals) {
  for (Kel_ER_CALMV& slot : row.slots) {
    cals.Resolve(&slot, false);
  }
}

#include "measure/Kel_DHW.h"

// The demo station's hardware data, as shipped in the installation: every row carries its
// position as sort key, as a row read from the text form does.
inline void FillDemo(Kel_DHW& dhw) {
  // Lets a test call this on an object that already holds data without the rows adding up.
  dhw.ClearData();
  const char* lines[8] = {
      "VC11", "Demo station", "two-nest power module", "19.12.2026 @ 08:00:00", "  11", "   2",
      "   6", "CALMV"};
  for (int i = 0; i < 8; ++i) {
    dhw.header.SetLineText(lines[i], i);
  }
  auto* module = dynamic_cast<Kel_PZE_ZV*>(dhw.Modules().AppendNew());
  module->SetKind(1);
  module->SetNumber(1);
  module->SetNameText("PSU");
  module->SetTextText("power supply module");
  module->defaultDefinition = 1;
  // Keeps the selector bits in which the demo definitions differ: their hw values are 0x10 and
  // 0x20.
  module->selectorMask = 0x00F0;
  module->fileName.SetText("PSU");
  for (const DemoMv& d : kDemoDefinitions) {
    ApplyDefinition(*dynamic_cast<Kel_PZE_MV*>(dhw.definitions.AppendNew()), d);
  }
  FillCalibrations(dhw.Calibrations(), kDemoCalibrations);
  Kel_PZO* tables[] = {&dhw.Modules(), &dhw.definitions, &dhw.Calibrations()};
  for (Kel_PZO* table : tables) {
    for (std::int32_t i = 0; i < table->Count(); ++i) {
      table->RowAt(i)->SetSortKey(i);
    }
  }
  // Must follow the filling of all three tables, since a definition refers to a module as well as
  // to calibrations.
  dhw.definitions.CheckRefs();
}
