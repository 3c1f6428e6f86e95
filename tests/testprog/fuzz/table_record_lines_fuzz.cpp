// Record lines: any bytes read into a table in any store mode without fault; the table
// written and read back keeps every written row, and writing that again gives the same
// bytes. The first byte chooses the store mode.
#include <cstdint>
#include <cstdlib>

#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "testprog/fuzz/table_fuzz.h"

namespace {

void ReadAll(Kel_PZO& table, Kel_BLC_PZ& in) {
  // Lines of other tables are passed over, as the program file reader passes them on.
  for (int guard = 0; guard < 100000; ++guard) {
    const std::int16_t status = table.ReadRecords(&in);
    if (status == ST_STOP || status == ST_BAD_ARG) {
      return;
    }
    if ((status == ST_DONE || status == ST_NOT_HANDLED) && !in.ReadRecord()) {
      return;
    }
  }
}

std::string Write(Kel_PZO& table) {
  Kel_BLC_PZ out;
  out.Alloc(4096);
  if (!table.WriteRecords(&out)) {
    std::abort();
  }
  out.WriteEndLine();
  return Bytes(&out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) {
    return 0;
  }
  Kel_BLC_PZ in;
  FillBlock(in, data + 1, size - 1);
  in.SetMaskMode(static_cast<std::uint16_t>(data[0] % 7));
  in.SetMask(0xFFFF);
  in.SetReserved(100);
  Kel_PZO first;
  ReadAll(first, in);

  const std::string written = Write(first);
  Kel_BLC_PZ back;
  FillBlock(back, reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
  Kel_PZO second;
  ReadAll(second, back);
  RequireWrittenRowsEqual(first, second, true);

  const std::string again = Write(second);
  Kel_BLC_PZ third;
  FillBlock(third, reinterpret_cast<const std::uint8_t*>(again.data()), again.size());
  Kel_PZO last;
  ReadAll(last, third);
  if (Write(last) != again) {
    std::abort();
  }
  return 0;
}
