// Procedures: channels, fields and form binding, the record lines (types 2 and 3), the text
// lines (kinds 4 and 3, and the older kind 0), reference checking and the channel-5 move.
#include "testprog/Kel_PZE_DPR.h"

#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "base/Kel_Saturate.h"
#include "measure/Kel_DHW.h"
#include "measure/Kel_LINES.h"
#include "model/Kel_Append.h"
#include "model/Kel_BOX0.h"

namespace {

// Moves a procedure between forms, record lines and text lines: its definition reference, its
// channels (each a word with a tolerance reference), its own words and a block of values. A stored
// row has two lines here, pairs first and values second, and the readers tell them apart by type
// or kind. Reading stores reference numbers only; the table's CheckRefs binds them to rows.
// ChannelInUse and the channel-5 move look at bound rows, so they must run after it. Text lines in
// the older layout mark their row, and that mark selects the rows whose channel-5 statistics are
// moved.
constexpr std::int16_t kPairLine = 2;
constexpr std::int16_t kValueLine = 3;
constexpr std::int16_t kPairKind = 4;
constexpr std::int16_t kValueKind = 3;
constexpr std::int16_t kOlderKind = 0;
// In this format the older kind carries the state where the others carry the mask.
constexpr std::int16_t kOldFormat = 71;
constexpr int kOlderPairs = 8;
// The line holds eight older pairs, but only the first four have a channel to go to.
constexpr int kOlderPairsTaken = 4;
constexpr int kOutputValues = 4;

}  // namespace

Kel_ER_MV::~Kel_ER_MV() = default;

Kel_PZE_MV* Kel_ER_MV::Row() const {
  return dynamic_cast<Kel_PZE_MV*>(m_row);
}

Kel_ER_MW::~Kel_ER_MW() = default;

void Kel_ER_MW::Clear() {
  Kel_ER_PZ::Clear();
  word = 0;
}

void Kel_ER_MW::CopyFrom(const Kel_ER* other) {
  Kel_ER_PZ::CopyFrom(other);
  // A source that carries no word of its own leaves this reference's word as it was.
  if (const auto* src = dynamic_cast<const Kel_ER_MW*>(other)) {
    word = src->word;
  }
}

Kel_ER_MW_DTC::~Kel_ER_MW_DTC() = default;

Kel_PZE_DTC* Kel_ER_MW_DTC::Row() const {
  return dynamic_cast<Kel_PZE_DTC*>(m_row);
}

Kel_ER_DPR::~Kel_ER_DPR() = default;

Kel_PZE_DPR* Kel_ER_DPR::Row() const {
  return dynamic_cast<Kel_PZE_DPR*>(m_row);
}

Kel_PZE_DPR::Kel_PZE_DPR() = default;

Kel_PZE_DPR::~Kel_PZE_DPR() = default;

std::int16_t Kel_PZE_DPR::ClassId() const {
  return kClassId;
}

std::int16_t Kel_PZE_DPR::AltClassId() const {
  return kAltClassId;
}

std::int16_t Kel_PZE_DPR::TableNumber() const {
  return kTable;
}

void Kel_PZE_DPR::InitNew() {
  Kel_PZE::InitNew();
  SetKind(1);
}

void Kel_PZE_DPR::Clear() {
  mask = 0;
  mv.Clear();
  for (int i = 0; i < kChannels; ++i) {
    channel[i].Clear();
    words[i] = 0;
  }
  values = ChannelValueBlock{};
  // The layout mark must go too, or a row used again would still be treated as one from an older
  // file.
  m_older = false;
  Kel_PZE::Clear();
}

bool Kel_PZE_DPR::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_DPR*>(other);
  if (src == nullptr || src == this) {
    return true;
  }
  mask = src->mask;
  values = src->values;
  for (int i = 0; i < kChannels; ++i) {
    words[i] = src->words[i];
    channel[i].CopyFrom(&src->channel[i]);
  }
  mv.CopyFrom(&src->mv);
  // A copy of an older row still counts as older, so the channel-5 move will pick it up as well.
  m_older = src->m_older;
  return true;
}

