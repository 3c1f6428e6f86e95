// Measured-value definitions: block evaluation (output pre-pass, the source kinds, the
// derived quantities, the row modes), output values to raw bytes, the value texts and the
// form binding; the quantity slot, the value block and the value record.
#include "measure/Kel_PZE_MV.h"

#include <cmath>
#include <new>

#include "base/Kel_Helpers.h"
#include "measure/Kel_LINES.h"
#include "model/Kel_Append.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_OLLI.h"

namespace {

// Stands in for a divisor that is zero or negative. The quotient mode takes it as it is, while
// Ratio scales it by the calibration's a[1].
constexpr double kFloor = 0.0005;
// Row modes, compared with the low five bits of sw. With any other value there, evaluation ends
// after the two slot passes.
constexpr int kModeRatio = 2;
constexpr int kModeQuotient = 3;
constexpr int kModeDifference = 4;
constexpr int kModeDecibel = 5;

// Words past the fourth are not in the measured block: they read 0.
double MeasuredWord(const std::uint8_t* block, int k) {
  // Slot fields a and b run from 0 to 7, but the 8-byte block holds just four words, so the upper
  // indices must be stopped here.
  if (k < 0 || k >= Kel_PZE_MV::kMeasuredBytes / 2) {
    return 0.0;
  }
  // Low byte first: bytes 0x34, 0x12 give 52 + 256 * 18 = 4660.
  return block[2 * k] + 256.0 * block[2 * k + 1];
}

// Has no range check of its own: the caller masks k to 0-3, which keeps the read within the first
// 8 output bytes.
double OutputWord(const std::uint8_t* block, int k) {
  return block[2 * k] + 256.0 * block[2 * k + 1];
}

// Halves away from zero into 0..65535; NaN gives 0.
std::uint16_t RawWord(double raw) {
  // Written as a negated comparison so that NaN, for which every ordered comparison is false,
  // leaves here too.
  if (!(raw > 0.0)) {
    return 0;
  }
  // Must come before the cast, since converting a double beyond the target's range is undefined.
  if (raw >= 65535.0) {
    return 65535;
  }
  return static_cast<std::uint16_t>(raw + 0.5);
}

}  // namespace

Kel_ER_CALMV::~Kel_ER_CALMV() = default;

void Kel_ER_CALMV::Clear() {
  Kel_ER_CAL::Clear();
  index = 0;
  mode = 0;
}

void Kel_ER_CALMV::CopyFrom(const Kel_ER* other) {
  Kel_ER_CAL::CopyFrom(other);
  // A source that is a plain calibration reference passes on its base part only; index and mode
  // then keep their values.
  if (const auto* src = dynamic_cast<const Kel_ER_CALMV*>(other)) {
    index = src->index;
    mode = src->mode;
  }
}

bool Kel_ER_CALMV::ToBox(Kel_BOX0* box) {
  if (box == nullptr) {
    return false;
  }
  switch (box->GetFieldId()) {
    case kFieldMode:
      return box->BindByte(&mode);
    case kFieldIndex:
      return box->BindByte(&index);
    default:
      return Kel_ER_CAL::ToBox(box);
  }
}

std::int32_t ChannelValueBlock::BindMask(Kel_OLLI* form) {
  if (form == nullptr) {
    return 0;
  }
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(form->At(i));
    // Entries that are not input fields are skipped, yet they still count in the returned number.
    if (box == nullptr) {
      continue;
    }
    const std::int16_t id = box->GetFieldId();
    if (id == kFieldStatus) {
      box->BindByte(&status);
    } else if (id >= kFieldReal0 && id < kFieldReal0 + 8) {
      box->BindDouble(&real[id - kFieldReal0]);
    } else if (id >= kFieldByte0 && id < kFieldByte0 + 8) {
      box->BindByte(&bytes[id - kFieldByte0]);
    }
  }
  return form->Count();
}

Kel_MWerg0::Kel_MWerg0() = default;

Kel_MWerg0::~Kel_MWerg0() = default;

bool Kel_MWerg0::CopyFrom(const Kel_MWerg0* other) {
  // Clearing first means that a null source leaves a zeroed record behind the false result.
  Clear();
  if (other == nullptr) {
    return false;
  }
  for (int i = 0; i < 8; ++i) {
    value[i] = other->value[i];
    bytes[i] = other->bytes[i];
  }
  return true;
}

