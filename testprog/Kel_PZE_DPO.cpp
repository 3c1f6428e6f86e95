// Positions: fields, form binding, the record line (type 2) and text lines (kinds 0 and 3),
// the grid texts and the run's numbering and reset.
#include "testprog/Kel_PZE_DPO.h"

#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "measure/Kel_LINES.h"
#include "model/Kel_Append.h"
#include "model/Kel_BOX0.h"

namespace {

// Carries a position between forms, record and text files, the position grid and a run. Both file
// forms share one sequence of twelve words, written by AppendWords and taken back by ReadWords, so
// the two must change together. Reading stores only the numbers of the DPA rows; the table's
// CheckRefs binds them to rows afterwards, and DpaMask depends on that binding. ResetRunState and
// NumberActive prepare the state word and running numbers of the whole table, while FormatGridText
// turns a row's state and diagnosis into grid text.
constexpr std::int16_t kPosLine = 2;
constexpr std::int16_t kPosKind = 0;
constexpr std::int16_t kOldKind = 3;
// Older files counted grid rows on from a second page of nine.
constexpr std::int16_t kOldRowPage = 9;
constexpr std::int16_t kOldRowMax = 8;

}  // namespace

Kel_ER_DPO::~Kel_ER_DPO() = default;

Kel_PZE_DPO* Kel_ER_DPO::Row() const {
  return dynamic_cast<Kel_PZE_DPO*>(m_row);
}

Kel_PZE_DPO::Kel_PZE_DPO() = default;

Kel_PZE_DPO::~Kel_PZE_DPO() = default;

std::int16_t Kel_PZE_DPO::ClassId() const {
  return kClassId;
}

std::int16_t Kel_PZE_DPO::AltClassId() const {
  return kAltClassId;
}

std::int16_t Kel_PZE_DPO::TableNumber() const {
  return kTable;
}

void Kel_PZE_DPO::InitNew() {
  Kel_PZE::InitNew();
  // State 3 makes the new row pass IsActive, and column 70 with row 2 are both above 0, so
  // GridPlace accepts it without further input.
  SetKind(kActive);
  SetGroup(99);
  grid[kColumn] = 70;
  grid[kRow] = 2;
}

void Kel_PZE_DPO::Clear() {
  spare = 0;
  for (int i = 0; i < 4; ++i) {
    output[i] = 0;
    grid[i] = 0;
    dpa[i].Clear();
  }
  diagnosis.Clear();
  Kel_PZE::Clear();
}

bool Kel_PZE_DPO::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_DPO*>(other);
  // The base has already copied its part, so a source of another class, or the row itself, still
  // counts as success with nothing more to copy.
  if (src == nullptr || src == this) {
    return true;
  }
  spare = src->spare;
  for (int i = 0; i < 4; ++i) {
    output[i] = src->output[i];
    grid[i] = src->grid[i];
    dpa[i].CopyFrom(&src->dpa[i]);
  }
  diagnosis.CopyFrom(&src->diagnosis);
  return true;
}

void Kel_PZE_DPO::Renumber(std::int32_t offset, std::int32_t mask) {
  Kel_PZE::Renumber(offset, mask);
  for (Kel_ER_DPA& d : dpa) {
    // These references point into the DPA table, so that table's number goes along with the mask,
    // not the position's own.
    d.RenumberIn(offset, mask, Kel_PZE_DPA::kTable);
  }
}

