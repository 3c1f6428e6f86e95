// The password entry as "USR.CFG" stores it: any text parses without fault; a text taken
// as a hash carries an iteration count near the one written, so no entry can stall the
// check; any other text is a plain entry that matches itself and nothing shorter.
#include "base/Kel_PWD.h"

#include "fuzz/fuzz_input.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) {
    return 0;
  }
  const std::string stored(reinterpret_cast<const char*>(data), size);
  if (Kel_PWD::IsHashed(stored.data(), stored.size())) {
    const std::size_t prefix = std::strlen(Kel_PWD::kPrefix);
    Require(stored.compare(0, prefix, Kel_PWD::kPrefix) == 0);
    const unsigned long count =
        std::stoul(stored.substr(prefix, stored.find('$', prefix) - prefix));
    Require(count >= Kel_PWD::kMinIterations && count <= Kel_PWD::kMaxIterations);
    return 0;
  }
  Require(Kel_PWD::Matches(stored.data(), stored.size(), stored.data(), stored.size()));
  if (size > 0) {
    Require(!Kel_PWD::Matches(stored.data(), stored.size(), stored.data(), stored.size() - 1));
  }
  return 0;
}
