// What a list file read, saved and read again must give back: the same header and entries,
// each entry's kind, number, name and text, and whatever more the entry kind holds.
#ifndef SERANTO_TESTS_MODEL_FUZZ_SAME_LIST_FILE_H
#define SERANTO_TESTS_MODEL_FUZZ_SAME_LIST_FILE_H

#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "model/Kel_LDBO.h"

template <class Entry, class List, class More>
bool SameListFile(List& a, List& b, More sameMore) {
  if (a.Count() != b.Count()) {
    return false;
  }
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    if (Bytes(a.Header().Line(i)) != Bytes(b.Header().Line(i))) {
      return false;
    }
  }
  for (std::int32_t i = 0; i < a.Count(); ++i) {
    auto* x = dynamic_cast<Entry*>(a.At(i));
    auto* y = dynamic_cast<Entry*>(b.At(i));
    if (x == nullptr || y == nullptr || x->GetKind() != y->GetKind() ||
        x->GetNumber() != y->GetNumber() || Bytes(&x->Name()) != Bytes(&y->Name()) ||
        Bytes(&x->Text()) != Bytes(&y->Text()) || !sameMore(*x, *y)) {
      return false;
    }
  }
  return true;
}

#endif
