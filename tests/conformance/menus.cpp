// Menu bars: SetMenu changes the client area and says so with WM_MOVE and WM_SIZE.
#include <windows.h>

#include "harness.h"
#include "msglog.h"

namespace conf {
namespace {

const Watched kWatched = {WM_SIZE, WM_MOVE, WM_PAINT, WM_COMMAND};

void HiddenTop() {
  Make(kTop, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
}

HMENU menuBar = nullptr;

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
       DestroyMenu(menuBar);
     },
     {{kTop, WM_MOVE, kSent}, {kTop, WM_SIZE, kSent | kWParam | kClientSize, SIZE_RESTORED}},
     {}},
};

void Run() {
  RunSeqCases("menus", kMenus, kWatched);
}

const Area area("menus", Run);

}  // namespace
}  // namespace conf
