// One property for the fuzz targets of table readers: any bytes parse without fault as record
// lines or as text lines in either line format (the first byte chooses table, form and
// format), and what they load to, written and read back once, settles: from then on a write
// and a read give the same bytes.
#ifndef SERANTO_TESTS_TESTPROG_FUZZ_TABLE_SETTLE_H
#define SERANTO_TESTS_TESTPROG_FUZZ_TABLE_SETTLE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "testprog/Kel_PZO.h"
#include "tests/measure/fuzz/hardware_fuzz.h"

namespace table_settle {

inline void Read(Kel_PZO& table, const std::string& bytes, bool records, std::int16_t format) {
  if (records) {
    Kel_BLC_PZ in;
    LoadString(in, bytes);
    table.ReadRecordsReplace(&in);
    return;
  }
  Kel_BLC_ASC in;
  LoadString(in, bytes);
  table.ReadTextLines(&in, format);
}

// False when the table cannot be written (too many rows for the text form).
inline bool Written(Kel_PZO& table, bool records, std::string& bytes) {
  if (records) {
    Kel_BLC_PZ out;
    out.Alloc(8192);
    if (!table.WriteRecords(&out)) {
      return false;
    }
    bytes = Content(out);
    return true;
  }
  Kel_BLC_ASC out;
  out.Alloc(8192);
  if (!table.WriteTextLines(&out, false)) {
    return false;
  }
  bytes = Content(out);
  return true;
}

// Three passes of `pass` (bytes in, pass number, written bytes out; false when nothing can be
// written, which ends the check), each on what the one before wrote; the last two must agree.
template <class Pass>
inline int SettleLoop(std::string bytes, Pass&& pass) {
  std::string settled;
  for (int n = 0; n < 3; ++n) {
    std::string out;
    if (!pass(bytes, n, out)) {
      return 0;
    }
    if (n == 2 && out != settled) {
      std::fprintf(stderr, "settled:\n%s\nagain:\n%s\n", settled.c_str(), out.c_str());
      std::abort();
    }
    settled = out;
    bytes = out;
  }
  return 0;
}

// newTable(k) makes an empty table of kind k, 0 <= k < kinds.
inline int Settles(const std::uint8_t* data, std::size_t size, int kinds,
                   std::unique_ptr<Kel_PZO> (*newTable)(int)) {
  if (size < 1 || size > 16384) {
    return 0;
  }
  const int which = data[0] % kinds;
  const bool records = (data[0] & 0x04) != 0;
  const std::int16_t format = (data[0] & 0x08) != 0 ? 71 : 0;
  return SettleLoop(std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                    [&](const std::string& bytes, int pass, std::string& out) {
                      std::unique_ptr<Kel_PZO> table = newTable(which);
                      Read(*table, bytes, records, pass == 0 ? format : 0);
                      return Written(*table, records, out);
                    });
}

}  // namespace table_settle

#endif
