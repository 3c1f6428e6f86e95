// The characteristics list's readers: any bytes parse without fault as record lines or as
// text lines (bit 2 of the first byte chooses, bit 3 the older text format). What they load
// to settles after one write and read: from then on a write and a read give the same bytes,
// and the rows read back carry the fields that were written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "testprog/Kel_PZE_MRK.h"
#include "tests/measure/fuzz/hardware_fuzz.h"
#include "tests/testprog/fuzz/table_fuzz.h"

namespace {

void Read(Kel_PZO_MRK& list, const std::string& bytes, bool records, std::int16_t format) {
  if (records) {
    Kel_BLC_PZ in;
    LoadString(in, bytes);
    list.ReadRecordsReplace(&in);
    return;
  }
  Kel_BLC_ASC in;
  LoadString(in, bytes);
  list.ReadTextLines(&in, format);
}

bool Written(Kel_PZO_MRK& list, bool records, std::string& bytes) {
  if (records) {
    Kel_BLC_PZ out;
    out.Alloc(8192);
    if (!list.WriteRecords(&out)) {
      return false;
    }
    bytes = Content(out);
    return true;
  }
  Kel_BLC_ASC out;
  out.Alloc(8192);
  if (!list.WriteTextLines(&out, false)) {
    return false;
  }
  bytes = Content(out);
  return true;
}

void RequireSameCharacteristics(Kel_PZO_MRK& a, Kel_PZO_MRK& b) {
  for (std::int32_t i = 0; i < a.Count(); ++i) {
    const Kel_PZE_MRK* x = a.CharacteristicAt(i);
    if (!x->IsInUse(false)) {
      continue;
    }
    const Kel_PZE_MRK* y = b.CharacteristicAt(i);
    bool same =
        y != nullptr && x->SameKeys(*y) && x->valueKind == y->valueKind &&
        x->lowerSelector == y->lowerSelector && x->upperSelector == y->upperSelector &&
        x->point.Number() == y->point.Number() && x->tolerance.Number() == y->tolerance.Number() &&
        x->format.width == y->format.width && x->format.decimals == y->format.decimals &&
        x->format.prefix == y->format.prefix && Str(&x->format.unit) == Str(&y->format.unit);
    for (int w = 0; same && w < 8; ++w) {
      same = x->words[w] == y->words[w];
    }
    if (!same) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) {
    return 0;
  }
  const bool records = (data[0] & 0x04) != 0;
  const std::int16_t format = (data[0] & 0x08) != 0 ? 71 : 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string settled;
  Kel_PZO_MRK previous;
  for (int pass = 0; pass < 3; ++pass) {
    Kel_PZO_MRK list;
    Read(list, bytes, records, pass == 0 ? format : 0);
    if (pass == 2) {
      RequireWrittenRowsEqual(previous, list, records);
      RequireSameCharacteristics(previous, list);
    }
    std::string out;
    if (!Written(list, records, out)) {
      return 0;
    }
    if (pass == 2 && out != settled) {
      std::fprintf(stderr, "settled:\n%s\nagain:\n%s\n", settled.c_str(), out.c_str());
      std::abort();
    }
    if (pass == 1) {
      Read(previous, out, records, 0);
    }
    settled = out;
    bytes = out;
  }
  return 0;
}
