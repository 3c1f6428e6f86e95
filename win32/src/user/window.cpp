// Window classes, the window tree and z-order, creation and destruction, window slots and
// texts, and the geometry of non-client areas.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <type_traits>

#include "user/backend.h"
#include "user/internal.h"
#include "w32/kernel.h"

namespace w32::user {

State& S() {
  static State* state = new State;  // outlives every thread that may still post
  return *state;
}

Lock Guard() {
  return Lock(S().mutex);
}

// The caller must hold the lock for as long as it uses the pointer, since FreeTree may erase the
// window once the lock is released. A null handle is not in the map, so walks up the parents end
// at a top-level window.
Window* Find(HWND hwnd) {
  auto it = S().windows.find(hwnd);
  return it == S().windows.end() ? nullptr : it->second.get();
}

// Shares ownership, so the window outlives its removal from the map while the caller keeps the
// result.
std::shared_ptr<Window> FindShared(HWND hwnd) {
  auto it = S().windows.find(hwnd);
  return it == S().windows.end() ? nullptr : it->second;
}

// Makes lookups ignore case: "Edit" and "EDIT" give one key. Null gives the empty string. The cast
// to unsigned char matters because toupper is undefined for negative values other than EOF.
std::string UpperName(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return s;
}

// Distances from each edge of the window's rectangle to its client area. The frame styles exclude
// one another, thickest first: WS_CAPTION includes the WS_DLGFRAME bit, so a captioned window
// without WS_THICKFRAME gets the dialog frame.
RECT Insets(const Window& w) {
  RECT r{0, 0, 0, 0};
  int frame = 0;
  if (w.style & WS_THICKFRAME) {
    frame = MetricLocked(SM_CXFRAME);
  } else if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME)) {
    frame = MetricLocked(SM_CXDLGFRAME);
  } else if (w.style & WS_BORDER) {
    frame = MetricLocked(SM_CXBORDER);
  }
  if (w.exStyle & WS_EX_CLIENTEDGE) {
    frame += MetricLocked(SM_CXEDGE);
  }
  r.left = r.top = r.right = r.bottom = frame;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Both must be set, or a merely bordered
  // window would get a caption.
  if ((w.style & WS_CAPTION) == WS_CAPTION) {
    r.top += MetricLocked((w.exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  }
  r.top += MenuBarHeightLocked(w);
  if (w.style & WS_VSCROLL) {
    r.right += MetricLocked(SM_CXVSCROLL);
  }
  if (w.style & WS_HSCROLL) {
    r.bottom += MetricLocked(SM_CYHSCROLL);
  }
  return r;
}

// Takes the menu bar and scroll bars back out of Insets, leaving the frame, the client edge and
// the caption. ShowWindow needs this when the display draws the frame itself.
RECT FrameInsets(const Window& w) {
  RECT r = Insets(w);
  r.top -= MenuBarHeightLocked(w);
  if (w.style & WS_VSCROLL) {
    r.right -= MetricLocked(SM_CXVSCROLL);
  }
  if (w.style & WS_HSCROLL) {
    r.bottom -= MetricLocked(SM_CYHSCROLL);
  }
  return r;
}

// Never negative: a window 100 wide with insets of 60 on both sides has a client width of 0. A
// minimized window has no client area although its rectangle is kept.
SIZE ClientSize(const Window& w) {
  RECT in = Insets(w);
  LONG cx = (w.rect.right - w.rect.left) - in.left - in.right;
  LONG cy = (w.rect.bottom - w.rect.top) - in.top - in.bottom;
  if (w.style & WS_MINIMIZE) {
    cx = cy = 0;
  }
  return SIZE{std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

// A child's rectangle is relative to its parent's client area, so the origins of all ancestors are
// added up. A top-level window has no parent and its rectangle is already in screen coordinates.
POINT ClientOriginOnScreen(const Window& w) {
  RECT in = Insets(w);
  POINT p{w.rect.left + in.left, w.rect.top + in.top};
  if (Window* parent = Find(w.parent)) {
    POINT o = ClientOriginOnScreen(*parent);
    p.x += o.x;
    p.y += o.y;
  }
  return p;
}

// Brings the drawing surface to the client size and does nothing if it already fits. It is at
// least 1 x 1, so even an empty client area has a surface to draw on.
void UpdateSurfaceLocked(Window& w) {
  SIZE size = ClientSize(w);
  int cx = std::max<int>(size.cx, 1);
  int cy = std::max<int>(size.cy, 1);
  if (w.surface && cairo_image_surface_get_width(w.surface) == cx &&
      cairo_image_surface_get_height(w.surface) == cy) {
    return;
  }
  cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy);
  cairo_t* cr = cairo_create(fresh);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (w.surface) {
    // Keep what was drawn; the part that is new gets painted after the invalidation.
    cairo_set_source_surface(cr, w.surface, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(w.surface);  // open DCs keep their own reference
  }
  cairo_destroy(cr);
  w.surface = fresh;
}

// A window counts as visible only if it and every ancestor have WS_VISIBLE; hiding a parent leaves
// the children's own bits alone.
bool IsVisibleLocked(const Window& w) {
  for (const Window* p = &w; p; p = Find(p->parent)) {
    if (!(p->style & WS_VISIBLE)) {
      return false;
    }
  }
  return true;
}

// Finds the deepest window under a point given in hwnd's client coordinates, and rewrites the
// point into the found window's own. For example, (50, 40) over a child at (10, 10) with insets of
// 2 becomes (38, 28). Children are tried from the end of the list, since the last lies on top.
HWND ChildAtLocked(HWND hwnd, POINT* point) {
  Window* w = Find(hwnd);
  if (!w) {
    return nullptr;
  }
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window* c = Find(*it);
    if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_MINIMIZE)) {
      continue;
    }
    // Right and bottom edges are exclusive, so two children that touch never both claim a point.
    if (point->x < c->rect.left || point->x >= c->rect.right || point->y < c->rect.top ||
        point->y >= c->rect.bottom) {
      continue;
    }
    RECT in = Insets(*c);
    SIZE client = ClientSize(*c);
    POINT inner{point->x - c->rect.left - in.left, point->y - c->rect.top - in.top};
    if (inner.x < 0 || inner.y < 0 || inner.x >= client.cx || inner.y >= client.cy) {
      return nullptr;  // the child's frame or bars, which take no clicks here
    }
    *point = inner;
    return ChildAtLocked(c->handle, point);
  }
  return hwnd;
}

