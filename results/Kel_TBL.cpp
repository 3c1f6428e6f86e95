// The result table's build, layout and outputs.
#include "results/Kel_TBL.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <optional>

#include "base/Kel_BLC.h"
#include "base/Kel_DC.h"
#include "measure/Kel_PZE_CAL.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_DOKU.h"
#include "testprog/Kel_PZE_DPO.h"
#include "testprog/Kel_PZE_DSE.h"
#include "testprog/Kel_PZE_MS.h"
#include "testprog/Kel_PZO_MS.h"

namespace {

// A missing row, a missing name and an empty name all give an empty string. The length decides
// what is copied, not a terminator.
std::string NameOf(const Kel_PZE* row) {
  const Kel_BLC_STR* name = row != nullptr ? row->Name() : nullptr;
  if (name == nullptr || name->Length() <= 0) {
    return {};
  }
  return std::string(reinterpret_cast<const char*>(name->Data()),
                     static_cast<std::size_t>(name->Length()));
}

std::string TextOf(const Kel_BLC& text) {
  return text.Length() > 0 ? std::string(reinterpret_cast<const char*>(text.Data()),
                                         static_cast<std::size_t>(text.Length()))
                           : std::string();
}

// The calibration must not be null; the callers test it first.
std::string UnitOf(Kel_PZE_CAL* cal) {
  Kel_BLC_STR unit;
  cal->AppendUnit(&unit, 0);
  return TextOf(unit);
}

// Right-aligned in the width; a longer text keeps its first characters.
std::string RightAligned(const std::string& text, int width) {
  // Unlike Kel_REP_RightAligned this cuts, so that a value can't run into the next column: "12345"
  // in width 3 becomes "123".
  if (width < 1) {
    return {};
  }
  const std::size_t w = static_cast<std::size_t>(width);
  return text.size() >= w ? text.substr(0, w) : std::string(w - text.size(), ' ') + text;
}

// Replaces as many characters as it writes, so whatever stands further right keeps its column. A
// short line is filled with blanks first: "xy" at 4 in "ab" gives "ab  xy".
void Overwrite(std::string& line, std::size_t at, const std::string& text) {
  if (line.size() < at + text.size()) {
    line.resize(at + text.size(), ' ');
  }
  line.replace(at, text.size(), text);
}

// Limits the value instead of letting it wrap: 40000 becomes 32767, where a plain cast would turn
// negative.
std::int16_t Narrow(int v) {
  return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

// Null stands for a missing step as well as for a channel without a calibration, so callers need
// one test.
Kel_PZE_CAL* ChannelCalOf(const Kel_PZE_DSE* step, int channel) {
  Kel_PZE_CAL* cal = nullptr;
  if (step == nullptr || !step->ChannelCal(channel, cal)) {
    return nullptr;
  }
  return cal;
}

// Gives null when memory runs out instead of throwing; every caller has to test for it.
template <class Row>
Row* NewClearedRow() {
  auto* row = new (std::nothrow) Row();
  if (row != nullptr) {
    row->Clear();
  }
  return row;
}

// The rows of one of the table's lists in list order, without moving the list's cursor.
template <class Row, class F>
void EachRow(const Kel_OLLI& list, F f) {
  // The condition answers false for each row, so the search runs through the whole list and finds
  // nothing. Rows of another type are passed over.
  list.FindWhere([&f](const Kel_ELLI& e) {
    if (const auto* row = dynamic_cast<const Row*>(&e)) {
      f(*row);
    }
    return false;
  });
}

// The 16-bit fields a row binds from the first own field id on, in order; other ids bind
// nothing.
bool BindOwnShorts(Kel_BOX0* field, std::int16_t fieldId,
                   std::initializer_list<std::int16_t*> shorts) {
  // The order of the list is the numbering of the fields: the first own id binds the first entry,
  // the next id the second. Reordering a caller's list would change what existing masks show.
  const int k = fieldId - kTblFirstField;
  if (k < 0 || k >= static_cast<int>(shorts.size())) {
    return false;
  }
  return field->BindShort(shorts.begin()[k]);
}

}  // namespace

// ---- heads

Kel_PZE_TBL_KOPF::Kel_PZE_TBL_KOPF() = default;

Kel_PZE_TBL_KOPF::~Kel_PZE_TBL_KOPF() = default;

void Kel_PZE_TBL_KOPF::Clear() {
  step = nullptr;
  repetition = channel = width = column = 0;
  Kel_PZE::Clear();
}

// If the source is another kind of row, or this row itself, the base copy is all that happens and
// the result is still true. The step pointer is shared, not duplicated.
bool Kel_PZE_TBL_KOPF::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_TBL_KOPF*>(other);
  if (src == nullptr || src == this) {
    return true;
  }
  step = src->step;
  repetition = src->repetition;
  channel = src->channel;
  width = src->width;
  column = src->column;
  return true;
}

bool Kel_PZE_TBL_KOPF::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  // A value here means that the id was a common one, and its result is final even when it is
  // false. Only other ids go on to the row's own fields.
  if (const std::optional<bool> common = BindCommonBox(field, fieldId)) {
    return *common;
  }
  return BindOwnShorts(field, fieldId, {&repetition, &channel, &width, &column});
}

