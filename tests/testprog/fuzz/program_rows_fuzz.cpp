// The DPA, position, procedure and step tables' readers, with the property of table_settle.h.
#include <cstdint>
#include <memory>

#include "testprog/Kel_PZE_DPA.h"
#include "testprog/Kel_PZE_DPO.h"
#include "testprog/Kel_PZE_DPR.h"
#include "testprog/Kel_PZE_DSE.h"
#include "tests/testprog/fuzz/table_settle.h"

namespace {

std::unique_ptr<Kel_PZO> NewTable(int which) {
  switch (which) {
    case 0:
      return std::make_unique<Kel_PZO_DPA>();
    case 1:
      return std::make_unique<Kel_PZO_DPO>();
    case 2:
      return std::make_unique<Kel_PZO_DPR>();
    default:
      return std::make_unique<Kel_PZO_DSE>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return table_settle::Settles(data, size, 4, &NewTable);
}