HWND RootOfLocked(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && w->parent) {
    w = Find(w->parent);
  }
  return w ? w->handle : nullptr;
}

namespace {

// Returns the live list, ordered from bottom to top, so changes through the reference change the
// z-order. The caller must hold the lock.
std::vector<HWND>& SiblingsOf(const Window& w) {
  if (Window* parent = Find(w.parent)) {
    return parent->children;
  }
  return S().topLevels;
}

void Unlink(Window& w) {
  auto& list = SiblingsOf(w);
  list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
}

void LinkOnTop(Window& w) {
  auto& list = SiblingsOf(w);
  // Topmost windows sit together at the end of the list. With A, B and a topmost T, a new ordinary
  // window N goes in before T: A, B, N, T. Without any topmost window it goes at the end.
  if (!w.parent && !(w.exStyle & WS_EX_TOPMOST)) {
    // Ordinary top-level windows stay below the topmost ones.
    auto it = std::find_if(list.begin(), list.end(), [](HWND h) {
      Window* o = Find(h);
      return o && (o->exStyle & WS_EX_TOPMOST);
    });
    list.insert(it, w.handle);
    return;
  }
  list.push_back(w.handle);
}

// Copies the parent and id out under the lock and sends after releasing it, because the parent's
// handler may call back into the window system.
void ParentNotify(HWND hwnd, UINT event) {
  HWND parent = nullptr;
  LONG_PTR id = 0;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) {
      return;
    }
    parent = w->parent;
    id = w->id;
  }
  Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(hwnd));
}

// Children in the order they were made, the order in which Windows walks them (its first
// child lies on top; here the last does, so that newer windows cover older ones).
std::vector<HWND> ChildrenFirstMadeFirst(HWND hwnd) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  if (!w) {
    return {};
  }
  // A copy, because the callers send messages whose handlers may add or destroy children during
  // the walk.
  return w->children;
}

