// Characteristics: the row with its keys, format and references, its lines in both file
// forms, and the list rebuilt, merged and checked against the measuring points.
#include "testprog/Kel_PZE_MRK.h"

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "measure/Kel_LINES.h"
#include "model/Kel_BOX0.h"
#include "testprog/Kel_PZO_MS.h"

namespace {

// A fill character that is a digit would be read into the number before it.
void TidyFormat(Kel_DF& format) {
  // Both directions pass through here, AppendFamilyFields before writing and ReadFamilyFields
  // after reading, so a format keeps the same limits in memory and in the file.
  LimitText(format.unit, kUnitMax);
  if (format.prefix >= '0' && format.prefix <= '9') {
    format.prefix = ' ';
  }
}

// The row's name after a separator; the path is cut to its length once it is whole.
void AppendPathPart(Kel_BLC_STR& path, const Kel_PZE* row, bool separator) {
  if (separator) {
    // The separator goes in even when the row is null, so FillFromPoint asks for one only with a
    // row it has already found. The first part comes without a separator and may be null; it then
    // adds nothing.
    path.PutChar('/');
  }
  if (row != nullptr) {
    row->AppendName(&path);
  }
}

}  // namespace

Kel_ER_MST::~Kel_ER_MST() = default;

Kel_PZE_MS* Kel_ER_MST::Row() const {
  return dynamic_cast<Kel_PZE_MS*>(m_row);
}

Kel_PZE_DPO* Kel_ER_MST::PositionRow() const {
  const Kel_PZE_MS* p = Row();
  return p != nullptr ? p->position.Row() : nullptr;
}

Kel_ER_DTC::~Kel_ER_DTC() = default;

Kel_PZE_DTC* Kel_ER_DTC::Row() const {
  return dynamic_cast<Kel_PZE_DTC*>(m_row);
}

Kel_PZE_MRK::Kel_PZE_MRK() {
  // Inside a constructor the call reaches this class's Clear, not an override of a class derived
  // from it.
  Clear();
}

Kel_PZE_MRK::~Kel_PZE_MRK() = default;

std::int16_t Kel_PZE_MRK::ClassId() const {
  return kClassId;
}

std::int16_t Kel_PZE_MRK::AltClassId() const {
  return kAltClassId;
}

std::int16_t Kel_PZE_MRK::TableNumber() const {
  return kTable;
}

void Kel_PZE_MRK::InitNew() {
  Kel_PZE::InitNew();
  format.SetDefault();
  // These pick the tolerance fields that BindBox shows as limits: upper 3 leads to field 42 and
  // lower 2 to field 41. A selector of 0, as Clear leaves it, shows no limit.
  upperSelector = 3;
  lowerSelector = 2;
  valueKind = 1;
  SetKind(kNewState);
}

void Kel_PZE_MRK::Clear() {
  point.Clear();
  tolerance.Clear();
  valueKind = 0;
  upperSelector = 0;
  lowerSelector = 0;
  quantity = 0;
  repetition = 0;
  positionNumber = 0;
  stepNumber = 0;
  for (std::int16_t& w : words) {
    w = 0;
  }
  Kel_PZE::Clear();
}

bool Kel_PZE_MRK::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_MRK*>(other);
  // A source of another row type still counts as a success: the base fields have been taken and
  // the fields below keep their values. Copying a row onto itself also ends here.
  if (src == nullptr || src == this) {
    return true;
  }
  point.CopyFrom(&src->point);
  tolerance.CopyFrom(&src->tolerance);
  format.CopyFrom(&src->format);
  valueKind = src->valueKind;
  upperSelector = src->upperSelector;
  lowerSelector = src->lowerSelector;
  quantity = src->quantity;
  repetition = src->repetition;
  positionNumber = src->positionNumber;
  stepNumber = src->stepNumber;
  for (int i = 0; i < 8; ++i) {
    words[i] = src->words[i];
  }
  return true;
}

// The row's own number is tested before the other's, so of two unnumbered rows each one sorts
// after the other. Row 0 against row 4 gives true, row 4 against row 0 gives false.
bool Kel_PZE_MRK::SortsAfter(const Kel_ELLI* other) const {
  const auto* o = dynamic_cast<const Kel_PZE_MRK*>(other);
  if (GetNumber() <= 0) {
    return true;
  }
  // Nothing sorts after an unnumbered row, so that one never moves towards the front.
  if (o == nullptr || o->GetNumber() <= 0) {
    return false;
  }
  const std::int32_t keys[4] = {positionNumber, stepNumber, repetition, quantity};
  const std::int32_t theirs[4] = {o->positionNumber, o->stepNumber, o->repetition, o->quantity};
  // The first key that differs decides. Position 2, step 5 sorts after position 2, step 3 whatever
  // the repetition and quantity; with all four equal the answer is true.
  for (int i = 0; i < 4; ++i) {
    if (keys[i] != theirs[i]) {
      return keys[i] > theirs[i];
    }
  }
  return true;
}

