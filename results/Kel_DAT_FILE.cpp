// The result data file and its editable text form, the data set.
#include <memory>
#include <string>

#include "base/Kel_Codes.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "testprog/Kel_PZO.h"

namespace {

// Groups from this number up form table sections closed by an end record; lower groups are single
// records.
constexpr std::int16_t kTableGroups = 3;
// Room of one record line; a record that would not fit is refused, not cut.
constexpr std::int32_t kRecordRoom = 255;

// "02 nn " into the line.
bool StartRecord(Kel_BLC_STR* line, std::int16_t subtype) {
  if (!line->Alloc(kRecordRoom)) {
    return false;
  }
  // With subtype 3 the line begins "02 03 ".
  line->AppendIntPad(Kel_DAT::kResultGroup, 2, ' ', '0');
  line->AppendIntPad(subtype, 2, ' ', '0');
  return true;
}

// The target is cleared first, so a record with nothing behind its numbers does not keep an older
// value.
void RestTrimmed(Kel_BLC* line, Kel_BLC* target) {
  target->Clear();
  line->ReadRest(target);
  target->Trim();
}

// Line i of the block from its start, without the line end.
bool LineAt(const Kel_BLC* block, std::int32_t& pos, Kel_BLC* line) {
  // A last line without a line end still counts, because text found in the line is enough even
  // when ReadLineFrom returns false.
  return Kel_BLC_ASC::ReadLineFrom(block->Data(), block->Length(), pos, line) || line->Length() > 0;
}

}  // namespace

// Writes the group-2 records in fixed order: 3 with the stamps and program name, 11 with the
// hardware heading if there is one, 13 with the counters and data name, 14 with the pieces.
// ReadHeaderRecord is the counterpart, so a change of layout has to be made in both.
bool Kel_DAT::WriteResultHeader(Kel_BLC_PZ* stream) {
  if (stream == nullptr) {
    return false;
  }
  Kel_BLC_STR& line = stream->Line();
  if (!StartRecord(&line, 3) || !line.AppendUInt(names.FirstStamp(), 2, ' ') ||
      !line.AppendUInt(names.SecondStamp(), 2, ' ') || !line.Append(&names.ProgramName()) ||
      !stream->WriteLine()) {
    return false;
  }
  if (hardware != nullptr && hardware->heading.Length() > 0) {
    if (!StartRecord(&line, 11) || !line.Append(&hardware->heading) || !stream->WriteLine()) {
      return false;
    }
  }
  Kel_BLC_STR text;
  text.Alloc(kRecordRoom);
  counters.Write(&text);
  if (!StartRecord(&line, 13) || !line.Append(&text) || !line.Append(&names.DataName()) ||
      !stream->WriteLine()) {
    return false;
  }
  // The buffer still holds the counters' text, which must not get into the next record.
  text.Clear();
  text.Alloc(kRecordRoom);
  pieces.WriteText(&text);
  return StartRecord(&line, 14) && line.Append(&text) && line.AppendText(" SUM_Z") &&
         stream->WriteLine();
}

// Takes no lock itself; WriteResultBlock holds m_lock around it. Header lines and group-2 records
// come first because ReadResultBlock expects them before the tables.
bool Kel_DAT::BuildResultBlock(Kel_BLC_PZ* block) {
  if (block == nullptr || !block->Alloc(kBlockRoom)) {
    return false;
  }
  block->SetMaskMode(0);
  block->SetRowOption(0);
  bool ok = block->AppendHeaderBlock(&resultHeader) && WriteResultHeader(block) &&
            prg.program.general.WriteRecords(block) && prg.program.texts.WriteRecords(block);
  if (ok) {
    // Only the rows the pieces used go into the result.
    block->SetRowOption(1);
    ok = prg.program.WriteTables(block);
    block->SetRowOption(0);
  }
  return ok && prg.characteristics.WriteRecords(block);
}

