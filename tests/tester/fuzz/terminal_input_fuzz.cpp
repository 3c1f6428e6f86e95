// The link terminal's typed text: any bytes give either the values 0..255 it sends, which
// written back in normal form read as the same bytes, or a refusal that sends nothing.
#include "base/Kel_BLC.h"
#include "tester/Kel_WP_COM.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Kel_BLC_STR text(static_cast<std::int32_t>(size) + 2);
  for (size_t i = 0; i < size; ++i) {
    text.PutChar(data[i]);
  }
  std::vector<std::uint8_t> bytes;
  std::int32_t refused = 0;
  if (!Kel_ParseTerminalBytes(&text, &bytes, &refused)) {
    if (!bytes.empty() || (refused >= 0 && refused <= 255)) {
      std::abort();
    }
    return 0;
  }
  Kel_BLC_STR normal(static_cast<std::int32_t>(bytes.size()) * 4 + 2);
  Kel_FormatTerminalBytes(bytes, &normal);
  std::vector<std::uint8_t> again;
  if (!Kel_ParseTerminalBytes(&normal, &again, &refused) || again != bytes) {
    std::abort();
  }
  return 0;
}
