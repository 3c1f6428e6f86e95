// Simulator scripts: any bytes read without fault; a script read back from its written form
// is the same script, and writes the same text again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/tester-sim/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) {
    return 0;
  }
  std::string error;
  auto script =
      testersim::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!script) {
    if (error.empty()) {
      std::abort();  // a refusal always says why
    }
    return 0;
  }
  const std::string written = testersim::FormatScript(*script);
  auto again = testersim::ParseScript(written, &error);
  if (!again || !(*again == *script) || testersim::FormatScript(*again) != written) {
    std::abort();
  }
  return 0;
}