bool Kel_MWerg0::FieldValue(Kel_BOX0* box, std::int16_t id) {
  if (box == nullptr) {
    return false;
  }
  if (id >= kFieldValue0 && id < kFieldValue0 + 8) {
    return box->BindDouble(&value[id - kFieldValue0]);
  }
  if (id >= kFieldByte0 && id < kFieldByte0 + 8) {
    return box->BindByte(&bytes[id - kFieldByte0]);
  }
  return false;
}

Kel_PZE_MV::Kel_PZE_MV() = default;

Kel_PZE_MV::~Kel_PZE_MV() {
  delete extra;
}

std::int16_t Kel_PZE_MV::ClassId() const {
  return kClassId;
}

void Kel_PZE_MV::Clear() {
  mvNo = 0;
  hw = 0;
  sw = 0;
  for (Kel_ER_CALMV& slot : slots) {
    slot.Clear();
  }
  Kel_PZE::Clear();
  delete extra;
  extra = nullptr;
}

bool Kel_PZE_MV::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_MV*>(other);
  // A source of another row type has already passed on its common part, which counts as success.
  // Copying a row onto itself stops here as well.
  if (src == nullptr || src == this) {
    return true;
  }
  mvNo = src->mvNo;
  hw = src->hw;
  sw = src->sw;
  for (int i = 0; i < kSlots; ++i) {
    slots[i].CopyFrom(&src->slots[i]);
  }
  module.CopyFrom(&src->module);
  // The words travel with the row: a table read through its probe row keeps them.
  for (int i = 0; i < 3; ++i) {
    words[i] = src->words[i];
  }
  tag = src->tag;
  // Each row owns its extra text and deletes it, so the pointer itself is never shared: the text
  // is assigned into this row's own object, created on demand. If that allocation fails, extra
  // stays null and the copy still returns true.
  if (src->extra == nullptr) {
    delete extra;
    extra = nullptr;
  } else {
    if (extra == nullptr) {
      extra = new (std::nothrow) Kel_BLC_STR();
    }
    if (extra != nullptr) {
      extra->Assign(src->extra);
    }
  }
  return true;
}

bool Kel_PZE_MV::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  // The common fields get the first say; an empty optional means the id is not one of theirs and
  // the row's own ids are tried.
  if (const std::optional<bool> common = BindCommonBox(field, fieldId)) {
    return *common;
  }
  switch (fieldId) {
    case kFieldMvNo:
      return field->BindUShort(&mvNo);
    case kFieldHw:
      return field->BindUShort(&hw);
    case kFieldSw:
      return field->BindUShort(&sw);
    case kFieldExtra:
      return field->BindOrMakeString(&extra, true);
    case kFieldModule:
      return module.ToBox(field);
    default:
      break;
  }
  // Three runs of eight ids, one per slot: 40-47 index bytes, 50-57 mode bytes, 60-67
  // calibrations. Id 53 is thus the mode of slot 3.
  if (fieldId >= kFieldIndex0 && fieldId < kFieldIndex0 + kSlots) {
    return field->BindByte(&slots[fieldId - kFieldIndex0].index);
  }
  if (fieldId >= kFieldMode0 && fieldId < kFieldMode0 + kSlots) {
    return field->BindByte(&slots[fieldId - kFieldMode0].mode);
  }
  if (fieldId >= kFieldCal0 && fieldId < kFieldCal0 + kSlots) {
    // The qualified call goes straight to the base binding, past the slot's own override, which
    // picks out ids 1 and 2 for mode and index.
    return slots[fieldId - kFieldCal0].Kel_ER_CAL::ToBox(field);
  }
  return false;
}

void Kel_PZE_MV::EvaluateBlock(const std::uint8_t* measured, const std::uint8_t* output,
                               Kel_MWerg0* record) const {
  // One local block is both filled from the output bytes and read by the evaluation. Without an
  // output block its status stays 0, and slots of kind 3 fall back to their calibration's a[5].
  ChannelValueBlock values;
  if (output != nullptr) {
    values.status = 1;
  }
  Compute(measured, output, &values, &values, record);
}

void Kel_PZE_MV::ComputeValues(const std::uint8_t* measured, const ChannelValueBlock* values,
                               Kel_MWerg0* record) const {
  // Passing no output block keeps the caller's values untouched; they are only read.
  Compute(measured, nullptr, values, nullptr, record);
}

