// The program's text-line form, the older one-file-per-table set, and the program files: a
// whole file is checked before the program is touched, and written through the safe replace.
#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_FILE.h"
#include "base/Kel_Helpers.h"
#include "base/Kel_MSG.h"
#include "testprog/Kel_DPP.h"
#include "testprog/Kel_GroupLines.h"

namespace {

// The block's lines from its position, read without moving it; counts up to `enough`.
std::int32_t CountLines(const Kel_BLC_ASC* text, std::int32_t enough) {
  Kel_BLC_STR line;
  std::int32_t pos = text->Pos();
  std::int32_t n = 0;
  while (n < enough && pos < text->Length()) {
    if (!Kel_BLC_ASC::ReadLineFrom(text->Data(), text->Length(), pos, &line) &&
        line.Length() == 0) {
      break;
    }
    ++n;
  }
  return n;
}

// The first two numbers of a line as the readers take them: 16 bits each.
bool LeadingIds(Kel_BLC_STR& line, std::int16_t* id, std::int16_t* second) {
  std::int32_t a = 0;
  std::int32_t b = 0;
  if (!line.TryReadInt(a)) {
    return false;
  }
  *id = static_cast<std::int16_t>(a);
  *second = line.TryReadInt(b) ? static_cast<std::int16_t>(b) : std::int16_t{-1};
  return true;
}

// Calls `visit` with the ids of every line after the first `skip` lines from the position
// that is not empty, without moving the position, until it gives false.
template <class Visit>
void EachLead(const Kel_BLC_ASC* text, std::int32_t skip, Visit&& visit) {
  Kel_BLC_STR line;
  std::int32_t pos = text->Pos();
  std::int32_t n = 0;
  while (pos < text->Length()) {
    if (!Kel_BLC_ASC::ReadLineFrom(text->Data(), text->Length(), pos, &line) &&
        line.Length() == 0) {
      break;
    }
    if (n++ < skip || line.Length() == 0) {
      continue;
    }
    std::int16_t id = 0;
    std::int16_t second = 0;
    const bool numbered = LeadingIds(line, &id, &second);
    if (!visit(numbered, id, second)) {
      return;
    }
  }
}

// Whether the last record after the header is the end line.
bool EndsWithEndLine(const Kel_BLC_ASC* text) {
  bool last = false;
  EachLead(text, Kel_KOPF::kLines, [&last](bool numbered, std::int16_t id, std::int16_t type) {
    last = numbered && id == Kel_DPP::kEndId && type == 1;
    return true;
  });
  return last;
}

// Whether the text-line reader stops at a 254 line: the first line after the header whose id
// is 254 or 255 (which no table takes) must be a 254 line.
bool StopsAtStopLine(const Kel_BLC_ASC* text) {
  bool stop = false;
  EachLead(text, Kel_KOPF::kLines, [&stop](bool, std::int16_t id, std::int16_t) {
    if (id == Kel_DPP::kStopId || id == Kel_DPP::kEndId) {
      stop = id == Kel_DPP::kStopId;
      return false;
    }
    return true;
  });
  return stop;
}

bool LoadText(Kel_FILE* file, Kel_BLC_ASC* text) {
  return file != nullptr && text->LoadFile(file);
}

bool SaveText(Kel_FILE* file, Kel_BLC_ASC* text) {
  return file != nullptr && text->SaveFile(file);
}

// Two kinds of line the record-line form reads as records: the header takes 8, then at
// least one record follows.
constexpr std::int32_t kHeaderAndRecord = Kel_KOPF::kLines + 1;

}  // namespace

bool Kel_DPP::WriteTextLines(Kel_BLC_ASC* block, bool strict) {
  for (int i = 0; i < kTables; ++i) {
    if (!TableAt(i)->WriteTextLines(block, strict)) {
      return false;
    }
  }
  return true;
}

bool Kel_DPP::RouteTextLine(Kel_BLC* line, std::int16_t lineId, std::int32_t rowIndex,
                            std::int16_t format) {
  if (line == nullptr) {
    return false;
  }
  const std::int32_t at = line->Pos();
  if (general.ParseLine(line, lineId, static_cast<std::int16_t>(rowIndex))) {
    return true;
  }
  line->SetPos(at);
  if (texts.ParseLine(line, lineId, static_cast<std::int16_t>(rowIndex))) {
    return true;
  }
  line->SetPos(at);
  for (int i = 0; i < kTables; ++i) {
    Kel_PZO* table = TableAt(i);
    std::int16_t f = format;
    if (table == &tolerances) {
      // Tolerance rows of a program file are appended in file order.
      f = format == 0 ? 1 : 0;
    }
    if (table->RouteTextLine(line, lineId, rowIndex, f)) {
      return true;
    }
    line->SetPos(at);
  }
  return false;
}

