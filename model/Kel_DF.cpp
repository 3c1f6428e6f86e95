// Display format: value and unit writing, ranges, widths and the short text form.
#include "model/Kel_DF.h"

#include <cmath>

#include "model/Kel_Append.h"
#include "model/Kel_BOX0.h"
#include "base/Kel_Saturate.h"

namespace {

constexpr double kLargestMantissa = 1.234567890123;

}  // namespace

Kel_DF0::~Kel_DF0() = default;

std::int16_t Kel_DF0::Format(double value, Kel_BLC* block, char terminator) {
  if (block == nullptr) {
    return 0;
  }
  if (!block->AppendReal(value, width, decimals, kind, terminator)) {
    return 0;
  }
  // The count comes from the format's width, not from measuring what was written.
  return static_cast<std::int16_t>(width + (terminator != 0 ? 1 : 0));
}

// Returns the number of characters added. Prefix 'k', unit "Pa" and a terminator give 4; a blank
// prefix is neither written nor counted.
std::int16_t Kel_DF0::WriteUnit(Kel_BLC* block, char terminator) {
  if (block == nullptr) {
    return 0;
  }
  std::int16_t n = 0;
  if (HasPrefix()) {
    block->PutChar(prefix);
    ++n;
  }
  if (unit.Length() > 0) {
    AppendWhole(block, &unit);
    n = static_cast<std::int16_t>(n + unit.Length());
  }
  if (terminator != 0) {
    block->PutChar(terminator);
    ++n;
  }
  return n;
}

std::int16_t Kel_DF0::FormatWithUnit(double value, Kel_BLC* block, char terminator) {
  if (block == nullptr) {
    return 0;
  }
  // The value is written without a terminator so that the unit follows directly. If the value
  // can't be written it counts as 0 and the unit is still added.
  const std::int16_t a = Format(value, block, 0);
  return static_cast<std::int16_t>(a + WriteUnit(block, terminator));
}

// The extra places go to width and decimals alike, so the room before the point stays the same.
// Width 10 with 2 decimals and 3 extra is written as 13 with 5, and the returned count is still
// based on 10.
std::int16_t Kel_DF0::FormatValueWide(double value, Kel_BLC* block, char terminator,
                                      std::uint8_t extra) {
  if (block == nullptr) {
    return 0;
  }
  block->AppendReal(value, static_cast<std::int16_t>(width + extra),
                    static_cast<std::int16_t>(decimals + extra), kind, terminator);
  return static_cast<std::int16_t>(width + (terminator != 0 ? 1 : 0));
}

void Kel_DF0::FormatRange(double a, double b, Kel_BLC* block) {
  if (block == nullptr) {
    return;
  }
  for (int end = 0; end < 2; ++end) {
    const double v = end == 0 ? a : b;
    // An end of exactly 0 is an open end and is left blank at full width, which keeps the columns
    // of a list aligned.
    if (v == 0.0) {
      if (width > 0) {
        block->PutChars(' ', width);
      }
    } else {
      block->AppendReal(v, width, decimals, kind, 0);
    }
    if (end == 0) {
      AppendWholeText(block, "...");
    }
  }
  if (unit.Length() > 0) {
    AppendWhole(block, &unit);
  }
}

void Kel_DF0::CopyFrom(const Kel_DF0* other) {
  // A null source leaves this format unchanged, and copying onto itself is stopped before the unit
  // text would be assigned from itself.
  if (other == nullptr || other == this) {
    return;
  }
  exponent = other->exponent;
  kind = other->kind;
  width = other->width;
  decimals = other->decimals;
  prefix = other->prefix;
  unit.Assign(&other->unit);
}

void Kel_DF0::Set(std::uint8_t w, std::uint8_t d, const char* u) {
  // Only five bits are kept, so larger values wrap instead of being limited: 33 becomes 1.
  width = static_cast<std::uint8_t>(w & 0x1F);
  decimals = static_cast<std::uint8_t>(d & 0x1F);
  kind = 0;
  exponent = 0;
  prefix = ' ';
  unit.SetText(u);
}

void Kel_DF0::ClearFormat() {
  exponent = 0;
  kind = 0;
  width = 0;
  decimals = 0;
  prefix = ' ';
  unit.Clear();
}

void Kel_DF0::SetDefault() {
  Set(10, 2, "units");
}