// The column must hold the value, the calibration's name and its unit; the step's name counts only
// for the first repetition, which shows it. With a least width of 6, "Force", "N" and the step
// "Pressing", repetition 0 gets 8 and the next one 6. Without a calibration the width starts at 2.
void Kel_PZE_TBL_KOPF::ComputeWidth() {
  std::size_t w = 2;
  if (Kel_PZE_CAL* cal = ChannelCalOf(step, channel)) {
    w = static_cast<std::size_t>(std::max<int>(0, cal->format.MinWidth()));
    w = std::max({w, NameOf(cal).size(), UnitOf(cal).size()});
  }
  if (repetition == 0) {
    w = std::max(w, NameOf(step).size());
  }
  width = Narrow(static_cast<int>(w));
}

std::string Kel_PZE_TBL_KOPF::HeadText(int line) const {
  Kel_PZE_CAL* cal = ChannelCalOf(step, channel);
  switch (line) {
    case 1:
      // The first repetition carries the step's name and later ones their number, so repetition 1
      // shows "2".
      return repetition == 0 ? NameOf(step) : std::to_string(repetition + 1);
    case 2:
      return cal != nullptr ? NameOf(cal) : std::string();
    case 3:
      return cal != nullptr ? UnitOf(cal) : std::string();
    default:
      // Any other line shows the head's own number, fitted to the column.
      return RightAligned(std::to_string(GetNumber()), width);
  }
}

Kel_PZO_TBL_KOPF::Kel_PZO_TBL_KOPF() = default;

Kel_PZO_TBL_KOPF::~Kel_PZO_TBL_KOPF() = default;

Kel_ELLI* Kel_PZO_TBL_KOPF::NewElement() {
  return NewClearedRow<Kel_PZE_TBL_KOPF>();
}

bool Kel_PZO_TBL_KOPF::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

// Columns start again at 1 and the width at 0, as AddHead expects for the first head.
void Kel_PZO_TBL_KOPF::Clear() {
  Kel_OLLI::Clear();
  totalWidth = 0;
  m_column = 1;
}

// The index must be valid and the row a head: the result of the cast is used without a test.
const Kel_PZE_TBL_KOPF& Kel_PZO_TBL_KOPF::At(std::int32_t i) const {
  return *dynamic_cast<const Kel_PZE_TBL_KOPF*>(Peek(i));
}

// Makes one head for each measuring step, repetition and channel, in that order of nesting. A step
// used twice with channels 1 and 3 gives four heads: channels 1 and 3 of the first repetition,
// then both again for the second. A program without measuring steps still gives true.
bool Kel_PZO_TBL_KOPF::BuildFromSteps(Kel_PZO_DSE* steps) {
  Clear();
  if (steps == nullptr) {
    return false;
  }
  std::int32_t number = 0;
  for (std::int32_t i = 0; i < steps->Count(); ++i) {
    const auto* step = dynamic_cast<const Kel_PZE_DSE*>(steps->At(i));
    if (step == nullptr) {
      continue;
    }
    const int kind = step->State() & 0x1F;
    if (kind == Kel_PZE_DSE::kEnd) {
      // The end step closes the program: steps stored behind it get no heads, while unsuitable
      // steps before it are just passed over.
      break;
    }
    const Kel_PZE_DPR* proc = step->procedure.Row();
    if ((kind != Kel_PZE_DSE::kMeasure && kind != Kel_PZE_DSE::kMeasureAlt) || step->Usage() <= 0 ||
        proc == nullptr) {
      continue;
    }
    for (std::int16_t r = 0; r < step->Usage(); ++r) {
      for (int k = 0; k < 8; ++k) {
        if ((proc->mask >> k) & 1) {
          // Bit 0 of the mask is channel 1. The number rises only for set bits, so heads are
          // numbered without gaps.
          AddHead(step, ++number, r, static_cast<std::int16_t>(k + 1));
        }
      }
    }
  }
  return true;
}

// Places a head at the next free column and leaves one blank behind it. Widths 4 and 6 give
// columns 1 and 6, and the total width grows to 5 and then 12.
void Kel_PZO_TBL_KOPF::AddHead(const Kel_PZE_DSE* step, std::int32_t number,
                               std::int16_t repetition, std::int16_t channel) {
  auto* head = NewClearedRow<Kel_PZE_TBL_KOPF>();
  if (head == nullptr) {
    return;
  }
  head->SetNumber(number);
  head->step = step;
  head->repetition = repetition;
  head->channel = channel;
  head->column = m_column;
  // Reads the step, the channel and the repetition, so these must be set before.
  head->ComputeWidth();
  // Kept aside so that the head need not be read after it was handed to the list.
  const std::int16_t width = head->width;
  if (!Append(head)) {
    // A head that could not be appended takes no column, so no gap is left.
    return;
  }
  m_column = Narrow(m_column + width + 1);
  totalWidth = Narrow(totalWidth + width + 1);
}

// Compares the step's number, not its address, together with the repetition and the channel. Null
// when no head fits.
const Kel_PZE_TBL_KOPF* Kel_PZO_TBL_KOPF::FindHead(std::int32_t step, std::int16_t repetition,
                                                   std::int16_t channel) const {
  return dynamic_cast<const Kel_PZE_TBL_KOPF*>(FindWhere([&](const Kel_ELLI& e) {
    const auto* h = dynamic_cast<const Kel_PZE_TBL_KOPF*>(&e);
    return h != nullptr && h->step != nullptr && h->step->GetNumber() == step &&
           h->repetition == repetition && h->channel == channel;
  }));
}

// ---- positions

Kel_PZE_TBL_POS::Kel_PZE_TBL_POS() = default;

Kel_PZE_TBL_POS::~Kel_PZE_TBL_POS() = default;

void Kel_PZE_TBL_POS::Clear() {
  position.Clear();
  Kel_PZE::Clear();
}

Kel_PZO_TBL_POS::Kel_PZO_TBL_POS() = default;

