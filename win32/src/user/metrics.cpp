// The virtual screen and the system metrics of the frame parts (Windows' classic sizes).
#include <cstdio>
#include <optional>
#include <string>

#include "user/backend.h"
#include "user/internal.h"
#include "w32/kernel_layer.h"

namespace w32::user {

namespace {

// Settles the screen size once, on the first request, and answers metric queries from that size
// and from fixed frame sizes. The stored width doubles as the "already read" mark, so a later
// change of the backend's size or the setting has no effect. GetSystemMetrics takes the lock; the
// Locked functions rely on their caller holding it.
void ReadScreenLocked() {
  if (S().screenWidth > 0) {
    return;
  }
  SIZE size = CurrentBackend().ScreenSize();
  int w = size.cx;
  int h = size.cy;
  // The setting matters only when the backend reports no usable size.
  if (w <= 0 || h <= 0) {
    w = 1280;
    h = 1024;
    // The SCREEN setting: <width>x<height>.
    if (std::optional<std::string> screen = w32::kernel::Setting("SCREEN")) {
      int ew = 0;
      int eh = 0;
      char extra = 0;
      // Exactly two conversions means nothing follows the height: "1024x768" gives 2 and is taken,
      // "1024x768a" gives 3 and "1024" gives 1, so both leave the default.
      if (std::sscanf(screen->c_str(), "%dx%d%c", &ew, &eh, &extra) == 2 && ew >= 320 &&
          eh >= 200 && ew <= 16384 && eh <= 16384) {
        w = ew;
        h = eh;
      }
    }
  }
  S().screenWidth = w;
  S().screenHeight = h;
}

}  // namespace

int ScreenWidthLocked() {
  ReadScreenLocked();
  return S().screenWidth;
}

int ScreenHeightLocked() {
  ReadScreenLocked();
  return S().screenHeight;
}

int MetricLocked(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return ScreenWidthLocked();
    case SM_CYSCREEN:
      return ScreenHeightLocked();
    case SM_CYFULLSCREEN:
      // The screen less a caption: 1024 - 19 = 1005.
      return ScreenHeightLocked() - MetricLocked(SM_CYCAPTION);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
      return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
      return 19;
    case SM_CYSMCAPTION:
      return 15;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXMINTRACK:
      return 136;
    case SM_CYMINTRACK:
      return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXMAXIMIZED:
      // A maximized window's frame hangs over both edges: 1280 + 2 * 4 = 1288.
      return ScreenWidthLocked() + 2 * MetricLocked(SM_CXFRAME);
    case SM_CYMAXIMIZED:
      return ScreenHeightLocked() + 2 * MetricLocked(SM_CYFRAME);
    default:
      // An index not listed yields 0, with no error set.
      return 0;
  }
}

}  // namespace w32::user

extern "C" {

int WINAPI GetSystemMetrics(int index) {
  w32::user::Lock lock = w32::user::Guard();
  return w32::user::MetricLocked(index);
}

UINT WINAPI GetDoubleClickTime(void) {
  return 500;
}

}  // extern "C"