bool Kel_PZE_MRK::SameKeys(const Kel_PZE_MRK& other) const {
  return positionNumber == other.positionNumber && stepNumber == other.stepNumber &&
         repetition == other.repetition && quantity == other.quantity;
}

// Reads the bound row, so the point has to be bound first, as FillFromChannel and FieldRef do. The
// quantity is the one key not set here, since a point has several and only the channel or the user
// can choose.
bool Kel_PZE_MRK::FillFromPoint() {
  const Kel_PZE_MS* p = point.Row();
  if (p == nullptr) {
    return false;
  }
  repetition = p->Group();
  positionNumber = p->position.Number();
  stepNumber = p->step.Number();
  // Without both numbers the row keeps the text it had. Otherwise the text becomes
  // position/step/procedure/definition and ends early at the first link that is not bound.
  if (positionNumber > 0 && stepNumber > 0) {
    Kel_BLC_STR path;
    AppendPathPart(path, p->position.Row(), false);
    if (const Kel_PZE_DSE* step = p->step.Row()) {
      AppendPathPart(path, step, true);
      if (const Kel_PZE_DPR* proc = step->procedure.Row()) {
        AppendPathPart(path, proc, true);
        if (const Kel_PZE_MV* def = proc->mv.Row()) {
          AppendPathPart(path, def, true);
        }
      }
    }
    // The cut comes after all parts are joined, so a long position name can push the later parts
    // out of the 50 characters.
    path.LimitLen(kPathMax);
    path.Terminate();
    SetText(&path);
  }
  return true;
}

// The quantity counts from 1, so quantity 3 reads value[2]. The 0.0 for an unbound point or a
// quantity out of range looks the same as a measured zero; a caller that must tell them apart has
// to look at the point itself.
double Kel_PZE_MRK::Value() const {
  const Kel_PZE_MS* p = point.Row();
  if (p == nullptr || quantity < 1 || quantity > Kel_PZE_MS::kChannels) {
    return 0.0;
  }
  return p->record.value[quantity - 1];
}

// The widest of the format's width, the unit and the name: width 6, a unit of 2 and a name of 9
// characters give 9. A missing name leaves the other two.
std::int32_t Kel_PZE_MRK::NameWidth() const {
  std::int32_t w = format.width;
  if (format.unit.Length() > w) {
    w = format.unit.Length();
  }
  const Kel_BLC_STR* name = Name();
  if (name != nullptr && name->Length() > w) {
    w = name->Length();
  }
  return w;
}

bool Kel_PZE_MRK::FormatValue(Kel_BLC* text) {
  if (text == nullptr) {
    return false;
  }
  format.Format(Value(), text, 0);
  text->Terminate();
  return true;
}

bool Kel_PZE_MRK::FormatValueUnit(Kel_BLC* text) {
  if (!FormatValue(text)) {
    return false;
  }
  format.WriteUnit(text, 0);
  text->Terminate();
  return true;
}

bool Kel_PZE_MRK::FormatNameValue(Kel_BLC* text) {
  if (text == nullptr) {
    return false;
  }
  text->Clear();
  AppendName(text);
  return FormatValueUnit(text);
}

// The quantity is checked here because the point is asked by channel; a null text is refused
// further on, in the point's StateText.
bool Kel_PZE_MRK::FormatMsValue(Kel_BLC* text) const {
  const Kel_PZE_MS* p = point.Row();
  if (p == nullptr || quantity < 1 || quantity > Kel_PZE_MS::kChannels) {
    return false;
  }
  return p->ChannelDiagnosisText(quantity, text);
}