Kel_PZO_TBL_POS::~Kel_PZO_TBL_POS() = default;

Kel_ELLI* Kel_PZO_TBL_POS::NewElement() {
  return NewClearedRow<Kel_PZE_TBL_POS>();
}

// Makes one entry for each position, in the order in which the points first name them. Points at
// positions 5, 2 and 5 give entry 1 for position 5 and entry 2 for position 2. LinkCells uses
// these entry numbers as block numbers.
bool Kel_PZO_TBL_POS::BuildFromPoints(Kel_PZO_MS* points) {
  Clear();
  if (points == nullptr) {
    return false;
  }
  for (std::int32_t i = 0; i < points->Count(); ++i) {
    const Kel_PZE_MS* point = points->PointAt(i);
    Kel_PZE_DPO* row = point != nullptr ? point->position.Row() : nullptr;
    // Points without a position and positions already entered add nothing.
    if (row != nullptr && FindPosition(point->position.Number()) == nullptr) {
      AddPosition(row);
    }
  }
  return true;
}

const Kel_PZE_TBL_POS* Kel_PZO_TBL_POS::FindPosition(std::int32_t position) const {
  return dynamic_cast<const Kel_PZE_TBL_POS*>(FindWhere([position](const Kel_ELLI& e) {
    const auto* p = dynamic_cast<const Kel_PZE_TBL_POS*>(&e);
    return p != nullptr && p->position.Number() == position;
  }));
}

void Kel_PZO_TBL_POS::AddPosition(Kel_PZE_DPO* row) {
  if (auto* entry = NewClearedRow<Kel_PZE_TBL_POS>()) {
    // Taken before the entry is appended, so the first one gets 1.
    entry->SetNumber(Count() + 1);
    entry->position.Bind(row);
    Append(entry);
  }
}

// ---- cells

Kel_PZE_TBL_RUMPF::Kel_PZE_TBL_RUMPF() = default;

Kel_PZE_TBL_RUMPF::~Kel_PZE_TBL_RUMPF() = default;

void Kel_PZE_TBL_RUMPF::Clear() {
  Kel_PZE::Clear();
  // The position entry goes too: a cleared cell points into no list.
  head = nullptr;
  positionEntry = nullptr;
  point = nullptr;
  pointIndex = channel = block = headNumber = 0;
}

// The head and the point are shared with the source, not duplicated, so the copy depends on the
// same lists. A source of another type leaves the base copy only.
bool Kel_PZE_TBL_RUMPF::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_TBL_RUMPF*>(other);
  if (src == nullptr || src == this) {
    return true;
  }
  head = src->head;
  point = src->point;
  pointIndex = src->pointIndex;
  channel = src->channel;
  block = src->block;
  headNumber = src->headNumber;
  return true;
}

bool Kel_PZE_TBL_RUMPF::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (const std::optional<bool> common = BindCommonBox(field, fieldId)) {
    return *common;
  }
  return BindOwnShorts(field, fieldId, {&pointIndex, &channel, &block, &headNumber});
}

Kel_PZO_TBL_RUMPF::Kel_PZO_TBL_RUMPF() = default;

Kel_PZO_TBL_RUMPF::~Kel_PZO_TBL_RUMPF() = default;

Kel_ELLI* Kel_PZO_TBL_RUMPF::NewElement() {
  return NewClearedRow<Kel_PZE_TBL_RUMPF>();
}

bool Kel_PZO_TBL_RUMPF::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

Kel_PZE_TBL_RUMPF& Kel_PZO_TBL_RUMPF::At(std::int32_t i) {
  return *dynamic_cast<Kel_PZE_TBL_RUMPF*>(Kel_OLLI::At(i));
}

const Kel_PZE_TBL_RUMPF& Kel_PZO_TBL_RUMPF::At(std::int32_t i) const {
  return *dynamic_cast<const Kel_PZE_TBL_RUMPF*>(Peek(i));
}

// Makes one cell for each result channel of each point that has a step. The cells know only their
// point and channel so far; head, position and block come from LinkCells.
bool Kel_PZO_TBL_RUMPF::BuildFromPoints(Kel_PZO_MS* points) {
  Clear();
  if (points == nullptr) {
    return false;
  }
  std::int32_t number = 0;
  for (std::int32_t i = 0; i < points->Count(); ++i) {
    const Kel_PZE_MS* point = points->PointAt(i);
    const Kel_PZE_DSE* step = point != nullptr ? point->step.Row() : nullptr;
    if (step == nullptr) {
      continue;
    }
    const std::uint16_t q = step->ResultChannelMask();
    for (int j = 0; j < 8; ++j) {
      if ((q >> j) & 1) {
        // The point index counts from 0, the channel from 1. Cell numbers run on over all points,
        // and Rows relies on number 1 to recognise the start of a piece.
        AddCell(++number, Narrow(i), static_cast<std::int16_t>(j + 1), point);
      }
    }
  }
  return true;
}

void Kel_PZO_TBL_RUMPF::AddCell(std::int32_t number, std::int16_t pointIndex, std::int16_t channel,
                                const Kel_PZE_MS* point) {
  if (auto* cell = NewClearedRow<Kel_PZE_TBL_RUMPF>()) {
    cell->SetNumber(number);
    cell->pointIndex = pointIndex;
    cell->channel = channel;
    cell->point = point;
    Append(cell);
  }
}

// ---- table

Kel_TBL::Kel_TBL() {
  Clear();
}

Kel_TBL::~Kel_TBL() = default;

