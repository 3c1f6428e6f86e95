// Reports written from the installation's template files: the page writer's pass (numbered
// pages on the screen or the printer) and the document list's pass (boxes a document page
// shows), which share the command letters but insert different pieces for several of them.
#include <windows.h>

#include <string>

#include "base/Kel_BLC_View.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Helpers.h"
#include "base/Kel_MSG.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "results/Kel_REP.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "tester/Kel_TMOD.h"

namespace {

// ReportFileName puts a single digit in place of the '#', so report 3 is read from "REP3.TXR".
constexpr const char* kReportPattern = "REP#.TXR";
constexpr const char* kBlockTemplate = "RepBLC.TXR";
constexpr const char* kMessageFile = "Message.TXT";
// RunReport adds the report number to this record, so report 3 takes its heading from record 153.
constexpr std::int16_t kRecordReportHeading = 150;
constexpr std::int16_t kRecordProgramLine = 25;
constexpr std::int16_t kRecordProgramLabel = 34;
constexpr std::int16_t kRecordDataLabel = 35;
constexpr std::int16_t kRecordDataJoin = 36;
constexpr std::int16_t kRecordAtReplacement = 37;
constexpr std::int16_t kRecordHardwareLabel = 38;
// Labels stand at this column and their values at the next one, 18, so moving it moves both.
constexpr std::int16_t kLabelColumn = 17;
constexpr std::int16_t kLabelColour = 11;
constexpr std::int16_t kBlockPrinter = 2;

// Bytes below this are dropped by the line reader; a tab fills up to the next multiple of 8.
constexpr BYTE kFirstKept = 0x14;

std::string ReportText(const char* file, std::int16_t record) {
  return Kel_REP_ReportText(file, record);
}

// A text without a semicolon comes back whole; blanks before the semicolon stay, so "Name ;x"
// gives "Name ".
std::string CutAtSemicolon(std::string text) {
  const std::size_t cut = text.find(';');
  if (cut != std::string::npos) {
    text.resize(cut);
  }
  return text;
}

// Replaces one occurrence: a second "#1" in the same text stays as it is, and a text without the
// mark is left unchanged.
void ReplaceFirst(std::string& text, const char* find, const std::string& by) {
  const std::size_t at = text.find(find);
  if (at != std::string::npos) {
    text.replace(at, std::char_traits<char>::length(find), by);
  }
}

// A missing block counts as empty text, so callers can join header lines without testing each
// pointer.
std::string BlockText(const Kel_BLC* block) {
  return block != nullptr ? Kel_BLC_String(*block) : std::string();
}

void AddListLine(const std::string& text) {
  Kel_BLC_STR line(text.c_str());
  g_Doku.AddLine(&line);
}

// Bit 15 marks a negative number, which becomes 1, and anything above 9 becomes 9. So -3 gives 1
// and 12 gives 9, while 0 passes unchanged.
std::int16_t ClampReportNumber(std::int16_t number) {
  if ((static_cast<std::uint16_t>(number) & 0x8000) != 0) {
    return 1;
  }
  return number > 9 ? 9 : number;
}

// The clamp keeps the number to one digit, which is what the one '#' in the pattern has room for.
std::string ReportFileName(std::int16_t number) {
  Kel_BLC_STR name(kReportPattern);
  name.ReplaceByIntC("#", ClampReportNumber(number), 1, 0, '0');
  return Kel_BLC_String(name);
}

}  // namespace

std::string Kel_REP_ReportText(const char* file, std::int16_t record) {
  Kel_BLC_STR text(256);
  g_Cfg.GetReportText(file, record, &text);
  return Kel_BLC_String(text);
}

// The subtraction is made only when the text is shorter than the width; otherwise the unsigned
// difference would wrap to a huge count of blanks.
std::string Kel_REP_RightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Measures the raw bytes from pos up to a CR, an LF or the end of the data. It must follow the
// same rules as the line reader, because Kel_REP_ReadLines compares the two lengths to find cut
// lines. For "ab", a tab and "c" the count runs 2, 8, 9.
std::int32_t Kel_REP_ExpandedLineLength(const BYTE* in, std::int32_t length, std::int32_t pos) {
  std::int32_t n = 0;
  for (; pos < length; ++pos) {
    const BYTE c = in[pos];
    if (c == '\r' || c == '\n') {
      break;
    }
    if (c == '\t') {
      // A tab moves at least one column: from 3 the count goes to 8, and from 8 to 16.
      n = (n / 8 + 1) * 8;
    } else if (c >= kFirstKept) {
      ++n;
    }
  }
  return n;
}

