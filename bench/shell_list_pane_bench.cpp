// A 999-row table in a line view on the headless back end: scrolled line by line from the
// first row to the last, paged end to end and back, and sorted, each step redrawn at once.
// Baseline, in the same run: a plain window whose paint writes the same number of ready-made
// text lines. Counters: ratio = our step / baseline step, ms_per_step, and frame_share =
// ms_per_step / 16 (one frame at 60 Hz): a step must stay below 1.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_DC.h"
#include "model/Kel_LDBO.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_WP.h"
#include "shell/Kel_WP_EL.h"
#include "w32/user_test.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameMs = 16.0;
constexpr int kLineHeight = 21;

constexpr const char* kLineForm =
    "29 0 15 12 1 3 6 6 /0 0 /15 0 0 /0 0 99999 /0 0 0 0 0 ;Number;;\r\n"
    "29 1 1 17 9 3 20 20 /0 0 /15 0 0 /0 0 0 /0 0 0 0 0 ;Name;;\r\n"
    "\r\n";

std::vector<std::string> g_plainLines;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    int y = 0;
    for (const std::string& line : g_plainLines) {
      TextOutA(dc, 0, y, line.c_str(), static_cast<int>(line.size()));
      y += kLineHeight;
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Counts its paints, so that a step is seen to redraw.
class CountingPane : public Kel_WP_EL_LINE {
 public:
  void Paint() override {
    ++paints;
    Kel_WP_EL_LINE::Paint();
  }
  long paints = 0;
};

// The host window, the screen template, a 999-row list and its line view.
struct Scene {
  Scene() {
    w32::test::Reset();
    w32::test::SetScreenSize(1280, 1024);
    fonts = std::make_unique<Kel_FONTS>();
    screen.SetFonts(fonts.get());
    screen.SetPalette(&palette);
    screen.MakeScreenFonts(80, 60, 300, 200);
    Kel_WP::SetTemplate(&screen);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = "LIST_BENCH_PLAIN";
    RegisterClassExA(&wc);
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "LIST_BENCH_HOST";
    RegisterClassExA(&wc);
    host = CreateWindowExA(0, "LIST_BENCH_HOST", "host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                           nullptr, nullptr, nullptr, nullptr);
    ShowWindow(host, SW_SHOW);
    plain = CreateWindowExA(0, "LIST_BENCH_PLAIN", "", WS_CHILD | WS_VISIBLE, 0, 0, 700,
                            22 * kLineHeight, host, nullptr, nullptr, nullptr);
    Kel_BLC_ASC text;
    text.SetText(kLineForm);
    form.ReadSectionText(&text, 1);
    for (int i = 1; i <= Kel_ELO::kMaxRows; ++i) {
      auto* e = static_cast<Kel_LDBE*>(list.AppendNew());
      e->Name().SetText(("Entry " + std::to_string(i)).c_str());
    }
    list.Select(0);
    pane.SetContent(&form, false);
    pane.AttachList(&list);
    pane.Attach(host);
    pane.Move(0, 0, 700, 22 * kLineHeight);
    w32::test::RunUntilIdle();
    for (int i = 0; i < pane.VisibleRows(); ++i) {
      g_plainLines.push_back("   " + std::to_string(i + 1) + "  Entry " + std::to_string(i + 1));
    }
  }

  void Key(UINT vk) {
    SendMessageA(pane.Hwnd(), WM_KEYDOWN, vk, 0);
    UpdateWindow(pane.Hwnd());
  }
  void PlainStep() {
    InvalidateRect(plain, nullptr, TRUE);
    UpdateWindow(plain);
  }

  std::unique_ptr<Kel_FONTS> fonts;
  Kel_Farben palette;
  Kel_DC screen;
  HWND host = nullptr;
  HWND plain = nullptr;
  Kel_MSK form;
  Kel_LDBO list;
  CountingPane pane;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Runs `steps` steps of ours and as many baseline steps per iteration, and reports them.
template <class Step, class Baseline>
void Report(benchmark::State& state, int steps, Step step, Baseline baseline) {
  Scene& scene = TheScene();
  double ours = 0;
  double plain = 0;
  double worst = 0;
  const long paintsBefore = scene.pane.paints;
  for (auto _ : state) {
    for (int i = 0; i < steps; ++i) {
      const auto start = Clock::now();
      step(scene, i);
      const double ms = Ms(Clock::now() - start);
      ours += ms;
      worst = std::max(worst, ms);
    }
    const auto start = Clock::now();
    for (int i = 0; i < steps; ++i) {
      baseline(scene);
    }
    plain += Ms(Clock::now() - start);
  }
  const double n = static_cast<double>(state.iterations()) * steps;
  state.counters["ms_per_step"] = ours / n;
  state.counters["ratio"] = ours / plain;
  state.counters["frame_share"] = ours / n / kFrameMs;
  state.counters["worst_frame_share"] = worst / kFrameMs;
  state.counters["paints_per_step"] = static_cast<double>(scene.pane.paints - paintsBefore) / n;
}

void BM_ScrollLineByLine(benchmark::State& state) {
  TheScene().list.Select(0);
  Report(
      state, Kel_ELO::kMaxRows - 1, [](Scene& s, int) { s.Key(VK_DOWN); },
      [](Scene& s) { s.PlainStep(); });
  TheScene().list.Select(0);
}
BENCHMARK(BM_ScrollLineByLine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageEndToEnd(benchmark::State& state) {
  TheScene().list.Select(0);
  // Ten rows a page: a hundred pages down, a hundred back up.
  Report(
      state, 200, [](Scene& s, int i) { s.Key(i < 100 ? VK_NEXT : VK_PRIOR); },
      [](Scene& s) { s.PlainStep(); });
}
BENCHMARK(BM_PageEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortAndRedraw(benchmark::State& state) {
  Report(
      state, 1,
      [](Scene& s, int) {
        // Sort keys reversed each time, so that every sort moves every row.
        const std::int32_t n = s.list.Count();
        for (std::int32_t i = 0; i < n; ++i) {
          s.list.Peek(i)->SetSortKey(n - i);
        }
        s.list.Sort();
        s.pane.MoveCursor(0);
        UpdateWindow(s.pane.Hwnd());
      },
      // A stable sort of as many plain keys, then the plain paint.
      [](Scene& s) {
        std::vector<std::pair<std::int32_t, std::int32_t>> keys;
        for (std::int32_t i = 0; i < Kel_ELO::kMaxRows; ++i) {
          keys.emplace_back(Kel_ELO::kMaxRows - i, i);
        }
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(keys.data());
        s.PlainStep();
      });
}
BENCHMARK(BM_SortAndRedraw)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