void Kel_PZE_DPR::Renumber(std::int32_t offset, std::int32_t tableMask) {
  Kel_PZE::Renumber(offset, tableMask);
  // The definition belongs to the hardware data and never moves.
  for (Kel_ER_MW_DTC& c : channel) {
    // Channel references point into the tolerance table, so its number is passed and not the
    // procedure's.
    c.RenumberIn(offset, tableMask, Kel_PZE_DTC::kTable);
  }
}

// True needs a word that takes a quantity, a number other than 0 and a bound row. Callers may
// therefore use Row() without a null check after a true answer. An index out of range gives false.
bool Kel_PZE_DPR::ChannelInUse(int i) const {
  if (i < 0 || i >= kChannels) {
    return false;
  }
  const Kel_ER_MW_DTC& c = channel[i];
  return c.TakesQuantity() && c.Number() != 0 && c.Row() != nullptr;
}

// Passes a field on to the tolerance of channel c, which the caller must have checked to be in
// range. The last two digits of the id name the tolerance's own field, so 1234 arrives there as
// 34. Without a bound tolerance the answer is false.
bool Kel_PZE_DPR::BindTolerance(int c, Kel_BOX0* field, std::int16_t fieldId) {
  Kel_PZE_DTC* tol = channel[c].Row();
  if (tol == nullptr) {
    return false;
  }
  const bool bound = tol->BindBox(field, LowShort(fieldId % 100));
  // Called whether or not the binding worked, so the tolerance can finish its handling of the
  // field; the answer stays that of the binding.
  tol->AfterBindBox(field);
  return bound;
}

bool Kel_PZE_DPR::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  if (field->GetFieldId() == 0) {
    return true;
  }
  // Done before the class check, so that a field of a tolerance form also goes on with its own id
  // when none was passed.
  if (fieldId < 1) {
    fieldId = field->GetFieldId();
  }
  if (!AcceptsClassId(field->Format().classId)) {
    // A field of a tolerance form: its index number says which channel's tolerance.
    const std::int16_t c = field->Format().subElement;
    return c >= 1 && c <= kChannels && BindTolerance(c - 1, field, fieldId);
  }
  if (fieldId < 20) {
    return Kel_PZE::BindBox(field, fieldId);
  }
  // Half-open test: first up to first + n - 1. It guards the array index computed in each branch
  // below.
  auto in = [fieldId](std::int16_t first, int n) {
    return fieldId >= first && fieldId < first + n;
  };
  if (fieldId == kFieldMv || fieldId == kFieldMvRef) {
    return mv.ToBox(field);
  }
  if (fieldId == kFieldMask) {
    return field->BindUShort(&mask);
  }
  if (fieldId == kFieldStatus || fieldId == kFieldStatusAlt) {
    return field->BindByte(&values.status);
  }
  if (in(kFieldWord0, kChannels)) {
    return field->BindShort(&words[fieldId - kFieldWord0]);
  }
  if (in(kFieldTol0, kChannels)) {
    return channel[fieldId - kFieldTol0].ToBox(field);
  }
  if (in(kFieldTolAlt0, kChannels)) {
    return channel[fieldId - kFieldTolAlt0].ToBox(field);
  }
  if (in(kFieldChannel0, kChannels)) {
    return field->BindUShort(&channel[fieldId - kFieldChannel0].word);
  }
  if (in(kFieldChannelAlt0, kChannels)) {
    return field->BindUShort(&channel[fieldId - kFieldChannelAlt0].word);
  }
  if (in(kFieldByte0, kChannels)) {
    return field->BindByte(&values.bytes[fieldId - kFieldByte0]);
  }
  if (in(kFieldValue0, kOutputValues)) {
    return field->BindDouble(&values.real[fieldId - kFieldValue0]);
  }
  const std::int16_t thousands = LowShort(fieldId / 1000);
  // Ids of this form hold the channel in the hundreds: 1234 and 2234 both mean channel index 2,
  // tolerance field 34. The limit of 800 keeps the index at 7 or less.
  if ((thousands == 1 || thousands == 2) && fieldId % 1000 < 800) {
    return BindTolerance((fieldId % 1000) / 100, field, fieldId);
  }
  return false;
}