void Kel_PZE_MV::TakeOutputBlock(const std::uint8_t* output, ChannelValueBlock* values) const {
  if (output == nullptr || values == nullptr) {
    return;
  }
  values->status = 1;
  for (const Kel_ER_CALMV& slot : slots) {
    TakeOutput(slot, output, values);
  }
}

void Kel_PZE_MV::TakeOutput(const Kel_ER_CALMV& slot, const std::uint8_t* output,
                            ChannelValueBlock* values) {
  if (slot.Source() == 3) {
    if (const Kel_PZE_CAL* cal = slot.Row()) {
      // With index 10 (a = 2, b = 1), output bytes 2 and 3 form the word whose converted value
      // goes to real[2]. Without a calibration the real keeps what it had.
      values->real[slot.A() & 3] = cal->Convert(OutputWord(output, slot.B() & 3));
    }
  } else if (slot.Source() == 4) {
    values->bytes[slot.A()] = output[slot.B()];
  }
}

double Kel_PZE_MV::Ratio(const Kel_ER_CALMV& slot, const double* value) const {
  const Kel_PZE_CAL* cal = slot.Row();
  double d = value[slot.A()];
  // Keeps the quotient finite and positive in scale: with a[1] = 2, a divisor of 0 becomes 0.001,
  // so b = 3 yields 3000 before conversion.
  if (d <= 0 && cal != nullptr && cal->a[1] != 0.0) {
    d = std::fabs(kFloor * cal->a[1]);
  }
  // The divisor can still be 0 when there is no calibration or its a[1] is 0; the division is then
  // skipped and 0 is passed on.
  if (d != 0.0) {
    d = value[slot.B()] / d;
  }
  return cal != nullptr ? cal->Convert(d) : d;
}

