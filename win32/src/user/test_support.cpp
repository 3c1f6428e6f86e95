// The window system's test hooks (w32/user_test.h): injected input, running until idle,
// pictures of windows, the records of message boxes and bells, the clock and the screen.
#include "w32/user_test.h"

#include <cstring>
#include <deque>
#include <mutex>

#include "gdi/surface_dc.h"
#include "user/backend.h"
#include "user/internal.h"

namespace w32::user {

namespace {

// The mutex here is separate from the window system's lock. It guards the three lists, which hold
// message box and bell activity in the order it happened.
struct Records {
  std::mutex mutex;
  std::deque<test::MessageBoxAnswer> script;
  std::vector<test::ShownMessageBox> shown;
  std::vector<UINT> beeps;
};

// Never freed, so the records stay usable for threads still running while the program exits.
Records& R() {
  static auto* records = new Records;
  return *records;
}

}  // namespace

// Answers are used up oldest first. An empty script gives nullopt, which leaves the choice of
// answer to the caller.
std::optional<test::MessageBoxAnswer> TakeScriptedAnswer() {
  std::lock_guard<std::mutex> lock(R().mutex);
  if (R().script.empty()) {
    return std::nullopt;
  }
  test::MessageBoxAnswer entry = R().script.front();
  R().script.pop_front();
  return entry;
}

void RecordShownBox(const MessageBoxRequest& request, int answer, bool ownerDisabled,
                    bool scripted) {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().shown.push_back(test::ShownMessageBox{request.owner, request.caption, request.text,
                                            request.type, answer, ownerDisabled, scripted});
}

void RecordBeep(UINT type) {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().beeps.push_back(type);
}

}  // namespace w32::user

using namespace w32::user;

namespace w32::test {

void KeyDown(UINT vk) {
  QueueInput(nullptr, WM_KEYDOWN, vk, 1);
}

// The lParam holds a repeat count of 1 plus bit 30 (the key was down) and bit 31 (it is going up),
// as WM_KEYUP carries them.
void KeyUp(UINT vk) {
  QueueInput(nullptr, WM_KEYUP, vk, 1 | (1L << 30) | (1L << 31));
}

void PressKey(UINT vk) {
  KeyDown(vk);
  KeyUp(vk);
}

// Queues the character message directly, with no key press before it.
void TypeChar(unsigned char ch) {
  QueueInput(nullptr, WM_CHAR, ch, 1);
}

void TypeText(std::string_view text) {
  for (char c : text) {
    TypeChar(static_cast<unsigned char>(c));
  }
}

void Click(HWND hwnd, int x, int y, Button button) {
  QueueClick(hwnd, x, y, button == Button::Left, false);
}

// The first click is an ordinary one; only the second carries the double-click flag.
void DoubleClick(HWND hwnd, int x, int y, Button button) {
  QueueClick(hwnd, x, y, button == Button::Left, false);
  QueueClick(hwnd, x, y, button == Button::Left, true);
}

void Wheel(int delta) {
  // The delta travels in the high word of wParam. The cast to short keeps its sign in 16 bits, so
  // -120 becomes 0xFF88 there.
  QueueInput(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(delta)), 0);
}

// Returns true once no message is left and false as soon as WM_QUIT turns up, leaving quitCode
// untouched in the first case. The start time is read once and the same value goes to each
// NextMessage call.
bool RunUntilIdle(int* quitCode) {
  Clock::time_point start;
  {
    Lock lock = Guard();
    start = NowLocked();
  }
  MSG m;
  while (NextMessage(&m, false, nullptr, &start)) {
    if (m.message == WM_QUIT) {
      if (quitCode) {
        *quitCode = static_cast<int>(m.wParam);
      }
      return false;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return true;
}

void UseVirtualClock(bool on) {
  Lock lock = Guard();
  if (on == S().virtualClock) {
    return;
  }
  // Virtual time begins at the present real time, so switching it on causes no jump.
  S().virtualNow = Clock::now();
  S().virtualClock = on;
  WakeAll();
}

void AdvanceClock(DWORD milliseconds) {
  Lock lock = Guard();
  if (!S().virtualClock) {
    return;
  }
  S().virtualNow += std::chrono::milliseconds(milliseconds);
  WakeAll();
}

bool DumpWindowPng(HWND hwnd, const char* path) {
  cairo_surface_t* s = ComposeWindow(hwnd, nullptr);
  if (!s) {
    return false;
  }
  bool ok = gdi::WriteSurfacePng(s, path);
  cairo_surface_destroy(s);
  return ok;
}

// Takes client coordinates and shifts them by the insets into the picture of the whole window, so
// negative ones can reach the frame: with a left inset of 4, x = -1 reads column 3. A point
// outside the picture gives 0, the same as black.
DWORD PixelAt(HWND hwnd, int x, int y) {
  RECT in{};
  cairo_surface_t* s = ComposeWindow(hwnd, &in);
  if (!s) {
    return 0;
  }
  DWORD value = 0;
  int px = x + in.left;
  int py = y + in.top;
  if (px >= 0 && py >= 0 && px < cairo_image_surface_get_width(s) &&
      py < cairo_image_surface_get_height(s)) {
    const unsigned char* row = cairo_image_surface_get_data(s) +
                               static_cast<size_t>(py) * cairo_image_surface_get_stride(s);
    std::uint32_t pixel;
    std::memcpy(&pixel, row + static_cast<size_t>(px) * 4, 4);
    // Drops the top byte. Cairo keeps red in bits 16 to 23, the reverse of a COLORREF.
    value = pixel & 0x00FFFFFF;
  }
  cairo_surface_destroy(s);
  return value;
}

bool DumpMessageBoxPng(HWND owner, const char* text, const char* caption, UINT type,
                       const char* path) {
  MessageBoxRequest request{owner, text ? text : "", caption ? caption : "Error", type, 0};
  // CreateBoxWindow gets this variable's address, so it has to outlive the box, which is destroyed
  // before the function returns.
  int answer = 0;
  HWND box = CreateBoxWindow(request, &answer);
  if (!box) {
    return false;
  }
  ShowWindow(box, SW_SHOWNA);  // painted like a shown box, the activation left alone
  RunUntilIdle();
  bool ok = DumpWindowPng(box, path);
  DestroyWindow(box);
  return ok;
}

const char* BackendName() {
  return CurrentBackend().Name();
}

// Replaces whatever was left of an earlier script.
void ScriptMessageBoxes(std::vector<MessageBoxAnswer> answers) {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().script.assign(answers.begin(), answers.end());
}

std::vector<ShownMessageBox> ShownMessageBoxes() {
  std::lock_guard<std::mutex> lock(R().mutex);
  return R().shown;
}

std::vector<UINT> Beeps() {
  std::lock_guard<std::mutex> lock(R().mutex);
  return R().beeps;
}

std::string WindowText(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  // One byte more than the length, for the terminating NUL; the resize below cuts the string to
  // the characters really copied.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowTextA(hwnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(got));
  return text;
}

void SetScreenSize(int width, int height) {
  Lock lock = Guard();
  S().screenWidth = width;
  S().screenHeight = height;
}

int WindowCount() {
  Lock lock = Guard();
  return static_cast<int>(S().windows.size());
}

void Reset() {
  // Comes first and without the records' lock: destroying windows runs their handlers, which may
  // ring bells or show boxes. Those calls take the same mutex, and what they record is cleared
  // below.
  ResetLayer();
  std::lock_guard<std::mutex> lock(R().mutex);
  R().script.clear();
  R().shown.clear();
  R().beeps.clear();
}

}  // namespace w32::test
