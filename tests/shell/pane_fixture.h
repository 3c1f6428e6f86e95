// A hidden top-level host window that records the codes and keys its pane children send up,
// and the screen template (cell width 12, line height 21) every pane copies.
#ifndef SERANTO_TESTS_SHELL_PANE_FIXTURE_H
#define SERANTO_TESTS_SHELL_PANE_FIXTURE_H

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "shell/Kel_WP.h"
#include "w32/user_test.h"

struct HostRecord {
  UINT msg;
  WPARAM wParam;
};

class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::test::Reset();
    w32::test::SetScreenSize(1280, 1024);
    s_records.clear();
    s_onCommand = nullptr;
    m_fonts = std::make_unique<Kel_FONTS>();
    m_template.SetFonts(m_fonts.get());
    m_template.SetPalette(&m_palette);
    ASSERT_TRUE(m_template.MakeScreenFonts(80, 60, 300, 200));
    Kel_WP::SetTemplate(&m_template);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &HostProc;
    wc.lpszClassName = "PANE_TEST_HOST";
    RegisterClassExA(&wc);
    m_host = CreateWindowExA(0, "PANE_TEST_HOST", "host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_host, nullptr);
    ShowWindow(m_host, SW_SHOW);
  }
  void TearDown() override {
    Kel_WP::SetTemplate(nullptr);
    DestroyWindow(m_host);
    w32::test::Reset();
  }

  static LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kWatchdogTimer) {
      PostMessageA(s_watched, WMU_RESULT, static_cast<WPARAM>(-1), 0);
      return 0;
    }
    if (msg == WMU_COMMAND || msg == WMU_RESULT || msg == WM_KEYDOWN || msg == WMU_FIELD_KEY ||
        msg == WM_COMMAND || msg == WMU_NOTIFY) {
      s_records.push_back({msg, wParam});
      if (msg == WMU_COMMAND && s_onCommand) {
        s_onCommand(static_cast<std::int16_t>(wParam));
      }
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }

  // Codes of the WMU_COMMAND messages the host got.
  static std::vector<int> HostCodes() {
    std::vector<int> codes;
    for (const auto& r : s_records) {
      if (r.msg == WMU_COMMAND) {
        codes.push_back(static_cast<int>(r.wParam));
      }
    }
    return codes;
  }

  // A tick of this timer on the host ends the wait of the watched page with -1, so that a
  // wait no code ends fails instead of hanging.
  static constexpr UINT_PTR kWatchdogTimer = 0x5A5A;
  static inline HWND s_watched = nullptr;

  static inline std::vector<HostRecord> s_records;
  static inline std::function<void(std::int16_t)> s_onCommand;

  std::unique_ptr<Kel_FONTS> m_fonts;
  Kel_Farben m_palette;
  Kel_DC m_template;
  HWND m_host = nullptr;
};

#endif
