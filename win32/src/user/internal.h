// Shared state of the window system: classes, windows, per-thread queues and the clock.
// Everything here is guarded by one mutex; window procedures are always called without it.
#ifndef SERANTO_WIN32_USER_INTERNAL_H
#define SERANTO_WIN32_USER_INTERNAL_H

#include <cairo.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "w32/types.h"
#include "w32/user.h"

namespace w32::user {

using Clock = std::chrono::steady_clock;

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH brush = nullptr;
};

struct ScrollBar {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  bool set = false;  // SetScrollInfo was called; WS_VSCROLL / WS_HSCROLL say it is shown
};

struct Queue;

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  HWND owner = nullptr;        // a top-level window's owner, kept only for the display
  std::vector<HWND> children;  // bottom to top
  RECT rect{};                 // window rectangle in the parent's client coordinates
  RECT restoreRect{};          // where SW_RESTORE puts a maximised or minimised window
  std::string text;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;
  std::shared_ptr<Queue> queue;
  bool hasUpdate = false;
  bool erase = false;
  RECT update{};  // client coordinates; one bounding rectangle is enough
  ScrollBar bars[2];
  cairo_surface_t* surface = nullptr;  // the client area's backing pixels
  bool destroying = false;
  bool needSize = false;      // an overlapped window's first WM_SIZE / WM_MOVE wait for its showing
  bool displayDirty = false;  // a top-level window the display has yet to bring up to date
  HMENU menu = nullptr;       // the menu bar of a top-level window
  HMENU systemMenu = nullptr;  // made by the first GetSystemMenu
  int menuHot = -1;            // the bar item highlighted while the menu is tracked
  bool menuDropped = false;    // ... and its drop-down is open
  int menuDropHot = -1;        // the drop-down's highlighted item
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT interval;
  Clock::time_point due;
};

struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<Queue> sender;
};

// The thread's caret: one at a time, in one of the thread's windows.
struct Caret {
  HWND hwnd = nullptr;  // null: no caret
  int width = 0;
  int height = 0;
  POINT pos{};
  int hideCount = 1;    // shown while 0; a new caret starts hidden
  bool blinkOn = true;  // the phase of the blink; headless it stays on
  Clock::time_point nextBlink{};
};

struct Queue {
  DWORD threadId = 0;
  std::deque<MSG> posted;
  std::deque<MSG> input;  // hwnd NULL for keys: resolved to the focus when taken
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  UINT newBits = 0;  // kinds added since the last look at the queue
  HWND focus = nullptr;
  HWND active = nullptr;
  BYTE keys[256] = {};
  Caret caret;
  std::condition_variable cv;
  int wakeFd = -1;  // an eventfd that Wake also signals, for loops that poll a display
  bool alive = true;
};

struct State {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<WindowClass>> classes;  // upper-case names
  std::map<HWND, std::shared_ptr<Window>> windows;
  std::vector<HWND> topLevels;  // bottom to top
  std::map<DWORD, std::shared_ptr<Queue>> queues;
  uintptr_t nextHandle = 0x10010;
  DWORD nextThreadId = 1;
  UINT_PTR nextThreadTimer = 1;
  bool virtualClock = false;
  Clock::time_point virtualNow{};
  int screenWidth = 0;  // 0: not yet read from the settings
  int screenHeight = 0;
};

using Lock = std::unique_lock<std::mutex>;

State& S();
Lock Guard();

// The calling thread's queue, made on first use.  Needs the lock.
std::shared_ptr<Queue> CurrentQueueLocked();
std::shared_ptr<Queue> CurrentQueue();

// The window behind a handle, or nullptr.  Needs the lock.
Window* Find(HWND hwnd);
std::shared_ptr<Window> FindShared(HWND hwnd);

Clock::time_point NowLocked();
DWORD MessageTime();

// Calls a window procedure without the lock; cross-thread when the window lives elsewhere.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Queue side.
void Wake(Queue& q);
int WakeFdLocked(Queue& q);  // made on first use
void WakeAll();
void PurgeWindowLocked(HWND hwnd);
bool NeedsPaintLocked(const Window& w);
// Takes the next message of the calling thread.  block: wait (until `until` when set);
// timers due after `timerCutoff` are left.  False when nothing came.
bool NextMessage(MSG* out, bool block, const Clock::time_point* until,
                 const Clock::time_point* timerCutoff);
