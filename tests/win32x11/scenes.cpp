// The scenes: a plain window, one with children, one with scroll bars, a message box.
#include "scenes.h"

namespace scenes {

namespace {

// Paints the client area in the window's colour (user data) with a frame and a label.
LRESULT CALLBACK SceneProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  // WM_PAINT is the one message handled here; the rest, closing and sizing among it, gets the
  // default handling.
  if (m != WM_PAINT) {
    return DefWindowProcA(hwnd, m, w, l);
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The colour lies in the user data, which starts at zero, so a window painted before Make has
  // stored one comes out black.
  COLORREF colour = static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 0, 0, nullptr);
  // One diagonal across the client area, so a picture of the wrong size shows up in its pixels
  // too.
  LineTo(dc, rc.right, rc.bottom);
  // The pen must leave the device context before it is deleted, so the old one goes back in first.
  SelectObject(dc, old);
  DeleteObject(pen);
  SetBkMode(dc, TRANSPARENT);
  char text[64];
  // The count leaves out the terminating null: a title is cut at 63 characters, and TextOutA draws
  // exactly what was copied.
  int n = GetWindowTextA(hwnd, text, sizeof text);
  TextOutA(dc, 4, 4, text, n);
  EndPaint(hwnd, &ps);
  return 0;
}

HWND Make(HWND parent, const char* text, DWORD style, int x, int y, int w, int h, COLORREF colour) {
  HWND hwnd =
      CreateWindowExA(0, "Scene", text, style, x, y, w, h, parent, nullptr, nullptr, nullptr);
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
  // The colour is stored after the window exists, so the whole client area is marked for painting
  // again with it.
  InvalidateRect(hwnd, nullptr, TRUE);
  return hwnd;
}

HWND Plain() {
  HWND top =
      Make(nullptr, "Plain window", WS_OVERLAPPEDWINDOW, 40, 60, 320, 200, RGB(255, 255, 224));
  ShowWindow(top, SW_SHOW);
  return top;
}

HWND WithChildren() {
  HWND top =
      Make(nullptr, "With children", WS_OVERLAPPEDWINDOW, 60, 80, 400, 260, RGB(230, 230, 255));
  // This pane spans x 10 to 190 and y 10 to 130, "over" starts at 150, 60: they overlap by 40 x 70
  // pixels, which tests the stacking.
  Make(top, "pane", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 180, 120, RGB(200, 255, 200));
  Make(top, "status", WS_CHILD | WS_VISIBLE, 0, 180, 400, 30, RGB(255, 200, 200));
  // Later siblings lie above earlier ones.
  Make(top, "over", WS_CHILD | WS_VISIBLE | WS_BORDER, 150, 60, 120, 90, RGB(255, 255, 255));
  ShowWindow(top, SW_SHOW);
  return top;
}

HWND WithScrollBars() {
  HWND top =
      Make(nullptr, "With scroll bars", WS_OVERLAPPEDWINDOW, 80, 100, 360, 240, RGB(240, 240, 200));
  // With range 0 to 99 and page 20 the highest position is 99 - 20 + 1 = 80, so 30, 0 and 60 are
  // all kept as given.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 30, 0};
  SetScrollInfo(top, SB_VERT, &si, TRUE);
  si.nPos = 0;
  SetScrollInfo(top, SB_HORZ, &si, TRUE);
  HWND pane = Make(top, "pane with bar", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 160, 100,
                   RGB(255, 255, 255));
  si.nPos = 60;
  SetScrollInfo(pane, SB_VERT, &si, TRUE);
  ShowWindow(top, SW_SHOW);
  return top;
}

}  // namespace

// Position in this table is the scene number on the helper's command line, and x11_test.cpp takes
// row 1 by number: append new scenes rather than insert them.
const Scene kScenes[] = {
    {"plain", Plain, nullptr, 0},
    {"children", WithChildren, nullptr, 0},
    {"scroll bars", WithScrollBars, nullptr, 0},
    {"FRAGE", nullptr,
     "Datei \xfc"
     "berschreiben?\nJa oder nein",
     MB_YESNO | MB_ICONQUESTION},
};
const int kSceneCount = static_cast<int>(std::size(kScenes));

// Must run before a scene is built, as Make names the class. The redraw styles repaint the whole
// area on a resize, which the corner-to-corner line needs.
void RegisterClasses() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = SceneProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "Scene";
  RegisterClassExA(&wc);
}

}  // namespace scenes
