// Shared pieces of the base fuzz targets: the input as a block, and the abort that reports a
// broken property to the fuzzer.
#ifndef SERANTO_TESTS_BASE_FUZZ_FUZZ_INPUT_H
#define SERANTO_TESTS_BASE_FUZZ_FUZZ_INPUT_H

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_View.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// The bytes as a block's content, with the two closing 0 bytes a loaded file has when
// `asLoaded`.
inline void FillBlock(Kel_BLC& block, const std::uint8_t* data, std::size_t size,
                      bool asLoaded = true) {
  const std::int32_t n = static_cast<std::int32_t>(size);
  block.Alloc(n + 3);
  for (std::int32_t i = 0; i < n; ++i) {
    block.PutChar(data[i]);
  }
  if (asLoaded) {
    block.PutChar(0);
    block.PutChar(0);
  }
  block.SetPos(0);
}

inline void Expect(bool property) {
  if (!property) {
    std::abort();
  }
}

inline bool SameContent(const Kel_BLC& a, const Kel_BLC& b) {
  return BlockView(a) == BlockView(b);
}

#endif
