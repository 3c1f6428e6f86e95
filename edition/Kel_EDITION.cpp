#include "edition/Kel_EDITION.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/Kel_CFG.h"
#include "base/Kel_DC.h"
#include "edition/Kel_PAGE_COM.h"
#include "edition/Kel_PAGE_DHW.h"
#include "edition/Kel_PAGE_EDT.h"
#include "edition/Kel_PAGE_INFO.h"
#include "edition/Kel_PAGE_PRG.h"
#include "edition/Kel_PAGE_STAT.h"
#include "edition/Kel_PAGE_TST.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "results/Kel_DAT_CHOICE.h"
#include "results/Kel_TST_DAT.h"
#include "results/Kel_TST_RUN_DAT.h"
#include "model/Kel_LDBO_TXT.h"
#include "model/Kel_MSK.h"
#include "model/Kel_ORGA.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_UVT.h"
#include "shell/Kel_WP_EDIT.h"
#include "shell/Kel_WP_MSK.h"
#include "tester/Kel_COM.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_TMOD.h"
#include "tester/Kel_FRM_SEAM.h"
#include "tester/Kel_TST_VIEW.h"
#include "tester/Kel_TST_Z81.h"
#include "testprog/Kel_FORM_PAGE.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZO_MS.h"
#include "testprog/Kel_THM_TOPICS.h"

namespace {

// The page that serves a page number.
Kel_UVT* NewPage(std::int16_t number) {
  switch (number) {
    case Kel_UVT_INFO::kPage:
      return new (std::nothrow) Kel_UVT_INFO();
    case Kel_UVT_CFG::kPage:
      return new (std::nothrow) Kel_UVT_CFG();
    case Kel_UVT_ORGA::kPage:
      return new (std::nothrow) Kel_UVT_ORGA();
    case Kel_UVT_DHW::kPage:
      return new (std::nothrow) Kel_UVT_DHW();
    case Kel_UVT_COM::kPage:
      return new (std::nothrow) Kel_UVT_COM();
    case Kel_UVT_Z81::kPage:
      return new (std::nothrow) Kel_UVT_Z81();
    case Kel_UVT_PRG::kPage:
      return new (std::nothrow) Kel_UVT_PRG();
    case Kel_UVT_PRGex::kPage:
      return new (std::nothrow) Kel_UVT_PRGex();
    case Kel_UVT_STT::kPage:
      return new (std::nothrow) Kel_UVT_STT();
    case Kel_UVT_STTex::kPage:
      return new (std::nothrow) Kel_UVT_STTex();
    case Kel_UVT_TST::kPage:
      return new (std::nothrow) Kel_UVT_TST();
    default:
      return new (std::nothrow) Kel_UVT();
  }
}

}  // namespace

// The menu pages, made before the objects of data and devices; the page list owns those it
// was given.
Kel_UVT* g_PageInfo = NewPage(11);
Kel_UVT* g_PageCfg = NewPage(51);
Kel_UVT* g_PageDhw = NewPage(80);
Kel_UVT* g_PagePrg = NewPage(20);
Kel_UVT* g_PagePrgEx = NewPage(21);
Kel_UVT* g_PageStt = NewPage(30);
Kel_UVT* g_PageSttEx = NewPage(31);
Kel_UVT* g_PageTst = NewPage(12);
Kel_UVT* g_PageOrga = NewPage(43);
Kel_UVT* g_PageCom = NewPage(61);
Kel_UVT* g_PageZ81 = NewPage(19);

// The objects of data and devices, then the frame's: defined here, in this order, so that
// they are built in it and destroyed in the reverse at exit (g_Cfg first, g_Dat last). A
// library's own definition of one of them is linked only where this file is not, as in
// that library's tests.
Kel_DAT g_Dat;
Kel_DHW g_Dhw;
Kel_ORGA g_Orga;
Kel_LDBO_TXT g_TextTable;
// One set of test-mode settings for the test data and the test run.
Kel_TMOD g_Tmod;
Kel_COM_Z81 g_Com;
Kel_HW_Z81 g_Hw(&g_Com);
Kel_TST_Z81 g_Tst(&g_Hw);
Kel_APP g_App;
Kel_FRM g_Frame;
Kel_DOKU g_Doku;
Kel_CFG g_Cfg;