// WM_SIZE then WM_MOVE with the window's present client size and place.
void SendSizeAndMove(HWND hwnd) {
  SIZE client{};
  POINT origin{};
  WPARAM kind;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      return;
    }
    client = ClientSize(*w);
    RECT in = Insets(*w);
    // Relative to the parent's client area, or to the screen for a top-level window, as WM_MOVE
    // reports it.
    origin = POINT{w->rect.left + in.left, w->rect.top + in.top};
    kind = SizeKind(*w);
  }
  Send(hwnd, WM_SIZE, kind, MAKELPARAM(client.cx, client.cy));
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

// A window whose WM_DESTROY handler destroys it (or a child) again gets no second round.
void MarkDestroyingLocked(Window& w) {
  // The whole subtree is marked before the first message goes out; DestroyWindow returns FALSE for
  // a marked window.
  w.destroying = true;
  for (HWND h : w.children) {
    if (Window* child = Find(h)) {
      MarkDestroyingLocked(*child);
    }
  }
}

// Goes from the parent down, so each window hears WM_DESTROY while its children still exist.
// Nothing is freed until FreeTree runs.
void SendDestroy(HWND hwnd) {
  Send(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenFirstMadeFirst(hwnd)) {
    SendDestroy(child);
  }
}

// Goes from the children up, the reverse of SendDestroy: a window gets WM_NCDESTROY and leaves the
// map only after its children have. CreateWindowExA also calls it directly for a window that
// refused creation.
void FreeTree(HWND hwnd) {
  for (HWND child : ChildrenFirstMadeFirst(hwnd)) {
    FreeTree(child);
  }
  Send(hwnd, WM_NCDESTROY, 0, 0);
  // The display is told of top-level windows only; a child's disappearance is reported by
  // DestroyWindow as a change of its root.
  if (!GetParent(hwnd)) {
    CurrentBackend().WindowDestroyed(hwnd);
  }
  Lock lock = Guard();
  std::shared_ptr<Window> w = FindShared(hwnd);
  if (!w) {
    return;
  }
  // Must come before the erase, while the window can still find its parent's list. The parent is
  // still there because children are freed first.
  Unlink(*w);
  PurgeWindowLocked(hwnd);
  if (w->queue) {
    // The queue must not keep a handle to a window that is about to vanish.
    if (w->queue->focus == hwnd) {
      w->queue->focus = nullptr;
    }
    if (w->queue->active == hwnd) {
      w->queue->active = nullptr;
    }
  }
  if (w->surface) {
    cairo_surface_destroy(w->surface);
  }
  w->surface = nullptr;
  ForgetMenusLocked(*w);
  S().windows.erase(hwnd);
}

// Reads a window slot and, with `value`, replaces it; the old value either way.
template <typename T>
LONG_PTR Exchange(T& field, const LONG_PTR* value) {
  // Pointer fields need reinterpret_cast and integers static_cast, hence the choice at compile
  // time. An integer field narrower than LONG_PTR takes just the low bits of the new value.
  LONG_PTR old;
  if constexpr (std::is_pointer_v<T>) {
    old = reinterpret_cast<LONG_PTR>(field);
    if (value) {
      field = reinterpret_cast<T>(*value);
    }
  } else {
    old = static_cast<LONG_PTR>(field);
    if (value) {
      field = static_cast<T>(*value);
    }
  }
  return old;
}

// Serves both reading and writing: a null value only reads. An index not listed gives 0 and
// changes nothing.
LONG_PTR WindowSlot(Window& w, int index, const LONG_PTR* value) {
  switch (index) {
    case GWLP_WNDPROC:
      return Exchange(w.proc, value);
    case GWLP_HINSTANCE:
      return Exchange(w.instance, value);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w.parent);  // not changed here
    case GWLP_ID:
      return Exchange(w.id, value);
    case GWL_STYLE: {
      // Visibility, the child bit and the min/max state change only through their own calls.
      const DWORD kept = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_CHILD;
      LONG old = static_cast<LONG>(w.style);
      if (value) {
        // Writing 0 to a visible child therefore leaves WS_VISIBLE and WS_CHILD set and clears the
        // other bits outside the kept set.
        w.style = (w.style & kept) | (static_cast<DWORD>(*value) & ~kept);
      }
      return old;
    }
    case GWL_EXSTYLE:
      return static_cast<LONG>(Exchange(w.exStyle, value));
    case GWLP_USERDATA:
      return Exchange(w.userData, value);
    default:
      return 0;
  }
}

