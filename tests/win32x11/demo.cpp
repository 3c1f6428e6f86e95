// A small program on the layer: a main window with panes, a scroll bar and a status line,
// and after a moment a message box. On a desktop it opens a real window; `demo OUT.png`
// writes the main window's picture instead of waiting for the user.
#include <windows.h>

#include <cstdio>

#include "scenes.h"
#include "w32/user_test.h"

namespace {

LRESULT CALLBACK MainProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_TIMER:
      KillTimer(hwnd, w);
      if (MessageBoxA(hwnd,
                      "Pr\xfc"
                      "fung beendet.\nErgebnis speichern?",
                      "FRAGE", MB_YESNO | MB_ICONQUESTION) == IDNO) {
        SetWindowTextA(hwnd, "Demo - nicht gespeichert");
      } else {
        SetWindowTextA(hwnd, "Demo - gespeichert");
      }
      return 0;
    case WM_KEYDOWN:
      if (w == VK_ESCAPE || w == VK_F10) {
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(hwnd, m, w, l);
  }
}

}  // namespace

int main(int argc, char** argv) {
  scenes::RegisterClasses();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MainProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconA(nullptr, "IDI_ICON2");
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = "DEMO_MAIN";
  RegisterClassExA(&wc);
  HWND main =
      CreateWindowExA(0, "DEMO_MAIN",
                      "Demo \x80 Pr\xfc"
                      "fplatz",
                      WS_OVERLAPPEDWINDOW, 80, 60, 640, 420, nullptr, nullptr, nullptr, nullptr);
  // Two of the scenes' panes, reused as children.
  HWND list = CreateWindowExA(0, "Scene", "Liste", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300,
                              300, main, nullptr, nullptr, nullptr);
  SetWindowLongPtrA(list, GWLP_USERDATA, RGB(255, 255, 255));
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 40, 0};
  SetScrollInfo(list, SB_VERT, &si, TRUE);
  HWND form =
      CreateWindowExA(0, "Scene", "Formular \xe4\xf6\xfc\xdf", WS_CHILD | WS_VISIBLE | WS_BORDER,
                      320, 10, 290, 300, main, nullptr, nullptr, nullptr);
  SetWindowLongPtrA(form, GWLP_USERDATA, RGB(224, 240, 255));
  HWND status = CreateWindowExA(0, "Scene", "Bereit", WS_CHILD | WS_VISIBLE, 0, 330, 624, 24, main,
                                nullptr, nullptr, nullptr);
  SetWindowLongPtrA(status, GWLP_USERDATA, RGB(255, 255, 192));
  ShowWindow(main, SW_SHOW);
  UpdateWindow(main);
  if (argc == 2) {
    w32::test::RunUntilIdle();
    return w32::test::DumpWindowPng(main, argv[1]) ? 0 : 1;
  }
  SetTimer(main, 1, 1500, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