void Kel_TBL::Clear() {
  positionWidth = numberWidth = blockCounter = pageLine = 0;
  xOffset = cellStart = positionStart = positionPartWidth = groupWidth = 0;
  groupsPerBlock = groupIndex = blockWidth = blocksPerLine = positionCount = blockIndex = 0;
  rowStart = first = false;
}

// Joins each cell to its column head and its position entry, so heads, positions and cells must
// all be built before. The pointers lead into those lists: after a rebuild of one of them the
// cells must be linked again.
void Kel_TBL::LinkCells() {
  for (std::int32_t i = 0; i < cells.Count(); ++i) {
    Kel_PZE_TBL_RUMPF& cell = cells.At(i);
    if (cell.point == nullptr) {
      continue;
    }
    cell.positionEntry = positions.FindPosition(cell.point->position.Number());
    // The point's group is matched against the head's repetition. When no head fits, the cell
    // keeps a null head and head number 0, and Rows writes no value for it.
    cell.head = heads.FindHead(cell.point->step.Number(), cell.point->Group(), cell.channel);
    cell.headNumber = cell.head != nullptr ? Narrow(cell.head->GetNumber()) : 0;
    // The entry's number becomes the block number that makes Rows start a new group; a cell
    // without a position gets 0.
    cell.block = cell.positionEntry != nullptr ? Narrow(cell.positionEntry->GetNumber()) : 0;
  }
}

// Room for the longest position name, between 4 and 10 characters, and one more: a longest name of
// 4 gives 5, one of 14 gives 11. Rows cuts names to this width.
void Kel_TBL::WidenForPositionNames() {
  std::size_t longest = 4;
  for (std::int32_t i = 0; i < cells.Count(); ++i) {
    const Kel_PZE_MS* point = cells.At(i).point;
    if (point != nullptr) {
      longest = std::max(longest, std::min<std::size_t>(10, NameOf(point->position.Row()).size()));
    }
  }
  positionWidth = Narrow(static_cast<int>(longest) + 1);
}

// Puts as many position groups side by side in a block as the width allows, but no more than there
// are positions. If not even one block fits, the layout stays as it was. The block width must be
// at least 1, as it divides.
void Kel_TBL::FitGroups(std::int16_t width) {
  if (width < 1 || width / blockWidth < 1) {
    return;
  }
  blocksPerLine = 1;
  // The block already holds one group; each further one stands a blank apart, as the
  // placing of groups puts it, so that the block stays within the width.
  if (positionCount > 1) {
    // With width 80, block 25 and group 20 this is 55 / 21 + 1 = 3 groups, and the block grows to
    // 25 + 2 * 21 = 67. A fourth group would need 88.
    int g = (width - blockWidth) / (groupWidth + 1) + 1;
    if (g > 1) {
      g = std::min<int>(g, positionCount);
      groupsPerBlock = Narrow(g);
      blockWidth = Narrow(blockWidth + (g - 1) * (groupWidth + 1));
    }
  }
}

// Shares out what is left of the line by widening the number column, by at most 10 for each block.
// Everything to the right of that column moves by the same amount, or heads and values would no
// longer line up.
void Kel_TBL::GrowBySpare(std::int16_t width) {
  if (blockWidth * blocksPerLine >= width) {
    return;
  }
  // Two blocks of 35 in width 80 give 79 / 2 - 35 = 4, so each becomes 39 and both together take
  // 78.
  const int e = std::min((width - 1) / blocksPerLine - blockWidth, 10);
  if (e >= 1) {
    numberWidth = Narrow(numberWidth + e);
    cellStart = Narrow(cellStart + e);
    positionStart = Narrow(positionStart + e);
    blockWidth = Narrow(blockWidth + e);
  }
}

// Works out all columns from the number, position and head widths, so heads and positions must be
// built before. With number width 4, no position names and heads 12 wide, a block is 5 + 12 = 17.
// Width 80 then takes four blocks, and the spare widens each to 19.
void Kel_TBL::Layout(std::int16_t outputKind, std::int16_t width, std::int16_t setting,
                     std::int16_t, std::int16_t positionMode, std::int16_t) {
  kind = outputKind;
  const std::int16_t count = Narrow(positions.Count());
  // Mode 1 shows position names in any case and mode 2 leaves them out; other modes show them when
  // there is more than one position.
  switch (positionMode & 0x0F) {
    case 1:
      positionWidth = 4;
      break;
    case 2:
      positionWidth = 0;
      break;
    default:
      positionWidth = count > 1 ? 4 : 0;
      break;
  }
  if (positionWidth != 0) {
    // The 4 set above only says that names are shown; the real width is found here.
    WidenForPositionNames();
  }
  positionPartWidth = positionWidth != 0 ? Narrow(positionWidth + 1) : 0;
  // The setting is kept apart from the width in use, because GrowBySpare widens the latter and
  // LayoutForWidth has to start again from the setting.
  numberWidthSetting = std::max<std::int16_t>(4, setting);
  numberWidth = numberWidthSetting;
  positionStart = Narrow(numberWidth + 1);
  cellStart = Narrow(positionStart + positionPartWidth);
  blockWidth = Narrow(cellStart + heads.totalWidth);
  positionCount = count;
  blocksPerLine = 1;
  groupsPerBlock = 1;
  groupWidth = Narrow(positionPartWidth + heads.totalWidth);
  FitGroups(width);
  // The positions share one set of heads: every position's cells go into one block.
  if (positionWidth == 0 && count > 1 && cells.Count() == heads.Count()) {
    for (std::int32_t i = 0; i < cells.Count(); ++i) {
      if (cells.At(i).positionEntry != nullptr) {
        cells.At(i).block = 1;
      }
    }
    groupsPerBlock = 1;
    // Taken back to a single group, because FitGroups may have widened the block for several.
    blockWidth = Narrow(cellStart + heads.totalWidth);
  }
  // A block wider than the line still counts as one.
  blocksPerLine = Narrow(std::max(1, width / blockWidth));
  GrowBySpare(width);
}

