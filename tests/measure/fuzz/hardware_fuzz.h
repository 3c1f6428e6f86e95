// What both hardware-data fuzz targets share: input bytes as a loaded file and the bytes a
// block or text was built to.
#ifndef SERANTO_TESTS_MEASURE_FUZZ_HARDWARE_FUZZ_H
#define SERANTO_TESTS_MEASURE_FUZZ_HARDWARE_FUZZ_H

#include <cstdint>
#include <cstring>
#include <string>

#include "base/Kel_BLC.h"

// The bytes followed by the two 0 bytes a loaded file ends in.
inline void LoadBytes(Kel_BLC& block, const std::uint8_t* data, std::size_t size) {
  block.Alloc(static_cast<std::int32_t>(size) + 3);
  if (size > 0) {
    std::memcpy(block.Data(), data, size);
  }
  block.Data()[size] = 0;
  block.Data()[size + 1] = 0;
  block.SetLen(static_cast<std::int32_t>(size) + 2);
  block.SetPos(0);
}

inline void LoadString(Kel_BLC& block, const std::string& bytes) {
  LoadBytes(block, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

inline std::string Content(const Kel_BLC& block) {
  if (block.Data() == nullptr) {
    return {};
  }
  return std::string(reinterpret_cast<const char*>(block.Data()),
                     static_cast<std::size_t>(block.Length()));
}

#endif
