// What the fuzz targets share: the input as a block, the content of blocks for comparing
// what came back, and the abort that reports a broken property to the fuzzer.
#ifndef SERANTO_TESTS_FUZZ_FUZZ_INPUT_H
#define SERANTO_TESTS_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_View.h"

// The bytes as a block's content at position 0, followed, when `asLoaded`, by the two 0
// bytes a loaded file ends in.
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

// The content; an absent block reads as empty, as the readers give it back.
inline std::string Bytes(const Kel_BLC* block) {
  return block != nullptr ? Kel_BLC_String(*block) : std::string();
}

inline bool SameContent(const Kel_BLC& a, const Kel_BLC& b) {
  return BlockView(a) == BlockView(b);
}

// A broken property: the fuzzer keeps the input.
inline void Require(bool holds) {
  if (!holds) {
    std::abort();
  }
}

#endif
