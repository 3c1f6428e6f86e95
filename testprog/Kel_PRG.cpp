// The loaded program: the measuring points derived from the test steps (loops and the
// spreading of a step over positions), their numbering and run flags, the use counts of the
// rows, and the program files with the characteristics beside the tables.
#include "testprog/Kel_PRG.h"

#include "base/Kel_BLC_PZ.h"
#include "base/Kel_FILE.h"
#include "measure/Kel_DHW.h"
#include "measure/Kel_PZE_DSO.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_FRM.h"
#include "testprog/Kel_DPO_VIEW.h"

namespace {

// Step kinds.
constexpr std::int16_t kMeasure = 1;
constexpr std::int16_t kLoop = 2;
constexpr std::int16_t kLoopEnd = 3;
constexpr std::int16_t kProgramEnd = 4;
constexpr std::int16_t kMeasureAlone = 9;

// Position state: active, and how a step naming the position spreads.
constexpr std::int16_t kActive = 3;
constexpr std::int16_t kAloneMask = 0xE3;
constexpr std::int16_t kSpreadMask = 0xC0;
constexpr std::int16_t kSpreadFollowing = 0x40;
constexpr std::int16_t kSpreadAll = 0x80;
constexpr std::int16_t kSpreadGroup = 0xC0;
// The same bit as kSpreadAll and also set in kSpreadGroup, so either kind of position ends a run
// of following positions; kSpreadFollowing does not.
constexpr std::int16_t kSpreadEnd = 0x80;

constexpr std::uint8_t kMeasuredPointFlags = 0x91;
constexpr std::uint8_t kRunFlagsBase = 0x80;
constexpr std::uint8_t kRunFlagHardware = 0x10;
constexpr std::uint8_t kRunFlagStation = 0x20;
constexpr std::int16_t kOwnNumbering = 0x20;  // S6: the points keep no first-of-position mark

bool IsMeasuring(std::int16_t kind) {
  return kind == kMeasure || kind == kMeasureAlone;
}

bool IsActive(const Kel_PZE_DPO* p) {
  return p != nullptr && (p->State() & 3) == kActive;
}

// 5 to 8, 10 and above, and any negative kind.
bool IsMessage(std::int16_t kind) {
  return !IsMeasuring(kind) && (kind > kProgramEnd || kind < 0);
}

bool HasName(const Kel_BLC_STR* name) {
  return name != nullptr && name->Length() > 0;
}

void Use(Kel_PZE* row) {
  if (row != nullptr) {
    row->SetUsage(static_cast<std::int16_t>(row->Usage() + 1));
  }
}

}  // namespace

Kel_PRG::Kel_PRG() {
  LinkTables();
}

Kel_PRG::~Kel_PRG() = default;

// The links are addresses of members of this same object, so they hold only while it stays at its
// place in memory.
void Kel_PRG::LinkTables() {
  points.positions = &program.positions;
  points.steps = &program.steps;
  points.procedures = &program.procedures;
  points.tolerances = &program.tolerances;
  characteristics.points = &points;
  program.characteristics = &characteristics;
}

void Kel_PRG::LinkLists(Kel_DHW* hardware) {
  LinkTables();
  points.hardware = hardware;
  // The points are bound to table rows, so they go before the tables are cleared.
  points.DropAll();
  characteristics.Clear();
  program.ClearAndLinkHw(hardware);
}

// The order matters: generation follows the references, so they are resolved first; numbering and
// counting walk the finished points; the characteristics are checked last, against the new points.
// Without steps the old points are gone, no new ones are made and the answer is false.
bool Kel_PRG::BuildDerived() {
  program.ResolveAll();
  points.DropAll();
  if (!GenerateMeasPoints()) {
    // The characteristics referred to the points just dropped.
    characteristics.CheckRefs();
    return false;
  }
  NumberMeasPoints();
  CountReferences();
  // Only the low three bits of the mode decide, so 1 and 9 both rebuild the characteristics.
  if ((program.general.modes[7] & 7) == 1) {
    characteristics.Rebuild();
  }
  characteristics.CheckRefs();
  return true;
}

bool Kel_PRG::PositionOverview() {
  // The view shows the positions whether or not the program has steps to derive from.
  BuildDerived();
  return Kel_PositionOverview(program.positions, &program.texts);
}

bool Kel_PRG::RebuildAndMerge() {
  if (characteristics.points != nullptr && BuildDerived()) {
    characteristics.Merge();
  }
  return false;
}

Kel_PZE_DSE* Kel_PRG::StepAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_DSE*>(program.steps.At(i));
}

