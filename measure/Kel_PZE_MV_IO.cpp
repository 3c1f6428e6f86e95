// A definition's record lines (type 2 the definition words, types 10-17 the used slots) and
// text lines (kind 5 and kind 6, and the older one-line kinds 0, 3 and 4).
#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "measure/Kel_LINES.h"
#include "measure/Kel_PZE_MV.h"
#include "model/Kel_Append.h"

namespace {

// Turns a definition row into record lines and text lines and reads both back.
// AppendDefinitionFields and ReadDefinitionFields share one field order, so the two written forms
// differ in their leading numbers and in their slot lines. A slot is written only while its mode
// is nonzero, on a line of its own that carries its position. Reading takes one line per call and
// fills the row's fields directly, so the definition line has to come before the slot lines.
constexpr std::int16_t kDefinitionLine = 2;
constexpr std::int16_t kFirstSlotLine = 10;
constexpr std::int16_t kDefinitionKind = 5;
constexpr std::int16_t kSlotKind = 6;
constexpr std::int16_t kOlderKind = 0;
constexpr std::int16_t kOlderKindAlt = 4;
constexpr std::int16_t kOlderMaskKind = 3;
// Written where the tag word stands.
constexpr std::int32_t kWrittenTag = 1011;

}  // namespace

void Kel_PZE_MV::AppendDefinitionFields(Kel_BLC* line) const {
  AppendNumbers(line, {mvNo, hw, sw, module.Number(), words[0], words[1], words[2]});
  line->PutChar(' ');
  // The row's own tag does not go out here, so a row read with a different tag is written with
  // this constant.
  line->AppendInt(kWrittenTag, 0, ' ');
  if (extra != nullptr) {
    AppendWhole(line, extra);
  }
}

void Kel_PZE_MV::ReadDefinitionFields(Kel_BLC* line) {
  mvNo = static_cast<std::uint16_t>(line->ReadInt());
  hw = static_cast<std::uint16_t>(line->ReadInt());
  sw = LowByte(line->ReadInt());
  module.SetNumber(line->ReadInt());
  for (std::int16_t& w : words) {
    w = static_cast<std::int16_t>(line->ReadInt());
  }
  tag = static_cast<std::uint16_t>(line->ReadInt());
  line->Skip(1);
  // The text object is made on the first read and reused after that. If the allocation fails, the
  // numbers already read stay and the text is dropped.
  if (extra == nullptr) {
    extra = new (std::nothrow) Kel_BLC_STR();
  }
  if (extra != nullptr) {
    extra->Clear();
    line->ReadRest(extra);
    LimitText(*extra, kExtraTextMax);
  }
}

// Expects the slot's position to be consumed already and i to be in range; both callers check it
// before the call. The order mode, index, number has to match the two writers.
void Kel_PZE_MV::ReadSlot(Kel_BLC* line, int i) {
  slots[i].mode = LowByte(line->ReadInt());
  slots[i].index = LowByte(line->ReadInt());
  slots[i].SetNumber(line->ReadInt());
}

bool Kel_PZE_MV::WriteRecords(Kel_BLC_PZ* stream) {
  const RowStart start = StartRecords(*this, stream);
  if (start != RowStart::Go) {
    // Skip counts as success with nothing written; any other result than Go is a failure.
    return start == RowStart::Skip;
  }
  Kel_BLC_STR& line = stream->Line();
  AppendNumbers(&line, {kClassId, kDefinitionLine});
  AppendDefinitionFields(&line);
  if (!stream->WriteLine()) {
    return false;
  }
  for (int i = 0; i < kSlots; ++i) {
    // Unused slots leave gaps in the line types, not shifted slots: slot 3 is written as type 13
    // and comes back as 13 - 10 = 3.
    if (slots[i].mode == 0) {
      continue;
    }
    if (!StartFamilyLine(line)) {
      return false;
    }
    AppendNumbers(&line,
                  {kClassId, kFirstSlotLine + i, slots[i].mode, slots[i].index, slots[i].Number()});
    AppendWholeText(&line, "  0 0 0 0 11.01 MW+MP");
    if (!stream->WriteLine()) {
      return false;
    }
  }
  return true;
}