bool Kel_DAT::WriteResultBlock(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  Kel_BLC_PZ block;
  {
    // Held only while the block is built in memory; the slower disk write works on that private
    // block and keeps no other thread waiting.
    std::lock_guard<std::mutex> hold(m_lock);
    if (!BuildResultBlock(&block)) {
      return false;
    }
  }
  // Written beside the old file and renamed over it: a failed write keeps the old one.
  return block.SaveFile(file);
}

// Gives the path of a hardware copy in the same folder as the other file: CopyName brings that
// file's whole name along, so name and extension are replaced after it.
void Kel_DAT::HardwareBeside(const Kel_FILE* beside, const Kel_BLC* name, Kel_FILE* copy) const {
  Kel_DHW::PrepareBlockFile(copy);
  copy->CopyName(beside);
  copy->SetName(name);
  copy->SetExtension(Kel_DHW::kBlockExtension);
}

void Kel_DAT::HardwareCopy(const Kel_FILE* beside, Kel_FILE* copy) const {
  HardwareBeside(beside, resultHeader.Line(7), copy);
}

bool Kel_DAT::WriteResultFile(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  {
    // The block ends before WriteResultBlock is called, since that locks m_lock again and a
    // std::mutex cannot be locked twice by the same thread.
    std::lock_guard<std::mutex> hold(m_lock);
    resultHeader.StampTime();
    resultHeader.SetNumbers(11, 1, 2);
    // IsWholeResultBlock refuses a file whose first line differs from this mark.
    resultHeader.SetLineText(kResultMark, 0);
    resultHeader.SetLine(&names.ProgramName(), 1);
    resultHeader.SetLine(&names.DataName(), 2);
    if (hardware != nullptr) {
      resultHeader.SetLine(&hardware->dataFileName, 7);
    }
  }
  if (!WriteResultBlock(file)) {
    return false;
  }
  Kel_FILE copy;
  HardwareCopy(file, &copy);
  // A copy already beside the file is kept as it is. When there is none, the return value depends
  // on writing it, so false can come back with the result file already on disk.
  if (copy.Exists()) {
    return true;
  }
  return hardware != nullptr && hardware->SaveBlock(&copy, 0);
}

// At position 0 the line still holds its two numbers, and they replace the arguments; otherwise
// the caller has read them and the arguments count. False means another group, so the caller can
// try other readers. An unknown subtype of group 2 is taken and ignored.
bool Kel_DAT::ReadHeaderRecord(Kel_BLC* line, std::int16_t group, std::int16_t subtype) {
  if (line == nullptr) {
    return false;
  }
  if (line->Pos() == 0) {
    group = static_cast<std::int16_t>(line->ReadInt());
    subtype = static_cast<std::int16_t>(line->ReadInt());
    line->Skip(1);
  }
  if (group != kResultGroup) {
    return false;
  }
  switch (subtype) {
    case 2:
      RestTrimmed(line, &names.ProgramName());
      break;
    case 3: {
      const std::uint32_t first = line->ReadUInt();
      const std::uint32_t second = line->ReadUInt();
      names.SetStamps(first, second);
      line->Skip(1);
      RestTrimmed(line, &names.ProgramName());
      break;
    }
    case 11:
      // The scratch object in ReadRecords has no hardware, so a trial reading cannot change the
      // heading; the record still counts as taken.
      if (hardware != nullptr) {
        RestTrimmed(line, &hardware->heading);
      }
      break;
    case 12:
    case 13:
      // The counters read their numbers first, and what they leave of the line is the data name.
      counters.Read(line);
      names.DataName().Clear();
      line->ReadRest(&names.DataName());
      break;
    case 14:
      pieces.ReadText(line);
      break;
    default:
      break;
  }
  return true;
}

