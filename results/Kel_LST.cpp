// The fixed documents of the test data: the statistics pages drawn into the test-run window,
// the statistic tables and listings written on pages or into the document list, the run-log
// listing, the work status of a program being edited and the printed data sheet of a program
// (`PrintSpecification`).
#include <windows.h>

#include <string>

#include "base/Kel_BLC_View.h"
#include "base/Kel_CFG.h"
#include "base/Kel_DC.h"
#include "measure/Kel_DHW.h"
#include "measure/Kel_PZE_DTC.h"
#include "measure/Kel_PZE_MV.h"
#include "results/Kel_DAT.h"
#include "results/Kel_REP.h"
#include "shell/Kel_DOKU.h"
#include "tester/Kel_TMOD.h"
#include "testprog/Kel_PZE_DPO.h"
#include "testprog/Kel_PZE_DPR.h"
#include "testprog/Kel_PZE_DSE.h"
#include "testprog/Kel_PZE_MS.h"

namespace {

// Record numbers within this text file. The page and table titles are bases to which a page or
// table number is added, so page 3 takes its title from record 23 and table 2 from record 52.
constexpr const char* kStatFile = "STAT.TSY";
constexpr std::int16_t kRecordStatTitle = 13;
constexpr std::int16_t kRecordPageTitle = 20;
constexpr std::int16_t kRecordTableTitle = 50;
constexpr std::int16_t kRecordDumpTitle = 63;
constexpr std::int16_t kRecordDumpHead = 64;
constexpr std::int16_t kRecordLogTitle = 71;
constexpr std::int16_t kRecordLogHead = 72;
constexpr std::int16_t kRecordLogLabels = 73;

// Only blanks are stripped, not tabs. For "  ab " the first kept position is 2 and the last is 3,
// which gives a length of 2. A text of blanks alone returns early, because npos can't serve as a
// start.
std::string Trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return std::string();
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string StatText(std::int16_t record) {
  return Kel_REP_ReportText(kStatFile, record);
}

// A null row and a row without a name both give an empty string, so callers can pass an unbound
// reference straight in and get an empty column.
std::string NameOf(const Kel_PZE* row) {
  return row != nullptr && row->Name() != nullptr ? Kel_BLC_String(*row->Name()) : std::string();
}

// Text written over a line from a column (0-based), the line growing as needed.
void Overwrite(std::string& line, std::size_t column, const std::string& text) {
  // The line grows but never shrinks: six characters at column 20 need a length of 26, and the gap
  // is filled with blanks. Text isn't cut at the next column, so when columns are written from
  // left to right, a later one overlays the tail of a long earlier one.
  if (line.size() < column + text.size()) {
    line.resize(column + text.size(), ' ');
  }
  line.replace(column, text.size(), text);
}

std::string DateTimeOf(const SYSTEMTIME& time) {
  Kel_BLC_STR text(32);
  text.AppendDateTime(&time, ' ');
  return Kel_BLC_String(text);
}

}  // namespace

// ---- statistics page on a surface

void Kel_DAT::PrintStatPage(Kel_DC* surface) {
  if (surface == nullptr) {
    return;
  }
  const std::int16_t n = m_statPage;
  {
    // The page number is set three wide before its title, so page 4 starts with "  4:" followed by
    // record 24. This heading is drawn for any page number, including those the switch doesn't
    // handle.
    const Kel_BLC_STR head((Kel_REP_RightAligned(std::to_string(n), 3) + ":" +
                            StatText(static_cast<std::int16_t>(kRecordPageTitle + n)))
                               .c_str());
    surface->TextAtCell(&head, 1, 1);
  }
  Kel_DTX& texts = prg.program.texts;
  Kel_DVG& general = prg.program.general;
  // Pages 1, 4, 5 and 6 share this frame and differ only in the option handed to the position
  // table. The text lines and the table both start at cell 1, 6.
  const auto positionsWith = [&](std::int32_t option) {
    texts.DrawCaption(surface, 2);
    texts.DrawLines(1, 6, surface);
    prg.program.positions.DrawAllAt(1, 6, surface, option);
  };
  switch (n) {
    case 0: {
      texts.DrawCaption(surface, 2);
      surface->TextAtCell(&general.text1, 1, 6);
      surface->TextAtCell(&general.text3, 1, 7);
      const Kel_BLC_STR number(
          (Kel_REP_RightAligned(std::to_string(general.number1), 10) + " ").c_str());
      surface->TextAtCell(&number, 1, 8);
      break;
    }
    case 1:
    case 5:
      positionsWith(2);
      break;
    case 2: {
      table.DrawHeadLines(1, 2, surface, 1, 3);
      // The rule of 80 dashes takes row 5, between the head lines that start at row 2 and the
      // table page that starts at row 6.
      const Kel_BLC_STR dashes(std::string(80, '-').c_str());
      surface->TextAtCell(&dashes, 1, 5);
      table.DrawPage(1, 6, surface);
      break;
    }
    case 3:
    case 7: {
      std::int16_t row = 2;
      prg.points.DrawList(1, row, surface, n == 3 ? 2 : 0);
      break;
    }
    case 4:
      positionsWith(4);
      break;
    case 6:
      positionsWith(3);
      break;
    default:
      break;
  }
}

