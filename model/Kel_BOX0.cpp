// Form field: binding, the integer view of the bound variable, value to text and back by
// display type, ranges, label and unit texts, focus rules and the form-line readers.
#include "model/Kel_BOX0.h"

#include <cmath>
#include <new>
#include <type_traits>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_Codes.h"
#include "base/Kel_Helpers.h"
#include "model/Kel_Append.h"
#include "model/Kel_BIG.h"
#include "model/Kel_DF.h"
#include "model/Kel_ER.h"
#include "base/Kel_Saturate.h"

namespace {

// One resolver for all fields; without one, label and unit texts stay as they were set.
Kel_BOX0::TextResolver g_resolver = nullptr;

constexpr const char* kNoText = "-?-";

// Bit positions and counts come from the file: anything a 32-bit word cannot hold is refused.
bool ValidBits(std::int32_t first, std::int32_t count) {
  return first >= 0 && first < 32 && count >= 0 && count <= 32;
}

}  // namespace

// Returns the former resolver so that a caller can put it back later.
Kel_BOX0::TextResolver Kel_BOX0::SetTextResolver(TextResolver resolver) {
  TextResolver before = g_resolver;
  g_resolver = resolver;
  return before;
}

Kel_BOX0::Kel_BOX0() {
  Kel_BOX0::Clear();
}

Kel_BOX0::~Kel_BOX0() {
  Kel_BOX0::Clear();
  ClearMarked();
}

void Kel_BOX0::Clear() {
  m_kind = 0;
  m_format.Reset();
  Unbind();
  m_highlight = false;
  m_inputBlocked = false;
  m_editable = false;
}

// Copies the binding as a borrowed pointer: Unbind() has cleared the ownership mark, so the source
// remains the owner and its variable must outlive this field's use of it. A source of another
// kind, or the field itself, changes nothing and still returns true.
bool Kel_BOX0::CopyFrom(const Kel_BAS* other) {
  const auto* src = dynamic_cast<const Kel_BOX0*>(other);
  if (src == nullptr || src == this) {
    return true;
  }
  // Comes after the check for self-copy, since it would otherwise throw away the very binding to
  // be copied.
  Unbind();
  m_format.CopyFrom(&src->m_format);
  m_bound = src->m_bound;
  m_dataType = src->m_dataType;
  m_textRule = src->m_textRule;
  m_editable = src->m_editable;
  return true;
}

bool Kel_BOX0::SetFormat(const Kel_MASKE* record) {
  Clear();
  return m_format.CopyFrom(record);
}

// Borrows the variable as CopyFrom() does but keeps this field's own format, so one variable can
// be shown in two ways.
void Kel_BOX0::CopyBinding(const Kel_BOX0* other) {
  if (other == nullptr || other == this) {
    return;
  }
  Unbind();
  m_bound = other->m_bound;
  m_dataType = other->m_dataType;
  m_textRule = other->m_textRule;
}

// ---- binding

void Kel_BOX0::DeleteOwned() {
  if (!OwnsData() || m_bound == nullptr) {
    return;
  }
  // A void pointer cannot be deleted correctly, so the type code is turned back into the C++ type
  // first. Types that are not ownable are left alone.
  WithDataType(m_dataType, [&](auto tag) {
    using T = typename decltype(tag)::Type;
    if constexpr (kOwnableType<T>) {
      delete static_cast<T*>(m_bound);
    }
    return true;
  });
}

void Kel_BOX0::Unbind() {
  // Must run while the type code and the pointer are still set, because both are needed to delete
  // the variable.
  DeleteOwned();
  ClearMarked();
  m_dataType = kDataNone;
  m_bound = nullptr;
  m_textRule = nullptr;
}

// The code must match the real type behind p, since each later access casts the pointer by it. A
// null p is accepted and leaves a field that has a type but no variable; reading and writing
// values check for that.
bool Kel_BOX0::Bind(std::uint8_t code, void* p) {
  Unbind();
  m_dataType = code;
  m_bound = p;
  return true;
}

// A null pointer still ends the old binding, so after a false result the field is unbound and does
// not go on showing the former variable.
bool Kel_BOX0::BindString(Kel_BLC* s) {
  Unbind();
  return s != nullptr && Bind(kDataString, s);
}

bool Kel_BOX0::BindBlock(Kel_BLC* b) {
  Unbind();
  return b != nullptr && Bind(kDataBlock, b);
}

bool Kel_BOX0::BindShort(std::int16_t* v) {
  return Bind(kDataShort, v);
}
bool Kel_BOX0::BindLong(std::int32_t* v) {
  return Bind(kDataLong, v);
}
bool Kel_BOX0::BindByte(std::uint8_t* v) {
  return Bind(kDataByte, v);
}
bool Kel_BOX0::BindUShort(std::uint16_t* v) {
  return Bind(kDataUShort, v);
}
bool Kel_BOX0::BindULong(std::uint32_t* v) {
  return Bind(kDataULong, v);
}
bool Kel_BOX0::BindDouble(double* v) {
  return Bind(kDataDouble, v);
}
bool Kel_BOX0::BindBitByte(std::uint8_t* v) {
  return Bind(kDataBitByte, v);
}
bool Kel_BOX0::BindTime(SYSTEMTIME* t) {
  return Bind(kDataTime, t);
}

bool Kel_BOX0::BindCaption(Kel_BIG* caption) {
  Unbind();
  if (caption == nullptr) {
    return false;
  }
  // The flag sits in the format, so Unbind() does not take it back.
  m_format.typeWord = static_cast<std::int16_t>(m_format.typeWord | Kel_MASKE::kCaptionBound);
  return Bind(kDataCaption, caption);
}

