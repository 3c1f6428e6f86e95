// "USR.CFG": any bytes read as settings lines without fault; settings the writer accepts
// read back the same, and the writer refuses what would not. A plain password is left out
// here: the writer stores it hashed, at full strength, which is too slow to fuzz.
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_PWD.h"

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) {
    return 0;
  }
  Kel_BLC_ASC text;
  FillBlock(text, data, size);
  Kel_CFG_USR usr;
  Require(usr.ParseLines(&text));
  Kel_BLC_STR& pw = *usr.Setting(Kel_CFG_USR::SET_PASSWORD);
  if (!Kel_PWD::IsHashed(pw.Text(), static_cast<std::size_t>(pw.Length()))) {
    pw.SetText("");
  }
  Kel_BLC_ASC written;
  if (!usr.FormatLines(&written)) {
    return 0;
  }
  Kel_CFG_USR back;
  Require(back.ParseLines(&written));
  for (int i = 0; i < Kel_CFG_USR::kUserEntries; ++i) {
    Require(SameContent(*back.UserEntry(i), *usr.UserEntry(i)));
  }
  for (int i = 0; i < Kel_CFG_USR::kHeaderLines; ++i) {
    Require(SameContent(*back.HeaderLineText(i), *usr.HeaderLineText(i)));
  }
  for (int i = 0; i < Kel_CFG_USR::kSettings; ++i) {
    Require(SameContent(*back.Setting(i), *usr.Setting(i)));
  }
  for (int i = 0; i < Kel_CFG_USR::kNumbers; ++i) {
    Require(back.Number(i) == usr.Number(i));
  }
  return 0;
}
