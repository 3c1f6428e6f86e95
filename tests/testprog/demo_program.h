// The demo program's tables in memory: a two-nest power-module test with its DPA rows,
// positions, procedures, tolerances, diagnoses, sort bins and steps, linked and checked
// against the demo station's hardware data; and the measuring points of one piece.
#ifndef SERANTO_TESTS_TESTPROG_DEMO_PROGRAM_H
#define SERANTO_TESTS_TESTPROG_DEMO_PROGRAM_H

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "measure/Kel_DHW.h"
#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_DTC.h"
#include "testprog/Kel_PZE_DPA.h"
#include "testprog/Kel_PZE_DPO.h"
#include "testprog/Kel_PZE_DPR.h"
#include "testprog/Kel_PZE_DSE.h"
#include "testprog/Kel_PZE_MS.h"
#include "tests/measure/hw_rows.h"

// Builds a small, complete test program in memory whose rows refer to one another by number.
// AddRow appends a row to a table and sets the fields common to the row types; the Add functions
// of DemoProgram then set what is particular to their type. The DemoProgram constructor fills the
// hardware data, connects the tables, appends the rows and resolves the numbers last, once the
// rows they name are in place. MakePoint takes a finished program, binds a new point to one of its
// steps and positions, and leaves the ownership with the caller.
template <class Row>
Row* AddRow(Kel_PZO& table, std::int32_t number, std::int16_t state, const char* name,
            std::int16_t group = 0) {
  auto* row = dynamic_cast<Row*>(table.AppendNew());
  EXPECT_NE(row, nullptr);
  row->SetFlags(1);
  row->SetKind(state);
  row->SetNumber(number);
  row->SetNameText(name);
  row->SetGroup(group);
  row->SetUsage(1);
  return row;
}

// In rows 1, 2, 3 and 5 the limits ascend and the diagnoses run from 51 (FAIL_LO) to 55 (FAIL_HI)
// with 53 (OK) in the middle: four limits, five ranges. A diagnosis number of 0, as in INS, names
// no row.
struct DemoTolerance {
  std::int32_t number;
  const char* name;
  std::int16_t state;
  double limits[4];
  std::int32_t diagnoses[5];
  double x0, dx;
  std::uint8_t width, decimals;
  const char* unit;
};

inline const std::vector<DemoTolerance> kDemoTolerances = {
    {1, "U", 0x43, {900, 1000, 1400, 1500}, {51, 52, 53, 54, 55}, 900, 60, 8, 1, "mV"},
    {2, "I", 0x43, {4.0, 4.5, 5.5, 6.0}, {51, 52, 53, 54, 55}, 4.0, 0.2, 8, 2, "mA"},
    {3, "R", 0x47, {150, 180, 300, 400}, {51, 52, 53, 54, 55}, 100, 5, 10, 1, "Ohm"},
    {4, "DEV", 0x80, {0, 0, 0, 0}, {56, 56, 53, 56, 56}, 0, 0, 10, 2, "units"},
    {5, "T", 0x41, {10, 15, 60, 70}, {51, 52, 53, 54, 55}, 0, 0, 6, 1, "degC"},
    {6, "INS", 0x41, {500, 0, 0, 0}, {57, 0, 53, 0, 0}, 0, 0, 8, 1, "mV"},
};

struct DemoDiagnosis {
  std::int32_t number;
  const char* name;
  std::int16_t state, priority;
  std::int32_t bin, altBin;
};

// Bin numbers refer to the rows the DemoProgram constructor appends. FAIL_LO, for example, names
// bin 3 and the alternative bin 4, the two with a capacity of 3; an altBin of 0 names none.
inline const std::vector<DemoDiagnosis> kDemoDiagnoses = {
    {51, "FAIL_LO", 12, 50, 3, 4},    {52, "MARG_LO", 4, 20, 2, 0},  {53, "OK", 4, 10, 1, 0},
    {54, "MARG_HI", 4, 20, 2, 0},     {55, "FAIL_HI", 12, 50, 3, 4}, {56, "DEV_ERR", 20, 90, 5, 0},
    {57, "INS_FAIL", 0x8C, 60, 3, 4},
};

// Channel words and tolerance numbers of a procedure's channels 1 to 8.
struct DemoChannel {
  std::uint16_t word;
  std::int32_t tolerance;
};

