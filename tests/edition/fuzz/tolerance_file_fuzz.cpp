// The edition page's tolerance file: the header and the tolerance table.
#include "exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return exchange_fuzz::Settles(data, size, &Kel_UVT_Z81::ReadToleranceText,
                                &Kel_UVT_Z81::WriteToleranceText);
}