bool Kel_PZE_MRK::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  // A box made for another class is offered to the point first and then to the tolerance, and the
  // first that takes it wins. Unbound references are passed over.
  if (!AcceptsClassId(field->Format().classId)) {
    Kel_PZE_MS* p = point.Row();
    if (p != nullptr && p->BindBox(field, fieldId)) {
      return true;
    }
    Kel_PZE_DTC* tol = tolerance.Row();
    return tol != nullptr && tol->BindBox(field, fieldId);
  }
  // The format is asked before the id is replaced by the box's own and before the ids below 20 go
  // to the base row, so an id it takes never reaches the cases below.
  if (format.BindBox(field, fieldId)) {
    return true;
  }
  if (fieldId < 1) {
    fieldId = field->GetFieldId();
  }
  if (fieldId < 20) {
    return Kel_PZE::BindBox(field, fieldId);
  }
  if (fieldId >= kFieldWord0 && fieldId < kFieldWord0 + 8) {
    return field->BindShort(&words[fieldId - kFieldWord0]);
  }
  switch (fieldId) {
    case kFieldValueKind:
      return field->BindShort(&valueKind);
    case kFieldPoint:
      return point.ToBox(field);
    case kFieldStep:
      return field->BindLong(&stepNumber);
    case kFieldPosition:
      return field->BindLong(&positionNumber);
    case kFieldRepetition:
      return field->BindShort(&repetition);
    case kFieldQuantity:
      return field->BindShort(&quantity);
    case kFieldTolerance:
      return tolerance.ToBox(field);
    case kFieldLower:
      return field->BindShort(&lowerSelector);
    case kFieldUpper:
      return field->BindShort(&upperSelector);
    default:
      break;
  }
  // The shown value and limits are the point's and the tolerance's own fields.
  std::int16_t target = 0;
  Kel_ELE* row = nullptr;
  if (fieldId == kFieldPointValue || fieldId == kFieldPointDiagnosis) {
    // The low three bits of valueKind choose which group of the point's fields is shown, so 9
    // counts as 1. The diagnosis field forces group 3 whatever the row holds.
    const int kind = fieldId == kFieldPointDiagnosis ? 3 : valueKind & 7;
    const std::int16_t base[4] = {0, 329, 349, 369};
    if (kind < 1 || kind > 3) {
      return false;
    }
    // The quantity is the offset in the group: kind 1 with quantity 2 gives 329 + 2 = 331, which
    // the point passes on to its value record as 31.
    target = static_cast<std::int16_t>(base[kind] + quantity);
    row = point.Row();
    // The box must carry the class of the row it is handed to, or that row would treat it as a
    // foreign box and pass it on to its own links.
    field->Format().classId = Kel_PZE_MS::kClassId;
  } else if (fieldId >= kFieldTolValue && fieldId <= kFieldTolUpper) {
    const std::int16_t selector = fieldId == kFieldTolLower   ? lowerSelector
                                  : fieldId == kFieldTolUpper ? upperSelector
                                                              : 0;
    if (fieldId != kFieldTolValue && selector == 0) {
      return false;
    }
    // The tolerance's value is its field 31 and the limits start after 39, so selector 2 gives
    // field 41. Zero was refused above, as it would give 39.
    target = static_cast<std::int16_t>(fieldId == kFieldTolValue ? 31 : 39 + selector);
    row = tolerance.Row();
    field->Format().classId = Kel_PZE_DTC::kClassId;
  } else {
    return false;
  }
  return row != nullptr && row->BindBox(field, target);
}

// Shared by the record line and the text line. The order is the file format: nine numbers, the
// eight words, then the format's text, and ReadFamilyFields must take them in exactly this order.
void Kel_PZE_MRK::AppendFamilyFields(Kel_BLC* line) {
  AppendNumbers(line, {valueKind, point.Number(), positionNumber, stepNumber, repetition, quantity,
                       tolerance.Number(), lowerSelector, upperSelector});
  for (const std::int16_t w : words) {
    line->AppendInt(w, 0, ' ');
  }
  TidyFormat(format);
  format.WriteText(line);
}

// Only the numbers of the point and the tolerance come from the line. The rows behind them are
// bound later, by CheckRefs.
void Kel_PZE_MRK::ReadFamilyFields(Kel_BLC* line) {
  valueKind = LowShort(line->ReadInt());
  point.SetNumber(line->ReadInt());
  positionNumber = line->ReadInt();
  stepNumber = line->ReadInt();
  repetition = LowShort(line->ReadInt());
  quantity = LowShort(line->ReadInt());
  tolerance.SetNumber(line->ReadInt());
  lowerSelector = LowShort(line->ReadInt());
  upperSelector = LowShort(line->ReadInt());
  for (std::int16_t& w : words) {
    w = LowShort(line->ReadInt());
  }
  format.ReadText(line);
  TidyFormat(format);
}