// Works like WindowSlot, but on the class. A new window procedure here reaches windows created
// later; existing ones keep the copy made at their creation.
LONG_PTR ClassSlot(WindowClass& c, int index, const LONG_PTR* value) {
  switch (index) {
    case GCLP_HBRBACKGROUND:
      return Exchange(c.brush, value);
    case GCLP_HCURSOR:
      return Exchange(c.cursor, value);
    case GCLP_HICON:
      return Exchange(c.icon, value);
    case GCLP_WNDPROC:
      return Exchange(c.proc, value);
    case GCL_STYLE:
      return Exchange(c.style, value);
    default:
      return 0;
  }
}

}  // namespace

// Minimized is tested first and wins if both bits are set.
WPARAM SizeKind(const Window& w) {
  if (w.style & WS_MINIMIZE) {
    return SIZE_MINIMIZED;
  }
  if (w.style & WS_MAXIMIZE) {
    return SIZE_MAXIMIZED;
  }
  return SIZE_RESTORED;
}

// Compares the client area before and after, and sends WM_MOVE and WM_SIZE only for what changed.
// With kindChanged the caller has already altered the min/max bits, so the "before" size reflects
// the new state: minimizing gives 0 x 0 on both sides, and only the flag makes WM_SIZE go out.
void SetWindowRect(HWND hwnd, const RECT& rect, bool repaint, bool kindChanged) {
  WPARAM sizeKind = SIZE_RESTORED;
  bool moved = false;
  bool sized = false;
  POINT origin{};
  SIZE client{};
  HWND top = nullptr;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      return;
    }
    SIZE before = ClientSize(*w);
    RECT beforeInsets = Insets(*w);
    POINT beforeOrigin{w->rect.left + beforeInsets.left, w->rect.top + beforeInsets.top};
    w->rect = rect;
    client = ClientSize(*w);
    RECT in = Insets(*w);
    origin = POINT{rect.left + in.left, rect.top + in.top};
    moved = origin.x != beforeOrigin.x || origin.y != beforeOrigin.y;
    sized = client.cx != before.cx || client.cy != before.cy;
    if (sized) {
      UpdateSurfaceLocked(*w);
      // A pending update region must not reach past a client area that has shrunk, even when no
      // repaint was asked for.
      if (w->hasUpdate) {
        w->update.right = std::min<LONG>(w->update.right, client.cx);
        w->update.bottom = std::min<LONG>(w->update.bottom, client.cy);
      }
      if (repaint) {
        InvalidateLocked(*w, nullptr, true, true);
      }
    }
    top = RootOfLocked(hwnd);
    sizeKind = SizeKind(*w);
  }
  // Messages go out after the lock is released. The values were taken under it, so the handlers
  // see one consistent result even if one of them moves the window again.
  if (moved) {
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
  if (sized || kindChanged) {
    Send(hwnd, WM_SIZE, sizeKind, MAKELPARAM(client.cx, client.cy));
  }
  if ((moved || sized || kindChanged) && top) {
    CurrentBackend().WindowChanged(top);
  }
}

// For callers that have already changed a style bit which alters the insets, such as
// SetScrollInfo. The outer rectangle stays, so there is no old size to compare and WM_SIZE is
// always sent.
void NotifyFrameChanged(HWND hwnd) {
  WPARAM kind;
  SIZE client;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      return;
    }
    kind = SizeKind(*w);
    client = ClientSize(*w);
    UpdateSurfaceLocked(*w);
    InvalidateLocked(*w, nullptr, true, false);
  }
  Send(hwnd, WM_SIZE, kind, MAKELPARAM(client.cx, client.cy));
}