// Binds a form field to the member its id names: id 41 reaches the grid row and id 52 the third
// DPA reference. A field with id 0 is accepted without being bound, and an argument below 1 means
// that the field's own id is used. Ids below 20 belong to the base; an id outside the known ranges
// gives false.
bool Kel_PZE_DPO::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  if (field->GetFieldId() == 0) {
    return true;
  }
  if (!AcceptsClassId(field->Format().classId)) {
    // A field of a DPA row's form: its index number says which of the four.
    const std::int16_t c = field->Format().subElement;
    if (c < 1 || c > 4) {
      return false;
    }
    Kel_PZE_DPA* row = dpa[c - 1].Row();
    // An unbound reference is no error: the field stays unbound and the answer is true. Otherwise
    // the DPA row binds it under the id as passed in, since the field's own id has not been
    // substituted yet.
    return row == nullptr || row->BindBox(field, fieldId);
  }
  if (fieldId < 1) {
    fieldId = field->GetFieldId();
  }
  if (fieldId < 20) {
    return Kel_PZE::BindBox(field, fieldId);
  }
  if (fieldId == kFieldSpare) {
    return field->BindShort(&spare);
  }
  if (fieldId >= kFieldOutput0 && fieldId < kFieldOutput0 + 4) {
    return field->BindShort(&output[fieldId - kFieldOutput0]);
  }
  if (fieldId >= kFieldGrid0 && fieldId < kFieldGrid0 + 4) {
    return field->BindShort(&grid[fieldId - kFieldGrid0]);
  }
  if (fieldId >= kFieldDpa0 && fieldId < kFieldDpa0 + 4) {
    return dpa[fieldId - kFieldDpa0].ToBox(field);
  }
  return false;
}

void Kel_PZE_DPO::AppendWords(Kel_BLC* line) const {
  AppendNumbers(line,
                {output[0], output[1], output[2], output[3], grid[0], grid[1], grid[2], grid[3],
                 dpa[0].Number(), dpa[1].Number(), dpa[2].Number(), dpa[3].Number()});
}

// Takes back what AppendWords wrote, plus the one word in front of it. That word is the state in
// the older text layout and the spare word in the others, so each layout leaves the other member
// untouched.
void Kel_PZE_DPO::ReadWords(Kel_BLC* line, bool stateFirst) {
  if (stateFirst) {
    SetKind(LowShort(line->ReadInt()));
  } else {
    spare = LowShort(line->ReadInt());
  }
  for (std::int16_t& w : output) {
    w = LowShort(line->ReadInt());
  }
  for (std::int16_t& w : grid) {
    w = LowShort(line->ReadInt());
  }
  for (Kel_ER_DPA& d : dpa) {
    // Only the number is set here, as the DPA table may not be filled yet; CheckRefs looks the row
    // up.
    d.SetNumber(line->ReadInt());
  }
}

bool Kel_PZE_DPO::WriteRecords(Kel_BLC_PZ* stream) {
  const RowStart start = StartRecords(*this, stream);
  if (start != RowStart::Go) {
    // Skip means that this row has nothing to write and counts as success; any other start but Go
    // is a failure.
    return start == RowStart::Skip;
  }
  Kel_BLC_STR& line = stream->Line();
  AppendNumbers(&line, {kClassId, kPosLine, spare});
  AppendWords(&line);
  // ReadWords stops after the twelfth word, so this tail is not read back by ReadExtraRecord.
  AppendWholeText(&line, " 0 0 0 0 11 DPO");
  return stream->WriteLine();
}

std::int16_t Kel_PZE_DPO::ReadExtraRecord(Kel_BLC_PZ* stream) {
  // Refusing other line types before reading leaves the line's read position alone.
  if (stream == nullptr || stream->Type() != kPosLine) {
    return ST_NOT_MINE;
  }
  ReadWords(&stream->Line(), false);
  return ST_OK;
}

bool Kel_PZE_DPO::WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                                 bool strict) {
  Kel_BLC_STR line;
  const RowStart start = StartTextLines(*this, block, index, firstId, strict, line);
  if (start != RowStart::Go) {
    return start == RowStart::Skip;
  }
  // The line id is the table's first id plus the kind: a firstId of 220 gives 220 here, and kind 3
  // would be 223.
  AppendNumbers(&line, {firstId + kPosKind, index, spare});
  AppendWords(&line);
  AppendWholeText(&line, " C DPO");
  return block->AppendLine(&line);
}

