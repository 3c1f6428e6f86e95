// The X11 back end: each top-level window is an X window showing its client area and scroll
// bars (the window manager draws frame and caption), painted from the composed picture of the
// window and its children. Every thread that owns top-level windows has a connection of its
// own, used only by that thread: its message loop brings the X windows up to date, turns X
// events into messages, and blocks in one poll over the connection and the queue's wake-up.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "gdi/cp1252.h"
#include "kernel/names.h"
#include "user/backend.h"
#include "user/internal.h"

namespace w32::user {

namespace {

using XId = ::Window;  // the layer's own Window is the struct

// Errors of requests raced by the server (focus on a window just unmapped, a window already
// gone) are expected; Xlib's default handler would end the program.
int IgnoreError(Display*, XErrorEvent*) {
  // Xlib ignores the value; returning at all is what lets the program go on. Code that must know
  // whether a request worked has to look at a status the call itself returns.
  return 0;
}

// Positions in both kAtomNames and the connection's `atoms_`. A new entry must go to the same
// place in this list and in the names, before kAtomCount, or later atoms would be mixed up.
enum AtomIndex {
  kProtocols,
  kDeleteWindow,
  kNetWmName,
  kUtf8String,
  kNetWmState,
  kMaxVert,
  kMaxHorz,
  kHidden,
  kAbove,
  kWmState,
  kNetWmIcon,
  kSupportingWmCheck,
  kWindowType,
  kTypeDialog,
  kModal,
  kClipboard,
  kTargets,
  kClipProperty,
  kAtomCount
};

const char* const kAtomNames[kAtomCount] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_ABOVE",
    "WM_STATE",
    "_NET_WM_ICON",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_STATE_MODAL",
    "CLIPBOARD",
    "TARGETS",
    "SERANTO_CLIPBOARD",
};

// One top-level window on the display.
struct XWin {
  XId id = 0;
  // Null when there is no input method or it gave no context; typed characters then come from the
  // key symbol alone.
  XIC ic = nullptr;
  // Must be told of each size change of the X window. XWin has no destructor, so
  // Connection::Destroy is what frees this, the input context and the X window.
  cairo_surface_t* surface = nullptr;
  RECT inner{};          // the X window's place on the screen as last asked or reported
  bool managed = false;  // a window manager ran when the window was made
  // True from the XMapWindow request until the window is withdrawn, so also while it is minimised.
  // `viewable` follows later, when the server reports the mapping.
  bool mapRequested = false;
  bool viewable = false;
  bool hasFocus = false;
  bool xMaximized = false;  // as the display last said, or as last asked of it
  bool xIconic = false;
  // A state asked of the window manager and not yet reported: reports that contradict it
  // are older than the request.
  std::optional<bool> askedMaximized;
  std::optional<bool> askedIconic;
  std::string title;
  HWND savedFocus = nullptr;  // the focus inside the window when the display took it away
};

// The last press, for double clicks.
struct LastPress {
  unsigned button = 0;
  HWND target = nullptr;
  Time time = 0;
  int x = 0;
  int y = 0;
  bool wasDouble = false;
};

// What Sync needs of a layer window, copied in one go under the lock, so that the X requests and
// the messages to the program that follow can run without it.
struct Snapshot {
  bool exists = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};
  RECT frame{};
  std::string text;
  std::string className;
  HICON icon = nullptr;
  HWND owner = nullptr;
  bool active = false;
};

Snapshot TakeSnapshot(HWND hwnd) {
  Snapshot s;
  Lock lock = Guard();
  Window* w = Find(hwnd);
  if (!w) {
    return s;
  }
  s.exists = true;
  s.style = w->style;
  s.exStyle = w->exStyle;
  s.rect = w->rect;
  s.frame = FrameInsets(*w);
  s.text = w->text;
  s.className = w->cls->name;
  s.icon = w->cls->iconSmall ? w->cls->iconSmall : w->cls->icon;
  s.owner = w->owner;
  // Activity is kept per queue: this says that the window is the active one of its own thread.
  s.active = w->queue && w->queue->active == hwnd;
  return s;
}

// Goes from a window's rectangle to that of its X window. With insets of 4, 23, 4 and 4, the
// window 100,100 to 500,400 gives 104,123 to 496,396. X refuses a window of zero width or height,
// hence at least one pixel each way.
RECT Shrink(const RECT& r, const RECT& by) {
  RECT inner{r.left + by.left, r.top + by.top, r.right - by.right, r.bottom - by.bottom};
  inner.right = std::max(inner.right, inner.left + 1);
  inner.bottom = std::max(inner.bottom, inner.top + 1);
  return inner;
}

