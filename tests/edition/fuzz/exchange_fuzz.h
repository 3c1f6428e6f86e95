// What both exchange-file fuzz targets check: any bytes read as the file into an empty
// program without fault, and what they load to settles once written and read back: from
// then on a write and a read give the same bytes. A program that cannot be written whole
// (too many rows for the text form) is refused, which is no fault.
#ifndef SERANTO_TESTS_EDITION_FUZZ_EXCHANGE_FUZZ_H
#define SERANTO_TESTS_EDITION_FUZZ_EXCHANGE_FUZZ_H

#include <cstdint>
#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_KOPF.h"
#include "edition/Kel_PAGE_EDT.h"
#include "tests/measure/fuzz/hardware_fuzz.h"
#include "tests/testprog/fuzz/table_settle.h"
#include "testprog/Kel_DPP.h"

namespace exchange_fuzz {

using Reader = bool (*)(Kel_BLC_ASC*, Kel_KOPF*, Kel_DPP*);
using Writer = bool (*)(const Kel_KOPF&, Kel_DPP&, Kel_BLC_ASC*);

inline int Settles(const std::uint8_t* data, std::size_t size, Reader read, Writer write) {
  if (size > 65536) {
    return 0;
  }
  return table_settle::SettleLoop(std::string(reinterpret_cast<const char*>(data), size),
                                  [&](const std::string& bytes, int, std::string& out) {
                                    Kel_DPP program;
                                    Kel_KOPF header;
                                    Kel_BLC_ASC in;
                                    LoadString(in, bytes);
                                    read(&in, &header, &program);
                                    Kel_BLC_ASC written;
                                    if (!write(header, program, &written)) {
                                      return false;
                                    }
                                    out = Content(written);
                                    return true;
                                  });
}

}  // namespace exchange_fuzz

#endif
