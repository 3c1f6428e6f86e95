// The user's side of the X11 tests: a connection of the test's own that finds, inspects and
// captures the program's windows, xdotool for keys and the mouse, and openbox as the window
// manager.
#ifndef SERANTO_TESTS_WIN32X11_XCLIENT_H
#define SERANTO_TESTS_WIN32X11_XCLIENT_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace xclient {

using XId = ::Window;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
};

// A PNG as an Image; empty when it cannot be read.
Image ReadPng(const std::string& path);
// The part of `image` at (x, y) of the given size.
Image Crop(const Image& image, int x, int y, int width, int height);
// The number of pixels that differ (sizes differing count as all).
size_t Differences(const Image& a, const Image& b);

class Observer {
 public:
  Observer();
  ~Observer();
  bool ok() const { return d_ != nullptr; }
  Display* display() const { return d_; }

  // The client window whose _NET_WM_NAME is `utf8`, 0 when none is mapped or unmapped.
  XId FindByTitle(const std::string& utf8);
  bool Viewable(XId id);
  // The window's place on the screen: left, top, width, height.
  bool Geometry(XId id, int* x, int* y, int* width, int* height);
  Image Capture(XId id);
  std::string NetWmName(XId id);
  std::string WmName(XId id);
  std::vector<std::string> NetWmState(XId id);
  bool NormalHints(XId id, XSizeHints* hints);
  // A message to the root window as pagers and window managers' clients send it.
  void SendToRoot(XId about, const char* type, long l0, long l1 = 0, long l2 = 0);
  // A ClientMessage WM_PROTOCOLS / WM_DELETE_WINDOW as a window manager sends it.
  void SendDelete(XId id);
  bool WindowManagerRuns() { return SupportingWindow() != 0; }
  // The live window a running window manager names on the root window, else 0.
  XId SupportingWindow();
  // Whether a window manager frames windows mapped now (it has finished starting).
  bool Managed();
  // Gives unused key codes the given key symbols, so xdotool finds them on the keyboard.
  void MapSpareKeys(const std::vector<KeySym>& symbols);

 private:
  Display* d_;
};

// Runs `xdotool <args>`; true when it succeeded.
bool Xdotool(const std::string& args);
bool HaveXdotool();

// openbox on the test's display, for the cases that need a window manager.
class WindowManager {
 public:
  bool Start(Observer& observer);
  ~WindowManager();

 private:
  pid_t pid_ = 0;
};

}  // namespace xclient

#endif
