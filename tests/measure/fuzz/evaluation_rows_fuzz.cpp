// The tolerance, diagnosis and sort-bin tables' readers, with the property of table_settle.h.
#include <cstdint>
#include <memory>

#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_DTC.h"
#include "tests/testprog/fuzz/table_settle.h"

namespace {

std::unique_ptr<Kel_PZO> NewTable(int which) {
  switch (which) {
    case 0:
      return std::make_unique<Kel_PZO_DTC>();
    case 1:
      return std::make_unique<Kel_PZO_DIA>();
    default:
      return std::make_unique<Kel_PZO_DSO>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return table_settle::Settles(data, size, 3, &NewTable);
}
