// Form sections: any text reads without fault; every field read writes a type-29 line that
// reads back into one field with the same texts and writes the same line again, or the
// writer refuses. Forms are read from the first line and from every line that starts a run
// of lines beginning with a digit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_Codes.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "fuzz/fuzz_input.h"

namespace {

void CheckField(Kel_BOX* field) {
  Kel_BLC_STR line;
  if (!field->WriteFormatLine(&line)) {
    Require(line.Length() == 0);
    return;
  }
  Require(line.Length() <= kLineMax);
  Kel_BLC_ASC section;
  section.SetText((Bytes(&line) + "\r\n").c_str());
  Kel_MSK form;
  Require(form.ReadSectionText(&section, 1) == ST_OK && form.Count() == 1);
  auto* back = dynamic_cast<Kel_BOX*>(form.At(0));
  Require(back != nullptr);
  Require(Bytes(back->Format().label) == Bytes(field->Format().label));
  Require(Bytes(back->Format().unit) == Bytes(field->Format().unit));
  Require(back->GetNumber() == field->GetNumber());
  Kel_BLC_STR again;
  Require(back->WriteFormatLine(&again));
  Require(Bytes(&again) == Bytes(&line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) {
    return 0;
  }
  Kel_BLC_ASC text;
  FillBlock(text, data, size, false);
  bool previousDigit = false;
  std::int16_t n = 1;
  for (std::size_t i = 0; i <= size && n > 0; ++n) {
    const bool digit = i < size && data[i] >= '0' && data[i] <= '9';
    if (n == 1 || (digit && !previousDigit)) {
      Kel_MSK form;
      form.ReadSectionText(&text, n);
      for (std::int32_t k = 0; k < form.Count(); ++k) {
        if (auto* field = dynamic_cast<Kel_BOX*>(form.At(k))) {
          CheckField(field);
        }
      }
    }
    previousDigit = digit;
    while (i < size && data[i] != '\n') {
      ++i;
    }
    ++i;
  }
  return 0;
}