// The reverse of Shrink, for places the display reports. It does not restore a rectangle that
// Shrink had to widen to one pixel.
RECT Grow(const RECT& r, const RECT& by) {
  return RECT{r.left - by.left, r.top - by.top, r.right + by.right, r.bottom + by.bottom};
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Windows' virtual key of an X key: `base` is the key's unshifted symbol, `effective` the one
// the modifiers chose (the keypad's digits depend on Num Lock).
UINT VirtualKey(KeySym base, KeySym effective) {
  // Must come before the table: with Num Lock on, keypad 1 can have the base symbol XK_KP_End and
  // the effective symbol XK_KP_1, and has to give VK_NUMPAD1, not VK_END.
  if (effective >= XK_KP_0 && effective <= XK_KP_9) {
    return VK_NUMPAD0 + static_cast<UINT>(effective - XK_KP_0);
  }
  if (base >= XK_a && base <= XK_z) {
    // Letters have the code of their capital as virtual key, with or without Shift: XK_c gives 'A'
    // + 2 = 'C'.
    return 'A' + static_cast<UINT>(base - XK_a);
  }
  if (base >= XK_A && base <= XK_Z) {
    return static_cast<UINT>(base);
  }
  if (base >= XK_0 && base <= XK_9) {
    return static_cast<UINT>(base);
  }
  if (base >= XK_F1 && base <= XK_F12) {
    return VK_F1 + static_cast<UINT>(base - XK_F1);
  }
  struct Pair {
    KeySym sym;
    UINT vk;
  };
  static const Pair kKeys[] = {
      {XK_BackSpace, VK_BACK},
      {XK_Tab, VK_TAB},
      {XK_ISO_Left_Tab, VK_TAB},
      {XK_Return, VK_RETURN},
      {XK_KP_Enter, VK_RETURN},
      {XK_Escape, VK_ESCAPE},
      {XK_space, VK_SPACE},
      {XK_Prior, VK_PRIOR},
      {XK_Next, VK_NEXT},
      {XK_End, VK_END},
      {XK_Home, VK_HOME},
      {XK_Left, VK_LEFT},
      {XK_Up, VK_UP},
      {XK_Right, VK_RIGHT},
      {XK_Down, VK_DOWN},
      {XK_Insert, VK_INSERT},
      {XK_Delete, VK_DELETE},
      {XK_KP_Prior, VK_PRIOR},
      {XK_KP_Next, VK_NEXT},
      {XK_KP_End, VK_END},
      {XK_KP_Home, VK_HOME},
      {XK_KP_Left, VK_LEFT},
      {XK_KP_Up, VK_UP},
      {XK_KP_Right, VK_RIGHT},
      {XK_KP_Down, VK_DOWN},
      {XK_KP_Insert, VK_INSERT},
      {XK_KP_Delete, VK_DELETE},
      {XK_KP_Multiply, VK_MULTIPLY},
      {XK_KP_Add, VK_ADD},
      {XK_KP_Subtract, VK_SUBTRACT},
      {XK_KP_Decimal, VK_DECIMAL},
      {XK_KP_Divide, VK_DIVIDE},
      {XK_Shift_L, VK_SHIFT},
      {XK_Shift_R, VK_SHIFT},
      {XK_Control_L, VK_CONTROL},
      {XK_Control_R, VK_CONTROL},
      {XK_Alt_L, VK_MENU},
      {XK_Alt_R, VK_MENU},
      {XK_Meta_L, VK_MENU},
      {XK_Caps_Lock, VK_CAPITAL},
      {XK_plus, VK_OEM_PLUS},
      {XK_equal, VK_OEM_PLUS},
      {XK_minus, VK_OEM_MINUS},
      {XK_comma, VK_OEM_COMMA},
      {XK_period, VK_OEM_PERIOD},
  };
  // The base symbol is sought in the whole table before the effective one, so Shift does not
  // change a listed key: Shift with the comma key may make XK_less, but the base XK_comma still
  // gives VK_OEM_COMMA.
  KeySym keys[] = {base, effective};
  for (KeySym sym : keys) {
    for (const Pair& p : kKeys) {
      if (p.sym == sym) {
        return p.vk;
      }
    }
  }
  // Key then queues no key message, but the press can still type characters.
  return 0;
}

bool IsModifier(UINT vk) {
  return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_CAPITAL;
}

// The Unicode character of a key symbol without an input method, 0 for none.
char32_t SymbolChar(KeySym sym) {
  // In these ranges a key symbol has the same value as its Latin-1 character.
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) {
    return static_cast<char32_t>(sym);
  }
  // Symbols of the form 0x01xxxxxx hold the code point in the low 24 bits: 0x01000416 gives
  // 0x0416.
  if ((sym & 0xFF000000) == 0x01000000) {
    return static_cast<char32_t>(sym & 0x00FFFFFF);
  }
  if (sym == XK_EuroSign) {
    return 0x20AC;
  }
  return 0;
}

// X reports the state from just before the event: a press lacks its own button and a release still
// has it. Button corrects that for the button in question.
WPARAM MouseKeys(unsigned state) {
  WPARAM m = 0;
  if (state & ShiftMask) {
    m |= MK_SHIFT;
  }
  if (state & ControlMask) {
    m |= MK_CONTROL;
  }
  if (state & Button1Mask) {
    m |= MK_LBUTTON;
  }
  if (state & Button3Mask) {
    m |= MK_RBUTTON;
  }
  return m;
}

