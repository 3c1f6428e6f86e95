// Counter files: any bytes read without fault; what was read, written and read again gives the
// same fields, and writing that again the same bytes. Rendering a read counter stays within
// the digits of its value plus the pattern in front of them.
#include <cstdint>
#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_View.h"
#include "fuzz/fuzz_input.h"
#include "results/Kel_CTR_DNO.h"

namespace {

// Empty when the counter is refused for saving.
std::string Written(const Kel_CTR_DNO& counter) {
  Kel_BLC_ASC text;
  return counter.WriteText(&text) ? Bytes(&text) : std::string();
}

bool Read(Kel_CTR_DNO& counter, const std::string& bytes) {
  Kel_BLC_ASC text;
  FillBlock(text, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return counter.ReadText(&text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) {
    return 0;
  }
  Kel_CTR_DNO first;
  if (!Read(first, std::string(reinterpret_cast<const char*>(data), size))) {
    return 0;
  }
  const std::string once = Written(first);
  if (once.empty()) {
    return 0;
  }
  Kel_CTR_DNO second;
  Require(Read(second, once));
  Require(second.Get() == first.Get() && second.Limit() == first.Limit() &&
          second.Width() == first.Width() &&
          BlockView(second.Pattern()) == BlockView(first.Pattern()) &&
          BlockView(second.Extension()) == BlockView(first.Extension()) &&
          BlockView(second.Folder()) == BlockView(first.Folder()));
  Require(Written(second) == once);

  // Width may be anything a file holds; the rendering must stay bounded by what it renders.
  Kel_BLC_STR name;
  first.FormatValue(&name);
  const std::size_t room = first.Width() > 0 ? static_cast<std::size_t>(first.Width()) : 0;
  Require(static_cast<std::size_t>(name.Length()) <= room + 12 + first.Pattern().Length());
  return 0;
}
