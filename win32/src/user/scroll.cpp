// The standard scroll bars of a window: range, page and position with Windows' clamping;
// a bar takes room in the frame while its range is larger than its page.
#include <algorithm>
#include <cstdint>

#include "user/backend.h"
#include "user/internal.h"

using namespace w32::user;

namespace {

DWORD BarStyle(int bar) {
  return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

int MaxPosition(const ScrollBar& b) {
  return b.max - std::max<int>(static_cast<int>(b.page) - 1, 0);
}

}  // namespace

extern "C" {

int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw) {
  if (!si || (bar != SB_HORZ && bar != SB_VERT)) {
    return 0;
  }
  bool frameChanged = false;
  int pos;
  HWND top;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      return 0;
    }
    ScrollBar& b = w->bars[bar];
    b.set = true;
    if (si->fMask & SIF_PAGE) {
      // A page too large to be an int counts as none.
      int page = static_cast<int>(si->nPage);
      b.page = page < 0 ? 0 : static_cast<UINT>(page);
    }
    if (si->fMask & SIF_RANGE) {
      if (si->nMin > si->nMax ||
          static_cast<UINT>(si->nMax) - static_cast<UINT>(si->nMin) >= 0x80000000u) {
        b.min = b.max = 0;
      } else {
        b.min = si->nMin;
        b.max = si->nMax;
      }
    }
    std::int64_t span = static_cast<std::int64_t>(b.max) - b.min + 1;
    if (static_cast<std::int64_t>(b.page) > span) {
      b.page = static_cast<UINT>(span);
    }
    if (si->fMask & SIF_POS) {
      b.pos = si->nPos;
    }
    if (b.pos < b.min) {
      b.pos = b.min;
    } else if (b.pos > MaxPosition(b)) {
      b.pos = MaxPosition(b);
    }
    pos = b.pos;
    if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
      bool needed = b.min < MaxPosition(b);
      bool shown = (w->style & BarStyle(bar)) != 0;
      bool show = needed || (shown && (si->fMask & SIF_DISABLENOSCROLL));
      if (show != shown) {
        w->style ^= BarStyle(bar);
        frameChanged = true;
      }
    }
    top = RootOfLocked(hwnd);
  }
  // The client area grew or shrank: WM_SIZE, whose handler may well set the bars again.
  if (frameChanged) {
    NotifyFrameChanged(hwnd);
  }
  if ((redraw || frameChanged) && top) {
    CurrentBackend().WindowChanged(top);
  }
  return pos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si) {
  if (!si || (bar != SB_HORZ && bar != SB_VERT)) {
    return FALSE;
  }
  if (!(si->fMask & SIF_ALL)) {
    return FALSE;
  }
  Lock lock = Guard();
  Window* w = Find(hwnd);
  if (!w) {
    return FALSE;
  }
  const ScrollBar& b = w->bars[bar];
  if (!b.set && !(w->style & BarStyle(bar))) {
    return FALSE;
  }
  if (si->fMask & SIF_RANGE) {
    si->nMin = b.min;
    si->nMax = b.max;
  }
  if (si->fMask & SIF_PAGE) {
    si->nPage = b.page;
  }
  if (si->fMask & SIF_POS) {
    si->nPos = b.pos;
  }
  if (si->fMask & SIF_TRACKPOS) {
    si->nTrackPos = b.pos;  // no thumb is dragged headless
  }
  return TRUE;
}

}  // extern "C"
