// Field format record: defaults, copying, the display-type rule, markers and the text form.
#include "model/Kel_MASKE.h"

#include <initializer_list>
#include <new>

#include "base/Kel_BLC.h"
#include "model/Kel_Append.h"
#include "base/Kel_Saturate.h"

namespace {

// Creates the text when absent; false when memory is exhausted.
bool EnsureText(Kel_BLC_STR*& text) {
  if (text == nullptr) {
    text = new (std::nothrow) Kel_BLC_STR();
  }
  return text != nullptr;
}

// Null stands for an absent source as well as for exhausted memory; CopyFrom takes both as a
// record without that text.
Kel_BLC_STR* CopyText(const Kel_BLC_STR* text) {
  if (text == nullptr) {
    return nullptr;
  }
  auto* copy = new (std::nothrow) Kel_BLC_STR();
  if (copy != nullptr) {
    copy->Assign(text);
  }
  return copy;
}

void WriteInt(Kel_BLC* b, std::int32_t v) {
  b->AppendInt(v, 0, ' ');
}
void WriteUInt(Kel_BLC* b, std::uint32_t v) {
  b->AppendUInt(v, 0, ' ', ' ');
}
void WriteReal(Kel_BLC* b, double v) {
  b->AppendGeneral(v, 8, ' ');
}
void WriteSeparator(Kel_BLC* b, char c) {
  b->PutChar(c);
}

}  // namespace

Kel_MASKE::Kel_MASKE() = default;

Kel_MASKE::~Kel_MASKE() {
  ReleaseTexts();
}

// Setting the pointers to null lets Reset and the destructor both call this without a double
// delete.
void Kel_MASKE::ReleaseTexts() {
  delete label;
  delete unit;
  label = nullptr;
  unit = nullptr;
}

void Kel_MASKE::Reset() {
  ReleaseTexts();
  typeWord = access = fieldId = column = row = 0;
  labelWidth = valueWidth = unitWidth = decimals = 0;
  min = max = 0.0;
  markerBits = graphicKind = 0;
  numberFormat = classId = subElement = 0;
  background = kDefaultBackground;
  textColor = kDefaultText;
  font = kDefaultFont;
}

bool Kel_MASKE::CopyFrom(const Kel_MASKE* other) {
  // Has to come before Reset, which would delete the very texts about to be copied.
  if (other == this) {
    return true;
  }
  // A null source therefore leaves the record at its defaults, not at its former values.
  Reset();
  if (other == nullptr) {
    return false;
  }
  typeWord = other->typeWord;
  access = other->access;
  fieldId = other->fieldId;
  column = other->column;
  row = other->row;
  labelWidth = other->labelWidth;
  valueWidth = other->valueWidth;
  unitWidth = other->unitWidth;
  label = CopyText(other->label);
  unit = CopyText(other->unit);
  decimals = other->decimals;
  min = other->min;
  max = other->max;
  markerBits = other->markerBits;
  graphicKind = other->graphicKind;
  numberFormat = other->numberFormat;
  classId = other->classId;
  subElement = other->subElement;
  background = other->background;
  textColor = other->textColor;
  font = other->font;
  return true;
}

// Masking comes first, so flag bits do not disturb the choice: 0x4B & 0x3F is 11, which reads as
// 15.
std::int16_t Kel_MASKE::DisplayType() const {
  const std::int16_t t = static_cast<std::int16_t>(typeWord & 0x3F);
  switch (t) {
    case 11:
    case 12:
    case 13:
    case 14:
    case 18:
    case 19:
      return 15;
    default:
      return t;
  }
}

// The order of the numbers is the format, since ReadText takes them in the same sequence without
// names. A field added or moved here must be added or moved there too.
void Kel_MASKE::WriteText(Kel_BLC* b) const {
  if (b == nullptr) {
    return;
  }
  WriteInt(b, typeWord);
  WriteInt(b, fieldId);
  WriteInt(b, column);
  WriteInt(b, row);
  WriteInt(b, labelWidth);
  WriteInt(b, valueWidth);
  WriteSeparator(b, '/');
  WriteInt(b, unitWidth);
  WriteInt(b, access);
  WriteSeparator(b, '/');
  WriteInt(b, background);
  WriteInt(b, textColor);
  WriteInt(b, font);
  WriteSeparator(b, '/');
  WriteInt(b, decimals);
  WriteReal(b, min);
  WriteReal(b, max);
  WriteSeparator(b, '/');
  WriteInt(b, classId);
  WriteInt(b, subElement);
  WriteUInt(b, graphicKind);
  WriteUInt(b, markerBits);
  WriteInt(b, numberFormat);
  // This first ';' ends the numbers; ReadText searches for it to find where the label starts.
  WriteSeparator(b, ';');
  if (label != nullptr) {
    AppendWhole(b, label);
  }
  WriteSeparator(b, ';');
  if (unit != nullptr) {
    AppendWhole(b, unit);
  }
  WriteSeparator(b, ';');
}

// Expects the position on the label's first character and leaves it at the ';' after the unit.
// Both strings exist afterwards, even for empty texts.
bool Kel_MASKE::ReadTexts(Kel_BLC* b) {
  if (b == nullptr) {
    return false;
  }
  if (!EnsureText(label) || !EnsureText(unit)) {
    return false;
  }
  b->ReadUntil(label, ';');
  b->Skip(1);
  b->ReadUntil(unit, ';');
  return true;
}

