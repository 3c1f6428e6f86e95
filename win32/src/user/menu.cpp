// Menus: the menu bar drawn by the layer above the client area, its drop-downs drawn over
// the window, tracking by keyboard and mouse in a real message loop, WM_COMMAND for the item
// chosen, and the system menu's close command.
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gdi/cp1252.h"
#include "kernel/names.h"
#include "user/backend.h"
#include "user/internal.h"

namespace w32::user {

namespace {

// Keeps a table of menus by handle, lays a window's bar and open drop-down out in window
// coordinates, and draws and hit-tests from that one layout. MenuDefault turns key and press
// messages into either a posted command or a Tracker run. Tracker keeps the highlighted and open
// items in the Window, where LayoutLocked and the two draw functions read them, and asks for a
// redraw after each change. Functions ending in Locked expect the caller to hold Guard(). Code
// that dispatches or sends messages works from copied item lists with the lock released.
struct MenuItem {
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_POPUP, MF_SEPARATOR
  UINT_PTR id = 0;
  HMENU popup = nullptr;
  std::string text;  // CP1252, with '&' before the mnemonic and an optional "\t" part
};

struct Menu {
  std::vector<MenuItem> items;
};

// A std::map keeps its nodes in place, so a Menu pointer from FindMenu survives the creation of
// other menus and goes stale only when its own entry is erased.
std::map<HMENU, Menu>& Menus() {
  static std::map<HMENU, Menu> menus;
  return menus;
}

// Only ever counted up, in steps of 4, so a destroyed menu's handle is not handed out again and
// FindMenu reports it as gone.
uintptr_t g_nextMenu = 0x20010;

Menu* FindMenu(HMENU h) {
  auto it = Menus().find(h);
  return it == Menus().end() ? nullptr : &it->second;
}

// An MF_POPUP item passes this test although it has no command to send; Choose and the callers
// check for that flag themselves.
bool Choosable(const MenuItem& item) {
  return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
}

// The item's text without the '&' marks, the mnemonic's index in it (or -1), and the part
// after a tab.
struct Caption {
  std::string text;
  int mnemonic = -1;
  std::string accelerator;
};

// "Save &As\tCtrl+S" gives text "Save As", mnemonic 5 and accelerator "Ctrl+S". "A && B" gives "A
// & B" with mnemonic -1, since a doubled mark stands for a plain '&'.
Caption Split(const std::string& raw) {
  Caption c;
  std::size_t tab = raw.find('\t');
  // Without a tab, find returns npos and substr(0, npos) takes the whole string.
  std::string head = raw.substr(0, tab);
  if (tab != std::string::npos) {
    c.accelerator = raw.substr(tab + 1);
  }
  for (std::size_t i = 0; i < head.size(); ++i) {
    // A '&' at the very end has nothing to mark and is kept as an ordinary character.
    if (head[i] == '&' && i + 1 < head.size()) {
      ++i;
      // The first marked letter wins; later marks are removed from the text but change nothing
      // else.
      if (head[i] != '&' && c.mnemonic < 0) {
        c.mnemonic = static_cast<int>(c.text.size());
      }
    }
    c.text.push_back(head[i]);
  }
  return c;
}

// Returns 0 for an item with no mnemonic. The letter is put through UpperCp1252 so that it can be
// compared with virtual key codes, which equal the capital letters and digits.
unsigned char MnemonicOf(const MenuItem& item) {
  Caption c = Split(item.text);
  return c.mnemonic < 0 ? 0 : kernel::UpperCp1252(static_cast<unsigned char>(c.text[c.mnemonic]));
}

// Text is measured and drawn with one face, so that layout and picture agree.
constexpr double kFontSize = 12;
constexpr int kBarPad = 7;
constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kDropPadLeft = 18;
constexpr int kDropPadRight = 14;

void UseFont(cairo_t* cr) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
}

// Uses the advance and not the inked width, so spaces at the end count and pieces measured
// separately add up. The font must already be set on cr by UseFont.
double TextWidth(cairo_t* cr, const std::string& cp1252) {
  std::string utf8;
  gdi::AppendCp1252AsUtf8(cp1252.data(), cp1252.size(), utf8);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  return e.x_advance;
}

// Where the bar's items and the open drop-down lie, in window coordinates.
struct Layout {
  int barTop = 0;
  int barHeight = 0;
  std::vector<RECT> bar;
  RECT drop{};
  std::vector<RECT> dropItems;
};

// Returns an empty layout (barHeight 0) for a child window or one without a live menu; the draw
// functions take that as nothing to draw. dropItems is filled only while a drop-down is open, with
// one rectangle for each item in the same order, so indexes match between the two.
Layout LayoutLocked(const Window& w) {
  Layout l;
  const Menu* menu = w.menu ? FindMenu(w.menu) : nullptr;
  if (!menu || (w.style & WS_CHILD)) {
    return l;
  }
  RECT in = Insets(w);
  l.barHeight = MetricLocked(SM_CYMENU);
  l.barTop = in.top - l.barHeight;
  // Nothing is painted here: the one-pixel surface exists only because cairo needs a context to
  // measure text.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(s);
  UseFont(cr);
  int x = in.left;
  for (const MenuItem& item : menu->items) {
    // Rounded to whole pixels, then padded on both sides: a text 24.6 wide gives 25 + 14 = 39.
    int width = static_cast<int>(TextWidth(cr, Split(item.text).text) + 0.5) + 2 * kBarPad;
    // The rectangle stops one row short of the bar, so a highlight leaves the bar's bottom row in
    // the face colour.
    l.bar.push_back(RECT{x, l.barTop, x + width, l.barTop + l.barHeight - 1});
    x += width;
  }
  // menuHot is checked against the current item count because the menu may have changed since the
  // tracker stored the index.
  if (w.menuDropped && w.menuHot >= 0 && w.menuHot < static_cast<int>(menu->items.size())) {
    const Menu* drop = FindMenu(menu->items[w.menuHot].popup);
    if (drop) {
      // The minimum keeps a drop-down of very short captions usable: 40 + 18 + 14 gives at least
      // 72 pixels.
      double widest = 40;
      for (const MenuItem& item : drop->items) {
        Caption c = Split(item.text);
        double width = TextWidth(cr, c.text);
        if (!c.accelerator.empty()) {
          // The 20 is the least gap between the caption and the accelerator, which is drawn flush
          // right.
          width += 20 + TextWidth(cr, c.accelerator);
        }
        widest = std::max(widest, width);
      }
      int left = l.bar[w.menuHot].left;
      int top = l.bar[w.menuHot].bottom + 1;
      int width = static_cast<int>(widest + 0.5) + kDropPadLeft + kDropPadRight;
      // Items start two pixels inside the box on each side. Item, separator, item take 18 + 8 + 18
      // = 44 rows, and the box is 48 high.
      int y = top + 2;
      for (const MenuItem& item : drop->items) {
        int h = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        l.dropItems.push_back(RECT{left + 2, y, left + width - 2, y + h});
        y += h;
      }
      l.drop = RECT{left, top, left + width, y + 2};
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return l;
}

// Takes the colour as 0xRRGGBB, with red in the high byte, unlike a COLORREF: 0x0A246A becomes 10,
// 36 and 106 out of 255.
void Fill(cairo_t* cr, double x, double y, double w, double h, DWORD rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// A caption with its mnemonic underlined; greyed items are drawn embossed.
void DrawCaption(cairo_t* cr, const std::string& raw, double x, double baseline, DWORD rgb,
                 double right) {
  Caption c = Split(raw);
  auto show = [&](const std::string& cp1252, double at, DWORD colour) {
    std::string utf8;
    gdi::AppendCp1252AsUtf8(cp1252.data(), cp1252.size(), utf8);
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         (colour & 0xFF) / 255.0);
    cairo_move_to(cr, at, baseline);
    cairo_show_text(cr, utf8.c_str());
  };
  show(c.text, x, rgb);
  if (c.mnemonic >= 0) {
    // The underline starts after the measured width of the text before the mnemonic and is as wide
    // as that one letter.
    double from = x + TextWidth(cr, c.text.substr(0, c.mnemonic));
    double to = from + TextWidth(cr, c.text.substr(c.mnemonic, 1));
    Fill(cr, from, baseline + 2, to - from, 1, rgb);
  }
  if (!c.accelerator.empty()) {
    show(c.accelerator, right - TextWidth(cr, c.accelerator), rgb);
  }
}

constexpr DWORD kFace = 0xD4D0C8;
constexpr DWORD kHighlight = 0x0A246A;
constexpr DWORD kGreyText = 0x808080;

// Goes up to the root window, because a key may arrive at a child while the bar belongs to the
// top-level window. A non-null result means that window has a live menu.
HWND MenuWindowLocked(HWND hwnd) {
  HWND top = RootOfLocked(hwnd);
  Window* w = Find(top);
  return w && w->menu && FindMenu(w->menu) ? top : nullptr;
}

void Redraw(HWND top) {
  CurrentBackend().WindowChanged(top);
}

// The scan code of a key message.
LPARAM ScanOf(LPARAM lParam) {
  return (lParam >> 16) & 0xFF;
}

// The tracking of one window's menu bar: a message loop of its own that takes the keys and
// clicks and dispatches everything else, so timers and posted messages go on.
class Tracker {
 public:
  explicit Tracker(HWND top) : top_(top) {}

  // Tracks from bar item `hot`, its drop-down open or not; the id chosen, or nothing.
  void Run(int hot, bool dropped) {
    // An opened drop-down starts with its first item that is no separator highlighted; a closed
    // one has no highlighted item.
    Set(hot, dropped, dropped ? FirstChoosable(hot, 0, 1) : -1);
    bool done = false;
    UINT_PTR chosen = 0;
    // Kept apart from the id because 0 is a possible command id and could not also mean "nothing
    // chosen".
    bool haveChoice = false;
    // Headless nobody but a script can end the menu: a script that forgets to is stopped.
    bool headless = !CurrentBackend().PumpsCallingThread();
    Clock::time_point safety = Clock::now() + kModalSafety;
    // The characters a keyboard queues beside a key (kCharsQueued) are the menu's when the
    // key is: Windows' menu loop translates no key, so none of them may reach a window.
    LPARAM keyScan = -1;
    while (!done) {
      MSG m;
      // A false result is no reason to stop by itself: the loop waits again unless it runs
      // headless and the deadline has passed.
      if (!NextMessage(&m, true, headless ? &safety : nullptr, nullptr)) {
        if (headless && Clock::now() >= safety) {
          break;
        }
        continue;
      }
      if (m.message == WM_QUIT) {
        // The quit message has been taken off the queue here, so it is posted again with its exit
        // code; otherwise the outer loop would never see it.
        PostQuitMessage(static_cast<int>(m.wParam));  // for the outer loop
        break;
      }
      {
        Lock lock = Guard();
        // A message dispatched in an earlier round may have destroyed the window. Then there is no
        // menu state to reset and nobody to receive a command.
        if (!Find(top_)) {
          return;
        }
      }
      if (m.message == WM_KEYDOWN) {
        done = Key(static_cast<UINT>(m.wParam), &chosen, &haveChoice);
        // A key with no characters queued sets -1, which no scan code equals because ScanOf yields
        // 0 to 255. A character is thus swallowed only when it comes from the last key taken.
        keyScan = (m.lParam & kCharsQueued) != 0 ? ScanOf(m.lParam) : -1;
      } else if (m.message == WM_CHAR && m.wParam >= 0x80) {
        // Letters and digits come as keys; other characters only as WM_CHAR.
        done = Mnemonic(static_cast<unsigned char>(m.wParam), &chosen, &haveChoice);
      } else if (m.message == WM_CHAR && ScanOf(m.lParam) == keyScan) {
        // A character of the key the menu took.
      } else if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN ||
                 m.message == WM_LBUTTONDBLCLK || m.message == WM_NCLBUTTONDOWN) {
        // The casts to short keep the sign for points left of or above the origin: 0xFFF6 is -10,
        // not 65526. Client presses are converted to the screen coordinates that a non-client
        // press already has.
        POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
        if (m.message != WM_NCLBUTTONDOWN) {
          ClientToScreen(m.hwnd, &p);
        }
        done = Press(p, &chosen, &haveChoice);
      } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_LBUTTONUP ||
                 m.message == WM_RBUTTONUP || m.message == WM_NCLBUTTONUP ||
                 m.message == WM_MOUSEMOVE) {
        // Releases belong to the tracking.
      } else {
        // Messages the menu does not want go to their windows, whose procedures run here with the
        // lock released.
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    }
    // The key that ended the menu leaves its characters behind it in the queue.
    if (keyScan >= 0) {
      DropQueuedCharsOfKey(keyScan);
    }
    // The highlight is cleared before the command is posted, so the bar is back to normal when the
    // handler runs.
    Set(-1, false, -1);
    if (haveChoice) {
      // Posted and not sent, so that the handler runs from the outer loop once tracking is over.
      // Only the low 16 bits of the id travel: 0x12345 arrives as 0x2345. The high word 0 marks a
      // menu command.
      PostMessageA(top_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    }
  }

 private:
  // Returns a copy, so callers can go on using the items after the lock is released, even if the
  // menu is changed or destroyed meanwhile.
  std::vector<MenuItem> BarItems() {
    Lock lock = Guard();
    Window* w = Find(top_);
    Menu* menu = w ? FindMenu(w->menu) : nullptr;
    return menu ? menu->items : std::vector<MenuItem>{};
  }

  // An index outside the bar, including the -1 for no highlight, gives an empty list, as does an
  // item whose drop-down no longer exists.
  std::vector<MenuItem> DropItems(int hot) {
    std::vector<MenuItem> bar = BarItems();
    if (hot < 0 || hot >= static_cast<int>(bar.size())) {
      return {};
    }
    Lock lock = Guard();
    Menu* drop = FindMenu(bar[hot].popup);
    return drop ? drop->items : std::vector<MenuItem>{};
  }

  // The next item from `from` in direction `step` that is no separator (-1 for none).
  int FirstChoosable(int hot, int from, int step) {
    std::vector<MenuItem> items = DropItems(hot);
    int n = static_cast<int>(items.size());
    for (int k = 0; k < n; ++k) {
      // The second + n is needed because % keeps the sign in C++. With 5 items, from -1 and step
      // -1, the first index tried is 4 and the next 3, so moving up from the top wraps to the
      // bottom. Greyed items are returned too: they can be highlighted but not chosen.
      int i = ((from + step * k) % n + n) % n;
      if (!(items[i].flags & MF_SEPARATOR)) {
        return i;
      }
    }
    return -1;
  }

  // The one place that changes the tracking state. It writes the Window's fields, used for
  // drawing, and the tracker's own copies under one lock, so the two agree. A drop-down cannot be
  // open without a highlighted bar item.
  void Set(int hot, bool dropped, int dropHot) {
    {
      Lock lock = Guard();
      Window* w = Find(top_);
      if (!w) {
        return;
      }
      w->menuHot = hot;
      w->menuDropped = dropped && hot >= 0;
      w->menuDropHot = dropHot;
      hot_ = hot;
      dropped_ = w->menuDropped;
      dropHot_ = dropHot;
    }
    Redraw(top_);
  }

  // An MF_POPUP item whose menu is empty or gone counts as having no drop-down, so Open only
  // highlights it.
  bool HasDrop(int hot) {
    std::vector<MenuItem> bar = BarItems();
    return hot >= 0 && hot < static_cast<int>(bar.size()) && (bar[hot].flags & MF_POPUP) &&
           !DropItems(hot).empty();
  }

  void Open(int hot) { Set(hot, HasDrop(hot), HasDrop(hot) ? FirstChoosable(hot, 0, 1) : -1); }

  // Choosing an item of the bar (without a drop-down) or of the drop-down; greyed items and
  // separators end nothing.
  bool Choose(const MenuItem& item, UINT_PTR* chosen, bool* have) {
    // A popup item holds a menu handle and its id stays 0, so it must not be reported as a
    // command.
    if (!Choosable(item) || (item.flags & MF_POPUP)) {
      return false;
    }
    *chosen = item.id;
    *have = true;
    return true;
  }

  // Returns true when tracking should end; a choice, if there is one, comes back through chosen
  // and have.
  bool Key(UINT vk, UINT_PTR* chosen, bool* have) {
    std::vector<MenuItem> bar = BarItems();
    int n = static_cast<int>(bar.size());
    // Ends tracking when the menu has vanished or is empty, which also keeps the % n below from
    // dividing by zero.
    if (n == 0) {
      return true;
    }
    switch (vk) {
      case VK_ESCAPE:
        // Escape works in two stages: the first closes the drop-down and keeps the bar
        // highlighted, the next ends tracking.
        if (dropped_) {
          Set(hot_, false, -1);
          return false;
        }
        return true;
      case VK_F10:
      case VK_MENU:
        return true;
      case VK_LEFT:
      case VK_RIGHT: {
        // Left adds n - 1 so that the sum stays positive: with 3 items, Left from 0 gives (0 + 2)
        // % 3 = 2.
        int next = ((hot_ < 0 ? 0 : hot_) + (vk == VK_RIGHT ? 1 : n - 1)) % n;
        if (dropped_) {
          // Moving sideways with a drop-down open opens the neighbour's at once; with none open
          // only the highlight moves.
          Open(next);
        } else {
          Set(next, false, -1);
        }
        return false;
      }
      case VK_UP:
      case VK_DOWN:
        if (!dropped_) {
          if (HasDrop(hot_)) {
            Open(hot_);
          }
          return false;
        }
        // The step past either end is wrapped by FirstChoosable: Down from item 3 of 4 asks for 4
        // and gets 0, or the next one if that is a separator.
        Set(hot_, true,
            FirstChoosable(hot_, dropHot_ + (vk == VK_DOWN ? 1 : -1), vk == VK_DOWN ? 1 : -1));
        return false;
      case VK_RETURN:
        if (!dropped_) {
          if (HasDrop(hot_)) {
            Open(hot_);
            return false;
          }
          // Tracking ends whatever Choose answers; it is called for the choice it records. The
          // test of hot_ comes first so that bar is not indexed with -1.
          return hot_ < 0 || Choose(bar[hot_], chosen, have) || true;
        }
        {
          std::vector<MenuItem> items = DropItems(hot_);
          if (dropHot_ < 0 || dropHot_ >= static_cast<int>(items.size())) {
            return false;
          }
          Choose(items[dropHot_], chosen, have);
          return true;  // a greyed item closes the menu without a command
        }
      default:
        // The virtual key codes of letters and digits equal their capital ASCII characters, so vk
        // can serve as the character.
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
          return Mnemonic(static_cast<unsigned char>(vk), chosen, have);
        }
        return false;
    }
  }

  // Searches the open drop-down, or the bar when none is open, and only the first match counts. An
  // unavailable match in a drop-down leaves it open, while one on the bar ends tracking without a
  // command.
  bool Mnemonic(unsigned char ch, UINT_PTR* chosen, bool* have) {
    unsigned char want = kernel::UpperCp1252(ch);
    std::vector<MenuItem> items = dropped_ ? DropItems(hot_) : BarItems();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      if (MnemonicOf(items[i]) != want) {
        continue;
      }
      if (dropped_) {
        if (!Choosable(items[i])) {
          return false;
        }
        return Choose(items[i], chosen, have);
      }
      if (HasDrop(i)) {
        Open(i);
        return false;
      }
      return Choose(items[i], chosen, have) || true;
    }
    return false;
  }

  bool Press(POINT screen, UINT_PTR* chosen, bool* have) {
    Layout l;
    POINT p{};
    {
      Lock lock = Guard();
      Window* w = Find(top_);
      if (!w) {
        return true;
      }
      // The layout is computed anew for the press, so it fits the menu as it is now.
      l = LayoutLocked(*w);
      POINT origin = ClientOriginOnScreen(*w);
      RECT in = Insets(*w);
      // Turns a screen point into the window coordinates of the layout. With the client origin at
      // (104, 142) and insets of 4 and 42, a press at (110, 130) becomes (10, 30), which lies
      // above the client area.
      p = POINT{screen.x - origin.x + in.left, screen.y - origin.y + in.top};
    }
    auto inside = [&p](const RECT& r) {
      // Right and bottom edges are excluded, so a press on the border between two bar items
      // belongs to just one of them.
      return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    };
    for (int i = 0; i < static_cast<int>(l.bar.size()); ++i) {
      if (inside(l.bar[i])) {
        // A second press on the item whose drop-down is open closes the menu.
        if (i == hot_ && dropped_) {
          return true;
        }
        if (HasDrop(i)) {
          Open(i);
          return false;
        }
        std::vector<MenuItem> bar = BarItems();
        return Choose(bar[i], chosen, have) || true;
      }
    }
    if (dropped_ && inside(l.drop)) {
      std::vector<MenuItem> items = DropItems(hot_);
      for (int i = 0;
           i < static_cast<int>(l.dropItems.size()) && i < static_cast<int>(items.size()); ++i) {
        if (inside(l.dropItems[i])) {
          if (!Choosable(items[i])) {
            return false;  // greyed items and separators take no click
          }
          return Choose(items[i], chosen, have);
        }
      }
      // A press on the drop-down's border hits no item and leaves the menu open.
      return false;
    }
    return true;  // a click elsewhere closes the menu
  }

  HWND top_;
  int hot_ = -1;
  bool dropped_ = false;
  int dropHot_ = -1;
};

// True while Alt has gone down with no other key pressed after it. Only then does its release
// start the menu, so Alt used in a shortcut does not.
thread_local bool t_altAlone = false;

void DestroyMenuLocked(HMENU h) {
  auto it = Menus().find(h);
  if (it == Menus().end()) {
    return;
  }
  // The submenu handles are copied out first because erasing the entry destroys the item list.
  // Erasing before descending also means that a handle met a second time is simply not found.
  std::vector<HMENU> popups;
  for (const MenuItem& item : it->second.items) {
    if (item.popup) {
      popups.push_back(item.popup);
    }
  }
  Menus().erase(it);
  for (HMENU p : popups) {
    DestroyMenuLocked(p);
  }
}

// The item named by command (searched in drop-downs too) or by position.
MenuItem* ItemLocked(HMENU h, UINT id, UINT flags) {
  Menu* menu = FindMenu(h);
  if (!menu) {
    return nullptr;
  }
  // A position counts only within the given menu; drop-downs are searched for commands alone.
  if (flags & MF_BYPOSITION) {
    return id < menu->items.size() ? &menu->items[id] : nullptr;
  }
  for (MenuItem& item : menu->items) {
    // Popup items are never matched by command, but their contents are searched, depth first, and
    // the first match is returned. The pointer goes stale when an item is appended to its menu, so
    // use it under the same lock.
    if (!(item.flags & MF_POPUP) && item.id == id) {
      return &item;
    }
    if (item.flags & MF_POPUP) {
      if (MenuItem* inner = ItemLocked(item.popup, id, flags)) {
        return inner;
      }
    }
  }
  return nullptr;
}

HMENU NewMenuLocked() {
  HMENU h = reinterpret_cast<HMENU>(g_nextMenu);
  g_nextMenu += 4;
  // Indexing the map creates the empty entry, and that entry is what makes the handle valid for
  // FindMenu.
  Menus()[h];
  return h;
}

// The handle must belong to an existing menu, as the result of FindMenu is used unchecked. For
// MF_POPUP the id argument carries the submenu's handle.
void AppendLocked(HMENU h, UINT flags, UINT_PTR id, const char* text) {
  MenuItem item;
  // Only the flags used here are stored, so the lookup mode and other bits of the caller's value
  // do not reach the item.
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR);
  if (flags & MF_POPUP) {
    item.popup = reinterpret_cast<HMENU>(id);
  } else {
    item.id = id;
  }
  if (text && !(flags & MF_SEPARATOR)) {
    item.text = text;
  }
  FindMenu(h)->items.push_back(item);
}

}  // namespace

