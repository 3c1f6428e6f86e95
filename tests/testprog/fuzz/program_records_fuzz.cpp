// General and text record lines: any bytes read into both records without fault; what was read
// writes lines that read back into the same records. A caption without font or text is not
// written, so a fresh record then shows its default caption: from the second pass on the
// bytes must not change at all. Records with a line too long for the reader are not written.
#include <cstdint>
#include <string>

#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "fuzz/fuzz_input.h"
#include "testprog/Kel_DTX.h"
#include "testprog/Kel_DVG.h"

namespace {

void ReadBoth(const std::string& bytes, std::uint16_t mode, std::uint16_t mask, Kel_DVG& dvg,
              Kel_DTX& dtx) {
  Kel_BLC_PZ in;
  FillBlock(in, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  in.SetMaskMode(mode);
  in.SetMask(mask);
  in.ReadRecord();
  for (int guard = 0; guard < 100000; ++guard) {
    std::int16_t s = dvg.ReadRecord(&in);
    if (s == ST_OK) {
      continue;
    }
    if (s == ST_END) {
      // Another group: passed over, as a program reader passes it to the tables.
      if (!in.ReadRecord()) {
        return;
      }
      continue;
    }
    s = dtx.ReadRecord(&in);
    if (s != ST_OK && !in.ReadRecord()) {
      return;
    }
  }
}

// Empty when the records refuse to be written (a line too long to read back whole).
std::string Write(const Kel_DVG& dvg, const Kel_DTX& dtx) {
  Kel_BLC_ASC out;
  out.Alloc(256);
  return dvg.WriteRecords(&out) && dtx.WriteRecords(&out) ? Bytes(&out) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 16384) {
    return 0;
  }
  const std::uint16_t mode = data[0] % 3;
  const std::uint16_t mask = static_cast<std::uint16_t>(data[1] << 8);
  Kel_DVG dvg;
  Kel_DTX dtx;
  ReadBoth(std::string(reinterpret_cast<const char*>(data + 2), size - 2), mode, mask, dvg, dtx);
  const std::string first = Write(dvg, dtx);
  if (first.empty()) {
    return 0;
  }

  Kel_DVG dvg2;
  Kel_DTX dtx2;
  ReadBoth(first, 0, 0, dvg2, dtx2);
  const std::string second = Write(dvg2, dtx2);
  if (dtx.caption.HasText()) {
    Require(second == first);
  }
  Kel_DVG dvg3;
  Kel_DTX dtx3;
  ReadBoth(second, 0, 0, dvg3, dtx3);
  Require(Write(dvg3, dtx3) == second);
  return 0;
}
