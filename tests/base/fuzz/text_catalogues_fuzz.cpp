// Text catalogues: any bytes as a catalogue of the text service give, for every text
// number, what the line reader gives for that line of the file, first read and kept.
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"

#include "fuzz/fuzz_input.h"
#include "base/temp_folder.h"

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) {
    return 0;
  }
  static TempFolder folder;
  static const bool made = std::filesystem::create_directories(folder / "W" / "TXT" / "DE");
  (void)made;
  TempFolder::WriteBytes(folder / "W" / "TXT" / "DE" / "F.TSY",
                         std::string(reinterpret_cast<const char*>(data), size));
  Kel_BLC_ASC direct;
  FillBlock(direct, data, size);

  // A fresh configuration reads the file afresh.
  Kel_CFG cfg;
  cfg.Sys().WorkingFolder().SetText(TempFolder::WinOf(folder / "W").c_str());
  for (int round = 0; round < 2; ++round) {
    for (std::int16_t n = 0; n <= 70; ++n) {
      Kel_BLC_STR viaService("untouched");
      Kel_BLC_STR viaReader("untouched");
      const bool service = cfg.GetText("F.TSY", n, &viaService);
      const bool reader = n >= 1 && direct.ReadLineN(n, &viaReader);
      Require(service == reader);
      Require(SameContent(viaService, viaReader));
    }
  }
  Kel_BLC_STR none;
  Require(!cfg.GetText("NONE.TSY", 1, &none));
  return 0;
}
