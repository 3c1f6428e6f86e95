// The codes every subsystem shares: 16-bit status codes of operations and step machines,
// the UI codes of keys and clicks, and the program's own window messages.
#ifndef SERANTO_BASE_KEL_CODES_H
#define SERANTO_BASE_KEL_CODES_H

#include <windows.h>

#include <cstdint>

// Status codes. The step machines stay on ST_CONTINUE, go on with ST_DONE, ST_NOT_HANDLED and
// ST_END, and jump to their final state on ST_STOP.
inline constexpr std::int16_t ST_CONTINUE = 200;
inline constexpr std::int16_t ST_REPEAT = 201;  // stay, and refresh the display
inline constexpr std::int16_t ST_DONE = 202;
inline constexpr std::int16_t ST_NOT_HANDLED = 203;
inline constexpr std::int16_t ST_BACK = 204;
inline constexpr std::int16_t ST_END = 205;
inline constexpr std::int16_t ST_RESTART = 206;
inline constexpr std::int16_t ST_RETRY = 207;  // stay, and refresh the display
inline constexpr std::int16_t ST_FLAGS_CHANGED = 208;
inline constexpr std::int16_t ST_STOP = 209;
inline constexpr std::int16_t ST_CANCELLED = 210;
inline constexpr std::int16_t ST_OK = 211;
inline constexpr std::int16_t ST_NO_DATA = 212;
inline constexpr std::int16_t ST_NOT_FOUND = 213;
inline constexpr std::int16_t ST_REDRAW = 214;
inline constexpr std::int16_t ST_NOT_MINE = 215;
inline constexpr std::int16_t ST_EMPTY_NAME = 216;
inline constexpr std::int16_t ST_FOUND = 217;
inline constexpr std::int16_t ST_BAD_ARG = 220;
inline constexpr std::int16_t ST_TESTER_FLAG = 222;
inline constexpr std::int16_t ST_NO_PROGRAM = 223;
inline constexpr std::int16_t ST_MISSING = 224;
inline constexpr std::int16_t ST_DEVICE_ERROR = 226;
inline constexpr std::int16_t ST_LINK_ERROR = 229;

// UI codes from keys, clicks, timers and the test-run worker.
inline constexpr std::int16_t KEY_F1 = 1;
inline constexpr std::int16_t KEY_F2 = 2;
inline constexpr std::int16_t KEY_F3 = 3;
inline constexpr std::int16_t KEY_F4 = 4;
inline constexpr std::int16_t KEY_F5 = 5;
inline constexpr std::int16_t KEY_F6 = 6;
inline constexpr std::int16_t KEY_F7 = 7;
inline constexpr std::int16_t KEY_F8 = 8;
inline constexpr std::int16_t KEY_EXIT = 10;  // Esc, F9, F10 and F12
inline constexpr std::int16_t KEY_F11 = 11;
inline constexpr std::int16_t KEY_ENTER = 13;
inline constexpr std::int16_t KEY_TIMER = 15;
inline constexpr std::int16_t KEY_RIGHT_CLICK = 20;
inline constexpr std::int16_t KEY_DOUBLE_CLICK = 22;
inline constexpr std::int16_t KEY_CLOSE_HELP = 27;
inline constexpr std::int16_t KEY_PAGE_UP = 33;
inline constexpr std::int16_t KEY_PAGE_DOWN = 34;
inline constexpr std::int16_t KEY_HOME = 36;
inline constexpr std::int16_t KEY_BUTTON_BASE = 50;  // + n: the key-bar button of key n
inline constexpr std::int16_t CMD_WAIT_START = 72;
inline constexpr std::int16_t CMD_FIELD_COMMITTED = 73;
inline constexpr std::int16_t CMD_POINT_STARTED = 74;
inline constexpr std::int16_t KEY_MARKER_BASE = 80;  // + n: marker n of a form field
inline constexpr std::int16_t KEY_HIT_LABEL = 92;
inline constexpr std::int16_t KEY_HIT_VALUE = 93;
inline constexpr std::int16_t KEY_HIT_UNIT = 94;
inline constexpr std::int16_t CMD_CYCLE_DONE = 98;
inline constexpr std::int16_t CMD_REPAINT = 99;

// Menu command identifiers: CMD_MENU_BASE + page * 128 + item.
inline constexpr std::int32_t CMD_MENU_BASE = 0x4000;
// No range checks: the readers of page and item refuse what would not fit.
inline constexpr std::uint16_t Kel_EncodeCommandId(std::int16_t page, std::int16_t item) {
  return static_cast<std::uint16_t>(CMD_MENU_BASE + page * 128 + item);
}

// The program's own window messages, above WM_USER (0x0400) and WM_APP (0x8000).
inline constexpr UINT WMU_FIELD_KEY = 0x0400 + 1;
inline constexpr UINT WMU_NOTIFY = 0x8000 + 1;
inline constexpr UINT WMU_COMMAND = 0x8000 + 5;
inline constexpr UINT WMU_RESULT = 0x8000 + 7;
#ifdef WM_USER
static_assert(WMU_FIELD_KEY == WM_USER + 1);
#endif
#ifdef WM_APP
static_assert(WMU_RESULT == WM_APP + 7);
#endif

#endif
