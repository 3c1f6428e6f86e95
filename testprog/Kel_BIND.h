// Form fields that a row hands on to the rows it references: offered in turn, the first row
// that binds the field keeps it; a reference that is not bound binds nothing.
#ifndef SERANTO_TESTPROG_KEL_BIND_H
#define SERANTO_TESTPROG_KEL_BIND_H

#include <cstdint>
#include <initializer_list>

#include "model/Kel_ELLI.h"

class Kel_BOX0;

inline bool BindToFirst(Kel_BOX0* field, std::int16_t fieldId,
                        std::initializer_list<Kel_ELE*> rows) {
  for (Kel_ELE* row : rows) {
    if (row != nullptr && row->BindBox(field, fieldId)) {
      return true;
    }
  }
  return false;
}

#endif
