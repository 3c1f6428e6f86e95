// Small helpers the measurement tables' editors share.
#ifndef SERANTO_MEASURE_KEL_TABLE_EDIT_H
#define SERANTO_MEASURE_KEL_TABLE_EDIT_H

#include <cstdint>

#include "base/Kel_FILE.h"

// The base name of a table's form files.
inline void NameFormFile(Kel_FILE* file, const char* name) {
  if (file != nullptr) {
    file->SetNameText(name);
  }
}

// A field id among the count ids from first on.
inline bool InRange(std::int16_t id, std::int16_t first, int count) {
  return id >= first && id < first + count;
}

#endif