// ---- statistics page's documents

void Kel_DAT::SetStatTitle() {
  const std::string title = Trimmed(StatText(kRecordStatTitle));
  g_Doku.HeaderText().SetText(title.c_str());
  g_Cfg.Title().SetText(title.c_str());
}

void Kel_DAT::WriteStatDocument() {
  const std::string title = Trimmed(Kel_REP_ReportText(Kel_DOKU::kTextFile, 2));
  g_Doku.HeaderText().SetText(title.c_str());
  g_Doku.WriteTitleBlock(title.c_str());
  g_Doku.Underline(0);
  const std::int16_t kind = ReportKind();
  // Report kinds 2 and 3 get the title block alone; the others are followed by the position table.
  if (kind != 2 && kind != 3) {
    PrintPositionTable();
  }
}

void Kel_DAT::PrintPositionTable() {
  prg.program.positions.PrintAllAt(0, 0, 2);
}

// The page counterpart of AddListingHeader(). The title may be null: WritePointList() passes none,
// and it goes on to WriteTitleBlock() unchanged.
void Kel_DAT::WriteListingHeader(const char* title) {
  g_Doku.WriteTitleBlock(title);
  g_Doku.Underline(0);
  Kel_BLC_STR line(256);
  FormatProgramLine(&line);
  g_Doku.WriteLine(&line);
  // The buffer is used for two lines, so it is emptied first to keep the program line out of the
  // caption.
  line.Clear();
  prg.program.general.FormatCaption(&line);
  g_Doku.WriteLine(&line);
  prg.program.general.WriteNoteLines();
  g_Doku.Underline(0);
  g_Doku.NewLine();
}

void Kel_DAT::AddListingHeader(const char* heading) {
  g_Doku.Title().SetText(heading != nullptr ? heading : "");
  // The running header carries the data name while the heading goes into the title; a null heading
  // becomes an empty title.
  g_Doku.HeaderText().SetText(Kel_BLC_String(names.DataName()).c_str());
  g_Doku.AddHeaderBlock(nullptr);
  g_Doku.AddBar(2, 19);
  Kel_BLC_STR line(256);
  FormatProgramLine(&line);
  g_Doku.AddLine(&line);
  line.Clear();
  prg.program.general.FormatCaption(&line);
  g_Doku.AddLine(&line);
  prg.program.general.AddNoteCells();
  g_Doku.AddBar(2, 19);
  g_Doku.NextListLine();
}

void Kel_DAT::WriteRunTable(std::int16_t selection) {
  const std::string title = StatText(static_cast<std::int16_t>(kRecordTableTitle + selection));
  g_Doku.HeaderText().SetText(title.c_str());
  WriteListingHeader(title.c_str());
  PrintRunRows(selection);
  g_Doku.Separator(0, '*');
}

void Kel_DAT::WriteResultTable(std::int16_t n) {
  // Uses the same base as WriteRunTable(), so selections there and table numbers here draw on one
  // common range of title records.
  const std::string title = StatText(static_cast<std::int16_t>(kRecordTableTitle + n));
  g_Doku.HeaderText().SetText(title.c_str());
  WriteListingHeader(title.c_str());
  // The layout is fitted to the line width before anything is printed, so that head lines and rows
  // come out with the same columns.
  table.LayoutForWidth(g_Doku.LineWidth());
  table.PrintHeadLines(g_Doku, 1, 3);
  g_Doku.Separator(0, '-');
  table.PrintAll(g_Doku);
  g_Doku.Separator(0, '-');
  g_Doku.Separator(0, '*');
}

