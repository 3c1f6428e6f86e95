// The "edit" control: a multi-line editor over CP1252 text with CR LF lines, its caret,
// selection by keys and mouse, the clipboard, both scroll bars, the text limit and EN_CHANGE.
// Every key is handled in the window procedure, so a subclass sees it first.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "user/backend.h"
#include "user/internal.h"
#include "w32/gdi.h"

namespace w32::user {

namespace {

constexpr std::size_t kDefaultLimit = 30000;  // characters the user may type in

// Offsets are byte positions in text. lines starts with 0 and holds the offset after each CR LF
// pair, so it is never empty; anchor and caret stay within the text and may stand in either order.
struct Edit {
  std::string text;
  std::vector<std::size_t> lines{0};  // start offset of each line
  std::size_t anchor = 0;             // the selection runs from anchor to caret
  std::size_t caret = 0;
  int goalX = -1;  // the x Up and Down keep to (-1: from the caret)
  std::size_t limit = kDefaultLimit;
  HFONT font = nullptr;
  int widths[256] = {};
  int lineHeight = 16;
  int tabWidth = 56;
  int topLine = 0;
  int scrollX = 0;
  bool focused = false;
  bool dragging = false;
  std::size_t longest = 0;  // bytes of the longest line, for the horizontal bar
  bool longestKnown = false;
  bool updatingBars = false;
};

std::mutex g_mutex;  // the map only; each control is used by its own thread
std::map<HWND, std::shared_ptr<Edit>>& Edits() {
  static std::map<HWND, std::shared_ptr<Edit>> edits;
  return edits;
}

std::string& Clipboard() {
  static std::string clip;
  return clip;
}
std::mutex g_clipMutex;

// Hands out a shared pointer, so the map lock is held for the lookup alone and the state outlives
// an erase from the map while a caller still uses it.
std::shared_ptr<Edit> Of(HWND hwnd) {
  std::lock_guard lock(g_mutex);
  auto it = Edits().find(hwnd);
  return it == Edits().end() ? nullptr : it->second;
}

std::size_t LineOf(const Edit& e, std::size_t pos) {
  return static_cast<std::size_t>(std::upper_bound(e.lines.begin(), e.lines.end(), pos) -
                                  e.lines.begin()) -
         1;
}

std::size_t LineEnd(const Edit& e, std::size_t line) {
  return line + 1 < e.lines.size() ? e.lines[line + 1] - 2 : e.text.size();
}

// Replaces [from, to) by `insert` and mends the line starts around the change only.
void Replace(Edit& e, std::size_t from, std::size_t to, std::string_view insert) {
  std::size_t first = LineOf(e, from);
  // One line beyond the change is rescanned too, because an edit can touch the break that ends the
  // line: inserting between its CR and LF moves or removes the next line's start.
  std::size_t last = std::min(LineOf(e, to) + 1, e.lines.size() - 1);
  bool toEnd = last + 1 >= e.lines.size();
  std::size_t regionEnd = toEnd ? e.text.size() : e.lines[last + 1];
  e.text.replace(from, to - from, insert);
  e.longestKnown = false;
  std::ptrdiff_t delta =
      static_cast<std::ptrdiff_t>(insert.size()) - static_cast<std::ptrdiff_t>(to - from);
  std::size_t start = e.lines[first];
  e.lines.erase(e.lines.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                e.lines.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  // The starts behind the rescanned region keep their breaks and just shift by the change in
  // length.
  for (std::size_t i = first + 1; i < e.lines.size(); ++i) {
    e.lines[i] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(e.lines[i]) + delta);
  }
  std::size_t scanEnd =
      toEnd ? e.text.size()
            : static_cast<std::size_t>(static_cast<std::ptrdiff_t>(regionEnd) + delta);
  std::vector<std::size_t> found;
  for (std::size_t p = start; p + 1 < scanEnd; ++p) {
    // A break ending exactly at scanEnd is skipped, since the start after it is still in the list.
    // Inserting CR LF at 1 in "ab", "cd", "ef" (starts 0, 4, 8) leaves {0, 10} after the shift;
    // the scan finds 3 and 6 and skips 10, giving {0, 3, 6, 10}.
    if (e.text[p] == '\r' && e.text[p + 1] == '\n' && (p + 2 < scanEnd || toEnd)) {
      found.push_back(p + 2);
    }
  }
  e.lines.insert(e.lines.begin() + static_cast<std::ptrdiff_t>(first) + 1, found.begin(),
                 found.end());
}

// Gives the x from the start of the line, before horizontal scrolling. A tab goes to the next
// multiple of tabWidth, and from a stop to the one after: with 56, both 56 and 60 lead to 112.
// Paint and PosAtX must use the same rule, or caret, clicks and text drift apart.
int XOf(const Edit& e, std::size_t pos) {
  std::size_t line = LineOf(e, pos);
  int x = 0;
  for (std::size_t i = e.lines[line]; i < pos; ++i) {
    unsigned char c = static_cast<unsigned char>(e.text[i]);
    x = c == '\t' ? (x / e.tabWidth + 1) * e.tabWidth : x + e.widths[c];
  }
  return x;
}

// The position in `line` nearest to x.
std::size_t PosAtX(const Edit& e, std::size_t line, int targetX) {
  std::size_t end = LineEnd(e, line);
  int x = 0;
  for (std::size_t i = e.lines[line]; i < end; ++i) {
    unsigned char c = static_cast<unsigned char>(e.text[i]);
    int next = c == '\t' ? (x / e.tabWidth + 1) * e.tabWidth : x + e.widths[c];
    // The character's middle decides the side: for one spanning 10 to 18 the border is 14, so 13
    // gives the position before it and 14 the one after.
    if (targetX < (x + next + 1) / 2) {
      return i;
    }
    x = next;
  }
  return end;
}

// Caches a width for each byte value, so layout needs no device context later. It must run again
// whenever the font changes. Without a font set, the context's own font is measured.
void MeasureFont(HWND hwnd, Edit& e) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = e.font ? SelectObject(dc, e.font) : nullptr;
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // At least 1, because VisibleLines and PosAtPoint divide by it; tabWidth below is kept above
  // zero for the same reason.
  e.lineHeight = std::max<int>(tm.tmHeight, 1);
  for (int c = 0; c < 256; ++c) {
    char ch = static_cast<char>(c);
    SIZE size{};
    GetTextExtentPoint32A(dc, &ch, 1, &size);
    e.widths[c] = size.cx;
  }
  // Line break bytes take no room, so a position between CR and LF has the same x as the line's
  // end.
  e.widths[int{'\r'}] = e.widths[int{'\n'}] = 0;
  e.tabWidth = std::max<int>(8 * std::max<int>(tm.tmAveCharWidth, 1), 1);
  if (old) {
    SelectObject(dc, old);
  }
  ReleaseDC(hwnd, dc);
}

SIZE Client(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  return SIZE{rc.right, rc.bottom};
}

int VisibleLines(HWND hwnd, const Edit& e) {
  // Counts whole lines only, and at least one, so that paging moves even in a very low window.
  return std::max(1, static_cast<int>(Client(hwnd).cy) / e.lineHeight);
}

void UpdateBars(HWND hwnd, Edit& e) {
  // A bar that comes or goes resizes the client area and sends WM_SIZE, which lands here
  // again: the outermost call settles both bars against the client area as it becomes, in a
  // few rounds at most (a size where each bar makes the other come and go has no fixed point).
  if (e.updatingBars) {
    return;
  }
  e.updatingBars = true;
  // Measuring each line is costly in a long text, so the result is kept until Replace clears the
  // flag; scrolling and resizing reuse it.
  if (!e.longestKnown) {
    e.longest = 0;
    for (std::size_t i = 0; i < e.lines.size(); ++i) {
      e.longest = std::max(e.longest, LineEnd(e, i) - e.lines[i]);
    }
    e.longestKnown = true;
  }
  for (int round = 0; round < 3; ++round) {
    const SIZE before = Client(hwnd);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = static_cast<int>(e.lines.size()) - 1;
    si.nPage = static_cast<UINT>(VisibleLines(hwnd, e));
    si.nPos = e.topLine;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    // The width is an estimate, the longest line's byte count times the width of M, capped so that
    // it fits an int.
    si.nMax = static_cast<int>(std::min<std::size_t>(e.longest * e.widths[int{'M'}], 1 << 30));
    // The client area is asked for again here, because setting the vertical bar may just have
    // narrowed it.
    si.nPage = static_cast<UINT>(std::max<LONG>(Client(hwnd).cx, 1));
    si.nPos = e.scrollX;
    SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
    const SIZE after = Client(hwnd);
    if (after.cx == before.cx && after.cy == before.cy) {
      break;
    }
  }
  e.updatingBars = false;
}

void PlaceCaret(HWND, Edit& e) {
  // The caret is shared by the thread, so without the focus this could move one that belongs to
  // another window.
  if (e.focused) {
    int line = static_cast<int>(LineOf(e, e.caret));
    SetCaretPos(XOf(e, e.caret) - e.scrollX, (line - e.topLine) * e.lineHeight);
  }
}

// Scrolls so that the caret is seen.
void ShowCaretPlace(HWND hwnd, Edit& e) {
  SIZE client = Client(hwnd);
  int line = static_cast<int>(LineOf(e, e.caret));
  int visible = VisibleLines(hwnd, e);
  int top = e.topLine;
  if (line < top) {
    top = line;
  } else if (line >= top + visible) {
    top = line - visible + 1;
  }
  int x = XOf(e, e.caret);
  int sx = e.scrollX;
  if (x < sx) {
    // Sideways the view jumps so that typing does not scroll at each character. In a client 400
    // wide, a caret at x 500 with scrollX 0 sets scrollX to 200 and stands at 300; leaving on the
    // left puts it a quarter in from the edge.
    sx = std::max(0, x - static_cast<int>(client.cx) / 4);
  } else if (x >= sx + client.cx - 1) {
    sx = x - static_cast<int>(client.cx) * 3 / 4;
  }
  if (top != e.topLine || sx != e.scrollX) {
    e.topLine = top;
    e.scrollX = std::max(0, sx);
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

void Changed(HWND hwnd, Edit& e, bool notify) {
  // The bars go first, as one that appears shrinks the client area which ShowCaretPlace measures;
  // the caret is placed last, from the final scroll offsets.
  UpdateBars(hwnd, e);
  ShowCaretPlace(hwnd, e);
  PlaceCaret(hwnd, e);
  InvalidateRect(hwnd, nullptr, FALSE);
  if (notify) {
    HWND parent = GetParent(hwnd);
    if (parent) {
      // The parent is told synchronously after the state is complete, so its handler can already
      // read the new text.
      SendMessageA(parent, WM_COMMAND,
                   MAKEWPARAM(static_cast<WORD>(GetWindowLongPtrA(hwnd, GWLP_ID)), EN_CHANGE),
                   reinterpret_cast<LPARAM>(hwnd));
    }
  }
}

// Moves the caret and, unless extending, drops the selection by bringing the anchor along. goalX
// is left to the callers, since vertical moves must keep it.
void Moved(HWND hwnd, Edit& e, std::size_t to, bool extend) {
  e.caret = to;
  if (!extend) {
    e.anchor = to;
  }
  ShowCaretPlace(hwnd, e);
  PlaceCaret(hwnd, e);
  InvalidateRect(hwnd, nullptr, FALSE);
}

std::size_t SelFrom(const Edit& e) {
  return std::min(e.anchor, e.caret);
}
std::size_t SelTo(const Edit& e) {
  return std::max(e.anchor, e.caret);
}

// Typing: replaces the selection; refused with a beep past the limit.
bool Type(HWND hwnd, Edit& e, std::string_view insert) {
  std::size_t from = SelFrom(e);
  std::size_t to = SelTo(e);
  // Compares the length after the replacement: at 30000 of 30000 with 5 selected, inserting 5
  // passes and 6 is refused as a whole, with text and selection untouched. An empty insert passes,
  // so a text set beyond the limit can still be shortened.
  if (e.text.size() - (to - from) + insert.size() > e.limit && !insert.empty()) {
    MessageBeep(MB_OK);
    HWND parent = GetParent(hwnd);
    if (parent) {
      SendMessageA(parent, WM_COMMAND,
                   MAKEWPARAM(static_cast<WORD>(GetWindowLongPtrA(hwnd, GWLP_ID)), EN_MAXTEXT),
                   reinterpret_cast<LPARAM>(hwnd));
    }
    return false;
  }
  Replace(e, from, to, insert);
  e.caret = e.anchor = from + insert.size();
  e.goalX = -1;
  Changed(hwnd, e, true);
  return true;
}

// A CR LF pair is one step here and in StepRight, so the keys do not stop inside a break and
// Backspace or Delete removes both bytes.
std::size_t StepLeft(const Edit& e, std::size_t pos) {
  if (pos == 0) {
    return 0;
  }
  if (pos >= 2 && e.text[pos - 1] == '\n' && e.text[pos - 2] == '\r') {
    return pos - 2;
  }
  return pos - 1;
}

std::size_t StepRight(const Edit& e, std::size_t pos) {
  if (pos >= e.text.size()) {
    return e.text.size();
  }
  if (pos + 1 < e.text.size() && e.text[pos] == '\r' && e.text[pos + 1] == '\n') {
    return pos + 2;
  }
  return pos + 1;
}

std::size_t LineMove(HWND hwnd, Edit& e, int lines) {
  // The wanted x is taken at the first vertical move and kept for the following ones, so passing
  // through a short line does not lose the column. Only the target is returned; KeyDown moves the
  // caret.
  if (e.goalX < 0) {
    e.goalX = XOf(e, e.caret);
  }
  long long line = static_cast<long long>(LineOf(e, e.caret)) + lines;
  line = std::clamp<long long>(line, 0, static_cast<long long>(e.lines.size()) - 1);
  (void)hwnd;
  return PosAtX(e, static_cast<std::size_t>(line), e.goalX);
}

void Copy(HWND hwnd, const Edit& e) {
  std::string text = e.text.substr(SelFrom(e), SelTo(e) - SelFrom(e));
  {
    std::lock_guard lock(g_clipMutex);
    // A copy stays in the process for pasting when the backend offers no text. The lock is
    // released before the backend is called.
    Clipboard() = text;
  }
  CurrentBackend().ClipboardSet(hwnd, text);
}

void KeyDown(HWND hwnd, Edit& e, UINT vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  int page = VisibleLines(hwnd, e);
  bool keepGoal = false;
  std::size_t to = e.caret;
  switch (vk) {
    case VK_LEFT:
      // Without Shift, Left on a selection goes to its start instead of stepping, and Right below
      // goes to its end.
      to = !shift && e.anchor != e.caret ? SelFrom(e) : StepLeft(e, e.caret);
      break;
    case VK_RIGHT:
      to = !shift && e.anchor != e.caret ? SelTo(e) : StepRight(e, e.caret);
      break;
    case VK_UP:
      to = LineMove(hwnd, e, -1);
      keepGoal = true;
      break;
    case VK_DOWN:
      to = LineMove(hwnd, e, 1);
      keepGoal = true;
      break;
    case VK_PRIOR:
      to = LineMove(hwnd, e, -page);
      e.topLine = std::max(0, e.topLine - page);
      keepGoal = true;
      break;
    case VK_NEXT:
      to = LineMove(hwnd, e, page);
      e.topLine =
          std::clamp(e.topLine + page, 0, std::max(0, static_cast<int>(e.lines.size()) - page));
      keepGoal = true;
      break;
    case VK_HOME:
      to = ctrl ? 0 : e.lines[LineOf(e, e.caret)];
      break;
    case VK_END:
      to = ctrl ? e.text.size() : LineEnd(e, LineOf(e, e.caret));
      break;
    case VK_DELETE:
      if (shift && e.anchor != e.caret) {
        Copy(hwnd, e);
        Type(hwnd, e, {});
        return;
      }
      if (e.anchor == e.caret) {
        // With nothing selected, the next character is selected first and Type then removes it. At
        // the end of the text StepRight does not move, so there is no change and no EN_CHANGE.
        e.caret = StepRight(e, e.caret);
      }
      if (e.anchor != e.caret) {
        Type(hwnd, e, {});
      }
      return;
    default:
      return;
  }
  if (!keepGoal) {
    e.goalX = -1;
  }
  Moved(hwnd, e, to, shift);
  // Moved and the paging keys change the scroll offsets without touching the bars, so their
  // positions are brought up to date here.
  UpdateBars(hwnd, e);
}

void Char(HWND hwnd, Edit& e, unsigned char ch) {
  switch (ch) {
    case 0x08:  // Backspace
      if (e.anchor == e.caret) {
        // The mirror of Delete: the anchor steps back to select the previous character; at the
        // start of the text nothing gets selected and nothing is sent.
        e.anchor = StepLeft(e, e.caret);
      }
      if (e.anchor != e.caret) {
        Type(hwnd, e, {});
      }
      return;
    case '\r':
      // Enter arrives as a lone CR, but the line table knows only CR LF pairs, so the full pair is
      // stored.
      Type(hwnd, e, "\r\n");
      return;
    case '\t':
      Type(hwnd, e, "\t");
      return;
    case 0x03:  // Ctrl+C
      if (e.anchor != e.caret) {
        Copy(hwnd, e);
      }
      return;
    case 0x18:  // Ctrl+X
      if (e.anchor != e.caret) {
        Copy(hwnd, e);
        Type(hwnd, e, {});
      }
      return;
    case 0x16: {  // Ctrl+V
      std::string clip;
      // The backend's clipboard comes first; the text kept by Copy serves only when the backend
      // returns none.
      if (std::optional<std::string> other = CurrentBackend().ClipboardGet(hwnd)) {
        clip = *other;
      } else {
        std::lock_guard lock(g_clipMutex);
        clip = Clipboard();
      }
      Type(hwnd, e, clip);
      return;
    }
    default:
      // The remaining control codes are dropped, so that a Ctrl combination without a meaning here
      // does not end up in the text.
      if (ch >= 0x20 && ch != 0x7F) {
        char c = static_cast<char>(ch);
        Type(hwnd, e, std::string_view(&c, 1));
      }
      return;
  }
}

std::size_t PosAtPoint(const Edit& e, int x, int y) {
  // A negative y is handled apart because division truncates towards zero: -5 / 16 would give row
  // 0. Row -1 lets a drag above the window reach the line before the top, which ShowCaretPlace
  // then scrolls into view.
  long long line = e.topLine + (y < 0 ? -1 : y / e.lineHeight);
  line = std::clamp<long long>(line, 0, static_cast<long long>(e.lines.size()) - 1);
  return PosAtX(e, static_cast<std::size_t>(line), x + e.scrollX);
}

void Paint(HWND hwnd, Edit& e) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) {
    return;
  }
  HGDIOBJ old = e.font ? SelectObject(dc, e.font) : nullptr;
  SIZE client = Client(hwnd);
  RECT all{0, 0, client.cx, client.cy};
  // The whole client area is filled here, since WM_ERASEBKGND reports it as erased without
  // painting. A system colour plus one stands for its brush.
  FillRect(dc, &all, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  std::size_t from = SelFrom(e);
  std::size_t to = SelTo(e);
  // One row more than the full ones, for the line cut off by the lower edge.
  int visible = VisibleLines(hwnd, e) + 1;
  for (int row = 0; row < visible; ++row) {
    std::size_t line = static_cast<std::size_t>(e.topLine + row);
    if (line >= e.lines.size()) {
      break;
    }
    std::size_t end = LineEnd(e, line);
    int y = row * e.lineHeight;
    int x = 0;
    std::size_t i = e.lines[line];
    while (i < end) {
      bool selected = i >= from && i < to;
      if (e.text[i] == '\t') {
        int next = (x / e.tabWidth + 1) * e.tabWidth;
        if (selected) {
          RECT r{x - e.scrollX, y, next - e.scrollX, y + e.lineHeight};
          FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
        }
        x = next;
        ++i;
        continue;
      }
      // A run of plain characters with one selection state.
      std::size_t j = i;
      int width = 0;
      // The run also ends where the selection begins or ends, so each TextOutA call needs a single
      // pair of colours.
      while (j < end && e.text[j] != '\t' && (j >= from && j < to) == selected) {
        width += e.widths[static_cast<unsigned char>(e.text[j])];
        ++j;
      }
      // Runs wholly outside the view are not drawn, but x still advances past them, as later runs
      // and tab stops depend on it.
      if (x + width >= e.scrollX && x - e.scrollX < client.cx) {
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        TextOutA(dc, x - e.scrollX, y, e.text.data() + i, static_cast<int>(j - i));
      }
      x += width;
      i = j;
    }
    // The line break of a selected line shows as a little selected room.
    if (end < e.text.size() && end >= from && end < to) {
      RECT r{x - e.scrollX, y, x - e.scrollX + e.widths[int{' '}], y + e.lineHeight};
      FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
    }
  }
  if (old) {
    SelectObject(dc, old);
  }
  EndPaint(hwnd, &ps);
}

void Scroll(HWND hwnd, Edit& e, int bar, WPARAM wParam) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(hwnd, bar, &si);
  int pos = si.nPos;
  int line = bar == SB_VERT ? 1 : e.widths[int{'M'}];
  int page = static_cast<int>(si.nPage);
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      pos -= line;
      break;
    case SB_LINEDOWN:
      pos += line;
      break;
    case SB_PAGEUP:
      pos -= page;
      break;
    case SB_PAGEDOWN:
      pos += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // Taken from the scroll information, because the position packed into wParam has only 16
      // bits and would wrap in a long text.
      pos = si.nTrackPos;
      break;
    case SB_TOP:
      pos = si.nMin;
      break;
    case SB_BOTTOM:
      pos = si.nMax;
      break;
    default:
      return;
  }
  // The last position still shows a full page: nMax 99 and page 20 give 80. The inner maximum
  // keeps the upper bound from falling below nMin when everything fits.
  pos = std::clamp(pos, si.nMin, std::max(si.nMin, si.nMax - std::max(page - 1, 0)));
  if (bar == SB_VERT) {
    e.topLine = pos;
  } else {
    e.scrollX = pos;
  }
  UpdateBars(hwnd, e);
  PlaceCaret(hwnd, e);
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The state is created with the first message that needs it and measured before any layout.
    // The initial text goes in without EN_CHANGE; the bars follow in WM_CREATE.
    auto e = std::make_shared<Edit>();
    {
      std::lock_guard lock(g_mutex);
      Edits()[hwnd] = e;
    }
    MeasureFont(hwnd, *e);
    auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (cs && cs->lpszName) {
      Replace(*e, 0, 0, cs->lpszName);
    }
    return TRUE;
  }
  if (message == WM_NCDESTROY) {
    std::lock_guard lock(g_mutex);
    Edits().erase(hwnd);
    return 0;
  }
  // This pointer keeps the state alive through the message, even if the parent destroys the
  // control from within its EN_CHANGE handler and WM_NCDESTROY erases the map entry.
  std::shared_ptr<Edit> ep = Of(hwnd);
  if (!ep) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  Edit& e = *ep;
  switch (message) {
    case WM_CREATE:
      UpdateBars(hwnd, e);
      return 0;
    case WM_SIZE:
      UpdateBars(hwnd, e);
      PlaceCaret(hwnd, e);
      return 0;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      std::string whole = text ? text : "";
      e.text.clear();
      // The starts must be reset along with the text, since Replace relies on them matching. Caret
      // and anchor return to 0 before Changed, because the old offsets may lie beyond the new
      // text.
      e.lines.assign(1, 0);
      Replace(e, 0, 0, whole);
      e.anchor = e.caret = 0;
      e.topLine = e.scrollX = 0;
      e.goalX = -1;
      Changed(hwnd, e, true);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) {
        return 0;
      }
      std::size_t n = std::min<std::size_t>(e.text.size(), wParam - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), e.text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(e.text.size());
    case EM_LIMITTEXT:
      // Zero lifts the limit to a very large value. Typing and pasting are checked against it;
      // WM_SETTEXT is not.
      e.limit = wParam ? static_cast<std::size_t>(wParam) : 0x7FFFFFFE;
      return 0;
    case WM_SETFONT:
      e.font = reinterpret_cast<HFONT>(wParam);
      MeasureFont(hwnd, e);
      if (e.focused) {
        // The caret's height is fixed at creation, so a new font needs a new caret; Changed then
        // puts it back in place. The font itself stays the caller's and is not deleted here.
        CreateCaret(hwnd, nullptr, 1, e.lineHeight);
        ShowCaret(hwnd);
      }
      Changed(hwnd, e, false);
      if (LOWORD(lParam)) {
        UpdateWindow(hwnd);
      }
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(e.font);
    case WM_SETFOCUS:
      // The flag must be set first, as PlaceCaret does nothing without it; placing before showing
      // keeps the caret from appearing at its initial position.
      e.focused = true;
      CreateCaret(hwnd, nullptr, 1, e.lineHeight);
      PlaceCaret(hwnd, e);
      ShowCaret(hwnd);
      return 0;
    case WM_KILLFOCUS:
      e.focused = false;
      DestroyCaret();
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, e, static_cast<UINT>(wParam));
      return DefWindowProcA(hwnd, message, wParam, lParam);  // F10, Alt+F4 and the menu
    case WM_CHAR:
      Char(hwnd, e, static_cast<unsigned char>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != hwnd) {
        // Taking the focus creates the caret, so it has to come before Moved, which places it.
        SetFocus(hwnd);
      }
      e.dragging = true;
      e.goalX = -1;
      Moved(hwnd, e,
            PosAtPoint(e, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))),
            (wParam & MK_SHIFT) != 0 || GetKeyState(VK_SHIFT) < 0);
      return 0;
    case WM_MOUSEMOVE:
      // The button state is checked as well, so that a release which did not reach this window
      // does not leave the selection following the mouse.
      if (e.dragging && (wParam & MK_LBUTTON)) {
        Moved(hwnd, e,
              PosAtPoint(e, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))),
              true);
      }
      return 0;
    case WM_LBUTTONUP:
      e.dragging = false;
      return 0;
    case WM_VSCROLL:
      Scroll(hwnd, e, SB_VERT, wParam);
      return 0;
    case WM_HSCROLL:
      Scroll(hwnd, e, SB_HORZ, wParam);
      return 0;
    case WM_MOUSEWHEEL:
      // Three lines for each wheel message; only the sign of the delta counts, not its size.
      for (int i = 0; i < 3; ++i) {
        Scroll(hwnd, e, SB_VERT, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN);
      }
      return 0;
    case WM_PAINT:
      Paint(hwnd, e);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// Registers the class when its name is first asked for, in any letter case; other names and
