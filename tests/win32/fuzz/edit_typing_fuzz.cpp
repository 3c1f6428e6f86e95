// Typed text and keys into the edit control: whatever is typed, its line index matches its
// text and the caret stays inside it.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "w32/user_test.h"

namespace {

HWND Edit() {
  static HWND edit = [] {
    setenv("SERANTO_W32_BACKEND", "headless", 1);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FuzzMain";
    RegisterClassExA(&wc);
    HWND main = CreateWindowExA(0, "FuzzMain", nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                200, nullptr, nullptr, nullptr, nullptr);
    return CreateWindowExA(0, "edit", nullptr, 0x50B000C4, 0, 0, 200, 150, main,
                           reinterpret_cast<HMENU>(1), nullptr, nullptr);
  }();
  return edit;
}

// Keys the control moves or deletes with; a byte below 0x10 picks one, the rest are typed.
const UINT kKeys[] = {VK_LEFT,  VK_RIGHT, VK_UP,     VK_DOWN, VK_HOME,   VK_END,
                      VK_PRIOR, VK_NEXT,  VK_DELETE, VK_BACK, VK_RETURN, VK_TAB};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HWND edit = Edit();
  SetWindowTextA(edit, "");
  SendMessageA(edit, EM_LIMITTEXT, 4096, 0);
  bool shift = false;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (b == 0x0F) {
      shift = !shift;  // selection on and off, through the keyboard state
      if (shift) {
        w32::test::KeyDown(VK_SHIFT);
      } else {
        w32::test::KeyUp(VK_SHIFT);
      }
      w32::test::RunUntilIdle();
    } else if (b < sizeof kKeys / sizeof kKeys[0]) {
      SendMessageA(edit, WM_KEYDOWN, kKeys[b], 1);
      if (kKeys[b] == VK_BACK || kKeys[b] == VK_RETURN || kKeys[b] == VK_TAB) {
        SendMessageA(edit, WM_CHAR, kKeys[b] == VK_RETURN ? '\r' : kKeys[b], 1);
      }
    } else {
      SendMessageA(edit, WM_CHAR, b, 1);  // Ctrl+C/X/V arrive here as 0x03, 0x18, 0x16 too
    }
    if (!w32::test::EditConsistent(edit)) {
      __builtin_trap();
    }
  }
  if (shift) {
    w32::test::KeyUp(VK_SHIFT);
    w32::test::RunUntilIdle();
  }
  return 0;
}
