#include "edition/Kel_EDITION.h"

#include <memory>

#include "base/Kel_CFG.h"
#include "base/Kel_DC.h"
#include "edition/Kel_PAGE_DHW.h"
#include "edition/Kel_PAGE_INFO.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "results/Kel_DAT_CHOICE.h"
#include "results/Kel_TST_DAT.h"
#include "results/Kel_TST_RUN_DAT.h"
#include "model/Kel_LDBO_TXT.h"
#include "model/Kel_ORGA.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_UVT.h"
#include "shell/Kel_WP_EDIT.h"
#include "shell/Kel_WP_MSK.h"
#include "tester/Kel_COM.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_FRM_SEAM.h"
#include "tester/Kel_TST_VIEW.h"
#include "tester/Kel_TST_Z81.h"
#include "testprog/Kel_FORM_PAGE.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZO_MS.h"
#include "testprog/Kel_THM_TOPICS.h"

Kel_DHW g_Dhw;
Kel_COM_Z81 g_Com;
Kel_HW_Z81 g_Hw(&g_Com);
Kel_TST_Z81 g_Tst(&g_Hw);

namespace {

// The report writer sets up its fonts, header texts and surfaces; its own screen surface is
// the one every pane copies its fonts, palette and grid from.
void SetUpReportWriter() {
  g_Doku.Setup(1);
  g_Doku.SetHost(g_Frame.DokuHost());
  Kel_WP::SetTemplate(&g_Doku.OwnScreen());
  g_Frame.TakeTemplate();
  // The status line takes its height from the writer's screen font.
  g_Frame.Layout();
}

// F11 on a form prints it on the report writer's first printer.
class FormPrinter : public Kel_WP_PRINTER {
 public:
  Kel_DC* BeginPrint() override {
    g_Doku.Printer().InitDocInfo();
    return g_Doku.BeginPrint(1) ? &g_Doku.Printer() : nullptr;
  }
  void EndPrint() override { g_Doku.EndPrint(); }
};

FormPrinter g_formPrinter;

// The overall result of a piece in the status line; the frame queues writes of the worker.
class StatusSink : public Kel_STATUS_SINK {
 public:
  void SetStatusColors(std::int16_t field, std::int16_t background,
                       std::int16_t textColor) override {
    g_Frame.SetStatusColors(field, background, textColor);
  }
  void SetStatusString(std::int16_t field, const Kel_BLC* text) override {
    g_Frame.SetStatusString(field, text);
  }
};

StatusSink g_statusSink;

// The form page that records and counters edit themselves in: a form page in the main pane,
// held busy while it waits.
class FramePage : public Kel_FORM_PAGE {
 public:
  Kel_MSK* Show(const char* file, std::int16_t n) override {
    return g_Frame.OpenFormPage(file, n, 0);
  }
  void Refresh() override {
    g_Frame.MainPane().RefreshBodyForm(false, false);
    g_Frame.Layout();
  }
  std::int16_t WaitForCode() override {
    Kel_WP_MODU& pane = g_Frame.MainPane();
    if (pane.Body() == nullptr) {
      return KEY_EXIT;
    }
    Kel_FRM::BusyScope busy(g_Frame);
    return pane.RunModal();
  }
  std::int16_t Run() override {
    // The caller has just bound the fields: which of them can be edited is known only now.
    g_Frame.MainPane().RefreshBodyForm(true, true);
    g_Frame.Layout();
    std::int16_t code = 0;
    do {
      code = WaitForCode();
    } while (code != KEY_ENTER && !g_Frame.MainPane().IsExitCode(code));
    return code;
  }
  bool Confirm() override {
    const std::int16_t code = Run();
    return code == KEY_F2 || code == KEY_ENTER || code == KEY_BUTTON_BASE + 2;
  }
  void End() override { g_Frame.ClearPage(); }
};

FramePage g_framePage;

// A click on a status field: the test data takes every click but a left press (with no
// effect) and shows its own view for fields 5 (the piece's result) and 6 (its number); a
// left press on any other field but 0 is left to the field, which shows its text.
bool StatusClickTaken(std::int16_t field, UINT msg) {
  return g_Dat.OnViewClick(field, msg);
}

// What the tester link shows through the frame: its progress in the status line. Its pages
// come with the frame's form pages.
class TesterFrame : public Kel_FRM_SEAM {
 public:
  void SetStatusNumber(std::int16_t cell, std::int32_t value, std::int16_t width,
                       char letter) override {
    g_Frame.SetStatusNumber(cell, value, width, letter);
  }
};

TesterFrame g_testerFrame;

Kel_TST_FRAME_UI g_testRunUi;
Kel_TST_DAT g_testRunData(&g_Dat, &g_Orga);
Kel_TST_RUN_DAT g_testRunHost(&g_Dat, &g_Hw);

Kel_THM_TOPICS g_themeTopics;
Kel_DAT_CHOICE g_datChoice(g_Dat);

// The page that serves a page number; a plain page for those whose items are not there yet.
Kel_UVT* NewPage(std::int16_t number) {
  switch (number) {
    case Kel_UVT_INFO::kPage:
      return new Kel_UVT_INFO();
    case Kel_UVT_CFG::kPage:
      return new Kel_UVT_CFG();
    case Kel_UVT_ORGA::kPage:
      return new Kel_UVT_ORGA();
    case Kel_UVT_DHW::kPage:
      return new Kel_UVT_DHW();
    default:
      return new Kel_UVT();
  }
}

}  // namespace

