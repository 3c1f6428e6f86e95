// The content of a byte block as a string, for comparing texts in tests.
#ifndef SERANTO_TESTS_MODEL_BLOCK_TEXT_H
#define SERANTO_TESTS_MODEL_BLOCK_TEXT_H

#include <string>

#include "base/Kel_BLC.h"

inline std::string Str(const Kel_BLC& b) {
  if (b.Data() == nullptr) {
    return std::string();
  }
  return std::string(reinterpret_cast<const char*>(b.Data()),
                     static_cast<std::string::size_type>(b.Length()));
}

inline std::string Str(const Kel_BLC* b) {
  return b == nullptr ? "<none>" : Str(*b);
}

#endif
