// The serial settings file: any bytes read, written and read again give the same settings.
#include "base/Kel_BLC_ASC.h"
#include "tester/Kel_COM.h"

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
  Kel_COM com;
  if (!com.ReadSettings(&text)) {
    return 0;
  }
  const Kel_COM_SETTINGS first = com.Settings();
  Kel_BLC_ASC written;
  if (!com.WriteSettings(&written)) {
    std::abort();
  }
  Kel_COM again;
  if (!again.ReadSettings(&written) || !(again.Settings() == first)) {
    std::abort();
  }
  return 0;
}
