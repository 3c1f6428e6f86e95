// Result data files: any bytes read without fault. A file that is taken writes bytes that
// read back into the same file once its unused rows are gone; a file that is refused leaves
// the test data as it was.
#include <cstdint>
#include <memory>
#include <string>

#include "base/Kel_BLC_PZ.h"
#include "fuzz/fuzz_input.h"
#include "results/Kel_DAT.h"

namespace {

std::unique_ptr<Kel_DAT> Fresh() {
  auto d = std::make_unique<Kel_DAT>();
  d->prg.LinkLists(nullptr);
  return d;
}

// Empty when the test data cannot be written.
std::string Written(Kel_DAT& d) {
  Kel_BLC_PZ block;
  return d.BuildResultBlock(&block) ? Bytes(&block) : std::string();
}

bool Read(Kel_DAT& d, const std::string& bytes) {
  Kel_BLC_PZ block;
  FillBlock(block, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return d.ReadResultData(&block, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) {
    return 0;
  }
  auto first = Fresh();
  const std::string empty = Written(*first);
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (!Read(*first, input)) {
    // A file refused as not whole must not have changed anything.
    Kel_BLC_PZ block;
    FillBlock(block, data, size);
    if (!Kel_DAT::IsWholeResultBlock(&block)) {
      Require(Written(*first) == empty);
    }
    return 0;
  }
  const std::string once = Written(*first);
  if (once.empty()) {
    return 0;
  }
  // A result file keeps only the rows in use, and its end records count the rows the table
  // held: rows an input held unused are dropped by the first save. From then on a save
  // reads back as it was written.
  auto second = Fresh();
  Require(Read(*second, once));
  const std::string twice = Written(*second);
  auto third = Fresh();
  Require(Read(*third, twice));
  Require(Written(*third) == twice);
  return 0;
}
