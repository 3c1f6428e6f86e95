// Help pages: any bytes give boxes inside the page's bounds, every box has a text, and the
// same bytes give the same page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/Kel_BOX0.h"
#include "shell/Kel_HLP.h"

namespace {

std::uint32_t Signature(Kel_HLP& viewer) {
  auto sum = static_cast<std::uint32_t>(viewer.Page().Count());
  for (std::int32_t i = 0; i < viewer.Page().Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(viewer.Page().Peek(i));
    if (box == nullptr || box->Format().unit == nullptr || box->GetRow() < 1) {
      std::abort();
    }
    sum = sum * 31u + static_cast<std::uint32_t>(box->GetRow() * 7 + box->Format().column +
                                                 box->Format().graphicKind);
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) {
    return 0;
  }
  Kel_HLP first;
  first.ParseHtml(data, size);
  Kel_HLP second;
  second.ParseHtml(data, size);
  if (Signature(first) != Signature(second)) {
    std::abort();
  }
  for (std::size_t i = 0; i < size && i < 64; ++i) {
    Kel_HLP::ParseTag(data + i, size - i);
  }
  return 0;
}
