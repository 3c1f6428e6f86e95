// Tolerances: the classification of a value and of a channel, fields and form binding, the
// record lines (types 2, 3 and 10) and the text lines (ids 133-135 and 147).
#include "measure/Kel_PZE_DTC.h"

#include <cmath>
#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "measure/Kel_LINES.h"
#include "model/Kel_Append.h"
#include "base/Kel_DC.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"

namespace {

// Sorts a measured value into class 1 to 5, where 3 is good, 1 and 2 lie below and 4 and 5 above,
// and offers the diagnosis of that class to the caller's holder. Each row also keeps two
// accumulators and two histograms that AddValue feeds. Diagnoses are stored as numbers; after
// reading, the table's CheckRefs must resolve them and pass x0 and dx to the histograms before
// classes lead to diagnoses. Records and text lines store the same data in different orders, so
// each reader must match its own writer.
constexpr std::int16_t kRefsLine = 2;
constexpr std::int16_t kLimitsLine = 3;
constexpr std::int16_t kScaleLine = 10;
// Accumulators 1 and 2, then histograms 1 and 2.
constexpr std::int16_t kFirstStatLine = 11;
constexpr std::int16_t kLastStatLine = 14;
constexpr std::int16_t kRefsKind = 3;
constexpr std::int16_t kLimitsKind = 4;
// The pair numbers, which the older lines do not carry.
constexpr std::int16_t kPairsKind = 5;
// Statistics sub-line 7: the display format with X0 and dX.
constexpr std::int16_t kScaleKind = 7;
// Accumulator 1, histogram 1, accumulator 2, histogram 2.
constexpr std::int16_t kFirstStatKind = 3;
constexpr std::int16_t kLastStatKind = 6;
constexpr std::int16_t kStatOffset = 10;
constexpr std::int16_t kOldFormat = 71;
constexpr std::int32_t kOldStatNumberOffset = 5000;

// The fill character stands right after the decimals on the lines: a digit would be read
// into them.
bool ContinuesNumber(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

Kel_Tols::~Kel_Tols() = default;

void Kel_Tols::Clear() {
  for (double& l : limit) {
    l = 0.0;
  }
}

// A null source counts as a set without limits, so the target is cleared instead of left as it
// was.
void Kel_Tols::CopyFrom(const Kel_Tols* other) {
  if (other == nullptr) {
    Clear();
    return;
  }
  for (int i = 0; i < 4; ++i) {
    limit[i] = other->limit[i];
  }
}

// A limit of 0.0 means "not set". A real bound at exactly zero therefore cannot be expressed, and
// the whole classification relies on this.
bool Kel_Tols::AnySet() const {
  return limit[0] != 0.0 || limit[1] != 0.0 || limit[2] != 0.0 || limit[3] != 0.0;
}

std::int16_t Kel_Tols::Classify(double v) const {
  if (!AnySet()) {
    return 0;
  }
  // Comparisons with a value that is not a number are false, so without this branch it would fall
  // through as class 3. It gets the outer class of a side that has a limit, the upper side first.
  if (std::isnan(v)) {
    // An impossible measurement must never pass.
    return (limit[2] != 0.0 || limit[3] != 0.0) ? 5 : 1;
  }
  std::int16_t c = 3;
  if (limit[1] != 0.0 && v < limit[1]) {
    c = 2;
  }
  // The outer limit is tested after the inner one so that it overrides class 2; the upper side
  // below follows the same order.
  if (limit[0] != 0.0 && v < limit[0]) {
    c = 1;
  }
  // A low class is final: the upper limits are not consulted for it.
  if (c < 3) {
    return c;
  }
  if (limit[2] != 0.0 && v > limit[2]) {
    c = 4;
  }
  if (limit[3] != 0.0 && v > limit[3]) {
    c = 5;
  }
  return c;
}

Kel_PZE_DTC::Kel_PZE_DTC() = default;

Kel_PZE_DTC::~Kel_PZE_DTC() = default;

std::int16_t Kel_PZE_DTC::ClassId() const {
  return kClassId;
}

std::int16_t Kel_PZE_DTC::AltClassId() const {
  return kClassId;
}

std::int16_t Kel_PZE_DTC::TableNumber() const {
  return kTable;
}

void Kel_PZE_DTC::InitNew() {
  Kel_PZE::InitNew();
  SetKind(kStatistics | kHistogram);
  format.SetDefault();
  for (int i = 0; i < 5; ++i) {
    // The five classes of a new row point to diagnoses 51 to 55 in order, class 3 to 53. These are
    // numbers only until CheckRefs finds their rows.
    diagnosis[i].SetNumber(51 + i);
  }
}

void Kel_PZE_DTC::Clear() {
  limits.Clear();
  extra = 0.0;
  for (Kel_ER_DIA& d : diagnosis) {
    d.Clear();
  }
  firstPair = 0;
  secondPair = 0;
  x0 = 0.0;
  dx = 0.0;
  format.ClearFormat();
  for (int i = 0; i < 2; ++i) {
    stats[i].Clear();
    histo[i].ClearCounts();
    // Clearing the counts leaves the scale, so it is zeroed separately here; ResetStatistics keeps
    // it on purpose of the row's x0 and dx staying valid.
    histo[i].SetScale(0.0, 0.0, 0);
  }
  Kel_PZE::Clear();
}

bool Kel_PZE_DTC::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_DTC*>(other);
  if (src == nullptr || src == this) {
    return true;
  }
  x0 = src->x0;
  dx = src->dx;
  firstPair = src->firstPair;
  secondPair = src->secondPair;
  for (int i = 0; i < 2; ++i) {
    stats[i].CopyFrom(&src->stats[i]);
    histo[i].CopyFrom(&src->histo[i]);
  }
  extra = src->extra;
  limits.CopyFrom(&src->limits);
  format.CopyFrom(&src->format);
  for (int i = 0; i < 5; ++i) {
    diagnosis[i].CopyFrom(&src->diagnosis[i]);
  }
  return true;
}

void Kel_PZE_DTC::Renumber(std::int32_t offset, std::int32_t mask) {
  Kel_PZE::Renumber(offset, mask);
  // The row's own number is the base's task; the five references point into the diagnosis table,
  // so they are handled with that table's number.
  for (Kel_ER_DIA& d : diagnosis) {
    d.RenumberIn(offset, mask, Kel_PZE_DIA::kTable);
  }
}

bool Kel_PZE_DTC::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (const std::optional<bool> common = BindCommonBox(field, fieldId)) {
    return *common;
  }
  switch (fieldId) {
    case kFieldExtra:
      return field->BindDouble(&extra);
    case kFieldStep:
      return field->BindDouble(&dx);
    case kFieldStart:
      return field->BindDouble(&x0);
    case kFieldFirstPair:
      return field->BindShort(&firstPair);
    case kFieldSecondPair:
      return field->BindShort(&secondPair);
    default:
      break;
  }
  // The limits, the diagnoses and the second limits each take a run of consecutive ids, and the
  // offset in the run is the array index. An id that nothing here claims goes on to the number
  // format.
  if (fieldId >= kFieldLimit0 && fieldId < kFieldLimit0 + 4) {
    return field->BindDouble(&limits.limit[fieldId - kFieldLimit0]);
  }
  if (fieldId >= kFieldDiagnosis0 && fieldId < kFieldDiagnosis0 + 5) {
    return diagnosis[fieldId - kFieldDiagnosis0].ToBox(field);
  }
  if (fieldId >= kFieldSecondLimit0 && fieldId < kFieldSecondLimit0 + 4) {
    return field->BindDouble(&secondLimits.limit[fieldId - kFieldSecondLimit0]);
  }
  return format.BindBox(field, fieldId);
}