// Tests the same conditions as LayoutLocked, so that the height reported and the bar laid out
// agree.
int MenuBarHeightLocked(const Window& w) {
  if ((w.style & WS_CHILD) || !w.menu || !FindMenu(w.menu)) {
    return 0;
  }
  return MetricLocked(SM_CYMENU);
}

// ox and oy are where the window's top left corner lies on the target surface; they are added to
// each window coordinate.
void DrawMenuBarLocked(cairo_t* cr, const Window& w, double ox, double oy) {
  Layout l = LayoutLocked(w);
  if (l.barHeight == 0) {
    return;
  }
  const Menu* menu = FindMenu(w.menu);
  cairo_save(cr);
  RECT in = Insets(w);
  Fill(cr, ox + in.left, oy + l.barTop, (w.rect.right - w.rect.left) - in.left - in.right,
       l.barHeight, kFace);
  UseFont(cr);
  for (std::size_t i = 0; i < l.bar.size(); ++i) {
    const RECT& r = l.bar[i];
    bool hot = static_cast<int>(i) == w.menuHot;
    if (hot) {
      Fill(cr, ox + r.left, oy + r.top, r.right - r.left, r.bottom - r.top, kHighlight);
    }
    DWORD colour = hot ? 0xFFFFFF : (Choosable(menu->items[i]) ? 0x000000 : kGreyText);
    DrawCaption(cr, menu->items[i].text, ox + r.left + kBarPad, oy + r.top + 13, colour, 0);
  }
  cairo_restore(cr);
}