void Kel_PZE_MV::Compute(const std::uint8_t* measured, const std::uint8_t* output,
                         const ChannelValueBlock* values, ChannelValueBlock* taken,
                         Kel_MWerg0* record) const {
  if (measured == nullptr || record == nullptr) {
    return;
  }
  // The qualified call zeroes just the eight values and bytes, even if the record's class
  // overrides Clear. Slots that compute nothing below therefore read 0.
  record->Kel_MWerg0::Clear();
  double* value = record->value;
  std::uint8_t* bytes = record->bytes;
  // The passes walk the used slots only; a slot of mode 0 does nothing in any of them. The
  // output block is taken on the same walk: the first pass reads it only after it.
  int used[kSlots];
  int count = 0;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].mode != 0) {
      used[count++] = i;
      const int source = slots[i].Source();
      if ((source == 3 || source == 4) && output != nullptr && taken != nullptr) {
        TakeOutput(slots[i], output, taken);
      }
    }
  }
  // Only slots of kind 2, and of kind 1 with operation 4, act in the second pass; it walks
  // them in slot order.
  int derived[kSlots];
  int derivedCount = 0;
  for (int k = 0; k < count; ++k) {
    const int i = used[k];
    const Kel_ER_CALMV& slot = slots[i];
    const Kel_PZE_CAL* cal = slot.Row();
    switch (slot.Source()) {
      case 1:
        if (cal != nullptr) {
          value[i] = cal->Convert(MeasuredWord(measured, slot.A()));
        }
        // Subtracting slot b has to wait for the second pass, because b may be a later slot whose
        // value is not there yet.
        if (slot.Op() == 4) {
          derived[derivedCount++] = i;
        }
        break;
      case 2:
        derived[derivedCount++] = i;
        break;
      case 3:
        if (values != nullptr) {
          // Any nonzero status, presets included, takes the real from the block; status 0 uses the
          // calibration's a[5].
          if (values->status != 0) {
            value[i] = values->real[slot.A() & 3];
          } else if (cal != nullptr) {
            value[i] = cal->a[5];
          }
        }
        break;
      case 4:
        if (values == nullptr) {
          break;
        }
        if (cal != nullptr) {
          value[i] = cal->Convert(values->bytes[slot.A()]);
        }
        // The value comes from the block's byte, but the byte of the record comes from hw, just as
        // for kind 5. A null block has already left the switch, so both stay 0.
        [[fallthrough]];
      case 5:
        bytes[i] = cal != nullptr ? LowByte(cal->DecodeByte(hw)) : LowByte(hw);
        break;
      case 6:
        // Kind 6 delivers a byte only; its value stays 0, which is why the text methods look at
        // bytes for this kind.
        bytes[i] = measured[slot.A()];
        if (cal != nullptr) {
          bytes[i] = LowByte(cal->DecodeByte(measured[slot.A()]));
        }
        break;
      default:
        break;
    }
  }
  // Results are written in place, so slot order matters: a slot sees the finished results of lower
  // slots, but a higher slot of kind 2 still reads 0.
  for (int k = 0; k < derivedCount; ++k) {
    const int i = derived[k];
    const Kel_ER_CALMV& slot = slots[i];
    const Kel_PZE_CAL* cal = slot.Row();
    if (slot.Source() == 1) {
      // The slot's own converted reading less slot b: 7.5 with b at 2.5 becomes 5.0. No second
      // conversion follows.
      value[i] -= value[slot.B()];
      continue;
    }
    switch (slot.Op()) {
      case 2:
        value[i] = Ratio(slot, value);
        break;
      case 4: {
        const double d = value[slot.B()] - value[slot.A()];
        value[i] = cal != nullptr ? cal->Convert(d) : d;
        break;
      }
      case 5:
        value[i] = Decibel(value[slot.B()], value[slot.A()]);
        break;
      // These operations read a measured word just as kind 1 does, only later: lower derived slots
      // still see 0 here.
      case 1:
      case 6:
      case 7:
        if (cal != nullptr) {
          value[i] = cal->Convert(MeasuredWord(measured, slot.A()));
        }
        break;
      default:
        break;
    }
  }
  const int rowMode = sw & 31;
  if (rowMode == kModeQuotient) {
    const Kel_PZE_CAL* c0 = slots[0].Row();
    const Kel_PZE_CAL* c1 = slots[1].Row();
    const Kel_PZE_CAL* c2 = slots[2].Row();
    // This mode has fixed places: slots 4-7 are inputs, and slots 0-2 are overwritten whatever
    // their own modes produced. Without calibrations, inputs 1, 3, 2, 8 give value[2] = 6,
    // value[1] = 2 and value[0] = 3.
    value[2] = value[7] - value[6];
    if (value[2] < 0) {
      value[2] = 0;
    }
    if (c2 != nullptr) {
      value[2] = c2->ConvertOwn(value[2]);
    }
    double d = value[5] - value[4];
    if (d <= 0) {
      d = kFloor;
    }
    if (c1 != nullptr) {
      d = c1->ConvertOwn(d);
    }
    // Checked again because the conversion may itself return zero or less, and d is the divisor
    // below.
    if (d <= 0) {
      d = kFloor;
    }
    value[1] = d;
    value[0] = value[2] / d;
    if (c0 != nullptr) {
      value[0] = c0->ConvertOwn(value[0]);
    }
    return;
  }
  if (rowMode != kModeRatio && rowMode != kModeDifference && rowMode != kModeDecibel) {
    return;
  }
  for (int k = 0; k < count; ++k) {
    const int i = used[k];
    const Kel_ER_CALMV& slot = slots[i];
    // Index 136 is class 2 with b = 1 and a = 0. Such a slot gets a new value here that replaces
    // the one from the passes above; other classes keep theirs.
    if (slot.Class() != 2) {
      continue;
    }
    if (rowMode == kModeRatio) {
      if (slot.Row() != nullptr) {
        value[i] = Ratio(slot, value);
      }
    } else if (rowMode == kModeDifference) {
      // Unlike operation 4 of the second pass, this difference is not converted by the
      // calibration.
      value[i] = value[slot.B()] - value[slot.A()];
    } else {
      value[i] = Decibel(value[slot.B()], value[slot.A()]);
    }
  }
}

void Kel_PZE_MV::ValuesToRaw(std::uint8_t* output, const ChannelValueBlock* values) const {
  if (output == nullptr || values == nullptr) {
    return;
  }
  // The reverse of TakeOutput: a and b keep their roles, so b is the place in the output. Bytes
  // that no slot names are left as the caller set them.
  for (const Kel_ER_CALMV& slot : slots) {
    switch (slot.Source()) {
      case 4:
        output[slot.B()] = values->bytes[slot.A()];
        break;
      case 5:
        output[slot.B()] = LowByte(hw);
        break;
      case 3:
        if (const Kel_PZE_CAL* cal = slot.Row()) {
          // Status 2 or 3 sends the calibration's a[5] instead of the block's real; other statuses
          // send the real.
          const bool preset = values->status == 2 || values->status == 3;
          const double x = preset ? cal->a[5] : values->real[slot.A() & 3];
          const std::uint16_t raw = RawWord(cal->Inverse(x));
          const int w = slot.B() & 3;
          output[2 * w] = LowByte(raw);
          output[2 * w + 1] = LowByte(raw >> 8);
        }
        break;
      default:
        break;
    }
  }
  // Runs last, so with bit 0x80 clear these two bytes win over whatever a slot put into word 0.
  // Only low bytes fit: an mvNo of 300 is sent as 44.
  if ((m_kind & 0x80) == 0) {
    output[0] = LowByte(mvNo);
    output[1] = LowByte(hw);
  }
}