// value is changed in place when the diagnosis asks for the limit instead, and holder is shared
// between calls so that the highest priority collects in it. The class is returned even when no
// diagnosis is bound to it.
std::int16_t Kel_PZE_DTC::Classify(std::uint8_t status, double& value, Kel_ER_DIA& holder) const {
  std::int16_t c = 0;
  if ((State() & kRawClass) != 0) {
    // The class comes from the low three bits of the status byte, and the limits are not
    // consulted: status 2 gives class 3. Values 5 to 7 give 6 to 8, which have no diagnosis and
    // are returned as they are by the range test below.
    c = static_cast<std::int16_t>((status & 7) + 1);
  } else if ((State() & kByLimits) != 0) {
    c = limits.Classify(value);
  }
  if (c < 1 || c > 5) {
    return c;
  }
  const Kel_ER_DIA& ref = diagnosis[c - 1];
  const Kel_PZE_DIA* dia = ref.Row();
  if (ref.Number() == 0 || dia == nullptr) {
    return c;
  }
  ref.OfferDiagnosis(holder);
  if (dia->SubstitutesLimit() && c != 3) {
    // Five classes map to four limits because class 3 has none: 1 and 2 use index 0 and 1, 4 and 5
    // use 2 and 3. A value of 9.5 in class 5 with an outer high limit of 9 becomes 9.
    const double bound = limits.limit[c < 3 ? c - 1 : c - 2];
    // Only a value that is not a number can stand beyond a limit that is not set.
    if (bound != 0.0) {
      value = bound;
    }
  }
  return c;
}

