// Any bytes read as a loaded program and derived: the derivation leaves the stored steps as
// they were read, gives every point its number in list order, and a derivation repeated on
// the same tables gives the same points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Kel_BLC_PZ.h"
#include "fuzz/fuzz_input.h"
#include "testprog/Kel_PRG.h"

namespace {

std::string Steps(Kel_PRG& prg) {
  Kel_BLC_PZ out;
  out.Alloc(Kel_DPP::kBlockRoom);
  return prg.program.steps.WriteRecords(&out) ? Bytes(&out) : std::string();
}

std::string Points(Kel_PRG& prg) {
  std::string text;
  for (std::int32_t i = 0; i < prg.points.Count(); ++i) {
    const Kel_PZE_MS* p = prg.points.PointAt(i);
    Require(p != nullptr && p->GetNumber() == i + 1);
    text += std::to_string(p->step.Number()) + "@" + std::to_string(p->position.Number()) + "/" +
            std::to_string(p->Group()) + ":" + std::to_string(p->pointFlags) + "," +
            std::to_string(p->runFlags) + ";";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Kel_PRG prg;
  prg.LinkLists(nullptr);
  Kel_BLC_PZ in;
  FillBlock(in, data, size);
  if (!prg.Read(&in)) {
    return 0;
  }
  // Repetition counts multiply the points: large ones only cost time.
  for (std::int32_t i = 0; i < prg.program.steps.Count(); ++i) {
    if (prg.program.steps.RowAt(i)->Usage() > 20) {
      return 0;
    }
  }
  if (prg.program.steps.Count() > 200 || prg.program.positions.Count() > 200) {
    return 0;
  }
  prg.program.ResolveAll();
  const std::string steps = Steps(prg);
  if (!prg.BuildDerived()) {
    Require(prg.points.Count() == 0);
    return 0;
  }
  Require(Steps(prg) == steps);
  const std::string first = Points(prg);
  Require(prg.BuildDerived());
  Require(Points(prg) == first);
  Require(Steps(prg) == steps);
  return 0;
}
