// The measuring-point list: the next point of a run by the run rules, the overall result of
// the piece, and the links from the selected point into the program's tables.
#include "testprog/Kel_PZO_MS.h"

#include "base/Kel_FILE.h"
#include "measure/Kel_DHW.h"
#include "measure/Kel_PZE_DSO.h"
#include "model/Kel_BOX0.h"

Kel_STATUS_SINK::~Kel_STATUS_SINK() = default;

namespace {

// Shared by all Kel_GES objects and replaced without being deleted here, so an installed sink has
// to stay alive until another one or null takes its place.
Kel_STATUS_SINK* g_statusSink = nullptr;

}  // namespace

Kel_STATUS_SINK* Kel_SetStatusSink(Kel_STATUS_SINK* sink) {
  Kel_STATUS_SINK* previous = g_statusSink;
  g_statusSink = sink;
  return previous;
}

Kel_GES::~Kel_GES() = default;

// Turns a running result into a verdict: 0x80 becomes 0x04, which IsGood accepts, while 0x90
// becomes 0x14 and counts as failed. A second call finds kRunning gone and changes nothing.
void Kel_GES::EndRun() {
  if ((flags & kRunning) != 0) {
    flags = static_cast<std::uint16_t>((flags & ~kRunning) | kRunEnded);
  }
}

// The last pair also covers a result that has no verdict yet: after Reset or during a run without
// errors the masked flags are 0, which is neither good nor an error.
void Kel_GES::ResultColors(std::int16_t& first, std::int16_t& second) const {
  if (IsGood()) {
    first = 2;
    second = 14;
  } else if ((flags & kErrorBit) != 0) {
    first = 12;
    second = 15;
  } else {
    first = 4;
    second = 15;
  }
}

const Kel_PZE* Kel_GES::ShownRow(std::int16_t kind) const {
  if (deciding == nullptr) {
    return nullptr;
  }
  if (kind == 1) {
    if (const Kel_PZE_DSO* bin = deciding->bin.Row()) {
      return bin;
    }
  }
  return deciding;
}

void Kel_GES::FormatStatus(std::int16_t kind, Kel_BLC* text) const {
  if (text == nullptr) {
    return;
  }
  text->Clear();
  if (const Kel_PZE* row = ShownRow(kind)) {
    row->AppendName(text);
    text->PutChar(';');
    row->AppendText(text);
  }
  // Also reached without a row, so the caller gets a terminated empty text and not the earlier
  // contents.
  text->Terminate();
}

void Kel_GES::ShowInStatus(std::int16_t kind) const {
  if (g_statusSink == nullptr) {
    return;
  }
  std::int16_t first = 0;
  std::int16_t second = 0;
  ResultColors(first, second);
  Kel_BLC_STR text;
  FormatStatus(kind, &text);
  g_statusSink->SetStatusColors(kStatusField, first, second);
  g_statusSink->SetStatusString(kStatusField, &text);
}

// Sends only an empty string; the colours of the last ShowInStatus are not taken back.
void Kel_GES::ClearStatus() const {
  if (g_statusSink != nullptr) {
    Kel_BLC_STR empty;
    g_statusSink->SetStatusString(kStatusField, &empty);
  }
}

Kel_PZO_MS::Kel_PZO_MS() = default;

Kel_PZO_MS::~Kel_PZO_MS() = default;

Kel_ELLI* Kel_PZO_MS::NewElement() {
  auto* point = new Kel_PZE_MS();
  point->Clear();
  return point;
}

bool Kel_PZO_MS::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

void Kel_PZO_MS::DropAll() {
  // Counted up before the points go, so a generation kept from earlier no longer matches once its
  // points are dropped.
  ++m_generation;
  Clear();
}

// Null for an element that is not a measuring point, which is why the loops below test each result
// before using it.
Kel_PZE_MS* Kel_PZO_MS::PointAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_MS*>(At(i));
}

void Kel_PZO_MS::ResetRun() {
  m_result.Reset();
  ClearResults();
}

void Kel_PZO_MS::ClearResults() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_MS* point = PointAt(i)) {
      // A leftover bit 4 would make SelectNextFrom pass over the point for the next piece.
      point->state = 0;
      point->raw.Clear();
      point->record.Clear();
      for (std::uint8_t& c : point->channelClass) {
        c = 0;
      }
    }
  }
}

// Keeps only the bits set in the mask: with 0xFB a state of 0x05 becomes 0x01, so bit 4 no longer
// holds the point out of the run.
void Kel_PZO_MS::MaskStates(std::uint8_t mask) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_MS* point = PointAt(i)) {
      point->state = static_cast<std::uint8_t>(point->state & mask);
    }
  }
}

// Asks only for a resolved point with a bound step and leaves the states alone. The position rules
// of Takes are not applied, so true does not promise that SelectNext finds a point.
bool Kel_PZO_MS::HasTestableRows() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    const Kel_PZE_MS* point = PointAt(i);
    if (point != nullptr && !point->IsUnresolved() && point->step.Row() != nullptr) {
      return true;
    }
  }
  return false;
}