std::int32_t Kel_REP_ReadLines(Kel_BLC_ASC* text, const char* path,
                               const std::function<void(Kel_BLC_STR& line)>& each) {
  // No text means no lines and no cut lines. Otherwise the text is read from its start, wherever
  // its position stood before, and one line buffer serves all lines, so a callback must copy what
  // it wants to keep.
  if (text == nullptr) {
    return 0;
  }
  std::int32_t longLines = 0;
  std::int32_t number = 0;
  Kel_BLC_STR line(kLineMax);
  text->SetPos(0);
  while (text->Pos() < text->Length()) {
    // Taken before ReadLine moves the position, because the length check below measures the same
    // line again from its first byte.
    const std::int32_t start = text->Pos();
    const bool ended = text->ReadLine(&line);
    // Counted before the line is used, so the number shown in the message starts at 1.
    ++number;
    // A loaded text ends in 0 bytes, which the reader drops: no line of its own.
    if (!ended && line.Length() == 0) {
      break;
    }
    // The buffer holds fewer characters than the line would have, so the reader has cut it.
    if (Kel_REP_ExpandedLineLength(text->Data(), text->Length(), start) > line.Length()) {
      // The line buffer keeps the start only; tell it once so the site can fix its template.
      if (longLines++ == 0) {
        // With a path this reads like "REP3.TXR (12)"; without one, only the number in brackets is
        // left.
        const std::string where =
            std::string(path != nullptr ? path : "") + " (" + std::to_string(number) + ")";
        Kel_GetMessageSink()->MessageFromCatalogue(kSysMessageFile, MSG_TEMPLATE_LINE_LONG,
                                                   MB_ICONWARNING, where.c_str());
      }
    }
    // A cut line is still handed on with the part that was kept.
    each(line);
  }
  return longLines;
}

// ---- page writer

void Kel_DAT::PrintReport(std::int16_t number) {
  // Unlike RunReport, this neither counts the results nor builds the table first: the commands
  // print the counts and the table as they stand.
  RunTemplateFile(ReportFileName(number).c_str());
}

// A template that can't be located or loaded ends the call quietly, with nothing written and no
// result for the caller.
void Kel_DAT::RunTemplateFile(const char* name) {
  Kel_FILE file;
  const Kel_BLC_STR named(name != nullptr ? name : "");
  file.SetNameAndExt(&named);
  Kel_BLC_ASC text;
  if (!g_Cfg.LocateTextFile(&file) || !text.LoadFile(&file)) {
    return;
  }
  WriteTemplateLines(&text);
}

// Lines beginning with "#B" are commands and all others are written as they are. Semicolon remarks
// and the "#N", "#S" and "#T" lines of the document list have no special meaning in this pass.
void Kel_DAT::WriteTemplateLines(Kel_BLC_ASC* block) {
  Kel_REP_ReadLines(block, nullptr, [this](Kel_BLC_STR& line) {
    const char* text = line.Text();
    // The length is tested first so that both characters exist. A bare "#B" leaves an empty
    // command string, which does nothing.
    if (line.Length() >= 2 && text[0] == '#' && text[1] == 'B') {
      WriteCommandBlock(text + 2);
    } else {
      g_Doku.WriteLine(&line);
    }
  });
}

