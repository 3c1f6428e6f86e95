// Record lines: any bytes read as record lines without fault; each line written back by the
// stream's own writer reads back with the same group, type and text.
#include "base/Kel_BLC_PZ.h"

#include "fuzz/fuzz_input.h"

#include <string>
#include <vector>

namespace {

// What one line gave when read. Group and type stay 0 for a line without a valid head, so two such
// lines compare by text alone.
struct Record {
  bool head;
  std::int16_t group;
  std::int16_t type;
  std::string line;
};

// Rewinds and resets the state first, so it can read a stream that was just filled or written.
std::vector<Record> ReadAll(Kel_BLC_PZ& stream) {
  std::vector<Record> records;
  stream.SetPos(0);
  stream.SetState(PZ_NO_LINE);
  while (stream.ReadNextLine()) {
    const std::string line(BlockView(stream.Line()));
    const bool head = stream.ParseHead();
    records.push_back({head, head ? stream.Group() : std::int16_t{0},
                       head ? stream.Type() : std::int16_t{0}, line});
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) {
    return 0;
  }
  Kel_BLC_PZ stream;
  FillBlock(stream, data, size);
  const std::vector<Record> records = ReadAll(stream);
  stream.SetPos(0);
  // A false result alone does not end the loop; it goes on until the state also says that no line
  // is left.
  while (stream.ReadRecord() || stream.State() != PZ_NO_LINE) {
    stream.TestMaskBit(stream.Type());
  }

  Kel_BLC_PZ written;
  for (const Record& r : records) {
    written.Line().SetText(r.line.c_str());
    Require(written.WriteLine());
  }
  Require(written.WriteEndLine());
  // The same two closing 0 bytes that FillBlock gives the input, so both streams are read under
  // equal conditions.
  written.PutChar(0);
  written.PutChar(0);
  const std::vector<Record> back = ReadAll(written);
  // The one record more is the end line, which reads back as group 255, type 1.
  Require(back.size() == records.size() + 1);
  for (std::size_t i = 0; i < records.size(); ++i) {
    Require(back[i].line == records[i].line && back[i].head == records[i].head &&
            back[i].group == records[i].group && back[i].type == records[i].type);
  }
  Require(back.back().head && back.back().group == 255 && back.back().type == 1);
  return 0;
}
