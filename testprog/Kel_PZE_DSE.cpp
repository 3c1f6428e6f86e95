// Test steps: fields and form binding, the record line (type 2) and text lines (kinds 0 and
// the older 4), reference checking, the editor's kind tables and duplication.
#include "testprog/Kel_PZE_DSE.h"

#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "measure/Kel_LINES.h"
#include "model/Kel_Append.h"
#include "model/Kel_BOX0.h"
#include "testprog/Kel_BIND.h"

namespace {

// The record stream and the text form number their lines separately: a step is line type 2 in the
// first and kind 0 in the second. Kind 4 lines are only read here; they carry the step kind ahead
// of the references.
constexpr std::int16_t kStepLine = 2;
constexpr std::int16_t kStepKind = 0;
constexpr std::int16_t kOlderKind = 4;

// The row of that number duplicated in its table: inserted after it, numbered highest + 1,
// selected and marked with "X"; null when there is no such row or no room.
template <class Row>
Row* DuplicateNumber(Kel_PZO* table, std::int32_t number) {
  // The order matters: DuplicateWithMark works on the selected row, so SelectNumber has to succeed
  // first. The table's selection ends up on the copy, not where it was before.
  if (table == nullptr || !table->SelectNumber(number) || !table->DuplicateWithMark()) {
    return nullptr;
  }
  return dynamic_cast<Row*>(table->Selected());
}

// The copies made so far of rows that several references share: each is copied once, so the
// copies share as the originals did.
template <class Row, int N>
struct CopyMap {
  // N must be at least the number of references walked. Once N pairs are stored, further copies
  // are still made but not remembered, so a later reference to the same row would get a second
  // copy.
  Row* from[N] = {};
  Row* to[N] = {};
  int n = 0;

  // If channels 1 and 3 both name row 12, the first call duplicates it and stores the pair, and
  // the second returns that same copy. A failed copy is not stored, so the next reference to the
  // row tries again. The source must not be null.
  Row* Copy(Kel_PZO* table, Row* source) {
    for (int i = 0; i < n; ++i) {
      if (from[i] == source) {
        return to[i];
      }
    }
    Row* copy = DuplicateNumber<Row>(table, source->GetNumber());
    if (copy != nullptr && n < N) {
      from[n] = source;
      to[n] = copy;
      ++n;
    }
    return copy;
  }
};

}  // namespace

Kel_ER_DSE::~Kel_ER_DSE() = default;

Kel_PZE_DSE* Kel_ER_DSE::Row() const {
  return dynamic_cast<Kel_PZE_DSE*>(m_row);
}

Kel_PZE_DSE::Kel_PZE_DSE() = default;

Kel_PZE_DSE::~Kel_PZE_DSE() = default;

std::int16_t Kel_PZE_DSE::ClassId() const {
  return kClassId;
}

std::int16_t Kel_PZE_DSE::AltClassId() const {
  return kAltClassId;
}

std::int16_t Kel_PZE_DSE::TableNumber() const {
  return kTable;
}

void Kel_PZE_DSE::InitNew() {
  // The base goes first so that the kind and usage set below are the values that remain.
  Kel_PZE::InitNew();
  SetKind(kMeasure);
  SetUsage(1);
}

void Kel_PZE_DSE::Clear() {
  option = 0;
  position.Clear();
  procedure.Clear();
  for (Kel_ER_DPA& d : dpa) {
    d.Clear();
  }
  Kel_PZE::Clear();
}

bool Kel_PZE_DSE::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_DSE*>(other);
  // A row of another class has given its base fields by now, and that counts as success. Copying a
  // step onto itself also ends here.
  if (src == nullptr || src == this) {
    return true;
  }
  option = src->option;
  position.CopyFrom(&src->position);
  procedure.CopyFrom(&src->procedure);
  for (int i = 0; i < 4; ++i) {
    dpa[i].CopyFrom(&src->dpa[i]);
  }
  return true;
}

void Kel_PZE_DSE::Renumber(std::int32_t offset, std::int32_t mask) {
  Kel_PZE::Renumber(offset, mask);
  for (Kel_ER_DPA& d : dpa) {
    // Each reference is renumbered under the table it points into, not under the step table, so
    // that it keeps matching the number of its target row.
    d.RenumberIn(offset, mask, Kel_PZE_DPA::kTable);
  }
  position.RenumberIn(offset, mask, Kel_PZE_DPO::kTable);
  procedure.RenumberIn(offset, mask, Kel_PZE_DPR::kTable);
}