void DrawMenuDropLocked(cairo_t* cr, const Window& w, double ox, double oy) {
  Layout l = LayoutLocked(w);
  if (l.dropItems.empty()) {
    return;
  }
  // A non-empty dropItems proves that the menu, the highlighted index and its popup were found
  // under this same lock, so the chain needs no further checks.
  const Menu* drop = FindMenu(FindMenu(w.menu)->items[w.menuHot].popup);
  cairo_save(cr);
  UseFont(cr);
  const RECT& d = l.drop;
  Fill(cr, ox + d.left, oy + d.top, d.right - d.left, d.bottom - d.top, 0x404040);
  // Filling the inside one pixel smaller leaves the darker fill showing as the border.
  Fill(cr, ox + d.left + 1, oy + d.top + 1, d.right - d.left - 2, d.bottom - d.top - 2, kFace);
  for (std::size_t i = 0; i < l.dropItems.size(); ++i) {
    const RECT& r = l.dropItems[i];
    const MenuItem& item = drop->items[i];
    if (item.flags & MF_SEPARATOR) {
      // A grey row above a white one, near the middle of the separator's 8 rows, looks like an
      // engraved line.
      Fill(cr, ox + r.left + 1, oy + r.top + 3, r.right - r.left - 2, 1, kGreyText);
      Fill(cr, ox + r.left + 1, oy + r.top + 4, r.right - r.left - 2, 1, 0xFFFFFF);
      continue;
    }
    bool hot = static_cast<int>(i) == w.menuDropHot;
    if (hot) {
      Fill(cr, ox + r.left, oy + r.top, r.right - r.left, r.bottom - r.top, kHighlight);
    }
    // Greyed items stay grey even when highlighted.
    DWORD colour = !Choosable(item) ? kGreyText : (hot ? 0xFFFFFF : 0x000000);
    // The 2 at either end undoes the item's inset, so the paddings count from the edges of the
    // box: the text starts 18 pixels in and the accelerator ends 14 before the right edge.
    DrawCaption(cr, item.text, ox + r.left + kDropPadLeft - 2, oy + r.top + 13, colour,
                ox + r.right - kDropPadRight + 2);
  }
  cairo_restore(cr);
}