// The base row's line is left to StartRecords; this adds the family line with the class id and
// type 2 in front, by which ReadExtraRecord knows it. Skip is reported as success, and an outcome
// other than Go or Skip as failure.
bool Kel_PZE_MRK::WriteRecords(Kel_BLC_PZ* stream) {
  const RowStart start = StartRecords(*this, stream);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  Kel_BLC_STR& line = stream->Line();
  AppendNumbers(&line, {kClassId, kFamilyLine});
  AppendFamilyFields(&line);
  return stream->WriteLine();
}

// Called from the base class's ReadRecord loop for lines that are neither a row line nor the end
// record. ST_NOT_MINE lets that loop read past a line of an unknown type, and ST_OK makes it go on
// to the next line.
std::int16_t Kel_PZE_MRK::ReadExtraRecord(Kel_BLC_PZ* stream) {
  if (stream == nullptr || stream->Type() != kFamilyLine) {
    return ST_NOT_MINE;
  }
  ReadFamilyFields(&stream->Line());
  return ST_OK;
}

bool Kel_PZE_MRK::WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                                 bool strict) {
  Kel_BLC_STR line;
  const RowStart start = StartTextLines(*this, block, index, firstId, strict, line);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  // The family kind is 0, so with a first id of 30 this line starts with 30, while the base row's
  // line starts with 31.
  AppendNumbers(&line, {firstId + kFamilyKind, index});
  AppendFamilyFields(&line);
  return block->AppendLine(&line);
}

void Kel_PZE_MRK::ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                               Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  if (kind == kFamilyKind) {
    ReadFamilyFields(line);
    return;
  }
  // Here `format` is the layout number of the file, such as 71, and hides the member of the same
  // name. The family line above is read the same way for every layout.
  Kel_PZE::ReadTextLine(kind, index, format, line);
}

Kel_PZO_MRK::Kel_PZO_MRK() {
  m_firstId = kFirstId;
  m_lastId = kLastId;
}

Kel_PZO_MRK::~Kel_PZO_MRK() = default;

Kel_ELLI* Kel_PZO_MRK::NewElement() {
  auto* row = new Kel_PZE_MRK();
  row->Clear();
  return row;
}

bool Kel_PZO_MRK::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

Kel_PZE_MRK* Kel_PZO_MRK::CharacteristicAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_MRK*>(At(i));
}

// Taking a quantity comes first: without it no flag helps. After that either the channel's own
// flag or the one in its tolerance's state is enough.
bool Kel_PZO_MRK::Yields(const Kel_ER_MW_DTC& channel) {
  if (!channel.TakesQuantity()) {
    return false;
  }
  if (channel.IsCharacteristic()) {
    return true;
  }
  const Kel_PZE_DTC* tol = channel.Row();
  return tol != nullptr && (tol->State() & Kel_ER_MW::kCharacteristic) != 0;
}

// The common walk of Rebuild and Merge, in list order and then channel order. It uses `points`
// unchecked, so both callers test it first. When fn returns false the whole walk ends, not just
// the current point.
template <class Fn>
void Kel_PZO_MRK::ForEachYield(Fn&& fn) {
  for (std::int32_t i = 0; i < points->Count(); ++i) {
    Kel_PZE_MS* p = points->PointAt(i);
    // The callers name new rows with p.step.Row()->Name() and no check of their own, so a point
    // without a step must not get past this line.
    if (p == nullptr || p->GetNumber() <= 0 || p->step.Row() == nullptr) {
      continue;
    }
    const Kel_PZE_DPR* proc = p->Procedure();
    if (proc == nullptr) {
      continue;
    }
    for (const Kel_ER_MW_DTC& c : proc->channel) {
      if (Yields(c) && !fn(*p, c)) {
        return;
      }
    }
  }
}

void Kel_PZO_MRK::FillFromChannel(Kel_PZE_MRK& row, Kel_PZE_MS& p, const Kel_ER_MW_DTC& c) {
  // Bound first, because FillFromPoint reads the keys through this reference.
  row.point.Bind(&p);
  row.FillFromPoint();
  row.quantity = static_cast<std::int16_t>(c.ChannelKind());
  // A channel without a tolerance leaves the row's tolerance number and format as the caller
  // prepared them.
  if (const Kel_PZE_DTC* tol = c.Row()) {
    // Only the number: the check binds the row.
    row.tolerance.SetNumber(tol->GetNumber());
    row.format.CopyFrom(&tol->format);
  }
}

// The highest number only ever rises here. With 7 as the highest, a new row takes 8 and the mark
// moves to 8, so the next row gets 9.
void Kel_PZO_MRK::TakeNumber(Kel_PZE_MRK& row, std::int32_t number) {
  row.SetNumber(number);
  if (number > HighestNumber()) {
    SetHighestNumber(number);
  }
}