namespace {

// Every line of the text from its position, as id, row index and the rest, until take
// answers false. A last line without a line end is offered too.
template <class Take>
void EachLine(Kel_BLC_ASC* text, Kel_BLC_STR& line, Take&& take) {
  while (!text->AtEnd()) {
    if (!text->ReadLine(&line) && line.Length() == 0) {
      break;
    }
    const auto id = static_cast<std::int16_t>(line.ReadInt());
    const std::int32_t index = line.ReadInt();
    line.Skip(1);
    if (!take(line, id, index)) {
      break;
    }
  }
}

template <class Take>
void EachLine(Kel_BLC_ASC* text, Take&& take) {
  Kel_BLC_STR line;
  if (text != nullptr && line.Alloc(kLineMax)) {
    EachLine(text, line, take);
  }
}

}  // namespace

bool Kel_DPP::ReadTextLines(Kel_BLC_ASC* text) {
  m_ignored = 0;
  m_endSeen = false;
  m_stopSeen = false;
  Kel_BLC_STR line;
  if (text == nullptr || !line.Alloc(kLineMax)) {
    return false;
  }
  Clear();
  for (int i = 0; i < kTables; ++i) {
    TableAt(i)->ClearDroppedLines();
  }
  text->ReadHeaderBlock(&header);
  EachLine(text, line, [this](Kel_BLC& row, std::int16_t id, std::int32_t index) {
    if (row.Length() == 0) {
      return true;
    }
    const bool taken = RouteTextLine(&row, id, index, 0);
    if (id == kStopId) {
      m_stopSeen = true;
      return false;
    }
    if (!taken) {
      if (id == kEndId) {
        m_endSeen = true;
        return false;
      }
      ++m_ignored;
    }
    return true;
  });
  for (int i = 0; i < kTables; ++i) {
    m_ignored += TableAt(i)->DroppedLines();
  }
  return true;
}

bool Kel_DPP::AppendTextLines(Kel_BLC_ASC* text) {
  Kel_BLC_STR line;
  if (text == nullptr || !line.Alloc(kLineMax)) {
    return false;
  }
  EachLine(text, line, [this](Kel_BLC& row, std::int16_t id, std::int32_t index) {
    RouteTextLine(&row, id, index, 3);
    return true;
  });
  return true;
}

void Kel_DPP::ImportSteps(Kel_BLC_ASC* text) {
  if (text == nullptr) {
    return;
  }
  text->ReadHeaderBlock(&header);
  EachLine(text, [this](Kel_BLC& line, std::int16_t id, std::int32_t index) {
    steps.RouteTextLine(&line, id, index, kImportFormat);
    return true;
  });
}

void Kel_DPP::ImportPositions(Kel_BLC_ASC* text) {
  Kel_BLC_STR line;
  if (text == nullptr || !line.Alloc(kLineMax)) {
    return;
  }
  text->ReadHeaderBlock(&header);
  texts.caption.Reset();
  if (text->ReadLine(&line) || line.Length() > 0) {
    texts.caption.textColor = static_cast<std::int16_t>(line.ReadInt());
    texts.caption.background = static_cast<std::int16_t>(line.ReadInt());
    line.ReadInt();
    line.Skip(1);
    line.ReadRest(&texts.caption.text);
  }
  for (int i = 0; i < 7; ++i) {
    text->SkipLine();
  }
  for (int i = 0; i < 12 && !text->AtEnd(); ++i) {
    text->ReadLine(&line);
    line.SetPos(0);
    texts.SetLine(&line, i);
  }
  text->SkipLine();
  EachLine(text, [this](Kel_BLC& row, std::int16_t id, std::int32_t index) {
    positions.RouteTextLine(&row, static_cast<std::int16_t>(id + 170), index, kImportFormat);
    return true;
  });
}

