// What both table-line fuzz targets share: the comparison of the rows a written table carries.
#ifndef SERANTO_TESTS_TESTPROG_FUZZ_TABLE_FUZZ_H
#define SERANTO_TESTS_TESTPROG_FUZZ_TABLE_FUZZ_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Kel_BLC.h"
#include "fuzz/fuzz_input.h"
#include "testprog/Kel_PZO.h"

inline std::string Str(const Kel_BLC_STR* s) {
  return s != nullptr ? std::string(s->Text()) : std::string();
}

// Every row of a that its writer writes is in b at the same position with the same fields
// of that line form.
inline void RequireWrittenRowsEqual(Kel_PZO& a, Kel_PZO& b, bool allFields) {
  for (std::int32_t i = 0; i < a.Count(); ++i) {
    const Kel_PZE* x = a.RowAt(i);
    if (!x->IsInUse(false)) {
      continue;
    }
    const Kel_PZE* y = b.RowAt(i);
    if (y == nullptr || x->State() != y->State() || x->GetNumber() != y->GetNumber() ||
        x->Usage() != y->Usage() || x->Group() != y->Group() || Str(x->Name()) != Str(y->Name()) ||
        Str(x->Text()) != Str(y->Text())) {
      std::abort();
    }
    if (allFields && (x->GetFlags() != y->GetFlags() || x->GetSortKey() != y->GetSortKey() ||
                      x->Accumulated() != y->Accumulated() || x->Further() != y->Further())) {
      std::abort();
    }
  }
}

#endif
