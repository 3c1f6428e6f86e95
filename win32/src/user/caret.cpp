// Carets: one per thread, in a window of that thread, drawn inverted over its client area.
#include <windows.h>

#include "user/backend.h"
#include "user/internal.h"

namespace w32::user {

namespace {

// The calling thread's caret when it lies in `hwnd` (any window for null).
Caret* OwnCaretLocked(HWND hwnd) {
  Caret& caret = CurrentQueueLocked()->caret;
  if (!caret.hwnd || (hwnd && hwnd != caret.hwnd)) {
    return nullptr;
  }
  return &caret;
}

// The caret's window is to be shown again; a display redraws it, and the blink starts over
// in the on phase so that a moving caret is seen.
void Changed(HWND hwnd, Caret* caret) {
  HWND top = nullptr;
  {
    // The root window is looked up under the lock, but the backend is told after its release, so
    // WindowChanged does not run inside this guarded block.
    Lock lock = Guard();
    if (caret) {
      caret->blinkOn = true;
      caret->nextBlink = Clock::now() + kCaretBlink;
    }
    top = RootOfLocked(hwnd);
  }
  if (top) {
    CurrentBackend().WindowChanged(top);
  }
}

}  // namespace

void DrawCaretLocked(cairo_t* cr, const Window& w, double clientX, double clientY) {
  if (!w.queue) {
    return;
  }
  const Caret& caret = w.queue->caret;
  // The caret belongs to the queue, so each window of a thread must check that it is the one
  // holding it; a hidden caret or the off phase of the blink draws nothing.
  if (caret.hwnd != w.handle || caret.hideCount > 0 || !caret.blinkOn) {
    return;
  }
  cairo_save(cr);
  // White under the difference operator inverts what is beneath: a channel of 0.2 becomes 0.8.
  // Save and restore keep operator and source from leaking into the caller's later drawing.
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, clientX + caret.pos.x, clientY + caret.pos.y, caret.width, caret.height);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Flips the phase at most once per call and returns the root window to redraw, or null. The caller
// must set *next beforehand, as it is only ever lowered to this caret's deadline.
HWND CaretBlinkLocked(Queue& q, Clock::time_point now, Clock::time_point* next) {
  Caret& caret = q.caret;
  if (!caret.hwnd || caret.hideCount > 0) {
    return nullptr;
  }
  HWND changed = nullptr;
  if (now >= caret.nextBlink) {
    caret.blinkOn = !caret.blinkOn;
    // Counted from now, not from the missed deadline, so a late call gives one flip instead of a
    // burst catching up.
    caret.nextBlink = now + kCaretBlink;
    changed = RootOfLocked(caret.hwnd);
  }
  if (caret.nextBlink < *next) {
    *next = caret.nextBlink;
  }
  return changed;
}

}  // namespace w32::user

namespace w32::test {

CaretState Caret() {
  using namespace w32::user;
  Lock lock = Guard();
  const w32::user::Caret& c = CurrentQueueLocked()->caret;
  return CaretState{c.hwnd,   c.pos.x, c.pos.y, c.width, c.height, c.hwnd && c.hideCount == 0,
                    c.blinkOn};
}

}  // namespace w32::test

using namespace w32::user;

extern "C" {

// The bitmap is ignored: the caret is a plain rectangle, and a width or height of zero or less
// falls back to the border metric.
BOOL WINAPI CreateCaret(HWND hWnd, HBITMAP, int nWidth, int nHeight) {
  HWND old = nullptr;
  {
    Lock lock = Guard();
    Window* w = Find(hWnd);
    std::shared_ptr<Queue> q = CurrentQueueLocked();
    if (!w || w->queue != q) {
      SetLastError(w ? kErrorAccessDenied : kErrorInvalidWindowHandle);
      return FALSE;
    }
    old = q->caret.hwnd;
    // A thread has one caret, so the old one is replaced whole, its position and hide count
    // included; its former window is redrawn below.
    q->caret = w32::user::Caret{};
    q->caret.hwnd = hWnd;
    q->caret.width = nWidth > 0 ? nWidth : MetricLocked(SM_CXBORDER);
    q->caret.height = nHeight > 0 ? nHeight : MetricLocked(SM_CYBORDER);
  }
  if (old) {
    Changed(old, nullptr);
  }
  return TRUE;
}

BOOL WINAPI DestroyCaret(void) {
  HWND old = nullptr;
  {
    Lock lock = Guard();
    std::shared_ptr<Queue> q = CurrentQueueLocked();
    old = q->caret.hwnd;
    q->caret = w32::user::Caret{};
  }
  if (!old) {
    return FALSE;
  }
  Changed(old, nullptr);
  return TRUE;
}

BOOL WINAPI SetCaretPos(int X, int Y) {
  Caret* caret;
  HWND hwnd;
  {
    Lock lock = Guard();
    caret = OwnCaretLocked(nullptr);
    if (!caret) {
      return FALSE;
    }
    // An unchanged position returns early, so repeated calls neither redraw nor restart the blink.
    if (caret->pos.x == X && caret->pos.y == Y) {
      return TRUE;
    }
    caret->pos = POINT{X, Y};
    hwnd = caret->hwnd;
  }
  Changed(hwnd, caret);
  return TRUE;
}

BOOL WINAPI GetCaretPos(LPPOINT lpPoint) {
  Lock lock = Guard();
  Caret* caret = OwnCaretLocked(nullptr);
  if (!caret || !lpPoint) {
    return FALSE;
  }
  *lpPoint = caret->pos;
  return TRUE;
}

BOOL WINAPI ShowCaret(HWND hWnd) {
  Caret* caret;
  HWND hwnd;
  {
    Lock lock = Guard();
    caret = OwnCaretLocked(hWnd);
    if (!caret || caret->hideCount == 0) {
      return caret != nullptr;
    }
    // Hides nest: after two HideCaret calls the count is 2, the first ShowCaret lowers it to 1 and
    // returns, and the second reaches 0 and redraws.
    if (--caret->hideCount > 0) {
      return TRUE;
    }
    hwnd = caret->hwnd;
  }
  Changed(hwnd, caret);
  return TRUE;
}

BOOL WINAPI HideCaret(HWND hWnd) {
  HWND hwnd;
  {
    Lock lock = Guard();
    Caret* caret = OwnCaretLocked(hWnd);
    if (!caret) {
      return FALSE;
    }
    if (caret->hideCount++ > 0) {
      return TRUE;
    }
    hwnd = caret->hwnd;
  }
  Changed(hwnd, nullptr);
  return TRUE;
}

}  // extern "C"
