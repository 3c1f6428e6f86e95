// Text lines: any bytes read as lines without fault and as the plain byte-by-byte rule reads
// them; the lines read, written again with the line writer, read back as the same lines; a
// byte dump reads back byte for byte.
#include "base/Kel_BLC_ASC.h"

#include "fuzz/fuzz_input.h"

#include <string>
#include <vector>

namespace {

// The line rule a byte at a time: tabs fill to the next multiple of 8 with 0x14, bytes
// below 0x14 are dropped, CR, LF, CR LF and LF CR end a line, at most kLineMax are kept.
bool PlainReadLine(const std::string& in, std::size_t& pos, std::string& line) {
  line.clear();
  const std::size_t limit = kLineMax;
  while (pos < in.size()) {
    const unsigned char c = static_cast<unsigned char>(in[pos++]);
    if (c == '\t') {
      if (line.size() < limit) {
        line += '\x14';
      }
      while (line.size() % 8 != 0 && line.size() < limit) {
        line += '\x14';
      }
    } else if (c == '\n' || c == '\r') {
      const char pair = c == '\n' ? '\r' : '\n';
      if (pos < in.size() && in[pos] == pair) {
        ++pos;
      }
      return true;
    } else if (c >= 0x14 && line.size() < limit) {
      line += static_cast<char>(c);
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) {
    return 0;
  }
  Kel_BLC_ASC text;
  FillBlock(text, data, size);
  std::vector<std::string> lines;
  Kel_BLC_STR line;
  bool ended = true;
  const std::string bytes(BlockView(text));
  std::size_t plainPos = 0;
  std::string plain;
  while (ended) {
    ended = text.ReadLine(&line);
    Require(line.Length() <= kLineMax && line.Data()[line.Length()] == 0);
    lines.emplace_back(BlockView(line));
    Require(PlainReadLine(bytes, plainPos, plain) == ended && plain == lines.back());
    Require(static_cast<std::size_t>(text.Pos()) == plainPos);
  }

  Kel_BLC_ASC written;
  for (const std::string& l : lines) {
    Require(written.AppendLineText(l.c_str()));
  }
  written.SetPos(0);
  for (const std::string& l : lines) {
    Require(written.ReadLine(&line));
    Require(BlockView(line) == l);
  }

  // Line n as positioning finds it is the n-th line read.
  for (std::size_t n = 1; n <= lines.size() && n <= 64; n += 7) {
    Require(!text.ReadLineN(static_cast<std::int32_t>(n), &line) ||
            BlockView(line) == lines[n - 1]);
  }

  Kel_BLC_STR source;
  FillBlock(source, data, size < 4096 ? size : 4096, false);
  Kel_BLC_ASC dump;
  if (source.Length() > 0) {
    Require(dump.AppendByteDump(&source, 16, 8));
    Kel_BLC_STR back;
    back.AllocFilled(source.Length(), 0xEE);
    dump.SetPos(0);
    Require(dump.ReadByteLines(&back));
    Require(SameContent(back, source));
  }
  text.SetPos(0);
  Kel_BLC_STR target;
  target.AllocFilled(64, 0);
  text.ReadByteLines(&target);
  return 0;
}