void Kel_PZE_DPO::ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                               Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  if (kind == kPosKind) {
    ReadWords(line, false);
    return;
  }
  if (kind == kOldKind) {
    ReadWords(line, true);
    // Rows up to 8 stay as they are; an old row 12 becomes 3.
    if (grid[kRow] > kOldRowMax) {
      grid[kRow] = LowShort(grid[kRow] - kOldRowPage);
    }
    return;
  }
  Kel_PZE::ReadTextLine(kind, index, format, line);
}

// Both values are handed out even when the answer is false. DrawLine ignores the answer and uses
// them to place its box, so they must always be set.
bool Kel_PZE_DPO::GridPlace(std::int16_t& column, std::int16_t& row) const {
  column = grid[kColumn];
  row = grid[kRow];
  return column > 0 && row > 0;
}

std::uint8_t Kel_PZE_DPO::DpaMask() const {
  // The leading :: is needed because the member of the same name hides the free function.
  return ::DpaMask(dpa, 4);
}

// Writes the text for one grid cell. Modes 2 to 4 need a diagnosis row, and mode 3 also needs that
// diagnosis to have a bin; when these are absent, or the mode is unknown, the switch falls out to
// the usage followed by 'x'. Only a null text gives false by itself; otherwise the answer is that
// of the last append.
bool Kel_PZE_DPO::FormatGridText(std::int16_t mode, Kel_BLC* text) const {
  if (text == nullptr) {
    return false;
  }
  Kel_PZE_DIA* dia = diagnosis.Row();
  Kel_PZE_DSO* bin = dia != nullptr ? dia->bin.Row() : nullptr;
  Kel_BLC_STR name;
  switch (mode) {
    case 1:
      text->AppendInt(Usage(), 7);
      return text->PutChar(static_cast<unsigned char>(RunStateLetter()));
    case 2:
      if (dia != nullptr) {
        dia->AppendName(&name);
        return text->AppendLeftAligned(&name, 8);
      }
      break;
    case 3:
      if (bin != nullptr) {
        bin->AppendName(&name);
        return text->AppendLeftAligned(&name, 8);
      }
      break;
    case 4:
      if (dia != nullptr) {
        text->PutChar(' ');
        return text->PutChar(static_cast<unsigned char>(RunStateLetter()));
      }
      break;
    default:
      break;
  }
  text->AppendInt(Usage(), 7);
  return text->PutChar('x');
}

bool Kel_PZE_DPO::FormatPrintLine(Kel_BLC* text, char end) const {
  if (text == nullptr) {
    return false;
  }
  text->AppendInt(GetNumber(), 5, ' ');
  // Widening all twelve words to one type lets a single loop print outputs, grid words and DPA
  // numbers, each group led by its own colon.
  const std::int32_t groups[3][4] = {
      {output[0], output[1], output[2], output[3]},
      {grid[0], grid[1], grid[2], grid[3]},
      {dpa[0].Number(), dpa[1].Number(), dpa[2].Number(), dpa[3].Number()}};
  for (const auto& words : groups) {
    text->AppendText(" : ");
    for (const std::int32_t w : words) {
      text->AppendInt(w, 3, ' ');
    }
  }
  // An end of 0 adds no closing character; PrintRow asks for the line that way.
  if (end != 0) {
    text->PutChar(static_cast<unsigned char>(end));
  }
  return true;
}

Kel_PZO_DPO::Kel_PZO_DPO() {
  m_firstId = kFirstId;
  m_lastId = kLastId;
}

Kel_PZO_DPO::~Kel_PZO_DPO() {
  Clear();
}

Kel_ELLI* Kel_PZO_DPO::NewElement() {
  auto* row = new (std::nothrow) Kel_PZE_DPO();
  if (row != nullptr) {
    // Clearing gives the readers a defined start, since a line sets only some of the members. When
    // memory runs out the caller gets null.
    row->Clear();
  }
  return row;
}

