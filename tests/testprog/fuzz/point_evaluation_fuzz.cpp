// A measuring point of the demo program evaluating whatever block the tester answers with:
// bytes 0-7 are the measured block, byte 8 chooses the U/I/R or the insulation point, and
// the bytes after it, when there are enough, replace the output voltage and the voltage
// tolerance's four limits (any double, NaN and infinities included). The point ends
// evaluated with a verdict, never good without a good diagnosis, and evaluating it again,
// or classifying it again, changes nothing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/testprog/demo_program.h"

namespace {

double DoubleAt(const uint8_t* p) {
  double v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool SameValue(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

struct Seen {
  std::uint8_t state;
  std::uint8_t classes[8];
  double values[8];
  const Kel_PZE_DIA* diagnosis;
};

Seen Look(const Kel_PZE_MS& point) {
  Seen s{point.state, {}, {}, point.diagnosis.Row()};
  for (int k = 0; k < 8; ++k) {
    s.classes[k] = point.channelClass[k];
    s.values[k] = point.record.value[k];
  }
  return s;
}

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
  }
}

void RequireSame(const Seen& a, const Seen& b, const char* what) {
  Require(a.state == b.state && a.diagnosis == b.diagnosis, what);
  for (int k = 0; k < 8; ++k) {
    Require(a.classes[k] == b.classes[k] && SameValue(a.values[k], b.values[k]), what);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9 || size > 64) {
    return 0;
  }
  static DemoProgram* program = new DemoProgram();
  DemoProgram& p = *program;
  Kel_PZE_DPR* uir = p.Procedure(1);
  Kel_PZE_DTC* voltage = p.Tolerance(1);
  const double outputVoltage = uir->values.real[0];
  const Kel_Tols limits = voltage->limits;
  if (size >= 9 + 5 * sizeof(double)) {
    uir->values.real[0] = DoubleAt(data + 9);
    for (int i = 0; i < 4; ++i) {
      voltage->limits.limit[i] = DoubleAt(data + 9 + (i + 1) * sizeof(double));
    }
  }
  const bool insulation = (data[8] & 1) != 0;
  auto point = MakePoint(p, 2, insulation ? 4 : 3, insulation ? 2 : 1);
  point->PrepareOutput();
  for (int i = 0; i < 4; ++i) {
    point->raw.SetWord(i, static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8));
  }
  point->state = Kel_PZE_MS::kRead;
  point->Evaluate();

  Require((point->state & 7) == Kel_PZE_MS::kEvaluated, "evaluated");
  Require((point->state & Kel_PZE_MS::kVerdictMask) != 0, "a verdict");
  const Kel_PZE_DIA* dia = point->diagnosis.Row();
  if (point->IsGood()) {
    Require(dia != nullptr && (dia->State() & 0x1C) == 4, "good only by a good diagnosis");
  }
  if (dia == nullptr) {
    Require(!point->IsGood() && point->PieceBits() != 0, "no diagnosis, no good piece");
  }
  for (const std::uint8_t c : point->channelClass) {
    Require(c <= 8, "a class of a tolerance");
  }
  const Seen first = Look(*point);
  point->ClassifyChannels();
  RequireSame(first, Look(*point), "classified again");
  point->state &= 0xE7;
  point->Evaluate();
  RequireSame(first, Look(*point), "evaluated again");

  uir->values.real[0] = outputVoltage;
  voltage->limits = limits;
  return 0;
}
