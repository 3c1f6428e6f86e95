/*
 * Turns the item numbers of the two statistics pages into work on the shared test data, g_Dat.
 * Each Execute passes the item to BeginItem, carries out its steps through Run, whose result can
 * stop the later steps, or through Do, which gives nothing to test. A known item returns true even
 * when a step failed or was cancelled; false means only that the number is unknown. Reports are
 * first collected in the list of g_Doku and then shown, while WriteDocument picks what to write
 * from m_lastCommand, so an item and its document are linked by number alone.
 */
#include "edition/Kel_PAGE_STAT.h"

#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "results/Kel_DAT.h"
#include "results/Kel_WP_DUR.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "testprog/Kel_KOPF_FORM.h"

namespace {

// Two codes count as storing, F2 and the code 50 above it; after any other code EditDataSetText
// drops the edited text.
bool Stores(std::int16_t code) {
  return code == KEY_F2 || code == KEY_F2 + 50;
}

// Builds the action name for a numbered step: report 3 becomes "Kel_DAT::RunReport(3)".
std::string Numbered(const char* name, int n) {
  return std::string(name) + "(" + std::to_string(n) + ")";
}

}  // namespace

// Both pages.

void Kel_UVT_STAT::SetDefaultHelp() {
  m_helpFile = "STAT.HTM";
  m_helpTopic = "START";
}

// The list is emptied before the writer runs, because writers such as WriteStatTable only append
// and would otherwise continue the previous report.
void Kel_UVT_STAT::DocumentPage(const char* writer, const std::function<void()>& fill) {
  g_Doku.ClearList(1);
  Do(writer, fill);
  Do("Kel_FRM::RunDocumentPage", [] { g_Frame.RunDocumentPage(); });
}

// A log that is already open is used as it stands; the result file's name matters only while the
// log is closed. Without such a name nothing is opened.
bool Kel_UVT_STAT::OpenLogOfResults() {
  Kel_DUR& log = g_Dat.log;
  if (log.File().IsOpen()) {
    return true;
  }
  Kel_FILE file;
  if (!g_Dat.names.GetResultFile(&file)) {
    return false;
  }
  // SetExtension has to follow CopyName, since it works on the name just copied: the log then
  // carries the result file's name with an extension of its own.
  log.File().CopyName(&file);
  log.SetExtension();
  return log.Open(true);
}

std::string Kel_UVT_STAT::Line(std::int16_t n) {
  Kel_BLC_STR text(256);
  g_Cfg.GetReportText(kTextFile, n, &text);
  text.Trim();
  // The buffer may have no text at all; an empty string is returned then, so callers can use
  // c_str() without a check.
  return text.Text() ? text.Text() : "";
}

// Statistics page.