// Fits an existing layout to another line width without sorting the cells into blocks again. It
// starts from the stored setting, so calling it repeatedly gives the same number width.
void Kel_TBL::LayoutForWidth(std::int16_t width) {
  numberWidth = numberWidthSetting;
  cellStart = Narrow(numberWidth + positionWidth + 1);
  blockWidth = Narrow(cellStart + heads.totalWidth + (positionWidth != 0 ? 1 : 0));
  if (width < 1) {
    blocksPerLine = 1;
    positionCount = 1;
  } else if (blockWidth > width) {
    blocksPerLine = 1;
    // The count is used here for the widths a block spreads over: a block of 100 on a line of 80
    // gives 2.
    positionCount = Narrow(blockWidth / width + 1);
  } else {
    positionCount = 1;
    blocksPerLine = blockWidth < 1 ? std::int16_t{1} : Narrow(width / blockWidth);
  }
  // GrowBySpare would move this start too. It is not worked out afresh here as the other widths
  // are, so without the restore each call could push it further right.
  const std::int16_t keep = positionStart;
  GrowBySpare(width);
  positionStart = keep;
}

// Finds the place for the next group of cells. True means that there is room on the current line
// and xOffset is set; false means that the caller must begin a new line with NewLine. Either way
// the block counter rises by one for each group, here or in NewLine.
bool Kel_TBL::NextBlock() {
  // The very first group always asks for a new line, and both flags are used up with it.
  if (first) {
    first = rowStart = false;
    xOffset = 0;
    blockIndex = 1;
    groupIndex = 1;
    return false;
  }
  // A new piece skips the groups still free in the current block and goes to the next block, if
  // the line has one left.
  if (rowStart) {
    rowStart = false;
    groupIndex = 1;
    if (blocksPerLine < 2 || blockIndex >= blocksPerLine) {
      return false;
    }
    xOffset = Narrow(blockWidth * blockIndex);
    ++blockIndex;
    ++blockCounter;
    return true;
  }
  if (groupIndex < groupsPerBlock) {
    // Groups stand one blank apart: with group width 20, the second group of the first block
    // starts at 21.
    xOffset = Narrow(blockWidth * (blockIndex - 1) + (groupWidth + 1) * groupIndex);
    ++groupIndex;
    ++blockCounter;
    return true;
  }
  if (blocksPerLine < 2 || blockIndex >= blocksPerLine) {
    return false;
  }
  // The next block begins with its first group, as one begun on a fresh row does.
  ++blockIndex;
  ++blockCounter;
  groupIndex = 1;
  xOffset = blockIndex == 1 ? std::int16_t{0} : Narrow(blockWidth * (blockIndex - 1));
  return true;
}

// The new line already holds a block, so the counter rises together with the line.
void Kel_TBL::NewLine() {
  ++blockCounter;
  xOffset = 0;
  blockIndex = 1;
  groupIndex = 1;
  ++pageLine;
}

// Puts the placing back to its start, so that the next group is taken as the first one. The
// counter is set to 0 again by the methods that write rows.
void Kel_TBL::ResetPaging() {
  pageLine = 1;
  blockCounter = 1;
  xOffset = 0;
  blockIndex = 0;
  groupIndex = 0;
  rowStart = first = true;
}

// Builds one head line for one block: the heads are laid into a group once, and the group is then
// repeated for each group of the block. The columns are the sums that Rows uses for the values, so
// both must change together.
std::string Kel_TBL::HeadLine(int line) const {
  // A negative width would turn into a huge size in the cast, so it is limited to 0 first.
  std::string out(static_cast<std::size_t>(std::max<int>(0, blockWidth)), ' ');
  std::string group(static_cast<std::size_t>(std::max<int>(0, groupWidth)), ' ');
  if (line == 1) {
    Overwrite(out, 0, RightAligned("no", numberWidth) + " ");
    if (positionWidth != 0) {
      Overwrite(group, 0, RightAligned("pos", positionPartWidth) + " ");
    }
  }
  EachRow<Kel_PZE_TBL_KOPF>(heads, [&](const Kel_PZE_TBL_KOPF& h) {
    Overwrite(group, static_cast<std::size_t>(std::max(0, positionPartWidth + h.column)),
              RightAligned(h.HeadText(line), h.width) + " ");
  });
  for (int g = 0; g < std::max<int>(1, groupsPerBlock); ++g) {
    // The same distance of group width plus one that NextBlock uses.
    Overwrite(out, static_cast<std::size_t>(std::max(0, positionStart + g * (groupWidth + 1))),
              group);
  }
  return out;
}

void Kel_TBL::PrintHeadLines(Kel_DOKU& doku, int firstLine, int lastLine) const {
  for (int l = firstLine; l <= lastLine; ++l) {
    const Kel_BLC_STR text(HeadLine(l).c_str());
    // Every block on the line gets its own copy of the heads, one block width apart.
    for (int j = 0; j < std::max<int>(1, blocksPerLine); ++j) {
      doku.WriteAtOffset(&text, Narrow(j * blockWidth));
    }
    doku.NewLine();
  }
}

