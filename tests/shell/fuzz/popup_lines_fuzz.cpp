// Popup-display texts from the text files: any text fills the display's form without fault;
// the title is the text before the first ';', a heading comes only from a second part of
// more than one character, and every further part is one value line below the last.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "model/Kel_BOX.h"
#include "shell/Kel_WP_SUB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) {
    return 0;
  }
  // A record is a C text: it ends at its first 0.
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(std::strlen(text.c_str()));
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == ';') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  Kel_WP_DSP display;
  display.ShowLines(text.c_str());
  Require(std::string(display.LastTitle()) == parts[0].substr(0, 81));
  const bool heading = parts.size() > 1 && parts[1].size() > 1;
  const std::size_t values = parts.size() > 2 ? parts.size() - 2 : 0;
  Require(display.Form().Count() == static_cast<std::int32_t>(values + (heading ? 1 : 0)));
  std::int32_t expected = heading ? 5 : 2;
  for (std::int32_t i = heading ? 1 : 0; i < display.Form().Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX*>(display.Form().At(i));
    Require(box != nullptr && box->GetRow() == expected++);
  }
  return 0;
}
