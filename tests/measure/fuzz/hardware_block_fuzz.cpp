// The hardware data's block file: any bytes parse without fault; what they load to is
// written and read back, and from then on writing and reading change no byte. (The first
// write may differ: the end records count rows not in use, which no reader recreates.) What
// is written is always a whole block file.
#include <cstdint>
#include <cstdlib>

#include "base/Kel_BLC_PZ.h"
#include "measure/Kel_DHW.h"
#include "tests/measure/fuzz/hardware_fuzz.h"

namespace {

std::string Built(Kel_DHW& dhw) {
  Kel_BLC_PZ out;
  if (!dhw.BuildBlock(&out)) {
    std::abort();
  }
  return Content(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) {
    return 0;
  }
  Kel_BLC_PZ in;
  LoadBytes(in, data, size);
  Kel_DHW::IsWholeBlock(&in);
  Kel_DHW first;
  first.ParseBlock(&in);
  const std::string written = Built(first);

  Kel_BLC_PZ back;
  LoadString(back, written);
  // What the program writes it must load again.
  if (!Kel_DHW::IsWholeBlock(&back)) {
    std::abort();
  }
  Kel_DHW second;
  second.ParseBlock(&back);
  const std::string again = Built(second);

  Kel_BLC_PZ last;
  LoadString(last, again);
  Kel_DHW third;
  third.ParseBlock(&last);
  if (Built(third) != again) {
    std::abort();
  }
  return 0;
}