void Kel_PZE_DTC::AfterBindBox(Kel_BOX0* field) {
  // A width of 0 means the row has no number format yet, so the box keeps its own.
  if (field == nullptr || format.width == 0) {
    return;
  }
  // Only the last two digits of the id count, so ids that differ by whole hundreds are treated
  // alike.
  const int id = field->GetFieldId() % 100;
  const bool step = id == kFieldStep;
  // On a logarithmic scale the step is not in the measured unit, so it gets a text of its own
  // instead of the row's format.
  if (step && (State() & kLogScale) != 0) {
    field->SetUnitText("per decade");
    field->Format().access = 10;
  } else if (step || id == kFieldExtra || id == kFieldStart ||
             (id >= kFieldLimit0 && id < kFieldLimit0 + 4)) {
    field->ApplyNumberFormat(&format);
  } else if (id == kFieldDiagnosis0 + 1 || id == kFieldDiagnosis0 + 2) {
    field->Format().access = (State() & kRawClass) != 0 ? 18 : 0;
  }
}

// Either state bit is enough to feed both the accumulator and the histogram. Sets are numbered 1
// and 2; any other number is ignored.
void Kel_PZE_DTC::AddValue(double value, int set) {
  if ((State() & (kStatistics | kHistogram)) == 0 || set < 1 || set > 2) {
    return;
  }
  stats[set - 1].Add(value);
  histo[set - 1].Add(value);
}

// The histograms hold their own copy of the scale. After x0, dx or the logarithmic bit changes,
// this must run before class bounds are used; the readers leave it to CheckRefs.
void Kel_PZE_DTC::ApplyHistoScale() {
  const std::int32_t mode = (State() & kLogScale) != 0 ? Kel_HISTO::kLogMode : 0;
  for (Kel_HISTO& h : histo) {
    h.SetScale(x0, dx, mode);
  }
}

void Kel_PZE_DTC::ResetStatistics() {
  for (int i = 0; i < 2; ++i) {
    stats[i].Clear();
    histo[i].ClearCounts();
  }
}

namespace {

// One statistics line of the set: accumulator or histogram.
bool WriteStat(const Kel_PZE_DTC& row, int which, Kel_BLC* line) {
  // Index 0 and 1 are the accumulators, 2 and 3 the histograms; the two order tables below are
  // written in these indices.
  return which < 2 ? row.stats[which].WriteText(line) : row.histo[which - 2].WriteText(line);
}

void ReadStat(Kel_PZE_DTC& row, int which, Kel_BLC* line) {
  if (which < 2) {
    row.stats[which].ReadText(line);
  } else {
    row.histo[which - 2].ReadText(line);
  }
}

// Record lines 11-14 and text sub-lines 3-6 hold the same four, in different orders.
constexpr int kRecordOrder[4] = {0, 1, 2, 3};
constexpr int kTextOrder[4] = {0, 2, 1, 3};

}  // namespace