std::int16_t Kel_PZE_MV::ReadExtraRecord(Kel_BLC_PZ* stream) {
  if (stream == nullptr) {
    return ST_NOT_MINE;
  }
  Kel_BLC* line = &stream->Line();
  const std::int16_t type = stream->Type();
  if (type == kDefinitionLine) {
    ReadDefinitionFields(line);
    return ST_OK;
  }
  if (type >= kFirstSlotLine && type < kFirstSlotLine + kSlots) {
    // Relies on the tag set by the definition line read earlier. Slot lines of a row with the
    // no-slots tag are dropped but still reported as handled.
    if (tag != kTagNoSlots) {
      ReadSlot(line, type - kFirstSlotLine);
    }
    return ST_OK;
  }
  return ST_NOT_MINE;
}

bool Kel_PZE_MV::WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                                bool strict) {
  Kel_BLC_STR line;
  const RowStart start = StartTextLines(*this, block, index, firstId, strict, line);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  // The written number is firstId plus the kind, while ReadTextLine gets the bare kind: with
  // firstId 100, definitions go out as 105 and slots as 106.
  AppendNumbers(&line, {firstId + kDefinitionKind, index});
  AppendDefinitionFields(&line);
  if (!block->AppendLine(&line)) {
    return false;
  }
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].mode == 0) {
      continue;
    }
    if (!StartFamilyLine(line)) {
      return false;
    }
    AppendNumbers(
        &line, {firstId + kSlotKind, index, i, slots[i].mode, slots[i].index, slots[i].Number()});
    AppendWholeText(&line, "  0 0 0 0 914c MW+MP");
    if (!block->AppendLine(&line)) {
      return false;
    }
  }
  return true;
}

void Kel_PZE_MV::ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                              Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  switch (kind) {
    case kDefinitionKind:
      ReadDefinitionFields(line);
      return;
    case kSlotKind: {
      const std::int32_t i = line->ReadInt();
      // A position outside the slot array drops the line and leaves the slots as they were.
      if (i >= 0 && i < kSlots) {
        ReadSlot(line, i);
      }
      return;
    }
    case kOlderKind:
    case kOlderKindAlt:
    case kOlderMaskKind:
      break;
    default:
      Kel_PZE::ReadTextLine(kind, index, format, line);
      return;
  }
  // The older kinds hold all slots on one line, column by column: first the numbers, then the
  // indexes, then the modes or the mask. Module, words and tag are not on it and keep their
  // values.
  mvNo = static_cast<std::uint16_t>(line->ReadInt());
  hw = static_cast<std::uint16_t>(line->ReadInt());
  sw = LowByte(line->ReadInt());
  for (Kel_ER_CALMV& slot : slots) {
    slot.SetNumber(line->ReadInt());
  }
  for (Kel_ER_CALMV& slot : slots) {
    slot.index = LowByte(line->ReadInt());
  }
  if (kind != kOlderMaskKind) {
    for (Kel_ER_CALMV& slot : slots) {
      slot.mode = LowByte(line->ReadInt());
    }
    return;
  }
  // The oldest form has one slot kind; a mask bit hides the slot from the value list.
  const std::int32_t mask = line->ReadInt();
  for (int i = 0; i < kSlots; ++i) {
    // Mode is rebuilt from the number: with mask 2 and numbers in slots 0 and 1, slot 0 gets mode
    // 1 and slot 1 gets 0x81.
    slots[i].mode = slots[i].Number() != 0 ? 1 : 0;
    if (((mask >> i) & 1) != 0) {
      slots[i].mode |= 0x80;
    }
  }
}
