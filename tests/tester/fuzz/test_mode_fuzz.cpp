// The test-mode settings file: whatever the bytes, the settings read are written whole and
// read back the same.
#include "base/Kel_BLC_ASC.h"
#include "tester/Kel_TMOD.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Kel_BLC_ASC text;
  if (!text.Alloc(static_cast<std::int32_t>(size) + 2)) {
    return 0;
  }
  for (size_t i = 0; i < size; ++i) {
    text.PutChar(data[i]);
  }
  Kel_TMOD tmod;
  tmod.Read(&text);
  Kel_BLC_ASC written;
  if (!tmod.Write(&written)) {
    std::abort();
  }
  Kel_TMOD again;
  if (!again.Read(&written) || !(again.Values() == tmod.Values())) {
    std::abort();
  }
  return 0;
}
