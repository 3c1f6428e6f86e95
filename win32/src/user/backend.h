// What the window system asks of its back end (headless now, a display later): the screen,
// message boxes, the bell and the news that a window's pixels changed.
#ifndef SERANTO_WIN32_USER_BACKEND_H
#define SERANTO_WIN32_USER_BACKEND_H

#include <string>

#include "w32/types.h"
#include "w32/user.h"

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
  // The screen size the back end starts with; 0 x 0 leaves it to the settings.
  virtual SIZE ScreenSize() = 0;
  // Shows a box modal on the calling thread and returns the button chosen.
  virtual int RunMessageBox(const MessageBoxRequest& request, ModalLoop& loop) = 0;
  virtual void Beep(UINT type) = 0;
  // A top-level window's composed picture changed (painted, moved, shown or hidden).
  virtual void WindowChanged(HWND topLevel) = 0;
};

Backend& CurrentBackend();

}  // namespace w32::user

#endif