// Walks the steps from the front to the first program end and adds the points in that order. The
// repeat counts are copied from the steps' usage values, because FindLoop may change them for this
// walk. The walk index lives in w since RepeatRange moves it past a repeated range.
bool Kel_PRG::GenerateMeasPoints() {
  const std::int32_t n = program.steps.Count();
  if (n <= 0) {
    return false;
  }
  Walk w;
  w.counts.resize(static_cast<std::size_t>(n));
  for (std::int32_t j = 0; j < n; ++j) {
    const Kel_PZE_DSE* s = StepAt(j);
    w.counts[static_cast<std::size_t>(j)] = s != nullptr ? s->Usage() : 0;
  }
  for (w.i = 0; w.i < n; ++w.i) {
    Kel_PZE_DSE* step = StepAt(w.i);
    if (step == nullptr) {
      continue;
    }
    const std::int16_t kind = step->State();
    Kel_PZE_DPO* p = step->position.Row();
    const bool last = kind == kProgramEnd;
    if (kind == kLoop) {
      FindLoop(w);
    } else if (IsMessage(kind)) {
      AddMessagePoints(step, w.counts[static_cast<std::size_t>(w.i)], p);
    }
    if (p != nullptr) {
      // Either the step stays on its own position, or the position's spread bits choose others. An
      // inactive position without spread bits gives no measured points and no repetition; the
      // steps of such a loop are then visited singly.
      if ((p->State() & kAloneMask) == kActive) {
        if (IsMeasuring(kind)) {
          AddMeasuredPoints(step, w.counts[static_cast<std::size_t>(w.i)], p);
        } else if (kind == kLoop) {
          RepeatRange(w, w.counts[static_cast<std::size_t>(w.i)], p);
        }
      } else {
        switch (p->State() & kSpreadMask) {
          case kSpreadFollowing:
            FollowingPositions(w, kind, p);
            break;
          case kSpreadAll:
            ActivePositions(w, kind, p, true);
            break;
          case kSpreadGroup:
            ActivePositions(w, kind, p, false);
            break;
          default:
            break;
        }
      }
    }
    if (last) {
      break;
    }
  }
  return true;
}

// Finds the range that the loop step at w.i repeats and the index where the walk resumes. For
// kinds 2, 1, 1, 3, 4 with the loop at index 0 the scan ends with start 1, end 2 and resume 4. A
// start above the end means an empty range, which is also the initial state.
void Kel_PRG::FindLoop(Walk& w) {
  const std::int32_t n = program.steps.Count();
  w.start = n;
  w.end = n - 1;
  w.resume = n;
  // From the back, so that the first step of each kind after the loop step wins.
  for (std::int32_t j = n - 1; j > w.i; --j) {
    const Kel_PZE_DSE* s = StepAt(j);
    const std::int16_t kind = s != nullptr ? static_cast<std::int16_t>(s->State() & 0xF) : 0;
    switch (kind) {
      case 0:
        break;
      // An inner loop step moves only the resume index: kinds 2, 1, 2, 1, 3 give the range 1 to 3
      // and resume 2, so the walk still comes to the inner loop after the outer one.
      case kLoop:
        w.resume = j;
        break;
      case kLoopEnd:
        w.end = j - 1;
        w.resume = j + 1;
        break;
      case kProgramEnd:
        w.end = j - 1;
        w.resume = j;
        break;
      default:
        w.start = j;
        break;
    }
  }
  // The counts the walk uses; the rows keep what the user entered.
  if (w.start > w.end) {
    w.counts[static_cast<std::size_t>(w.i)] = 0;
  }
  const std::int32_t after = w.end + 1;
  if (after >= 0 && after < n) {
    const Kel_PZE_DSE* s = StepAt(after);
    if (s != nullptr && s->State() == kLoopEnd && w.counts[static_cast<std::size_t>(after)] < 1) {
      w.counts[static_cast<std::size_t>(after)] = 1;
    }
  }
}

// Repeats whole rounds: count 2 over steps 1 and 2 adds points for 1, 2, 1, 2. With a count of 0
// or an empty range the walk index is not moved, and the steps behind the loop step are visited
// singly.
void Kel_PRG::RepeatRange(Walk& w, std::int16_t count, Kel_PZE_DPO* position) {
  if (count <= 0 || w.end < w.start) {
    return;
  }
  for (std::int16_t k = 0; k < count; ++k) {
    for (std::int32_t j = w.start; j <= w.end; ++j) {
      AddPointsForStep(w, j, position);
    }
  }
  // The range is not visited again: the walk goes on at the resume index.
  w.i = w.resume - 1;
}

