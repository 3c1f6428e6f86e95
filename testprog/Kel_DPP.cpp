// The table set: links between the tables, clearing, resolving and resetting, and the
// record-line form of the whole program.
#include "testprog/Kel_DPP.h"

#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "base/Kel_Helpers.h"
#include "base/Kel_MSG.h"
#include "testprog/Kel_GroupLines.h"

// Clears, resolves, writes and reads a whole program as one set of linked tables. The constructor
// links the tables by address: steps to positions, procedures and DPA, and tolerances on through
// diagnoses to bins. The targets are members of the same object, so the links last as long as it
// does. A read first clears what the mask mode asks for, then takes the header, then offers each
// record to the holders in turn until one takes it.
Kel_DPP::Kel_DPP() {
  steps.positions = &positions;
  steps.procedures = &procedures;
  steps.dpaTable = &dpa;
  positions.dpaTable = &dpa;
  procedures.tolerances = &tolerances;
  tolerances.diagnoses = &diagnoses;
  diagnoses.bins = &bins;
}

Kel_DPP::~Kel_DPP() = default;

Kel_PZO* Kel_DPP::TableAt(int i) {
  Kel_PZO* tables[kTables] = {&steps,      &positions, &dpa, &procedures,
                              &tolerances, &diagnoses, &bins};
  return i >= 0 && i < kTables ? tables[i] : nullptr;
}

// Number 6 becomes index 4, the tolerances, and 8 becomes index 6, the bins. Loops from 1 to 8
// meet null at 5 and must test for it.
Kel_PZO* Kel_DPP::TableOfNumber(std::int16_t n) {
  // Table numbers 1 to 4 and 6 to 8; there is no table 5.
  if (n >= 1 && n <= 4) {
    return TableAt(n - 1);
  }
  if (n >= 6 && n <= 8) {
    return TableAt(n - 2);
  }
  return nullptr;
}

void Kel_DPP::Clear() {
  header.Clear();
  for (int i = 0; i < kTables; ++i) {
    TableAt(i)->Clear();
  }
  general.Clear();
  texts.Clear();
}

bool Kel_DPP::ClearAndLinkHw(Kel_DHW* hardware) {
  Clear();
  // Set after Clear, so the link stands whatever clearing does to the procedures.
  procedures.hardware = hardware;
  return true;
}

void Kel_DPP::ClearSelected(std::uint16_t mask) {
  if (TestBit(kHeaderBit, mask)) {
    header.Clear();
  }
  for (std::int16_t n = 1; n <= 8; ++n) {
    if (Kel_PZO* table = TableOfNumber(n); table != nullptr && TestBit(n, mask)) {
      table->Clear();
    }
  }
  if (TestBit(Kel_DVG::kMaskBit, mask)) {
    general.Clear();
  }
  if (TestBit(Kel_DTX::kMaskBit, mask)) {
    texts.Clear();
  }
}

bool Kel_DPP::ResolveAll() {
  // All old marks go before the first check, so no table is judged by marks of an earlier pass.
  for (int i = 0; i < kTables; ++i) {
    TableAt(i)->ClearUnresolvedAll();
  }
  bool ok = true;
  for (int i = kTables - 1; i >= 0; --i) {
    // CheckRefs stands left of the && so that it still runs after a failure; the other way round,
    // the first bad table would keep the rest from being checked.
    ok = TableAt(i)->CheckRefs() && ok;
  }
  return ok;
}

void Kel_DPP::ResetStatistics() {
  bins.ResetCounters();
  diagnoses.ResetCounters();
  tolerances.ResetStatistics();
  positions.ResetStatistics();
}

void Kel_DPP::ResetRunFlags() {
  tolerances.ResetRunFlags();
  positions.ResetRunState();
}

bool Kel_DPP::Write(Kel_BLC_PZ* stream) {
  if (stream == nullptr) {
    return false;
  }
  // This changes the program's own header, so the mark stays in memory after the write.
  // WriteSelected writes the header as it stands.
  header.SetLineText(kFormatMark, 4);
  if (!stream->AppendHeaderBlock(&header)) {
    return false;
  }
  if (stream->TestMaskBit(Kel_DVG::kMaskBit) && !general.WriteRecords(stream)) {
    return false;
  }
  if (stream->TestMaskBit(Kel_DTX::kMaskBit) && !texts.WriteRecords(stream)) {
    return false;
  }
  return WriteTables(stream);
}

bool Kel_DPP::WriteTables(Kel_BLC_PZ* stream) {
  for (int i = 0; i < kTables; ++i) {
    if (!TableAt(i)->WriteRecords(stream)) {
      return false;
    }
  }
  return true;
}

