// Fuzz input as blocks, and text of blocks for comparing what came back.
#ifndef SERANTO_TESTS_MODEL_FUZZ_FUZZ_BLOCKS_H
#define SERANTO_TESTS_MODEL_FUZZ_FUZZ_BLOCKS_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Kel_BLC.h"

// The bytes as the block's content, position 0.
inline void FillBlock(Kel_BLC& block, const std::uint8_t* data, std::size_t size) {
  block.Alloc(static_cast<std::int32_t>(size) + 1);
  if (size > 0) {
    std::memcpy(block.Data(), data, size);
  }
  block.SetLen(static_cast<std::int32_t>(size));
  block.SetPos(0);
}

// The content; an absent text reads as empty, as the readers give it back.
inline std::string Bytes(const Kel_BLC* block) {
  if (block == nullptr || block->Data() == nullptr) {
    return std::string();
  }
  return std::string(reinterpret_cast<const char*>(block->Data()),
                     static_cast<std::size_t>(block->Length()));
}

// A broken property: the fuzzer keeps the input.
inline void Require(bool holds) {
  if (!holds) {
    std::abort();
  }
}

#endif
