// The user's side of the X11 tests.
#include "xclient.h"

#include <X11/Xatom.h>
#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

// Drives and inspects windows as a separate X client with its own connection. An Observer finds a
// window by title, then uses its id to read properties, geometry and pixels or to send it
// requests. Pictures from PNG files and from live windows end in the same 0x00RRGGBB row-by-row
// form, so they can be cropped and compared directly. WindowManager starts openbox and relies on
// an Observer to tell when it is ready. Windows may vanish between two calls, so X errors are
// swallowed and lookups report failure through empty, zero or false results.
extern char** environ;

namespace xclient {

Image ReadPng(const std::string& path) {
  Image image;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // A failed read still yields a surface object, one with an error status, so the image stays 0 by
  // 0 and the destroy below runs either way.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    image.width = cairo_image_surface_get_width(s);
    image.height = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        std::uint32_t pixel;
        // Rows start stride bytes apart, which may be more than width * 4. The mask drops the top
        // byte so that alpha can't make equal colours differ.
        std::memcpy(&pixel, data + y * stride + x * 4, 4);
        image.pixels.push_back(pixel & 0x00FFFFFF);
      }
    }
  }
  cairo_surface_destroy(s);
  return image;
}

// A rectangle that doesn't lie wholly inside the image gives an empty image, not a clipped one.
Image Crop(const Image& image, int x, int y, int width, int height) {
  Image out;
  if (x < 0 || y < 0 || x + width > image.width || y + height > image.height) {
    return out;
  }
  out.width = width;
  out.height = height;
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      // In an image 10 wide, a crop at x 2, y 3 starts at index 3 * 10 + 2 = 32.
      out.pixels.push_back(image.pixels[static_cast<size_t>((y + row) * image.width + x + col)]);
    }
  }
  return out;
}

size_t Differences(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) {
    // Unequal sizes score above any possible pixel count and never 0, even against an empty image:
    // 4 pixels against 2 gives 5.
    return std::max(a.pixels.size(), b.pixels.size()) + 1;
  }
  size_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    n += a.pixels[i] != b.pixels[i];
  }
  return n;
}

namespace {

// Xlib's default handler ends the process on a protocol error. With this one the failing call
// returns its failure value instead, which the callers test.
int Quiet(Display*, XErrorEvent*) {
  return 0;
}

std::string Property(Display* d, XId id, const char* name, const char* typeName) {
  Atom property = XInternAtom(d, name, False);
  Atom wanted = XInternAtom(d, typeName, False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string out;
  // The length is counted in 32-bit units, so at most 4096 bytes are read. A property that is
  // missing or of another type leaves the result empty.
  if (XGetWindowProperty(d, id, property, 0, 1024, False, wanted, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 8) {
    out.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) {
    XFree(data);
  }
  return out;
}

}  // namespace

Observer::Observer() : d_(XOpenDisplay(nullptr)) {
  // The handler is global to the process, not tied to this connection.
  XSetErrorHandler(Quiet);
}

Observer::~Observer() {
  if (d_) {
    XCloseDisplay(d_);
  }
}

// Walks the whole tree, since a window manager may put a client's window inside a frame. Returns 0
// when no title matches.
XId Observer::FindByTitle(const std::string& utf8) {
  std::vector<XId> pending{DefaultRootWindow(d_)};
  while (!pending.empty()) {
    XId w = pending.back();
    pending.pop_back();
    if (w != DefaultRootWindow(d_) && NetWmName(w) == utf8) {
      return w;
    }
    XId root, parent;
    XId* children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d_, w, &root, &parent, &children, &n)) {
      for (unsigned i = 0; i < n; ++i) {
        // Children come bottom to top and the last one pushed is popped first, so among siblings
        // the topmost is tried first.
        pending.push_back(children[i]);
      }
      if (children) {
        XFree(children);
      }
    }
  }
  return 0;
}

bool Observer::Viewable(XId id) {
  XWindowAttributes a;
  return XGetWindowAttributes(d_, id, &a) && a.map_state == IsViewable;
}

bool Observer::Geometry(XId id, int* x, int* y, int* width, int* height) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d_, id, &a)) {
    return false;
  }
  XId child;
  // The x and y in the attributes are relative to the parent, which may be a frame, so the
  // window's own origin is translated to root coordinates.
  XTranslateCoordinates(d_, id, DefaultRootWindow(d_), 0, 0, x, y, &child);
  *width = a.width;
  *height = a.height;
  return true;
}

Image Observer::Capture(XId id) {
  Image image;
  XWindowAttributes a;
  // XGetImage fails on a window that isn't viewable. It can still fail after this check, hence the
  // null test below.
  if (!XGetWindowAttributes(d_, id, &a) || a.map_state != IsViewable) {
    return image;
  }
  XImage* x = XGetImage(d_, id, 0, 0, static_cast<unsigned>(a.width),
                        static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!x) {
    return image;
  }
  image.width = a.width;
  image.height = a.height;
  for (int row = 0; row < a.height; ++row) {
    for (int col = 0; col < a.width; ++col) {
      image.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(x, col, row)) & 0x00FFFFFF);
    }
  }
  XDestroyImage(x);
  return image;
}

std::string Observer::NetWmName(XId id) {
  return Property(d_, id, "_NET_WM_NAME", "UTF8_STRING");
}