void Kel_PZE_DPR::AppendPairs(Kel_BLC* line) const {
  for (const Kel_ER_MW_DTC& c : channel) {
    // Only the low byte of the word is stored, and the readers take back a byte too: a word of
    // 0x0105 is written as 5 and returns as 5.
    line->AppendInt(LowByte(c.word), 0, '/');
    line->AppendInt(c.Number(), 0, ' ');
  }
}

void Kel_PZE_DPR::AppendValueLine(Kel_BLC* line) const {
  for (int i = 0; i < kChannels; ++i) {
    line->AppendInt(values.bytes[i], 0, i + 1 < kChannels ? ' ' : '/');
  }
  AppendCoefficients(line, values.real, kChannels);
  line->AppendInt(values.status, 0, '/');
}

// Must follow the order of AppendValueLine: bytes, coefficients, status. Both file forms use this
// pair of methods, so a change to either affects records and text lines alike.
void Kel_PZE_DPR::ReadValueLine(Kel_BLC* line) {
  for (std::uint8_t& b : values.bytes) {
    b = LowByte(line->ReadInt());
  }
  ReadCoefficients(line, values.real, kChannels);
  values.status = LowByte(line->ReadInt());
}

bool Kel_PZE_DPR::WriteRecords(Kel_BLC_PZ* stream) {
  const RowStart start = StartRecords(*this, stream);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  Kel_BLC_STR& line = stream->Line();
  AppendNumbers(&line, {kClassId, kPairLine, mask, mv.Number()});
  for (const std::int16_t w : words) {
    line.AppendInt(w, 0, ' ');
  }
  AppendPairs(&line);
  AppendWholeText(&line, " 0 0 0 0 11 DPR");
  // The line buffer is shared, so the pair line has to be out before the value line is started in
  // it. A failure after this point leaves the pair line already written.
  if (!stream->WriteLine() || !StartFamilyLine(line)) {
    return false;
  }
  AppendNumbers(&line, {kClassId, kValueLine});
  AppendValueLine(&line);
  AppendWholeText(&line, " 0 0 0 0 11 DPR-mp");
  return stream->WriteLine();
}

std::int16_t Kel_PZE_DPR::ReadExtraRecord(Kel_BLC_PZ* stream) {
  if (stream == nullptr) {
    return ST_NOT_MINE;
  }
  Kel_BLC_STR& line = stream->Line();
  if (stream->Type() == kPairLine) {
    mask = static_cast<std::uint16_t>(line.ReadInt());
    mv.SetNumber(line.ReadInt());
    for (std::int16_t& w : words) {
      w = LowShort(line.ReadInt());
    }
    for (Kel_ER_MW_DTC& c : channel) {
      // Unlike the text reader, this takes each pair as it stands, so a pair of zeros empties the
      // channel's word and number.
      c.word = LowByte(line.ReadInt());
      c.SetNumber(line.ReadInt());
    }
    return ST_OK;
  }
  if (stream->Type() == kValueLine) {
    ReadValueLine(&line);
    return ST_OK;
  }
  return ST_NOT_MINE;
}

bool Kel_PZE_DPR::WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                                 bool strict) {
  Kel_BLC_STR line;
  const RowStart start = StartTextLines(*this, block, index, firstId, strict, line);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  AppendNumbers(&line, {firstId + kPairKind, index, mask});
  line.AppendInt(mv.Number(), 0, ':');
  for (int i = 0; i < kChannels; ++i) {
    line.AppendInt(words[i], 0, i + 1 < kChannels ? ' ' : '/');
  }
  // The older layout's pairs, left empty: a reader of either layout finds its own.
  for (int i = 0; i < 2 * kOlderPairs; ++i) {
    line.AppendText("0/");
  }
  AppendPairs(&line);
  AppendWholeText(&line, " C DPR");
  if (!block->AppendLine(&line) || !StartFamilyLine(line)) {
    return false;
  }
  AppendNumbers(&line, {firstId + kValueKind, index});
  AppendValueLine(&line);
  AppendWholeText(&line, " C DPR-mp");
  return block->AppendLine(&line);
}