// After Link the tables hold the addresses of their sibling members, so the object has to stay in
// place while it is in use.
struct DemoProgram {
  Kel_DHW dhw;
  Kel_PZO_DSO bins;
  Kel_PZO_DIA diagnoses;
  Kel_PZO_DTC tolerances;
  Kel_PZO_DPR procedures;
  Kel_PZO_DPA dpa;
  Kel_PZO_DPO positions;
  Kel_PZO_DSE steps;

  DemoProgram() {
    FillDemo(dhw);
    Link();
    struct Bin {
      std::int32_t number;
      const char* name;
      std::int16_t output;
      std::int32_t capacity;
    };
    for (const Bin& b : {Bin{1, "GOOD", 1, 0}, Bin{2, "MARGIN", 2, 0}, Bin{3, "REJ_A", 3, 3},
                         Bin{4, "REJ_B", 4, 3}, Bin{5, "ERROR", 5, 0}}) {
      auto* row = AddRow<Kel_PZE_DSO>(bins, b.number, 1, b.name);
      row->outputNumber = b.output;
      row->capacity = b.capacity;
    }
    for (const DemoDiagnosis& d : kDemoDiagnoses) {
      // The priority travels as AddRow's group argument; a diagnosis row has it in its group
      // field.
      auto* row = AddRow<Kel_PZE_DIA>(diagnoses, d.number, d.state, d.name, d.priority);
      row->bin.SetNumber(d.bin);
      row->altBin.SetNumber(d.altBin);
    }
    for (const DemoTolerance& t : kDemoTolerances) {
      auto* row = AddRow<Kel_PZE_DTC>(tolerances, t.number, t.state, t.name);
      for (int i = 0; i < 4; ++i) {
        row->limits.limit[i] = t.limits[i];
      }
      for (int i = 0; i < 5; ++i) {
        row->diagnosis[i].SetNumber(t.diagnoses[i]);
      }
      row->x0 = t.x0;
      row->dx = t.dx;
      row->format.Set(t.width, t.decimals, t.unit);
    }
    // Five channels get a tolerance although mask 0x07 has just three bits set. Channels 6 to 8
    // are given none.
    AddProcedure(1, "PR_UIR", 1, 0x07, {{1, 1}, {2, 2}, {0x13, 3}, {4, 4}, {6, 5}});
    procedures.ProcedureAt(0)->values.status = 1;
    procedures.ProcedureAt(0)->values.real[0] = 5.0;
    AddProcedure(2, "PR_INS", 2, 0x01, {{1, 6}});
    AddRow<Kel_PZE_DPA>(dpa, 1, 1, "K1", 0x01);
    AddRow<Kel_PZE_DPA>(dpa, 2, 1, "K2", 0x02);
    AddRow<Kel_PZE_DPA>(dpa, 3, 1, "K3", 0x104);
    // Column 20 and row 2 are relative to the origin of the drawing: with origin (2, 1) POS_A
    // appears at column 22, row 3. ALL has no grid place and draws nothing.
    AddPosition(1, "POS_A", 3, 1, 20, 2, 1);
    AddPosition(2, "POS_B", 3, 2, 20, 3, 3);
    AddPosition(3, "POS_C", 1, 0, 20, 4, 0);
    AddPosition(4, "ALL", 0x80, 0, 0, 0, 0);
    AddStep(1, "START", 5, 1, 0, 0, 0)->SetGroup(1);
    AddStep(2, "LOOP", 2, 1, 4, 0, 0);
    // The count of 2 matches the two points, groups 0 and 1, that FillDemoPoints makes per
    // position for this step. With one MEAS_INS point each, positions 1 and 2 give 2 * (2 + 1) = 6
    // points, or 8 with START and DONE.
    AddStep(3, "MEAS_UIR", 1, 2, 0, 1, 2);
    AddStep(4, "MEAS_INS", 1, 1, 0, 2, 0);
    AddStep(5, "LEND", 3, 1, 0, 0, 0);
    AddStep(6, "DONE", 6, 1, 0, 0, 0);
    AddStep(7, "END", 4, 1, 0, 0, 0);
    AddStep(8, "AFTER", 1, 1, 1, 1, 0);
    CheckAll();
  }

