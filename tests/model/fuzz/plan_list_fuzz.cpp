// Test-plan files: any text reads without fault; a plan list read and saved reads back as the
// same header and plans, every field of them, or the save refuses.
#include <cstddef>
#include <cstdint>

#include "base/Kel_BLC_ASC.h"
#include "model/Kel_ORGA.h"
#include "tests/model/fuzz/same_list_file.h"

namespace {

bool SamePlanFields(Kel_LDBE_ATL& x, Kel_LDBE_ATL& y) {
  return x.FirstValue() == y.FirstValue() && x.SecondValue() == y.SecondValue() &&
         Bytes(&x.Program()) == Bytes(&y.Program()) &&
         Bytes(&x.SecondText()) == Bytes(&y.SecondText()) &&
         Bytes(&x.ThirdText()) == Bytes(&y.ThirdText()) &&
         Bytes(&x.Hardware()) == Bytes(&y.Hardware());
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
  Require(SameListFile<Kel_LDBE_ATL>(plans, again, SamePlanFields));
  return 0;
}
