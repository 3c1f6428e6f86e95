// Keys pressed inside a modal wait: posted before the wait starts, each is sent to whatever
// has the focus when the wait's loop takes it.
#ifndef SERANTO_TESTS_SHELL_KEY_SCRIPT_H
#define SERANTO_TESTS_SHELL_KEY_SCRIPT_H

#include <windows.h>

#include <functional>
#include <vector>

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
  ~KeyScript() {
    DestroyWindow(m_hwnd);
    s_steps.clear();
  }
  void Press(UINT msg, WPARAM key) {
    PostMessageA(m_hwnd, WM_APP + 40, msg, static_cast<LPARAM>(key));
  }
  // A step run when the wait takes it, with the focus window (to queue input, or to look).
  void Do(std::function<void(HWND focus)> step) {
    s_steps.push_back(std::move(step));
    PostMessageA(m_hwnd, WM_APP + 41, s_steps.size() - 1, 0);
  }

  static inline HWND s_focus = nullptr;  // where the last key went

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_APP + 40) {
      s_focus = GetFocus();
      SendMessageA(s_focus, static_cast<UINT>(wParam), static_cast<WPARAM>(lParam), 0);
      return 0;
    }
    if (msg == WM_APP + 41) {
      s_focus = GetFocus();
      s_steps[wParam](s_focus);
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  static inline std::vector<std::function<void(HWND)>> s_steps;
  HWND m_hwnd = nullptr;
};

#endif
