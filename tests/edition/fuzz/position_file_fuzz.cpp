// The edition page's position file: the header, the program's texts and the position table.
#include "exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return exchange_fuzz::Settles(data, size, &Kel_UVT_Z81::ReadPositionText,
                                &Kel_UVT_Z81::WritePositionText);
}