// Reads one text line by kind and leaves kinds it doesn't know to the base. Pair and value lines
// fill different members, so their order does not matter. A null line changes nothing.
void Kel_PZE_DPR::ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                               Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  if (kind == kPairKind) {
    mask = static_cast<std::uint16_t>(line->ReadInt());
    mv.SetNumber(line->ReadInt());
    for (std::int16_t& w : words) {
      w = LowShort(line->ReadInt());
    }
    // All eight pairs are read although four are used, because the channel pairs start only after
    // the last of them.
    for (int i = 0; i < kOlderPairs; ++i) {
      const std::int32_t c = line->ReadInt();
      const std::int32_t n = line->ReadInt();
      // Older pairs 0 to 3 land in channel indexes 4 to 7. A pair with a zero in either half is
      // empty and is passed over.
      if (i < kOlderPairsTaken && c != 0 && n != 0) {
        channel[4 + i].word = LowByte(c);
        // The sum is formed in 64 bits and then limited to the 32-bit range, so a very large
        // number in the file cannot overflow.
        channel[4 + i].SetNumber(
            SaturateTo<std::int32_t>(static_cast<std::int64_t>(n) + kOlderOffset));
        m_older = true;
      }
    }
    for (Kel_ER_MW_DTC& ch : channel) {
      const std::int32_t c = line->ReadInt();
      const std::int32_t n = line->ReadInt();
      // Empty pairs are skipped so that they do not wipe a channel just filled from the older
      // pairs. A filled pair does replace it.
      if (c != 0 && n != 0) {
        ch.word = LowByte(c);
        ch.SetNumber(n);
      }
    }
    return;
  }
  if (kind == kValueKind) {
    ReadValueLine(line);
    return;
  }
  if (kind == kOlderKind) {
    if (format == kOldFormat) {
      SetKind(LowShort(line->ReadInt()));
    } else {
      mask = static_cast<std::uint16_t>(line->ReadInt());
    }
    mv.SetNumber(line->ReadInt());
    for (int i = 0; i < kChannels; ++i) {
      words[i] = LowShort(line->ReadInt());
      // This layout gives a number for each channel but no channel word, so the word keeps its
      // earlier value.
      channel[i].SetNumber(line->ReadInt());
    }
    m_older = true;
    return;
  }
  Kel_PZE::ReadTextLine(kind, index, format, line);
}

// Moves the statistics settings of channel 5 (index 4) to channel 1 (index 0) and frees channel 5.
// Both channels must be in use, and channel 5 must have statistics or histogram set; otherwise
// nothing changes. The settings are written to the tolerance row itself, so other procedures that
// name the same tolerance see them too.
void Kel_PZE_DPR::MoveChannel5Stats() {
  if (!ChannelInUse(0) || !ChannelInUse(4)) {
    return;
  }
  Kel_PZE_DTC* first = channel[0].Row();
  // Fetched before channel 5 is cleared, because the reference no longer leads to the row after
  // that, while its settings are still needed below.
  Kel_PZE_DTC* fifth = channel[4].Row();
  const std::int16_t stats = Kel_PZE_DTC::kStatistics | Kel_PZE_DTC::kHistogram;
  if ((fifth->State() & stats) == 0) {
    return;
  }
  channel[4].Clear();
  // Channel 1 already has settings of its own, and these win; channel 5 has been released all the
  // same.
  if ((first->State() & stats) != 0) {
    return;
  }
  // Only the low three state bits come across and are added to those of channel 1: from 0x1E just
  // 0x06 is taken.
  first->SetKind(LowShort(first->State() | (fifth->State() & 7)));
  first->x0 = fifth->x0;
  first->dx = fifth->dx;
  // Comes last because the new start and step must be in place before the scale is applied.
  first->ApplyHistoScale();
}

Kel_PZO_DPR::Kel_PZO_DPR() {
  m_firstId = kFirstId;
  m_lastId = kLastId;
}

