// Text lines: any bytes read as lines without fault; the lines read, written again with the
// line writer, read back as the same lines; a byte dump reads back byte for byte.
#include "base/Kel_BLC_ASC.h"

#include "base/fuzz/fuzz_input.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) {
    return 0;
  }
  Kel_BLC_ASC text;
  FillBlock(text, data, size);
  std::vector<std::string> lines;
  Kel_BLC_STR line;
  bool ended = true;
  while (ended) {
    ended = text.ReadLine(&line);
    Expect(line.Length() <= kLineMax && line.Data()[line.Length()] == 0);
    lines.emplace_back(BlockView(line));
  }

  Kel_BLC_ASC written;
  for (const std::string& l : lines) {
    Expect(written.AppendLineText(l.c_str()));
  }
  written.SetPos(0);
  for (const std::string& l : lines) {
    Expect(written.ReadLine(&line));
    Expect(BlockView(line) == l);
  }

  // Line n as positioning finds it is the n-th line read.
  for (std::size_t n = 1; n <= lines.size() && n <= 64; n += 7) {
    Expect(!text.ReadLineN(static_cast<std::int32_t>(n), &line) || BlockView(line) == lines[n - 1]);
  }

  Kel_BLC_STR source;
  FillBlock(source, data, size < 4096 ? size : 4096, false);
  Kel_BLC_ASC dump;
  if (source.Length() > 0) {
    Expect(dump.AppendByteDump(&source, 16, 8));
    Kel_BLC_STR back;
    back.AllocFilled(source.Length(), 0xEE);
    dump.SetPos(0);
    Expect(dump.ReadByteLines(&back));
    Expect(SameContent(back, source));
  }
  text.SetPos(0);
  Kel_BLC_STR target;
  target.AllocFilled(64, 0);
  text.ReadByteLines(&target);
  return 0;
}