// Positions count from 1. Returns the calibration's format width, or 0 when nothing was appended.
std::int16_t Kel_PZE_MV::FormatValueAt(std::int16_t position, const Kel_MWerg0* record,
                                       Kel_BLC* text, char end) const {
  if (text == nullptr || record == nullptr || position < 1 || position > kSlots) {
    return 0;
  }
  const int i = position - 1;
  Kel_PZE_CAL* cal = SlotCal(i);
  if (slots[i].mode == 0 || cal == nullptr) {
    return 0;
  }
  if (slots[i].Source() == 6) {
    text->AppendInt(record->bytes[i], 1, static_cast<unsigned char>(end));
  } else {
    cal->FormatValue(record->value[i], text, end);
  }
  return cal->format.width;
}

bool Kel_PZE_MV::FormatNamedValueAt(std::int16_t position, const Kel_MWerg0* record,
                                    Kel_BLC* text) const {
  if (text == nullptr || record == nullptr || position < 1 || position > kSlots) {
    return false;
  }
  const int i = position - 1;
  Kel_PZE_CAL* cal = SlotCal(i);
  if (slots[i].mode == 0 || cal == nullptr) {
    return false;
  }
  const double v = slots[i].Source() == 6 ? record->bytes[i] : record->value[i];
  return cal->FormatNameValue(v, text, ' ');
}

bool Kel_PZE_MV::FormatValues(const Kel_MWerg0* record, Kel_BLC* text) const {
  if (text == nullptr) {
    return false;
  }
  AppendName(text);
  AppendWholeText(text, ": ");
  for (int i = 0; i < kSlots; ++i) {
    Kel_PZE_CAL* cal = SlotCal(i);
    if (slots[i].mode == 0 || slots[i].Hidden() || cal == nullptr) {
      continue;
    }
    double v = 0.0;
    if (slots[i].Source() == 6) {
      v = record != nullptr ? record->bytes[i] : cal->DecodeByte(128);
    } else {
      v = record != nullptr ? record->value[i] : cal->UpperRange();
    }
    cal->FormatNameValue(v, text, ' ');
  }
  return true;
}

bool Kel_PZE_MV::FormatOutputValue(int word, double v, Kel_BLC* text, char end) const {
  bool result = false;
  for (const Kel_ER_CALMV& slot : slots) {
    Kel_PZE_CAL* cal = slot.Row();
    if (slot.mode != 0 && slot.Source() == 3 && (slot.A() & 3) == word && cal != nullptr) {
      // Several slots may share an output word; each appends its text, and the result is that of
      // the last one.
      result = cal->FormatNameValue(v, text, end);
    }
  }
  return result;
}

bool Kel_PZE_MV::FormatWords(Kel_BLC* text) const {
  if (text == nullptr) {
    return false;
  }
  const char* labels[] = {"  MVno:", "   HW:", "   SW:"};
  const std::uint16_t values[] = {mvNo, hw, sw};
  for (int i = 0; i < 3; ++i) {
    AppendWholeText(text, labels[i]);
    text->AppendInt(values[i], 4, ' ');
  }
  return true;
}

bool Kel_PZE_MV::FormatSlotLine(Kel_BLC* text, int i) const {
  if (text == nullptr || i < 0 || i >= kSlots || slots[i].mode == 0) {
    return false;
  }
  text->AppendInt(i, 2, ':');
  text->AppendInt(slots[i].mode, 5, ' ');
  text->AppendInt(slots[i].index, 4, ' ');
  text->AppendInt(slots[i].Number(), 6, ' ');
  // An unbound calibration still shows its number above; just the name is left off.
  if (const Kel_PZE_CAL* cal = slots[i].Row()) {
    AppendWholeText(text, ": ");
    cal->AppendName(text);
  }
  return true;
}