namespace {

// The pages in the order they are registered.
struct PageSlot {
  Kel_UVT** page;
  std::int16_t number;
  bool handedOver;  // the page list owns it now
};

PageSlot g_pageSlots[] = {
    {&g_PageInfo, 11, false},  {&g_PageCfg, 51, false},   {&g_PageDhw, 80, false},
    {&g_PagePrg, 20, false},   {&g_PagePrgEx, 21, false}, {&g_PageStt, 30, false},
    {&g_PageSttEx, 31, false}, {&g_PageCom, 61, false},   {&g_PageTst, 12, false},
    {&g_PageOrga, 43, false},  {&g_PageZ81, 19, false},
};

Kel_EDITION_LOG g_startUpLog = nullptr;

void Log(const char* step) {
  if (g_startUpLog != nullptr) {
    g_startUpLog(step);
  }
}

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
  // The caller has just bound the fields: which of them can be edited is known only now.
  static void ShowBound() {
    g_Frame.MainPane().RefreshBodyForm(true, true);
    g_Frame.Layout();
  }
  std::int16_t Run() override {
    ShowBound();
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

// What the tester link shows through the frame: its settings forms as form pages of the
// main pane and its progress in the status line.
class TesterFrame : public Kel_FRM_SEAM {
 public:
  Kel_MSK* OpenFormPage(const char* file, std::int16_t form) override {
    return g_Frame.OpenFormPage(file, form, 0);
  }
  // The values shown again; the cursor stays on its field, or goes to the first that can
  // be edited when it is on none.
  void RefreshForm() override {
    if (Kel_MSK* form = g_Frame.CurrentForm()) {
      form->UpdateEditable(0);
      form->SelectFocusable(std::max<std::int32_t>(form->SelectedIndex(), 0));
    }
    g_Frame.RefreshForm(false, false);
  }
  std::int16_t WaitForCode() override {
    Kel_FRM::BusyScope busy(g_Frame);
    return g_Frame.WaitForCode();
  }
  void EndPage() override { g_Frame.EndPage(); }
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

}  // namespace

std::int16_t EditionStartUp() {
  Log("configuration");
  if (!g_Cfg.Start(kProgramTitle)) {
    return 0;
  }
  Log("home table");
  if (!g_Frame.LoadStartMenu("HOME.TCL")) {
    return 0;
  }
  // From here on every object starts with what it could load and its defaults.
  Log("report writer");
  SetUpReportWriter();
  // The test data loads the hardware data it starts on.
  Log("test data");
  g_Dat.Init(&g_Dhw, &g_Tmod);
  // Programs and result files are chosen in the program's own windows.
  Kel_SetDatUi(&g_datChoice);
  // The frame and the header lines' placeholders read the hardware data's texts as they
  // stand, so a later load of the hardware data shows at once.
  g_Frame.SetHeading(&g_Dhw.heading);
  g_Frame.SetHeaderBlock(&g_Dhw.header);
  g_Cfg.SetHeadTexts({&g_Dhw.heading, &g_Dhw.header});
  // The points' run flags follow the service mode the run modes set on the hardware.
  g_Dat.prg.SetServiceModeSource(g_Hw.ServiceModeSource());
  Log("organisation");
  g_Orga.Init(false);
  // The link's settings; the port opens when a run or a page connects.
  Log("serial link");
  g_Hw.Init();
  // The test-mode settings and the edition's runner.
  Log("test run");
  g_Tst.Reload();
  Log("text tables");
  g_TextTable.LoadDefault();
  Log("home page");
  g_Frame.ShowHomePage();
  for (PageSlot& slot : g_pageSlots) {
    Log("page");
    if (!g_App.AddPage(*slot.page, slot.number)) {
      return 0;
    }
    slot.handedOver = true;
  }
  return 1;
}

void SetEditionLog(Kel_EDITION_LOG log) {
  g_startUpLog = log;
}

void EditionInstall() {
  // A start in the same process again (tests do it) gets new pages for those the page list
  // took: it deletes its pages when it is cleared.
  for (PageSlot& slot : g_pageSlots) {
    if (slot.handedOver) {
      *slot.page = NewPage(slot.number);
      slot.handedOver = false;
    }
  }
  g_Tst.SetTestMode(&g_Tmod);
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
  g_App.SetShutdown([] {
    Log("close port");
    g_Com.ClosePort();
  });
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