// A refused digit leaves the former fill in place.
bool Kel_PZE_DTC::SetFill(char c) {
  if (ContinuesNumber(c)) {
    return false;
  }
  format.prefix = c;
  return true;
}

void Kel_PZE_DTC::AppendFillAndUnit(Kel_BLC* line) {
  // A digit fill never reaches a line: it would read back as decimals.
  line->PutChar(ContinuesNumber(format.prefix) || format.prefix == 0 ? ' ' : format.prefix);
  if (format.unit.Length() > 0) {
    AppendWhole(line, &format.unit);
  }
}

void Kel_PZE_DTC::ReadFillAndUnit(Kel_BLC* line) {
  // Starting from 0 lets a line that ends after the decimals come out with a blank fill.
  unsigned char c = 0;
  line->GetChar(c);
  format.prefix = (c == 0 || ContinuesNumber(static_cast<char>(c))) ? ' ' : static_cast<char>(c);
  format.unit.Clear();
  line->ReadRest(&format.unit);
  LimitText(format.unit, kUnitMax);
}

void Kel_PZE_DTC::ReadRefs(Kel_BLC* line) {
  for (Kel_ER_DIA& d : diagnosis) {
    d.SetNumber(line->ReadInt());
  }
}

void Kel_PZE_DTC::ReadLimits(Kel_BLC* line) {
  for (double& l : limits.limit) {
    // A number that is not finite becomes 0 and so reads as a limit that is not set.
    l = FiniteOrZero(line->ReadReal());
  }
}

bool Kel_PZE_DTC::WriteRecords(Kel_BLC_PZ* stream) {
  const RowStart start = StartRecords(*this, stream);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  Kel_BLC_STR& line = stream->Line();
  AppendNumbers(&line, {kClassId, kRefsLine});
  // ReadExtraRecord steps over this "1:" with one integer and one skipped character, so both sides
  // must change together. The statistics lines carry no such prefix.
  AppendWholeText(&line, "1:");
  for (const Kel_ER_DIA& d : diagnosis) {
    line.AppendInt(d.Number(), 0, ' ');
  }
  format.WriteText(&line);
  if (!stream->WriteLine() || !StartFamilyLine(line)) {
    return false;
  }
  AppendNumbers(&line, {kClassId, kLimitsLine});
  AppendWholeText(&line, "1:");
  // The extra value stands before the limits here but after them on the text line, which is why
  // ReadLimits leaves it to its callers.
  line.AppendGeneral(FiniteOrZero(extra), 6, 's');
  line.PutChar(' ');
  AppendCoefficients(&line, limits.limit, 4);
  line.AppendInt(firstPair, 0, ':');
  line.AppendInt(secondPair, 0, ' ');
  AppendWholeText(&line, " 0 0 11 Tols");
  if (!stream->WriteLine() || !StartFamilyLine(line)) {
    return false;
  }
  AppendNumbers(&line, {kClassId, kScaleLine});
  AppendWholeText(&line, "1:");
  const double scale[2] = {x0, dx};
  AppendCoefficients(&line, scale, 2);
  AppendWholeText(&line, " 0 0 11 X0 dX");
  if (!stream->WriteLine()) {
    return false;
  }
  // The accumulators alone decide: if either has values, all four lines are written, otherwise
  // none. AddValue feeds both kinds together, so the histograms need no test of their own.
  if (!stats[0].HasValues() && !stats[1].HasValues()) {
    return true;
  }
  for (int i = 0; i < 4; ++i) {
    if (!StartFamilyLine(line)) {
      return false;
    }
    AppendNumbers(&line, {kClassId, kFirstStatLine + i});
    if (!WriteStat(*this, kRecordOrder[i], &line) || !stream->WriteLine()) {
      return false;
    }
  }
  return true;
}