bool Kel_PZE_DSE::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  if (!AcceptsClassId(field->Format().classId)) {
    // A box made for another class is offered to the linked rows, the procedure before the
    // position.
    return BindToFirst(field, fieldId, {procedure.Row(), position.Row()});
  }
  if (fieldId < 1) {
    fieldId = field->GetFieldId();
  }
  if (fieldId < 20) {
    return Kel_PZE::BindBox(field, fieldId);
  }
  switch (fieldId) {
    case kFieldOption:
      return field->BindByte(&option);
    case kFieldPosition:
      return position.ToBox(field);
    case kFieldProcedure:
      return procedure.ToBox(field);
    default:
      break;
  }
  if (fieldId >= kFieldDpa0 && fieldId < kFieldDpa0 + 4) {
    return dpa[fieldId - kFieldDpa0].ToBox(field);
  }
  // Ids from 1000 address fields of linked rows: the last two digits are the field there, and for
  // DPA rows the hundreds pick the row. 1022 is field 22 of the position; 3130 is field 30 of
  // dpa[1], as (3130 - 3000) / 100 is 1.
  const std::int16_t inner = LowShort(fieldId % 100);
  if (fieldId >= 1000 && fieldId < 2000) {
    return BindToFirst(field, inner, {position.Row()});
  }
  if (fieldId >= 2000 && fieldId < 3000) {
    return BindToFirst(field, inner, {procedure.Row()});
  }
  if (fieldId >= 3000 && fieldId < 3400) {
    return BindToFirst(field, inner, {dpa[(fieldId - 3000) / 100].Row()});
  }
  return false;
}

void Kel_PZE_DSE::AppendRefs(Kel_BLC* line) const {
  // This order is the file layout for records and text lines alike, and ReadRefs must take the
  // numbers back in the same order.
  AppendNumbers(line, {option, position.Number(), procedure.Number(), dpa[0].Number(),
                       dpa[1].Number(), dpa[2].Number(), dpa[3].Number()});
}

void Kel_PZE_DSE::ReadRefs(Kel_BLC* line) {
  // Only the low byte of the option is kept. The references receive bare numbers here; CheckRefs
  // resolves them against their tables afterwards.
  option = LowByte(line->ReadInt());
  position.SetNumber(line->ReadInt());
  procedure.SetNumber(line->ReadInt());
  for (Kel_ER_DPA& d : dpa) {
    d.SetNumber(line->ReadInt());
  }
}

bool Kel_PZE_DSE::WriteRecords(Kel_BLC_PZ* stream) {
  const RowStart start = StartRecords(*this, stream);
  if (start != RowStart::Go) {
    // A row that is to be skipped counts as written; any other result than Go or Skip is a
    // failure.
    return start == RowStart::Skip;
  }
  Kel_BLC_STR& line = stream->Line();
  AppendNumbers(&line, {kClassId, kStepLine});
  AppendRefs(&line);
  AppendWholeText(&line, "-0 0 11 DSE");
  return stream->WriteLine();
}

std::int16_t Kel_PZE_DSE::ReadExtraRecord(Kel_BLC_PZ* stream) {
  if (stream == nullptr || stream->Type() != kStepLine) {
    return ST_NOT_MINE;
  }
  ReadRefs(&stream->Line());
  return ST_OK;
}

bool Kel_PZE_DSE::WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                                 bool strict) {
  // Loop ends and the end of the program keep their place in the text form even unused:
  // without them the steps after them would change meaning.
  const bool structural = Kind() == kLoopEnd || Kind() == kEnd;
  Kel_BLC_STR line;
  // Strict is switched off for the structural kinds, so StartTextLines does not apply it to them.
  const RowStart start = StartTextLines(*this, block, index, firstId, strict && !structural, line);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  AppendNumbers(&line, {firstId + kStepKind, index});
  AppendRefs(&line);
  AppendWholeText(&line, " C DSE");
  return block->AppendLine(&line);
}

void Kel_PZE_DSE::ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                               Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  if (kind == kStepKind) {
    ReadRefs(line);
    return;
  }
  if (kind == kOlderKind) {
    // The kind must be read before ReadRefs, since both consume numbers from the same line in
    // turn.
    SetKind(LowShort(line->ReadInt()));
    ReadRefs(line);
    return;
  }
  Kel_PZE::ReadTextLine(kind, index, format, line);
}

std::uint8_t Kel_PZE_DSE::DpaMask() const {
  // The leading :: is needed: without it the name would find this member function and not the free
  // one.
  return ::DpaMask(dpa, 4);
}