void Kel_DAT::WritePointList(std::int16_t selection) {
  WriteListingHeader(nullptr);
  prg.points.PrintList(selection);
}

void Kel_DAT::WritePointDump() {
  const std::string title = StatText(kRecordDumpTitle);
  g_Doku.HeaderText().SetText(title.c_str());
  WriteListingHeader(title.c_str());
  Kel_REP_WritePageLine(StatText(kRecordDumpHead));
  prg.points.DumpList();
}

// ---- run-log listing

void Kel_DAT::RunLogLines(bool list) {
  const std::string title = StatText(kRecordLogTitle);
  if (list) {
    AddListingHeader(title.c_str());
  } else {
    g_Doku.HeaderText().SetText((Kel_BLC_String(names.DataName()) + " : " + title).c_str());
    WriteListingHeader(title.c_str());
  }
  const auto line = [list](const std::string& text) {
    if (list) {
      Kel_REP_AddListLine(text);
    } else {
      Kel_REP_WritePageLine(text);
    }
  };
  line(StatText(kRecordLogHead));
  if (!log.Open(true)) {
    return;
  }
  std::string labels[3];
  {
    const std::string all = StatText(kRecordLogLabels);
    std::size_t from = 0;
    // Splits one record at semicolons into the labels for result, session start and session end.
    // "a;b" gives "a", "b" and an empty third label; a fourth part would be ignored. After the
    // last part `from` is set to the text's length, the highest start substr() accepts without
    // throwing.
    for (std::string& label : labels) {
      const std::size_t cut = all.find(';', from);
      label = all.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
      from = cut == std::string::npos ? all.size() : cut + 1;
    }
  }
  log.Set().SetIndex(0);
  bool more = log.ReadRecord();
  while (more) {
    // Kind, time and running number are copied before the branches, because the result branch may
    // read on and replace the current record.
    const std::uint8_t kind = log.Set().Kind();
    SYSTEMTIME time = {};
    log.Set().StampToTime(&time);
    const std::string running = Kel_REP_RightAligned(std::to_string(log.Block().running), 9) + " ";
    if (kind == DUR_RESULT_START) {
      Kel_BLC_STR diagnosis(128);
      const bool named = prg.program.diagnoses.NumberToName(log.Block().diagnosis, &diagnosis);
      // In a log of the current version the record after the start is read before the display
      // number is taken, and the diagnosis is looked up before that. If the log ends right after
      // the start, a blank line stands in for the entry and the closing separator still follows.
      if (log.IsCurrentVersion() && !log.ReadNext()) {
        line("");
        break;
      }
      std::string text = list ? running + "  " : std::string();
      text += Kel_REP_RightAligned(std::to_string(log.Block().DisplayNumber()), 9) + " " + "  " +
              DateTimeOf(time) + labels[0];
      if (named) {
        text += Kel_BLC_String(diagnosis);
      }
      line(text);
    } else if (kind == DUR_SESSION_START || kind == DUR_SESSION_END) {
      // The padding lines the date up with that of result lines. In the list, 10 characters of
      // running number plus 14 blanks make 24, as do 12 + 12 there; on a page, 10 + 2 make 12, the
      // width of the display number with its blanks.
      line(running + std::string(list ? 14 : 2, ' ') + DateTimeOf(time) +
           labels[kind == DUR_SESSION_START ? 1 : 2]);
    }
    // Structure, marking and follow records reach this step without printing a line. After a
    // result start in a current-version log, the record behind it has already been consumed, so
    // this moves to the one after that.
    more = log.ReadNext();
  }
  if (list) {
    g_Doku.AddSeparator(0, '*');
  } else {
    g_Doku.Separator(0, '*');
  }
}

void Kel_DAT::ListRunLog() {
  RunLogLines(true);
}

void Kel_DAT::WriteRunLog() {
  RunLogLines(false);
}

// ---- work status of a program