// Takes over a state the display has already applied. minMax must hold no bits but WS_MINIMIZE and
// WS_MAXIMIZE, or be 0 for a normal window, since it is merged straight into the style.
void DisplayChanged(HWND hwnd, DWORD minMax, const RECT& rect) {
  RECT target = rect;
  bool kindChanged;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      return;
    }
    DWORD before = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    kindChanged = before != minMax;
    // Only a normal window's place is worth restoring. Going from maximized to minimized keeps the
    // rectangle saved earlier.
    if (kindChanged && !before) {
      w->restoreRect = w->rect;
    }
    w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | minMax;
    if (minMax & WS_MINIMIZE) {
      target = w->rect;  // an icon keeps the place it had
    }
  }
  SetWindowRect(hwnd, target, true, kindChanged);
}

// Destroys the calling thread's top-level windows and clears its queue, then resets the shared
// classes, clock and screen size. Windows of other threads stay, as DestroyWindow refuses them.
void ResetLayer() {
  std::vector<HWND> tops;
  {
    Lock lock = Guard();
    std::shared_ptr<Queue> q = CurrentQueueLocked();
    for (HWND h : S().topLevels) {
      Window* w = Find(h);
      if (w && w->queue == q) {
        tops.push_back(h);
      }
    }
  }
  // The handles were collected first, because destroying changes the list and runs handlers
  // outside the lock. If a handler has already destroyed one of them, the call simply fails.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    DestroyWindow(*it);
  }
  Lock lock = Guard();
  std::shared_ptr<Queue> q = CurrentQueueLocked();
  // Cleared after the windows are gone, so that messages their handlers posted are dropped as
  // well.
  q->posted.clear();
  q->input.clear();
  q->timers.clear();
  q->quit = false;
  q->newBits = 0;
  q->focus = q->active = nullptr;
  std::memset(q->keys, 0, sizeof q->keys);
  q->caret = Caret{};
  S().classes.clear();
  S().virtualClock = false;
  // The handle counter is not reset, so a stale handle from before does not come to name a new
  // window.
  S().screenWidth = S().screenHeight = 0;
}

}  // namespace w32::user

using namespace w32::user;

extern "C" {

// Refuses a wrong structure size, a missing name or procedure, and a name already registered in
// any letter case. The instance plays no part in the comparison.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName || !wc->lpfnWndProc) {
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = wc->lpszClassName;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->iconSmall = wc->hIconSm;
  cls->cursor = wc->hCursor;
  cls->brush = wc->hbrBackground;
  Lock lock = Guard();
  std::string key = UpperName(wc->lpszClassName);
  if (S().classes.count(key)) {
    return 0;
  }
  S().classes[key] = cls;
  // Not 0, which means failure: with one class in the map the result is 0xC001.
  return static_cast<ATOM>(0xC000 + S().classes.size());
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
  Lock lock = Guard();
  std::string key = UpperName(name);
  auto it = S().classes.find(key);
  if (it == S().classes.end()) {
    return FALSE;
  }
  for (auto& [h, w] : S().windows) {
    if (w->cls == it->second) {
      return FALSE;  // still in use
    }
  }
  S().classes.erase(it);
  return TRUE;
}