// Drops the characters a display queued beside a key (scan code `scan`, kCharsQueued) that
// wait at the head of the calling thread's input.
void DropQueuedCharsOfKey(LPARAM scan);
// One message taken, translated and dispatched; false at a time-out or WM_QUIT (re-posted).
bool PumpOne(const Clock::time_point* until);

// Geometry.
RECT Insets(const Window& w);  // non-client thickness per side
SIZE ClientSize(const Window& w);
POINT ClientOriginOnScreen(const Window& w);
void UpdateSurfaceLocked(Window& w);
void InvalidateLocked(Window& w, const RECT* rect, bool erase, bool children);
void InvalidateTreeLocked(Window& w);
bool IsVisibleLocked(const Window& w);
HWND RootOfLocked(HWND hwnd);

// Sends WM_MOVE / WM_SIZE for a change of the window rectangle; WM_SIZE also when the
// window was just maximised, minimised or restored (kindChanged).
void SetWindowRect(HWND hwnd, const RECT& rect, bool repaint, bool kindChanged);
WPARAM SizeKind(const Window& w);
void NotifyFrameChanged(HWND hwnd);  // the non-client area changed: WM_SIZE when the client did

// Focus and activation.
void ActivateWindow(HWND hwnd);
void FocusLeavesTree(HWND hwnd);

// For back ends: the picture of a window with its frame and children (the caller destroys
// it; `insets` gets the frame's thickness), and input queued as a display delivers it (keys
// with a null window go to the focus when taken).
cairo_surface_t* ComposeWindow(HWND hwnd, RECT* insets);
void QueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A press (a double click's second one when `secondOfDouble` and the class has CS_DBLCLKS)
// and its release at client coordinates of `hwnd`.
void QueueClick(HWND hwnd, int x, int y, bool left, bool secondOfDouble);
// Set in a key message's lParam (a bit Windows leaves reserved) when the display queued the
// key's characters itself: TranslateMessage then adds none.
constexpr LPARAM kCharsQueued = LPARAM{1} << 25;
// The deepest visible child of `hwnd` under `*point` (client coordinates of `hwnd`, made
// those of the result), or `hwnd` itself.
HWND ChildAtLocked(HWND hwnd, POINT* point);
// The frame and caption of a window: Insets without the scroll bars.
RECT FrameInsets(const Window& w);
// The display changed a top-level window's state (0, WS_MINIMIZE or WS_MAXIMIZE) or place:
// WM_MOVE / WM_SIZE as for the program's own ShowWindow and MoveWindow.
void DisplayChanged(HWND hwnd, DWORD minMax, const RECT& rect);

// Menus: the bar's height in a window (0 without one), drawing the bar (in the non-client
// area, window coordinates) and an open drop-down (over the window), whether the close
// command is greyed in the system menu, menus going with their window, and DefWindowProcA's
// part: keys and bar clicks that start tracking; true when the message was handled.
int MenuBarHeightLocked(const Window& w);
void DrawMenuBarLocked(cairo_t* cr, const Window& w, double ox, double oy);
void DrawMenuDropLocked(cairo_t* cr, const Window& w, double ox, double oy);
bool CloseGreyedLocked(const Window& w);
void ForgetMenusLocked(Window& w);
bool MenuDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the layer's own window class ("edit") when `className` names it and it is not
// there yet; without the lock.
void RegisterBuiltinClass(const char* className);

// Carets: drawn inverted over the client area of their window when shown and in the on
// phase. A display toggles the phase every kCaretBlink (CaretBlinkLocked) and must wake by
// `*next`.
constexpr Clock::duration kCaretBlink = std::chrono::milliseconds(530);
void DrawCaretLocked(cairo_t* cr, const Window& w, double clientX, double clientY);
// Toggles the thread's caret when its blink is due; the window whose picture changed (or
// null), and in *next when to look again (unchanged when no caret blinks).
HWND CaretBlinkLocked(Queue& q, Clock::time_point now, Clock::time_point* next);

// The picture of an icon the program loaded (a new reference), or null.
cairo_surface_t* IconPicture(HICON icon);

int ScreenWidthLocked();
int ScreenHeightLocked();
int MetricLocked(int index);

std::string UpperName(const char* name);
void ResetLayer();  // the test API's full reset

constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorAccessDenied = 5;

constexpr Clock::duration kModalSafety = std::chrono::seconds(30);

}  // namespace w32::user

#endif