// Runs the letters from left to right until the terminating 0. Unknown characters, blanks among
// them, are passed over, so commands may be spaced out. The count command is 'Q' here but 'Y' in
// the document list, where 'Q' adds the hardware line.
void Kel_DAT::WriteCommandBlock(const char* commands) {
  if (commands == nullptr) {
    return;
  }
  Kel_PZO_DIA& diagnoses = prg.program.diagnoses;
  Kel_PZO_DSO& bins = prg.program.bins;
  Kel_PZO_DTC& tolerances = prg.program.tolerances;
  Kel_DVG& general = prg.program.general;
  for (const char* c = commands; *c != 0; ++c) {
    const char letter = *c;
    switch (letter) {
      case 'A': {
        const std::string name = Kel_BLC_String(names.DataName());
        g_Doku.HeaderText().SetText(name.c_str());
        g_Doku.WriteTitleBlock(name.c_str());
        break;
      }
      case 'B':
      case 'C':
        // The letters of a pair share one call; the second of them sets the flag. The part total
        // is handed along as well.
        diagnoses.WriteStatistics(letter == 'C', parts.total);
        break;
      case 'D':
        parts.WriteGoodLine(g_Doku);
        break;
      case 'E':
        parts.WriteReport(g_Doku);
        break;
      case 'F': {
        Kel_BLC_STR line(256);
        FormatProgramLine(&line);
        g_Doku.WriteLine(&line);
        break;
      }
      case 'G':
      case 'H':
        bins.WriteStatistics(letter == 'H', parts.total);
        break;
      case 'I':
      case 'J':
      case 'K':
      case 'L':
        // 'I' to 'L' become 1 to 4, counted from 'H'.
        tolerances.WriteAllStatistics(static_cast<std::int16_t>(letter - 'H'));
        break;
      case 'M':
      case 'N':
      case 'O':
        // 'M' to 'O' become 0 to 2; this range starts at 0, unlike the one above.
        tolerances.WriteDiagnosisRanges(static_cast<std::int16_t>(letter - 'M'));
        break;
      case 'P': {
        Kel_BLC_STR line(256);
        general.FormatCaption(&line);
        g_Doku.WriteLine(&line);
        break;
      }
      case 'Q':
        // The command takes its own characters, and the loop then steps past the last of them. In
        // "QD0Z" it takes 2, so c stands on '0' and the loop goes on with 'Z'. A 'Q' at the end
        // takes 0, which keeps c from passing the terminator.
        c += WriteCountCommand(c + 1);
        break;
      case 'R':
        general.WriteNoteLines();
        break;
      case 'S':
        g_Doku.NewPage();
        break;
      case 'T':
        g_Doku.Underline(0);
        break;
      case 'U':
      case 'V':
      case 'W':
        // 'U', 'V' and 'W' become the selections 0, 1 and 2 of RowSelected.
        PrintRunRows(static_cast<std::int16_t>(letter - 'U'));
        break;
      case 'Z':
        g_Doku.NewLine();
        break;
      default:
        break;
    }
  }
}

// The counts a count command chooses, and the characters it takes.
std::int32_t Kel_REP_CountCommand(const char* line, const Kel_SUM& parts, const Kel_SUM& pieces,
                                  const std::function<void(const Kel_SUM&, bool report)>& out) {
  // At the end of the string nothing is consumed, so the caller's loop still meets the terminator.
  if (line == nullptr || line[0] == 0) {
    return 0;
  }
  if (line[0] != 'D' && line[0] != 'E') {
    // Any other first character is consumed without output and is not run as a command of its own.
    return 1;
  }
  const Kel_SUM& counts = line[0] == 'D' ? parts : pieces;
  // The first character isn't 0, so reading the second reaches the terminator at worst. An unknown
  // second character, as in "D5", is consumed but prints nothing.
  switch (line[1]) {
    case '0':
    case 'A':
      out(counts, true);
      break;
    case '1':
    case 'G':
      out(counts, false);
      break;
    default:
      break;
  }
  return line[1] == 0 ? 1 : 2;
}

// Sends the chosen counts to the page writer; AddCountCommand makes the same choice but adds
// document-list lines.
std::int32_t Kel_DAT::WriteCountCommand(const char* line) {
  return Kel_REP_CountCommand(line, parts, pieces, [](const Kel_SUM& counts, bool report) {
    if (report) {
      counts.WriteReport(g_Doku);
    } else {
      counts.WriteGoodLine(g_Doku);
    }
  });
}

// ---- document list

bool Kel_DAT::RunReport(std::int16_t number) {
  // Counting and table building come before the template, whose commands print the counts and the
  // table rows.
  CountResults();
  BuildResultTable(0);
  // The heading and the file share the clamped number, so a request for 12 takes record 159
  // together with "REP9.TXR".
  const std::int16_t n = ClampReportNumber(number);
  // Set before the template runs, so that a "#T" line in the template can still replace the title.
  g_Doku.Title().SetText(
      ReportText(kStatFile, static_cast<std::int16_t>(kRecordReportHeading + n)).c_str());
  g_Doku.HeaderText().SetText(Kel_BLC_String(names.DataName()).c_str());
  return ProcessReportTemplate(ReportFileName(n).c_str());
}

// False means that the template was not located or not loaded. Unknown commands and cut lines
// don't change the result.
bool Kel_DAT::ProcessReportTemplate(const char* name) {
  Kel_FILE file;
  const Kel_BLC_STR named(name != nullptr ? name : "");
  file.SetNameAndExt(&named);
  Kel_BLC_ASC text;
  if (!g_Cfg.LocateReportFile(&file) || !text.LoadFile(&file)) {
    return false;
  }
  // The path is taken after the file was located, so a message about a cut line names the file
  // that was found.
  ProcessTemplateText(&text, PathOf(&file).c_str());
  return true;
}