bool Kel_UVT_STT::Execute(std::int16_t item) {
  BeginItem(item);
  // Ten reports share one branch, numbered from 0: item 23 runs report 3.
  if (item >= 20 && item <= 29) {
    const std::int16_t n = static_cast<std::int16_t>(item - 20);
    DocumentPage(Numbered("Kel_DAT::RunReport", n).c_str(), [n] { g_Dat.RunReport(n); });
    return true;
  }
  // All ten items prepare the same table. They differ only in WriteDocument, where 41 to 44 print
  // reports 1 to 4 and the others take the base class's document. Nothing is counted unless the
  // log could be opened.
  if (item >= 40 && item <= 49) {
    if (Run("Kel_DAT::OpenResultLog(1)", [] { return g_Dat.OpenResultLog(true); })) {
      Do("Kel_DAT::CountResults", [] { g_Dat.CountResults(); });
      Do("Kel_DAT::BuildResultTable(0)", [] { g_Dat.BuildResultTable(0); });
      Do("Kel_UVT::ShowDocument", [this] { ShowDocument(); });
    }
    return true;
  }
  switch (item) {
    case 8:
      Do("Kel_KOPF::Edit",
         [] { Kel_KOPF_FORM(g_Dat.resultHeader).Edit(kHeaderFormFile, kHeaderForm); });
      return true;
    case 11:
      g_App.ShowHelp("STAT.HTM", "START");
      return true;
    case 12:
      Run("Kel_DAT::ExportResults", [] { return g_Dat.ExportResults(); });
      return true;
    case 13:
      Run("Kel_DAT::ImportResults", [] { return g_Dat.ImportResults(); });
      return true;
    case 14:
      Run("Kel_DAT::ExportResultsTo", [] { return g_Dat.ExportResultsTo(); });
      return true;
    case 15:
      // The CSV export follows only a successful read, so a cancelled choice writes no file.
      if (Run("Kel_DAT::ChooseAndReadResults", [] { return g_Dat.ChooseAndReadResults(); })) {
        Run("Kel_DAT::ExportCsv", [] { return g_Dat.ExportCsv(); });
      }
      return true;
    case 31:
      Do("Kel_DAT::RunDisplayPages", [] { g_Dat.RunDisplayPages(); });
      return true;
    // Both items prepare alike; WriteDocument tells them apart, 33 giving the position table and
    // 35 the statistics document.
    case 33:
    case 35:
      Do("Kel_DAT::SetStatTitle", [] { g_Dat.SetStatTitle(); });
      Do("Kel_UVT::ShowDocument", [this] { ShowDocument(); });
      return true;
    case 36:
      DocumentPage("Kel_DAT::BuildBlockReport", [] { g_Dat.BuildBlockReport(); });
      return true;
    case 51:
      Run("Kel_DAT::ChooseAndOpenProgram", [] { return g_Dat.ChooseAndOpenProgram(); });
      return true;
    case 52:
      Run("Kel_DAT::ChooseAndReadResults", [] { return g_Dat.ChooseAndReadResults(); });
      return true;
    default:
      return false;
  }
}

// An item whose document is to differ from the base class's needs its own branch here: item 43,
// for example, arrives as 43 and prints report 3.
void Kel_UVT_STT::WriteDocument() {
  const std::int16_t last = m_lastCommand;
  if (last == 33) {
    g_Doku.WriteHeaderBlock();
    g_Doku.Underline(0);
    g_Dat.PrintPositionTable();
  } else if (last == 35) {
    g_Dat.WriteStatDocument();
  } else if (last >= 41 && last <= 44) {
    g_Dat.PrintReport(static_cast<std::int16_t>(last - 40));
  } else {
    Kel_UVT::WriteDocument();
  }
}

// Extended statistics page.

bool Kel_UVT_STTex::Execute(std::int16_t item) {
  BeginItem(item);
  // The two steps are named here because several items need them in this order. Joined with &&, a
  // failed or cancelled read leaves the log unopened.
  const auto readResults = [this] {
    return Run("Kel_DAT::ChooseAndReadResults", [] { return g_Dat.ChooseAndReadResults(); });
  };
  const auto openLog = [this] {
    return Run("Kel_DAT::OpenResultLog(1)", [] { return g_Dat.OpenResultLog(true); });
  };
  switch (item) {
    // Both items list the run log on the document page, but only 2 has a branch in WriteDocument;
    // 1 falls through to the base class.
    case 1:
    case 2:
      if (readResults() && openLog()) {
        DocumentPage("Kel_DAT::ListRunLog", [] { g_Dat.ListRunLog(); });
      }
      return true;
    case 3:
      Run("Kel_DAT::LoadDupResults", [] { return g_Dat.LoadDupResults(); });
      return true;
    case 4:
      Run("Kel_DAT::SaveResultsAs", [] { return g_Dat.SaveResultsAs(); });
      return true;
    case 9:
      Do("Kel_UVT_STTex::EditDataSetText", [this] { EditDataSetText(); });
      return true;
    case 12:
      if (readResults() && openLog()) {
        Do("Kel_DAT::RebuildStatistics", [] { g_Dat.RebuildStatistics(); });
      }
      return true;
    case 21:
    case 22:
    case 23: {
      const std::int16_t n = static_cast<std::int16_t>(item - 21);
      if (openLog()) {
        DocumentPage(Numbered("Kel_UVT_STTex::WriteStatTable", n).c_str(),
                     [this, n] { WriteStatTable(n); });
      }
      return true;
    }
    case 30:
      Run("Kel_UVT_STTex::OpenLogForPage", [this] { return OpenLogForPage(); });
      return true;
    case 31:
      Do("Kel_DAT::BuildResultTable(0)", [] { g_Dat.BuildResultTable(0); });
      Do("Kel_UVT::ShowDocument", [this] { ShowDocument(); });
      return true;
    case 34:
    case 35:
    case 36: {
      const std::string title = Line(static_cast<std::int16_t>(item + 11));
      g_Doku.SetTexts(title.c_str(), title.c_str(), nullptr);
      Do("Kel_UVT::ShowDocument", [this] { ShowDocument(); });
      return true;
    }
    case 39:
      Do("Kel_UVT::ShowDocument", [this] { ShowDocument(); });
      return true;
    case 48:
      Do("Kel_UVT_STTex::RunDurPage", [this] { RunDurPage(); });
      return true;
    case 51:
      // The program, its results and their run log made ready; nothing is shown of them.
      if (Run("Kel_DAT::ChooseAndOpenProgram", [] { return g_Dat.ChooseAndOpenProgram(); }) &&
          readResults()) {
        openLog();
      }
      return true;
    case 60:
      if (Run("Kel_UVT_STTex::OpenLogForPage", [this] { return OpenLogForPage(); })) {
        Do("Kel_DAT::RunDisplayPages", [] { g_Dat.RunDisplayPages(); });
      }
      return true;
    default:
      return false;
  }
}