void Kel_TBL::WriteHeadLines(Kel_DOKU& doku, int firstLine, int lastLine) const {
  for (int l = firstLine; l <= lastLine; ++l) {
    const std::string text = HeadLine(l);
    for (int j = 0; j < std::max<int>(1, blocksPerLine); ++j) {
      // Columns of the document list start at 1, those of the page writer at 0.
      doku.AddPlainText(text.c_str(), Narrow(j * blockWidth + 1));
    }
    doku.NextListLine();
  }
}

void Kel_TBL::DrawHeadLines(int, std::int32_t row, Kel_DC* surface, int firstLine,
                            int lastLine) const {
  if (surface == nullptr) {
    return;
  }
  // The row moves down with the head line, so the first line stands on the row given.
  for (int l = firstLine; l <= lastLine; ++l, ++row) {
    const Kel_BLC_STR text(HeadLine(l).c_str());
    for (int j = 0; j < std::max<int>(1, blocksPerLine); ++j) {
      surface->TextAtCell(&text, j * blockWidth, row);
    }
  }
}

// Where the row output goes: the printer, the screen document or a drawing surface.
class Kel_TBL::Sink {
 public:
  virtual ~Sink() = default;
  // Column shifts of the number, the position name and the values against the printer's.
  virtual int NumberShift() const { return 0; }
  // The printer leaves one blank between the number and the position name.
  virtual int PositionShift() const { return 1; }
  virtual int ValueShift() const { return 0; }
  // A line break; true when it began a new page.
  virtual bool Break() = 0;
  virtual void HeadLinesAndSeparator() {}
  virtual void Text(const std::string& text, int x, bool failed) = 0;
  // The form gives each cell a box of its own and has the number in a box made once.
  virtual bool Takes(const Kel_PZE_TBL_RUMPF&) const { return true; }
  // Makes Rows start a line at the first cell it takes, even when that cell's block number is 0.
  virtual bool StartsAtFirstCell() const { return false; }
  virtual bool WritesNumber() const { return true; }
  // True means that the sink has placed the cell itself and Rows writes no text for it.
  virtual bool AddCell(const Kel_PZE_TBL_RUMPF&, int) { return false; }
};

class Kel_TBL::PrinterSink : public Kel_TBL::Sink {
 public:
  PrinterSink(const Kel_TBL& table, Kel_DOKU& doku) : m_table(table), m_doku(doku) {}
  // NewLine answers false when a new page began, so the answer is turned round; Rows then repeats
  // the heads on that page.
  bool Break() override { return !m_doku.NewLine(); }
  void HeadLinesAndSeparator() override {
    m_table.PrintHeadLines(m_doku, 1, 3);
    // The separator is as long as all the blocks on the line together.
    m_doku.Separator(Narrow(m_table.blockWidth * std::max<int>(1, m_table.blocksPerLine)), '-');
  }
  void Text(const std::string& text, int x, bool failed) override {
    const Kel_BLC_STR t(text.c_str());
    if (!failed) {
      m_doku.WriteAtOffset(&t, Narrow(x));
      return;
    }
    // Failed values stand out by font and colour. Both are put back after the text, or the values
    // that follow would look failed as well.
    m_doku.SelectFont(3);
    const COLORREF previous = m_doku.SetTextColorRgb(250, 100, 100);
    m_doku.WriteAtOffset(&t, Narrow(x));
    m_doku.SetTextColor(previous);
    m_doku.SelectFont(0);
  }

 private:
  const Kel_TBL& m_table;
  Kel_DOKU& m_doku;
};

class Kel_TBL::DocumentSink : public Kel_TBL::Sink {
 public:
  DocumentSink(const Kel_TBL& table, Kel_DOKU& doku) : m_table(table), m_doku(doku) {}
  // The shifts are larger than the printer's because list columns start at 1.
  int NumberShift() const override { return 2; }
  int PositionShift() const override { return 2; }
  int ValueShift() const override { return 1; }
  bool Break() override { return !m_doku.NextListLine(); }
  void HeadLinesAndSeparator() override {
    m_table.WriteHeadLines(m_doku, 1, 3);
    m_doku.AddSeparator(Narrow(m_table.blockWidth * std::max<int>(1, m_table.blocksPerLine)), '-');
  }
  void Text(const std::string& text, int x, bool failed) override {
    Kel_BOX* box = m_doku.AddTextAt(text.c_str(), Narrow(x), failed ? 3 : 0);
    // The list may give no box, so the colour is set only on one that exists.
    if (box != nullptr && failed) {
      box->Format().textColor = 12;
    }
  }

 private:
  const Kel_TBL& m_table;
  Kel_DOKU& m_doku;
};

class Kel_TBL::SurfaceSink : public Kel_TBL::Sink {
 public:
  SurfaceSink(Kel_DC* surface, std::int32_t column, std::int32_t row)
      : m_surface(surface), m_column(column), m_row(row) {}
  // A drawing surface has no pages, so a break only moves down a row and the heads are not
  // repeated.
  bool Break() override {
    ++m_row;
    return false;
  }
  void Text(const std::string& text, int x, bool failed) override {
    const Kel_BLC_STR t(text.c_str());
    if (failed) {
      m_surface->SelectFont(3);
      m_surface->SetColors(4, 14);
    }
    m_surface->TextAtCell(&t, m_column + x, m_row);
    if (failed) {
      // Puts the usual colours and font back for the next text.
      m_surface->SetColors(0, 15);
      m_surface->SelectFont(0);
    }
  }

 private:
  Kel_DC* m_surface;
  std::int32_t m_column;
  std::int32_t m_row;
};

