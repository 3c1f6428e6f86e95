// Field and display formats and caption lines in their text forms: any text reads without
// fault; a record read, written and read again is the same record and writes the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/Kel_BIG.h"
#include "model/Kel_DF.h"
#include "model/Kel_MASKE.h"
#include "fuzz/fuzz_input.h"

namespace {

bool SameRecords(const Kel_MASKE& a, const Kel_MASKE& b) {
  return a.typeWord == b.typeWord && a.access == b.access && a.fieldId == b.fieldId &&
         a.column == b.column && a.row == b.row && a.labelWidth == b.labelWidth &&
         a.valueWidth == b.valueWidth && a.unitWidth == b.unitWidth &&
         Bytes(a.label) == Bytes(b.label) && Bytes(a.unit) == Bytes(b.unit) &&
         a.decimals == b.decimals && a.markerBits == b.markerBits &&
         a.graphicKind == b.graphicKind && a.numberFormat == b.numberFormat &&
         a.classId == b.classId && a.subElement == b.subElement && a.background == b.background &&
         a.textColor == b.textColor && a.font == b.font;
}

// Min and max keep the digits the text form has room for; the text written from the record
// read back is the text written before.
void FieldFormat(const std::uint8_t* data, std::size_t size) {
  Kel_BLC_STR in;
  FillBlock(in, data, size, false);
  Kel_MASKE first;
  if (!first.ReadText(&in)) {
    return;
  }
  Kel_BLC_STR written;
  first.WriteText(&written);
  written.SetPos(0);
  Kel_MASKE second;
  Require(second.ReadText(&written));
  Require(SameRecords(first, second));
  Kel_BLC_STR again;
  second.WriteText(&again);
  Kel_BLC_STR once;
  first.WriteText(&once);
  Require(Bytes(&again) == Bytes(&once));
}

void DisplayFormat(const std::uint8_t* data, std::size_t size) {
  Kel_BLC_STR in;
  FillBlock(in, data, size, false);
  Kel_DF0 first;
  first.ReadText(&in);
  Kel_DF0 read;
  read.CopyFrom(&first);
  Kel_BLC_STR written;
  Require(first.WriteText(&written));
  written.SetPos(0);
  Kel_DF0 second;
  second.ReadText(&written);
  Require(second.width == read.width && second.decimals == read.decimals &&
          second.kind == read.kind && second.exponent == read.exponent &&
          second.prefix == read.prefix && Bytes(&second.unit) == Bytes(&read.unit));
}

void Caption(const std::uint8_t* data, std::size_t size) {
  Kel_BLC_STR in;
  FillBlock(in, data, size, false);
  Kel_BIG first;
  first.ReadText(&in);
  Kel_BLC_STR written;
  first.WriteText(&written);
  written.SetPos(0);
  Kel_BIG second;
  second.ReadText(&written);
  Require(second.width == first.width && second.frameHeight == first.frameHeight &&
          second.font == first.font && second.textColor == first.textColor &&
          second.background == first.background && Bytes(&second.text) == Bytes(&first.text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) {
    return 0;
  }
  FieldFormat(data, size);
  DisplayFormat(data, size);
  Caption(data, size);
  return 0;
}