Kel_PZO_DPR::~Kel_PZO_DPR() {
  Clear();
}

Kel_ELLI* Kel_PZO_DPR::NewElement() {
  auto* row = new (std::nothrow) Kel_PZE_DPR();
  if (row != nullptr) {
    row->Clear();
  }
  return row;
}

bool Kel_PZO_DPR::CheckRefs() {
  // Both linked tables are needed; without either the answer is false and no reference is touched,
  // though row 0 has been made sure of.
  if (!EnsureZeroHead() || tolerances == nullptr || hardware == nullptr) {
    return false;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_PZE_DPR* row = ProcedureAt(i);
    // Row 0 is only the head of the table, so its references are not resolved.
    if (row == nullptr || row->GetNumber() == 0) {
      continue;
    }
    // The definition is resolved as required and the tolerances below as optional. The results are
    // not collected, so true means that the pass was made, not that each reference found its row.
    row->mv.ResolveIn(&hardware->definitions, row, true);
    for (Kel_ER_MW_DTC& c : row->channel) {
      c.ResolveIn(tolerances, row, false);
    }
  }
  return true;
}

bool Kel_PZO_DPR::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

Kel_PZE_DPR* Kel_PZO_DPR::ProcedureAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_DPR*>(RowAt(i));
}

bool Kel_PZO_DPR::FieldRef(Kel_BOX0* field) {
  if (field == nullptr) {
    return false;
  }
  const std::int16_t fieldId = field->GetFieldId();
  auto* row = dynamic_cast<Kel_PZE_DPR*>(Selected());
  if (row == nullptr) {
    return false;
  }
  if (fieldId == Kel_PZE_DPR::kFieldMvRef) {
    return hardware != nullptr && row->mv.ResolveIn(&hardware->definitions, row, true);
  }
  // Stays -1 for an id outside both tolerance ranges, which then gives false below before the
  // channel array is indexed.
  int c = -1;
  if (fieldId >= Kel_PZE_DPR::kFieldTol0 && fieldId < Kel_PZE_DPR::kFieldTol0 + 8) {
    c = fieldId - Kel_PZE_DPR::kFieldTol0;
  } else if (fieldId >= Kel_PZE_DPR::kFieldTolAlt0 && fieldId < Kel_PZE_DPR::kFieldTolAlt0 + 8) {
    c = fieldId - Kel_PZE_DPR::kFieldTolAlt0;
  }
  return c >= 0 && tolerances != nullptr && row->channel[c].ResolveIn(tolerances, row, false);
}

std::uint16_t Kel_PZO_DPR::FieldKeyMask(std::int16_t fieldId) {
  if (fieldId == Kel_PZE_DPR::kFieldMask || fieldId == Kel_PZE_DPR::kFieldStatus) {
    return 8;
  }
  if (fieldId == Kel_PZE_DPR::kFieldMvRef) {
    return 0;
  }
  // Integer division groups the ids by ten: 40 to 49 and 60 to 69 give 0, 50 to 59 and 70 to 79
  // give 8. The ids tested above are decided first, whatever their tens.
  const std::int16_t tens = LowShort(fieldId / 10);
  if (tens == 4 || tens == 6) {
    return 0;
  }
  if (tens == 5 || tens == 7) {
    return 8;
  }
  return 24;
}

std::int16_t Kel_PZO_DPR::StateTitle(const Kel_PZE_DPR* row) {
  if (row == nullptr) {
    return 19;
  }
  return (row->State() & 0xFF) == 0 ? 20 : 21;
}

// Runs the move on each row marked as older and returns how many such rows were visited, including
// those where nothing had to be moved. Call it after CheckRefs: with unbound channels the move
// returns at once, yet the row is still counted.
std::int32_t Kel_PZO_DPR::MoveChannel5StatsOfOlderRows() {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_PZE_DPR* row = ProcedureAt(i);
    if (row != nullptr && row->ReadFromOlderLayout()) {
      row->MoveChannel5Stats();
      ++n;
    }
  }
  return n;
}