std::int16_t Kel_PZE_DTC::ReadExtraRecord(Kel_BLC_PZ* stream) {
  if (stream == nullptr) {
    return ST_NOT_MINE;
  }
  const std::int16_t type = stream->Type();
  if (type >= kFirstStatLine && type <= kLastStatLine) {
    ReadStat(*this, kRecordOrder[type - kFirstStatLine], &stream->Line());
    return ST_OK;
  }
  if (type != kRefsLine && type != kLimitsLine && type != kScaleLine) {
    return ST_NOT_MINE;
  }
  Kel_BLC_STR& line = stream->Line();
  line.ReadInt();
  line.Skip(1);
  if (type == kRefsLine) {
    ReadRefs(&line);
    format.ReadText(&line);
    LimitText(format.unit, kUnitMax);
    // A file can hold a digit as fill although SetFill refuses it; it is replaced before it can be
    // written behind the decimals.
    if (ContinuesNumber(format.prefix)) {
      format.prefix = ' ';
    }
  } else if (type == kLimitsLine) {
    extra = FiniteOrZero(line.ReadReal());
    ReadLimits(&line);
    firstPair = static_cast<std::int16_t>(line.ReadInt());
    secondPair = static_cast<std::int16_t>(line.ReadInt());
  } else {
    x0 = FiniteOrZero(line.ReadReal());
    dx = FiniteOrZero(line.ReadReal());
  }
  return ST_OK;
}

bool Kel_PZE_DTC::WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                                 bool strict) {
  Kel_BLC_STR line;
  const RowStart start = StartTextLines(*this, block, index, firstId, strict, line);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  // X0 and dX first, with a blank fill and no unit: a fill right after dX could be read into
  // it, so the line of the references, read next, gives the fill and the unit.
  AppendNumbers(&line, {firstId + kStatOffset + kScaleKind, index, format.kind, format.width,
                        format.decimals});
  const double scale[2] = {x0, dx};
  AppendCoefficients(&line, scale, 2);
  if (!block->AppendLine(&line)) {
    return false;
  }
  line.Clear();
  AppendNumbers(&line, {firstId + kRefsKind, index});
  for (const Kel_ER_DIA& d : diagnosis) {
    line.AppendInt(d.Number(), 0, ' ');
  }
  AppendNumbers(&line, {format.kind, format.width});
  // The decimals are written without a trailing separator because the next character is the fill,
  // which ReadFillAndUnit takes as exactly one character.
  line.AppendInt(format.decimals, 0, 0);
  AppendFillAndUnit(&line);
  if (!block->AppendLine(&line)) {
    return false;
  }
  line.Clear();
  AppendNumbers(&line, {firstId + kLimitsKind, index});
  AppendCoefficients(&line, limits.limit, 4);
  AppendCoefficients(&line, &extra, 1);
  AppendWholeText(&line, " C DTO");
  if (!block->AppendLine(&line)) {
    return false;
  }
  line.Clear();
  AppendNumbers(&line, {firstId + kPairsKind, index, firstPair, secondPair});
  AppendWholeText(&line, " C DTO");
  if (!block->AppendLine(&line)) {
    return false;
  }
  // As in the records, nothing is written for empty accumulators, so a reader gets no statistics
  // lines for such a row.
  if (!stats[0].HasValues() && !stats[1].HasValues()) {
    return true;
  }
  for (int i = 0; i < 4; ++i) {
    line.Clear();
    AppendNumbers(&line, {firstId + kStatOffset + kFirstStatKind + i, index});
    if (!WriteStat(*this, kTextOrder[i], &line) || !block->AppendLine(&line)) {
      return false;
    }
  }
  return true;
}

void Kel_PZE_DTC::ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format_,
                               Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  if (kind >= kStatOffset) {
    ReadStatTextLine(static_cast<std::int16_t>(kind - kStatOffset), index, format_, line);
  } else {
    ReadTolTextLine(kind, index, format_, line);
  }
}