// Links the window into the tree, still hidden, before its first message, so that handlers can
// already use the handle. Each message may destroy the window or refuse it, hence the repeated
// checks; showing comes last.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  RegisterBuiltinClass(className);
  HWND hwnd;
  {
    Lock lock = Guard();
    auto it = S().classes.find(UpperName(className));
    if (it == S().classes.end()) {
      return nullptr;
    }
    Window* parentWindow = Find(parent);
    // A child needs a living parent; for other windows an unknown parent just means no owner.
    if ((style & WS_CHILD) && !parentWindow) {
      return nullptr;
    }
    HWND owner = nullptr;
    if (!(style & WS_CHILD)) {
      owner = RootOfLocked(parent);  // only a display uses it (a dialog above its owner)
      parent = nullptr;
    }
    auto w = std::make_shared<Window>();
    hwnd = reinterpret_cast<HWND>(S().nextHandle);
    S().nextHandle += 4;
    w->handle = hwnd;
    w->cls = it->second;
    w->proc = it->second->proc;
    // Hidden at first: the ShowWindow call at the end must see a change from hidden to visible to
    // send WM_SHOWWINDOW and activate.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->parent = parent;
    w->owner = owner;
    w->instance = instance;
    // For a child the menu argument is its numeric id, not a menu.
    w->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
    w->menu = (style & WS_CHILD) ? nullptr : menu;
    w->queue = CurrentQueueLocked();
    if (!(style & WS_CHILD)) {
      if ((style & WS_CAPTION) == WS_CAPTION) {
        w->style |= WS_CLIPSIBLINGS;
      }
      // As on Windows, an overlapped window hears of its size when it is first shown.
      w->needSize = !(style & WS_POPUP);
      int sw = ScreenWidthLocked();
      int sh = ScreenHeightLocked();
      // A default x discards y too, and a default width discards the height. On a 1024 x 768
      // screen the default size is 768 x 576.
      if (x == CW_USEDEFAULT) {
        x = y = 0;
      }
      if (width == CW_USEDEFAULT) {
        width = sw * 3 / 4;
        height = sh * 3 / 4;
      }
    } else {
      if (x == CW_USEDEFAULT) {
        x = y = 0;
      }
      if (width == CW_USEDEFAULT) {
        width = height = 0;
      }
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    w->rect = RECT{x, y, x + width, y + height};
    w->restoreRect = w->rect;
    S().windows[hwnd] = w;
    LinkOnTop(*w);
    UpdateSurfaceLocked(*w);
  }
  // Filled in the structure's own order, height before width and y before x. Sizes and places are
  // the resolved ones, while the style is the caller's, WS_VISIBLE included. It lives on the stack
  // and is valid only during the two messages.
  CREATESTRUCTA cs{
      param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
      windowName, className, exStyle};
  LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
  if (!Send(hwnd, WM_NCCREATE, 0, csParam)) {
    FreeTree(hwnd);
    return nullptr;
  }
  if (Send(hwnd, WM_CREATE, 0, csParam) == -1) {
    FreeTree(hwnd);  // refused: only WM_NCDESTROY follows
    return nullptr;
  }
  bool needSize;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    // The WM_CREATE handler may have destroyed the window and still returned success.
    if (!w) {
      return nullptr;
    }
    needSize = w->needSize;
  }
  // Otherwise the announcement waits for ShowWindow, which clears needSize on the first show.
  if (!needSize) {
    SendSizeAndMove(hwnd);
  }
  ParentNotify(hwnd, WM_CREATE);
  if (!IsWindow(hwnd)) {
    return nullptr;
  }
  if (style & WS_VISIBLE) {
    ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  }
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// The order matters: mark the tree, tell the parent, hide, move the focus away, send WM_DESTROY
// downwards, then free upwards. Handlers of WM_DESTROY can thus still use the handle and its
// children.
BOOL WINAPI DestroyWindow(HWND hwnd) {
  bool child;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      SetLastError(kErrorInvalidWindowHandle);
      return FALSE;
    }
    if (w->destroying) {
      return FALSE;
    }
    if (w->queue != CurrentQueueLocked()) {
      SetLastError(kErrorAccessDenied);  // only the owning thread may
      return FALSE;
    }
    MarkDestroyingLocked(*w);
    child = (w->style & WS_CHILD) != 0;
  }
  ParentNotify(hwnd, WM_DESTROY);
  // A child is hidden through ShowWindow so that the parent repaints what it covered. A top-level
  // window just loses the bit and gets no WM_SHOWWINDOW.
  if (child) {
    ShowWindow(hwnd, SW_HIDE);
  } else {
    Lock lock = Guard();
    if (Window* w = Find(hwnd)) {
      w->style &= ~WS_VISIBLE;
    }
  }
  FocusLeavesTree(hwnd);
  SendDestroy(hwnd);
  HWND top;
  {
    Lock lock = Guard();
    // Looked up before FreeTree, after which the handle no longer leads to its root.
    top = child ? RootOfLocked(hwnd) : nullptr;
  }
  FreeTree(hwnd);
  if (top) {
    CurrentBackend().WindowChanged(top);
  }
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
  Lock lock = Guard();
  return Find(hwnd) != nullptr;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  return w && IsVisibleLocked(*w);
}

