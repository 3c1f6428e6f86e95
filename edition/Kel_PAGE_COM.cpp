/*
 * Dispatches the menu items of the serial-link page. Execute notes the item through BeginItem,
 * then acts at once or passes the service items to RunServiceItem, whose table leads to one member
 * function for each. Those functions run on the shared link g_Com inside the main frame.
 */
#include "edition/Kel_PAGE_COM.h"

#include "edition/Kel_EDITION.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_WP_COM.h"

bool Kel_UVT_COM::Execute(std::int16_t item) {
  BeginItem(item);
  switch (item) {
    case 2:
      Do("Kel_UVT::ShowDocument", [this] { ShowDocument(); });
      return true;
    case 11:
      g_App.ShowHelp("SERV.HTM", "START");
      return true;
    case 36:
      // The answer of the form is dropped; the true returned below only says that the item is
      // known.
      Run("Kel_COM::EditSettings(210)", [] { return g_Com.EditSettings(kSettingsForm); });
      return true;
    case 37:
      Run("Kel_COM::EditSettings(190)", [] { return g_Com.EditSettings(kShortSettingsForm); });
      return true;
    case 51:
    case 52:
    case 54:
    case 55:
    case 59:
      RunServiceItem(item);
      return true;
    default:
      return false;
  }
}

void Kel_UVT_COM::WriteDocument() {
  WriteTitle(kTitleFile, kTitleLine);
  g_Doku.Underline(0);
  g_Doku.Separator(0, '*');
}

void Kel_UVT_COM::RunServiceItem(std::int16_t item) {
  struct Page {
    std::int16_t item;
    const char* action;
    std::int16_t (Kel_UVT_COM::*run)();
  };
  // The numbers must match the case labels in Execute: an item listed there but absent here would
  // do nothing and still count as handled.
  static const Page kPages[] = {
      {51, "Kel_UVT_COM::RunChannelPage", &Kel_UVT_COM::RunChannelPage},
      {52, "Kel_UVT_COM::RunDataPage", &Kel_UVT_COM::RunDataPage},
      {54, "Kel_UVT_COM::RunControlPage", &Kel_UVT_COM::RunControlPage},
      {55, "Kel_UVT_COM::RunAnalogPage", &Kel_UVT_COM::RunAnalogPage},
      {59, "Kel_UVT_COM::RunTerminalPage", &Kel_UVT_COM::RunTerminalPage},
  };
  for (const Page& page : kPages) {
    if (page.item == item) {
      Do(page.action, [this, &page] { (this->*page.run)(); });
    }
  }
}

std::int16_t Kel_UVT_COM::RunChannelPage() {
  return Service().RunChannelPage();
}

std::int16_t Kel_UVT_COM::RunDataPage() {
  return Service().RunDataPage();
}

std::int16_t Kel_UVT_COM::RunControlPage() {
  return Service().RunControlPage();
}

std::int16_t Kel_UVT_COM::RunAnalogPage() {
  return Service().RunAnalogPage();
}

std::int16_t Kel_UVT_COM::RunTerminalPage() {
  return Service().RunTerminalPage();
}

// Built anew for each call; the temporary lives until the page it runs has ended.
Kel_COM_SERVICE Kel_UVT_COM::Service() {
  return Kel_COM_SERVICE(&g_Frame, &g_Com);
}
