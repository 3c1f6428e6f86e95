// Diagnoses: fields, form binding, the priority rule, the bin switching, the record line
// (type 2) and text lines (kinds 0 and 3), and the measured-value result's diagnoses.
#include "measure/Kel_PZE_DIA.h"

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

// Counts parts per diagnosis and directs them into one of two bins, changing over when the current
// bin reports full. Diagnoses compete by priority for a holder, and a measured-value result keeps
// one diagnosis reference for each of eight channels. Bins are read as numbers and have to be
// bound by the table's CheckRefs before counting can fill them. Records and text lines share the
// order of counter, bin, alternate bin and spare.
constexpr std::int16_t kDiaLine = 2;
constexpr std::int16_t kDiaKind = 0;
constexpr std::int16_t kStateKind = 3;
constexpr std::int16_t kOldFormat = 71;

}  // namespace

Kel_ER_DIA::~Kel_ER_DIA() = default;

Kel_PZE_DIA* Kel_ER_DIA::Row() const {
  return dynamic_cast<Kel_PZE_DIA*>(m_row);
}

// Sets the bound row alone; the number stored in the reference stays as it was.
void Kel_ER_DIA::Hold(Kel_PZE_DIA* row) {
  m_row = row;
}

// Works on a local copy of the held row, which TakeIfHigher replaces when this diagnosis wins.
// True means that the holder has changed; an unbound reference never displaces anything.
bool Kel_ER_DIA::OfferDiagnosis(Kel_ER_DIA& holder) const {
  Kel_PZE_DIA* row = Row();
  if (row == nullptr) {
    return false;
  }
  Kel_PZE_DIA* held = holder.Row();
  if (!row->TakeIfHigher(held)) {
    return false;
  }
  holder.Hold(held);
  return true;
}

Kel_PZE_DIA::Kel_PZE_DIA() = default;

Kel_PZE_DIA::~Kel_PZE_DIA() = default;

std::int16_t Kel_PZE_DIA::ClassId() const {
  return kClassId;
}

std::int16_t Kel_PZE_DIA::TableNumber() const {
  return kTable;
}

void Kel_PZE_DIA::InitNew() {
  Kel_PZE::InitNew();
  SetKind(7);
  SetGroup(10);
  // Only the number is set here; the bin row is bound when the table checks its references.
  bin.SetNumber(1);
}

void Kel_PZE_DIA::Clear() {
  binFlags = 0;
  spare = 0;
  counter = 0;
  bin.Clear();
  altBin.Clear();
  Kel_PZE::Clear();
}

// A source of another class gives only its base part and still counts as success.
bool Kel_PZE_DIA::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_DIA*>(other);
  if (src == nullptr || src == this) {
    return true;
  }
  binFlags = src->binFlags;
  spare = src->spare;
  counter = src->counter;
  bin.CopyFrom(&src->bin);
  altBin.CopyFrom(&src->altBin);
  return true;
}

void Kel_PZE_DIA::Renumber(std::int32_t offset, std::int32_t mask) {
  Kel_PZE::Renumber(offset, mask);
  // The bins are rows of another table, so their references are renumbered under that table's
  // number.
  bin.RenumberIn(offset, mask, Kel_PZE_DSO::kTable);
  altBin.RenumberIn(offset, mask, Kel_PZE_DSO::kTable);
}

bool Kel_PZE_DIA::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (const std::optional<bool> common = BindCommonBox(field, fieldId)) {
    return *common;
  }
  switch (fieldId) {
    case kFieldFlags:
      return field->BindUShort(&binFlags);
    case kFieldSpare:
      return field->BindShort(&spare);
    case kFieldCounter:
      return field->BindLong(&counter);
    case kFieldBin:
      return bin.ToBox(field);
    case kFieldAltBin:
      return altBin.ToBox(field);
    default:
      break;
  }
  return false;
}

// An empty holder takes any diagnosis, and a tie keeps the one already there. Against a held
// priority of 5, another 5 is refused and a 6 replaces it, so among equals the first one offered
// stays.
bool Kel_PZE_DIA::TakeIfHigher(Kel_PZE_DIA*& holder) {
  if (holder != nullptr && holder->Priority() >= Priority()) {
    return false;
  }
  holder = this;
  return true;
}

// The flag picks the bin. If that one is not bound, the other is used and the flag is flipped, so
// later calls start with the bin really in use. With neither bound the flag is left alone and the
// result is false.
bool Kel_PZE_DIA::CurrentBin(Kel_PZE_DSO*& current) {
  const bool alt = (binFlags & kAltCurrent) != 0;
  current = alt ? altBin.Row() : bin.Row();
  if (current == nullptr) {
    current = alt ? bin.Row() : altBin.Row();
    if (current != nullptr) {
      binFlags ^= kAltCurrent;
    }
  }
  return current != nullptr;
}

