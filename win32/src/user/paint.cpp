// Painting: update rectangles, WM_PAINT through BeginPaint/EndPaint, window DCs over the
// backing surfaces, and the composed picture of a window with its children and frame.
#include <algorithm>
#include <cstring>

#include "gdi/cp1252.h"
#include "gdi/surface_dc.h"
#include "user/backend.h"
#include "user/internal.h"

namespace w32::user {

namespace {

// Each DC handed out keeps a reference to the surface it draws on.
std::map<HDC, cairo_surface_t*>& OpenDCs() {
  // Allocated once and never destroyed, so the map stays usable while other static objects are
  // being torn down. Access it with the lock held.
  static auto* dcs = new std::map<HDC, cairo_surface_t*>;
  return *dcs;
}

// One shared surface stands for the screen: it is made on first use, and each DC from
// GetDC(nullptr) draws on it.
cairo_surface_t* ScreenSurfaceLocked() {
  static cairo_surface_t* screen = nullptr;
  if (!screen) {
    screen =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, ScreenWidthLocked(), ScreenHeightLocked());
  }
  return screen;
}

// Takes over the caller's reference to surface: it is dropped at once if no DC can be made, and
// otherwise kept in the map until CloseDC. Call it without the lock, which it takes itself.
HDC OpenDC(cairo_surface_t* surface, const RECT& clip) {
  HDC dc = gdi::CreateSurfaceDC(surface, 0, 0, clip);
  if (!dc) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  Lock lock = Guard();
  OpenDCs()[dc] = surface;
  return dc;
}

// The entry leaves the map under the lock, so closing the same DC twice, or one not opened here,
// returns false and releases nothing. The DC goes before the surface it draws on.
bool CloseDC(HDC dc) {
  cairo_surface_t* surface;
  {
    Lock lock = Guard();
    auto it = OpenDCs().find(dc);
    if (it == OpenDCs().end()) {
      return false;
    }
    surface = it->second;
    OpenDCs().erase(it);
  }
  gdi::DestroySurfaceDC(dc);
  cairo_surface_destroy(surface);
  return true;
}

// Reports the change for the top-level window, because that is the unit in which pictures are
// composed. The lock is released before the back end is called.
void Changed(HWND hwnd) {
  HWND top;
  {
    Lock lock = Guard();
    top = RootOfLocked(hwnd);
  }
  if (top) {
    CurrentBackend().WindowChanged(top);
  }
}

// Shrinks r in place and tells whether anything is left. Edges are half open, so rectangles that
// merely touch do not intersect. On false, r still holds the shrunken values and should not be
// used.
bool Intersect(RECT& r, const RECT& with) {
  r.left = std::max(r.left, with.left);
  r.top = std::max(r.top, with.top);
  r.right = std::min(r.right, with.right);
  r.bottom = std::min(r.bottom, with.bottom);
  return r.left < r.right && r.top < r.bottom;
}

// Lists parents before their children, so a child paints after what lies beneath it. An invisible
// window ends the descent for its whole subtree. Handles are collected rather than pointers, since
// painting one window may destroy another.
void CollectPaintsLocked(const Window& w, std::vector<HWND>& out) {
  if (!IsVisibleLocked(w)) {
    return;
  }
  if (NeedsPaintLocked(w)) {
    out.push_back(w.handle);
  }
  for (HWND c : w.children) {
    if (Window* child = Find(c)) {
      CollectPaintsLocked(*child, out);
    }
  }
}

// Takes 0xRRGGBB, with red in the high byte, unlike a GDI COLORREF, which keeps red in the low
// one. 0x0A246A is red 10, green 36, blue 106.
void SetRgb(cairo_t* cr, DWORD rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

void FillBox(cairo_t* cr, double x, double y, double w, double h, DWORD rgb) {
  if (w <= 0 || h <= 0) {
    return;
  }
  SetRgb(cr, rgb);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// A standard bar: trough and thumb; the arrows are plain squares.
void DrawBar(cairo_t* cr, const ScrollBar& b, bool vertical, double x, double y, double length,
             double thick) {
  double w = vertical ? thick : length;
  double h = vertical ? length : thick;
  FillBox(cr, x, y, w, h, 0xF0F0F0);
  // On a very short bar the two arrow squares share the length equally, which leaves no track and
  // therefore no thumb.
  double arrows = std::min(thick, length / 2);
  double track = length - 2 * arrows;
  double span = static_cast<double>(b.max) - b.min + 1;
  if (track <= 0 || span <= 0 || b.max <= b.min) {
    return;
  }
  // The thumb is to the track what the page is to the span, but at least 8 pixels where the track
  // allows it. With length 200, thick 16, range 0 to 99 and page 10, the track is 168 and the
  // thumb 16.8. Position 90 puts it at 151.2, exactly at the end, because the last reachable
  // position is span minus page.
  double page = b.page ? b.page : 1;
  double thumb = std::max(std::min(track, track * page / span), std::min(8.0, track));
  double range = span - std::max(page, 1.0);
  double at = range > 0 ? (track - thumb) * (b.pos - b.min) / range : 0;
  if (vertical) {
    FillBox(cr, x + 1, y + arrows + at, w - 2, thumb, 0xC0C0C0);
  } else {
    FillBox(cr, x + arrows + at, y + 1, thumb, h - 2, 0xC0C0C0);
  }
}

// Draws from the back forward: frame background, outline, caption, menu bar, then scroll bars. ox
// and oy are the window's outer corner in the target. The client area is filled too, and
// ComposeLocked paints over it.
void DrawNonClientLocked(cairo_t* cr, const Window& w, double ox, double oy) {
  RECT in = Insets(w);
  double width = w.rect.right - w.rect.left;
  double height = w.rect.bottom - w.rect.top;
  if (in.left || in.top || in.right || in.bottom) {
    FillBox(cr, ox, oy, width, height, 0xD4D0C8);
  }
  if (w.style & (WS_BORDER | WS_THICKFRAME | WS_DLGFRAME)) {
    SetRgb(cr, 0x404040);
    cairo_set_line_width(cr, 1);
    // The half-pixel offset centres the one-pixel line on a pixel row, where cairo would otherwise
    // smear it across two.
    cairo_rectangle(cr, ox + 0.5, oy + 0.5, width - 1, height - 1);
    cairo_stroke(cr);
  }
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask must match. A
  // plain border would pass a simple nonzero test.
  if ((w.style & WS_CAPTION) == WS_CAPTION) {
    // The left inset includes the sunken client edge if there is one. Taking that off leaves the
    // outer frame, where the caption begins.
    int frame = in.left - ((w.exStyle & WS_EX_CLIENTEDGE) ? MetricLocked(SM_CXEDGE) : 0);
    int caption = MetricLocked((w.exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    FillBox(cr, ox + frame, oy + frame, width - 2 * frame, caption - 1, 0x0A246A);
    std::string title;
    // Window text is kept in code page 1252, while cairo takes UTF-8.
    gdi::AppendCp1252AsUtf8(w.text.data(), w.text.size(), title);
    SetRgb(cr, 0xFFFFFF);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, caption * 0.6);
    cairo_move_to(cr, ox + frame + 4, oy + frame + caption * 0.7);
    cairo_show_text(cr, title.c_str());
  }
  DrawMenuBarLocked(cr, w, ox, oy);
  SIZE client = ClientSize(w);
  double cx = ox + in.left;
  double cy = oy + in.top;
  if (w.style & WS_VSCROLL) {
    DrawBar(cr, w.bars[SB_VERT], true, cx + client.cx, cy, client.cy, MetricLocked(SM_CXVSCROLL));
  }
  if (w.style & WS_HSCROLL) {
    DrawBar(cr, w.bars[SB_HORZ], false, cx, cy + client.cy, client.cx, MetricLocked(SM_CYHSCROLL));
  }
}

// Paints a window and, recursively, its children into cr with its outer corner at (ox, oy). Child
// rectangles are relative to the parent's client area, so that corner is added at each level.
void ComposeLocked(cairo_t* cr, const Window& w, double ox, double oy) {
  cairo_save(cr);
  cairo_rectangle(cr, ox, oy, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
  cairo_clip(cr);
  DrawNonClientLocked(cr, w, ox, oy);
  RECT in = Insets(w);
  SIZE client = ClientSize(w);
  double cx = ox + in.left;
  double cy = oy + in.top;
  // This second clip narrows the first to the client area, so neither the surface nor a child can
  // draw over the frame.
  cairo_rectangle(cr, cx, cy, client.cx, client.cy);
  cairo_clip(cr);
  if (w.surface) {
    cairo_surface_flush(w.surface);
    cairo_set_source_surface(cr, w.surface, cx, cy);
    cairo_paint(cr);
  }
  // The caret goes into the composed picture and not into the window's surface, so moving it needs
  // no repaint by the program.
  DrawCaretLocked(cr, w, cx, cy);
  // Later siblings lie above earlier ones, children above their parent.
  for (HWND h : w.children) {
    Window* child = Find(h);
    if (child && (child->style & WS_VISIBLE) && !(child->style & WS_MINIMIZE)) {
      ComposeLocked(cr, *child, cx + child->rect.left, cy + child->rect.top);
    }
  }
  cairo_restore(cr);
  // Drawn after the restore, so an open menu may reach beyond this window's own clip, and after
  // the children, so it covers them.
  DrawMenuDropLocked(cr, w, ox, oy);
}

}  // namespace

// Returns a new surface that the caller must destroy, or null for an unknown window. It holds the
// frame as well as the client area, and insets tells where the client area lies inside it.
cairo_surface_t* ComposeWindow(HWND hwnd, RECT* insets) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  if (!w) {
    return nullptr;
  }
  // An empty window still yields a picture of at least one pixel each way.
  int width = std::max<int>(w->rect.right - w->rect.left, 1);
  int height = std::max<int>(w->rect.bottom - w->rect.top, 1);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(out);
  ComposeLocked(cr, *w, 0, 0);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  if (insets) {
    *insets = Insets(*w);
  }
  return out;
}

// Adds a rectangle in client coordinates to the pending update, where null means the whole client
// area. What falls outside is cut off, and an empty remainder changes nothing, not even the erase
// flag.
void InvalidateLocked(Window& w, const RECT* rect, bool erase, bool children) {
  SIZE client = ClientSize(w);
  RECT all{0, 0, client.cx, client.cy};
  RECT r = rect ? *rect : all;
  if (!Intersect(r, all)) {
    return;
  }
  if (w.hasUpdate) {
    // Only one bounding rectangle is kept, not a region. Joining (0,0,10,10) with (50,50,60,60)
    // gives (0,0,60,60), so painting may cover more than was invalidated.
    w.update.left = std::min(w.update.left, r.left);
    w.update.top = std::min(w.update.top, r.top);
    w.update.right = std::max(w.update.right, r.right);
    w.update.bottom = std::max(w.update.bottom, r.bottom);
  } else {
    w.update = r;
    w.hasUpdate = true;
  }
  // An erase request stays until the update is validated: a later call without erase does not
  // cancel it.
  w.erase = w.erase || erase;
  if (w.queue) {
    w.queue->newBits |= QS_PAINT;
    Wake(*w.queue);
  }
  if (!children || (w.style & WS_CLIPCHILDREN)) {
    return;
  }
  // Without WS_CLIPCHILDREN the children under the rectangle are painted again too.
  for (HWND h : w.children) {
    Window* child = Find(h);
    if (!child || !(child->style & WS_VISIBLE)) {
      continue;
    }
    // Moves the rectangle into the child's client coordinates by taking off its position and its
    // frame. A left edge of 30 over a child at 20 with an inset of 2 becomes 8. The recursive call
    // cuts off the rest, so an untouched child gets no update.
    RECT in = Insets(*child);
    RECT c = r;
    LONG dx = child->rect.left + in.left;
    LONG dy = child->rect.top + in.top;
    c.left -= dx;
    c.right -= dx;
    c.top -= dy;
    c.bottom -= dy;
    InvalidateLocked(*child, &c, erase, true);
  }
}

void InvalidateTreeLocked(Window& w) {
  // The children flag is false because the loop below visits them itself. Unlike InvalidateLocked,
  // it also reaches hidden children and those under WS_CLIPCHILDREN, and marks each one whole.
  InvalidateLocked(w, nullptr, true, false);
  for (HWND h : w.children) {
    if (Window* child = Find(h)) {
      InvalidateTreeLocked(*child);
    }
  }
}

}  // namespace w32::user

using namespace w32::user;

extern "C" {

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Lock lock = Guard();
  // A null window invalidates every window. Each is visited directly, so passing the update on to
  // children would only repeat the work.
  if (!hwnd) {
    for (auto& [h, w] : S().windows) {
      InvalidateLocked(*w, nullptr, erase != FALSE, false);
    }
    return TRUE;
  }
  Window* w = Find(hwnd);
  if (!w) {
    return FALSE;
  }
  InvalidateLocked(*w, rect, erase != FALSE, true);
  return TRUE;
}

// Regions are not kept: any region stands for the whole client area, which paints a
// superset of what was asked.
BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN, BOOL erase) {
  return InvalidateRect(hwnd, nullptr, erase);
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  if (!w) {
    return FALSE;
  }
  // The update is a single rectangle and can't have a hole, so it is cleared only when rect covers
  // all of it. A partial validation leaves it as it was, which at worst paints too much.
  bool covers = !rect || (rect->left <= w->update.left && rect->top <= w->update.top &&
                          rect->right >= w->update.right && rect->bottom >= w->update.bottom);
  if (covers) {
    w->hasUpdate = false;
    w->erase = false;
    w->update = RECT{0, 0, 0, 0};
  }
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  if (!w) {
    return FALSE;
  }
  bool any = NeedsPaintLocked(*w);
  if (rect) {
    *rect = any ? w->update : RECT{0, 0, 0, 0};
  }
  return any;
}

// Paints at once, without going through the queue, every visible window of the subtree that has an
// update.
BOOL WINAPI UpdateWindow(HWND hwnd) {
  std::vector<HWND> pending;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      return FALSE;
    }
    // From another thread the paints go to the owner as sent messages and are waited for.
    CollectPaintsLocked(*w, pending);
  }
  // Each window is checked again just before its turn, because an earlier WM_PAINT handler may
  // have destroyed, hidden or already painted it. The lock is released before Send, which runs
  // program code.
  for (HWND h : pending) {
    bool still;
    {
      Lock lock = Guard();
      Window* w = Find(h);
      still = w && NeedsPaintLocked(*w) && IsVisibleLocked(*w);
    }
    if (still) {
      Send(h, WM_PAINT, 0, 0);
    }
  }
  return TRUE;
}