// One thread's link to the display and the X windows of its top-level windows. `windows_` holds
// the records and `byId_` finds the layer's window for an event; Create and Destroy change both
// together. Sync and DrainEvents can run the program's window procedures, which may destroy
// windows, so a pointer or iterator into `windows_` must be looked up again after such a call.
class Connection {
 public:
  static std::unique_ptr<Connection> Open() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
      return nullptr;
    }
    return std::unique_ptr<Connection>(new Connection(d));
  }

  ~Connection() {
    // The windows go first, while the input method and the display that their contexts and
    // surfaces depend on are still open.
    while (!windows_.empty()) {
      Destroy(windows_.begin()->first);
    }
    if (im_) {
      XCloseIM(im_);
    }
    XFreeCursor(d_, arrow_);
    XCloseDisplay(d_);
  }

  int Fd() const { return ConnectionNumber(d_); }
  Display* display() const { return d_; }

  // Brings one X window in line with the layer's window: creation at first showing, then title,
  // place, mapping, minimised and maximised state, and last the picture and the focus. Each step
  // compares the snapshot with what was last asked or reported, so that only differences are sent.
  void Sync(HWND hwnd) {
    Snapshot s = TakeSnapshot(hwnd);
    if (!s.exists) {
      return;
    }
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
      if (!(s.style & WS_VISIBLE) || creating_.count(hwnd)) {
        return;  // made when first shown, once (WM_GETMINMAXINFO may pump meanwhile)
      }
      creating_.insert(hwnd);
      Create(hwnd, s);
      creating_.erase(hwnd);
      it = windows_.find(hwnd);
      // Create leaves no entry when the program destroyed the window while answering
      // WM_GETMINMAXINFO.
      if (it == windows_.end()) {
        return;
      }
    }
    XWin& x = it->second;
    if (s.text != x.title) {
      x.title = s.text;
      SetTitle(x.id, kernel::Cp1252ToUtf8(s.text));
    }
    bool visible = (s.style & WS_VISIBLE) != 0;
    bool minimized = (s.style & WS_MINIMIZE) != 0;
    bool maximized = (s.style & WS_MAXIMIZE) != 0;
    RECT want = Shrink(s.rect, s.frame);
    // While either side has the window maximised, its place is the window manager's choice and
    // comes back through ConfigureNotify. Moving the window here would work against that.
    bool wmPlaces = x.managed && (maximized || x.xMaximized);
    if (!minimized && !wmPlaces && !SameRect(want, x.inner)) {
      XMoveResizeWindow(d_, x.id, want.left, want.top,
                        static_cast<unsigned>(want.right - want.left),
                        static_cast<unsigned>(want.bottom - want.top));
      // Cairo does not notice that an X window was resized; without this call it would go on
      // drawing within the old bounds.
      cairo_xlib_surface_set_size(x.surface, want.right - want.left, want.bottom - want.top);
      x.inner = want;
    }
    if (!visible) {
      if (x.mapRequested) {
        // Unlike a plain unmap, withdrawing also tells the window manager to let go of the window,
        // which matters if it is iconic. `viewable` is cleared now, not at the UnmapNotify, so the
        // code below neither paints nor focuses it.
        XWithdrawWindow(d_, x.id, DefaultScreen(d_));
        x.mapRequested = false;
        x.viewable = false;
      }
    } else if (!x.mapRequested) {
      // Has to come before the mapping, because that is when a window manager reads the initial
      // state.
      SetInitialState(x, s);
      XMapWindow(d_, x.id);
      x.mapRequested = true;
      x.xIconic = minimized;
      if (x.managed) {
        x.xMaximized = maximized;
        // The state went out as properties, not as a request, but is noted as asked all the same.
        // StateChanged then ignores reports from before the window manager took it up.
        x.askedMaximized = maximized;
        x.askedIconic = minimized;
      }
    } else if (minimized && !x.xIconic) {
      if (x.managed) {
        XIconifyWindow(d_, x.id, DefaultScreen(d_));
        x.askedIconic = true;
      } else {
        // With no window manager nobody would act on a request to iconify, so the window is just
        // taken off the screen.
        XUnmapWindow(d_, x.id);
      }
      x.xIconic = true;
    } else if (!minimized && x.xIconic) {
      // Mapping an iconic window is also the way to ask a window manager to restore it.
      XMapWindow(d_, x.id);
      x.xIconic = false;
      if (x.managed) {
        x.askedIconic = false;
      }
    }
    // The maximised state is not compared while the window is minimised; a difference is sent by
    // the Sync that follows the restore.
    if (x.managed && x.mapRequested && maximized != x.xMaximized && !minimized) {
      AskMaximized(x.id, maximized);
      x.xMaximized = maximized;
      x.askedMaximized = maximized;
    }
    if (x.viewable) {
      Blit(hwnd, x, nullptr);
      // The server refuses the focus to a window that is not viewable. MapNotify therefore marks
      // the window dirty, so that a later Sync comes here again.
      if (s.active && !x.hasFocus) {
        XSetInputFocus(d_, x.id, RevertToParent, CurrentTime);
      }
    }
    XFlush(d_);
  }

  // Does nothing for a window that was never shown and so has no entry. The input context and the
  // surface go before the X window they refer to.
  void Destroy(HWND hwnd) {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
      return;
    }
    XWin& x = it->second;
    if (x.ic) {
      XDestroyIC(x.ic);
    }
    cairo_surface_destroy(x.surface);
    XDestroyWindow(d_, x.id);
    XFlush(d_);
    // `x` refers into `windows_`, so its id must be used before that entry is erased.
    byId_.erase(x.id);
    windows_.erase(it);
  }

  // Handles everything the server has sent; window procedures may run meanwhile.
  void DrainEvents() {
    // Asked again after each event, so events that arrive while a handler runs are still taken in
    // this call. XPending also sends waiting requests and does not block.
    while (XPending(d_)) {
      XEvent e;
      XNextEvent(d_, &e);
      if (XFilterEvent(&e, None)) {
        continue;  // the input method took it
      }
      Handle(e);
    }
    XFlush(d_);
  }

  // Xlib may already have read events into its own queue, where a poll on the connection cannot
  // see them. Wait asks here first, so as not to sleep while they are pending.
  bool HasQueuedEvents() { return XEventsQueued(d_, QueuedAfterFlush) > 0; }

  // Takes the CLIPBOARD selection for a top-level window with `cp1252` as its text.
  void OwnClipboard(HWND top, const std::string& cp1252) {
    XWin* x = Of(top);
    if (!x) {
      return;
    }
    // The X server does not store a selection's text. The owner has to keep it and hand it out at
    // each request, which AnswerSelection does.
    clip_ = cp1252;
    XSetSelectionOwner(d_, atoms_[kClipboard], x->id, CurrentTime);
    XFlush(d_);
  }

  // The CLIPBOARD text of another program (as CP1252, '?' for what it has no byte for);
  // nothing when none holds it, it is ours, or it does not answer within a second.
  std::optional<std::string> ReadClipboard(HWND top) {
    XWin* x = Of(top);
    if (!x) {
      return std::nullopt;
    }
    XId owner = XGetSelectionOwner(d_, atoms_[kClipboard]);
    // A request to a window of this connection would wait in vain: the loop below does not run the
    // event handling that would answer it.
    if (owner == None || byId_.count(owner)) {
      return std::nullopt;
    }
    XConvertSelection(d_, atoms_[kClipboard], atoms_[kUtf8String], atoms_[kClipProperty], x->id,
                      CurrentTime);
    XFlush(d_);
    auto giveUp = Clock::now() + std::chrono::seconds(1);
    XEvent ev;
    // Takes only the answer out of the queue and leaves other events in order for DrainEvents. The
    // poll sleeps at most 20 ms at a time, so the deadline is checked even when nothing arrives.
    while (!XCheckTypedWindowEvent(d_, x->id, SelectionNotify, &ev)) {
      if (Clock::now() >= giveUp) {
        return std::nullopt;
      }
      pollfd fd{Fd(), POLLIN, 0};
      poll(&fd, 1, 20);
    }
    if (ev.xselection.property == None) {
      return std::nullopt;
    }
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string utf8;
    // The length counts units of four bytes, so up to 64 MiB is read. `True` deletes the property
    // once it has been read to its end.
    if (XGetWindowProperty(d_, x->id, atoms_[kClipProperty], 0, 1 << 24, True, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
      utf8.append(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    std::string cp1252;
    if (!kernel::Utf8ToCp1252(utf8, cp1252)) {
      cp1252.clear();
      for (unsigned char c : utf8) {
        if (c < 0x80) {
          cp1252.push_back(static_cast<char>(c));
        } else if ((c & 0xC0) != 0x80) {
          cp1252.push_back('?');
        }
      }
    }
    return cp1252;
  }

 private:
  explicit Connection(Display* d) : d_(d) {
    XInternAtoms(d_, const_cast<char**>(kAtomNames), kAtomCount, False, atoms_);
    // A held key then sends repeated presses without releases in between, which is how Key can
    // tell a repeat from a new press.
    XkbSetDetectableAutoRepeat(d_, True, nullptr);
    arrow_ = XCreateFontCursor(d_, XC_left_ptr);
    // Has to come before XOpenIM, which uses these modifiers to choose the input method. `im_`
    // stays null if none opens.
    XSetLocaleModifiers("");
    im_ = XOpenIM(d_, nullptr, nullptr, nullptr);
  }

  // Another program asks for the clipboard we hold: its targets, UTF-8 or Latin-1 text.
  void AnswerSelection(const XSelectionRequestEvent& r) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = d_;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    // None means refusal. It goes out unchanged for a selection or target not handled below, so
    // the asker is not left waiting.
    reply.xselection.property = None;
    // Older clients name no property; by convention the target's atom then serves as its name.
    Atom property = r.property == None ? r.target : r.property;
    if (r.selection == atoms_[kClipboard]) {
      if (r.target == atoms_[kTargets]) {
        Atom targets[] = {atoms_[kTargets], atoms_[kUtf8String], XA_STRING};
        XChangeProperty(d_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 3);
        reply.xselection.property = property;
      } else if (r.target == atoms_[kUtf8String] || r.target == XA_STRING) {
        std::string text;
        if (r.target == XA_STRING) {
          text = clip_;  // Latin-1 reads the CP1252 letters alike
        } else {
          gdi::AppendCp1252AsUtf8(clip_.data(), clip_.size(), text);
        }
        XChangeProperty(d_, r.requestor, property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        reply.xselection.property = property;
      }
    }
    // Sent only after the property is written, because the asker reads it as soon as this event
    // arrives.
    XSendEvent(d_, r.requestor, False, NoEventMask, &reply);
    XFlush(d_);
  }

  HWND HwndOf(XId id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }

  XWin* Of(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
  }

  // Looks for the root window property that window managers following the EWMH standard set to a
  // window of their own. A manager that does not set it counts as none, and the windows are then
  // handled as unmanaged.
  bool WindowManagerRuns() {
    XId root = DefaultRootWindow(d_);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool runs = false;
    if (XGetWindowProperty(d_, root, atoms_[kSupportingWmCheck], 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data && count == 1) {
      XId check = *reinterpret_cast<XId*>(data);
      XWindowAttributes attributes;
      runs = XGetWindowAttributes(d_, check, &attributes) != 0;  // a stale id from a gone one
    }
    if (data) {
      XFree(data);
    }
    return runs;
  }

  // The record enters the maps only at the end. SetSizeHints runs the program's window procedure,
  // and until then neither Of nor HwndOf can find the half-made window; `creating_` keeps a nested
  // Sync from making a second one.
  void Create(HWND hwnd, const Snapshot& s) {
    XWin x;
    x.managed = WindowManagerRuns();
    x.inner = Shrink(s.rect, s.frame);
    int width = x.inner.right - x.inner.left;
    int height = x.inner.bottom - x.inner.top;
    XSetWindowAttributes a{};
    a.background_pixmap = None;  // no flash of a background before the picture comes
    // On a resize the server keeps the old pixels at the top left, so the picture stays up until
    // the next Blit.
    a.bit_gravity = NorthWestGravity;
    a.cursor = arrow_;
    a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                   ButtonReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
    x.id = XCreateWindow(d_, DefaultRootWindow(d_), x.inner.left, x.inner.top,
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                         CopyFromParent, InputOutput, CopyFromParent,
                         CWBackPixmap | CWBitGravity | CWCursor | CWEventMask, &a);
    // With this protocol the close button sends a ClientMessage, which Handle turns into SC_CLOSE.
    // Without it a window manager would end the window or the connection by force.
    XSetWMProtocols(d_, x.id, &atoms_[kDeleteWindow], 1);
    std::string name = "seranto";
    XClassHint hint{name.data(), const_cast<char*>(s.className.c_str())};
    XSetClassHint(d_, x.id, &hint);
    SetSizeHints(hwnd, x.id, s);
    if (!IsWindow(hwnd)) {
      XDestroyWindow(d_, x.id);  // the program destroyed it while asked for its sizes
      return;
    }
    SetIcon(x.id, s.icon);
    // Finds only an owner that already has an X window on this connection; otherwise the window
    // gets neither hint.
    if (XWin* owner = Of(s.owner)) {
      // A dialog (a message box) stays above the window it belongs to.
      XSetTransientForHint(d_, x.id, owner->id);
      XChangeProperty(d_, x.id, atoms_[kWindowType], XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&atoms_[kTypeDialog]), 1);
    }
    if (im_) {
      x.ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                       x.id, XNFocusWindow, x.id, nullptr);
    }
    // The default visual is the right one, since the window copies its visual from the root
    // window.
    x.surface =
        cairo_xlib_surface_create(d_, x.id, DefaultVisual(d_, DefaultScreen(d_)), width, height);
    byId_[x.id] = hwnd;
    windows_[hwnd] = x;
  }

  // The title is written both as the UTF-8 _NET_WM_NAME and as the older WM_NAME, for window
  // managers that read only the latter.
  void SetTitle(XId id, const std::string& utf8) {
    XChangeProperty(d_, id, atoms_[kNetWmName], atoms_[kUtf8String], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    char* list[] = {const_cast<char*>(utf8.c_str())};
    XTextProperty text;
    // A positive result counts the characters that could not be converted and still leaves a
    // usable property; only negative values are failures.
    if (Xutf8TextListToTextProperty(d_, list, 1, XStdICCTextStyle, &text) >= Success) {
      XSetWMName(d_, id, &text);
      XSetWMIconName(d_, id, &text);
      XFree(text.value);
    }
  }

  // The program's minimum from WM_GETMINMAXINFO, and the place it chose: the client window
  // goes exactly there (static gravity), the window manager's frame around it.
  void SetSizeHints(HWND hwnd, XId id, const Snapshot& s) {
    MINMAXINFO info{};
    {
      // The lock must be released before Send, because the window procedure runs program code that
      // may call back into the layer.
      Lock lock = Guard();
      info.ptMaxSize = POINT{ScreenWidthLocked(), ScreenHeightLocked()};
      info.ptMinTrackSize = POINT{MetricLocked(SM_CXMINTRACK), MetricLocked(SM_CYMINTRACK)};
      info.ptMaxTrackSize = info.ptMaxSize;
    }
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PWinGravity | USPosition;
    // MINMAXINFO counts the frame and X's hints do not: a minimum width of 112 with side insets of
    // 4 and 4 gives 104.
    hints->min_width = std::max<int>(info.ptMinTrackSize.x - s.frame.left - s.frame.right, 1);
    hints->min_height = std::max<int>(info.ptMinTrackSize.y - s.frame.top - s.frame.bottom, 1);
    hints->win_gravity = StaticGravity;
    if (!(s.style & WS_THICKFRAME)) {
      // A window without a sizing frame keeps its size.
      RECT inner = Shrink(s.rect, s.frame);
      hints->flags |= PMaxSize;
      hints->min_width = hints->max_width = inner.right - inner.left;
      hints->min_height = hints->max_height = inner.bottom - inner.top;
    }
    XSetWMNormalHints(d_, id, hints);
    XFree(hints);
  }

  void SetIcon(XId id, HICON icon) {
    cairo_surface_t* picture = icon ? IconPicture(icon) : nullptr;
    if (!picture) {
      return;
    }
    // The picture is redrawn as ARGB32 so that the loop below can count on four bytes a pixel,
    // whatever format it came in.
    cairo_surface_t* argb =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(picture),
                                   cairo_image_surface_get_height(picture));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(argb);
    int w = cairo_image_surface_get_width(argb);
    int h = cairo_image_surface_get_height(argb);
    // CARDINAL data of format 32 is an array of longs to Xlib.
    std::vector<unsigned long> data{static_cast<unsigned long>(w), static_cast<unsigned long>(h)};
    const unsigned char* bytes = cairo_image_surface_get_data(argb);
    int stride = cairo_image_surface_get_stride(argb);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint32_t pixel;
        // Rows lie `stride` bytes apart, which may be more than w * 4. The copy reads the pixel as
        // one native 32-bit number, with alpha in its top byte.
        std::memcpy(&pixel, bytes + y * stride + x * 4, 4);
        data.push_back(pixel);
      }
    }
    XChangeProperty(d_, id, atoms_[kNetWmIcon], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    cairo_surface_destroy(argb);
    cairo_surface_destroy(picture);
  }

  // Only for a window about to be mapped. Once it is mapped the window manager keeps
  // _NET_WM_STATE, and changes have to be asked for by message, as AskMaximized does.
  void SetInitialState(XWin& x, const Snapshot& s) {
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = (s.style & WS_MINIMIZE) ? IconicState : NormalState;
    XSetWMHints(d_, x.id, hints);
    XFree(hints);
    std::vector<Atom> state;
    if (x.managed && (s.style & WS_MAXIMIZE)) {
      state.push_back(atoms_[kMaxVert]);
      state.push_back(atoms_[kMaxHorz]);
    }
    if (s.exStyle & WS_EX_TOPMOST) {
      state.push_back(atoms_[kAbove]);
    }
    if (s.owner && (s.exStyle & WS_EX_DLGMODALFRAME)) {
      state.push_back(atoms_[kModal]);
    }
    // Written even when the list is empty, to replace whatever an earlier showing left there.
    XChangeProperty(d_, x.id, atoms_[kNetWmState], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(state.data()),
                    static_cast<int>(state.size()));
  }

  void AskMaximized(XId id, bool on) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = atoms_[kNetWmState];
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;  // add or remove
    // Both directions go into one message, so the window manager can treat them as a single
    // change.
    e.xclient.data.l[1] = static_cast<long>(atoms_[kMaxVert]);
    e.xclient.data.l[2] = static_cast<long>(atoms_[kMaxHorz]);
    e.xclient.data.l[3] = 1;  // from an application
    // The request concerns `id` but is sent to the root window with this mask, which is how it
    // reaches the window manager.
    XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
  }

  // Paints the X window (or part of it) from the composed picture of the layer's window.
  void Blit(HWND hwnd, XWin& x, const XRectangle* area) {
    RECT frame{};
    {
      Lock lock = Guard();
      Window* w = Find(hwnd);
      if (!w) {
        return;
      }
      // Only the insets are read under the lock; it is released before ComposeWindow is called.
      frame = FrameInsets(*w);
    }
    cairo_surface_t* picture = ComposeWindow(hwnd, nullptr);
    if (!picture) {
      return;
    }
    cairo_t* cr = cairo_create(x.surface);
    // Copies the pixels as they are, where the default operator would blend them over the old
    // content.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The picture includes the frame and the X window does not. With left and top insets of 4 and
    // 23, pixel 4,23 of the picture lands at 0,0.
    cairo_set_source_surface(cr, picture, -frame.left, -frame.top);
    if (area) {
      cairo_rectangle(cr, area->x, area->y, area->width, area->height);
    } else {
      cairo_rectangle(cr, 0, 0, x.inner.right - x.inner.left, x.inner.bottom - x.inner.top);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(x.surface);
    cairo_surface_destroy(picture);
  }

  void Handle(XEvent& e) {
    if (e.type == MappingNotify) {
      XRefreshKeyboardMapping(&e.xmapping);  // keys looked up from now on use the new map
      return;
    }
    if (e.type == SelectionRequest) {
      AnswerSelection(e.xselectionrequest);
      return;
    }
    HWND hwnd = HwndOf(e.xany.window);
    // Null for events that were under way when Destroy removed the window; they are dropped.
    XWin* x = Of(hwnd);
    if (!x) {
      return;
    }
    switch (e.type) {
      case Expose: {
        // From the backing pixels; a part still invalid is painted by WM_PAINT anyway.
        XRectangle area{static_cast<short>(e.xexpose.x), static_cast<short>(e.xexpose.y),
                        static_cast<unsigned short>(e.xexpose.width),
                        static_cast<unsigned short>(e.xexpose.height)};
        Blit(hwnd, *x, &area);
        break;
      }
      case ConfigureNotify:
        Configured(hwnd, e);
        break;
      case MapNotify:
        // From here on Sync may paint and focus the window. The picture is drawn at once, while
        // the focus waits for the next Pump, which sees the dirty mark.
        x->viewable = true;
        Blit(hwnd, *x, nullptr);
        MarkDirty(hwnd);  // for the focus
        break;
      case UnmapNotify:
        x->viewable = false;
        break;
      case ClientMessage:
        if (e.xclient.message_type == atoms_[kProtocols] &&
            static_cast<Atom>(e.xclient.data.l[0]) == atoms_[kDeleteWindow]) {
          bool greyed;
          {
            Lock lock = Guard();
            Window* w = Find(hwnd);
            greyed = w && CloseGreyedLocked(*w);
          }
          if (!greyed) {  // the close box does nothing while the close command is greyed
            // Posted, not sent, so the program handles it from its own message loop and not in the
            // middle of the event handling.
            PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);  // the program decides
          }
        }
        break;
      case PropertyNotify:
        if (e.xproperty.atom == atoms_[kNetWmState] || e.xproperty.atom == atoms_[kWmState]) {
          StateChanged(hwnd);
        }
        break;
      case KeyPress:
      case KeyRelease:
        Key(*x, e.xkey, e.type == KeyPress);
        break;
      case ButtonPress:
      case ButtonRelease:
        Button(hwnd, e.xbutton, e.type == ButtonPress);
        break;
      case FocusIn:
      case FocusOut:
        Focus(hwnd, e.xfocus, e.type == FocusIn);
        break;
      default:
        break;
    }
  }

  void MarkDirty(HWND hwnd) {
    Lock lock = Guard();
    if (Window* w = Find(hwnd)) {
      w->displayDirty = true;
    }
  }

  void Configured(HWND hwnd, XEvent& e) {
    XId id = e.xconfigure.window;
    // Dragging a border can queue many of these. Each one found overwrites `e`, so the loop ends
    // with the newest.
    while (XCheckTypedWindowEvent(d_, id, ConfigureNotify, &e)) {
      // only the latest place counts
    }
    int rx = 0;
    int ry = 0;
    XId child;
    // The event's own position may be relative to the window manager's frame, so the place on the
    // screen is asked of the server. The size comes from the event.
    XTranslateCoordinates(d_, id, DefaultRootWindow(d_), 0, 0, &rx, &ry, &child);
    XWin* x = Of(hwnd);
    if (!x) {
      return;
    }
    // Stored before any early return, so that the next Sync compares with the real place.
    x->inner = RECT{rx, ry, rx + e.xconfigure.width, ry + e.xconfigure.height};
    cairo_xlib_surface_set_size(x->surface, e.xconfigure.width, e.xconfigure.height);
    RECT rect;
    DWORD minMax;
    {
      Lock lock = Guard();
      Window* w = Find(hwnd);
      if (!w || (w->style & WS_MINIMIZE)) {
        return;
      }
      rect = Grow(x->inner, FrameInsets(*w));
      // Often just the echo of a move that Sync asked for; the layer already has this place, so
      // there is nothing to tell.
      if (SameRect(rect, w->rect)) {
        return;
      }
      minMax = w->style & WS_MAXIMIZE;
    }
    // Called after the lock is released and with the minimised and maximised state unchanged: only
    // the place is new.
    DisplayChanged(hwnd, minMax, rect);
  }

  // The window manager maximised, minimised or restored the window.
  void StateChanged(HWND hwnd) {
    XWin* x = Of(hwnd);
    if (!x) {
      return;
    }
    bool maximized = false;
    bool iconic = false;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, x->id, atoms_[kNetWmState], 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      bool vert = false;
      bool horz = false;
      for (unsigned long i = 0; i < count; ++i) {
        vert = vert || atoms[i] == atoms_[kMaxVert];
        horz = horz || atoms[i] == atoms_[kMaxHorz];
        iconic = iconic || atoms[i] == atoms_[kHidden];
      }
      // A window stretched in one direction only counts as not maximised.
      maximized = vert && horz;
    }
    if (data) {
      XFree(data);
    }
    data = nullptr;
    if (XGetWindowProperty(d_, x->id, atoms_[kWmState], 0, 2, False, atoms_[kWmState], &type,
                           &format, &count, &after, &data) == Success &&
        data && count >= 1) {
      // Where WM_STATE exists, it overrides the hidden flag read above. Xlib delivers data of
      // format 32 as longs, so the first long is the state.
      iconic = reinterpret_cast<const long*>(data)[0] == IconicState;
    }
    if (data) {
      XFree(data);
    }
    // Say Sync has just restored the window: `askedIconic` and `xIconic` are both false. A report
    // that it is still iconic is then older than the request and is replaced by `xIconic`. The
    // first report that agrees settles the request, and later ones count as changes made on the
    // display.
    if (x->askedIconic && *x->askedIconic != iconic) {
      iconic = x->xIconic;  // not there yet
    } else {
      x->askedIconic.reset();
    }
    if (x->askedMaximized && *x->askedMaximized != maximized) {
      maximized = x->xMaximized;
    } else {
      x->askedMaximized.reset();
    }
    if (maximized == x->xMaximized && iconic == x->xIconic) {
      return;
    }
    x->xMaximized = maximized;
    x->xIconic = iconic;
    // Minimised wins when both are set, so the style gets one of the two flags at most.
    DWORD minMax = iconic ? WS_MINIMIZE : (maximized ? WS_MAXIMIZE : 0);
    RECT rect;
    {
      Lock lock = Guard();
      Window* w = Find(hwnd);
      // The style already says so when the program made the change itself; no message is due then.
      if (!w || (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) == minMax) {
        return;
      }
      // A minimised window keeps its last rectangle. Otherwise the last known place is used, and a
      // ConfigureNotify that comes later corrects it.
      rect = iconic ? w->rect : Grow(x->inner, FrameInsets(*w));
    }
    DisplayChanged(hwnd, minMax, rect);
  }

  void Key(XWin& x, XKeyEvent& e, bool press) {
    KeySym base = XLookupKeysym(&e, 0);
    char latin[16];
    KeySym effective = NoSymbol;
    int latinCount = XLookupString(&e, latin, sizeof latin, &effective, nullptr);
    UINT vk = VirtualKey(base, effective);
    // On the usual PC servers key codes lie 8 above the scan codes: the A key's 38 gives 30.
    // Windows keeps the scan code in bits 16 to 23.
    LPARAM scan = static_cast<LPARAM>((e.keycode - 8) & 0xFF) << 16;
    if (!press) {
      down_.erase(e.keycode);
      if (vk) {
        // Bit 30 says that the key was down before and bit 31 that it is going up; a WM_KEYUP has
        // both set.
        QueueInput(nullptr, WM_KEYUP, vk, 1 | scan | (LPARAM{1} << 30) | (LPARAM{1} << 31));
      }
      return;
    }
    // The insertion fails when the key is already in the set, that is, when no release came since
    // the last press. Bit 30 then marks the repeat.
    bool repeat = !down_.insert(e.keycode).second;
    LPARAM lParam = 1 | scan | (repeat ? LPARAM{1} << 30 : 0);
    std::string chars;
    if (!IsModifier(vk) && vk != VK_DELETE) {  // Delete types nothing on Windows
      chars = Characters(x, e, effective, latin, latinCount);
    }
    if (vk) {
      // The key-down goes into the queue ahead of the characters it types, so the program sees
      // them in Windows' order.
      QueueInput(nullptr, WM_KEYDOWN, vk, lParam | kCharsQueued);
    }
    for (char c : chars) {
      QueueInput(nullptr, WM_CHAR, static_cast<unsigned char>(c), lParam);
    }
  }

  // The CP1252 characters a key press types: through the input method where there is one,
  // else from the key symbol; characters CP1252 lacks are left out.
  std::string Characters(XWin& x, XKeyEvent& e, KeySym effective, const char* latin,
                         int latinCount) {
    std::string utf8;
    if (x.ic) {
      char buffer[64];
      Status status = 0;
      KeySym sym = NoSymbol;
      int n = Xutf8LookupString(x.ic, &e, buffer, sizeof buffer, &sym, &status);
      // Only these two statuses mean that the buffer holds text.
      if ((status == XLookupChars || status == XLookupBoth) && n > 0) {
        utf8.assign(buffer, static_cast<size_t>(n));
      }
    }
    if (utf8.empty()) {
      if (latinCount == 1 && (static_cast<unsigned char>(latin[0]) < 0x20 || latin[0] == 0x7F)) {
        utf8.push_back(latin[0]);  // Enter, Tab, Esc, Backspace, Ctrl+letter
      } else if (char32_t c = SymbolChar(effective)) {
        gdi::AppendUtf8(c, utf8);
      }
    }
    std::string out;
    if (!utf8.empty() && !kernel::Utf8ToCp1252(utf8, out)) {
      out.clear();
    }
    return out;
  }

  void Button(HWND top, const XButtonEvent& e, bool press) {
    if (e.button == Button4 || e.button == Button5) {
      if (press) {
        // X reports a wheel notch as a press and a release of button 4 (up) or 5 (down). Only the
        // press counts, or each notch would scroll twice. The position is in screen coordinates,
        // as WM_MOUSEWHEEL wants it.
        short delta = e.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        QueueInput(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(e.state), delta),
                   MAKELPARAM(e.x_root, e.y_root));
      }
      return;
    }
    bool left = e.button == Button1;
    if (!left && e.button != Button3) {
      return;
    }
    POINT p{e.x, e.y};
    HWND target;
    bool dblclks = false;
    {
      Lock lock = Guard();
      Window* w = Find(top);
      if (!w) {
        return;
      }
      SIZE client = ClientSize(*w);
      p.y -= MenuBarHeightLocked(*w);  // the X window holds the menu bar above the client
      // A negative y is a press in the menu bar. The lock is released before QueueClick is called,
      // and the matching release is dropped.
      if (p.y < 0 && p.x >= 0 && p.x < client.cx) {
        if (press) {
          lock.unlock();
          QueueClick(top, p.x, p.y, left, false);
        }
        return;
      }
      if (p.x < 0 || p.y < 0 || p.x >= client.cx || p.y >= client.cy) {
        return;  // the top-level window's own scroll bars
      }
      target = ChildAtLocked(top, &p);
      if (Window* t = Find(target)) {
        dblclks = (t->cls->style & CS_DBLCLKS) != 0;
      }
    }
    if (!target) {
      return;
    }
    WPARAM flag = left ? MK_LBUTTON : MK_RBUTTON;
    // The button's own flag is taken out here because a release still carries it; a press adds it
    // back when its message is queued.
    WPARAM keys = MouseKeys(e.state) & ~flag;
    LPARAM at = MAKELPARAM(p.x, p.y);
    if (!press) {
      QueueInput(target, left ? WM_LBUTTONUP : WM_RBUTTONUP, keys, at);
      return;
    }
    // Windows' rule: the second press within the double-click time and rectangle of the first.
    int cx;
    int cy;
    {
      Lock lock = Guard();
      cx = MetricLocked(SM_CXDOUBLECLK);
      cy = MetricLocked(SM_CYDOUBLECLK);
    }
    // With a double-click time of 500 ms, presses at 0, 200 and 400 ms on one spot are single,
    // double, single: `wasDouble` keeps the third from pairing with the second. The rectangle is
    // centred on the first press, so a width of 4 allows 2 pixels to either side.
    bool isDouble = !last_.wasDouble && last_.button == e.button && last_.target == target &&
                    e.time - last_.time <= GetDoubleClickTime() &&
                    std::abs(e.x_root - last_.x) <= cx / 2 &&
                    std::abs(e.y_root - last_.y) <= cy / 2;
    last_ = LastPress{e.button, target, e.time, e.x_root, e.y_root, isDouble};
    UINT message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    // Only classes with CS_DBLCLKS get the double-click message; for others the second press is an
    // ordinary one.
    if (isDouble && dblclks) {
      message = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    }
    QueueInput(target, message, keys | flag, at);
  }

  // Shift, Ctrl or Alt let go while another window had the keyboard sent no release here.
  void ForgetReleasedModifiers() {
    XId root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    if (!XQueryPointer(d_, DefaultRootWindow(d_), &root, &child, &rx, &ry, &wx, &wy, &mask)) {
      return;
    }
    Lock lock = Guard();
    BYTE* keys = CurrentQueueLocked()->keys;
    const std::pair<UINT, unsigned> kModifiers[] = {
        {VK_SHIFT, ShiftMask}, {VK_CONTROL, ControlMask}, {VK_MENU, Mod1Mask}};
    for (auto [vk, bit] : kModifiers) {
      if (!(mask & bit)) {
        // Clears just the "down" bit and leaves the toggle bit. Nothing is set here, so a modifier
        // pressed elsewhere and still held is not marked as down.
        keys[vk] &= static_cast<BYTE>(~0x80);
      }
    }
  }

  void Focus(HWND hwnd, const XFocusChangeEvent& e, bool in) {
    // These events do not move the focus between windows: they concern the pointer, a child
    // window, or a grab that borrows the keyboard for a while.
    if (e.detail == NotifyPointer || e.detail == NotifyInferior || e.mode == NotifyGrab ||
        e.mode == NotifyUngrab) {
      return;
    }
    XWin* x = Of(hwnd);
    if (!x) {
      return;
    }
    x->hasFocus = in;
    if (x->ic) {
      if (in) {
        XSetICFocus(x->ic);
      } else {
        XUnsetICFocus(x->ic);
      }
    }
    if (!in) {
      // The releases of keys still held will go to another window. If they stayed in the set,
      // their next press would pass for a repeat.
      down_.clear();
    }
    HWND active = GetActiveWindow();
    if (in) {
      ForgetReleasedModifiers();
      // The window is already active when Sync asked for this focus. A disabled one, such as the
      // owner of an open message box, must not be activated by it.
      if (active == hwnd || !IsWindowEnabled(hwnd)) {
        return;
      }
      // Copied first, because activating the window can run program code that destroys it, and `x`
      // with it.
      HWND saved = x->savedFocus;
      ActivateWindow(hwnd);
      // The saved window may have been destroyed or moved elsewhere since the focus left.
      if (saved && IsChild(hwnd, saved)) {
        SetFocus(saved);
      }
    } else if (active == hwnd) {
      // Read before the window is deactivated, so that the next FocusIn can put the focus back on
      // the same child.
      x->savedFocus = GetFocus();
      ActivateWindow(nullptr);
    }
  }

  Display* d_;
  Atom atoms_[kAtomCount];
  Cursor arrow_;
  XIM im_ = nullptr;
  // A std::map leaves its entries in place when others come and go, so a pointer to an XWin holds
  // until that window's own entry is erased.
  std::map<HWND, XWin> windows_;
  std::map<XId, HWND> byId_;
  // The key codes held down, as far as this connection has seen.
  std::set<unsigned> down_;
  // Windows that are inside Create at the moment.
  std::set<HWND> creating_;
  LastPress last_;
  std::string clip_;  // the text of the CLIPBOARD selection while we hold it
};

