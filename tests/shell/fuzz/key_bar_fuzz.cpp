// Key-bar records from the text files: any record sets a bar without fault, every button's
// key stays within 1..10, and the label widths stay within their cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "shell/Kel_WP_RMU.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) {
    return 0;
  }
  Kel_WP_RMU bar;
  bar.SetFromRecord(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int slot = 0; slot < 10; ++slot) {
    const Kel_WP_FT* button = bar.Button(slot);
    if (button != nullptr) {
      Require(button->Key() >= 1 && button->Key() <= 10);
    }
    for (int cap : {1, 5, 9}) {
      Require(bar.LabelWidth(slot, cap) >= 0 && bar.LabelWidth(slot, cap) <= cap);
    }
  }
  Require(bar.TotalLabelWidth(6) >= 0);
  return 0;
}