std::string Observer::WmName(XId id) {
  XTextProperty text;
  std::string out;
  if (!XGetWMName(d_, id, &text)) {
    return out;
  }
  char** list = nullptr;
  int n = 0;
  // A positive result counts characters that couldn't be converted and still comes with a list;
  // only negative values are errors.
  if (Xutf8TextPropertyToTextList(d_, &text, &list, &n) >= Success && n > 0) {
    out = list[0];
  }
  if (list) {
    XFreeStringList(list);
  }
  XFree(text.value);
  return out;
}

std::vector<std::string> Observer::NetWmState(XId id) {
  Atom property = XInternAtom(d_, "_NET_WM_STATE", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<std::string> out;
  if (XGetWindowProperty(d_, id, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    for (unsigned long i = 0; i < count; ++i) {
      // Xlib hands over format 32 items as longs, even where a long has 64 bits, so stepping by
      // Atom is right.
      char* name = XGetAtomName(d_, reinterpret_cast<Atom*>(data)[i]);
      out.push_back(name);
      XFree(name);
    }
  }
  if (data) {
    XFree(data);
  }
  return out;
}

// True only says that the property was read; hints->flags tells which fields hold values.
bool Observer::NormalHints(XId id, XSizeHints* hints) {
  long supplied = 0;
  return XGetWMNormalHints(d_, id, hints, &supplied) != 0;
}

void Observer::SendToRoot(XId about, const char* type, long l0, long l1, long l2) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = about;
  e.xclient.message_type = XInternAtom(d_, type, False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = 2;  // from a pager, as a user's action
  // With these masks the event reaches the clients that selected them on the root, among them the
  // window manager.
  XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &e);
  XFlush(d_);
}

void Observer::SendDelete(XId id) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = id;
  e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // An empty mask sends the event to the client that created the window, which then decides itself
  // whether to close.
  XSendEvent(d_, id, False, NoEventMask, &e);
  XFlush(d_);
}

XId Observer::SupportingWindow() {
  Atom property = XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  XId live = 0;
  if (XGetWindowProperty(d_, DefaultRootWindow(d_), property, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data && count == 1) {
    XWindowAttributes a;
    XId check = *reinterpret_cast<XId*>(data);
    // The property can outlive the manager that set it, so the id counts only if its window still
    // exists.
    if (XGetWindowAttributes(d_, check, &a)) {
      live = check;
    }
  }
  if (data) {
    XFree(data);
  }
  return live;
}

bool Observer::Managed() {
  // Windows of our own, each mapped a moment: once the manager frames one, it has finished
  // starting and manages new ones (a window mapped while it starts may be missed).
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < giveUp) {
    XId probe = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(d_, probe);
    XFlush(d_);
    bool framed = false;
    for (int i = 0; i < 10 && !framed; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      XId root, parent;
      XId* children = nullptr;
      unsigned n = 0;
      if (XQueryTree(d_, probe, &root, &parent, &children, &n)) {
        // Framing shows as a new parent: an unmanaged probe stays a direct child of the root. Each
        // probe gets about 200 ms before a fresh one replaces it.
        framed = parent != root;
      }
      if (children) {
        XFree(children);
      }
    }
    XDestroyWindow(d_, probe);
    XSync(d_, False);
    if (framed) {
      return true;
    }
  }
  return false;
}

// Puts each symbol on a keycode that has none, from the highest code down, so existing keys keep
// their meaning. Symbols left when the spare codes run out are not mapped.
void Observer::MapSpareKeys(const std::vector<KeySym>& symbols) {
  int low = 0;
  int high = 0;
  XDisplayKeycodes(d_, &low, &high);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(d_, static_cast<KeyCode>(low), high - low + 1, &perCode);
  size_t next = 0;
  for (int code = high; code >= low && next < symbols.size(); --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) {
      // Each code owns perCode entries in a row: with low 8 and perCode 7, code 10 has entries 14
      // to 20.
      empty = empty && map[(code - low) * perCode + i] == NoSymbol;
    }
    if (!empty) {
      continue;
    }
    // The symbol fills both the plain and the shifted place, so Shift doesn't change it.
    KeySym row[2] = {symbols[next], symbols[next]};
    XChangeKeyboardMapping(d_, code, 2, row, 1);
    ++next;
  }
  XFree(map);
  // Waits until the server has handled the changes, so keys sent afterwards by another client meet
  // the new mapping.
  XSync(d_, False);
}

// The shell splits args, so an argument with spaces must bring its own quotes. True means xdotool
// exited with 0.
bool Xdotool(const std::string& args) {
  return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

bool HaveXdotool() {
  return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

bool WindowManager::Start(Observer& observer) {
  XId before = observer.SupportingWindow();  // one that ended may linger a moment
  char name[] = "openbox";
  char* argv[] = {name, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child inherits this process's environment, including DISPLAY if set. The result is an
  // error number, not -1 with errno.
  int rc = posix_spawnp(&pid_, "openbox", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid_ = 0;
    return false;
  }
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < giveUp) {
    XId now = observer.SupportingWindow();
    // A new check window shows that the manager has announced itself; Managed then proves that it
    // really frames windows.
    if (now && now != before) {
      return observer.Managed();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // pid_ stays set after a timeout, so the destructor still stops the process.
  return false;
}

WindowManager::~WindowManager() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    // Blocks until the manager has exited and reaps it, so no zombie is left.
    waitpid(pid_, &status, 0);
  }
}

}  // namespace xclient
