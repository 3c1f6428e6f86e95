// List-database files: any text reads without fault; a list read and saved reads back as the
// same header and entries, or the save refuses.
#include <cstddef>
#include <cstdint>

#include "base/Kel_BLC_ASC.h"
#include "model/Kel_LDBO.h"
#include "tests/model/fuzz/same_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) {
    return 0;
  }
  Kel_BLC_ASC text;
  FillBlock(text, data, size, false);
  Kel_LDBO list;
  list.ReadFileText(&text, false);
  Kel_BLC_ASC saved;
  if (!list.BuildFileText(&saved)) {
    return 0;
  }
  Kel_LDBO again;
  again.ReadFileText(&saved, false);
  Require(SameListFile<Kel_LDBE>(list, again, [](Kel_LDBE&, Kel_LDBE&) { return true; }));
  Require(again.HighestNumber() == list.HighestNumber());
  return 0;
}
