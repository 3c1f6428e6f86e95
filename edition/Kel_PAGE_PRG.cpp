/*
 * Runs the two menu pages that edit, load, save and print the test program held in g_Dat.prg. Both
 * pages share the helpers of their common base and work directly on that one program. Each Execute
 * first handles blocks of consecutive item numbers by calculation and then the single items in a
 * switch. Items that need derived data rebuild it before they start, and many edits stamp the
 * header's time afterwards. Printed documents are written in WriteDocument, which picks the
 * content by the last item.
 */
#include "edition/Kel_PAGE_PRG.h"

#include <cstdio>
#include <string>

#include "base/Kel_BLC_PZ.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "results/Kel_CTR_DNO.h"
#include "results/Kel_DAT.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "testprog/Kel_KOPF_FORM.h"

namespace {

// Fields 7 to 11 of the edit status line. The first holds the program's name; the others are
// passed to EditStatus to say what is being edited.
constexpr std::int16_t kNameField = 7;
constexpr std::int16_t kPointsField = 8;
constexpr std::int16_t kStepsField = 9;
constexpr std::int16_t kProceduresField = 10;
constexpr std::int16_t kTolerancesField = 11;
constexpr const char* kPointsTag = " MStab ";
constexpr const char* kProceduresTag = " PRtab ";
constexpr std::int16_t kPointDetailForm = 200;
constexpr std::int16_t kProcedureDetailForm = 250;
constexpr std::int16_t kNewProgramPage = 5;
constexpr std::int32_t kTableLines = 9;
// Items 30 to 37 stand for tables 0 to 7 on both pages. The count must agree with the cases in
// Table and the list in TableName.
constexpr std::int16_t kFirstTable = 30;
constexpr std::int16_t kTableCount = 8;
constexpr std::int32_t kLineRoom = 256;
// The field type the characteristics take in the document list.
constexpr std::int16_t kCharacteristicsField = 12;

// A form or page ended with Esc, F9 or F10 (9 is F9's own code where a page keeps it).
bool Abandoned(std::int16_t code) {
  return code == 9 || code == KEY_EXIT;
}

bool Stores(std::int16_t code) {
  // The same two codes that save a text file on the information page; any other code leaves the
  // program as it was before the text editor.
  return code == KEY_F2 || code == KEY_F2 + 50;
}

// An action's name with its numbers and texts filled in.
template <class... Args>
std::string Named(const char* format, Args... args) {
  // A longer name is cut to 63 characters and still terminated. The format is not checked against
  // the arguments, so its letters must fit their types; the std::int16_t numbers passed here
  // become int and fit %d.
  char text[64];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

Kel_DPP& Program() {
  // A reference to the shared program, so each change made through it takes effect at once for
  // both pages.
  return g_Dat.prg.program;
}

// Every table of the program in the documents' order.
Kel_PZO* const* DocumentTables() {
  // The addresses are taken on the first call and kept, which works because the tables are members
  // of the global g_Dat. The tolerances appear once here, while Table gives them two numbers.
  static Kel_PZO* const tables[] = {
      &Program().steps,      &Program().positions, &Program().dpa,  &Program().procedures,
      &Program().tolerances, &Program().diagnoses, &Program().bins,
  };
  return tables;
}
// The returned pointer carries no size, so this count must be changed together with the list
// above.
constexpr int kDocumentTables = 7;

// The extras page's operations on a folder's program files, in item order.
struct FolderOperation {
  const char* name;
  bool (Kel_DAT::*run)(std::int16_t);
};
// The position gives the meaning: items 41 and 45 run the first entry, 44 and 48 the last. Moving
// an entry changes what the menu items do.
constexpr FolderOperation kFolderOperations[] = {
    {"LoadProgramWithOptions", &Kel_DAT::LoadProgramWithOptions},
    {"SaveProgramAs", &Kel_DAT::SaveProgramAs},
    {"OpenProgramFile", &Kel_DAT::OpenProgramFile},
    {"SaveProgramBlock", &Kel_DAT::SaveProgramBlock},
};

// Program files of other forms and the table blocks: opened as their kind, or (kind 0) a
// block saved under the extension.
struct FileOfKind {
  std::int16_t item;
  std::int16_t kind;
  const char* ext;
};
// Opening and saving come in pairs for the table blocks: item 73 opens a DM1 file as kind 11, and
// item 74 saves a block as DM1 because its kind is 0.
constexpr FileOfKind kFilesOfKind[] = {
    {65, 10, "DPP"}, {66, 10, "DPO"}, {67, 10, "DTO"}, {71, 11, "DM0"}, {72, 0, "DM0"},
    {73, 11, "DM1"}, {74, 0, "DM1"},  {75, 11, "DM2"}, {76, 0, "DM2"},
};

}  // namespace

// Both pages.

void Kel_UVT_PROGRAM::SetDefaultHelp() {
  m_helpFile = "PROG.HTM";
  m_helpTopic = "START";
}

// The pointer leads into the shared program and is not the caller's to delete. Numbers outside 0
// to 7 give null, so the pages check the item's range before they call.
Kel_PZO* Kel_UVT_PROGRAM::Table(std::int16_t n) {
  switch (n) {
    case 0:
      return &Program().steps;
    case 1:
      return &Program().positions;
    case 2:
      return &Program().dpa;
    case 3:
      return &Program().procedures;
    // There is no table 5: both numbers name the tolerances.
    case 4:
    case 5:
      return &Program().tolerances;
    case 6:
      return &Program().diagnoses;
    case 7:
      return &Program().bins;
    default:
      return nullptr;
  }
}

const char* Kel_UVT_PROGRAM::TableName(std::int16_t n) {
  static const char* const names[kTableCount] = {
      "steps", "positions", "dpa", "procedures", "tolerances", "tolerances", "diagnoses", "bins"};
  // The name goes into the action's text only. A number outside the list gives an empty string and
  // not a null pointer, which Named could not print.
  return n >= 0 && n < kTableCount ? names[n] : "";
}

// With a field above 0, shows the text in that field along with the program's name. With field 0
// it defines the status fields and shows the name alone; the text is then not read and may be
// null. Callers end the display with DropStatus after the edit.
void Kel_UVT_PROGRAM::EditStatus(std::int16_t field, const char* text) {
  Kel_BLC_STR& name = g_Dat.names.ProgramName();
  if (field > 0) {
    g_Frame.ShowEditStatus(field, text, name.Text() ? name.Text() : "");
  } else {
    g_Frame.DefineEditStatusFields();
    g_Frame.SetStatusString(kNameField, &name);
  }
}

void Kel_UVT_PROGRAM::TableStatus(std::int16_t field, Kel_PZO* table) {
  Kel_BLC_STR title(128);
  table->LoadTitle(kStatusTitle, &title);
  EditStatus(field, title.Text() ? title.Text() : "");
}

void Kel_UVT_PROGRAM::DropStatus() {
  g_Frame.DropStatusLine();
}

// Each edit of the points on these pages calls this first, so that it starts from freshly derived
// data.
void Kel_UVT_PROGRAM::Derive() {
  Do("Kel_PRG::BuildDerived", [] { g_Dat.prg.BuildDerived(); });
}

// NewProgram stamps at its start, before the header form is shown. The other callers stamp once
// the editor has returned, without asking whether anything was changed.
void Kel_UVT_PROGRAM::Stamp() {
  Do("Kel_KOPF::StampTime", [] { Program().header.StampTime(); });
}

void Kel_UVT_PROGRAM::ChooseAndSave() {
  Kel_BLC_STR name;
  name.Assign(Program().header.Line(2));
  g_Dat.names.SetProgramName(&name);
  // Declared outside both actions because the first fills it and the second reads the chosen name
  // from it.
  Kel_FILE file;
  const bool chosen = Run("Kel_DAF::ChooseProgram", [&file] {
    g_Dat.names.LocateProgram(&file, false);
    return Kel_GetDatUi()->ChooseProgram(&file, true);
  });
  if (chosen) {
    Run("Kel_DAT::SaveProgram(1)", [&file] {
      // Only a non-empty chosen name replaces the one from the header. It must be set before
      // SaveProgram, which is not given the file.
      if (file.Name().Length() > 0) {
        g_Dat.names.SetProgramName(&file.Name());
      }
      return g_Dat.SaveProgram(1);
    });
  }
}

void Kel_UVT_PROGRAM::NewProgram(std::int16_t furtherPage) {
  Stamp();
  // Each form returns early when it is abandoned, so the file choice at the end is reached only
  // after every step was confirmed.
  if (!Run("Kel_KOPF::ShowForm(10)", [] {
        return !Abandoned(Kel_KOPF_FORM(Program().header).ShowForm(kFormFile, kNewHeaderForm));
      })) {
    return;
  }
  Kel_BLC_STR name;
  // Read after the header form, since that is where the name can be entered.
  name.Assign(Program().header.Line(2));
  g_Dat.names.SetProgramName(&name);
  if (!Run("Kel_DTX::Edit", [] { return Program().texts.Edit(); })) {
    return;
  }
  if (!Run("Kel_DVG::Edit(5)",
           [] { return !Abandoned(Program().general.Edit(kNewProgramPage)); })) {
    return;
  }
  // 0 means no further page, as for item 41; item 64 passes 3 and so gets one more page of general
  // data.
  if (furtherPage > 0) {
    if (!Run(Named("Kel_DVG::Edit(%d)", furtherPage).c_str(),
             [furtherPage] { return !Abandoned(Program().general.Edit(furtherPage)); })) {
      return;
    }
  }
  // Derived only now, after the forms above have been filled in, because the points are edited
  // next.
  Derive();
  EditStatus(kPointsField, kPointsTag);
  const bool kept = Run("points Edit(2, 0, 200)",
                        [] { return !Abandoned(g_Dat.prg.points.Edit(2, 0, kPointDetailForm)); });
  // Dropped before the result is looked at, so the status line also goes when the points were
  // abandoned.
  DropStatus();
  if (kept) {
    ChooseAndSave();
  }
}

// Program page.

bool Kel_UVT_PRG::Execute(std::int16_t item) {
  BeginItem(item);
  // Handled before the switch, so a case with a number from 30 to 37 would never be reached. Item
  // 34, for example, gives table 4, the tolerances.
  if (item >= kFirstTable && item < kFirstTable + kTableCount) {
    const std::int16_t n = static_cast<std::int16_t>(item - kFirstTable);
    Kel_PZO* table = Table(n);
    // Only the procedures and the tolerances, under either of their numbers, get a status line;
    // the same flag decides below whether it is dropped again.
    const bool framed = n == 3 || n == 4 || n == 5;
    if (framed) {
      TableStatus(n == 3 ? kProceduresField : kTolerancesField, table);
    }
    // The sort bins name no other table: nothing to resolve first.
    if (n != 7) {
      Do("Kel_DPP::ResolveAll", [] { Program().ResolveAll(); });
    }
    Do(Named("%s EditDefault(0)", TableName(n)).c_str(), [table] { table->EditDefault(0); });
    Stamp();
    if (framed) {
      DropStatus();
    }
    return true;
  }
  if (item >= 50 && item <= 59) {
    // Item 53 opens page 3 of the general data.
    const std::int16_t page = static_cast<std::int16_t>(item - 50);
    Do(Named("Kel_DVG::Edit(%d)", page).c_str(), [page] { Program().general.Edit(page); });
    return true;
  }
  switch (item) {
    case 2:
      Derive();
      g_Doku.ClearList(1);
      Do("Kel_DAT::PrintSpecification", [] { g_Dat.PrintSpecification(); });
      Do("Kel_FRM::RunDocumentPage", [] { g_Frame.RunDocumentPage(); });
      return true;
    case 3:
    case 6:
      Run("Kel_DAT::ChooseAndOpenProgram", [] { return g_Dat.ChooseAndOpenProgram(); });
      return true;
    case 4:
    case 7:
      ChooseAndSave();
      return true;
    case 5:
      Do("steps EditInFrameWith(0, 1, 0)", [] { Program().steps.EditInFrameWith(0, 1, 0); });
      Stamp();
      return true;
    case 8:
      Do("Kel_KOPF::ShowForm(30)",
         [] { Kel_KOPF_FORM(Program().header).ShowForm(kFormFile, kHeaderForm); });
      return true;
    case 9:
      Do("Kel_UVT_PRG::ShowProgramText", [this] { ShowProgramText(); });
      return true;
    case 11:
      g_App.ShowHelp("PROG.HTM", "START");
      return true;
    case 13:
      Derive();
      Do("Kel_UVT::ShowDocument", [this] { ShowDocument(); });
      return true;
    case 16:
      Derive();
      // The table must be built before the document is shown, because WriteDocument only prints
      // it.
      Do("Kel_DAT::BuildResultTable(0)", [] { g_Dat.BuildResultTable(0); });
      [[fallthrough]];
    case 12:
    case 14:
    case 15:
    case 17:
    case 18:
    case 19:
      // These items differ only in the last command, from which WriteDocument picks the content.
      Do("Kel_UVT::ShowDocument", [this] { ShowDocument(); });
      return true;
    case 23:
      Do("Kel_PRG::PositionOverview", [] { g_Dat.prg.PositionOverview(); });
      return true;
    case 27:
      Do("Kel_DTX::EditFull", [] { Program().texts.EditFull(); });
      return true;
    case 28:
      Do("Kel_DTX::Edit", [] { Program().texts.Edit(); });
      return true;
    case 38:
      Derive();
      Do("points EditDefault(0)", [] { g_Dat.prg.points.EditDefault(0); });
      return true;
    case 41:
      NewProgram(0);
      return true;
    case 42:
      EditStatus(kProceduresField, kProceduresTag);
      Do("procedures Edit(2, 0, 250)",
         [] { Program().procedures.Edit(2, 0, kProcedureDetailForm); });
      DropStatus();
      Stamp();
      return true;
    case 43:
      Run("Kel_DAT::OpenProgramFile(0)", [] { return g_Dat.OpenProgramFile(0); });
      return true;
    case 44:
      Run("Kel_DAT::SaveProgramBlock(0)", [] { return g_Dat.SaveProgramBlock(0); });
      return true;
    case 45:
      Derive();
      EditStatus(kPointsField, kPointsTag);
      Do("points Edit(1, 0, 200)", [] { g_Dat.prg.points.Edit(1, 0, kPointDetailForm); });
      DropStatus();
      Stamp();
      return true;
    case 71:
      Do("Kel_CTR_DNO::EditDialog", [] {
        // The form edits the counter itself: a dialog left without confirming keeps it as
        // it was.
        Kel_CTR_TX& serial = Program().general.serial;
        // A full copy taken before the dialog, since the dialog works on the original.
        const Kel_CTR_TX kept = serial;
        const std::int16_t code = Kel_CTR_DNO::EditDialog(&serial, kCounterFormFile, kCounterForm);
        // Besides the usual two codes, 59 and 0 also count as not confirmed and put the old
        // counter back.
        if (Abandoned(code) || code == 9 + 50 || code == 0) {
          serial = kept;
        }
      });
      return true;
    default:
      return false;
  }
}

void Kel_UVT_PRG::ShowProgramText() {
  Kel_BLC_PZ text;
  // If the program cannot be written as text, the editor is not opened and nothing changes.
  if (!g_Dat.prg.Write(&text)) {
    return;
  }
  if (Stores(g_Frame.RunTextEditorPage(&text))) {
    TakeProgramText(g_Dat.prg, &text);
  }
}

bool Kel_UVT_PRG::TakeProgramText(Kel_PRG& prg, Kel_BLC_PZ* text) {
  Kel_BLC_PZ kept;
  // The copy for going back is made before anything is read. Without text or without that copy the
  // result is false and the program is untouched.
  if (text == nullptr || !prg.Write(&kept)) {
    return false;
  }
  // A read clears the program before it meets a fault in the edited text: a text it cannot
  // take gives the program back as it was.
  text->SetPos(0);
  if (prg.Read(text)) {
    return true;
  }
  kept.SetPos(0);
  // The result stays false even when this read succeeds, because the edited text was not taken.
  prg.Read(&kept);
  return false;
}

void Kel_UVT_PRG::WriteDocument() {
  const std::int16_t last = m_lastCommand;
  if (last == 16) {
    // The result table's document carries its own page header on every page.
    Kel_BLC_STR title(128);
    g_Cfg.GetText(Kel_DOKU::kTextFile, Kel_DOKU::kRecordBaseDocument, &title);
    title.Trim();
    Kel_BLC_STR header(128);
    g_Cfg.GetReportText(kMessageFile, kTableHeaderLine, &header);
    g_Doku.HeaderText().SetText(header.Text() ? header.Text() : "");
    g_Doku.WriteTitleBlock(title.Text() ? title.Text() : "");
    g_Doku.Underline(0);
  } else {
    // The other documents take their heading from the base class.
    Kel_UVT::WriteDocument();
  }
  switch (last) {
    // Nothing is added for these two between the heading and the closing line of stars.
    case 2:
    case 12:
      break;
    case 13: {
      Kel_PZO_MS& points = g_Dat.prg.points;
      char count[48];
      std::snprintf(count, sizeof count, "Anzahl Testschritte = %d ", points.Count());
      Kel_BLC_STR line(count);
      g_Doku.WriteLine(&line);
      g_Doku.Separator(0, '-');
      for (std::int32_t i = 0; i < points.Count(); ++i) {
        auto* point = dynamic_cast<Kel_PZE*>(points.Peek(i));
        // Entries of another type are left out, so fewer lines can follow than the count above
        // says.
        if (point == nullptr) {
          continue;
        }
        char number[16];
        // Numbers are set right in four places: 7 becomes "   7:" and 12 becomes "  12:". A longer
        // number widens the column and is not cut.
        std::snprintf(number, sizeof number, "%4d:", point->GetNumber());
        Kel_BLC_STR text(kLineRoom);
        text.AppendText(number);
        point->FormatCaption(&text);
        g_Doku.WriteLine(&text);
      }
      break;
    }
    case 14:
      Program().tolerances.WriteDiagnosisRanges(0);
      break;
    case 15:
      Program().diagnoses.WriteBinAssignment();
      break;
    case 16: {
      // Prints the table that item 16 built in Execute, with a report text as its last line.
      g_Dat.table.PrintHeadLines(g_Doku, 1, 3);
      g_Doku.Separator(0, '-');
      g_Dat.table.PrintCellMap(g_Doku);
      g_Doku.Separator(0, '-');
      Kel_BLC_STR footer(256);
      g_Cfg.GetReportText(kMessageFile, kTableFooterLine, &footer);
      g_Doku.WriteLine(&footer);
      break;
    }
    case 17:
      g_Doku.KeepLines(kTableLines);
      Program().tolerances.Print(1, false, true);
      break;
    case 18:
    case 19: {
      // Items 18 and 19 print the same seven tables in the same order; 18 uses the arguments that
      // item 17 uses for the tolerances, 19 the other set.
      const bool detail = last == 18;
      if (detail) {
        g_Doku.KeepLines(kTableLines);
        g_Doku.NewLine();
      }
      for (int i = 0; i < kDocumentTables; ++i) {
        // Asked for again before each table, as every table starts a new block of the document.
        g_Doku.KeepLines(kTableLines);
        if (detail) {
          DocumentTables()[i]->Print(1, false, true);
        } else {
          DocumentTables()[i]->Print(0, true, false);
        }
      }
      break;
    }
    default:
      // An unlisted item leaves here and so gets no closing line of stars.
      return;
  }
  g_Doku.Separator(0, '*');
}

// Program extras page.

bool Kel_UVT_PRGex::Execute(std::int16_t item) {
  BeginItem(item);
  if (item >= kFirstTable && item < kFirstTable + kTableCount) {
    const std::int16_t n = static_cast<std::int16_t>(item - kFirstTable);
    Kel_PZO* table = Table(n);
    // The same items as on the program page, but edited in a frame and without a status line. The
    // steps have a call of their own; tables 1 to 7 share the other one.
    if (n == 0) {
      Do("steps EditInFrame(0)", [table] { table->EditInFrame(0); });
    } else {
      Do(Named("%s EditInFrameWith(0, 0, 0)", TableName(n)).c_str(),
         [table] { table->EditInFrameWith(0, 0, 0); });
    }
    Stamp();
    return true;
  }
  if (item >= 50 && item <= 59) {
    const std::uint16_t n = static_cast<std::uint16_t>(item - 50);
    Run(Named("Kel_DAT::ShowDatForm(%d)", n).c_str(), [n] { return g_Dat.ShowDatForm(n); });
    return true;
  }
  // The program files in the preparation folder (items 41-44) or the exchange folder (45-48).
  if (item >= 41 && item <= 48) {
    // The folder and the operation both come from the item number: item 46 gives folder 1 and
    // entry (46 - 41) % 4 = 1, so it runs SaveProgramAs(1).
    const std::int16_t other = item >= 45 ? 1 : 0;
    const FolderOperation& op = kFolderOperations[(item - 41) % 4];
    Run(Named("Kel_DAT::%s(%d)", op.name, other).c_str(),
        [&op, other] { return (g_Dat.*op.run)(other); });
    return true;
  }
  for (const FileOfKind& f : kFilesOfKind) {
    if (f.item == item) {
      // Kind 0 marks a save, so it can't be used for a kind of file to open.
      if (f.kind != 0) {
        Run(Named("Kel_DAT::OpenProgramFileOfKind(0, %d, %s)", f.kind, f.ext).c_str(),
            [&f] { return g_Dat.OpenProgramFileOfKind(0, f.kind, f.ext); });
      } else {
        Run(Named("Kel_DAT::SaveProgramBlockAs(0, %s)", f.ext).c_str(),
            [&f] { return g_Dat.SaveProgramBlockAs(0, f.ext); });
      }
      return true;
    }
  }
  if (item >= 100 && item <= 109) {
    // Loading and saving use the same numbers ten apart twice over: item 103 opens numbered
    // program 3, and item 113 saves it.
    const std::int16_t n = static_cast<std::int16_t>(item - 100);
    Run(Named("Kel_DAT::OpenNumberedProgram(0, %d)", n).c_str(),
        [n] { return g_Dat.OpenNumberedProgram(0, n); });
    return true;
  }
  if (item >= 110 && item <= 119) {
    const std::int16_t n = static_cast<std::int16_t>(item - 110);
    Run(Named("Kel_DAT::SaveNumberedProgram(0, %d)", n).c_str(),
        [n] { return g_Dat.SaveNumberedProgram(0, n); });
    return true;
  }
  switch (item) {
    case 3:
      Run("Kel_DAT::OpenProgram", [] { return g_Dat.OpenProgram(); });
      return true;
    case 11:
      g_App.ShowHelp("PROG.HTM", "TOOLS");
      return true;
    case 12:
      Derive();
      g_Doku.ClearList(1);
      Do("Kel_DAT::ListWorkStatus", [] { g_Dat.ListWorkStatus(); });
      g_Doku.AddSeparator(0, '*');
      Do("Kel_FRM::RunDocumentPage", [] { g_Frame.RunDocumentPage(); });
      return true;
    case 15:
      TableStatus(kStepsField, &Program().steps);
      Do("steps EditDefault(1)", [] { Program().steps.EditDefault(1); });
      Stamp();
      DropStatus();
      return true;
    case 16:
      TableStatus(kPointsField, &g_Dat.prg.points);
      Derive();
      Do("points EditDefault(1)", [] { g_Dat.prg.points.EditDefault(1); });
      DropStatus();
      return true;
    case 20:
      Derive();
      // Field 0 shows the status fields with the program's name only, so no text is needed.
      EditStatus(0, nullptr);
      Do("characteristics EditDefault(0)", [] { g_Dat.prg.characteristics.EditDefault(0); });
      Stamp();
      DropStatus();
      return true;
    case 22:
      EditStatus(0, nullptr);
      Do("Kel_DAT::ShowCharacteristics", [] { g_Dat.ShowCharacteristics(); });
      Stamp();
      DropStatus();
      return true;
    case 23:
      Derive();
      // The references are checked after the rebuild and before the list is filled, so the check
      // applies to the characteristics that are shown.
      g_Dat.prg.characteristics.CheckRefs();
      g_Doku.ClearList(1);
      Do("Kel_DAT::AddCharacteristicColumns(1, 1, 12)", [] {
        // The columns go into the document list that was just cleared, and the document page
        // opened next has them to show.
        g_Dat.AddCharacteristicColumns(g_Doku.DocumentList(), 1, 1, kCharacteristicsField);
      });
      Do("Kel_FRM::RunDocumentPage", [] { g_Frame.RunDocumentPage(); });
      return true;
    case 24:
      Do("Kel_DAT::ShowCharacteristicTable", [] { g_Dat.ShowCharacteristicTable(); });
      return true;
    case 21:
      Run("Kel_PRG::RebuildAndMerge", [] { return g_Dat.prg.RebuildAndMerge(); });
      return true;
    case 38:
      Derive();
      Do("points EditInFrameWith(0, 0, 255)", [] { g_Dat.prg.points.EditInFrameWith(0, 0, 255); });
      return true;
    case 61:
      Do("Kel_DAT::ImportTestprogFiles", [] { g_Dat.ImportTestprogFiles(); });
      return true;
    case 62:
      Do("Kel_DAT::ImportTableFile", [] { g_Dat.ImportTableFile(); });
      return true;
    case 63:
      Run("Kel_DAT::ImportLegacyProgram", [] { return g_Dat.ImportLegacyProgram(); });
      return true;
    case 64:
      NewProgram(3);
      return true;
    case 81:
      // The merges take the extensions DM1 for positions and DM2 for steps, the same ones that
      // items 73 to 76 open and save.
      Run("Kel_DAT::MergePositionTables(0, DM1)",
          [] { return g_Dat.MergePositionTables(0, "DM1"); });
      return true;
    case 82:
      Run("Kel_DAT::MergeStepTables(0, DM2)", [] { return g_Dat.MergeStepTables(0, "DM2"); });
      return true;
    default:
      return false;
  }
}