// The position given replaces the step's own. Loop, loop end and program end steps inside a range
// add nothing.
void Kel_PRG::AddPointsForStep(Walk& w, std::int32_t j, Kel_PZE_DPO* position) {
  Kel_PZE_DSE* step = StepAt(j);
  if (step == nullptr) {
    return;
  }
  const std::int16_t kind = step->State();
  const std::int16_t count = w.counts[static_cast<std::size_t>(j)];
  if (IsMeasuring(kind)) {
    AddMeasuredPoints(step, count, position);
  } else if (kind > kProgramEnd) {
    AddMessagePoints(step, count, position);
  }
}

// False means that a step of this kind has nothing to spread, which ends the callers' run over the
// positions at once.
bool Kel_PRG::SpreadTo(Walk& w, std::int32_t own, std::int16_t kind, Kel_PZE_DPO* position) {
  if (kind == kLoop) {
    RepeatRange(w, w.counts[static_cast<std::size_t>(own)], position);
    return true;
  }
  if (IsMeasuring(kind) || kind > kProgramEnd) {
    AddPointsForStep(w, own, position);
    return true;
  }
  return false;
}

void Kel_PRG::ActivePositions(Walk& w, std::int16_t kind, Kel_PZE_DPO* p, bool allGroups) {
  // A repetition moves the walk on: the step's own index is taken first.
  const std::int32_t own = w.i;
  for (std::int32_t k = 0; k < program.positions.Count(); ++k) {
    auto* q = dynamic_cast<Kel_PZE_DPO*>(program.positions.At(k));
    if (!IsActive(q) || (!allGroups && q->Group() != p->Group())) {
      continue;
    }
    if (!SpreadTo(w, own, kind, q)) {
      return;
    }
  }
}

// Starts behind the named position, which gets no points here. With states 0x43, 3, 0, 3, 0x83 and
// the first one named, the second and fourth get the points: the third is passed over and the
// fifth ends the run.
void Kel_PRG::FollowingPositions(Walk& w, std::int16_t kind, Kel_PZE_DPO* p) {
  const std::int32_t own = w.i;
  bool past = false;
  for (std::int32_t k = 0; k < program.positions.Count(); ++k) {
    auto* q = dynamic_cast<Kel_PZE_DPO*>(program.positions.At(k));
    if (q == nullptr) {
      continue;
    }
    if (!past) {
      past = q->GetNumber() == p->GetNumber();
      continue;
    }
    if (q->State() == kActive) {
      if (!SpreadTo(w, own, kind, q)) {
        return;
      }
    } else if ((q->State() & kSpreadEnd) != 0) {
      return;
    }
  }
}

// Takes over the point, so the callers must not touch it afterwards. The group tells the
// repetitions apart: count 3 gives groups 0, 1 and 2.
void Kel_PRG::AppendWithCopies(Kel_PZE_MS* point, std::int16_t count) {
  point->SetGroup(0);
  // A list that refuses the point has deleted it.
  if (!points.Append(point)) {
    return;
  }
  for (std::int16_t g = 1; g < count; ++g) {
    if (auto* copy = dynamic_cast<Kel_PZE*>(points.AppendCopyOf(point))) {
      copy->SetGroup(g);
    }
  }
}

// The count multiplies with the rounds of a loop: a step count of 2 in a loop run 3 times gives 6
// points. An inactive position gives none.
bool Kel_PRG::AddMeasuredPoints(Kel_PZE_DSE* step, std::int16_t count, Kel_PZE_DPO* position) {
  if (step == nullptr || !IsActive(position) || count <= 0 || !IsMeasuring(step->State())) {
    return false;
  }
  auto* point = new Kel_PZE_MS;
  point->Clear();
  point->SetKind(1);
  point->pointFlags = kMeasuredPointFlags;
  const Kel_PZE_DPR* procedure = step->procedure.Row();
  point->messageFlag = procedure != nullptr && (procedure->State() & 0x80) != 0 ? 1 : 0;
  point->position.Bind(position);
  point->step.Bind(step);
  point->ResolveLinks();
  AppendWithCopies(point, count);
  return true;
}

// Unlike a measured point, a message point needs no active position and may have none at all; it
// then carries only the step's name and link.
bool Kel_PRG::AddMessagePoints(Kel_PZE_DSE* step, std::int16_t count, Kel_PZE_DPO* position) {
  if (step == nullptr || count <= 0 || step->State() <= kProgramEnd) {
    return false;
  }
  auto* point = new Kel_PZE_MS;
  point->Clear();
  if (HasName(step->Name())) {
    point->SetName(step->Name());
  }
  if (position != nullptr && HasName(position->Name())) {
    point->SetText(position->Name());
  }
  point->SetKind(2);
  point->pointFlags = 0;
  point->messageFlag = 0;
  point->mv.Clear();
  if (position != nullptr) {
    point->position.Bind(position);
  }
  point->step.Bind(step);
  AppendWithCopies(point, count);
  return true;
}