bool Kel_PZO_DPO::CheckRefs() {
  // Row 0 is made sure of first, so it is there even when the missing DPA table then makes the
  // answer false.
  if (!EnsureZeroHead() || dpaTable == nullptr) {
    return false;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_DPO* row = PositionAt(i)) {
      for (Kel_ER_DPA& d : row->dpa) {
        // The result is dropped on purpose: a DPA reference is optional, so one that finds no row
        // does not fail the check.
        d.ResolveIn(dpaTable, row, false);
      }
    }
  }
  return true;
}

bool Kel_PZO_DPO::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

Kel_PZE_DPO* Kel_PZO_DPO::PositionAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_DPO*>(RowAt(i));
}

bool Kel_PZO_DPO::FieldRef(Kel_BOX0* field) {
  if (field == nullptr) {
    return false;
  }
  const std::int16_t fieldId = field->GetFieldId();
  auto* row = dynamic_cast<Kel_PZE_DPO*>(Selected());
  // Only ids 50 to 53 pass, which keeps the index below within 0 to 3; id 51 re-resolves the
  // second reference.
  if (row == nullptr || dpaTable == nullptr || fieldId < Kel_PZE_DPO::kFieldDpa0 ||
      fieldId >= Kel_PZE_DPO::kFieldDpa0 + 4) {
    return false;
  }
  return row->dpa[fieldId - Kel_PZE_DPO::kFieldDpa0].ResolveIn(dpaTable, row, false);
}

std::uint16_t Kel_PZO_DPO::FieldKeyMask(std::int16_t fieldId) {
  if (fieldId == 11) {
    return 8;
  }
  if (fieldId >= Kel_PZE_DPO::kFieldDpa0 && fieldId < Kel_PZE_DPO::kFieldDpa0 + 4) {
    return 0;
  }
  return 24;
}

// Picks the title by the highest bit set in the low byte of the state: 0x03 has bit 1 on top and
// gives 22, 0x23 has bit 5 and gives 26.
std::int16_t Kel_PZO_DPO::StateTitle(const Kel_PZE_DPO* row) {
  if (row == nullptr) {
    return 19;
  }
  const std::int16_t low = static_cast<std::int16_t>(row->State() & 0xFF);
  if (low == 0) {
    return 20;
  }
  std::int16_t bit = 7;
  // The loop ends because a low byte of 0 has already returned, so some bit from 7 down to 0 is
  // set.
  while (((low >> bit) & 1) == 0) {
    --bit;
  }
  return static_cast<std::int16_t>(21 + bit);
}

std::int16_t Kel_PZO_DPO::NumberActive(std::int16_t mode) {
  if (Count() == 0 || mode < 0) {
    return 0;
  }
  if (mode <= 2) {
    return 1;
  }
  if (mode != 3) {
    return 0;
  }
  std::int16_t n = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_PZE_DPO* row = PositionAt(i);
    if (row != nullptr && row->IsActive()) {
      row->SetKind(static_cast<std::int16_t>(row->State() | Kel_PZE_DPO::kNumbered));
      // Numbers follow table order without gaps: if only the first and third rows are active they
      // get 1 and 2. Inactive rows keep the number and mark they had.
      row->grid[Kel_PZE_DPO::kRunning] = ++n;
    }
  }
  return n;
}

void Kel_PZO_DPO::ResetRunState() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_DPO* row = PositionAt(i)) {
      row->diagnosis.Clear();
      // Clears the run bits and everything above the low byte, so 0x3F becomes 0x23: the active
      // bits and the numbered mark survive.
      row->SetKind(static_cast<std::int16_t>(row->State() & ~Kel_PZE_DPO::kRunBits & 0xFF));
      // Taken after the state has been cleaned, so the accumulated flags, which colour the grid
      // text, start without old verdicts.
      row->SetAccumulated(row->State());
    }
  }
}
