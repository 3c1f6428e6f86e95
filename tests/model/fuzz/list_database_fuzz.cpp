// List-database files: any text reads without fault; a list read and saved reads back as the
// same header and entries, or the save refuses.
#include <cstddef>
#include <cstdint>

#include "base/Kel_BLC_ASC.h"
#include "model/Kel_LDBO.h"
#include "fuzz/fuzz_input.h"

namespace {

bool SameLists(Kel_LDBO& a, Kel_LDBO& b) {
  if (a.Count() != b.Count()) {
    return false;
  }
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    if (Bytes(a.Header().Line(i)) != Bytes(b.Header().Line(i))) {
      return false;
    }
  }
  for (std::int32_t i = 0; i < a.Count(); ++i) {
    auto* x = dynamic_cast<Kel_LDBE*>(a.At(i));
    auto* y = dynamic_cast<Kel_LDBE*>(b.At(i));
    if (x == nullptr || y == nullptr || x->GetKind() != y->GetKind() ||
        x->GetNumber() != y->GetNumber() || Bytes(&x->Name()) != Bytes(&y->Name()) ||
        Bytes(&x->Text()) != Bytes(&y->Text())) {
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
  Kel_LDBO list;
  list.ReadFileText(&text, false);
  Kel_BLC_ASC saved;
  if (!list.BuildFileText(&saved)) {
    return 0;
  }
  Kel_LDBO again;
  again.ReadFileText(&saved, false);
  Require(SameLists(list, again));
  Require(again.HighestNumber() == list.HighestNumber());
  return 0;
}