void Kel_PRG::NumberMeasPoints() {
  const Kel_DHW* hw = points.hardware;
  const std::int16_t s0 = hw != nullptr ? hw->s[0] : 0;
  const std::int16_t s6 = hw != nullptr ? hw->s[6] : 0;
  const std::uint8_t f0 = hw != nullptr ? hw->f[0] : 0;
  const std::uint8_t f1 = hw != nullptr ? hw->f[1] : 0;
  const bool service = m_serviceMode != nullptr && m_serviceMode->load() != 0;
  std::int32_t runPosition = 0;
  for (std::int32_t i = 0; i < points.Count(); ++i) {
    Kel_PZE_MS* point = points.PointAt(i);
    if (point == nullptr) {
      continue;
    }
    point->SetNumber(i + 1);
    if ((s6 & kOwnNumbering) == 0) {
      const Kel_PZE_DSE* step = point->step.Row();
      // The mark goes to the first point of each run: positions 1, 1, 2, 1 mark the first, third
      // and fourth. Points of steps with state 5 or above neither take the mark nor break a run.
      if (point->position.Number() != runPosition && step != nullptr && step->State() < 5) {
        point->pointFlags =
            static_cast<std::uint8_t>(point->pointFlags | Kel_PZE_MS::kFirstOfPosition);
        runPosition = point->position.Number();
      }
    }
    std::uint8_t run = kRunFlagsBase;
    // The low three bits of s6 choose the source: 0 adds the low byte of mvNo, so 5 gives 0x85; 1
    // lets a nonzero f0 or f1 replace the base, so 0x05 gives 0x15; other values give 0x90.
    switch (s6 & 7) {
      case 0:
        if (const Kel_PZE_MV* def = point->MvDefinition()) {
          run = static_cast<std::uint8_t>(run | (def->mvNo & 0xFF));
        }
        break;
      case 1: {
        const std::uint8_t replaced = service ? f1 : f0;
        if (replaced != 0) {
          run = replaced;
        }
        run = static_cast<std::uint8_t>(run | kRunFlagHardware);
        break;
      }
      default:
        run = static_cast<std::uint8_t>(run | kRunFlagHardware);
        break;
    }
    if (s0 == 3) {
      run = static_cast<std::uint8_t>(run | kRunFlagStation);
    }
    // Comes last so that it also removes a 0x20 bit that came in from mvNo or from f0 or f1.
    if ((s6 & kOwnNumbering) != 0) {
      run = static_cast<std::uint8_t>(run & ~kRunFlagStation);
    }
    point->runFlags = run;
    point->PrepareOutput();
  }
}

// Recounts from zero by points, not by steps: a procedure used by one step with three points
// counts three times. The steps are left out of the reset because their usage value is the repeat
// count that generation reads.
void Kel_PRG::CountReferences() {
  program.bins.ResetUsage();
  program.diagnoses.ResetUsage();
  program.tolerances.ResetUsage();
  program.procedures.ResetUsage();
  program.dpa.ResetUsage();
  program.positions.ResetUsage();
  for (std::int32_t i = 0; i < program.steps.Count(); ++i) {
    const Kel_PZE_DSE* step = StepAt(i);
    if (step == nullptr || step->position.Number() == 0) {
      continue;
    }
    Kel_PZE_DPO* p = step->position.Row();
    // A position with spread bit 0x80 is counted once for each step naming it, in addition to any
    // points of its own counted below.
    if (p != nullptr && p->State() > 127) {
      Use(p);
    }
  }
  for (std::int32_t i = 0; i < points.Count(); ++i) {
    const Kel_PZE_MS* point = points.PointAt(i);
    if (point == nullptr) {
      continue;
    }
    if (const Kel_PZE_DSE* step = point->step.Row()) {
      for (const Kel_ER_DPA& d : step->dpa) {
        Use(d.Row());
      }
    }
    if (Kel_PZE_DPO* p = point->position.Row()) {
      Use(p);
      for (const Kel_ER_DPA& d : p->dpa) {
        Use(d.Row());
      }
    }
    Kel_PZE_DPR* procedure = point->Procedure();
    if (procedure == nullptr) {
      continue;
    }
    Use(procedure);
    for (const Kel_ER_MW_DTC& channel : procedure->channel) {
      Kel_PZE_DTC* tolerance = channel.Row();
      if (tolerance == nullptr) {
        continue;
      }
      Use(tolerance);
      for (const Kel_ER_DIA& d : tolerance->diagnosis) {
        Kel_PZE_DIA* diagnosis = d.Row();
        if (diagnosis == nullptr) {
          continue;
        }
        Use(diagnosis);
        Use(diagnosis->bin.Row());
        Use(diagnosis->altBin.Row());
      }
    }
  }
}

