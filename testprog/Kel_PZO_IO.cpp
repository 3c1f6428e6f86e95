// A table's record lines (rows by position, the end record, the store modes of a read) and
// its text lines (routing by id range and format, positions 0 to 999).
#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "testprog/Kel_PZO.h"

namespace {

// The probe row a reader fills before the table stores it; deleted with the scope.
class Probe {
 public:
  explicit Probe(Kel_ELLI* e) : m_element(e), m_row(dynamic_cast<Kel_PZE*>(e)) {}
  ~Probe() { delete m_element; }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  Kel_PZE* operator->() const { return m_row; }
  Kel_PZE* get() const { return m_row; }

 private:
  Kel_ELLI* m_element;
  Kel_PZE* m_row;
};

// A row class without a table number (-1) is selected by bit 0, as the header is.
bool Selects(const Kel_BLC_PZ* stream, std::int16_t tableNumber) {
  return stream->TestMaskBit(tableNumber > 0 ? tableNumber : 0);
}

// The row with the number, searched from the cursor to the end and then from the first row,
// as the list's own lookup searches, walking on from the cursor rather than from the head so
// that a table read in its own order is found in one step per row. Numbers below 1 and
// marked rows are never found.
Kel_ELLI* RowOfNumber(Kel_OLLI& table, std::int32_t n) {
  if (n < 1 || table.Count() <= 0) {
    return nullptr;
  }
  const std::int32_t start = table.CursorIndex() >= 0 ? table.CursorIndex() : 0;
  if (!table.Seek(start)) {
    return nullptr;
  }
  do {
    if (table.Current()->HasNumber(n)) {
      return table.Current();
    }
  } while (table.Next());
  table.Seek(0);
  for (std::int32_t i = 0; i < start; ++i, table.Next()) {
    if (table.Current()->HasNumber(n)) {
      return table.Current();
    }
  }
  table.Seek(start);
  return nullptr;
}

bool HasBlock(const Kel_BLC_PZ* stream) {
  return stream != nullptr && stream->Data() != nullptr;
}

}  // namespace

bool Kel_PZO::WriteRecords(Kel_BLC_PZ* stream) {
  if (!HasBlock(stream)) {
    return false;
  }
  const bool strict = (stream->RowOption() & 1) != 0;
  bool ok = true;
  std::int16_t recordId = 0;
  const std::int32_t n = Count();
  Kel_RowCast<Kel_PZE> asRow;
  // Walked with the cursor: one step per row.
  Seek(0);
  for (std::int32_t i = 0; i < n; ++i, Next()) {
    Kel_PZE* row = asRow(Current());
    if (row == nullptr) {
      continue;
    }
    if (!Selects(stream, row->TableNumber())) {
      return true;
    }
    recordId = row->ClassId();
    if (!row->IsInUse(strict)) {
      continue;
    }
    stream->SetIndex(i);
    if (!row->WriteRecords(stream)) {
      ok = false;
      break;
    }
  }
  if (n > 0 && !WriteEndRecord(stream, recordId)) {
    ok = false;
  }
  return ok;
}

bool Kel_PZO::WriteEndRecord(Kel_BLC_PZ* stream, std::int16_t recordId) {
  if (!HasBlock(stream)) {
    return false;
  }
  Kel_BLC_STR& line = stream->Line();
  if (!line.Alloc(Kel_PZE::kLineRoom)) {
    return false;
  }
  line.AppendInt(recordId, 0, ' ');
  line.AppendInt(kEndRecord, 0, ' ');
  line.AppendInt(0, 0, ' ');
  line.AppendInt(Count(), 0, ';');
  line.AppendText("EOTAB");
  return stream->WriteLine();
}

void Kel_PZO::StoreRow(Kel_PZE* row, Kel_BLC_PZ* stream) {
  if (row == nullptr || stream == nullptr) {
    return;
  }
  const std::uint16_t mode = stream->MaskMode();
  if (mode > 5) {
    return;
  }
  if (mode != 0 && !Selects(stream, row->TableNumber())) {
    return;
  }
  Kel_ELLI* target = nullptr;
  switch (mode) {
    case 0:
    case 1:
      // A negative index names no position; it would land on row 0.
      if (stream->Index() >= 0) {
        target = AtGrow(stream->Index());
      }
      break;
    case 2:
      target = RowOfNumber(*this, row->GetNumber());
      break;
    case 3:
    case 4:
      target = AppendNew();
      break;
    case 5:
      target = RowOfNumber(*this, row->GetNumber());
      if (target == nullptr) {
        target = AppendNew();
      }
      break;
    default:
      break;
  }
  if (target == nullptr) {
    return;
  }
  // The target is a row of the read row's class but where a table mixes classes.
  if (auto* targetRow = Kel_RowCast<Kel_PZE>(row)(target)) {
    targetRow->TakeStringsOf(row);
  }
  target->CopyFrom(row);
  if (mode == 4) {
    target->Renumber(static_cast<std::int32_t>(stream->Reserved()), stream->Mask());
  }
}

