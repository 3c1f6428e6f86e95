// The run modes' own pieces beside the test run: the block run's pane, which draws the test
// data's statistics page and repaints when the worker asks for it.
#ifndef SERANTO_TESTER_KEL_TST_RUN_H
#define SERANTO_TESTER_KEL_TST_RUN_H

#include <cstdint>

#include "shell/Kel_WP_EL.h"

class Kel_TST;

// Block run: timer 1 every 100 ms.
inline constexpr std::uint16_t kBlockTimer = 1;
inline constexpr UINT kBlockTimerMs = 100;
// Automatic run: main-pane timer 15 every 200 ms; single-point and characteristic pages 300 ms.
inline constexpr std::uint16_t kRunTimer = 15;
inline constexpr UINT kAutomaticTimerMs = 200;
inline constexpr UINT kPointTimerMs = 300;

// Texts the run modes show.
inline constexpr const char* kTargetTextFile = "DVG.TSY";
inline constexpr std::int16_t MSG_TARGET_REACHED = 10;
inline constexpr std::int16_t MSG_TARGET_ASK = 11;
inline constexpr const char* kRunMessageFile = "Message.TXT";
inline constexpr std::int16_t MSG_RUN_NO_PROGRAM = 60;
inline constexpr std::int16_t MSG_RUN_MISSING = 61;

class Kel_WP_BLC : public Kel_WP_EL_DET {
 public:
  Kel_WP_BLC() = default;
  ~Kel_WP_BLC() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  // True once per refresh the worker asked for: the pane is then repainted.
  bool PollStep() override;

  Kel_TST* owner = nullptr;
};

#endif