// The ranges must keep step with Execute: 21 to 23 and 34 to 36 are both brought down to 0 to 2
// before they reach g_Dat.
void Kel_UVT_STTex::WriteDocument() {
  const std::int16_t last = m_lastCommand;
  if (last == 2) {
    g_Dat.WriteRunLog();
  } else if (last >= 21 && last <= 23) {
    g_Dat.WriteRunTable(static_cast<std::int16_t>(last - 21));
  } else if (last == 31) {
    g_Dat.WriteResultTable(0);
  } else if (last >= 34 && last <= 36) {
    g_Dat.WritePointList(static_cast<std::int16_t>(last - 34));
  } else if (last == 39) {
    g_Dat.WritePointDump();
  } else {
    Kel_UVT::WriteDocument();
  }
}

// The editor works on a text copy of the data set. The records are read back only after a storing
// code, and no editor opens when the copy could not be written.
void Kel_UVT_STTex::EditDataSetText() {
  Kel_BLC_ASC text;
  if (!g_Dat.WriteDataSet(&text)) {
    return;
  }
  if (Stores(g_Frame.RunTextEditorPage(&text))) {
    g_Dat.ReadRecords(&text);
  }
}

// Appends the heading before the rows and relies on DocumentPage having emptied the list.
void Kel_UVT_STTex::WriteStatTable(std::int16_t n) {
  const std::string title = Line(static_cast<std::int16_t>(kTableTitles + n));
  g_Dat.AddListingHeader(title.c_str());
  g_Dat.BuildResultTable(0);
  g_Dat.AddRunRows(n);
}

bool Kel_UVT_STTex::OpenLogForPage() {
  // An existing result file is used without asking. Otherwise one is chosen, and the file must
  // then exist as well, since a successful read alone is not enough.
  if (!g_Dat.names.ResultFileExists() &&
      (!g_Dat.ChooseAndReadResults() || !g_Dat.names.ResultFileExists())) {
    return false;
  }
  if (!OpenLogOfResults()) {
    return false;
  }
  // The test number is not passed on; what counts for the next step is that asking and seeking
  // succeeded.
  std::int32_t test = 0;
  if (!g_Dat.log.AskAndSeekTest(&test)) {
    return false;
  }
  g_Dat.RecomputeResults();
  return true;
}

// The outcome of the choice is not tested. What decides is whether a result file exists
// afterwards, so after a cancelled choice the log of the present file is shown.
void Kel_UVT_STTex::RunDurPage() {
  g_Dat.ChooseAndReadResults();
  if (!g_Dat.names.ResultFileExists() || !OpenLogOfResults()) {
    return;
  }
  Kel_RunRunLogPage(&g_Frame, &g_Dat.log);
}