class Kel_TBL::FormSink : public Kel_TBL::Sink {
 public:
  FormSink(Kel_TBL& table, Kel_MSK* form, std::int16_t column, std::int16_t row)
      : m_table(table), m_form(form), m_column(column), m_row(row) {}
  int PositionShift() const override { return 2; }
  // The form is one page: its first line starts it.
  bool Break() override { return m_table.pageLine == 1; }
  void HeadLinesAndSeparator() override {
    m_table.HeadToForm(kFormHeadColumn, m_table.pageLine, m_form);
    // The heads take a line of the form, not a block: the block count stays, or the next
    // position's block would never start and its values would stand on this line.
    const std::int16_t blocks = m_table.blockCounter;
    m_table.NewLine();
    m_table.blockCounter = blocks;
  }
  void Text(const std::string& text, int x, bool failed) override {
    m_form->AddTextBox(text.c_str(), Narrow(m_column + x), Row(), failed ? 3 : 0,
                       failed ? kFormFailedColor : 0, 15);
  }
  // AddCell uses both the point and the head without testing them, so cells lacking one are kept
  // out here.
  bool Takes(const Kel_PZE_TBL_RUMPF& cell) const override {
    return cell.point != nullptr && cell.head != nullptr;
  }
  bool StartsAtFirstCell() const override { return true; }
  bool WritesNumber() const override { return false; }
  bool AddCell(const Kel_PZE_TBL_RUMPF& cell, int x) override {
    // The box draws the point; it never changes it.
    auto* point = const_cast<Kel_PZE_MS*>(cell.point);
    point->AddValueBox(Narrow(m_column + x), Row(), cell.head->width, m_form,
                       static_cast<std::int16_t>(cell.channel + 10));
    return true;
  }

 private:
  static constexpr std::int16_t kFormHeadColumn = 2;
  static constexpr std::int16_t kFormFailedColor = 12;
  std::int16_t Row() const { return Narrow(m_row + m_table.pageLine - 1); }

  Kel_TBL& m_table;
  Kel_MSK* m_form;
  std::int16_t m_column;
  std::int16_t m_row;
};

// Without data of a piece nothing counts as failed.
bool Kel_TBL::TestFailed() const {
  return blockData != nullptr && (blockData->result & Kel_PZE_MS::kNotGoodMask) != 0;
}

// The common pass behind all row outputs: it walks the cells in order, decides when a new group
// starts and leaves the writing to the sink. With two cells at each of two positions the block
// numbers are 1, 1, 2, 2, so groups start at the first and the third cell. The caller must have
// set the block counter before.
void Kel_TBL::Rows(Sink& sink, bool cellMap) {
  bool firstCell = sink.StartsAtFirstCell();
  for (std::int32_t i = 0; i < cells.Count(); ++i) {
    const Kel_PZE_TBL_RUMPF& cell = cells.At(i);
    if (!sink.Takes(cell)) {
      continue;
    }
    if (blockCounter < cell.block || firstCell) {
      firstCell = false;
      // NewLine goes before Break, because the form's sink decides by the line number whether the
      // heads are due.
      if (!NextBlock()) {
        NewLine();
        if (sink.Break()) {
          sink.HeadLinesAndSeparator();
        }
      }
      // Kept in the table and not in a local, because the number box made by RowsToForm is bound
      // to it.
      testNumber = blockData != nullptr ? blockData->DisplayNumber() : 0;
      // Only the cell numbered 1 brings the number, so a piece spread over several groups shows it
      // once.
      if (sink.WritesNumber() && pointList != nullptr && cell.GetNumber() == 1) {
        sink.Text(RightAligned(std::to_string(testNumber), numberWidth),
                  xOffset + sink.NumberShift(), TestFailed());
      }
      const Kel_PZE_DPO* pos = cell.point != nullptr ? cell.point->position.Row() : nullptr;
      if (positionWidth != 0 && pos != nullptr) {
        sink.Text(RightAligned(NameOf(pos).substr(0, static_cast<std::size_t>(positionWidth)),
                               positionWidth),
                  xOffset + numberWidth + sink.PositionShift(),
                  (pos->Accumulated() & Kel_PZE_MS::kNotGoodMask) != 0);
      }
    }
    // Without a head there is no column to write to. The test stands after the group start, so
    // such a cell can still begin a line.
    if (cell.head == nullptr) {
      continue;
    }
    // The stars stay when there is no point or the channel lies outside 1 to 8.
    std::string value = "**";
    if (cellMap) {
      // The map shows which point fills a cell: "12:3" is point 12, channel 3. With a dash it is
      // the index of a missing point.
      value = cell.point != nullptr
                  ? std::to_string(cell.point->GetNumber()) + ":" + std::to_string(cell.channel)
                  : std::to_string(cell.pointIndex) + "-" + std::to_string(cell.channel);
      sink.Text(RightAligned(value, cell.head->width), xOffset + cellStart + cell.head->column,
                false);
      continue;
    }
    if (sink.AddCell(cell, xOffset + cellStart + cell.head->column)) {
      continue;
    }
    if (cell.point != nullptr && cell.channel >= 1 && cell.channel <= 8) {
      Kel_BLC_STR text;
      cell.point->ValueText(cell.channel, &text);
      value = TextOf(text);
    }
    sink.Text(RightAligned(value, cell.head->width),
              xOffset + cellStart + cell.head->column + sink.ValueShift(),
              cell.point != nullptr && cell.point->IsFailed());
  }
}