// False tells the caller that the current bin became full. Say bin 3 is current and 4 is the
// alternate: when AddParts on 3 fails, the full flag is set, the current flag flips to 4, and the
// fill count of 4 is zeroed. The full flag is not cleared here on later calls.
bool Kel_PZE_DIA::CountIntoBin(std::int16_t n) {
  // Added as unsigned numbers, so that an overflow wraps instead of being undefined. The sign is
  // extended first, so an n of -1 still lowers the counter by one.
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) +
                                      static_cast<std::uint32_t>(static_cast<std::int32_t>(n)));
  Kel_PZE_DSO* current = nullptr;
  if (!CurrentBin(current)) {
    // Without a bound bin the parts are still counted and nothing can be full.
    return true;
  }
  if (current->AddParts(n)) {
    return true;
  }
  binFlags |= kBinFull;
  // With a single bin there is nothing to change to, so the same bin is emptied and goes on being
  // used.
  if (bin.Number() > 0 && altBin.Number() > 0) {
    binFlags ^= kAltCurrent;
  }
  // The next part goes into an exchanged box: the (new) current bin starts empty.
  if (CurrentBin(current)) {
    current->fillCount = 0;
  }
  return false;
}

bool Kel_PZE_DIA::WriteRecords(Kel_BLC_PZ* stream) {
  const RowStart start = StartRecords(*this, stream);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  Kel_BLC_STR& line = stream->Line();
  AppendNumbers(&line,
                {kClassId, kDiaLine, binFlags, counter, bin.Number(), altBin.Number(), spare});
  AppendWholeText(&line, " 0 0 11 DIA");
  return stream->WriteLine();
}

// The part common to all line forms. Without the spare field on the line, the row's spare value
// stays untouched.
void Kel_PZE_DIA::ReadCounts(Kel_BLC* line, bool withSpare) {
  counter = line->ReadInt();
  bin.SetNumber(line->ReadInt());
  altBin.SetNumber(line->ReadInt());
  if (withSpare) {
    spare = static_cast<std::int16_t>(line->ReadInt());
  }
}

// Starts at the flags, so the class id and line type must already have been passed.
std::int16_t Kel_PZE_DIA::ReadExtraRecord(Kel_BLC_PZ* stream) {
  if (stream == nullptr || stream->Type() != kDiaLine) {
    return ST_NOT_MINE;
  }
  Kel_BLC_STR& line = stream->Line();
  binFlags = static_cast<std::uint16_t>(line.ReadInt());
  ReadCounts(&line, true);
  return ST_OK;
}

bool Kel_PZE_DIA::WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                                 bool strict) {
  Kel_BLC_STR line;
  const RowStart start = StartTextLines(*this, block, index, firstId, strict, line);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  AppendNumbers(
      &line, {firstId + kDiaKind, index, binFlags, counter, bin.Number(), altBin.Number(), spare});
  AppendWholeText(&line, " C DIA");
  return block->AppendLine(&line);
}

void Kel_PZE_DIA::ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                               Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  // This layout starts with the row's state byte and has neither flags nor spare, so both members
  // keep their values. It is tested before the general case because the line kind is the same.
  if (kind == kDiaKind && format == kOldFormat) {
    SetKind(LowByte(line->ReadInt()));
    ReadCounts(line, false);
    return;
  }
  if (kind == kDiaKind) {
    binFlags = LowByte(line->ReadInt());
    ReadCounts(line, true);
    // A verdict found only in the flags is merged into the row's state. A state that already has a
    // verdict is left as it is.
    if ((State() & kVerdictMask) == 0 && (binFlags & kVerdictMask) != 0) {
      SetKind(static_cast<std::int16_t>(State() | binFlags));
    }
    return;
  }
  // Carries the state byte where kind 0 has the flags. It is only read: WriteTextLines produces
  // kind 0.
  if (kind == kStateKind) {
    SetKind(LowByte(line->ReadInt()));
    ReadCounts(line, true);
    return;
  }
  Kel_PZE::ReadTextLine(kind, index, format, line);
}

Kel_PZO_DIA::Kel_PZO_DIA() {
  m_firstId = kFirstId;
  m_lastId = kLastId;
}

Kel_PZO_DIA::~Kel_PZO_DIA() {
  Clear();
}

Kel_ELLI* Kel_PZO_DIA::NewElement() {
  auto* row = new (std::nothrow) Kel_PZE_DIA();
  if (row != nullptr) {
    row->Clear();
  }
  return row;
}