  // Must run before CheckAll, because the rows hold numbers and these pointers say which table to
  // look them up in.
  void Link() {
    diagnoses.bins = &bins;
    tolerances.diagnoses = &diagnoses;
    procedures.tolerances = &tolerances;
    procedures.hardware = &dhw;
    positions.dpaTable = &dpa;
    steps.positions = &positions;
    steps.procedures = &procedures;
    steps.dpaTable = &dpa;
  }

  // In the order the program resolves its tables: the targets before the rows naming them.
  bool CheckAll() {
    bool ok = bins.CheckRefs();
    // The call stands left of && so that it runs even after an earlier table failed. With the
    // operands swapped, one failure would leave the later tables unresolved.
    ok = diagnoses.CheckRefs() && ok;
    ok = tolerances.CheckRefs() && ok;
    ok = procedures.CheckRefs() && ok;
    ok = dpa.CheckRefs() && ok;
    ok = positions.CheckRefs() && ok;
    return steps.CheckRefs() && ok;
  }

  // The list fills the channels from index 0, so its first entry is channel 1. It may hold at most
  // eight entries, and the mask is not derived from it.
  Kel_PZE_DPR* AddProcedure(std::int32_t number, const char* name, std::int32_t mv,
                            std::uint16_t mask, std::initializer_list<DemoChannel> channels) {
    auto* row = AddRow<Kel_PZE_DPR>(procedures, number, 1, name);
    row->mv.SetNumber(mv);
    row->mask = mask;
    int i = 0;
    for (const DemoChannel& c : channels) {
      row->channel[i].word = c.word;
      row->channel[i].SetNumber(c.tolerance);
      ++i;
    }
    return row;
  }

  Kel_PZE_DPO* AddPosition(std::int32_t number, const char* name, std::int16_t state,
                           std::int16_t out1, std::int16_t column, std::int16_t row,
                           std::int32_t dpa1) {
    auto* pos = AddRow<Kel_PZE_DPO>(positions, number, state, name, 1);
    pos->output[0] = out1;
    pos->grid[Kel_PZE_DPO::kColumn] = column;
    pos->grid[Kel_PZE_DPO::kRow] = row;
    pos->dpa[0].SetNumber(dpa1);
    return pos;
  }

  Kel_PZE_DSE* AddStep(std::int32_t number, const char* name, std::int16_t kind, std::int16_t count,
                       std::int32_t position, std::int32_t procedure, std::int32_t dpa1) {
    auto* step = AddRow<Kel_PZE_DSE>(steps, number, kind, name);
    // Replaces the usage of 1 that AddRow has set, so it has to follow that call.
    step->SetUsage(count);
    step->position.SetNumber(position);
    step->procedure.SetNumber(procedure);
    step->dpa[0].SetNumber(dpa1);
    return step;
  }

  template <class Row>
  static Row* Find(Kel_PZO& table, std::int32_t number) {
    // The cast gives null for a row of another type and passes a null on, so callers can test for
    // a missing row as MakePoint does with its step.
    return dynamic_cast<Row*>(table.FindByNumber(number));
  }
  Kel_PZE_DPO* Position(std::int32_t n) { return Find<Kel_PZE_DPO>(positions, n); }
  Kel_PZE_DSE* Step(std::int32_t n) { return Find<Kel_PZE_DSE>(steps, n); }
  Kel_PZE_DPR* Procedure(std::int32_t n) { return Find<Kel_PZE_DPR>(procedures, n); }
  Kel_PZE_DTC* Tolerance(std::int32_t n) { return Find<Kel_PZE_DTC>(tolerances, n); }
  Kel_PZE_DIA* Diagnosis(std::int32_t n) { return Find<Kel_PZE_DIA>(diagnoses, n); }
};

// A point of a step at a position (0: none), with its links resolved.
inline std::unique_ptr<Kel_PZE_MS> MakePoint(DemoProgram& p, std::int32_t number, std::int32_t step,
                                             std::int32_t position) {
  auto point = std::make_unique<Kel_PZE_MS>();
  point->Clear();
  point->SetNumber(number);
  // An unknown step number leaves the point without a step instead of failing.
  if (Kel_PZE_DSE* s = p.Step(step)) {
    point->step.Bind(s);
  }
  if (position != 0) {
    point->position.Bind(p.Position(position));
  }
  // Comes after both bindings, since the links depend on the step and position. Points of steps
  // that name procedure 0, such as START and DONE, end up without a procedure, and RunDemoPiece
  // skips them.
  point->ResolveLinks();
  return point;
}

#endif