std::int16_t Kel_DF0::TotalWidth() const {
  // The default format gives 10 + 0 + 5 = 15, since its blank prefix takes no place.
  return static_cast<std::int16_t>(width + (HasPrefix() ? 1 : 0) + unit.Length());
}

std::int16_t Kel_DF0::MinWidth() const {
  // Kinds 1 and 2 need seven places beyond the decimals, so 3 decimals require at least 10. Other
  // kinds accept the width as set.
  if ((kind == 1 || kind == 2) && width < decimals + 7) {
    return static_cast<std::int16_t>(decimals + 7);
  }
  return width;
}

// Scales the mantissa so that its leading digits fill the width. Width 10 with 2 decimals gives n
// = 7, less one for the point = 6, so about 1234567.89, which is ten characters. Without room for
// scaling, or from width 15 up, the bare mantissa is returned.
double Kel_DF0::GetLargestValue() const {
  if (width >= 15) {
    return kLargestMantissa;
  }
  int n = width - decimals - 1;
  if (decimals > 0) {
    --n;
  }
  if (n <= 0) {
    return kLargestMantissa;
  }
  return kLargestMantissa * std::pow(10.0, n);
}

// The text holds width, decimals and a combined code, then the prefix letter and the unit.
// ReadText depends on exactly this order.
bool Kel_DF0::WriteText(Kel_BLC* block) {
  if (block == nullptr) {
    return false;
  }
  if (prefix == 0) {
    prefix = ' ';
  }
  std::int32_t code = kind & 0x0F;
  if (exponent != 0) {
    // The code keeps the kind in its low four bits and the exponent plus 15 in the next five.
    // Exponent 3 with kind 1 gives 18 * 16 + 1 = 289. Exponents from -14 to 16 survive the round
    // trip.
    code += ((exponent + 15) & 0x1F) * 16;
  }
  block->AppendInt(width, 0, ' ');
  block->AppendInt(decimals, 0, ' ');
  block->AppendInt(code, 0, ' ');
  block->PutChar(prefix);
  if (unit.Length() > 0) {
    AppendWhole(block, &unit);
  }
  return true;
}

bool Kel_DF0::ReadText(Kel_BLC* block) {
  if (block == nullptr) {
    return false;
  }
  exponent = 0;
  const std::int32_t w = block->ReadInt();
  const std::int32_t d = block->ReadInt();
  const std::int32_t code = block->ReadInt();
  // Passes the blank written after the code, which would otherwise be taken for the prefix letter.
  block->Skip(1);
  unsigned char c = 0;
  block->GetChar(c);
  // No prefix character (the text ends, or a 0 byte) is a blank, as the writer puts it.
  prefix = c != 0 ? static_cast<char>(c) : ' ';
  unit.Clear();
  // The unit takes all that remains, blanks included, so it has to be read last.
  block->ReadRest(&unit);
  // Numbers out of range are limited to 0 or 255 instead of wrapping to an unrelated width.
  width = SaturateTo<std::uint8_t>(static_cast<std::int64_t>(w));
  decimals = SaturateTo<std::uint8_t>(static_cast<std::int64_t>(d));
  kind = static_cast<std::uint8_t>(code & 0x0F);
  const std::int16_t e = static_cast<std::int16_t>((code / 16) & 0x1F);
  // A stored 0 means no exponent, so the 0 set at the start stays.
  if (e > 0) {
    exponent = static_cast<std::int16_t>(e - 15);
  }
  // The older form kept the scientific notation in the width's top bit.
  if (width > 127) {
    // A stored width of 138 becomes kind 1 and width 10. This has to come after the kind is taken
    // from the code, which it overrides.
    kind = 1;
    width = static_cast<std::uint8_t>(width & 0x7F);
  }
  return true;
}

Kel_DF::~Kel_DF() = default;

// The field is given the address of the member itself, so this format must outlive the binding.
// Unknown ids return false without binding.
bool Kel_DF::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  if (fieldId <= 0) {
    fieldId = field->GetFieldId();
  }
  switch (fieldId) {
    case kFieldExponent:
      return field->BindShort(&exponent);
    case kFieldKind:
      return field->BindByte(&kind);
    case kFieldWidth:
      return field->BindByte(&width);
    case kFieldDecimals:
      return field->BindByte(&decimals);
    case kFieldPrefix:
      return field->BindByte(reinterpret_cast<std::uint8_t*>(&prefix));
    case kFieldUnit:
      return field->BindString(&unit);
    default:
      return false;
  }
}