bool Kel_PZO_DIA::CheckRefs() {
  // Without the bin table no reference can be resolved, so the check fails before a row is
  // touched.
  if (!EnsureZeroHead() || bins == nullptr) {
    return false;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_DIA* row = DiagnosisAt(i)) {
      // An unresolvable bin is left unbound; the row is not marked.
      bins->Resolve(&row->bin, false);
      bins->Resolve(&row->altBin, false);
    }
  }
  return true;
}

bool Kel_PZO_DIA::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

Kel_PZE_DIA* Kel_PZO_DIA::DiagnosisAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_DIA*>(RowAt(i));
}

// Clears the diagnosis counts only; bin fill counts and the flags stay.
void Kel_PZO_DIA::ResetCounters() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_DIA* row = DiagnosisAt(i)) {
      row->counter = 0;
    }
  }
}

// Picks a title number from the state. A low byte of zero has its own title; otherwise the low
// five bits decide, so 0x27 is looked up as 7 and gives 23. A state of 0x20 is not zero but has
// none of the five bits, and falls to 19, as a missing row does.
std::int16_t Kel_PZO_DIA::KindTitle(const Kel_PZE_DIA* row) {
  if (row == nullptr) {
    return 19;
  }
  if ((row->State() & 0xFF) == 0) {
    return 20;
  }
  switch (row->State() & 0x1F) {
    case 1:
      return 21;
    case 3:
      return 22;
    case 5:
    case 7:
      return 23;
    case 9:
    case 11:
    case 13:
    case 15:
      return 24;
    case 16:
    case 28:
    case 31:
      return 25;
    default:
      return 19;
  }
}

Kel_MWerg::Kel_MWerg() = default;

Kel_MWerg::~Kel_MWerg() = default;

void Kel_MWerg::Clear() {
  Kel_MWerg0::Clear();
  for (Kel_ER_DIA& d : diagnosis) {
    d.Clear();
  }
}

bool Kel_MWerg::CopyFrom(const Kel_MWerg0* other) {
  if (!Kel_MWerg0::CopyFrom(other)) {
    return false;
  }
  // A result of the plain base class has no diagnoses to give, so those already here remain.
  if (const auto* src = dynamic_cast<const Kel_MWerg*>(other)) {
    for (int i = 0; i < 8; ++i) {
      diagnosis[i].CopyFrom(&src->diagnosis[i]);
    }
  }
  return true;
}

// The base class gets the id first; the eight ids from kFieldDiagnosis0 then map onto the channels
// in order.
bool Kel_MWerg::FieldValue(Kel_BOX0* box, std::int16_t id) {
  if (Kel_MWerg0::FieldValue(box, id)) {
    return true;
  }
  if (box != nullptr && id >= kFieldDiagnosis0 && id < kFieldDiagnosis0 + 8) {
    return diagnosis[id - kFieldDiagnosis0].ToBox(box);
  }
  return false;
}

// Channels count from 1, so channel 1 is diagnosis[0]. An unbound diagnosis or an empty name gives
// false and appends nothing.
bool Kel_MWerg::DiagnosisText(int channel, Kel_BLC* text) const {
  if (channel < 1 || channel > 8 || text == nullptr) {
    return false;
  }
  const Kel_PZE_DIA* row = diagnosis[channel - 1].Row();
  if (row == nullptr || row->Name() == nullptr || row->Name()->Length() == 0) {
    return false;
  }
  return row->AppendName(text);
}

std::uint16_t Kel_PZO_DIA::FieldKeyMask(std::int16_t fieldId) {
  return EvaluationFieldKeyMask(
      fieldId, fieldId == Kel_PZE_DIA::kFieldBin || fieldId == Kel_PZE_DIA::kFieldAltBin);
}

void Kel_PZO_DIA::DrawCurrent(Kel_MSK* form, Kel_DC* surface) {
  Kel_PZO::DrawCurrent(form, surface);
  auto* row = dynamic_cast<Kel_PZE_DIA*>(Selected());
  if (form == nullptr || surface == nullptr || row == nullptr) {
    return;
  }
  if (Kel_BOX0* kind = EvaluationFormField(form, 11)) {
    Kel_BLC_STR title(256);
    if (LoadTitle(KindTitle(row), &title) && title.Length() > 0) {
      // The title goes one text row below the kind field, in the field's own column.
      surface->TextAtCell(&title, kind->Format().column, kind->Format().row + 1);
    }
  }
  // Field ids and references are paired by position, so both arrays must keep the same order.
  const std::int16_t ids[2] = {Kel_PZE_DIA::kFieldBin, Kel_PZE_DIA::kFieldAltBin};
  const Kel_ER_DSO* refs[2] = {&row->bin, &row->altBin};
  for (int k = 0; k < 2; ++k) {
    if (Kel_BOX0* box = EvaluationFormField(form, ids[k])) {
      row->DrawRefCaption(refs[k]->Row(), box, surface);
    }
  }
}