bool Kel_BOX0::BindObject(Kel_ER* reference) {
  Unbind();
  return reference != nullptr && Bind(kDataObject, reference);
}

bool Kel_BOX0::BindElement(Kel_ELLI* element) {
  Unbind();
  return element != nullptr && Bind(kDataElement, element);
}

// A string made here belongs to the caller through *s; the field only borrows it. Unlike
// BindString(), a failure returns before Unbind(), so the old binding stays.
bool Kel_BOX0::BindOrMakeString(Kel_BLC_STR** s, bool create) {
  if (s == nullptr) {
    return false;
  }
  if (*s == nullptr) {
    if (!create) {
      return false;
    }
    *s = new (std::nothrow) Kel_BLC_STR();
    if (*s == nullptr) {
      return false;
    }
  }
  return BindString(*s);
}

// Makes a variable that belongs to the field and goes with the next Unbind(). The old binding is
// already gone when the type turns out not to be ownable or memory runs out.
bool Kel_BOX0::BindNew(std::uint8_t code) {
  Unbind();
  void* p = nullptr;
  const bool ownable = WithDataType(code, [&](auto tag) {
    using T = typename decltype(tag)::Type;
    if constexpr (std::is_same_v<T, Kel_BLC>) {
      p = new (std::nothrow) Kel_BLC_STR();
      return true;
    } else if constexpr (kOwnableType<T>) {
      // The empty braces start numbers at 0.
      p = new (std::nothrow) T{};
      return true;
    } else {
      return false;
    }
  });
  if (!ownable || p == nullptr) {
    return false;
  }
  Bind(code, p);
  // Only after Bind(), whose Unbind() clears the mark; set earlier, the mark would be lost and the
  // variable never deleted.
  SetMarked();
  return true;
}

// ---- integer view

bool Kel_BOX0::GetWide(std::int64_t& out) const {
  if (m_bound == nullptr) {
    return false;
  }
  return WithDataType(m_dataType, [&](auto tag) {
    using T = typename decltype(tag)::Type;
    if constexpr (std::is_integral_v<T>) {
      // The 64-bit result holds signed and unsigned 32-bit variables alike, so 4000000000 stays
      // positive.
      out = *static_cast<const T*>(m_bound);
      return true;
    } else if constexpr (std::is_same_v<T, double>) {
      // A real outside the 32-bit range is clamped, for example 3e9 to 2147483647.
      out = SaturateTo<std::int32_t>(*static_cast<const double*>(m_bound));
      return true;
    } else if constexpr (std::is_same_v<T, Kel_ER>) {
      out = static_cast<const Kel_ER*>(m_bound)->Number();
      return true;
    } else {
      return false;
    }
  });
}