// Takes the pending update, clears it and opens a DC clipped to it. Without an update the clip is
// empty. A successful call needs a matching EndPaint, which frees the DC and reports the new
// picture.
HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps) {
    return nullptr;
  }
  std::memset(ps, 0, sizeof *ps);
  RECT paint{};
  bool erase;
  cairo_surface_t* surface;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w || !w->surface) {
      return nullptr;
    }
    // Validated now: what is invalidated while painting makes one more WM_PAINT.
    if (NeedsPaintLocked(*w)) {
      paint = w->update;
    }
    erase = w->erase;
    w->hasUpdate = false;
    w->erase = false;
    w->update = RECT{0, 0, 0, 0};
    // The extra reference keeps the surface alive for the DC even if the window lets go of its
    // own. OpenDC takes it over.
    surface = cairo_surface_reference(w->surface);
  }
  HDC dc = OpenDC(surface, paint);
  if (!dc) {
    return nullptr;
  }
  ps->hdc = dc;
  ps->rcPaint = paint;
  if (erase) {
    // fErase stays TRUE when the window procedure returns 0 for WM_ERASEBKGND, telling the program
    // that the background is still its job. The message goes out without the lock, as the handler
    // will draw on the DC.
    ps->fErase = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  }
  return dc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  // CloseDC fails for a DC that was already closed, so a second EndPaint returns FALSE and reports
  // no change.
  if (!ps || !CloseDC(ps->hdc)) {
    return FALSE;
  }
  Changed(hwnd);
  return TRUE;
}