void Kel_PZE_DTC::ReadTolTextLine(std::int16_t e, std::int32_t index, std::int16_t lineFormat,
                                  Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  switch (e) {
    case 0:
      if (lineFormat == kOldFormat) {
        SetKind(LowByte(line->ReadInt()));
      }
      // These two numbers have to be read to reach the limits behind them; the row ends up with
      // width 10 and 2 decimals whatever they say.
      format.width = SaturateTo<std::uint8_t>(static_cast<std::int64_t>(line->ReadInt()));
      format.decimals = SaturateTo<std::uint8_t>(static_cast<std::int64_t>(line->ReadInt()));
      ReadLimits(line);
      ReadRefs(line);
      // Old lines end with the references, so the extra value keeps what it had.
      if (lineFormat != kOldFormat) {
        extra = FiniteOrZero(line->ReadReal());
      }
      format.width = 10;
      format.decimals = 2;
      return;
    case kRefsKind:
      ReadRefs(line);
      format.kind = static_cast<std::uint8_t>(line->ReadInt() & 0x0F);
      format.width = SaturateTo<std::uint8_t>(static_cast<std::int64_t>(line->ReadInt()));
      format.decimals = SaturateTo<std::uint8_t>(static_cast<std::int64_t>(line->ReadInt()));
      ReadFillAndUnit(line);
      return;
    case kLimitsKind:
      ReadLimits(line);
      extra = FiniteOrZero(line->ReadReal());
      // The older lines stop here; a pairs line after them gives the row's own.
      firstPair = 2;
      secondPair = 3;
      return;
    case kPairsKind:
      firstPair = static_cast<std::int16_t>(line->ReadInt());
      secondPair = static_cast<std::int16_t>(line->ReadInt());
      return;
    default:
      break;
  }
  Kel_PZE::ReadTextLine(e, index, lineFormat, line);
  // Older files kept other state bits; today's lines carry the state as it is.
  if (e == 1 && lineFormat == kOldFormat) {
    // The kind read by the base is replaced as a whole. The raw-class bit wins over the statistics
    // bit, and a row with neither keeps its state unchanged.
    if ((State() & kRawClass) != 0) {
      SetKind(kRawClass);
    } else if ((State() & kStatistics) != 0) {
      SetKind(0x50);
    }
  }
}

void Kel_PZE_DTC::ReadStatTextLine(std::int16_t e, std::int32_t index, std::int16_t lineFormat,
                                   Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  if (e == 0) {
    if (lineFormat == kOldFormat) {
      SetKind(LowByte(line->ReadInt()));
    }
    format.SetDefault();
    // Two numbers are passed over here; x0 and dx follow them.
    line->ReadInt();
    line->ReadInt();
    x0 = FiniteOrZero(line->ReadReal());
    dx = FiniteOrZero(line->ReadReal());
    format.width = 10;
    format.decimals = 2;
    return;
  }
  if (e == kScaleKind) {
    // The default wipes the format, so the references line has to come after this one to give the
    // final fill and unit, the order WriteTextLines keeps.
    format.SetDefault();
    format.kind = static_cast<std::uint8_t>(line->ReadInt() & 0x0F);
    format.width = SaturateTo<std::uint8_t>(static_cast<std::int64_t>(line->ReadInt()));
    format.decimals = SaturateTo<std::uint8_t>(static_cast<std::int64_t>(line->ReadInt()));
    x0 = FiniteOrZero(line->ReadReal());
    dx = FiniteOrZero(line->ReadReal());
    ReadFillAndUnit(line);
    return;
  }
  if (e >= kFirstStatKind && e <= kLastStatKind) {
    ReadStat(*this, kTextOrder[e - kFirstStatKind], line);
    return;
  }
  Kel_PZE::ReadTextLine(e, index, lineFormat, line);
  if (e == 1) {
    // A row read from such a line gets its number raised by 5000, so 12 becomes 5012. The base
    // must have read the line first, and the unsigned sum avoids undefined signed overflow.
    SetNumber(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(GetNumber()) + kOldStatNumberOffset));
  }
}

