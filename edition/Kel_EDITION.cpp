#include "edition/Kel_EDITION.h"

#include <memory>

#include "base/Kel_CFG.h"
#include "base/Kel_DC.h"
#include "measure/Kel_DHW.h"
#include "model/Kel_LDBO_TXT.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_UVT.h"
#include "tester/Kel_COM.h"
#include "tester/Kel_FRM_SEAM.h"

Kel_DHW g_Dhw;
Kel_COM g_Com;

namespace {

// The screen surface every pane copies its fonts, palette and grid from, until the report
// writer keeps it.
struct ScreenTemplate {
  Kel_FONTS fonts;
  Kel_Farben palette;
  Kel_DC surface;
};

ScreenTemplate& Template() {
  static ScreenTemplate screen;
  return screen;
}

// The report writer sets up its fonts, header texts and the panes' template here.
void SetUpReportWriter() {
  ScreenTemplate& screen = Template();
  screen.surface.SetFonts(&screen.fonts);
  screen.surface.SetPalette(&screen.palette);
  screen.surface.MakeScreenFonts(80, 60, 300, 200);
  Kel_WP::SetTemplate(&screen.surface);
  g_Frame.TakeTemplate();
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

}  // namespace

std::int16_t EditionStartUp() {
  if (!g_Cfg.Start(kProgramTitle)) {
    return 0;
  }
  if (!g_Frame.LoadStartMenu("HOME.TCL")) {
    return 0;
  }
  SetUpReportWriter();
  g_Dhw.LoadDefault();
  g_Frame.SetHeading(&g_Dhw.heading);
  g_Frame.SetHeaderBlock(&g_Dhw.header);
  g_TextTable.LoadDefault();
  g_Frame.ShowHomePage();
  for (std::int16_t number : kPageNumbers) {
    if (!g_App.AddPage(new Kel_UVT(), number)) {
      return 0;
    }
  }
  return 1;
}

void EditionInstall() {
  Kel_SetFrameSeam(&g_testerFrame);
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