// Looks only at the block and changes no test data. It wants the full set of header lines, at
// least one record and every table section closed.
bool Kel_DAT::IsWholeResultBlock(const Kel_BLC* block) {
  if (block == nullptr || block->Data() == nullptr) {
    return false;
  }
  std::int32_t pos = 0;
  Kel_BLC_STR line;
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    if (!LineAt(block, pos, &line)) {
      return false;
    }
    if (i == 0 && std::string(line.Text()) != kResultMark) {
      return false;
    }
  }
  // Every table section that begins must end with its end record before another begins.
  bool anyRecord = false;
  // Group of the section being read, 0 between sections. After a record of group 5 it is 5; a
  // record of group 6, or the end of the block, before group 5's end record then means the file is
  // not whole.
  std::int32_t open = 0;
  while (pos < block->Length()) {
    line.Clear();
    if (!LineAt(block, pos, &line)) {
      break;
    }
    line.SetPos(0);
    std::int32_t group = 0;
    std::int32_t type = 0;
    if (!line.TryReadInt(group)) {
      // The zero bytes a loaded file ends with.
      if (line.Length() == 0 || line.Data()[0] == 0) {
        continue;
      }
      return false;
    }
    line.TryReadInt(type);
    anyRecord = true;
    if (group < kTableGroups) {
      if (open != 0) {
        return false;
      }
      continue;
    }
    if (open != 0 && group != open) {
      return false;
    }
    open = type == Kel_PZO::kEndRecord ? 0 : group;
  }
  return anyRecord && open == 0;
}

// Expects m_lock held and a block that passed IsWholeResultBlock, because Reset discards the old
// data before the first record is read.
bool Kel_DAT::ReadResultBlock(Kel_BLC_PZ* block) {
  Reset();
  block->SetPos(0);
  block->ReadHeaderBlock(&resultHeader);
  if (!block->ReadRecord()) {
    return false;
  }
  for (;;) {
    if (block->State() == PZ_NO_LINE) {
      break;
    }
    Kel_BLC_STR& line = block->Line();
    // Each record is offered to the header, general and text readers in turn. After a header
    // record the next one is fetched here; after ST_OK the loop goes on without fetching, as that
    // reader has already moved on. A record nobody takes is skipped.
    if (ReadHeaderRecord(&line, block->Group(), block->Type())) {
      if (!block->ReadRecord()) {
        break;
      }
      continue;
    }
    std::int16_t status = prg.program.general.ReadRecord(block);
    if (status == ST_END) {
      break;
    }
    if (status == ST_OK) {
      continue;
    }
    status = prg.program.texts.ReadRecord(block);
    if (status == ST_END) {
      break;
    }
    if (status == ST_OK) {
      continue;
    }
    if (!block->ReadRecord()) {
      break;
    }
  }
  prg.program.steps.ReadRecords(block);
  prg.program.positions.ReadRecords(block);
  prg.program.dpa.ReadRecords(block);
  prg.program.procedures.ReadRecords(block);
  prg.program.tolerances.ReadRecords(block);
  prg.program.diagnoses.ReadRecords(block);
  prg.program.bins.ReadRecords(block);
  prg.characteristics.Clear();
  prg.characteristics.ReadRecordsReplace(block);
  prg.points.DropAll();
  prg.program.fromResultFile = 1;
  return true;
}

bool Kel_DAT::ReadResultFile(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  Kel_BLC_PZ block;
  if (!block.LoadFile(file)) {
    return false;
  }
  return ReadResultData(&block, PathOf(file).c_str());
}

