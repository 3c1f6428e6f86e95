// A calibration row's record lines (type 2 chain, kind and format; type 3 coefficients) and
// text lines (kinds 3 and 4, and the one-line form of kind 0 with the import's packed bytes).
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "measure/Kel_LINES.h"
#include "model/Kel_Append.h"
#include "measure/Kel_PZE_CAL.h"

namespace {

// Stores a calibration row as two lines after the base row's line, one with chain, kind, widths
// and display format and one with the eight coefficients, in both the record and the text form.
// The readers take the fields in the order the writers append them, so the two sides must change
// together. Text input may also hold everything on one line, in a plain or a packed layout.
constexpr std::int16_t kFormatLine = 2;
constexpr std::int16_t kCoefficientLine = 3;
constexpr std::int16_t kFormatKind = 3;
constexpr std::int16_t kCoefficientKind = 4;
constexpr std::int16_t kOneLineKind = 0;

}  // namespace

void Kel_PZE_CAL::ReadFormat(Kel_BLC* line) {
  format.ReadText(line);
  LimitText(format.unit, kUnitMax);
}

// The chain comes in as a number only, so conversions ignore it until the table's CheckRefs has
// bound it. The other fields keep their low eight bits: 257 reads as 1.
void Kel_PZE_CAL::ReadChainKindBits(Kel_BLC* line) {
  chain.SetNumber(line->ReadInt());
  kind = LowByte(line->ReadInt());
  bitWidth = LowByte(line->ReadInt());
  flagByte = LowByte(line->ReadInt());
}

void Kel_PZE_CAL::AppendChainKindBits(Kel_BLC* line) const {
  AppendNumbers(line, {chain.Number(), kind, bitWidth, flagByte});
}

bool Kel_PZE_CAL::WriteRecords(Kel_BLC_PZ* stream) {
  const RowStart start = StartRecords(*this, stream);
  if (start != RowStart::Go) {
    // A skipped row counts as written, so an unused row does not stop the caller.
    return start == RowStart::Skip;
  }
  // This is the stream's own line, which WriteLine sends, so it has to be emptied before the
  // coefficients are appended.
  Kel_BLC_STR& line = stream->Line();
  AppendNumbers(&line, {kClassId, kFormatLine});
  AppendChainKindBits(&line);
  format.WriteText(&line);
  if (!stream->WriteLine() || !StartFamilyLine(line)) {
    return false;
  }
  AppendNumbers(&line, {kClassId, kCoefficientLine});
  AppendCoefficients(&line, a, 8);
  AppendWholeText(&line, " 11.01 A[0..7]");
  return stream->WriteLine();
}

// Expects the line to stand behind the class id and line type, which the writer puts first. The
// text trailing the coefficients is not read.
std::int16_t Kel_PZE_CAL::ReadExtraRecord(Kel_BLC_PZ* stream) {
  if (stream == nullptr) {
    return ST_NOT_MINE;
  }
  Kel_BLC* line = &stream->Line();
  switch (stream->Type()) {
    case kFormatLine:
      ReadChainKindBits(line);
      ReadFormat(line);
      return ST_OK;
    case kCoefficientLine:
      ReadCoefficients(line, a, 8);
      return ST_OK;
    default:
      return ST_NOT_MINE;
  }
}

bool Kel_PZE_CAL::WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                                 bool strict) {
  Kel_BLC_STR line;
  const RowStart start = StartTextLines(*this, block, index, firstId, strict, line);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  AppendNumbers(&line, {firstId + kFormatKind, index});
  AppendChainKindBits(&line);
  format.WriteText(&line);
  if (!block->AppendLine(&line) || !StartFamilyLine(line)) {
    return false;
  }
  AppendNumbers(&line, {firstId + kCoefficientKind, index});
  AppendCoefficients(&line, a, 8);
  AppendWholeText(&line, " A[0..7]");
  return block->AppendLine(&line);
}

void Kel_PZE_CAL::ReadTextLine(std::int16_t lineKind, std::int32_t index, std::int16_t lineFormat,
                               Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  switch (lineKind) {
    case kFormatKind:
      ReadChainKindBits(line);
      ReadFormat(line);
      return;
    case kCoefficientKind:
      ReadCoefficients(line, a, 8);
      return;
    case kOneLineKind:
      break;
    default:
      Kel_PZE::ReadTextLine(lineKind, index, lineFormat, line);
      return;
  }
  // Only the one-line forms get here. The defaults matter for the import, which sets the notation
  // only when its flag bit is on.
  format.SetDefault();
  if (lineFormat != kImportFormat) {
    ReadChainKindBits(line);
    // Slope comes before offset in both one-line layouts. The coefficients from a[2] on keep what
    // they had.
    ReadCoefficients(line, &a[1], 1);
    ReadCoefficients(line, &a[0], 1);
    ReadFormat(line);
    return;
  }
  // The import packs the bit count into the kind byte and the notation into the width.
  chain.SetNumber(line->ReadInt());
  const std::uint8_t packed = LowByte(line->ReadInt());
  kind = packed & 0x0F;
  const int high = packed >> 4;
  // The high four bits hold the bit count less one, zero meaning no masking. A packed byte of 0xB1
  // gives kind 1 and 11 + 1 = 12 bits; the largest value, 15, gives 16 bits, the most that
  // MaskBits accepts.
  bitWidth = static_cast<std::uint8_t>(high > 0 ? high + 1 : 0);
  ReadCoefficients(line, &a[1], 1);
  ReadCoefficients(line, &a[0], 1);
  const std::uint8_t width = LowByte(line->ReadInt());
  // The top bit selects the notation and the lower seven are the width: 0x88 gives format kind 1
  // and width 8.
  if ((width & 0x80) != 0) {
    format.kind = 1;
  }
  format.width = width & 0x7F;
  format.decimals = LowByte(line->ReadInt());
  line->Skip(1);
  format.unit.Clear();
  // The unit takes all that is left of the line, so it must be read last.
  line->ReadRest(&format.unit);
  LimitText(format.unit, kUnitMax);
}
