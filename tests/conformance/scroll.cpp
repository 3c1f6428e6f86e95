// SetScrollInfo/GetScrollInfo clamping, and standard bars that appear and go with the range.
#include <windows.h>

#include "harness.h"
#include "msglog.h"

namespace conf {
namespace {

// One row holds the values written and the values expected back. RunClamp plays each row on both
// bars, so an expectation must hold for SB_VERT and SB_HORZ alike.
struct ClampCase {
  const char* name;
  int min, max;
  UINT page;
  int pos;
  // What GetScrollInfo reads back and SetScrollInfo returns.
  int wantMin, wantMax;
  // The page as stored, which may differ from the one written: page 200 on 0..99 reads back as
  // 100, and with that page the highest position is 99 - 99 = 0.
  UINT wantPage;
  int wantPos;
  Mark mark = NO_MARK;
};

// The position is kept inside min .. max - max(page - 1, 0); the page inside 0 .. max - min + 1.
const std::vector<ClampCase> kClamp = {
    {"position inside the range stays", 0, 99, 10, 50, 0, 99, 10, 50},
    {"position past the last page is pulled back", 0, 99, 10, 95, 0, 99, 10, 90},
    {"position before the range is raised to min", 0, 99, 10, -5, 0, 99, 10, 0},
    {"without a page the position may reach max", 0, 99, 0, 200, 0, 99, 0, 99},
    {"a page of one also lets the position reach max", -50, 50, 1, 50, -50, 50, 1, 50},
    {"a page larger than the range is cut to the range", 0, 99, 200, 30, 0, 99, 100, 0},
    {"a page equal to the range leaves one position", 0, 99, 100, 30, 0, 99, 100, 0},
    {"a range not starting at zero raises the position", 10, 20, 5, 0, 10, 20, 5, 10},
    {"a one-value range holds one position", 0, 0, 0, 5, 0, 0, 0, 0},
    {"negative range and position", -100, -10, 20, -15, -100, -10, 20, -29},
};

// The defaults repeat what Read puts into SCROLLINFO, and no row of kClamp expects -7 or 77. A
// failed GetScrollInfo or a field left unwritten therefore shows up as a mismatch. New rows should
// keep clear of these two values.
struct Probe {
  int min = -7, max = -7, pos = -7, trackPos = -7;
  UINT page = 77;
};

Probe Read(HWND hwnd, int bar) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  si.nMin = si.nMax = si.nPos = si.nTrackPos = -7;
  si.nPage = 77;
  Probe p;
  if (GetScrollInfo(hwnd, bar, &si)) {
    // The values go in by position, so they follow the member order of Probe, with the page last,
    // and not the order of SCROLLINFO.
    p = {si.nMin, si.nMax, si.nPos, si.nTrackPos, si.nPage};
  }
  return p;
}

// Fills every field, but SetScrollInfo takes only those named in mask, so callers pass 0 for the
// rest. The return value is the position after clamping, not a success flag.
int Set(HWND hwnd, int bar, UINT mask, int min, int max, UINT page, int pos, BOOL redraw) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = mask;
  si.nMin = min;
  si.nMax = max;
  si.nPage = page;
  si.nPos = pos;
  return SetScrollInfo(hwnd, bar, &si, redraw);
}

