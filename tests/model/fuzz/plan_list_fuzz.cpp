// Test-plan files: any text reads without fault; a plan list read and saved reads back as the
// same header and plans, every field of them, or the save refuses.
#include <cstddef>
#include <cstdint>

#include "base/Kel_BLC_ASC.h"
#include "fuzz/fuzz_input.h"
#include "model/Kel_ORGA.h"

namespace {

bool SamePlans(Kel_LDBO_ATL& a, Kel_LDBO_ATL& b) {
  if (a.Count() != b.Count()) {
    return false;
  }
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    if (Bytes(a.Header().Line(i)) != Bytes(b.Header().Line(i))) {
      return false;
    }
  }
  for (std::int32_t i = 0; i < a.Count(); ++i) {
    auto* x = dynamic_cast<Kel_LDBE_ATL*>(a.At(i));
    auto* y = dynamic_cast<Kel_LDBE_ATL*>(b.At(i));
    if (x == nullptr || y == nullptr || x->GetKind() != y->GetKind() ||
        x->GetNumber() != y->GetNumber() || Bytes(&x->Name()) != Bytes(&y->Name()) ||
        Bytes(&x->Text()) != Bytes(&y->Text()) || x->FirstValue() != y->FirstValue() ||
        x->SecondValue() != y->SecondValue() || Bytes(&x->Program()) != Bytes(&y->Program()) ||
        Bytes(&x->SecondText()) != Bytes(&y->SecondText()) ||
        Bytes(&x->ThirdText()) != Bytes(&y->ThirdText()) ||
        Bytes(&x->Hardware()) != Bytes(&y->Hardware())) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) {
    return 0;
  }
  Kel_BLC_ASC text;
  FillBlock(text, data, size, false);
  Kel_LDBO_ATL plans;
  plans.ReadFileText(&text, false);
  Kel_BLC_ASC saved;
  if (!plans.BuildFileText(&saved)) {
    return 0;
  }
  Kel_LDBO_ATL again;
  again.ReadFileText(&saved, false);
  Require(SamePlans(plans, again));
  return 0;
}