std::int16_t Kel_PZO::ReadRecordsFrom(Kel_BLC_PZ* stream, bool replace) {
  if (!HasBlock(stream)) {
    return ST_BAD_ARG;
  }
  Probe probe(NewElement());
  if (probe.get() == nullptr) {
    return ST_BAD_ARG;
  }
  if (!stream->EnsureRecord()) {
    return ST_DONE;
  }
  const std::int16_t classId = probe->ClassId();
  if (stream->Group() != classId && (replace || classId != 0)) {
    return ST_DONE;
  }
  if (replace && stream->MaskMode() == 0) {
    Clear();
  }
  for (;;) {
    probe->Clear();
    const std::int16_t status = probe->ReadRecord(stream);
    switch (status) {
      case ST_OK:
      case ST_REDRAW:
        StoreRow(probe.get(), stream);
        break;
      case ST_FOUND:
        if (replace) {
          return ST_END;
        }
        break;
      case ST_END:
      case ST_NOT_MINE:
        if (!stream->ReadRecord()) {
          return ST_STOP;
        }
        break;
      case ST_NOT_HANDLED:
      case ST_STOP:
        return status;
      default:
        return ST_END;
    }
  }
}

std::int16_t Kel_PZO::ReadRecords(Kel_BLC_PZ* stream) {
  return ReadRecordsFrom(stream, false);
}

std::int16_t Kel_PZO::ReadRecordsReplace(Kel_BLC_PZ* stream) {
  return ReadRecordsFrom(stream, true);
}

std::int16_t Kel_PZO::CanRead(Kel_BLC_PZ* stream) {
  if (stream == nullptr || !stream->EnsureRecord()) {
    return ST_NO_DATA;
  }
  Probe probe(NewElement());
  if (probe.get() == nullptr) {
    return ST_NO_DATA;
  }
  if (stream->Group() != probe->ClassId()) {
    return ST_NOT_HANDLED;
  }
  // A row complete at the next row line or at the end record has read as well.
  const std::int16_t status = probe->ReadRecord(stream);
  return status == ST_OK || status == ST_REDRAW ? ST_OK : ST_NOT_HANDLED;
}

bool Kel_PZO::RouteTextLine(Kel_BLC* line, std::int16_t lineId, std::int32_t rowIndex,
                            std::int16_t format) {
  if (line == nullptr) {
    return false;
  }
  if (line->Pos() == 0) {
    lineId = static_cast<std::int16_t>(line->ReadInt());
    rowIndex = line->ReadInt();
    line->Skip(1);
  }
  std::int16_t kind = lineId;
  if (m_lastId > m_firstId) {
    if (lineId < m_firstId || lineId > m_lastId) {
      return false;
    }
    kind = static_cast<std::int16_t>(lineId - m_firstId);
  }
  std::int32_t target = rowIndex;
  if (format == 1) {
    target = (kind == 1 || kind == 11) ? Count() : Count() - 1;
  } else if (format == 2) {
    target = Count();
  }
  Kel_PZE* row = nullptr;
  if (target >= 0 && target <= kTextRowMax) {
    row = m_asRow(AtGrow(target));
  }
  if (row == nullptr) {
    ++m_droppedLines;
    return true;
  }
  row->ReadTextLine(kind, rowIndex, format, line);
  if (row->GetNumber() > HighestNumber()) {
    RecomputeHighest();
  }
  return true;
}

bool Kel_PZO::ReadTextLines(Kel_BLC_ASC* text, std::int16_t format) {
  Kel_BLC_STR line;
  if (text == nullptr || !line.Alloc(kLineMax)) {
    return false;
  }
  m_droppedLines = 0;
  if (format == 0) {
    Clear();
  }
  while (!text->AtEnd()) {
    if (!text->ReadLine(&line)) {
      break;
    }
    const auto id = static_cast<std::int16_t>(line.ReadInt());
    const std::int32_t index = line.ReadInt();
    line.Skip(1);
    if (!RouteTextLine(&line, id, index, format)) {
      break;
    }
  }
  return true;
}

bool Kel_PZO::WriteTextLines(Kel_BLC_ASC* block, bool strict) {
  if (block == nullptr || Count() > kTextRowMax + 1) {
    return false;
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    Kel_PZE* row = RowAt(i);
    if (row != nullptr && !row->WriteTextLines(block, i, m_firstId, strict)) {
      return false;
    }
  }
  return true;
}