void Kel_DPP::ImportEvaluation(Kel_BLC_ASC* text) {
  if (text == nullptr) {
    return;
  }
  text->ReadHeaderBlock(&header);
  struct Range {
    std::int16_t first, last, to;
    Kel_PZO* table;
  };
  const Range ranges[] = {
      {60, 62, 150, &procedures},  {70, 72, 130, &tolerances}, {80, 82, 140, &tolerances},
      {100, 103, 120, &diagnoses}, {105, 107, 110, &bins},
  };
  EachLine(text, [&ranges](Kel_BLC& line, std::int16_t id, std::int32_t index) {
    for (const Range& r : ranges) {
      if (id >= r.first && id <= r.last) {
        r.table->RouteTextLine(&line, static_cast<std::int16_t>(id - r.first + r.to), index,
                               kImportFormat);
        return true;
      }
    }
    return true;
  });
}

void Kel_DPP::ImportDpa(Kel_BLC_ASC* text) {
  // The older DPA file holds nothing the program keeps; only its header is taken.
  if (text != nullptr) {
    text->ReadHeaderBlock(&header);
  }
}

void Kel_DPP::ImportGeneral(Kel_BLC_ASC* text) {
  Kel_BLC_STR line;
  if (text == nullptr || !line.Alloc(kLineMax)) {
    return;
  }
  text->ReadHeaderBlock(&header);
  int note = 0;
  while (!text->AtEnd()) {
    if (!text->ReadLine(&line) && line.Length() == 0) {
      break;
    }
    const std::int32_t n = line.ReadInt();
    line.Skip(1);
    if (n == 1 || n == 10) {
      for (int i = 0; i < (n == 1 ? 3 : 4); ++i) {
        line.ReadInt();
      }
      line.Skip(1);
      group_lines::TakeRest(&line, &general.text1);
    } else if (n == 2 || n == 5) {
      if (Kel_BLC_STR* target = general.Note(note); target != nullptr) {
        group_lines::TakeRest(&line, target);
        ++note;
      }
    } else {
      general.ParseLine(&line, group_lines::kGroup, static_cast<std::int16_t>(n));
    }
  }
}

// Blocks.

bool Kel_DPP::WriteRecordBlock(Kel_BLC_PZ* block) {
  if (block == nullptr || !block->Alloc(kBlockRoom)) {
    return false;
  }
  block->SetMaskMode(0);
  block->SetRowOption(0);
  if (!Write(block)) {
    return false;
  }
  if (characteristics != nullptr && !characteristics->WriteRecords(block)) {
    return false;
  }
  return block->WriteEndLine();
}

bool Kel_DPP::WriteSelectiveBlock(Kel_BLC_PZ* block, std::uint16_t mask) {
  if (block == nullptr || !block->Alloc(kBlockRoom)) {
    return false;
  }
  block->SetMaskMode(2);
  block->SetMask(mask);
  if (!WriteSelected(block)) {
    return false;
  }
  if (characteristics != nullptr && characteristics->Count() > 0) {
    if (!block->AppendStopLine(kStopId)) {
      return false;
    }
    if (TestBit(kCharacteristicsBit, mask) && !characteristics->WriteTextLines(block, false)) {
      return false;
    }
  }
  return true;
}

bool Kel_DPP::WriteTextBlock(Kel_BLC_ASC* block) {
  if (block == nullptr || !block->Alloc(kBlockRoom)) {
    return false;
  }
  if (!block->AppendHeaderBlock(&header) || !general.WriteRecords(block) ||
      !texts.WriteRecords(block) || !WriteTextLines(block, false) ||
      !block->AppendStopLine(kStopId)) {
    return false;
  }
  return characteristics == nullptr || characteristics->WriteTextLines(block, false);
}

bool Kel_DPP::IsWholeRecordBlock(const Kel_BLC_PZ* block) {
  return block != nullptr && block->Data() != nullptr &&
         CountLines(block, kHeaderAndRecord) >= kHeaderAndRecord && EndsWithEndLine(block);
}

bool Kel_DPP::ReadRecordBlock(Kel_BLC_PZ* block) {
  // A file that stopped early (no end line as its last record) or holds no record after
  // its header is refused before anything is cleared. The tables read only lines of their
  // own record id, so a read that passes this check meets the end line.
  if (!IsWholeRecordBlock(block)) {
    m_ignored = 0;
    m_endSeen = false;
    return false;
  }
  block->SetMaskMode(0);
  return Read(block) && m_endSeen;
}

bool Kel_DPP::ReadSelectiveBlock(Kel_BLC_PZ* block) {
  if (block == nullptr || block->Data() == nullptr ||
      CountLines(block, kHeaderAndRecord) < kHeaderAndRecord) {
    m_ignored = 0;
    return false;
  }
  block->SetMaskMode(0);
  if (!ReadRecordFrom(block, true)) {
    return false;
  }
  if (m_stopSeen) {
    ReadTailTextLines(block);
  }
  return true;
}

