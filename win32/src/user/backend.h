// What the window system asks of its back end (headless or an X display): the screen,
// top-level windows shown for real, input and wake-ups of blocked loops, message boxes and
// the bell. Every call has a default, so a back end implements only what it has.
//
// How a display fits the loop: window changes only mark the top-level window (`WindowChanged`,
// from any thread); the thread that owns the window brings the display up to date in `Pump`,
// which its message loop calls before it takes a message, without the lock. `Pump` also reads
// what the display delivered and queues it as input (`QueueInput`) or acts at once (WM_SIZE,
// WM_MOVE, activation). A loop with nothing to take blocks in `Wait`, which must return when
// `Wake` is called for the queue (a post from a worker, a timer set, an invalidation) or the
// display has news: a display waits in one poll over its connection and the queue's wake-up
// descriptor (`WakeFdLocked`).
#ifndef SERANTO_WIN32_USER_BACKEND_H
#define SERANTO_WIN32_USER_BACKEND_H

#include <optional>
#include <string>

#include "user/internal.h"
#include "w32/types.h"
#include "w32/user.h"
#include "w32/user_test.h"

namespace w32::user {

struct MessageBoxRequest {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  int defaultAnswer;  // the button that Enter would choose
};

// The running message box's own loop: dispatches one message of the calling thread.
class ModalLoop {
 public:
  virtual ~ModalLoop() = default;
  // False when nothing came within `milliseconds` or WM_QUIT ended the loop.
  virtual bool DispatchOne(unsigned milliseconds) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  // The screen size the back end starts with; 0 x 0 leaves it to the settings.
  virtual SIZE ScreenSize() { return SIZE{0, 0}; }
  // True when the display draws the frame and caption of top-level windows (a window
  // manager does, or none is drawn at all): a maximised window then puts its whole frame
  // off the screen, so that its client area and scroll bars fill the screen.
  virtual bool FramesTopLevels() const { return false; }
  // Shows a box modal on the calling thread and returns the button chosen; the default
  // answers from the test script (else the default button).
  virtual int RunMessageBox(const MessageBoxRequest& request, ModalLoop& loop);
  virtual void Beep(UINT type);
  // The clipboard: text the program cut or copied (CP1252), offered to other programs from
  // the window `hwnd`'s thread; and for a paste the other program's text, or nothing when no
  // other program holds the clipboard (the layer's own copy then serves).
  virtual void ClipboardSet(HWND, const std::string&) {}
  virtual std::optional<std::string> ClipboardGet(HWND) { return std::nullopt; }
  // A top-level window's picture, place, state or title changed; any thread.
  virtual void WindowChanged(HWND) {}
  // A top-level window is going away; its owning thread, before the window is freed.
  virtual void WindowDestroyed(HWND) {}
  // True when the calling thread's loop must call Pump and wait through Wait.
  virtual bool PumpsCallingThread() { return false; }
  // See above; both without the lock.
  virtual void Pump() {}
  // Blocks until woken, the display has news or `until` (null: no limit). Called with the
  // lock held; returns with it held.
  virtual void Wait(Lock& lock, Queue& q, const Clock::time_point* until);
};

// The back end chosen at start-up (the BACKEND setting, else x11 when a display opens).
Backend& CurrentBackend();

std::unique_ptr<Backend> MakeHeadlessBackend();
// Null with a reason in *error when no display can be opened.
std::unique_ptr<Backend> MakeX11Backend(std::string* error);

// What boxes and the bell did, for the test API, whatever the back end.
std::optional<test::MessageBoxAnswer> TakeScriptedAnswer();
void RecordShownBox(const MessageBoxRequest& request, int answer, bool ownerDisabled,
                    bool scripted);
void RecordBeep(UINT type);

// The layer's own message box window, as a display shows it: text, buttons, Enter, Esc, Tab
// and the arrow keys. Runs on the calling thread until a button is chosen.
int RunBoxWindow(const MessageBoxRequest& request, ModalLoop& loop);
// The box window made and laid out but not shown (for pictures); the caller destroys it.
HWND CreateBoxWindow(const MessageBoxRequest& request, int* answer);

}  // namespace w32::user

#endif