// Files.

bool Kel_PRG::Write(Kel_BLC_PZ* stream) {
  return program.Write(stream) && characteristics.WriteRecords(stream);
}

bool Kel_PRG::Read(Kel_BLC_PZ* stream) {
  if (!ReadBlock(stream)) {
    return false;
  }
  program.ResolveAll();
  return true;
}

bool Kel_PRG::ReadBlock(Kel_BLC_PZ* stream) {
  // The table set empties the characteristics with its tables when a read replaces all.
  if (!program.Read(stream)) {
    return false;
  }
  // The points named rows of the tables just replaced.
  points.DropAll();
  return true;
}

bool Kel_PRG::SaveFile(Kel_FILE* file) {
  return file != nullptr && program.SaveRecordFile(file);
}

bool Kel_PRG::SaveWithMarks(Kel_FILE* file) {
  return file != nullptr && program.SaveSelectiveFile(file, tableMask);
}

bool Kel_PRG::LoadFile(Kel_FILE* file) {
  if (file == nullptr || !program.LoadRecordFile(file)) {
    return false;
  }
  // The points are not derived again here; that takes a call of BuildDerived.
  points.DropAll();
  program.ResolveAll();
  return true;
}

bool Kel_PRG::LoadWithOptions(Kel_FILE* file) {
  Kel_BLC_PZ block;
  // Checked before the read, which may clear the selected tables first.
  if (file == nullptr || !block.LoadFile(file) || !Kel_DPP::IsWholeRecordBlock(&block)) {
    return false;
  }
  block.SetMask(tableMask);
  // With a mode above 0 the general record, bit 9 of the mask, is read only if that bit is set.
  block.SetMaskMode(static_cast<std::uint16_t>(loadKind));
  block.SetReserved(static_cast<std::uint32_t>(extraValue));
  // The mark is saved here and put back after the read, so this load does not change it, unlike
  // LoadTextFile, which sets it to 0.
  const std::uint8_t fromResult = program.fromResultFile;
  if (!Read(&block)) {
    return false;
  }
  program.ResolveAll();
  program.fromResultFile = fromResult;
  return true;
}

bool Kel_PRG::AskAndLoad(Kel_FILE* file) {
  return AskOptions(kOptionsForm) && LoadWithOptions(file);
}

bool Kel_PRG::ReadTextBlock(Kel_BLC_ASC* block) {
  if (!program.ReadTextBlock(block)) {
    return false;
  }
  points.DropAll();
  Kel_DVG& g = program.general;
  for (std::int16_t& f : g.flags) {
    f = 0;
  }
  // Mode 0 is left out of the loop and keeps its value; mode 7 is treated apart below.
  for (int k = 1; k <= 6; ++k) {
    g.modes[k] = 0;
  }
  if (characteristics.Count() == 0) {
    // With this value the next BuildDerived rebuilds the characteristics, as the block brought
    // none.
    g.modes[7] = 1;
  }
  program.ResolveAll();
  return true;
}

bool Kel_PRG::LoadTextFile(Kel_FILE* file) {
  Kel_BLC_ASC block;
  if (file == nullptr || !block.LoadFile(file) || !ReadTextBlock(&block)) {
    return false;
  }
  program.fromResultFile = 0;
  return true;
}

bool Kel_PRG::BindOptionBoxes(Kel_BOX0* box) {
  if (box == nullptr) {
    return false;
  }
  switch (box->GetFieldId()) {
    case kFieldLoadKind:
      return box->BindShort(&loadKind);
    case kFieldExtraValue:
      return box->BindLong(&extraValue);
    case kFieldTableMask:
      return box->BindUShort(&tableMask);
    default:
      return false;
  }
}

// The boxes are bound to loadKind, extraValue and tableMask themselves, so LoadWithOptions finds
// the entered values there.
bool Kel_PRG::AskOptions(std::int16_t form) {
  if (!g_Frame.ShowFormPage(kOptionsFile, form, 0)) {
    return false;
  }
  if (Kel_MSK* mask = g_Frame.CurrentForm()) {
    for (std::int32_t i = 0; i < mask->Count(); ++i) {
      BindOptionBoxes(dynamic_cast<Kel_BOX0*>(mask->At(i)));
    }
  }
  return g_Frame.ConfirmCurrentForm(true);
}