// The remark is cut off before the line is judged, so "#BAZ ;x" runs A and Z and ignores the
// blank. A "#" line needs at least one character after its letter, and a bare "#B" is shown as
// text.
void Kel_DAT::ProcessTemplateText(Kel_BLC_ASC* text, const char* path) {
  Kel_REP_ReadLines(text, path, [this](Kel_BLC_STR& line) {
    std::string s = Kel_BLC_String(line);
    const std::size_t comment = s.find(';');
    if (comment != std::string::npos) {
      s.resize(comment);
      // A line that held nothing but a remark vanishes, while an empty line of the template still
      // adds an empty list line.
      if (s.empty()) {
        return;
      }
    }
    if (s.size() <= 2 || s[0] != '#') {
      AddListLine(s);
      return;
    }
    switch (s[1]) {
      case 'B':
        for (std::size_t i = 2; i < s.size(); ++i) {
          if (s[i] == 'Y') {
            // Handled here and not in AddReportCommand because the command takes characters after
            // its letter. At the end of the line the pointer meets the terminator and i stays put.
            i += static_cast<std::size_t>(AddCountCommand(s.c_str() + i + 1));
          } else {
            AddReportCommand(s[i]);
          }
        }
        break;
      case 'N': {
        // The print job is named by the data name followed directly by the rest of the line; a
        // blank between them must stand in the template.
        const Kel_BLC_STR job((Kel_BLC_String(names.DataName()) + s.substr(2)).c_str());
        g_Doku.Printer().SetDocName(&job);
        break;
      }
      case 'S': {
        std::string text = s.substr(2);
        // "#1" becomes the number of the log block read last, chosen by DisplayNumber.
        ReplaceFirst(text, "#1", std::to_string(log.Block().DisplayNumber()));
        AddListLine(text);
        break;
      }
      case 'T':
        g_Doku.Title().SetText(s.substr(2).c_str());
        break;
      default:
        // An unknown letter is no command: the line is shown with its '#'.
        AddListLine(s);
        break;
    }
  });
}

// Adds boxes to the document list for one letter, where WriteCommandBlock writes lines. The
// selections worked out from the letters are the same in both, so a change to one range usually
// belongs in the other too. Unknown letters add nothing.
void Kel_DAT::AddReportCommand(char command) {
  Kel_PZO_DIA& diagnoses = prg.program.diagnoses;
  Kel_PZO_DSO& bins = prg.program.bins;
  Kel_PZO_DTC& tolerances = prg.program.tolerances;
  Kel_DVG& general = prg.program.general;
  switch (command) {
    case 'A':
      g_Doku.AddHeaderBlock(nullptr);
      break;
    case 'B':
    case 'C':
      diagnoses.PrintStatistics(command == 'C', parts.total);
      break;
    case 'D':
      parts.PrintGoodLine(g_Doku);
      break;
    case 'E':
      parts.PrintReport(g_Doku);
      break;
    case 'F':
      AddNamesBlock();
      break;
    case 'G':
    case 'H':
      bins.PrintStatistics(command == 'H', parts.total);
      break;
    case 'I':
    case 'J':
    case 'K':
    case 'L':
      tolerances.PrintAllStatistics(static_cast<std::int16_t>(command - 'H'));
      break;
    case 'M':
    case 'N':
    case 'O':
      tolerances.PrintDiagnosisRanges(static_cast<std::int16_t>(command - 'M'));
      break;
    case 'P':
      general.PrintHeader();
      break;
    case 'Q':
      AddHardwareDataLine();
      break;
    case 'R':
      general.AddNoteCells();
      break;
    case 'S':
      g_Doku.ListNewPage();
      break;
    case 'T':
      g_Doku.AddBar(2, 19);
      break;
    case 'U':
    case 'V':
    case 'W':
      AddRunRows(static_cast<std::int16_t>(command - 'U'));
      break;
    case 'Z':
      g_Doku.NextListLine();
      break;
    default:
      break;
  }
}

std::int32_t Kel_DAT::AddCountCommand(const char* line) {
  return Kel_REP_CountCommand(line, parts, pieces, [](const Kel_SUM& counts, bool report) {
    if (report) {
      counts.PrintReport(g_Doku);
    } else {
      counts.PrintGoodLine(g_Doku);
    }
  });
}

