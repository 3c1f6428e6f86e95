// Sort bins: fields, form binding, counting parts against the capacity, and the bin's
// record line (type 2) and text lines (kind 0 and the counts' kind 3).
#include "measure/Kel_PZE_DSO.h"

#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "measure/Kel_LINES.h"
#include "model/Kel_Append.h"
#include "base/Kel_DC.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"

namespace {

// Counts tested parts into sort bins and reports when a box has reached its capacity. AddParts
// raises three counts together, and IsFull compares just the fill count with the capacity. A bin
// is stored in two forms: the record line carries output, total count and capacity, while the text
// form adds a second line with the fill and running counts, so a part-filled box comes back from
// the text form alone. The two free functions at the end also serve the tolerance table's forms.
constexpr std::int16_t kBinLine = 2;
constexpr std::int16_t kBinKind = 0;
// The running and fill counts, so that a reloaded program continues the box's cycle.
constexpr std::int16_t kCountsKind = 3;
constexpr std::int16_t kOldFormat = 71;

}  // namespace

Kel_ER_DSO::~Kel_ER_DSO() = default;

Kel_PZE_DSO* Kel_ER_DSO::Row() const {
  return dynamic_cast<Kel_PZE_DSO*>(m_row);
}

Kel_PZE_DSO::Kel_PZE_DSO() = default;

Kel_PZE_DSO::~Kel_PZE_DSO() = default;

std::int16_t Kel_PZE_DSO::ClassId() const {
  return kClassId;
}

std::int16_t Kel_PZE_DSO::TableNumber() const {
  return kTable;
}

void Kel_PZE_DSO::InitNew() {
  Kel_PZE::InitNew();
  SetKind(1);
}

void Kel_PZE_DSO::Clear() {
  outputNumber = 0;
  capacity = 0;
  counter = 0;
  runningCount = 0;
  fillCount = 0;
  Kel_PZE::Clear();
}

bool Kel_PZE_DSO::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_DSO*>(other);
  // A source of another class still counts as success: the base part has been taken over, and the
  // bin's own fields keep their values.
  if (src == nullptr || src == this) {
    return true;
  }
  outputNumber = src->outputNumber;
  capacity = src->capacity;
  counter = src->counter;
  runningCount = src->runningCount;
  fillCount = src->fillCount;
  return true;
}

bool Kel_PZE_DSO::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  // An engaged optional means the common part has claimed the id, so its answer stands even when
  // it is false; an empty one leaves the id to the switch.
  if (const std::optional<bool> common = BindCommonBox(field, fieldId)) {
    return *common;
  }
  switch (fieldId) {
    case kFieldOutput:
      return field->BindShort(&outputNumber);
    case kFieldCapacity:
      return field->BindLong(&capacity);
    case kFieldCounter:
      return field->BindLong(&counter);
    case kFieldRunning:
      return field->BindLong(&runningCount);
    case kFieldFill:
      return field->BindLong(&fillCount);
    default:
      break;
  }
  return false;
}

namespace {

// The sum is formed in unsigned arithmetic because signed overflow is undefined. n is
// sign-extended first, so -1 lowers a count of 10 to 9.
std::int32_t Grown(std::int32_t v, std::int16_t n) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) +
                                   static_cast<std::uint32_t>(static_cast<std::int32_t>(n)));
}

}  // namespace

// The parts are counted before the comparison, so false means these parts are already in the box.
// With capacity 100 and fill count 98, n = 2 gives 100 and returns false. A capacity of 0 sets no
// bound and the result stays true.
bool Kel_PZE_DSO::AddParts(std::int16_t n) {
  counter = Grown(counter, n);
  runningCount = Grown(runningCount, n);
  fillCount = Grown(fillCount, n);
  return !IsFull();
}

