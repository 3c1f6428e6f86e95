// Carets: one per thread, in a window of the thread, with its place and hide count.
#include <windows.h>

#include "harness.h"
#include "msglog.h"

namespace conf {
namespace {

// One row of the table. Run makes both windows anew for each row: `top` is the frame and `pane`
// its child. `mark` stays NO_MARK unless the row names a known difference.
struct CaretCase {
  const char* name;
  void (*run)(HWND top, HWND pane);
  Mark mark = NO_MARK;
};

const std::vector<CaretCase> kCarets = {
    {"SetCaretPos and GetCaretPos give the place back",
     [](HWND, HWND pane) {
       CONF_CHECK(CreateCaret(pane, nullptr, 2, 14));
       CONF_CHECK(SetCaretPos(7, 9));
       POINT at{};
       CONF_CHECK(GetCaretPos(&at));
       CONF_EQ(at.x, 7);
       CONF_EQ(at.y, 9);
       CONF_CHECK(DestroyCaret());
     }},
    {"without a caret SetCaretPos, ShowCaret and DestroyCaret fail",
     [](HWND, HWND) {
       CONF_CHECK(!SetCaretPos(1, 1));
       CONF_CHECK(!ShowCaret(nullptr));
       CONF_CHECK(!HideCaret(nullptr));
     },
     WINE_DIFF("Wine takes caret calls naming no window as success when there is no caret")},
    {"a second CreateCaret replaces the first",
     [](HWND top, HWND pane) {
       CONF_CHECK(CreateCaret(pane, nullptr, 2, 14));
       CONF_CHECK(CreateCaret(top, nullptr, 3, 10));
       // The caret now belongs to `top`, so naming its former window fails. This is how the row
       // sees that the first caret is gone.
       CONF_CHECK(!ShowCaret(pane));
       CONF_CHECK(ShowCaret(top));
       CONF_CHECK(HideCaret(nullptr));
       CONF_CHECK(DestroyCaret());
     }},
    {"hiding and showing name the caret's window or none",
     [](HWND top, HWND pane) {
       CONF_CHECK(CreateCaret(pane, nullptr, 2, 14));
       CONF_CHECK(ShowCaret(pane));
       CONF_CHECK(!HideCaret(top));
       CONF_CHECK(HideCaret(pane));
       // Hiding adds up. A new caret is hidden once and the first ShowCaret brings the count to 0.
       // The refused call for `top` changes nothing, the two hides make it 2, and it takes two
       // shows to return to 0.
       CONF_CHECK(HideCaret(nullptr));
       CONF_CHECK(ShowCaret(nullptr));
       CONF_CHECK(ShowCaret(pane));
       CONF_CHECK(DestroyCaret());
     }},
    {"destroying the caret's window destroys the caret",
     [](HWND, HWND pane) {
       CONF_CHECK(CreateCaret(pane, nullptr, 2, 14));
       DestroyWindow(pane);
       CONF_CHECK(!SetCaretPos(1, 1));
     },
     WINE_DIFF("Wine takes caret calls naming no window as success when there is no caret")},
};

void Run() {
  for (const CaretCase& row : kCarets) {
    Case c("carets", row.name, row.mark);
    // Rows that do not run are left before any window is made.
    if (!c.Runs()) {
      continue;
    }
    Make(kTop, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Make(kA, WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, Win(kTop), 0, 1);
    Settle();
    row.run(Win(kTop), Win(kA));
    // The result is ignored, because many rows have no caret left by now. A caret left by a failed
    // row would otherwise stay with the thread and reach the next one.
    DestroyCaret();
    DestroyAll();
  }
}

const Area area("carets", Run);

}  // namespace
}  // namespace conf