bool Kel_MASKE::ReadText(Kel_BLC* b) {
  if (b == nullptr) {
    return false;
  }
  const std::int32_t start = b->Pos();
  // Without a ';' the line carries no texts and every number comes from it.
  if (b->FindChar(';')) {
    // The texts are read before the block is cut, because the cut removes them. It keeps digits in
    // a label such as "Size 20" from being taken for numbers when the line has too few.
    const std::int32_t cut = b->Pos() + 1;
    b->Skip(1);
    ReadTexts(b);
    b->SetLen(cut);
  }
  b->SetPos(start);

  std::int16_t* const before[] = {&typeWord,   &fieldId,    &column,    &row,
                                  &labelWidth, &valueWidth, &unitWidth, &access,
                                  &background, &textColor,  &font,      &decimals};
  std::int32_t v = 0;
  // A number that cannot be read stops the loop with the earlier fields already overwritten, so
  // after false the record is partly filled. Values beyond 16 bits are clamped: 40000 becomes
  // 32767.
  for (std::int16_t* field : before) {
    if (!b->TryReadInt(v)) {
      return false;
    }
    *field = SaturateTo<std::int16_t>(static_cast<std::int64_t>(v));
  }
  // The two reals come without a success flag; the next check on the line is the integer after
  // them.
  min = FiniteOrZero(b->ReadReal());
  max = FiniteOrZero(b->ReadReal());
  if (!b->TryReadInt(v)) {
    return false;
  }
  classId = SaturateTo<std::int16_t>(static_cast<std::int64_t>(v));
  if (!b->TryReadInt(v)) {
    return false;
  }
  subElement = SaturateTo<std::int16_t>(static_cast<std::int64_t>(v));
  if (!b->TryReadInt(v)) {
    return false;
  }
  // The unsigned target clamps at both ends: -5 becomes 0 and 70000 becomes 65535.
  graphicKind = SaturateTo<std::uint16_t>(static_cast<std::int64_t>(v));
  if (!b->TryReadInt(v)) {
    return false;
  }
  markerBits = SaturateTo<std::uint16_t>(static_cast<std::int64_t>(v));
  if (!b->TryReadInt(v)) {
    return false;
  }
  numberFormat = SaturateTo<std::int16_t>(static_cast<std::int64_t>(v));
  return true;
}

// Splits the old type word: 0xC3 gives access 3 and type 3. Access must be taken before the mask
// drops its bits. A second run on the same record would find them gone and set access to 0.
void Kel_MASKE::Upgrade() {
  access = static_cast<std::int16_t>((typeWord & 0xC0) >> 6);
  typeWord = static_cast<std::int16_t>(typeWord & 0x3F);
  switch (DisplayType()) {
    case 3:
    case 27:
    case 28:
    case 31:
    case 32:
    case 35:
      // In these display types the old layout kept the look in the number fields: decimals 7, min
      // 36 and max 0 become font 7, background 36 and text colour 0.
      font = decimals;
      background = SaturateTo<std::int16_t>(min);
      textColor = SaturateTo<std::int16_t>(max);
      break;
    default:
      break;
  }
}

void Kel_MASKE::TakeFormatKindFromDecimals() {
  // Decimals itself is left unchanged: 0x82 sets kind 1 and stays 130.
  switch (decimals & 0xC0) {
    case 0x40:
    case 0xC0:
      numberFormat = 2;
      break;
    case 0x80:
      numberFormat = 1;
      break;
    default:
      break;
  }
}

bool Kel_MASKE::TextsFitLine() const {
  for (const Kel_BLC_STR* text : {label, unit}) {
    // An absent text passes the check.
    const unsigned char* p = text != nullptr ? text->Data() : nullptr;
    for (std::int32_t i = 0; p != nullptr && i < text->Length(); ++i) {
      if (p[i] == ';' || p[i] < 0x14) {
        return false;
      }
    }
  }
  return true;
}

bool Kel_MASKE::OrderRange() {
  // Two zeros mean that no range is set, which is reported as false. Otherwise 5 to 2 is turned
  // into 2 to 5 and the result is true.
  if (min == 0.0 && max == 0.0) {
    return false;
  }
  if (min > max) {
    const double t = min;
    min = max;
    max = t;
  }
  return true;
}

void Kel_MASKE::PresetText() {
  Reset();
  typeWord = 1;
  column = 28;
  row = 2;
  labelWidth = 25;
  valueWidth = 35;
}

std::int16_t Kel_MASKE::MarkerCount() const {
  std::int16_t n = 0;
  // Bits above the low eight are not counted: 0x105 has three bits set but gives 2.
  for (int bit = 0; bit < 8; ++bit) {
    if ((markerBits >> bit) & 1) {
      ++n;
    }
  }
  return n;
}

std::int16_t Kel_MASKE::MarkerBit(std::int16_t position) const {
  std::int16_t seen = 0;
  // Position counts the set bits from 0: for binary 1010, position 0 gives bit 1 and position 1
  // gives bit 3. The second loop condition stops once no higher bit can be set. A position past
  // the last marker gives 0, which is also the answer for bit 0, so compare with MarkerCount
  // first.
  for (int bit = 0; bit < 8 && (1u << bit) <= markerBits; ++bit) {
    if (((markerBits >> bit) & 1) == 0) {
      continue;
    }
    if (seen == position) {
      return static_cast<std::int16_t>(bit);
    }
    ++seen;
  }
  return 0;
}