// The system menu exists only after GetSystemMenu has built it; until then no one can have greyed
// its close item, so the answer is false.
bool CloseGreyedLocked(const Window& w) {
  if (!w.systemMenu) {
    return false;
  }
  MenuItem* item = ItemLocked(w.systemMenu, SC_CLOSE, MF_BYCOMMAND);
  return item && (item->flags & (MF_GRAYED | MF_DISABLED));
}

// Destroys both menus together with their submenus and clears the handles, so the window is left
// with none that FindMenu would reject.
void ForgetMenusLocked(Window& w) {
  if (w.menu) {
    DestroyMenuLocked(w.menu);
  }
  if (w.systemMenu) {
    DestroyMenuLocked(w.systemMenu);
  }
  w.menu = w.systemMenu = nullptr;
}

// Returns true when the message has been used up and false when the caller should go on with it.
// Tracking runs inside this call, so it may return only after the menu has closed.
bool MenuDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_NCLBUTTONDOWN) {
    return false;
  }
  HWND top;
  bool closeGreyed;
  {
    Lock lock = Guard();
    HWND root = RootOfLocked(hwnd);
    Window* w = Find(root);
    if (!w) {
      return false;
    }
    closeGreyed = CloseGreyedLocked(*w);
    top = MenuWindowLocked(hwnd);
  }
  bool alt = GetKeyState(VK_MENU) < 0;
  if (message == WM_KEYDOWN) {
    bool wasAltAlone = t_altAlone;
    // Bit 30 of lParam says the key was already down. Any key but Alt clears the flag, and a fresh
    // press of Alt sets it.
    t_altAlone = wParam == VK_MENU && !(lParam & (LPARAM{1} << 30));
    if (wParam == VK_MENU) {
      // An auto-repeated Alt keeps the earlier state: held alone it still counts as alone, but it
      // does not after another key was pressed.
      t_altAlone = t_altAlone || wasAltAlone;
      return false;
    }
    if (alt && wParam == VK_F4) {
      HWND root;
      {
        Lock lock = Guard();
        root = RootOfLocked(hwnd);
      }
      // With the close item greyed, Alt+F4 does nothing but is still used up.
      if (!closeGreyed) {
        SendMessageA(root, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return true;
    }
    if (!top) {
      return false;
    }
    if (wParam == VK_F10 && !alt) {
      // F10 only highlights the first bar item; its drop-down waits for a further key or click.
      Tracker(top).Run(0, false);
      return true;
    }
    if (alt && ((wParam >= 'A' && wParam <= 'Z') || (wParam >= '0' && wParam <= '9'))) {
      std::vector<MenuItem> bar;
      {
        Lock lock = Guard();
        bar = FindMenu(Find(top)->menu)->items;
      }
      for (int i = 0; i < static_cast<int>(bar.size()); ++i) {
        if (MnemonicOf(bar[i]) == wParam) {
          // The letter is the menu's: what the display queued for it types nothing.
          if ((lParam & kCharsQueued) != 0) {
            DropQueuedCharsOfKey(ScanOf(lParam));
          }
          Tracker tracker(top);
          if (bar[i].flags & MF_POPUP) {
            // An item with a drop-down starts tracking with it open; a plain item posts its
            // command straight away, without a tracking loop.
            tracker.Run(i, true);
          } else if (Choosable(bar[i])) {
            PostMessageA(top, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(bar[i].id), 0), 0);
          }
          return true;
        }
      }
    }
    return false;
  }
  if (message == WM_KEYUP) {
    if (wParam == VK_MENU && t_altAlone) {
      // Cleared before Run, whose loop may dispatch messages that come back to this function.
      t_altAlone = false;
      if (top) {
        Tracker(top).Run(0, false);
        return true;
      }
    }
    return false;
  }
  // A press on the bar (screen coordinates): its item opens.
  if (wParam != HTMENU || !top) {
    return false;
  }
  int hit = -1;
  {
    Lock lock = Guard();
    Window* w = Find(top);
    Layout l = LayoutLocked(*w);
    POINT origin = ClientOriginOnScreen(*w);
    RECT in = Insets(*w);
    // The same conversion from screen to window coordinates as in Tracker::Press.
    POINT p{static_cast<short>(LOWORD(lParam)) - origin.x + in.left,
            static_cast<short>(HIWORD(lParam)) - origin.y + in.top};
    for (int i = 0; i < static_cast<int>(l.bar.size()); ++i) {
      const RECT& r = l.bar[i];
      if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
        hit = i;
      }
    }
  }
  // The press was on the bar but beside its items: it is used up with no effect.
  if (hit < 0) {
    return true;
  }
  std::vector<MenuItem> bar;
  {
    Lock lock = Guard();
    bar = FindMenu(Find(top)->menu)->items;
  }
  if (bar[hit].flags & MF_POPUP) {
    Tracker(top).Run(hit, true);
  } else if (Choosable(bar[hit])) {
    PostMessageA(top, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(bar[hit].id), 0), 0);
  }
  return true;
}

}  // namespace w32::user