void Kel_DAT::ListWorkStatus() {
  Kel_DPP& p = prg.program;
  Kel_REP_AddListLine("");
  Kel_REP_AddListLine("  Stand der Arbeiten am TestProg  " + Kel_BLC_String(names.ProgramName()));
  Kel_REP_AddListLine("");
  Kel_REP_AddListLine("                          davon     davon  ");
  // The hex escape is the single-byte a-umlaut of the Western Windows code page. It ends there
  // only because "t" is no hex digit; a following letter from a to f would be drawn into it.
  Kel_REP_AddListLine(" Datens\xE4tze     gesamt    benutzt   unfertig    ID doppelt   / new /");
  Kel_REP_AddListLine(" Liste ");
  const auto row = [](const char* label, std::initializer_list<std::int32_t> numbers, bool gap) {
    std::string text = label;
    for (std::int32_t n : numbers) {
      // Each number takes 11 characters, ten right-aligned and one blank, so the labels must keep
      // equal lengths for the columns to line up.
      text += Kel_REP_RightAligned(std::to_string(n), 10) + " ";
    }
    Kel_REP_AddListLine(text);
    if (gap) {
      Kel_REP_AddListLine("");
    }
  };
  const auto five = [&row](const char* label, Kel_PZO& t, bool gap) {
    row(label,
        {t.Count(), t.CountUsed(), t.CountUsedUnresolved(), t.CountDuplicateNumbers(),
         t.CountNew()},
        gap);
  };
  Kel_PZO_MS& points = prg.points;
  // The measuring points fill four columns only; the last one, for new rows, stays empty.
  row(" MStab      ",
      {points.Count(), points.CountUsed(), points.CountUsedUnresolved(),
       points.CountDuplicateNumbers()},
      true);
  five(" PROGtab    ", p.steps, false);
  five(" POStab     ", p.positions, false);
  five(" RELtab     ", p.dpa, true);
  Kel_PZO_DPR& procedures = p.procedures;
  // Written out instead of going through `five`, because the third column counts the procedures
  // with flag 5 here, not the used unresolved rows.
  row(" TPRtab     ",
      {procedures.Count(), procedures.CountUsed(), procedures.CountWithFlag(5),
       procedures.CountDuplicateNumbers(), procedures.CountNew()},
      false);
  // The tolerance table goes by two tags in the table editors: listed under both.
  five(" REGtab     ", p.tolerances, true);
  five(" TOLtab     ", p.tolerances, false);
  five(" DIAtab     ", p.diagnoses, false);
  five(" SORtab     ", p.bins, false);
}

// ---- the printed data sheet of a test program

namespace {

std::string SummaryLine(Kel_PZE_MS* point) {
  // Follows the chain from step to procedure to definition. A missing link makes all later ones
  // null, and their columns stay blank.
  const Kel_PZE_DSE* step = point->step.Row();
  const Kel_PZE_DPR* procedure = step != nullptr ? step->procedure.Row() : nullptr;
  const Kel_PZE_MV* definition = procedure != nullptr ? procedure->mv.Row() : nullptr;
  // A four-digit number and ": " put the position name at column 6; the others follow at 20, 35
  // and 50, matching the headings in kColumns. A position name thus has 14 characters before a
  // step name overlays it.
  std::string line = Kel_REP_RightAligned(std::to_string(point->GetNumber()), 4) + ": " +
                     NameOf(point->position.Row()) + std::string(60, ' ');
  Overwrite(line, 20, NameOf(step));
  Overwrite(line, 35, NameOf(procedure));
  Overwrite(line, 50, NameOf(definition));
  return line;
}

}  // namespace

