// Keys pressed inside a modal wait: posted before the wait starts, each is sent to whatever
// has the focus when the wait's loop takes it.
#ifndef SERANTO_TESTS_SHELL_KEY_SCRIPT_H
#define SERANTO_TESTS_SHELL_KEY_SCRIPT_H

#include <windows.h>

class KeyScript {
 public:
  KeyScript() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = "KEY_SCRIPT";
    RegisterClassExA(&wc);
    m_hwnd =
        CreateWindowExA(0, "KEY_SCRIPT", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  ~KeyScript() { DestroyWindow(m_hwnd); }
  void Press(UINT msg, WPARAM key) {
    PostMessageA(m_hwnd, WM_APP + 40, msg, static_cast<LPARAM>(key));
  }

  static inline HWND s_focus = nullptr;  // where the last key went

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_APP + 40) {
      s_focus = GetFocus();
      SendMessageA(s_focus, static_cast<UINT>(wParam), static_cast<WPARAM>(lParam), 0);
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  HWND m_hwnd = nullptr;
};

#endif