// Opened by the first Pump that has something to show, and closed when the thread ends. No other
// thread can reach it, so its use needs no lock.
thread_local std::unique_ptr<Connection> t_connection;
// Keeps Pump from trying to open the display again at each call after it has failed once.
thread_local bool t_connectionFailed = false;

// One object serves all threads. The windows live in the calling thread's `t_connection`, so these
// methods act only on windows of that thread; WindowChanged, which any thread may call, just sets
// a flag and wakes the owner.
class X11Backend : public Backend {
 public:
  explicit X11Backend(SIZE screen) : screen_(screen) {}

  const char* Name() const override { return "x11"; }

  void ClipboardSet(HWND hwnd, const std::string& cp1252) override {
    HWND top = Top(hwnd);
    if (t_connection && top) {
      t_connection->OwnClipboard(top, cp1252);
    }
  }

  std::optional<std::string> ClipboardGet(HWND hwnd) override {
    HWND top = Top(hwnd);
    if (!t_connection || !top) {
      return std::nullopt;
    }
    return t_connection->ReadClipboard(top);
  }

  static HWND Top(HWND hwnd) {
    Lock lock = Guard();
    return RootOfLocked(hwnd);
  }
  SIZE ScreenSize() override { return screen_; }
  bool FramesTopLevels() const override { return true; }

