// Raw bytes into and out of a block, so tests can state contents with embedded 0 bytes.
#ifndef SERANTO_TESTS_BASE_BLOCK_BYTES_H
#define SERANTO_TESTS_BASE_BLOCK_BYTES_H

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_View.h"

#include <string>

// The block holds exactly these bytes, position 0.
inline void Fill(Kel_BLC& block, const std::string& bytes) {
  block.Alloc(static_cast<std::int32_t>(bytes.size()) + 1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    block.Data()[i] = static_cast<unsigned char>(bytes[i]);
  }
  block.SetLen(static_cast<std::int32_t>(bytes.size()));
  block.SetPos(0);
}

inline std::string Bytes(const Kel_BLC& block) {
  return std::string(BlockView(block));
}

#endif