// Only whether `point` is null matters here. The search goes on from the list's selection, so a
// selection moved between two calls also moves the next point.
bool Kel_PZO_MS::SelectNext(Kel_PZE_MS*& point) {
  return SelectNextFrom(point == nullptr, point);
}

bool Kel_PZO_MS::Takes(Kel_PZE_MS& point) {
  const Kel_PZE_DSE* step = point.step.Row();
  if (step == nullptr) {
    return false;
  }
  const std::int16_t kind = step->State();
  // Steps of other states are taken without a look at the position. For 1 and 9 the position must
  // have bit 2 set: state 3 lets the point in, state 1 keeps it out, and a point without a
  // position row is taken.
  if (kind != 1 && kind != 9) {
    return true;
  }
  const Kel_PZE_DPO* pos = point.position.Row();
  // The first point of a position is exempt, so a diagnosis that ends the position reaches only
  // the points behind it.
  if ((point.pointFlags & Kel_PZE_MS::kFirstOfPosition) == 0 && pos != nullptr) {
    const Kel_PZE_DIA* dia = pos->diagnosis.Row();
    if (dia != nullptr && dia->SkipsRestOfPosition()) {
      point.state = Kel_PZE_MS::kSkipped;
      return false;
    }
  }
  return pos == nullptr || (pos->State() & 2) != 0;
}

bool Kel_PZO_MS::SelectNextFrom(bool fromStart, Kel_PZE_MS*& point) {
  // With point 4 selected the search starts at 5; the lower bound guards against an index that is
  // still negative after adding one.
  for (std::int32_t i = fromStart ? 0 : SelectedIndex() + 1; i >= 0 && i < Count(); ++i) {
    Kel_PZE_MS* p = PointAt(i);
    // Takes stands last because it can write kSkipped into the state, which must not happen to
    // points already ruled out by the other tests.
    if (p == nullptr || (p->state & 4) != 0 || p->IsUnresolved() || !Takes(*p)) {
      continue;
    }
    point = p;
    Select(i);
    m_result.StartRun();
    return true;
  }
  // `point` and the selection still name the last point taken; EndRun has no effect if no point
  // was ever started.
  m_result.EndRun();
  return false;
}

Kel_PZE_MS* Kel_PZO_MS::FindPoint(std::int32_t position, std::int32_t step, std::int16_t group) {
  if (position <= 0 || step <= 0) {
    return nullptr;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_PZE_MS* point = PointAt(i);
    if (point != nullptr && point->position.Number() == position && point->step.Number() == step &&
        point->Group() == group) {
      return point;
    }
  }
  return nullptr;
}

// Tables that are not linked are passed over. True means only that a point was selected, not that
// each table found its row.
bool Kel_PZO_MS::SelectContext() {
  auto* point = dynamic_cast<Kel_PZE_MS*>(Selected());
  if (point == nullptr) {
    return false;
  }
  if (hardware != nullptr && hardware->definitions.Resolve(&point->mv, false)) {
    hardware->definitions.SelectCursor();
  }
  if (positions != nullptr) {
    positions->SelectNumber(point->position.Number());
  }
  if (steps != nullptr) {
    steps->SelectNumber(point->step.Number());
    if (const Kel_PZE_DSE* step = point->step.Row(); step != nullptr && procedures != nullptr) {
      procedures->SelectNumber(step->procedure.Number());
    }
  }
  return true;
}

bool Kel_PZO_MS::ShowStepProcedure() {
  const auto* point = dynamic_cast<const Kel_PZE_MS*>(Selected());
  if (steps == nullptr || point == nullptr || point->step.Row() == nullptr) {
    return false;
  }
  return steps->SelectNumber(point->step.Number()) && steps->SelectStepProcedure();
}

bool Kel_PZO_MS::FieldRef(Kel_BOX0* field) {
  auto* point = dynamic_cast<Kel_PZE_MS*>(Selected());
  if (field == nullptr || point == nullptr || field->GetFieldId() != Kel_PZE_MS::kFieldMvAlt ||
      hardware == nullptr) {
    return false;
  }
  // The reference is resolved and checked before the copy, so an unbound definition never
  // overwrites the one in the procedure. Without a procedure the result is false, although the
  // point's own reference has been resolved by then.
  if (!point->mv.ResolveIn(&hardware->definitions, point, false) || point->mv.Row() == nullptr) {
    return false;
  }
  Kel_PZE_DPR* proc = point->Procedure();
  if (proc == nullptr) {
    return false;
  }
  proc->mv.CopyFrom(&point->mv);
  return true;
}

std::uint16_t Kel_PZO_MS::FieldKeyMask(std::int16_t fieldId) {
  switch (fieldId) {
    case 21:
    case 22:
    case 23:
    case 31:
      return 8;
    case 24:
      return 0;
    default:
      return 24;
  }
}