// Looks at the window's own bit only; a disabled parent does not count, unlike a hidden one in
// IsWindowVisible.
BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled;
  bool sameThread;
  bool hadFocus;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      return FALSE;
    }
    wasDisabled = (w->style & WS_DISABLED) != 0;
    // True when nothing would change: enabling a window that is not disabled compares false with
    // false. No message is sent then.
    if (wasDisabled == !enable) {
      return wasDisabled;
    }
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
    sameThread = w->queue == CurrentQueueLocked();
    hadFocus = w->queue->focus == hwnd;
  }
  // From another thread only the state changes: that thread may be busy and must not be
  // waited for.
  if (sameThread) {
    if (!enable && hadFocus) {
      SetFocus(nullptr);  // a disabled window cannot keep the focus
    }
    Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled;
}

BOOL WINAPI IsIconic(HWND hwnd) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL WINAPI IsZoomed(HWND hwnd) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

// Climbs from hwnd, so it finds descendants at any depth. A window is not its own child, and the
// climb ends at the first window without WS_CHILD.
BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  Lock lock = Guard();
  for (Window* w = Find(hwnd); w && (w->style & WS_CHILD); w = Find(w->parent)) {
    if (w->parent == parent) {
      return TRUE;
    }
  }
  return FALSE;
}

// Works in steps: choose the new state and rectangle under the lock, change visibility, activate,
// then apply the rectangle. The lock is released between steps for the handlers, so the window is
// looked up again each time. Returns whether it was visible before.
BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
  bool wasVisible;
  bool topLevel;
  bool show = cmd != SW_HIDE;
  RECT target{};
  bool place = false;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    if (!w) {
      return FALSE;
    }
    wasVisible = (w->style & WS_VISIBLE) != 0;
    topLevel = !(w->style & WS_CHILD);
    // restoreRect is saved only from the normal state, so minimizing a maximized window does not
    // overwrite it with the maximized rectangle.
    bool wasPlaced = !(w->style & (WS_MAXIMIZE | WS_MINIMIZE));
    switch (cmd) {
      case SW_SHOWMAXIMIZED: {
        if (w->style & WS_MAXIMIZE) {
          break;
        }
        if (wasPlaced) {
          w->restoreRect = w->rect;
        }
        w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        RECT in = Insets(*w);
        int cw, ch;
        // A child maximizes to its parent's client area, any other window to the screen.
        if (Window* parent = Find(w->parent)) {
          SIZE pc = ClientSize(*parent);
          cw = pc.cx;
          ch = pc.cy;
        } else {
          cw = ScreenWidthLocked();
          ch = ScreenHeightLocked();
        }
        if (!w->parent && CurrentBackend().FramesTopLevels()) {
          // The display draws the caption: client area and bars fill the screen.
          RECT f = FrameInsets(*w);
          // With a frame of 4, a caption of 20 and a 1024 x 768 screen this gives (-4, -24, 1028,
          // 772), so the inside starts at (0, 0).
          target = RECT{-f.left, -f.top, cw + f.right, ch + f.bottom};
        } else {
          // The frame lies just off the screen, as on Windows; the caption stays on it.
          target = RECT{-in.left, -in.left, cw + in.left, ch + in.left};
        }
        place = true;
        break;
      }
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
        if (w->style & WS_MINIMIZE) {
          break;
        }
        if (wasPlaced) {
          w->restoreRect = w->rect;
        }
        w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
        // The rectangle stays, but place is still set so that SetWindowRect sends WM_SIZE with
        // SIZE_MINIMIZED.
        target = w->rect;
        place = true;
        break;
      case SW_RESTORE:
      case SW_SHOWNORMAL:
        if (!wasPlaced) {
          w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
          target = w->restoreRect;
          place = true;
        }
        break;
      default:
        break;
    }
  }
  if (show != wasVisible) {
    Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!show) {
      FocusLeavesTree(hwnd);
    }
    Lock lock = Guard();
    // The WM_SHOWWINDOW handler may have destroyed the window.
    if (Window* w = Find(hwnd)) {
      if (show) {
        w->style |= WS_VISIBLE;
        InvalidateTreeLocked(*w);
      } else {
        w->style &= ~WS_VISIBLE;
        // What the child covered shows again and is painted again.
        if (Window* parent = Find(w->parent)) {
          InvalidateLocked(*parent, &w->rect, true, true);
        }
      }
    }
  }
  // Activation comes before the new place is announced, as SetWindowPos does it.
  if (show && topLevel && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
      cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE && cmd != SW_SHOWMINIMIZED) {
    ActivateWindow(hwnd);
  }
  bool needSize = false;
  {
    Lock lock = Guard();
    Window* w = Find(hwnd);
    // Cleared on the first show whichever way the size is announced. If a new place is due,
    // SetWindowRect sends WM_SIZE itself, and a second one here would repeat it.
    if (w && show && w->needSize) {
      w->needSize = false;
      needSize = !place;  // a new place announces itself
    }
  }
  if (place && IsWindow(hwnd)) {
    SetWindowRect(hwnd, target, true, true);
  }
  if (needSize) {
    SendSizeAndMove(hwnd);
  }
  HWND top;
  {
    Lock lock = Guard();
    top = RootOfLocked(hwnd);
  }
  // Only a change of visibility is reported here; SetWindowRect has already reported a new place.
  if (top && show != wasVisible) {
    CurrentBackend().WindowChanged(top);
  }
  return wasVisible;
}

