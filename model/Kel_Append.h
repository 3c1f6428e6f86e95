// Appending a whole block: AppendBlock cuts at the capacity, so room is made first and no
// label, unit or caption text is lost on the way into a line.
#ifndef SERANTO_MODEL_KEL_APPEND_H
#define SERANTO_MODEL_KEL_APPEND_H

#include <cstdint>
#include <cstring>

#include "base/Kel_BLC.h"

inline bool AppendWhole(Kel_BLC* to, const Kel_BLC* from) {
  if (to == nullptr || from == nullptr) {
    return false;
  }
  to->Reserve(from->Length() + 1);
  return to->AppendBlock(from);
}

inline bool AppendWholeText(Kel_BLC* to, const char* text) {
  if (to == nullptr || text == nullptr) {
    return false;
  }
  to->Reserve(static_cast<std::int32_t>(std::strlen(text)) + 1);
  return to->AppendText(text);
}

#endif
