// Menu bars: SetMenu changes the client area and says so with WM_MOVE and WM_SIZE.
#include <windows.h>

#include "harness.h"
#include "msglog.h"

namespace conf {
namespace {

// No row expects WM_PAINT or WM_COMMAND; they are watched so that a stray one fails the row as an
// extra message.
const Watched kWatched = {WM_SIZE, WM_MOVE, WM_PAINT, WM_COMMAND};

// Without WS_VISIBLE the window never paints, so attaching a menu leaves no WM_PAINT for the pump
// to find.
void HiddenTop() {
  Make(kTop, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
}

// The table holds plain function pointers, whose lambdas can't capture, so setup and action share
// the handle through this variable.
HMENU menuBar = nullptr;

// Once appended as MF_POPUP the drop-down belongs to the bar, and destroying the bar destroys it
// too. The rows below rely on its three items, the separator included, and on 0x4002 starting out
// greyed.
HMENU MenuBar() {
  HMENU bar = CreateMenu();
  HMENU drop = CreateMenu();
  AppendMenuA(drop, MF_STRING, 0x4001, "&Open");
  AppendMenuA(drop, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(drop, MF_STRING | MF_GRAYED, 0x4002, "&Close");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)drop, "&File");
  return bar;
}

LONG ClientHeight(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  return rc.bottom;
}

const std::vector<SeqCase> kMenus = {
    {"SetMenu shrinks the client area and sends WM_MOVE and WM_SIZE inside the call",
     HiddenTop,
     [] {
       LONG before = ClientHeight(Win(kTop));
       menuBar = MenuBar();
       CONF_CHECK(SetMenu(Win(kTop), menuBar));
       // The size in WM_SIZE is compared with the client rectangle after the call, so the message
       // must already carry the reduced height.
       CONF_CHECK(ClientHeight(Win(kTop)) < before);
     },
     {{kTop, WM_MOVE, kSent}, {kTop, WM_SIZE, kSent | kWParam | kClientSize, SIZE_RESTORED}},
     {}},
    {"SetMenu(NULL) gives the height back and sends WM_MOVE and WM_SIZE",
     [] {
       HiddenTop();
       menuBar = MenuBar();
       SetMenu(Win(kTop), menuBar);
     },
     [] {
       LONG before = ClientHeight(Win(kTop));
       CONF_CHECK(SetMenu(Win(kTop), nullptr));
       CONF_CHECK(ClientHeight(Win(kTop)) > before);
       // A window destroys only the menu attached to it. This one was just detached, so DestroyAll
       // would leave it behind.
       DestroyMenu(menuBar);
     },
     {{kTop, WM_MOVE, kSent}, {kTop, WM_SIZE, kSent | kWParam | kClientSize, SIZE_RESTORED}},
     {}},
};

struct StateCase {
  const char* name;
  void (*run)(HMENU bar);
  Mark mark = NO_MARK;
};

const std::vector<StateCase> kStates = {
    {"GetMenuState gives the flags, and for a drop-down its item count",
     [](HMENU bar) {
       // For a drop-down the item count sits in the second byte: three items give 0x300, and
       // MF_POPUP adds 0x10, so 0x310.
       CONF_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (3u << 8) | MF_POPUP);
       CONF_EQ(GetMenuState(bar, 0x4002, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
       CONF_EQ(GetMenuState(bar, 0x4001, MF_BYCOMMAND), 0u);
       CONF_EQ(GetMenuState(bar, 0x4999, MF_BYCOMMAND), static_cast<UINT>(-1));
     }},
    {"EnableMenuItem gives the previous state, -1 for no such item",
     [](HMENU bar) {
       CONF_EQ(EnableMenuItem(bar, 0x4002, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
       // MF_ENABLED is zero, so "was enabled" reads as 0 and stays distinct from the -1 of a
       // missing item.
       CONF_EQ(EnableMenuItem(bar, 0x4002, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
       CONF_EQ(EnableMenuItem(bar, 0x4999, MF_BYCOMMAND | MF_GRAYED), -1);
       CONF_EQ(GetMenuState(bar, 0x4002, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
     }},
    {"duplicate ids are allowed; by command the first one answers",
     [](HMENU bar) {
       HMENU more = CreateMenu();
       CONF_CHECK(AppendMenuA(more, MF_STRING | MF_GRAYED, 0x4001, "&Again"));
       CONF_CHECK(AppendMenuA(bar, MF_POPUP, (UINT_PTR)more, "&More"));
       // The search by command goes through the drop-downs in order, so the enabled item under
       // File answers before the greyed duplicate under More.
       CONF_EQ(GetMenuState(bar, 0x4001, MF_BYCOMMAND), 0u);
       CONF_EQ(GetMenuState(more, 0x4001, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
     }},
    {"GetMenu gives the bar SetMenu attached",
     [](HMENU bar) {
       CONF_CHECK(GetMenu(Win(kTop)) == bar);
       CONF_CHECK(SetMenu(Win(kTop), nullptr));
       CONF_CHECK(GetMenu(Win(kTop)) == nullptr);
       // Attach the bar again, or it would outlive the window that is meant to destroy it.
       CONF_CHECK(SetMenu(Win(kTop), bar));
     }},
    {"the system menu holds SC_CLOSE, enabled, and can grey it",
     [](HMENU) {
       HMENU system = GetSystemMenu(Win(kTop), FALSE);
       CONF_CHECK(system != nullptr);
       CONF_CHECK(GetSystemMenu(Win(kTop), FALSE) == system);
       // Other state bits may be set on a system menu item, so just the grey bit is compared.
       CONF_EQ(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
       CONF_EQ(EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
       CONF_EQ(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED,
               static_cast<UINT>(MF_GRAYED));
       CONF_EQ(EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
     }},
};

void RunStates() {
  for (const StateCase& row : kStates) {
    Case c("menus", row.name, row.mark);
    if (!c.Runs()) {
      continue;
    }
    HiddenTop();
    HMENU bar = MenuBar();
    SetMenu(Win(kTop), bar);
    row.run(bar);
    DestroyAll();  // the bar goes with its window
  }
}

void Run() {
  RunSeqCases("menus", kMenus, kWatched);
  RunStates();
}

const Area area("menus", Run);

}  // namespace
}  // namespace conf
