// Text lines: any bytes read into a table in any format, with and without an id range,
// without fault; the table written and read back keeps every written row and writes the
// same bytes again. The first byte chooses format and range.
#include <cstdint>
#include <cstdlib>

#include "base/Kel_BLC_ASC.h"
#include "testprog/fuzz/table_fuzz.h"

namespace {

class Table : public Kel_PZO {
 public:
  explicit Table(bool range) {
    if (range) {
      m_firstId = 130;
      m_lastId = 149;
    }
  }
};

std::string Write(Table& table) {
  Kel_BLC_ASC out;
  out.Alloc(4096);
  if (!table.WriteTextLines(&out, false)) {
    std::abort();
  }
  return Bytes(&out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) {
    return 0;
  }
  constexpr std::int16_t kFormats[] = {0, 1, 2, 3, 71};
  const std::int16_t format = kFormats[data[0] % 5];
  const bool range = (data[0] & 0x80) != 0;
  Kel_BLC_ASC in;
  FillBlock(in, data + 1, size - 1);
  Table first(range);
  first.ReadTextLines(&in, format);

  const std::string written = Write(first);
  Kel_BLC_ASC back;
  FillBlock(back, reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
  Table second(range);
  second.ReadTextLines(&back, 0);
  RequireWrittenRowsEqual(first, second, false);
  if (second.DroppedLines() != 0 || Write(second) != written) {
    std::abort();
  }
  return 0;
}