void Kel_DAT::PrintSpecification() {
  static const char* const kColumns = "  Nr. POS (DPO)     STEP (DSE)     PROC (DPR)     MV   ";
  Kel_PZO_MS& points = prg.points;
  g_Doku.AddHeaderBlock(nullptr);
  g_Doku.AddSeparator(0, '_');
  Kel_REP_AddListLine("");
  Kel_REP_AddListLine("");
  Kel_REP_AddListLine("Spezifikation TestProg: " + Kel_BLC_String(names.ProgramName()));
  Kel_REP_AddListLine("");
  Kel_REP_AddListLine("Anzahl Testschritte = " + std::to_string(points.Count()) + " ");
  g_Doku.AddSeparator(0, '-');
  Kel_REP_AddListLine(kColumns);
  // First pass: one summary line per point. The second pass repeats that line above the point's
  // details. Both skip null points, so fewer lines than the printed count can appear.
  for (std::int32_t i = 0; i < points.Count(); ++i) {
    if (Kel_PZE_MS* point = points.PointAt(i)) {
      Kel_REP_AddListLine(SummaryLine(point));
    }
  }
  g_Doku.AddSeparator(0, '=');
  Kel_REP_AddListLine("  Details:   ");
  // Without hardware the mode is 0, which also keeps the scanner block below from being entered,
  // where `hardware` is used without a further check.
  const std::int16_t scannerMode = hardware != nullptr ? hardware->s[0] : 0;
  for (std::int32_t i = 0; i < points.Count(); ++i) {
    Kel_PZE_MS* point = points.PointAt(i);
    if (point == nullptr) {
      continue;
    }
    g_Doku.ListKeepLines(8);
    Kel_REP_AddListLine(kColumns);
    Kel_REP_AddListLine(SummaryLine(point));
    const Kel_PZE_DSE* step = point->step.Row();
    const Kel_PZE_DPR* procedure = step != nullptr ? step->procedure.Row() : nullptr;
    const Kel_PZE_MV* definition = procedure != nullptr ? procedure->mv.Row() : nullptr;
    if (scannerMode == 1 || scannerMode == 3) {
      std::string text = "Scannerstellungen: ";
      const Kel_PZE_DPO* position = point->position.Row();
      // Entry 0 of `s` is the mode, so scanners count from 1 while outputs count from 0: scanner 1
      // pairs s[1] with output[0]. A scanner whose entry is zero or less is left out; with no
      // position bound, its label stands without a value.
      for (int k = 1; k <= 4; ++k) {
        if (hardware->s[k] <= 0) {
          continue;
        }
        text += " SC" + std::to_string(k) + ":";
        if (position != nullptr) {
          text += Kel_REP_RightAligned(std::to_string(position->output[k - 1]), 3) + " ";
        }
        text += "      ";
      }
      Kel_REP_AddListLine(text);
    }
    if (definition != nullptr) {
      std::string text = "  Messparameter   ";
      bool any = false;
      for (int w = 0; w < 8; ++w) {
        Kel_BLC_STR value(64);
        // A definition is only found through a procedure, so `procedure` can't be null here. Slots
        // whose value isn't formatted are passed over, and the line is dropped when none of the
        // eight yields text.
        if (definition->FormatOutputValue(w, procedure->values.real[w], &value, 0)) {
          text += Kel_BLC_String(value) + "  ";
          any = true;
        }
      }
      if (any) {
        Kel_REP_AddListLine(text);
        Kel_REP_AddListLine("");
      }
    }
    if (procedure != nullptr) {
      Kel_REP_AddListLine("Messwert  Testkriterium  GUT-limits  ");
      for (int c = 0; c < Kel_PZE_DPR::kChannels; ++c) {
        const Kel_ER_MW_DTC& channel = procedure->channel[c];
        Kel_PZE_DTC* tolerance = channel.Row();
        // A channel is listed only when it has both a tolerance row and a kind other than 0.
        if (tolerance == nullptr || channel.ChannelKind() == 0) {
          continue;
        }
        const int kind = channel.ChannelKind();
        // Kinds 1 to 8 map to slots 0 to 7, so kind 3 takes its name from slot 2. Any other kind,
        // or a missing definition, leaves the name column blank but still lists the tolerance.
        std::string text = definition != nullptr && kind >= 1 && kind <= 8
                               ? NameOf(definition->SlotCal(kind - 1))
                               : std::string();
        text += std::string(50, ' ');
        // The tolerance name starts at column 9 and the pass range at 20, so the name has 11
        // characters before the range overlays it.
        Overwrite(text, 9, NameOf(tolerance));
        Kel_BLC_STR range(128);
        tolerance->FormatPassRange(&range);
        Overwrite(text, 20, Kel_BLC_String(range));
        Kel_REP_AddListLine(text);
      }
      Kel_REP_AddListLine("");
    }
    g_Doku.AddSeparator(0, '.');
  }
  g_Doku.AddSeparator(0, '=');
}