// Rows are not matched against each other: two channels with the same keys give two rows. When a
// row cannot be appended the walk stops, the rows made so far stay in the list and the result is
// false.
bool Kel_PZO_MRK::Rebuild() {
  Clear();
  if (points == nullptr) {
    return false;
  }
  bool ok = true;
  ForEachYield([&](Kel_PZE_MS& p, const Kel_ER_MW_DTC& c) {
    const std::int32_t next = HighestNumber() + 1;
    auto* row = dynamic_cast<Kel_PZE_MRK*>(AppendNew());
    if (row == nullptr) {
      ok = false;
      return false;
    }
    row->InitNew();
    FillFromChannel(*row, p, c);
    TakeNumber(*row, next);
    row->SetName(p.step.Row()->Name());
    return true;
  });
  return ok;
}

Kel_PZE_MRK* Kel_PZO_MRK::FindMatch(const Kel_PZE_MRK& row) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_PZE_MRK* m = CharacteristicAt(i);
    if (m != nullptr && m->SameKeys(row)) {
      return m;
    }
  }
  return nullptr;
}

// Nothing is removed: a row whose keys no longer belong to any flagged channel stays in the list.
// FindMatch also sees rows appended during this pass, so a second channel with the same keys meets
// the row just made instead of adding another.
bool Kel_PZO_MRK::Merge() {
  if (points == nullptr) {
    return false;
  }
  Kel_PZE_MRK scratch;
  bool ok = true;
  ForEachYield([&](Kel_PZE_MS& p, const Kel_ER_MW_DTC& c) {
    // The one scratch row serves every channel, so it is emptied each time; otherwise a channel
    // without a tolerance would inherit the tolerance of the one before.
    scratch.Clear();
    scratch.SetNumber(0);
    scratch.InitNew();
    FillFromChannel(scratch, p, c);
    Kel_PZE_MRK* m = FindMatch(scratch);
    if (m == nullptr) {
      // A new row is named as Rebuild names it.
      scratch.SetName(p.step.Row()->Name());
      const std::int32_t next = HighestNumber() + 1;
      auto* copy = dynamic_cast<Kel_PZE_MRK*>(AppendCopyOf(&scratch));
      if (copy == nullptr) {
        ok = false;
        return false;
      }
      TakeNumber(*copy, next);
    } else if ((m->State() & Kel_PZE_MRK::kProtected) == 0) {
      // The user's name and text stay with the row; everything else follows the point.
      scratch.SetNumber(m->GetNumber());
      scratch.SetSortKey(m->GetSortKey());
      scratch.SetName(m->Name());
      scratch.SetText(m->Text());
      m->CopyFrom(&scratch);
    }
    return true;
  });
  return ok;
}

// The keys, not the stored point number, find the point, so the reference still holds after the
// points were renumbered. A row whose state is 0 or below, or whose keys match no point, is left
// unbound by CheckRefs.
void Kel_PZO_MRK::ResolvePoint(Kel_PZE_MRK& row) {
  if (row.State() <= 0 || points == nullptr) {
    return;
  }
  const Kel_PZE_MS* p = points->FindPoint(row.positionNumber, row.stepNumber, row.repetition);
  if (p == nullptr) {
    return;
  }
  row.point.SetNumber(p->GetNumber());
  row.point.ResolveIn(points, &row, true);
}

bool Kel_PZO_MRK::CheckRefs() {
  if (points == nullptr || points->tolerances == nullptr) {
    return false;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_PZE_MRK* row = CharacteristicAt(i);
    if (row == nullptr) {
      continue;
    }
    row->ClearUnresolved();
    // Both references are let go before the lookup, so a row that finds nothing does not keep a
    // pointer from an earlier check.
    row->point.Bind(nullptr);
    row->tolerance.Bind(nullptr);
    ResolvePoint(*row);
    row->tolerance.ResolveIn(points->tolerances, row, false);
  }
  return true;
}

bool Kel_PZO_MRK::FieldRef(Kel_BOX0* field) {
  auto* row = dynamic_cast<Kel_PZE_MRK*>(Selected());
  if (field == nullptr || row == nullptr || field->GetFieldId() != Kel_PZE_MRK::kFieldPoint) {
    return false;
  }
  // A point that is already bound is used as it is; only an unbound one is looked up by its
  // number. The row's keys are then replaced by those of the point.
  if (row->point.Row() == nullptr &&
      (points == nullptr || !row->point.ResolveIn(points, row, true))) {
    return false;
  }
  return row->FillFromPoint();
}