// Writes one piece. The counter goes to 0 so that block 1 starts a group, while the place on the
// line is kept, so several pieces can follow each other across the blocks.
void Kel_TBL::PrintRows(Kel_DOKU& doku) {
  PrinterSink sink(*this, doku);
  blockCounter = 0;
  Rows(sink, false);
}

// The closing line break ends the last row, which Rows leaves open.
void Kel_TBL::PrintAll(Kel_DOKU& doku) {
  ResetPaging();
  PrintRows(doku);
  doku.NewLine();
}

// Marks a new piece, so that it begins in a block of its own and not in a free group of the piece
// before.
void Kel_TBL::WriteRows(Kel_DOKU& doku) {
  groupIndex = 0;
  rowStart = true;
  DocumentSink sink(*this, doku);
  blockCounter = 0;
  Rows(sink, false);
}

void Kel_TBL::DrawPage(std::int32_t column, std::int32_t row, Kel_DC* surface) {
  xOffset = 0;
  blockIndex = 0;
  blockCounter = 0;
  if (surface == nullptr) {
    return;
  }
  SurfaceSink sink(surface, column, row);
  Rows(sink, false);
}

// Three head lines and, below them, a rule of dashes one character longer than all the blocks.
void Kel_TBL::HeadToForm(std::int16_t column, std::int16_t row, Kel_MSK* form) const {
  if (form == nullptr) {
    return;
  }
  const int blocks = std::max<int>(1, blocksPerLine);
  for (int l = 1; l <= 3; ++l) {
    const std::string text = HeadLine(l);
    for (int j = 0; j < blocks; ++j) {
      form->AddTextBox(text.c_str(), Narrow(column + j * blockWidth), Narrow(row + l - 1), 0, 0,
                       15);
    }
  }
  const std::string dashes(static_cast<std::size_t>(std::max(0, blockWidth * blocks + 1)), '-');
  form->AddValueBox(dashes.c_str(), column, Narrow(row + 3), 36, 1, 0);
}

// The number stands in one box at the top left, bound to the table's test number and filled while
// the rows are made. The table must therefore outlive the form's use of that box. If no box can be
// made, the cells still follow.
void Kel_TBL::RowsToForm(std::int16_t column, std::int16_t row, Kel_MSK* form) {
  if (form == nullptr) {
    return;
  }
  if (Kel_BOX* box = form->AppendBox()) {
    Kel_MASKE& f = box->Format();
    f.typeWord = kNumberDisplay;
    f.fieldId = 1;
    f.valueWidth = numberWidth;
    f.column = column;
    f.row = row;
    f.font = 0;
    // The number is never negative; the box shows it unsigned.
    box->BindULong(reinterpret_cast<std::uint32_t*>(&testNumber));
  }
  pageLine = 0;
  blockCounter = 0;
  groupIndex = 0;
  rowStart = true;
  form->SetGroupMask(1);
  FormSink sink(*this, form, column, row);
  Rows(sink, false);
}

void Kel_TBL::PrintCellMap(Kel_DOKU& doku) {
  blockCounter = 0;
  // Raises the counter to 1, so cells of block 1 start no group: they go on the current line
  // without number or position name.
  NewLine();
  PrinterSink sink(*this, doku);
  Rows(sink, true);
  doku.NewLine();
}

// Gives one field for each cell that has a point, the same cells in the same order as ValueFields,
// so that head and value columns match.
void Kel_TBL::ColumnFields(int what, const std::function<void(const std::string&)>& field) const {
  EachRow<Kel_PZE_TBL_RUMPF>(cells, [&](const Kel_PZE_TBL_RUMPF& cell) {
    if (cell.point == nullptr) {
      return;
    }
    const Kel_PZE_DSE* step = cell.point->step.Row();
    Kel_PZE_CAL* cal = ChannelCalOf(step, cell.channel);
    switch (what) {
      case 0:
        field(NameOf(cell.point->position.Row()));
        break;
      case 1:
        field(NameOf(step));
        break;
      case 2:
        // A missing calibration gives an empty field and not none, or later columns would slip to
        // the left.
        field(cal != nullptr ? NameOf(cal) : std::string());
        break;
      case 3:
        field(cal != nullptr ? UnitOf(cal) : std::string());
        break;
      default:
        field(RightAligned(std::to_string(cell.GetNumber()), 5));
        break;
    }
  });
}

void Kel_TBL::ValueFields(const std::function<void(const std::string&)>& field) const {
  Kel_BLC_STR text;
  EachRow<Kel_PZE_TBL_RUMPF>(cells, [&](const Kel_PZE_TBL_RUMPF& cell) {
    if (cell.point != nullptr) {
      // One buffer serves all cells, so the value of the cell before must go first.
      text.Clear();
      cell.point->ValueText(cell.channel, &text);
      field(TextOf(text));
    }
  });
}

namespace {

// Each field followed by its ';'.
std::function<void(const std::string&)> AppendingTo(Kel_BLC* line) {
  // The function keeps the pointer, so it must not be used longer than the line exists. Fields "A"
  // and "B" give "A;B;", with a semicolon after the last one too.
  return [line](const std::string& text) {
    const std::string field = text + ";";
    line->Reserve(static_cast<std::int32_t>(field.size()));
    line->AppendText(field.c_str());
  };
}

}  // namespace

// The fields are added to what the line already holds, and without a line nothing happens.
void Kel_TBL::ColumnText(int what, Kel_BLC* line) const {
  if (line != nullptr) {
    ColumnFields(what, AppendingTo(line));
  }
}

void Kel_TBL::ValuesText(Kel_BLC* line) const {
  if (line != nullptr) {
    ValueFields(AppendingTo(line));
  }
}