void RunClamp() {
  for (int bar : {SB_VERT, SB_HORZ}) {
    for (const ClampCase& row : kClamp) {
      Case c("scroll", std::string(bar == SB_VERT ? "vertical: " : "horizontal: ") + row.name,
             row.mark);
      if (!c.Runs()) {
        continue;
      }
      Make(kTop, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
      Make(kA, WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, Win(kTop), 0, 1);
      HWND a = Win(kA);
      // Range, page and position go in with one call, so the position is clamped against the new
      // range and page: 95 on 0..99 with page 10 becomes 99 - 9 = 90.
      int got =
          Set(a, bar, SIF_RANGE | SIF_PAGE | SIF_POS, row.min, row.max, row.page, row.pos, TRUE);
      CONF_EQ(got, row.wantPos);
      Probe p = Read(a, bar);
      CONF_EQ(p.min, row.wantMin);
      CONF_EQ(p.max, row.wantMax);
      CONF_EQ(p.page, row.wantPage);
      CONF_EQ(p.pos, row.wantPos);
      // Writing the position alone later is clamped the same way.
      CONF_EQ(Set(a, bar, SIF_POS, 0, 0, 0, row.pos, TRUE), row.wantPos);
      // The zeros passed for range and page had no SIF_RANGE or SIF_PAGE behind them, so the
      // limits from the first call still apply.
      CONF_EQ(Read(a, bar).pos, row.wantPos);
      // The next row needs a new window, as scroll settings stay with the window they were set on.
      DestroyAll();
    }
  }
}

// A client rectangle starts at 0,0, so its right edge is the width.
LONG ClientWidth(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  return rc.right;
}

LONG ClientHeight(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  return rc.bottom;
}

struct BarCase {
  const char* name;
  int bar;
  // The bar is needed while page <= max. Page 10 on 0..99 shows it; page 10 on 0..9 covers all ten
  // values and does not.
  int max;  // range 0..max
  UINT page;
  bool shown;  // the bar takes room from the client area
  Mark mark = NO_MARK;
};

const std::vector<BarCase> kBars = {
    {"vertical bar appears when the range exceeds the page", SB_VERT, 99, 10, true},
    {"vertical bar stays away when the page covers the range", SB_VERT, 9, 10, false},
    {"vertical bar stays away when range and page are equal", SB_VERT, 9, 11, false},
    {"horizontal bar appears when the range exceeds the page", SB_HORZ, 99, 10, true},
    {"horizontal bar stays away when the page covers the range", SB_HORZ, 9, 10, false},
};

void RunBars() {
  for (const BarCase& row : kBars) {
    Case c("scroll", row.name, row.mark);
    if (!c.Runs()) {
      continue;
    }
    // A pane created without scroll bar styles, as the program's panes are.
    Make(kTop, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
    Make(kA, WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, Win(kTop), 0, 1);
    HWND a = Win(kA);
    // The program sets its bars again from WM_SIZE; that must not recurse without end.
    static int depth = 0;
    // The hooks capture nothing, so what they share with the loop is static and has to be reset
    // for each row.
    static int sizes = 0;
    depth = sizes = 0;
    static const BarCase* current = nullptr;
    // Set before the hook is installed, because the hook dereferences it on the first WM_SIZE.
    current = &row;
    Of(kA).hook = [](HWND hwnd, UINT m, WPARAM, LPARAM) {
      // The depth limit turns an endless recursion into a wrong count: if every nested call sent
      // another WM_SIZE, sizes would reach 5 instead of 1.
      if (m == WM_SIZE && depth < 5) {
        ++sizes;
        ++depth;
        Set(hwnd, current->bar, SIF_RANGE | SIF_PAGE, 0, current->max, current->page, 0, TRUE);
        --depth;
      }
    };
    Settle();
    // Measured before any range is set, as the size without a bar that both later comparisons use.
    LONG width = ClientWidth(a);
    LONG height = ClientHeight(a);
    Set(a, row.bar, SIF_RANGE | SIF_PAGE, 0, row.max, row.page, 0, TRUE);
    bool vert = row.bar == SB_VERT;
    LONG afterW = ClientWidth(a);
    LONG afterH = ClientHeight(a);
    if (row.shown) {
      CONF_EQ(vert ? width - afterW : height - afterH,
              vert ? GetSystemMetrics(SM_CXVSCROLL) : GetSystemMetrics(SM_CYHSCROLL));
      // One WM_SIZE for the bar appearing; the hook's second Set with the same values must not
      // cause another.
      CONF_EQ(sizes, 1);
    } else {
      CONF_EQ(afterW, width);
      CONF_EQ(afterH, height);
      CONF_EQ(sizes, 0);
    }
    CONF_CHECK(depth == 0);
    if (row.shown) {
      // A range that fits again takes the bar away, with one more WM_SIZE.
      sizes = 0;
      current = nullptr;
      // This hook only counts. The earlier one would set the row's long range again from within
      // WM_SIZE and bring the bar back.
      Of(kA).hook = [](HWND, UINT m, WPARAM, LPARAM) {
        if (m == WM_SIZE) {
          ++sizes;
        }
      };
      // Page 10 is more than the maximum of 5, so the bar goes and the client area returns to its
      // first size.
      Set(a, row.bar, SIF_RANGE | SIF_PAGE, 0, 5, 10, 0, TRUE);
      CONF_EQ(ClientWidth(a), width);
      CONF_EQ(ClientHeight(a), height);
      CONF_EQ(sizes, 1);
    }
    DestroyAll();
  }
}

void ShownTopWithChild() {
  Make(kTop, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
  ShowWindow(Win(kTop), SW_SHOW);
  Make(kA, WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, Win(kTop), 0, 1);
  UpdateWindow(Win(kTop));
}

// ScrollWindow over the whole client area carries the children along, so a field editor
// stays over its field, and leaves the uncovered strip to be painted.
void ScrollBy(int dx, int dy) {
  // Both rectangles are in screen coordinates, so their difference is the child's shift whatever
  // frame the parent has.
  RECT before{};
  GetWindowRect(Win(kA), &before);
  // A null scroll rectangle means the whole client area, and it is also what makes ScrollWindow
  // move the child windows.
  CONF_CHECK(ScrollWindow(Win(kTop), dx, dy, nullptr, nullptr));
  RECT after{};
  GetWindowRect(Win(kA), &after);
  CONF_EQ(after.left - before.left, (LONG)dx);
  CONF_EQ(after.top - before.top, (LONG)dy);
  // The high word tells what is in the queue now. With only QS_PAINT asked for, it equals QS_PAINT
  // exactly when a paint is waiting.
  CONF_EQ(HIWORD(GetQueueStatus(QS_PAINT)), (WORD)QS_PAINT);
}

// The expected positions start from the child's 10,20: five up gives 10,15 and seven to the right
// gives 17,20. Moving the child in ShownTopWithChild means changing them too.
const std::vector<SeqCase> kScrollWindow = {
    {"ScrollWindow up moves the children up",
     ShownTopWithChild,
     [] { ScrollBy(0, -5); },
     {{kA, WM_MOVE, kSent | kLParam, 0, MAKELPARAM(10, 15)}},
     {}},
    {"ScrollWindow to the right moves the children right",
     ShownTopWithChild,
     [] { ScrollBy(7, 0); },
     {{kA, WM_MOVE, kSent | kLParam, 0, MAKELPARAM(17, 20)}},
     {}},
};

void Run() {
  RunClamp();
  RunBars();
  RunSeqCases("scroll", kScrollWindow, {WM_MOVE, WM_SIZE});
}

const Area area("scroll", Run);

}  // namespace
}  // namespace conf