Kel_PZO_DTC::Kel_PZO_DTC() {
  m_firstId = kFirstId;
  m_lastId = kLastId;
}

Kel_PZO_DTC::~Kel_PZO_DTC() {
  Clear();
}

Kel_ELLI* Kel_PZO_DTC::NewElement() {
  auto* row = new (std::nothrow) Kel_PZE_DTC();
  if (row != nullptr) {
    row->Clear();
  }
  return row;
}

// To be called after loading, and again after the diagnosis table changes. Without a diagnosis
// table the histogram scales are still set, but no reference is resolved and the result is false.
bool Kel_PZO_DTC::CheckRefs() {
  if (!EnsureZeroHead()) {
    return false;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_PZE_DTC* row = ToleranceAt(i);
    if (row == nullptr) {
      continue;
    }
    row->ApplyHistoScale();
    for (Kel_ER_DIA& d : row->diagnosis) {
      if (diagnoses != nullptr) {
        d.ResolveIn(diagnoses, row, false);
      }
    }
  }
  return diagnoses != nullptr;
}

bool Kel_PZO_DTC::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

Kel_PZE_DTC* Kel_PZO_DTC::ToleranceAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_DTC*>(RowAt(i));
}

void Kel_PZO_DTC::ResetStatistics() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_DTC* row = ToleranceAt(i)) {
      row->ResetStatistics();
    }
  }
}

std::uint16_t Kel_PZO_DTC::FieldKeyMask(std::int16_t fieldId) {
  // The five diagnosis fields count as references and get the key mask for those; the others are
  // left to the shared rule.
  return EvaluationFieldKeyMask(fieldId, fieldId >= Kel_PZE_DTC::kFieldDiagnosis0 &&
                                             fieldId < Kel_PZE_DTC::kFieldDiagnosis0 + 5);
}

void Kel_PZO_DTC::DrawCurrent(Kel_MSK* form, Kel_DC* surface) {
  Kel_PZO::DrawCurrent(form, surface);
  auto* row = dynamic_cast<Kel_PZE_DTC*>(Selected());
  if (form == nullptr || surface == nullptr || row == nullptr) {
    return;
  }
  Kel_BLC_STR text(256);
  for (int k = 0; k < 5; ++k) {
    Kel_BOX0* box =
        EvaluationFormField(form, static_cast<std::int16_t>(Kel_PZE_DTC::kFieldDiagnosis0 + k));
    const Kel_PZE_DIA* dia = row->diagnosis[k].Row();
    // A reference without a row has no caption, and a form may leave out a diagnosis field.
    if (box != nullptr && dia != nullptr) {
      text.Clear();
      dia->AppendText(&text);
      text.Terminate();
      surface->TextAtCell(&text, box->GetRightEdge() + 2, box->Format().row);
    }
  }
  // The class list needs a usable scale. The negated comparison also rejects a dx that is not a
  // number.
  if (row->x0 == 0.0 || !(row->dx > 0.0)) {
    return;
  }
  static constexpr std::int32_t kColumn = 56;
  static constexpr std::int32_t kRow = 5;
  text.Clear();
  row->AppendName(&text);
  text.Terminate();
  surface->TextAtCell(&text, kColumn, kRow);
  // x0 and dx are bound directly to form boxes, so the histogram may still hold an older scale.
  // Both histograms get the same one, so the bounds of the first stand for the second.
  row->ApplyHistoScale();
  const Kel_HISTO& h = row->histo[0];
  for (int k = 0; k < Kel_HISTO::kClasses; ++k) {
    // An end of 0 is written as blanks: the open ends of the outer classes.
    const double low = k == 0 ? 0.0 : h.ClassBound(k - 1);
    const double high = k == Kel_HISTO::kClasses - 1 ? 0.0 : h.ClassBound(k);
    text.Clear();
    row->format.FormatRange(low, high, &text);
    text.Terminate();
    surface->TextAtCell(&text, kColumn, kRow + 1 + k);
  }
}