// ---- rows of the stored pieces

bool Kel_DAT::ForEachStoredPiece(const std::function<void()>& each) {
  // False tells the caller that the log could not be opened; a log without pieces still gives
  // true.
  if (!log.Open(false)) {
    return false;
  }
  log.SeekTest(1);
  // A short block makes the read fail but must not end the loop, so both conditions are tested.
  // The loop ends when a read fails and no short block is reported.
  while (log.ReadTestBlock() || log.ShortBlock()) {
    // A block cut short holds no whole piece: passed over, as the statistics do.
    if (log.ShortBlock()) {
      continue;
    }
    // The results are worked out again for the block just read before the callback prints them.
    RecomputeResults();
    each();
  }
  return true;
}

bool Kel_DAT::RowSelected(std::int16_t selection) {
  // The verdict of the piece: its result byte's bits 2-4.
  const std::int32_t state = log.Block().result;
  // 0 takes every piece, 1 and 2 test the verdict, and any other selection takes none.
  switch (selection) {
    case 0:
      return true;
    case 1:
      return TestBits2To4One(state);
    case 2:
      return TestBit3Or4(state);
    default:
      return false;
  }
}

// The width is laid out first because the head lines and the rows use the same columns. AddRunRows
// has no such step and uses the layout as it stands.
void Kel_DAT::PrintRunRows(std::int16_t selection) {
  g_Doku.KeepLines(6);
  table.LayoutForWidth(g_Doku.LineWidth());
  table.PrintHeadLines(g_Doku, 1, 3);
  g_Doku.Separator(0, '-');
  // Reset after the heads, so that the first piece begins a fresh line under them.
  table.ResetPaging();
  if (!ForEachStoredPiece([this, selection] {
        if (RowSelected(selection)) {
          table.PrintRows(g_Doku);
        }
      })) {
    // Without a log the heads stay, but no closing separator follows.
    return;
  }
  // A row breaks the line before it, not after it, so the last row is still open here and must be
  // ended before the separator.
  g_Doku.NewLine();
  g_Doku.Separator(0, '-');
}

void Kel_DAT::AddRunRows(std::int16_t selection) {
  g_Doku.ListKeepLines(6);
  table.WriteHeadLines(g_Doku, 1, 3);
  g_Doku.AddSeparator(0, '-');
  table.ResetPaging();
  if (!ForEachStoredPiece([this, selection] {
        if (RowSelected(selection)) {
          table.WriteRows(g_Doku);
        }
      })) {
    return;
  }
  g_Doku.NextListLine();
  g_Doku.AddSeparator(0, '-');
}

// ---- block report

std::int16_t Kel_DAT::ReportKind() const {
  // The low three bits give 0 to 7, and 0 also stands for a missing test mode. BuildBlockReport
  // takes 0 as no choice and asks the program's own setting.
  return testMode != nullptr ? static_cast<std::int16_t>(testMode->Values().reportKind & 7) : 0;
}

void Kel_DAT::BuildBlockReport() {
  std::int16_t kind = ReportKind();
  if (kind == 0) {
    kind = static_cast<std::int16_t>(prg.program.general.modes[6] & 7);
  }
  BuildBlockReportOfKind(kind);
}

// A kind below 1 becomes 1 and one above 9 becomes 4; the two callers' settings hold three bits,
// so from them 0 becomes 1.
void Kel_DAT::BuildBlockReportOfKind(std::int16_t kind) {
  g_Doku.ClearList(1);
  if (kind < 1) {
    kind = 1;
  } else if (kind > 9) {
    kind = 4;
  }
  // The template goes first because the line it ends on decides where the boxes below are placed.
  // Its result is not used: without a template the boxes still follow.
  ProcessReportTemplate(kBlockTemplate);
  Kel_MSK* list = g_Doku.DocumentList();
  if (list == nullptr) {
    return;
  }
  Kel_MSK form;
  std::int16_t column = 1;
  std::int16_t row = 1;
  switch (kind) {
    case 1:
      prg.program.texts.AddTextBox(1, 1, &form);
      prg.program.positions.AddBoxesForAll(column, row, &form, 2);
      break;
    case 3:
      prg.points.AddBoxesForAll(column, row, &form, 2);
      break;
    case 4:
      prg.points.AddBoxesForAll(column, row, &form, 0);
      break;
    default:
      // Kind 2 (the characteristics in rows) belongs to the display pages; 5-9 add none.
      break;
  }
  list->AppendBoxesShifted(&form, static_cast<std::int16_t>(g_Doku.LeftColumn() - 1),
                           static_cast<std::int16_t>(g_Doku.Line() - 1));
}