bool Kel_PZE_DSO::WriteRecords(Kel_BLC_PZ* stream) {
  const RowStart start = StartRecords(*this, stream);
  if (start != RowStart::Go) {
    // A skipped row is a success with nothing written; any other start than Go is a failure.
    return start == RowStart::Skip;
  }
  Kel_BLC_STR& line = stream->Line();
  AppendNumbers(&line, {kClassId, kBinLine, outputNumber, counter, capacity});
  AppendWholeText(&line, " 0 0 11 DSO");
  return stream->WriteLine();
}

// The numbers come in the order WriteRecords puts them after class and type. This line has no fill
// or running count, so both keep what they held before.
std::int16_t Kel_PZE_DSO::ReadExtraRecord(Kel_BLC_PZ* stream) {
  if (stream == nullptr || stream->Type() != kBinLine) {
    return ST_NOT_MINE;
  }
  Kel_BLC_STR& line = stream->Line();
  outputNumber = static_cast<std::int16_t>(line.ReadInt());
  counter = line.ReadInt();
  capacity = line.ReadInt();
  return ST_OK;
}

bool Kel_PZE_DSO::WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                                 bool strict) {
  Kel_BLC_STR line;
  const RowStart start = StartTextLines(*this, block, index, firstId, strict, line);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  AppendNumbers(&line, {firstId + kBinKind, index, outputNumber, counter, capacity});
  AppendWholeText(&line, " C DSO");
  if (!block->AppendLine(&line)) {
    return false;
  }
  line.Clear();
  AppendNumbers(&line, {firstId + kCountsKind, index, fillCount, runningCount});
  AppendWholeText(&line, " C DSO");
  return block->AppendLine(&line);
}

void Kel_PZE_DSO::ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                               Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  if (kind == kBinKind) {
    const std::int32_t first = line->ReadInt();
    // Old lines carry the kind in the first position, where today's carry the output number, so an
    // old line leaves the output number untouched.
    if (format == kOldFormat) {
      SetKind(LowByte(first));
    } else {
      outputNumber = LowByte(first);
    }
    counter = line->ReadInt();
    capacity = line->ReadInt();
    return;
  }
  if (kind == kCountsKind) {
    fillCount = line->ReadInt();
    runningCount = line->ReadInt();
    return;
  }
  Kel_PZE::ReadTextLine(kind, index, format, line);
}

Kel_PZO_DSO::Kel_PZO_DSO() {
  m_firstId = kFirstId;
  m_lastId = kLastId;
}

Kel_PZO_DSO::~Kel_PZO_DSO() {
  Clear();
}

Kel_ELLI* Kel_PZO_DSO::NewElement() {
  auto* row = new (std::nothrow) Kel_PZE_DSO();
  if (row != nullptr) {
    row->Clear();
  }
  return row;
}

// A bin row holds no references to other tables, so there is nothing to resolve beyond the head
// row.
bool Kel_PZO_DSO::CheckRefs() {
  return EnsureZeroHead();
}

bool Kel_PZO_DSO::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

Kel_PZE_DSO* Kel_PZO_DSO::BinAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_DSO*>(RowAt(i));
}

// Zeroes the three counts and leaves output number and capacity, the bin's settings, as they are.
void Kel_PZO_DSO::ResetCounters() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_DSO* bin = BinAt(i)) {
      bin->counter = 0;
      bin->runningCount = 0;
      bin->fillCount = 0;
    }
  }
}

std::uint16_t EvaluationFieldKeyMask(std::int16_t fieldId, bool reference) {
  if (fieldId == 11) {
    return 8;
  }
  return reference ? 0 : 24;
}

std::uint16_t Kel_PZO_DSO::FieldKeyMask(std::int16_t fieldId) {
  return EvaluationFieldKeyMask(fieldId, false);
}

Kel_BOX0* EvaluationFormField(Kel_MSK* form, std::int16_t fieldId) {
  if (form == nullptr) {
    return nullptr;
  }
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    // A form can hold elements that are not boxes; the cast gives null for them and the search
    // goes on.
    auto* box = dynamic_cast<Kel_BOX0*>(form->At(i));
    if (box != nullptr && box->GetFieldId() == fieldId) {
      return box;
    }
  }
  return nullptr;
}