bool Kel_DPP::ReadTextBlock(Kel_BLC_ASC* block) {
  // The tables end at the 254 line, which every writer puts there: without it the file
  // stopped early.
  if (block == nullptr || block->Data() == nullptr ||
      CountLines(block, Kel_KOPF::kLines) < Kel_KOPF::kLines || !StopsAtStopLine(block)) {
    m_ignored = 0;
    return false;
  }
  if (!ReadTextLines(block) || !m_stopSeen) {
    return false;
  }
  ReadTailTextLines(block);
  // The text form appends tolerance rows: the references are found again, and rows of the
  // older procedure layout move their channel-5 statistics.
  ResolveAll();
  if (procedures.MoveChannel5StatsOfOlderRows() > 0) {
    ResolveAll();
  }
  return true;
}

void Kel_DPP::ReadTailTextLines(Kel_BLC_ASC* text) {
  if (characteristics != nullptr) {
    characteristics->ReadTextLines(text, 0);
    m_ignored += characteristics->DroppedLines();
    return;
  }
  Kel_BLC_STR line;
  while (!text->AtEnd()) {
    if (!text->ReadLine(&line) && line.Length() == 0) {
      break;
    }
    if (line.Length() > 0) {
      ++m_ignored;
    }
  }
}

// Files.

bool Kel_DPP::Loaded(const Kel_FILE* file, bool ok) {
  if (!ok) {
    return false;
  }
  fromResultFile = 0;
  if (m_ignored <= 0) {
    return true;
  }
  char path[kPathSize] = {};
  if (file != nullptr) {
    file->FullPath(path, kPathSize);
  }
  const std::string text = "loaded with " + std::to_string(m_ignored) + " lines ignored";
  Kel_GetMessageSink()->ShowBox(path, text.c_str(), MB_OK | MB_ICONWARNING);
  return true;
}

bool Kel_DPP::SaveRecordFile(Kel_FILE* file) {
  Kel_BLC_PZ block;
  return ConfirmSave() && WriteRecordBlock(&block) && SaveText(file, &block);
}

bool Kel_DPP::SaveSelectiveFile(Kel_FILE* file, std::uint16_t mask) {
  Kel_BLC_PZ block;
  return ConfirmSave() && WriteSelectiveBlock(&block, mask) && SaveText(file, &block);
}

bool Kel_DPP::SaveTextFile(Kel_FILE* file) {
  Kel_BLC_ASC block;
  return ConfirmSave() && WriteTextBlock(&block) && SaveText(file, &block);
}

bool Kel_DPP::LoadRecordFile(Kel_FILE* file) {
  Kel_BLC_PZ block;
  return Loaded(file, LoadText(file, &block) && ReadRecordBlock(&block));
}

bool Kel_DPP::LoadSelectiveFile(Kel_FILE* file) {
  Kel_BLC_PZ block;
  return Loaded(file, LoadText(file, &block) && ReadSelectiveBlock(&block));
}

bool Kel_DPP::LoadTextFile(Kel_FILE* file) {
  Kel_BLC_ASC block;
  return Loaded(file, LoadText(file, &block) && ReadTextBlock(&block));
}

bool Kel_DPP::ImportOlderSet(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  struct Part {
    const char* extension;
    void (Kel_DPP::*import)(Kel_BLC_ASC*);
  };
  const Part parts[] = {
      {"DVG", &Kel_DPP::ImportGeneral},   {"DSE", &Kel_DPP::ImportSteps},
      {"DPO", &Kel_DPP::ImportPositions}, {"DPR", &Kel_DPP::ImportEvaluation},
      {"DPA", &Kel_DPP::ImportDpa},
  };
  // Every file is read first, so that a set of which nothing can be read leaves the program.
  Kel_BLC_ASC blocks[5];
  bool any = false;
  bool loaded[5] = {};
  for (int i = 0; i < 5; ++i) {
    Kel_FILE part;
    part.CopyName(file);
    part.SetExtension(parts[i].extension);
    loaded[i] = blocks[i].LoadFile(&part);
    any = any || loaded[i];
  }
  if (!any) {
    return false;
  }
  Clear();
  for (int i = 0; i < 5; ++i) {
    if (loaded[i]) {
      (this->*parts[i].import)(&blocks[i]);
    }
  }
  ResolveAll();
  fromResultFile = 0;
  return true;
}