bool Kel_PZE_DSE::ChannelCal(int n, Kel_PZE_CAL*& cal) const {
  if (n < 1 || n > 8) {
    return false;
  }
  const Kel_PZE_DPR* proc = procedure.Row();
  const Kel_PZE_MV* mv = proc != nullptr ? proc->mv.Row() : nullptr;
  // Slots count from 1 outside and from 0 in the definition, so n = 8 asks for slot 7. When a link
  // of the chain is missing, cal keeps the caller's value.
  Kel_PZE_CAL* found = mv != nullptr ? mv->SlotCal(n - 1) : nullptr;
  if (found == nullptr) {
    return false;
  }
  cal = found;
  return true;
}

std::uint16_t Kel_PZE_DSE::ResultChannelMask() const {
  const Kel_PZE_DPR* proc = procedure.Row();
  return proc != nullptr ? proc->mask : 0;
}

Kel_PZO_DSE::Kel_PZO_DSE() {
  m_firstId = kFirstId;
  m_lastId = kLastId;
}

Kel_PZO_DSE::~Kel_PZO_DSE() {
  Clear();
}

Kel_ELLI* Kel_PZO_DSE::NewElement() {
  auto* row = new (std::nothrow) Kel_PZE_DSE();
  if (row != nullptr) {
    // The row is only cleared; the measuring kind and the usage of 1 come from InitNew.
    row->Clear();
  }
  return row;
}

bool Kel_PZO_DSE::CheckRefs() {
  if (positions == nullptr || procedures == nullptr || dpaTable == nullptr) {
    return false;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_PZE_DSE* row = StepAt(i);
    if (row == nullptr) {
      continue;
    }
    // The last argument makes the reference required: a position for loop starts, a procedure for
    // kinds 1 and 9, never a DPA row. The results are not collected, so true means that the three
    // tables were linked.
    row->position.ResolveIn(positions, row, row->Kind() == Kel_PZE_DSE::kLoopStart);
    row->procedure.ResolveIn(procedures, row, row->IsMeasuring());
    for (Kel_ER_DPA& d : row->dpa) {
      d.ResolveIn(dpaTable, row, false);
    }
  }
  return true;
}

bool Kel_PZO_DSE::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

Kel_PZE_DSE* Kel_PZO_DSE::StepAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_DSE*>(RowAt(i));
}

bool Kel_PZO_DSE::FieldRef(Kel_BOX0* field) {
  if (field == nullptr) {
    return false;
  }
  const std::int16_t fieldId = field->GetFieldId();
  auto* row = dynamic_cast<Kel_PZE_DSE*>(Selected());
  if (row == nullptr) {
    return false;
  }
  if (fieldId == Kel_PZE_DSE::kFieldPosition) {
    // After an edit the reference is required whatever the step's kind, unlike in CheckRefs, and
    // the result goes back to the caller.
    return row->position.ResolveIn(positions, row, true);
  }
  if (fieldId == Kel_PZE_DSE::kFieldProcedure) {
    return row->procedure.ResolveIn(procedures, row, true);
  }
  if (fieldId >= Kel_PZE_DSE::kFieldDpa0 && fieldId < Kel_PZE_DSE::kFieldDpa0 + 4) {
    return row->dpa[fieldId - Kel_PZE_DSE::kFieldDpa0].ResolveIn(dpaTable, row, true);
  }
  return false;
}

namespace {

struct KindForm {
  std::int16_t lineField;
  std::int16_t groupMask;
};

// The group mask is a set of bits: 31 has the lowest five set, 18 has bits 1 and 4. The measuring
// kinds 1 and 9 get different forms, and kinds outside 0-9 get no line field and no groups.
KindForm FormOfKind(std::int16_t kind) {
  switch (kind) {
    case 0:
    case 3:
    case 4:
    case 8:
      return {3, 31};
    case 1:
      return {0, 16};
    case 2:
      return {2, 18};
    case 5:
      return {4, 7};
    case 6:
    case 7:
      return {4, 23};
    case 9:
      return {1, 17};
    default:
      return {0, 0};
  }
}

}  // namespace

std::int16_t Kel_PZO_DSE::LineField() {
  const auto* step = dynamic_cast<const Kel_PZE_DSE*>(Selected());
  // With no step selected the form is that of kind 0, which has all five group bits set.
  return FormOfKind(step != nullptr ? step->Kind() : 0).lineField;
}