bool Kel_DAT::ReadResultData(Kel_BLC_PZ* block, const char* path) {
  // A cut or damaged file read as far as it goes would be saved over the original at the
  // next stored piece: it is refused before anything changes, and not recorded into.
  if (!IsWholeResultBlock(block)) {
    // SaveResults writes nothing while this is set; reading a whole file or creating a new one
    // clears it.
    m_refused = true;
    Kel_GetDatUi()->Message(MSG_RESULTS_DAMAGED, path != nullptr ? path : "");
    return false;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  m_refused = false;
  return ReadResultBlock(block);
}

// The data set.

bool Kel_DAT::WriteDataSet(Kel_BLC_ASC* block) {
  if (block == nullptr) {
    return false;
  }
  // A block that already has memory is appended to.
  if (block->Data() == nullptr && !block->Alloc(kBlockRoom)) {
    return false;
  }
  bool ok = block->AppendHeaderBlock(&resultHeader);
  if (ok && names.ProgramName().Length() > 0) {
    Kel_BLC_STR line;
    ok = StartRecord(&line, 2) && line.Append(&names.ProgramName()) && block->AppendLine(&line);
  }
  if (ok) {
    // The group-2 records as the file has them, with "02 02" in place of "02 03".
    Kel_BLC_PZ head;
    ok = head.Alloc(kBlockRoom) && WriteResultHeader(&head);
    std::int32_t pos = 0;
    Kel_BLC_STR one;
    for (int i = 0; ok && LineAt(&head, pos, &one); ++i) {
      if (i > 0) {
        ok = block->AppendLine(&one);
      }
      // Otherwise LineAt could take the old text for another line and the loop would not end.
      one.Clear();
    }
  }
  ok = ok && prg.program.general.WriteRecords(block) && prg.program.texts.WriteRecords(block) &&
       prg.program.WriteTextLines(block, true);
  // ReadRecordsInto stops at this line, so changes made to the characteristics in the text are not
  // read back.
  if (ok && prg.characteristics.Count() > 0) {
    ok =
        block->AppendStopLine(Kel_DPP::kStopId) && prg.characteristics.WriteTextLines(block, false);
  }
  // The ending zero needs a byte of its own, and it is set even when a step before failed.
  block->Reserve(1);
  block->Terminate(0);
  return ok;
}

// Adds to *untaken for each line that no reader takes, so the caller starts it at zero. Such lines
// do not make the result false; ReadRecords judges by the count.
bool Kel_DAT::ReadRecordsInto(Kel_BLC_ASC* block, std::int32_t* untaken) {
  Kel_BLC_STR line;
  if (!line.Alloc(256)) {
    return false;
  }
  Reset();
  block->SetPos(0);
  if (!block->ReadHeaderBlock(&resultHeader)) {
    ++*untaken;
  }
  while (!block->AtEnd()) {
    line.Clear();
    if (!block->ReadLine(&line) && line.Length() == 0) {
      break;
    }
    line.SetPos(0);
    std::int32_t group = 0;
    if (!line.TryReadInt(group)) {
      // The terminating zero, and blank lines, say nothing.
      if (line.Length() > 0 && line.Data()[0] != 0 && line.Data()[0] != ' ') {
        ++*untaken;
      }
      continue;
    }
    if (group == Kel_DPP::kStopId) {
      break;
    }
    const std::int32_t subtype = line.ReadInt();
    line.Skip(1);
    // RouteTextLine may have read on in a line it then declines. Going back here lets
    // ReadHeaderRecord start behind the two numbers, and as the position is not 0 it uses the
    // numbers passed to it.
    const std::int32_t at = line.Pos();
    bool taken = prg.program.RouteTextLine(&line, static_cast<std::int16_t>(group), subtype, 0);
    if (!taken) {
      line.SetPos(at);
      taken = ReadHeaderRecord(&line, static_cast<std::int16_t>(group),
                               static_cast<std::int16_t>(subtype));
    }
    if (!taken) {
      // An end line stops the reading only if no reader has claimed it.
      if (group == Kel_DPP::kEndId) {
        break;
      }
      ++*untaken;
    }
  }
  return true;
}

bool Kel_DAT::ReadRecords(Kel_BLC_ASC* block) {
  if (block == nullptr || block->Data() == nullptr) {
    return false;
  }
  // Tried on a scratch object first: an edit that does not read whole leaves the test data
  // as it was.
  {
    auto scratch = std::make_unique<Kel_DAT>();
    scratch->hardware = nullptr;
    scratch->prg.LinkLists(hardware);
    std::int32_t untaken = 0;
    if (!scratch->ReadRecordsInto(block, &untaken) || untaken > 0) {
      Kel_GetDatUi()->Message(MSG_DATASET_REFUSED, "");
      return false;
    }
  }
  std::lock_guard<std::mutex> hold(m_lock);
  std::int32_t untaken = 0;
  // Reads the same block again from its start, now into the real object.
  const bool ok = ReadRecordsInto(block, &untaken);
  prg.points.DropAll();
  prg.program.ResolveAll();
  return ok;
}
