// Number text: any text reads without fault; a read value written in every notation reads
// back to a value that writes the same text again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/Kel_BLC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) {
    return 0;
  }
  Kel_BLC_STR text;
  text.Alloc(static_cast<std::int32_t>(size) + 1);
  for (size_t i = 0; i < size; ++i) {
    text.PutChar(data[i]);
  }
  text.SetPos(0);
  std::int32_t asInt = 0;
  text.TryReadInt(asInt);
  text.SetPos(0);
  const double value = text.ReadReal();
  if (!std::isfinite(value)) {
    return 0;
  }
  for (std::int32_t code = 0; code <= 5; ++code) {
    for (std::int32_t decimals = 0; decimals <= 15; ++decimals) {
      for (std::int32_t width : {0, 12}) {
        Kel_BLC_STR first;
        first.AppendReal(value, width, decimals, code);
        first.SetPos(0);
        const double again = first.ReadReal();
        Kel_BLC_STR second;
        second.AppendReal(again, width, decimals, code);
        if (first.Length() != second.Length() ||
            std::memcmp(first.Text(), second.Text(), first.Length()) != 0) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