std::int16_t EditionStartUp() {
  if (!g_Cfg.Start(kProgramTitle)) {
    return 0;
  }
  if (!g_Frame.LoadStartMenu("HOME.TCL")) {
    return 0;
  }
  SetUpReportWriter();
  // The test data loads the hardware data it starts on.
  if (!g_Dat.Init(&g_Dhw, nullptr)) {
    return 0;
  }
  // Programs and result files are chosen in the program's own windows.
  Kel_SetDatUi(&g_datChoice);
  // The link's settings; the port opens when a run or a page connects.
  g_Hw.Init();
  // The test-mode settings and the edition's runner.
  g_Tst.Reload();
  g_Frame.SetHeading(&g_Dhw.heading);
  g_Frame.SetHeaderBlock(&g_Dhw.header);
  g_TextTable.LoadDefault();
  g_Orga.Init(false);
  g_Frame.ShowHomePage();
  for (std::int16_t number : kPageNumbers) {
    if (!g_App.AddPage(NewPage(number), number)) {
      return 0;
    }
  }
  return 1;
}

void EditionInstall() {
  Kel_SetFrameSeam(&g_testerFrame);
  g_Tst.SetUi(&g_testRunUi);
  g_Tst.SetData(&g_testRunData);
  g_Tst.SetRunHost(&g_testRunHost);
  // The result view of a held run names the hold page's keys.
  g_Dat.SetHoldPageSource([] { return g_Tst.HoldPage(); });
  Kel_WP_MSK::SetPrinter(&g_formPrinter);
  Kel_WP_EDIT::SetTextCheck(&Kel_PZE::AcceptsFieldText);
  Kel_SetStatusSink(&g_statusSink);
  Kel_SetFormPage(&g_framePage);
  g_Frame.SetStatusClickOffer(&StatusClickTaken);
  g_Frame.SetThemeTopics(&g_themeTopics);
  g_App.SetStartUp(&EditionStartUp);
  g_App.SetShutdown([] { g_Com.ClosePort(); });
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  EditionInstall();
  if (!g_App.Init(instance, previous, commandLine, show)) {
    g_Frame.Close();
    // The start failed: whoever started the program must not read it as a success.
    return 1;
  }
  const int code = g_App.RunMessageLoop();
  g_Frame.Close();
  return code;
}