// The place is relative to the parent's client area for a child. Negative sizes become 0.
BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  if (!IsWindow(hwnd)) {
    return FALSE;
  }
  RECT rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  SetWindowRect(hwnd, rect, repaint != FALSE, false);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  if (!w || !rect) {
    return FALSE;
  }
  SIZE s = ClientSize(*w);
  *rect = RECT{0, 0, s.cx, s.cy};
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  if (!w || !rect) {
    return FALSE;
  }
  // Shifts a child by its parent's client origin: left 10 in a client area starting at screen x
  // 100 gives 110. A top-level window keeps a shift of 0.
  POINT o{0, 0};
  if (Window* parent = Find(w->parent)) {
    o = ClientOriginOnScreen(*parent);
  }
  *rect = RECT{w->rect.left + o.x, w->rect.top + o.y, w->rect.right + o.x, w->rect.bottom + o.y};
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT p) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  if (!w || !p) {
    return FALSE;
  }
  POINT o = ClientOriginOnScreen(*w);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT p) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  if (!w || !p) {
    return FALSE;
  }
  POINT o = ClientOriginOnScreen(*w);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

// A top-level window gives null even when it has an owner; FreeTree relies on this to recognize
// one.
HWND WINAPI GetParent(HWND hwnd) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  return w ? w->parent : nullptr;
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) {
    return FALSE;
  }
  // The window procedure handles the text, so a subclassed window can intercept it. The lock is
  // not held while it runs.
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) {
    return 0;
  }
  // Leaves a valid empty string if the window is unknown or its procedure ignores WM_GETTEXT.
  buffer[0] = '\0';
  if (!IsWindow(hwnd)) {
    return 0;
  }
  return static_cast<int>(Send(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthA(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    return 0;
  }
  return static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  return w ? WindowSlot(*w, index, nullptr) : 0;
}

// Returns the old value, so 0 can mean either failure or a slot that held 0. A null window
// procedure is refused, since the next message would call it.
LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  if (!w || (index == GWLP_WNDPROC && !value)) {
    return 0;
  }
  return WindowSlot(*w, index, &value);
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
  // Keeps the low 32 bits, so pointer slots have to be read through the Ptr form.
  return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
  if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE) {
    return 0;  // pointers need the Ptr form
  }
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

ULONG_PTR WINAPI GetClassLongPtrA(HWND hwnd, int index) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  return w ? ClassSlot(*w->cls, index, nullptr) : 0;
}

ULONG_PTR WINAPI SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Lock lock = Guard();
  Window* w = Find(hwnd);
  // The class is shared: every window of it sees the change.
  return w ? ClassSlot(*w->cls, index, &value) : 0;
}

}  // extern "C"