bool Kel_DAT::PrintBlockReport() {
  // Off the interface thread nothing is started; RequestBlockReport is the way in from there.
  if (!g_Doku.OnInterfaceThread()) {
    return false;
  }
  g_Doku.Printer().InitDocInfo();
  const bool started = g_Doku.BeginPrint(kBlockPrinter);
  if (started) {
    BuildBlockReport();
    if (Kel_MSK* list = g_Doku.DocumentList()) {
      list->DrawPage(&g_Doku.Printer(), false);
    }
  }
  // Called whether or not the printing began. The result tells only that it began, not that a page
  // had content.
  g_Doku.EndPrint();
  return started;
}

bool Kel_DAT::RequestBlockReport() {
  // Raised before the call is posted: the interface thread could otherwise run the call first and
  // find nothing to print.
  m_blockReportsAsked.fetch_add(1);
  return g_Frame.PostInterfaceCall(&Kel_DAT::PrintRequestedOf, this);
}

// Receives the pointer that RequestBlockReport posted, so the object must still exist when the
// call is run.
void Kel_DAT::PrintRequestedOf(void* dat) {
  static_cast<Kel_DAT*>(dat)->PrintRequestedBlockReports();
}

std::int32_t Kel_DAT::PrintRequestedBlockReports() {
  if (!g_Doku.OnInterfaceThread()) {
    return 0;
  }
  // Requests that came together are one report each: every piece is printed.
  std::int32_t printed = 0;
  // One posted call can serve several requests: with three waiting it prints three, and later
  // calls find 0. The count drops before the printing, so a request arriving meanwhile is kept for
  // another round.
  while (m_blockReportsAsked.load() > 0) {
    m_blockReportsAsked.fetch_sub(1);
    PrintBlockReport();
    ++printed;
  }
  return printed;
}

// ---- name blocks

void Kel_DAT::FormatProgramLine(Kel_BLC* out) {
  if (out == nullptr) {
    return;
  }
  // The line's wording comes from the text file; each mark is replaced once, and missing header
  // lines leave their place empty.
  std::string text = ReportText(Kel_DOKU::kTextFile, kRecordProgramLine);
  ReplaceFirst(text, "#9", Kel_BLC_String(names.DataName()));
  ReplaceFirst(text, "#8", Kel_BLC_String(names.ProgramName()));
  ReplaceFirst(text, "#2", BlockText(resultHeader.Line(2)));
  ReplaceFirst(text, "#3", BlockText(resultHeader.Line(3)));
  out->SetText(text.c_str());
}

void Kel_DAT::AddNamesBlock() {
  const std::string program = Kel_BLC_String(names.ProgramName());
  g_Doku.AddLabelAt(CutAtSemicolon(ReportText(kMessageFile, kRecordProgramLabel)).c_str(),
                    kLabelColumn, kLabelColour);
  g_Doku.AddTextAt(program.c_str(), kLabelColumn + 1, 0);
  g_Doku.NextListLine();
  std::string value = Kel_BLC_String(names.DataName()) +
                      CutAtSemicolon(ReportText(kMessageFile, kRecordDataJoin)) +
                      BlockText(resultHeader.Line(3));
  const std::string at = CutAtSemicolon(ReportText(kMessageFile, kRecordAtReplacement));
  // The search goes on behind the inserted text, so a replacement that itself contains '@' is not
  // replaced again and the loop ends.
  for (std::size_t p = value.find('@'); p != std::string::npos;
       p = value.find('@', p + at.size())) {
    value.replace(p, 1, at);
  }
  g_Doku.AddLabelAt(CutAtSemicolon(ReportText(kMessageFile, kRecordDataLabel)).c_str(),
                    kLabelColumn, kLabelColour);
  g_Doku.AddTextAt(value.c_str(), kLabelColumn + 1, 0);
  g_Doku.NextListLine();
}

// Without hardware the label still appears, with an empty value.
void Kel_DAT::AddHardwareDataLine() {
  const std::string name =
      hardware != nullptr ? BlockText(hardware->header.Line(7)) : std::string();
  g_Doku.AddLabelledValue(kMessageFile, kRecordHardwareLabel, name.c_str(), kLabelColumn,
                          kLabelColour, 0, true);
  g_Doku.NextListLine();
}
