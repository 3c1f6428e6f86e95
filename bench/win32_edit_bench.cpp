// The edit control holding a text of 1 MB: typing (a character and Backspace) and moving
// (Down and Up) in the middle of it, as a ratio against the same change made to a plain
// std::string at the same place in the same run. Repainting is left out of the ratio (it
// draws one screen whatever the text's size); "Repaint" shows its cost on its own.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "compare.h"

namespace {

std::string MegabyteText() {
  std::string text;
  for (int i = 0; text.size() < (1u << 20); ++i) {
    text += "Zeile ";
    text += std::to_string(i);
    text += " mit etwas Text \xE4\xF6\xFC und einem\tTab\r\n";
  }
  return text;
}

struct Editor {
  HWND main = nullptr;
  HWND edit = nullptr;
  std::string text = MegabyteText();

  Editor() {
    setenv("SERANTO_W32_BACKEND", "headless", 1);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BenchMain";
    RegisterClassExA(&wc);
    main = CreateWindowExA(0, "BenchMain", nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                           600, nullptr, nullptr, nullptr, nullptr);
    edit = CreateWindowExA(0, "edit", nullptr, 0x50B000C4, 0, 0, 700, 500, main,
                           reinterpret_cast<HMENU>(1), nullptr, nullptr);
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    SetWindowTextA(edit, text.c_str());
    SetFocus(edit);
    // To the middle of the text.
    for (int i = 0; i < 40; ++i) {
      SendMessageA(edit, WM_KEYDOWN, VK_NEXT, 0);
    }
    for (int i = 0; i < 500; ++i) {
      SendMessageA(edit, WM_KEYDOWN, VK_NEXT, 0);
    }
    SendMessageA(edit, WM_KEYDOWN, VK_RIGHT, 0);
    UpdateWindow(edit);
  }
};

Editor& TheEditor() {
  static Editor editor;
  return editor;
}

using bench::Compare;

void Typing(benchmark::State& state) {
  Editor& e = TheEditor();
  std::string plain = e.text;
  std::size_t at = plain.size() / 2;
  Compare(
      state,
      [&] {
        SendMessageA(e.edit, WM_CHAR, 'x', 0);
        SendMessageA(e.edit, WM_CHAR, VK_BACK, 0);
      },
      [&] {
        plain.insert(at, 1, 'x');
        benchmark::DoNotOptimize(plain.data());
        plain.erase(at, 1);
        benchmark::DoNotOptimize(plain.data());
      });
  if (GetWindowTextLengthA(e.edit) != static_cast<int>(e.text.size())) {
    std::abort();
  }
}

void Moving(benchmark::State& state) {
  Editor& e = TheEditor();
  const std::string& plain = e.text;
  std::size_t at = plain.size() / 2;
  Compare(
      state,
      [&] {
        SendMessageA(e.edit, WM_KEYDOWN, VK_DOWN, 0);
        SendMessageA(e.edit, WM_KEYDOWN, VK_UP, 0);
      },
      [&] {
        // The plain way to the next line and back: look for the line breaks around.
        std::size_t next = plain.find("\r\n", at);
        benchmark::DoNotOptimize(next);
        std::size_t previous = plain.rfind("\r\n", at);
        benchmark::DoNotOptimize(previous);
      });
}

void Repaint(benchmark::State& state) {
  Editor& e = TheEditor();
  for (auto _ : state) {
    InvalidateRect(e.edit, nullptr, FALSE);
    UpdateWindow(e.edit);
  }
}

BENCHMARK(Typing);
BENCHMARK(Moving);
BENCHMARK(Repaint);

}  // namespace