bool Kel_DPP::WriteSelected(Kel_BLC_PZ* stream) {
  if (stream == nullptr) {
    return false;
  }
  if (stream->Data() == nullptr && !stream->Alloc(kBlockRoom)) {
    return false;
  }
  if (!stream->AppendHeaderBlock(&header)) {
    return false;
  }
  // Modes 0 and 1 write everything; with bit value 2 set, the mask chooses. Mode 2 with mask
  // 0x0042 writes tables 1 and 6, steps and tolerances. The header has gone out already, whatever
  // the mask says.
  const bool all = (stream->MaskMode() & 2) == 0;
  const auto chosen = [&](std::int16_t bit) { return all || TestBit(bit, stream->Mask()); };
  if (chosen(Kel_DVG::kMaskBit) && !general.WriteRecords(stream)) {
    return false;
  }
  if (chosen(Kel_DTX::kMaskBit) && !texts.WriteRecords(stream)) {
    return false;
  }
  for (std::int16_t n = 1; n <= 8; ++n) {
    Kel_PZO* table = TableOfNumber(n);
    if (table != nullptr && chosen(n) && !table->WriteRecords(stream)) {
      return false;
    }
  }
  return true;
}

bool Kel_DPP::Read(Kel_BLC_PZ* stream) {
  return ReadRecordFrom(stream, false);
}

bool Kel_DPP::ReadRecordFrom(Kel_BLC_PZ* stream, bool selective) {
  // Reset before the checks, so a refused read does not report the counts of the one before.
  m_ignored = 0;
  m_endSeen = false;
  m_stopSeen = false;
  if (stream == nullptr || stream->Data() == nullptr || stream->Capacity() < 10) {
    return false;
  }
  const std::uint16_t mode = stream->MaskMode();
  // Mode 0 empties the program, mode 1 only the parts in the mask, and other modes add to what is
  // there. A failure after this point leaves the cleared parts empty.
  if (mode == 0) {
    Clear();
    // Rows are stored by their index: rows of an earlier program would stay behind.
    if (characteristics != nullptr) {
      characteristics->Clear();
    }
  } else if (mode == 1) {
    ClearSelected(stream->Mask());
  }
  // Read into a local first: the header block must be consumed even when the mask keeps the
  // program's own header.
  Kel_KOPF read;
  if (!stream->ReadHeaderBlock(&read)) {
    return false;
  }
  if (mode == 0 || TestBit(kHeaderBit, stream->Mask())) {
    header.CopyFrom(&read);
  }
  if (!stream->ReadRecord() && stream->State() == PZ_NO_LINE) {
    return false;
  }
  // Records are taken in any order: a table out of its place is read where it stands, and
  // a line nobody takes is counted, so that a partial load is never silent.
  for (;;) {
    if (!stream->EnsureRecord()) {
      if (stream->State() == PZ_NO_LINE) {
        break;
      }
      if (stream->Line().Length() > 0) {
        ++m_ignored;
      }
      // Marks the line as used; otherwise the next pass would meet the same line again.
      stream->SetState(PZ_NO_LINE);
      continue;
    }
    const std::int16_t group = stream->Group();
    if (group == group_lines::kGroup) {
      std::int16_t status = general.ReadRecord(stream);
      // ST_DONE means the general record did not take the line, so the texts get their turn.
      if (status == ST_DONE) {
        status = texts.ReadRecord(stream);
      }
      if (status == ST_DONE) {
        // Not selected by the mask: passed over on purpose.
        stream->SetState(PZ_NO_LINE);
      }
      continue;
    }
    if (group == kEndId && stream->Type() == 1) {
      m_endSeen = true;
      break;
    }
    if (group == kStopId && selective) {
      m_stopSeen = true;
      break;
    }
    const std::uint32_t before = stream->LineCount();
    std::int16_t status = ST_DONE;
    // The extra turn at i == kTables offers the record to the characteristics list, after the
    // seven tables.
    for (int i = 0; i <= kTables && status == ST_DONE; ++i) {
      Kel_PZO* table = i < kTables ? TableAt(i) : characteristics;
      if (table != nullptr) {
        status = table->ReadRecords(stream);
      }
    }
    // A table that stopped at a line of no record leaves it to the loop; at the end of the
    // text the loop ends by itself.
    if (stream->LineCount() == before) {
      // No reader moved the line count, so nobody took this line. Dropping it here is what keeps
      // the loop moving.
      ++m_ignored;
      stream->SetState(PZ_NO_LINE);
    }
  }
  return true;
}

bool Kel_DPP::ConfirmSave() {
  if (fromResultFile == 0) {
    return true;
  }
  const int answer = Kel_GetMessageSink()->MessageFromCatalogue(kSysMessageFile, kMsgConfirmSave,
                                                                kConfirmBoxType, nullptr);
  // Only answers 1 and 6 let the save go on; the save methods ask first, so a refusal stops them
  // before a block is built.
  return answer == 1 || answer == 6;
}
