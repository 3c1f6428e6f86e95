// The hardware data's text form and the import: any bytes parse without fault in every line
// format (the first byte chooses it); what they load to is written as the text form, and
// that parsed and written again gives the same bytes.
#include <cstdint>
#include <cstdlib>

#include "base/Kel_BLC_ASC.h"
#include "measure/Kel_DHW.h"
#include "tests/measure/fuzz/hardware_fuzz.h"

namespace {

constexpr std::int16_t kFormats[] = {0, 1, 2, 3, Kel_DHW::kImportFormat};

// False when the data has more rows than the text form addresses: then nothing is written.
bool Built(Kel_DHW& dhw, std::string& bytes) {
  Kel_BLC_ASC out;
  if (!dhw.BuildText(&out)) {
    return false;
  }
  bytes = Content(out);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) {
    return 0;
  }
  Kel_BLC_ASC in;
  LoadBytes(in, data + 1, size - 1);
  Kel_DHW first;
  if (!first.ParseText(&in, kFormats[data[0] % 5])) {
    return 0;
  }
  std::string written;
  if (!Built(first, written)) {
    return 0;
  }
  Kel_BLC_ASC back;
  LoadString(back, written);
  Kel_DHW second;
  std::string again;
  if (!second.ParseText(&back, 0) || !Built(second, again) || again != written) {
    std::abort();
  }
  return 0;
}
