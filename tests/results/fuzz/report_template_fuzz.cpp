// Report templates: any bytes read line by line without fault; every line within the line
// buffer, and the lines read back from their own text are the same lines with nothing cut.
// Both passes run the lines on an empty test data object.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "fuzz/fuzz_input.h"
#include "results/Kel_DAT.h"
#include "results/Kel_REP.h"
#include "shell/Kel_DOKU.h"

namespace {

std::vector<std::string> Lines(Kel_BLC_ASC& text, std::int32_t* cut) {
  std::vector<std::string> lines;
  *cut = Kel_REP_ReadLines(&text, "FUZZ.TXR",
                           [&lines](Kel_BLC_STR& line) { lines.push_back(Bytes(&line)); });
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) {
    return 0;
  }
  Kel_BLC_ASC text;
  FillBlock(text, data, size);
  std::int32_t cut = 0;
  const std::vector<std::string> lines = Lines(text, &cut);
  std::string again;
  for (const std::string& line : lines) {
    Require(line.size() <= static_cast<std::size_t>(kLineMax));
    again += line + "\r\n";
  }
  Kel_BLC_ASC reread;
  FillBlock(reread, reinterpret_cast<const std::uint8_t*>(again.data()), again.size());
  std::int32_t cutAgain = 0;
  Require(Lines(reread, &cutAgain) == lines);
  Require(cutAgain == 0);

  static Kel_DAT dat;
  g_Doku.ClearList(1);
  dat.ProcessTemplateText(&text, "FUZZ.TXR");
  dat.WriteTemplateLines(&text);
  return 0;
}
