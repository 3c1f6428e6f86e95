// The demo program's measuring-point list of one piece, and the tester's answers for the
// piece kinds of the demo run: all points good, except the one each kind names.
#ifndef SERANTO_TESTS_TESTPROG_DEMO_POINTS_H
#define SERANTO_TESTS_TESTPROG_DEMO_POINTS_H

#include <array>
#include <cstdint>

#include "testprog/Kel_PZO_MS.h"
#include "tests/testprog/demo_program.h"

// START, then per position two U/I/R points and one insulation point, then DONE.
inline void FillDemoPoints(DemoProgram& p, Kel_PZO_MS& list) {
  list.positions = &p.positions;
  list.steps = &p.steps;
  list.procedures = &p.procedures;
  list.tolerances = &p.tolerances;
  list.hardware = &p.dhw;
  list.Append(MakePoint(p, 1, 1, 0).release());
  std::int32_t n = 2;
  for (const std::int32_t pos : {1, 2}) {
    for (const std::int16_t group : {0, 1}) {
      auto point = MakePoint(p, n++, 3, pos);
      point->SetGroup(group);
      point->pointFlags = group == 0 ? 0xB1 : 0x91;
      list.Append(point.release());
    }
    auto ins = MakePoint(p, n++, 4, pos);
    ins->pointFlags = 0x91;
    list.Append(ins.release());
  }
  list.Append(MakePoint(p, n, 6, 0).release());
}

using DemoWords = std::array<std::uint16_t, 4>;

inline constexpr DemoWords kWordsGood = {12000, 1000, 0xF640, 2};
inline constexpr DemoWords kWordsInsOk = {9000, 0, 0, 0};

// The answers that differ from a good piece's, by piece kind and point number.
struct DemoFault {
  char kind;
  std::int32_t number;
  DemoWords words;
};

inline constexpr DemoFault kDemoFaults[] = {
    {'B', 6, {9500, 1000, 0xF640, 2}},   // margU: P2/S3 g1
    {'C', 2, {12000, 1150, 0xF640, 2}},  // highI: P1/S3 g0
    {'D', 3, {12000, 1000, 0xF640, 4}},  // dev: P1/S3 g1
    {'E', 5, {12000, 500, 0xF640, 2}},   // zeroI: P2/S3 g0
    {'F', 7, {3000, 0, 0, 0}},           // insFail: P2/S4
};

// The answer for point `number` (2-7) in a piece of the kind.
inline DemoWords DemoAnswer(char kind, std::int32_t number) {
  for (const DemoFault& f : kDemoFaults) {
    if (f.kind == kind && f.number == number) {
      return f.words;
    }
  }
  return number == 4 || number == 7 ? kWordsInsOk : kWordsGood;
}

// The answer read into the point and evaluated, as the runner and the evaluation do it.
inline void MeasureDemoPoint(Kel_PZE_MS& point, const DemoWords& w) {
  for (int i = 0; i < 4; ++i) {
    point.raw.SetWord(i, w[static_cast<std::size_t>(i)]);
  }
  point.PrepareOutput();
  point.state = Kel_PZE_MS::kRead;
  point.Evaluate();
}

// One piece as the run does it: the list reset, then point after point taken, measured,
// evaluated and added to the overall result, until the list ends the run.
inline void RunDemoPiece(DemoProgram& p, Kel_PZO_MS& list, char kind) {
  p.positions.ResetRunState();
  list.ResetRun();
  Kel_PZE_MS* point = nullptr;
  while (list.SelectNext(point)) {
    if (point->Procedure() == nullptr) {
      continue;
    }
    MeasureDemoPoint(*point, DemoAnswer(kind, point->GetNumber()));
    point->AddToResult(&list.Result());
  }
}

#endif