  int RunMessageBox(const MessageBoxRequest& request, ModalLoop& loop) override {
    HWND root;
    {
      Lock lock = Guard();
      root = RootOfLocked(request.owner);
    }
    // Asked before the box runs, as the program can change it while the box is up.
    bool ownerDisabled = root && !IsWindowEnabled(root);
    int answer = RunBoxWindow(request, loop);
    RecordShownBox(request, answer, ownerDisabled, false);
    return answer;
  }

  void Beep(UINT type) override {
    RecordBeep(type);
    // Any thread may ring; the bell has a connection of its own.
    std::lock_guard<std::mutex> lock(bellMutex_);
    // Opened at the first beep and then kept. If that fails the pointer stays null, and the next
    // beep tries again.
    if (!bell_) {
      bell_ = XOpenDisplay(nullptr);
    }
    if (bell_) {
      XBell(bell_, 0);
      XFlush(bell_);
    }
  }

  void WindowChanged(HWND top) override {
    Lock lock = Guard();
    Window* w = Find(top);
    if (!w || w->parent) {
      return;
    }
    w->displayDirty = true;
    // Only another thread may be asleep in Wait; the calling thread gets to Pump through its own
    // loop.
    if (w->queue && w->queue != CurrentQueueLocked()) {
      Wake(*w->queue);
    }
  }

