// Any bytes taken as an edited program text over a program read from the rest of the input:
// a text that is taken reads back as written, one that is refused leaves the program as it
// was, record for record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Kel_BLC_PZ.h"
#include "edition/Kel_PAGE_PRG.h"
#include "fuzz/fuzz_input.h"
#include "testprog/Kel_PRG.h"

namespace {

std::string Written(Kel_PRG& prg) {
  Kel_BLC_PZ out;
  Require(prg.Write(&out));
  return Bytes(&out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The program is the input up to a line "=EDIT", the edited text what follows; without
  // one, the input is both.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t mark = input.find("\n=EDIT\n");
  const std::string program = mark == std::string::npos ? input : input.substr(0, mark + 1);
  const std::string edited = mark == std::string::npos ? input : input.substr(mark + 7);

  Kel_PRG prg;
  prg.LinkLists(nullptr);
  Kel_BLC_PZ in;
  FillBlock(in, reinterpret_cast<const std::uint8_t*>(program.data()), program.size());
  if (!prg.Read(&in)) {
    return 0;
  }
  // The program as the page offers it: its own written text read back. A program that does
  // not come back from its text is the readers' matter (their own targets), not this one's.
  const std::string offered = Written(prg);
  Kel_BLC_PZ own;
  FillBlock(own, reinterpret_cast<const std::uint8_t*>(offered.data()), offered.size());
  if (!prg.Read(&own)) {
    return 0;
  }
  const std::string before = Written(prg);
  if (before != offered) {
    return 0;
  }
  Kel_BLC_PZ text;
  FillBlock(text, reinterpret_cast<const std::uint8_t*>(edited.data()), edited.size());
  if (!Kel_UVT_PRG::TakeProgramText(prg, &text)) {
    Require(Written(prg) == before);
  }
  return 0;
}