// Keeps the low 32 bits without clamping: an unsigned 4294967295 comes out as -1. The bit pattern
// therefore survives a round trip through SetInt(), which the bit functions depend on.
bool Kel_BOX0::GetInt(std::int32_t& out) const {
  std::int64_t v = 0;
  if (!GetWide(v)) {
    return false;
  }
  out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

// Cuts the value to the variable's width, so 300 stored in a byte becomes 44; limits are the
// matter of CheckRange(). Reals are refused here although GetInt() can read them.
bool Kel_BOX0::SetInt(std::int32_t value) {
  if (m_bound == nullptr) {
    return false;
  }
  return WithDataType(m_dataType, [&](auto tag) {
    using T = typename decltype(tag)::Type;
    if constexpr (std::is_integral_v<T>) {
      *static_cast<T*>(m_bound) = static_cast<T>(value);
      return true;
    } else if constexpr (std::is_same_v<T, Kel_ER>) {
      static_cast<Kel_ER*>(m_bound)->SetNumber(value);
      return true;
    } else {
      return false;
    }
  });
}

// ---- bits

bool Kel_BOX0::BitRange(std::int32_t& first, std::int32_t& count) const {
  switch (DisplayType()) {
    case kShowBit:
      first = m_format.decimals;
      count = 1;
      break;
    case kShowBitField:
      first = m_format.decimals;
      // The width of a bit field follows from its largest value, while its first bit comes from
      // the decimals.
      count = BitsNeeded(m_format.max);
      break;
    case kShowBitRange:
      // For this display type min and max are not limits: min 4 and max 3 mean three bits starting
      // at bit 4.
      first = SaturateTo<std::int32_t>(m_format.min);
      count = SaturateTo<std::int32_t>(m_format.max);
      break;
    default:
      return false;
  }
  return ValidBits(first, count);
}

// The value goes in as the whole word and comes out as the field's bits alone; it is unchanged
// when the range is refused.
bool Kel_BOX0::GetFieldBits(std::int32_t& value) const {
  std::int32_t first = 0;
  std::int32_t count = 0;
  if (!BitRange(first, count)) {
    return false;
  }
  value = GetBitField(static_cast<std::int16_t>(first), static_cast<std::int16_t>(count), value);
  return true;
}

// The counterpart of GetFieldBits(): value goes in as the whole word and comes out with only the
// field's bits replaced.
bool Kel_BOX0::PutFieldBits(std::int32_t fieldValue, std::int32_t& value) const {
  std::int32_t first = 0;
  std::int32_t count = 0;
  if (!BitRange(first, count)) {
    return false;
  }
  value = SetBitField(fieldValue, static_cast<std::int16_t>(first),
                      static_cast<std::int16_t>(count), value);
  return true;
}

// An option in a bit range of the variable when min or max asks for one.
bool Kel_BOX0::OptionRange(std::int32_t& first, std::int32_t& count) const {
  first = 0;
  count = 0;
  // True with first and count both 0 means that the option uses the whole variable. Otherwise min
  // is the first bit and max the number of bits, so min 0 and max 2 select bits 0 and 1.
  if (!(m_format.min > 0.5 || m_format.max > 0.5)) {
    return true;
  }
  first = SaturateTo<std::int32_t>(m_format.min);
  count = SaturateTo<std::int32_t>(m_format.max);
  return ValidBits(first, count);
}

// The decimals hold the option's own number, and the mark appears when the variable holds that
// number. With min 4, max 2 and decimals 3, the value 0x30 has 3 in bits 4 and 5 and shows the
// bullet. Fields bound to one variable with different decimals thus act as a group.
bool Kel_BOX0::FormatOption(Kel_BLC* block) const {
  std::int32_t v = 0;
  std::int32_t first = 0;
  std::int32_t count = 0;
  if (!GetInt(v) || !OptionRange(first, count)) {
    return false;
  }
  if (first != 0 || count != 0) {
    v = GetBitField(static_cast<std::int16_t>(first), static_cast<std::int16_t>(count), v);
  }
  if (v == m_format.decimals) {
    block->PutChar(static_cast<char>(kBullet));
    block->PutChar('>');
  } else {
    block->PutChar(' ');
  }
  return true;
}

// Choosing writes this option's number. Other options on the same bits lose their mark without
// being touched, since their number no longer matches. With a bit range the rest of the word is
// kept.
bool Kel_BOX0::ParseOption() {
  std::int32_t v = 0;
  std::int32_t first = 0;
  std::int32_t count = 0;
  if (!GetInt(v) || !OptionRange(first, count)) {
    return false;
  }
  if (first == 0 && count == 0) {
    return SetInt(m_format.decimals);
  }
  return SetInt(SetBitField(m_format.decimals, static_cast<std::int16_t>(first),
                            static_cast<std::int16_t>(count), v));
}

// ---- value to text and back

bool Kel_BOX0::FormatReal(double v, Kel_BLC* block) const {
  // Only the low six bits of the width and the low four of the decimals count, so the width stays
  // below 64 and the decimals below 16.
  block->AppendReal(v, static_cast<std::int16_t>(m_format.valueWidth & 0x3F),
                    static_cast<std::int16_t>(m_format.decimals & 0x0F),
                    static_cast<std::uint8_t>(m_format.numberFormat), 0);
  return true;
}

// The block's mark says which byte is shown or edited; an empty block or a mark outside the
// content is refused. Callers must have checked m_bound, which is used here without a test.
bool Kel_BOX0::BlockByteIndex(Kel_BLC*& b, std::int32_t& index) const {
  if (m_dataType != kDataString && m_dataType != kDataBlock) {
    return false;
  }
  b = static_cast<Kel_BLC*>(m_bound);
  index = b->Mark();
  return b->Length() > 0 && index >= 0 && index < b->Length();
}

// The block is cleared first, so old text never remains after a failure. A false result leaves it
// empty except for an unknown display type, which leaves the text "-?-".
bool Kel_BOX0::FormatValue(Kel_BLC* block) {
  if (block == nullptr) {
    return false;
  }
  block->Clear();
  if (m_bound == nullptr) {
    return false;
  }
  std::int64_t wide = 0;
  const bool hasInt = GetWide(wide);
  // Signed view for display types that work on bits or signed numbers; the 64-bit value is kept
  // beside it for unsigned variables.
  const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
  switch (DisplayType()) {
    case kShowText:
    case kShowHidden:
    case kShowStringArray:
      if (m_dataType != kDataString) {
        return false;
      }
      AppendWhole(block, static_cast<const Kel_BLC*>(m_bound));
      return true;
    case kShowBlockByte: {
      Kel_BLC* b = nullptr;
      std::int32_t index = 0;
      if (!BlockByteIndex(b, index)) {
        return false;
      }
      // Peeking works at the block's position, so that position is borrowed for one byte and put
      // back for whoever else reads the block.
      const std::int32_t keep = b->Pos();
      b->SetPos(index);
      const std::uint8_t byte = b->PeekByte();
      b->SetPos(keep);
      block->AppendInt(byte, 0, 0);
      return true;
    }
    case kShowChar:
      if (!hasInt) {
        return false;
      }
      block->PutChar(static_cast<char>(v & 0xFF));
      return true;
    case kShowInt:
    case kShowName:
      if (!hasInt) {
        return false;
      }
      if (m_dataType == kDataULong) {
        // Taken from the 64-bit value: 4000000000 would print as -294967296 through v.
        block->AppendUInt(static_cast<std::uint32_t>(wide), 0, 0, ' ');
      } else {
        block->AppendInt(v, 0, 0);
      }
      return true;
    case kShowReal:
      if (m_dataType == kDataDouble) {
        // A real variable is read directly, because the integer view would clamp it to 32 bits.
        return FormatReal(*static_cast<const double*>(m_bound), block);
      }
      return hasInt && FormatReal(static_cast<double>(wide), block);
    case kShowBit:
    case kShowBitField:
    case kShowBitRange: {
      std::int32_t bits = v;
      if (!hasInt || !GetFieldBits(bits)) {
        return false;
      }
      if (DisplayType() != kShowBit) {
        block->AppendInt(bits, 0, 0);
      } else if (m_format.valueWidth < 3) {
        block->AppendInt(bits, 0, ' ');
      } else {
        block->AppendInt(bits, 2, 0);
      }
      return true;
    }
    case kShowDateTime:
      if (m_dataType != kDataTime) {
        return false;
      }
      block->AppendDateTime(static_cast<const SYSTEMTIME*>(m_bound), 's');
      return true;
    case kShowOption:
    case kShowOptionMark:
    case kShowOptionMarkAlt:
      return FormatOption(block);
    case kShowTextOrReal:
      if (m_dataType == kDataString) {
        AppendWhole(block, static_cast<const Kel_BLC*>(m_bound));
        return true;
      }
      return hasInt && FormatReal(static_cast<double>(wide), block);
    case kShowReference:
      if (m_dataType != kDataObject) {
        return false;
      }
      static_cast<Kel_ER*>(m_bound)->ToText(block);
      return true;
    default:
      AppendWholeText(block, kNoText);
      return false;
  }
}

// The form of the value meant for display: a hidden text is replaced by as many mask characters as
// it has. Code that puts values on a line should use this and not FormatValue(), which gives the
// hidden text itself.
bool Kel_BOX0::FormatShownValue(Kel_BLC* block, char mask) {
  if (!FormatValue(block)) {
    return false;
  }
  if (DisplayType() == kShowHidden) {
    const std::int32_t n = block->Length();
    block->Clear();
    if (n > 0) {
      block->PutChars(mask, static_cast<std::int16_t>(n));
    }
  }
  return true;
}

bool Kel_BOX0::ParseValue(Kel_BLC* text) {
  if (m_bound == nullptr) {
    return false;
  }
  const std::int16_t type = DisplayType();
  // Without a text only a check box (cleared) and an option (chosen) change.
  if (text == nullptr && type != kShowBit && type != kShowOption && type != kShowOptionMark &&
      type != kShowOptionMarkAlt) {
    return false;
  }
  Kel_BLC_STR empty;
  // Gives the types that accept a null text an empty block to work on, so t can be used without a
  // check below.
  Kel_BLC* t = text != nullptr ? text : &empty;
  t->SetPos(0);
  switch (type) {
    case kShowText:
    case kShowHidden:
    case kShowStringArray: {
      if (m_dataType != kDataString) {
        return false;
      }
      auto* s = static_cast<Kel_BLC*>(m_bound);
      s->Clear();
      if (t->Length() > 0) {
        AppendWhole(s, t);
      }
      return true;
    }
    case kShowBlockByte: {
      Kel_BLC* b = nullptr;
      std::int32_t index = 0;
      if (!BlockByteIndex(b, index)) {
        return false;
      }
      const std::int32_t value = t->ReadInt();
      const std::int32_t keep = b->Pos();
      b->SetPos(index);
      // Only the low 8 bits are stored, so 256 becomes 0. As in FormatValue(), the block's
      // position is borrowed and then restored.
      b->StoreChar(static_cast<char>(value & 0xFF));
      b->SetPos(keep);
      return true;
    }
    case kShowChar: {
      unsigned char c = 0;
      if (!t->PeekChar(c)) {
        return false;
      }
      return SetInt(c);
    }
    case kShowInt:
    case kShowReal:
      if (m_dataType == kDataDouble) {
        const double d = t->ReadReal();
        // Infinity and not-a-number are refused, and the variable keeps its old value.
        if (!std::isfinite(d)) {
          return false;
        }
        *static_cast<double*>(m_bound) = d;
        return true;
      }
      switch (m_dataType) {
        case kDataShort:
        case kDataLong:
        case kDataByte:
        case kDataUShort:
          return SetInt(t->ReadInt());
        case kDataULong:
          // Read unsigned, so values above the signed range do not saturate.
          return SetInt(static_cast<std::int32_t>(t->ReadUInt()));
        default:
          return false;
      }
    case kShowBit: {
      std::int32_t v = 0;
      if (!GetInt(v)) {
        return false;
      }
      if (text == nullptr) {
        return SetInt(0);
      }
      // Any number other than 0 sets the bit; 2 would otherwise leave it clear, as only its lowest
      // bit fits.
      const std::int32_t set = t->ReadInt() != 0 ? 1 : 0;
      if (!PutFieldBits(set, v)) {
        return false;
      }
      return SetInt(v);
    }
    case kShowBitField:
    case kShowBitRange: {
      std::int32_t v = 0;
      // Read, change, write: the word is fetched first so that bits belonging to other fields on
      // the same variable survive.
      if (!GetInt(v) || !PutFieldBits(t->ReadInt(), v)) {
        return false;
      }
      return SetInt(v);
    }
    case kShowOption:
    case kShowOptionMark:
    case kShowOptionMarkAlt:
      // Being parsed at all means that the option was chosen, so the text itself is not looked at.
      return ParseOption();
    case kShowReference:
      if (m_dataType != kDataObject) {
        return false;
      }
      static_cast<Kel_ER*>(m_bound)->FromText(t);
      return true;
    default:
      return false;
  }
}

// References are handled here because ParseValue() refuses them without a text. Of the other types
// only check boxes and options react; the rest keep their value and return false.
bool Kel_BOX0::ResetValue() {
  if (DisplayType() == kShowReference && m_dataType == kDataObject && m_bound != nullptr) {
    static_cast<Kel_ER*>(m_bound)->SetNumber(0);
    return true;
  }
  return ParseValue(nullptr);
}

// ---- ranges

std::int16_t Kel_BOX0::CheckRange(Kel_BLC* text) {
  if (text == nullptr) {
    return 0;
  }
  const std::int16_t type = DisplayType();
  // The limits have to be in order before they are compared below.
  if ((type != kShowInt && type != kShowReal) || !m_format.OrderRange()) {
    return 0;
  }
  text->SetPos(0);
  const double v = type == kShowInt ? static_cast<double>(text->ReadInt()) : text->ReadReal();
  std::int16_t result = 0;
  double bound = 0.0;
  // A limit of 0 means no limit: with min 0 and max 100 the value -5 passes. The result is 0 for
  // accepted, 1 for below min and 2 for above max.
  if (m_format.min != 0.0 && v < m_format.min) {
    result = 1;
    bound = m_format.min;
  } else if (m_format.max != 0.0 && v > m_format.max) {
    result = 2;
    bound = m_format.max;
  } else {
    return 0;
  }
  // The text is replaced by the limit that was broken: "150" against a max of 100 comes back as
  // "100" with result 2. The variable itself is not changed.
  text->Clear();
  if (type == kShowInt) {
    text->AppendInt(SaturateTo<std::int32_t>(bound), 0, ' ');
  } else {
    FormatReal(bound, text);
  }
  return result;
}

bool Kel_BOX0::RangeText(Kel_BLC* block) {
  if (block == nullptr) {
    return false;
  }
  block->Clear();
  const std::int16_t type = DisplayType();
  if (type != kShowInt && type != kShowReal) {
    return false;
  }
  // A limit of 0 is left out, in line with CheckRange(): min 0 and max 100 give "...100".
  if (m_format.min != 0.0) {
    if (type == kShowInt) {
      block->AppendInt(SaturateTo<std::int32_t>(m_format.min), 0, ' ');
    } else {
      FormatReal(m_format.min, block);
    }
  }
  AppendWholeText(block, "...");
  if (m_format.max != 0.0) {
    if (type == kShowInt) {
      block->AppendInt(SaturateTo<std::int32_t>(m_format.max), 0, 0);
    } else {
      FormatReal(m_format.max, block);
    }
  }
  // Messages take the range as a C string.
  block->Terminate(0);
  return true;
}

// ---- label and unit texts

void Kel_BOX0::SetText(Kel_BLC_STR*& slot, const char* text) {
  if (text == nullptr) {
    delete slot;
    // The slot must be null after the delete, since the next text tests it before making a new
    // block.
    slot = nullptr;
    return;
  }
  if (slot == nullptr) {
    slot = new (std::nothrow) Kel_BLC_STR();
  }
  if (slot == nullptr) {
    return;
  }
  slot->SetText(text);
  // The resolver works on the stored text and may change its length, so widths must be measured
  // afterwards.
  if (g_resolver != nullptr) {
    g_resolver(slot);
  }
}

void Kel_BOX0::SetLabelText(const char* text) {
  SetText(m_format.label, text);
}

void Kel_BOX0::SetUnitText(const char* text) {
  SetText(m_format.unit, text);
}

void Kel_BOX0::SetLabelFit(const char* text) {
  SetLabelText(text);
  // Measured on the stored label, after the resolver, and not on the argument. Without a resolver
  // "Volt" gives 4 + 1 = 5 columns; a null text gives 1.
  const std::int32_t n = m_format.label != nullptr ? m_format.label->Length() : 0;
  m_format.labelWidth = SaturateTo<std::int16_t>(static_cast<std::int64_t>(n) + 1);
}

void Kel_BOX0::SetUnitTextFit(const char* text) {
  SetUnitTextPlus(text, 0);
}

// Like SetLabelFit(), but the caller chooses the extra columns: "mV" with n = 1 gives a width of 3
// when no resolver changes it.
void Kel_BOX0::SetUnitTextPlus(const char* text, std::int16_t n) {
  SetUnitText(text);
  const std::int32_t len = m_format.unit != nullptr ? m_format.unit->Length() : 0;
  m_format.unitWidth = SaturateTo<std::int16_t>(static_cast<std::int64_t>(len) + n);
}

bool Kel_BOX0::SetBlankUnit(std::int16_t n) {
  m_format.unitWidth = n;
  if (m_format.unit == nullptr) {
    m_format.unit = new (std::nothrow) Kel_BLC_STR();
  }
  if (m_format.unit == nullptr) {
    return false;
  }
  m_format.unit->Clear();
  if (n > 0) {
    m_format.unit->PutChars(' ', n);
  }
  return true;
}

void Kel_BOX0::DeleteLabelText() {
  SetText(m_format.label, nullptr);
}

void Kel_BOX0::DeleteUnitText() {
  SetText(m_format.unit, nullptr);
}

// ---- number format

bool Kel_BOX0::ApplyNumberFormatBy(const Kel_DF0* format, std::int16_t mode) {
  if (format == nullptr) {
    return false;
  }
  // The low two bits of the mode rule the width: 1 only widens, 2 leaves it, 0 and 3 take the
  // format's. A field 10 wide with a format of 8 stays at 10 in mode 1 and shrinks to 8 in mode 0.
  switch (mode & 3) {
    case 1:
      if (m_format.valueWidth < format->width) {
        m_format.valueWidth = format->width;
      }
      break;
    case 2:
      break;
    default:
      m_format.valueWidth = format->width;
      break;
  }
  // The unit may hold a 0 byte only when it came from a file; take it as a C text.
  Kel_BLC_STR unit(format->unit);
  unit.Terminate(0);
  SetUnitTextPlus(unit.Text(), 1);
  // Must come before the next test, because setting these bits can change the display type that it
  // asks for.
  if (DisplayType() == 0) {
    m_format.typeWord = static_cast<std::int16_t>(m_format.typeWord | 0x14);
  }
  if (DisplayType() == kShowReal) {
    m_format.numberFormat = format->kind;
    m_format.decimals = format->decimals;
  }
  return true;
}

// ---- focus

void Kel_BOX0::SetEditable(bool flag) {
  const std::int16_t a = m_format.access;
  // Read-only counts here only when it is unconditional. With the unbound or group condition the
  // decision is left to UpdateInputBlock().
  const bool readOnly =
      (a & kAccessReadOnly) != 0 && (a & (kAccessOnlyUnbound | kAccessByGroup)) == 0;
  // A block that is set at this moment becomes part of the result. Lifting it later through
  // CanTakeFocus() does not make the field editable; SetEditable() has to run again.
  m_editable = flag && m_format.fieldId != 0 && m_format.typeWord != 0 &&
               (a & kAccessNoInput) == 0 && !readOnly && !m_inputBlocked;
}

// The rule selects which access bits take part, and the remaining combination must match a case
// exactly. 0x02 blocks input, with 0x08 added only while unbound, with 0x20 added only for a field
// in the group; 0x10 does the same for the highlight. Both conditions together, as in 0x2A, match
// no case and have no effect. The field's number is read as bits: number 6 belongs to mask 4.
Kel_BOX0::AccessEffect Kel_BOX0::Access(std::int16_t rule, std::int32_t groupMask) const {
  const bool inGroup = (m_number & groupMask) != 0;
  AccessEffect e;
  switch (m_format.access & rule) {
    case 0x02:
      e.blocked = true;
      break;
    case 0x0A:
      e.blocked = m_bound == nullptr;
      break;
    case 0x10:
      e.highlight = true;
      break;
    case 0x18:
      e.highlight = m_bound == nullptr;
      break;
    case 0x22:
      e.blocked = inGroup;
      break;
    case 0x30:
      e.highlight = inGroup;
      break;
    default:
      break;
  }
  return e;
}

// Sets the state anew each time, and the result can depend on the binding. Call it after binding
// and before SetEditable(), which takes the block into account.
void Kel_BOX0::UpdateInputBlock(std::int32_t groupMask) {
  m_inputBlocked = Access(kAccessRuleInput, groupMask).blocked;
}

// The mode lets a field without a variable take the focus. Unblocking is more than a question: it
// clears the block for later calls too, even if the answer here is false.
bool Kel_BOX0::CanTakeFocus(bool mode, bool unblock) {
  if (unblock) {
    m_inputBlocked = false;
  }
  if (!m_editable) {
    return false;
  }
  if (m_bound == nullptr && !mode) {
    return false;
  }
  const std::int16_t a = m_format.access;
  const bool open = (a & kAccessReadOnly) == 0 || (a & (kAccessOnlyUnbound | kAccessByGroup)) != 0;
  return open && !m_inputBlocked;
}

// ---- form lines

bool Kel_BOX0::ReadLayout(Kel_BLC* block) {
  if (block == nullptr) {
    return false;
  }
  m_flags = kFlagNew;
  // The order of this list is the order of the numbers in the form line; moving an entry changes
  // how lines are read.
  std::int16_t* const fields[] = {&m_format.typeWord, &m_format.fieldId,    &m_format.column,
                                  &m_format.row,      &m_format.labelWidth, &m_format.valueWidth,
                                  &m_format.decimals, &m_format.unitWidth};
  for (std::int16_t* f : fields) {
    *f = SaturateTo<std::int16_t>(static_cast<std::int64_t>(block->ReadInt()));
  }
  // A limit that is not finite becomes 0, which CheckRange() treats as no limit.
  m_format.min = FiniteOrZero(block->ReadReal());
  m_format.max = FiniteOrZero(block->ReadReal());
  return true;
}

// The unit takes the rest of the line, so it must be the last thing read from it. Unlike
// SetUnitText(), this does not run the resolver.
bool Kel_BOX0::ReadUnitRest(Kel_BLC* block) {
  if (block == nullptr) {
    return false;
  }
  if (m_format.unit == nullptr) {
    m_format.unit = new (std::nothrow) Kel_BLC_STR();
  }
  if (m_format.unit == nullptr) {
    return false;
  }
  m_format.unit->Clear();
  return block->ReadRest(m_format.unit);
}

bool Kel_BOX0::WriteFormatLine(Kel_BLC* block) const {
  if (block == nullptr) {
    return false;
  }
  // What the form reader would not give back is refused: a text that breaks the line's
  // fields, or a line longer than the line reader keeps.
  block->Clear();
  if (!m_format.TextsFitLine()) {
    return false;
  }
  const std::int32_t texts = (m_format.label != nullptr ? m_format.label->Length() : 0) +
                             (m_format.unit != nullptr ? m_format.unit->Length() : 0);
  // Room well beyond the permitted length keeps the appends below from being cut at the capacity;
  // a cut line could pass the length test although part of it is lost.
  block->Alloc(texts + 2 * kLineMax);
  block->AppendInt(29, 0, ' ');
  block->AppendInt(m_number, 0, ' ');
  m_format.WriteText(block);
  if (block->Length() > kLineMax) {
    block->Clear();
    return false;
  }
  return true;
}

// ---- faces

bool Kel_BOX0::WriteValueToLine(Kel_BLC* line, std::int16_t row) {
  if (line == nullptr || m_bound == nullptr) {
    return false;
  }
  // Row 0 or less means any row; otherwise only the field's own row is served, so a caller can
  // offer one line to all fields in turn.
  if (row > 0 && row != m_format.row) {
    return false;
  }
  Kel_BLC_STR text;
  // The result is not checked on purpose of the call: after a failure the text is empty or "-?-",
  // and that is what goes into the line.
  FormatShownValue(&text, kHiddenInLine);
  return WriteTextAtValue(&text, line, row);
}

// Changes the text it is given by cutting and aligning it, so callers pass a copy.
bool Kel_BOX0::WriteTextAtValue(Kel_BLC* text, Kel_BLC* line, std::int16_t row) {
  if (text == nullptr || line == nullptr) {
    return false;
  }
  if (row > 0 && row != m_format.row) {
    return false;
  }
  const std::int16_t width = m_format.valueWidth;
  if (width > 0) {
    text->Truncate(width);
    // Bound strings stay left-aligned; other values move to the right edge, "42" in a width of 5
    // becoming three blanks and "42".
    if (m_dataType != kDataString) {
      text->AlignRight(width);
    }
  }
  std::int16_t n = width < m_format.LabelWidth() ? width : m_format.LabelWidth();
  if (n <= 0) {
    return true;
  }
  // Field columns count from 1 and line positions from 0.
  const std::int16_t column =
      m_format.column > 0 ? static_cast<std::int16_t>(m_format.column - 1) : 0;
  line->PutAtColumn(text, column, n);
  return true;
}

namespace {

// Wipes the value width, so callers must save it beforehand. With field id 0, SetEditable() can no
// longer make the field editable.
void StaticLook(Kel_MASKE& f) {
  f.typeWord = Kel_BOX0::kShowStatic;
  f.background = 15;
  f.textColor = 0;
  f.font = 7;
  f.valueWidth = 0;
  f.fieldId = 0;
}

}  // namespace

// Turns the field into a static text holding its label over the columns of the value. With column
// 10, width 6 and dx 2, a text field puts the label in the unit slot at column 12. Any other type
// keeps it as a label left of column 18, which covers columns 12 to 17 as well.
void Kel_BOX0::MakeLabelText(std::int16_t dx, std::int16_t row) {
  const std::int16_t width = m_format.valueWidth;
  // Frees the unit slot first; the label pointer moved into it below would otherwise overwrite a
  // block that nobody could delete any more.
  DeleteUnitText();
  if (DisplayType() == kShowText) {
    m_format.unit = m_format.label;
    // The block has moved, and only one slot may own it; two pointers would delete it twice.
    m_format.label = nullptr;
    m_format.unitWidth = width;
    m_format.labelWidth = 0;
  } else {
    m_format.column = static_cast<std::int16_t>(m_format.column + width);
    m_format.labelWidth = width;
    m_format.unitWidth = 0;
  }
  m_format.column = static_cast<std::int16_t>(m_format.column + dx);
  m_format.row = row;
  StaticLook(m_format);
  Unbind();
}

// The same for the unit, which always moves into the label slot and so ends at the value's right
// edge. The old label is deleted first to free that slot.
void Kel_BOX0::MakeUnitText(std::int16_t dx, std::int16_t row) {
  const std::int16_t width = m_format.valueWidth;
  DeleteLabelText();
  m_format.label = m_format.unit;
  m_format.unit = nullptr;
  m_format.labelWidth = width;
  m_format.unitWidth = 0;
  m_format.column = static_cast<std::int16_t>(m_format.column + dx + width);
  m_format.row = row;
  StaticLook(m_format);
  Unbind();
}

// Leaves just the value on the new row. The label and unit texts are kept; only their widths
// become 0.
void Kel_BOX0::MoveToRow(std::int16_t dx, std::int16_t row) {
  m_format.column = static_cast<std::int16_t>(m_format.column + dx);
  m_format.row = row;
  m_format.labelWidth = 0;
  m_format.unitWidth = 0;
}

std::int16_t Kel_BOX0::GetLeftEdge() const {
  if (m_format.LabelAbove() || LabelWidth() == 0) {
    return m_format.column;
  }
  return static_cast<std::int16_t>(m_format.column - LabelWidth());
}

std::int16_t Kel_BOX0::GetRightEdge() const {
  // Value, unit and two columns per marker add up: column 10, value 6, unit 3 and one marker give
  // 21. A label above the field counts only if it reaches further.
  std::int32_t right = m_format.column + m_format.valueWidth;
  if (m_format.unitWidth > 0) {
    right += m_format.unitWidth;
  }
  right += 2 * m_format.MarkerCount();
  if (m_format.LabelAbove()) {
    const std::int32_t above = m_format.column + LabelWidth() - 2;
    if (right < above) {
      right = above;
    }
  }
  return SaturateTo<std::int16_t>(static_cast<std::int64_t>(right));
}

// Positions of 0 or less are filled in from the field; the limits below apply to the caller's own
// positions too. A field at column 30, row 5, width 8 gives column 41, row 4. At column 45 the
// result would be 56, so the pop-up goes to column 10 and one row down, to row 5.
void Kel_BOX0::PopupPosition(std::int16_t& column, std::int16_t& row) const {
  if (column <= 0) {
    column = static_cast<std::int16_t>(m_format.column + m_format.valueWidth + 3);
  }
  if (row <= 0) {
    row = static_cast<std::int16_t>(m_format.row - 1);
  }
  if (column > 50) {
    column = 10;
    ++row;
  }
  if (row > 18) {
    row = 3;
  }
}

std::int16_t Kel_BOX0::HitTest(std::int16_t column, std::int16_t row) {
  const std::int16_t type = DisplayType();
  if (type == kShowCaption) {
    return 0;
  }
  // Static texts in fonts 4 and 6 can be hit on four and two rows; other fields take one.
  std::int32_t rows = 1;
  if (type == kShowStatic && m_format.font == 4) {
    rows = 4;
  } else if (type == kShowStatic && m_format.font == 6) {
    rows = 2;
  }
  std::int32_t y = row;
  // Row 0 means that the caller does not ask about the row.
  if (y != 0) {
    y -= m_format.row;
    if (y < 0 || y >= rows) {
      return 0;
    }
  }
  if (column == 0) {
    return 0;
  }
  const std::int32_t x = static_cast<std::int32_t>(column) - m_format.column;
  if (x < 0) {
    const std::int32_t lw = m_format.labelWidth;
    const std::int32_t w = (lw >= 1 && lw <= 99 && y != 0) ? lw : 0;
    return x + w + 1 >= 0 ? KEY_HIT_LABEL : 0;
  }
  const std::int32_t d = x - m_format.valueWidth;
  if (d < 0) {
    return KEY_HIT_VALUE;
  }
  const std::int32_t markers = m_format.MarkerCount();
  // Markers lie between value and unit and take two columns each. With the value in columns 10 to
  // 15 and two markers, columns 16 and 17 hit the first, 18 and 19 the second, and the unit starts
  // at 20.
  if (d / 2 < markers) {
    return static_cast<std::int16_t>(KEY_MARKER_BASE +
                                     m_format.MarkerBit(static_cast<std::int16_t>(d / 2)));
  }
  if (d - 2 * markers < m_format.unitWidth) {
    return KEY_HIT_UNIT;
  }
  return 0;
}

// Besides reporting the hit, this changes the variable when the toggle marker of a check box or
// option is hit. The code is returned whether or not the change succeeded.
std::int16_t Kel_BOX0::HandleKey(std::int16_t column, std::int16_t row) {
  const std::int16_t code = HitTest(column, row);
  if (code != KEY_MARKER_BASE + kMarkerToggle) {
    return code;
  }
  const std::int16_t type = DisplayType();
  if (type == kShowBit) {
    std::int32_t value = 0;
    std::int32_t bit = 0;
    // bit starts as a copy of the word because GetFieldBits() overwrites its argument, while value
    // keeps the other bits for PutFieldBits(). Nothing is stored unless all three steps succeed.
    if (GetInt(value) && GetFieldBits(bit = value) && PutFieldBits(bit == 0 ? 1 : 0, value)) {
      SetInt(value);
    }
  } else if (type == kShowOption || type == kShowOptionMark || type == kShowOptionMarkAlt) {
    // An option ignores the text, so null is enough to choose it.
    ParseValue(nullptr);
  }
  return code;
}

// Hits on label and unit count as no hit for a form. The call still goes through HandleKey(), so a
// toggle takes effect here too.
std::int16_t Kel_BOX0::FormHit(std::int16_t column, std::int16_t row) {
  const std::int16_t code = HandleKey(column, row);
  return (code == KEY_HIT_LABEL || code == KEY_HIT_UNIT) ? 0 : code;
}

// Grows the rectangle to cover both. It has to start from a real rectangle: one filled with zeros
// would keep its left and top at 0.
void Kel_BOX0::ExtendRect(RECT* inout, const RECT& own) {
  if (inout == nullptr) {
    return;
  }
  if (own.left < inout->left) {
    inout->left = own.left;
  }
  if (own.top < inout->top) {
    inout->top = own.top;
  }
  if (own.right > inout->right) {
    inout->right = own.right;
  }
  if (own.bottom > inout->bottom) {
    inout->bottom = own.bottom;
  }
}

void Kel_BOX0::ExtendRect(RECT* inout) {
  RECT own{};
  // A virtual call, so the area of a field kind or extension with its own rectangle is the one
  // that counts.
  FullRect(&own);
  ExtendRect(inout, own);
}

bool Kel_BOX0::WriteLabelToLine(Kel_BLC* line) const {
  if (line == nullptr || m_format.label == nullptr) {
    return false;
  }
  const std::int16_t column =
      m_format.column > 0 ? static_cast<std::int16_t>(m_format.column - 1) : 0;
  if (LabelWidth() > 0) {
    // Starts at the field's own column, as WriteUnitToLine() and WriteTextAtValue() do. Label,
    // unit and value therefore belong on separate lines; on one line they would land on the same
    // cells.
    line->PutAtColumn(m_format.label, column, LabelWidth());
  }
  return true;
}

bool Kel_BOX0::WriteUnitToLine(Kel_BLC* line) const {
  if (line == nullptr || m_format.unit == nullptr) {
    return false;
  }
  const std::int16_t n = m_format.unitWidth < LabelWidth() ? m_format.unitWidth : LabelWidth();
  const std::int16_t column =
      m_format.column > 0 ? static_cast<std::int16_t>(m_format.column - 1) : 0;
  if (n > 0) {
    line->PutAtColumn(m_format.unit, column, n);
  }
  return true;
}

void Kel_BOX0::ValueRect(RECT* out) {
  if (out == nullptr) {
    return;
  }
  out->left = m_format.column;
  out->top = m_format.row;
  out->right = m_format.column + m_format.valueWidth;
  // Rows are inclusive, so a field of one row has the same top and bottom.
  out->bottom = m_format.row;
}

void Kel_BOX0::FullRect(RECT* out) {
  if (out == nullptr) {
    return;
  }
  const std::int32_t vw = m_format.valueWidth;
  std::int32_t right = m_format.column + vw + m_format.unitWidth;
  if (DisplayType() == kShowCaption) {
    // Captions take more columns than their width says: with column 5, value width 10 and no unit
    // or markers, a bound text reaches 15 + 40 = 55.
    right +=
        (m_dataType == kDataString || m_dataType == kDataCaption) ? 4 * vw : 3 * m_format.unitWidth;
  }
  right += 2 * m_format.MarkerCount();
  out->left = m_format.column - LabelWidth();
  out->top = m_format.row;
  out->right = right;
  out->bottom = m_format.row;
}

bool Kel_BOX0::CursorPos(std::int16_t& column, std::int16_t& row) {
  column = m_format.column;
  row = m_format.row;
  // A field without a place on the form, with column or row 0, has no cursor position, though both
  // outputs are still set.
  return column > 0 && row > 0;
}

// The caption is two characters, matching the two columns HitTest() gives a marker. Bit 1 gives "
// R", bits 7 to 9 give "F7" to "F9", and anything outside 0 to 9 gives "F0".
void Kel_BOX0::MarkerCaption(std::int16_t bit, Kel_BLC* out) {
  if (out == nullptr) {
    return;
  }
  static constexpr char kLetters[] = "?RASDNC";
  out->Clear();
  if (bit >= 0 && bit <= 6) {
    out->PutChar(' ');
    out->PutChar(kLetters[bit]);
  } else {
    out->PutChar('F');
    out->PutChar(static_cast<char>('0' + (bit >= 0 && bit <= 9 ? bit : 0)));
  }
}