// Clips to the whole client area, not to the update, and leaves a pending update pending.
HDC WINAPI GetDC(HWND hwnd) {
  cairo_surface_t* surface;
  RECT clip{};
  {
    Lock lock = Guard();
    if (!hwnd) {
      surface = cairo_surface_reference(ScreenSurfaceLocked());
      clip = RECT{0, 0, ScreenWidthLocked(), ScreenHeightLocked()};
    } else {
      Window* w = Find(hwnd);
      if (!w || !w->surface) {
        return nullptr;
      }
      SIZE s = ClientSize(*w);
      clip = RECT{0, 0, s.cx, s.cy};
      surface = cairo_surface_reference(w->surface);
    }
  }
  return OpenDC(surface, clip);
}

int WINAPI ReleaseDC(HWND hwnd, HDC dc) {
  if (!CloseDC(dc)) {
    return 0;
  }
  // Drawing on the screen DC belongs to no window, so there is nothing to report for it.
  if (hwnd) {
    Changed(hwnd);
  }
  return 1;
}

// Moves the pixels inside the area, invalidates the strips this uncovers and, when no rectangle is
// given, moves the children along. The positions of the children are only worked out under the
// lock.
BOOL WINAPI ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
  std::vector<std::pair<HWND, RECT>> moves;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      return FALSE;
    }
    SIZE client = ClientSize(*w);
    RECT area = rect ? *rect : RECT{0, 0, client.cx, client.cy};
    RECT bounds = clip ? *clip : RECT{0, 0, client.cx, client.cy};
    if (!Intersect(area, bounds)) {
      return TRUE;
    }
    if (w->surface) {
      // Copy through a snapshot so overlapping source and target do not smear.
      cairo_surface_flush(w->surface);
      cairo_surface_t* copy = cairo_surface_create_similar_image(
          w->surface, CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(w->surface),
          cairo_image_surface_get_height(w->surface));
      cairo_t* c = cairo_create(copy);
      cairo_set_source_surface(c, w->surface, 0, 0);
      cairo_paint(c);
      cairo_destroy(c);
      cairo_t* cr = cairo_create(w->surface);
      cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
      cairo_clip(cr);
      // Placing the snapshot at (dx, dy) makes a pixel from (x, y) land on (x + dx, y + dy). The
      // clip set above drops whatever would leave the area.
      cairo_set_source_surface(cr, copy, dx, dy);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_destroy(copy);
      cairo_surface_mark_dirty(w->surface);
    }
    // The pending update moves with the content; the uncovered strips are added.
    if (w->hasUpdate) {
      w->update.left += dx;
      w->update.right += dx;
      w->update.top += dy;
      w->update.bottom += dy;
      RECT kept = w->update;
      // Cleared first so that InvalidateLocked takes the clipped rectangle as it is. Otherwise it
      // would be joined with the unclipped one still stored in the window.
      w->hasUpdate = false;
      if (Intersect(kept, area)) {
        InvalidateLocked(*w, &kept, w->erase, false);
      }
    }
    if (dx > 0) {
      // Scrolling right uncovers the left side, and scrolling left the right side. For an area
      // (0,0,100,50), dx = 10 invalidates (0,0,10,50), and dy = -5 invalidates (0,45,100,50). A
      // diagonal scroll joins both strips into their bounding rectangle.
      RECT s{area.left, area.top, area.left + dx, area.bottom};
      InvalidateLocked(*w, &s, true, false);
    } else if (dx < 0) {
      RECT s{area.right + dx, area.top, area.right, area.bottom};
      InvalidateLocked(*w, &s, true, false);
    }
    if (dy > 0) {
      RECT s{area.left, area.top, area.right, area.top + dy};
      InvalidateLocked(*w, &s, true, false);
    } else if (dy < 0) {
      RECT s{area.left, area.bottom + dy, area.right, area.bottom};
      InvalidateLocked(*w, &s, true, false);
    }
    if (!rect) {
      for (HWND h : w->children) {
        if (Window* child = Find(h)) {
          RECT r = child->rect;
          r.left += dx;
          r.right += dx;
          r.top += dy;
          r.bottom += dy;
          moves.emplace_back(h, r);
        }
      }
    }
  }
  // Children move with the content, each told by WM_MOVE.
  for (auto& [child, r] : moves) {
    // Done after the lock is released, since the children's window procedures are told of the
    // move.
    SetWindowRect(child, r, false, false);
  }
  Changed(hwnd);
  return TRUE;
}

}  // extern "C"