// repeated calls change nothing.
void RegisterBuiltinClass(const char* className) {
  if (!className || UpperName(className) != "EDIT") {
    return;
  }
  {
    Lock lock = Guard();
    if (S().classes.count("EDIT")) {
      return;
    }
  }
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  // Without this style the second press of a double click would arrive as another WM_LBUTTONDOWN.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = EditProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "edit";
  RegisterClassExA(&wc);
}

}  // namespace w32::user

namespace w32::test {

bool EditSelection(HWND edit, int* anchor, int* caret) {
  std::shared_ptr<user::Edit> e = user::Of(edit);
  if (!e) {
    return false;
  }
  *anchor = static_cast<int>(e->anchor);
  *caret = static_cast<int>(e->caret);
  return true;
}

// Rebuilds the line starts from the whole text and compares them with those Replace mended piece
// by piece, then checks that caret and anchor lie within the text.
bool EditConsistent(HWND edit) {
  std::shared_ptr<user::Edit> e = user::Of(edit);
  if (!e) {
    return false;
  }
  std::vector<std::size_t> lines{0};
  for (std::size_t p = 0; p + 1 < e->text.size(); ++p) {
    if (e->text[p] == '\r' && e->text[p + 1] == '\n') {
      lines.push_back(p + 2);
    }
  }
  return lines == e->lines && e->caret <= e->text.size() && e->anchor <= e->text.size();
}

// Reads the text kept in the process, not the backend's clipboard; likewise, what SetClipboardText
// stores is pasted only when the backend returns none.
std::string ClipboardText() {
  std::lock_guard lock(user::g_clipMutex);
  return user::Clipboard();
}

void SetClipboardText(std::string_view text) {
  std::lock_guard lock(user::g_clipMutex);
  user::Clipboard() = std::string(text);
}

}  // namespace w32::test
