// "SYS.CFG": any bytes read as settings lines without fault; settings the writer accepts
// read back the same (an emptied entry is left out and comes back as its default), and
// the writer refuses what would not.
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) {
    return 0;
  }
  Kel_BLC_ASC text;
  FillBlock(text, data, size);
  Kel_CFG_SYS sys;
  Require(sys.ParseLines(&text));
  Kel_BLC_ASC written;
  if (!sys.FormatLines(&written)) {
    return 0;
  }
  Kel_CFG_SYS back;
  Require(back.ParseLines(&written));
  const Kel_CFG_SYS defaults;
  for (int g = Kel_CFG_SYS::GROUP_INSTALL; g <= Kel_CFG_SYS::GROUP_DATA; ++g) {
    for (int i = 0; i < Kel_CFG_SYS::kEntries; ++i) {
      const Kel_BLC_STR& e = *sys.Entry(g, i);
      Require(SameContent(*back.Entry(g, i), e.Length() > 0 ? e : *defaults.Entry(g, i)));
    }
  }
  return 0;
}
