// The demo program as one table set: the tests' demo tables copied into a program's tables,
// with its header, general record and texts.
#ifndef SERANTO_TESTS_TESTPROG_DEMO_SET_H
#define SERANTO_TESTS_TESTPROG_DEMO_SET_H

#include "testprog/Kel_DPP.h"
#include "tests/testprog/demo_program.h"

inline void CopyTable(Kel_PZO& from, Kel_PZO& to) {
  to.Clear();
  for (std::int32_t i = 0; i < from.Count(); ++i) {
    to.AtGrow(i)->CopyFrom(from.At(i));
  }
  to.RecomputeHighest();
}

inline void FillDemoSet(Kel_DPP& set, DemoProgram& demo) {
  set.Clear();
  set.procedures.hardware = &demo.dhw;
  CopyTable(demo.steps, set.steps);
  CopyTable(demo.positions, set.positions);
  CopyTable(demo.dpa, set.dpa);
  CopyTable(demo.procedures, set.procedures);
  CopyTable(demo.tolerances, set.tolerances);
  CopyTable(demo.diagnoses, set.diagnoses);
  CopyTable(demo.bins, set.bins);
  set.header.SetLineText("DEMO", 2);
  // The format mark every saved program carries.
  set.header.SetLineText(Kel_DPP::kFormatMark, 4);
  set.header.SetLineText("CALMV", 7);
  set.general.text1.SetText("DEMO");
  set.general.text3.SetText("PM-100");
  set.general.modes[7] = 1;
  set.texts.caption.text.SetText(" Demo program ");
  set.texts.Line(0)->SetText("Two-nest power-module test");
  set.ResolveAll();
}

#endif
