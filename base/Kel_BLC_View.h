// A read-only view of a block's content bytes (empty without a buffer), for code that works
// on the content as a whole rather than at the position.
#ifndef SERANTO_BASE_KEL_BLC_VIEW_H
#define SERANTO_BASE_KEL_BLC_VIEW_H

#include "base/Kel_BLC.h"

#include <string>
#include <string_view>

inline std::string_view BlockView(const Kel_BLC& block) {
  if (block.Data() == nullptr || block.Length() <= 0) {
    return {};
  }
  return {reinterpret_cast<const char*>(block.Data()), static_cast<std::size_t>(block.Length())};
}

// The content as a string of its own.
inline std::string Kel_BLC_String(const Kel_BLC& block) {
  return std::string(BlockView(block));
}

#endif