std::int32_t Kel_PZO_DSE::GroupMask() {
  const auto* step = dynamic_cast<const Kel_PZE_DSE*>(Selected());
  return FormOfKind(step != nullptr ? step->Kind() : 0).groupMask;
}

std::uint16_t Kel_PZO_DSE::FieldKeyMask(std::int16_t fieldId) {
  if (fieldId == 11) {
    return 8;
  }
  if (fieldId == Kel_PZE_DSE::kFieldPosition || fieldId == Kel_PZE_DSE::kFieldProcedure ||
      (fieldId >= Kel_PZE_DSE::kFieldDpa0 && fieldId < Kel_PZE_DSE::kFieldDpa0 + 4)) {
    return 0;
  }
  return 24;
}

std::int16_t Kel_PZO_DSE::KindTitle(const Kel_PZE_DSE* step) {
  if (step == nullptr) {
    return 19;
  }
  // Only the low four bits of the kind count. Kind 4 gives text 24, while kind 9 is above 6 and
  // gives 19, the same as no step.
  const std::int16_t k = LowShort(step->Kind() & 15);
  return k <= 6 ? LowShort(20 + k) : 19;
}

bool Kel_PZO_DSE::SelectStepProcedure() {
  const auto* step = dynamic_cast<const Kel_PZE_DSE*>(Selected());
  if (procedures == nullptr || step == nullptr) {
    return false;
  }
  // The lookup goes by number, not by the bound row, and moves the selection of the procedure
  // table.
  return procedures->SelectNumber(step->procedure.Number());
}

Kel_PZE_DPR* Kel_PZO_DSE::DuplicateProcedure(Kel_PZE_DPR* source) {
  Kel_PZE_DPR* copy = DuplicateNumber<Kel_PZE_DPR>(procedures, source->GetNumber());
  if (copy == nullptr) {
    return nullptr;
  }
  Kel_PZO_DTC* tolerances = procedures->tolerances;
  CopyMap<Kel_PZE_DTC, Kel_PZE_DPR::kChannels> copies;
  for (int i = 0; i < Kel_PZE_DPR::kChannels; ++i) {
    // ChannelInUse requires a bound tolerance row, which is why tol can be used below without a
    // null check.
    if (!copy->ChannelInUse(i)) {
      continue;
    }
    Kel_PZE_DTC* tol = copy->channel[i].Row();
    // Bit 7 marks a tolerance meant to be shared by every procedure that names it.
    if ((tol->State() & 0x80) != 0) {
      continue;
    }
    // When no copy can be made, the channel stays bound to the original tolerance, and the two
    // procedures go on sharing it.
    if (Kel_PZE_DTC* newTol = copies.Copy(tolerances, tol)) {
      copy->channel[i].Bind(newTol);
    }
  }
  return copy;
}

Kel_PZE_DPO* Kel_PZO_DSE::DuplicatePosition(Kel_PZE_DPO* source) {
  Kel_PZE_DPO* copy = DuplicateNumber<Kel_PZE_DPO>(positions, source->GetNumber());
  if (copy == nullptr) {
    return nullptr;
  }
  CopyMap<Kel_PZE_DPA, 4> copies;
  // The copy's references still lead to the original's DPA rows until they are rebound here. No
  // mark exempts a row, unlike with tolerances.
  for (Kel_ER_DPA& d : copy->dpa) {
    if (Kel_PZE_DPA* row = d.Row()) {
      if (Kel_PZE_DPA* newRow = copies.Copy(dpaTable, row)) {
        d.Bind(newRow);
      }
    }
  }
  return copy;
}

std::int16_t Kel_PZO_DSE::DuplicateCurrent() {
  if (!DuplicateWithMark()) {
    return ST_OK;
  }
  auto* copy = dynamic_cast<Kel_PZE_DSE*>(Selected());
  if (copy == nullptr) {
    return ST_OK;
  }
  // The new step still names the original's procedure and position, so each is copied and rebound
  // in turn; if a copy fails, the original stays shared. The step's own DPA references are not
  // copied and keep naming the same rows.
  if (Kel_PZE_DPR* proc = copy->procedure.Row()) {
    if (Kel_PZE_DPR* newProc = DuplicateProcedure(proc)) {
      copy->procedure.Bind(newProc);
    }
  }
  if (Kel_PZE_DPO* pos = copy->position.Row()) {
    if (Kel_PZE_DPO* newPos = DuplicatePosition(pos)) {
      copy->position.Bind(newPos);
    }
  }
  return ST_OK;
}
