// The window system's own test hooks (not Win32): injected input, running until idle,
// window texts and pictures, scripted message boxes, the recorded bell and a virtual clock.
#ifndef SERANTO_WIN32_USER_TEST_H
#define SERANTO_WIN32_USER_TEST_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "w32/types.h"

namespace w32::test {

// Input, queued on the calling thread as a display would deliver it.  Keys go to the focus
// window at the time they are taken from the queue (the active window when none has it).
void KeyDown(UINT vk);
void KeyUp(UINT vk);
void PressKey(UINT vk);           // down and up
void TypeChar(unsigned char ch);  // WM_CHAR with a CP1252 code
void TypeText(std::string_view text);
enum class Button { Left, Right };
// A click at client coordinates of `hwnd`; the double click sends its second press as a
// double click when the window's class has CS_DBLCLKS, else as a plain press.
void Click(HWND hwnd, int x, int y, Button button = Button::Left);
void DoubleClick(HWND hwnd, int x, int y, Button button = Button::Left);
void Wheel(int delta);  // WM_MOUSEWHEEL to the focus window

// Dispatches every message of the calling thread that is ready now, each timer at most once.
// False when WM_QUIT was taken (its code in *quitCode when given).
bool RunUntilIdle(int* quitCode = nullptr);

// The window's text as GetWindowTextA gives it.
std::string WindowText(HWND hwnd);
// The window with its children composed over it, non-client area included, as a PNG file.
bool DumpWindowPng(HWND hwnd, const char* path);
// One pixel of the composed window at client coordinates, as 0x00RRGGBB.
DWORD PixelAt(HWND hwnd, int x, int y);
// The window a display shows for MessageBoxA(owner, text, caption, type), as a PNG file,
// whatever the back end.
bool DumpMessageBoxPng(HWND owner, const char* text, const char* caption, UINT type,
                       const char* path);

// The calling thread's caret: its window (null: none), place and size in client
// coordinates, whether it is shown (hide count 0) and the blink phase (always on headless).
struct CaretState {
  HWND hwnd;
  int x, y, width, height;
  bool shown;
  bool blinkOn;
};
CaretState Caret();

// An edit control's selection as byte offsets: the anchor and the caret end.
bool EditSelection(HWND edit, int* anchor, int* caret);
// Whether an edit control's line index matches its text and its selection lies inside it.
bool EditConsistent(HWND edit);
// The in-process clipboard text (CF_TEXT bytes) that the edit control cuts, copies and pastes.
std::string ClipboardText();
void SetClipboardText(std::string_view text);

// The back end chosen at start-up: "x11" or "headless".
const char* BackendName();

// Message boxes: answers are taken in order; a box with no answer left takes its default
// button.  With `until`, the box stays up, running its own loop, until `until` is true.
struct MessageBoxAnswer {
  int answer;
  std::function<bool()> until;
};
void ScriptMessageBoxes(std::vector<MessageBoxAnswer> answers);
struct ShownMessageBox {
  HWND owner;
  std::string caption;
  std::string text;
  UINT type;
  int answer;
  bool ownerDisabled;  // the owner's top-level window was disabled while the box was up
  bool scripted;
};
std::vector<ShownMessageBox> ShownMessageBoxes();

// MessageBeep calls, in order.
std::vector<UINT> Beeps();

// A virtual clock for timers: time stands still until advanced.
void UseVirtualClock(bool on);
void AdvanceClock(DWORD milliseconds);

// Screen size for GetSystemMetrics and maximised windows.
void SetScreenSize(int width, int height);

// How many windows exist now, on every thread (children included).
int WindowCount();

// Destroys every window, forgets classes, queued messages, timers, scripts and records, and
// returns to the real clock and the configured screen.
void Reset();

}  // namespace w32::test

#endif