using namespace w32::user;

extern "C" {

HMENU WINAPI CreateMenu(void) {
  Lock lock = Guard();
  return NewMenuLocked();
}

BOOL WINAPI DestroyMenu(HMENU hMenu) {
  Lock lock = Guard();
  if (!FindMenu(hMenu)) {
    SetLastError(1401);  // ERROR_INVALID_MENU_HANDLE
    return FALSE;
  }
  // Windows using this menu as their bar are detached first, so none is left with a dead handle in
  // its menu field.
  for (auto& [handle, w] : S().windows) {
    if (w->menu == hMenu) {
      w->menu = nullptr;
    }
  }
  DestroyMenuLocked(hMenu);
  return TRUE;
}

BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  Lock lock = Guard();
  // A submenu must already exist when it is attached, so drop-downs are built before or apart from
  // the bar and then appended.
  if (!FindMenu(hMenu) || ((uFlags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(uIDNewItem)))) {
    SetLastError(1401);
    return FALSE;
  }
  AppendLocked(hMenu, uFlags, uIDNewItem, lpNewItem);
  return TRUE;
}

BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
  POINT before{};
  POINT after{};
  {
    Lock lock = Guard();
    Window* w = Find(hWnd);
    if (!w) {
      SetLastError(kErrorInvalidWindowHandle);
      return FALSE;
    }
    // A null hMenu is allowed and removes the bar.
    if ((w->style & WS_CHILD) || (hMenu && !FindMenu(hMenu))) {
      SetLastError(1401);
      return FALSE;
    }
    // The origin is taken on both sides of the assignment because the bar changes where the client
    // area begins. The menu replaced here is not destroyed and stays valid for its owner.
    before = ClientOriginOnScreen(*w);
    w->menu = hMenu;
    after = ClientOriginOnScreen(*w);
  }
  // As the frame changed: the client origin moves and the client height changes.
  if (before.x != after.x || before.y != after.y) {
    Lock lock = Guard();
    Window* w = Find(hWnd);
    RECT in = w ? Insets(*w) : RECT{};
    POINT origin{w ? w->rect.left + in.left : 0, w ? w->rect.top + in.top : 0};
    // The lock is released before Send, as the window procedure may call back into these
    // functions.
    lock.unlock();
    Send(hWnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
  NotifyFrameChanged(hWnd);
  CurrentBackend().WindowChanged(hWnd);
  return TRUE;
}

HMENU WINAPI GetMenu(HWND hWnd) {
  Lock lock = Guard();
  Window* w = Find(hWnd);
  return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  HWND changed = nullptr;
  UINT previous;
  {
    Lock lock = Guard();
    MenuItem* item = ItemLocked(hMenu, uIDEnableItem, uEnable);
    if (!item) {
      // -1 means no such item, which differs from 0, the answer for an item that was enabled
      // before.
      return -1;
    }
    previous = item->flags & (MF_GRAYED | MF_DISABLED);
    // uEnable carries both the lookup mode and the new state. With neither grey nor disabled set,
    // both bits are cleared: an item with MF_GRAYED (1) becomes enabled and the call returns 1.
    item->flags =
        (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    for (auto& [handle, w] : S().windows) {
      if (w->menu && !(w->style & WS_CHILD)) {
        changed = handle;
      }
    }
  }
  if (changed) {
    Redraw(changed);
  }
  return static_cast<BOOL>(previous);
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  Lock lock = Guard();
  MenuItem* item = ItemLocked(hMenu, uId, uFlags);
  if (!item) {
    return static_cast<UINT>(-1);
  }
  UINT state = item->flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP);
  if (item->flags & MF_POPUP) {
    Menu* popup = FindMenu(item->popup);
    // For a popup the item count goes above the low byte: a drop-down with 3 items gives 0x10 |
    // 0x300 = 0x310.
    state = (state & 0xFF) | (static_cast<UINT>(popup ? popup->items.size() : 0) << 8);
  }
  return state;
}

HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
  Lock lock = Guard();
  Window* w = Find(hWnd);
  if (!w) {
    SetLastError(kErrorInvalidWindowHandle);
    return nullptr;
  }
  // Reverting discards the window's altered copy and returns null; the next call without bRevert
  // builds a fresh one.
  if (bRevert) {
    if (w->systemMenu) {
      DestroyMenuLocked(w->systemMenu);
      w->systemMenu = nullptr;
    }
    return nullptr;
  }
  // Built on first request and kept, so later calls return the same handle and changes to its
  // items last.
  if (!w->systemMenu) {
    w->systemMenu = NewMenuLocked();
    AppendLocked(w->systemMenu, MF_STRING, SC_RESTORE, "&Restore");
    AppendLocked(w->systemMenu, MF_STRING, SC_MOVE, "&Move");
    AppendLocked(w->systemMenu, MF_STRING, SC_SIZE, "&Size");
    AppendLocked(w->systemMenu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendLocked(w->systemMenu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendLocked(w->systemMenu, MF_SEPARATOR, 0, nullptr);
    AppendLocked(w->systemMenu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  }
  return w->systemMenu;
}

}  // extern "C"