  void WindowDestroyed(HWND hwnd) override {
    if (t_connection) {
      t_connection->Destroy(hwnd);
    }
  }

  bool PumpsCallingThread() override { return true; }

  void Pump() override {
    std::vector<HWND> dirty;
    {
      Lock lock = Guard();
      std::shared_ptr<Queue> q = CurrentQueueLocked();
      for (HWND h : S().topLevels) {
        Window* w = Find(h);
        if (w && w->queue == q && w->displayDirty) {
          // Cleared under the lock before the drawing starts, so a change made meanwhile sets it
          // again and is picked up by the next Pump.
          w->displayDirty = false;
          dirty.push_back(h);
        }
      }
    }
    // A thread that has had no window to show opens no connection, and its Wait uses the queue's
    // condition variable.
    if (!dirty.empty() && !t_connection && !t_connectionFailed) {
      t_connection = Connection::Open();
      t_connectionFailed = !t_connection;
    }
    if (!t_connection) {
      return;
    }
    // The lock is no longer held, so a listed window may be gone by now; Sync finds that out from
    // its snapshot.
    for (HWND h : dirty) {
      if (t_connection) {
        t_connection->Sync(h);
      }
    }
    if (t_connection) {
      t_connection->DrainEvents();
    }
  }

  void Wait(Lock& lock, Queue& q, const Clock::time_point* until) override {
    Connection* c = t_connection.get();
    if (!c) {
      Backend::Wait(lock, q, until);
      return;
    }
    // A blinking caret bounds the wait; its window is redrawn by the next Pump.
    Clock::time_point blink = Clock::time_point::max();
    HWND blinked = CaretBlinkLocked(q, Clock::now(), &blink);
    // A blink that is due now ends the wait at once, with the lock still held as the caller
    // expects.
    if (blinked) {
      Window* w = Find(blinked);
      if (w) {
        w->displayDirty = true;
      }
      return;
    }
    int wake = WakeFdLocked(q);
    // Released for the time of the poll; otherwise no other thread could post to the queue or
    // change a window.
    lock.unlock();
    if (!c->HasQueuedEvents()) {
      int timeout = -1;
      const Clock::time_point* end = until;
      if (blink != Clock::time_point::max() && (!end || blink < *end)) {
        end = &blink;
      }
      if (end) {
        // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the time is reached. A
        // deadline already past gives a negative number and is raised to 0, because poll takes a
        // negative timeout as no limit.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*end - Clock::now()).count();
        timeout = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
      }
      pollfd fds[2] = {{c->Fd(), POLLIN, 0}, {wake, POLLIN, 0}};
      poll(fds, wake >= 0 ? 2 : 1, timeout);
    }
    if (wake >= 0) {
      uint64_t count;
      // Takes the wake-up off the descriptor; left there, it would make the next poll return at
      // once.
      ssize_t got = read(wake, &count, sizeof count);
      (void)got;  // nothing to read is fine: the display woke us
    }
    lock.lock();
  }

 private:
  SIZE screen_;
  std::mutex bellMutex_;
  Display* bell_ = nullptr;
};

}  // namespace

// Opens the display once to see that it works and to measure it, then closes it again; the threads
// open their own connections later.
std::unique_ptr<Backend> MakeX11Backend(std::string* error) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    *error = "no X display is set (DISPLAY is empty)";
    return nullptr;
  }
  XInitThreads();  // threads use connections of their own, but Xlib has shared state too
  Display* probe = XOpenDisplay(nullptr);
  if (!probe) {
    *error = std::string("the X display \"") + name + "\" cannot be opened";
    return nullptr;
  }
  // The handler holds for the whole process, so it also covers the connections opened later.
  XSetErrorHandler(IgnoreError);
  int screen = DefaultScreen(probe);
  SIZE size{DisplayWidth(probe, screen), DisplayHeight(probe, screen)};
  XCloseDisplay(probe);
  return std::make_unique<X11Backend>(size);
}

}  // namespace w32::user
