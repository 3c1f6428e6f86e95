// The "edit" control: key sequences give text and caret (CR LF lines, CP1252 bytes),
// selection and the clipboard, the limit with its beep, EN_CHANGE, the mouse, and a subclass
// that sees every key before the control acts on it.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "user_log.h"
#include "w32/user_test.h"

namespace {

using w32::test::KeyDown;
using w32::test::KeyUp;
using w32::test::PressKey;
using w32::test::TypeChar;
using w32::test::TypeText;

// Gives each test a main window with a focused edit control in it. Tests feed keys through the
// helpers, call userlog::Pump, then compare Text(), Caret() and Anchor() with what they expect.
class EditControl : public userlog::Fixture {
 protected:
  void SetUp() override {
    userlog::Fixture::SetUp();
    main_ = userlog::Top("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    edit_ = CreateWindowExA(0, "edit", nullptr, 0x50B000C4, 0, 0, 200, 200, main_,
                            reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_NE(edit_, nullptr);
    // Key presses go to the window that has the focus, so the tests can type without naming the
    // control.
    SetFocus(edit_);
    // Counts only EN_CHANGE notifications whose lParam is this control; the handler reads edit_
    // through the fixture, so it must not run after the fixture is gone.
    userlog::OnMessage("main", [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
      if (m == WM_COMMAND && HIWORD(w) == EN_CHANGE && reinterpret_cast<HWND>(l) == edit_) {
        ++changes_;
      }
      return false;
    });
    userlog::Pump();
  }

  std::string Text() {
    int n = GetWindowTextLengthA(edit_);
    // One byte more than the length, because GetWindowTextA also writes a terminating null; the
    // resize below cuts the string to the bytes really copied.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    int got = GetWindowTextA(edit_, out.data(), n + 1);
    out.resize(static_cast<std::size_t>(got));
    return out;
  }

  // The moving end of the selection as a byte offset in the text, with CR and LF counting one
  // each. Inside the fixture this name hides w32::test::Caret(), which reports the caret on the
  // screen and has to be written in full.
  int Caret() {
    int anchor = -1, caret = -1;
    w32::test::EditSelection(edit_, &anchor, &caret);
    return caret;
  }
  // The fixed end of the selection; it equals Caret() when nothing is selected.
  int Anchor() {
    int anchor = -1, caret = -1;
    w32::test::EditSelection(edit_, &anchor, &caret);
    return anchor;
  }

  HWND main_ = nullptr;
  HWND edit_ = nullptr;
  int changes_ = 0;
};

// Letters are passed as capitals, such as 'X', because the virtual key code of a letter is its
// capital's ASCII code.
void Ctrl(UINT vk) {
  KeyDown(VK_CONTROL);
  PressKey(vk);
  KeyUp(VK_CONTROL);
}
// Shift stays down over all presses, so they extend one selection from a single anchor.
void Shift(UINT vk, int times = 1) {
  KeyDown(VK_SHIFT);
  for (int i = 0; i < times; ++i) {
    PressKey(vk);
  }
  KeyUp(VK_SHIFT);
}
void Press(UINT vk, int times) {
  for (int i = 0; i < times; ++i) {
    PressKey(vk);
  }
}

struct KeyCase {
  // Becomes part of the test's name through the lambda at the end of the list, so it must be
  // unique and hold only letters and digits.
  const char* name;
  const char* start;  // SetWindowTextA; the caret starts at 0
  // Runs inside the test body, after the start text is set, and not when the case is built.
  std::function<void()> keys;
  std::string text;
  int caret;
  int anchor;  // -1: the same as the caret
};

class EditKeys : public EditControl, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditKeys, GiveTextAndCaret) {
  SetWindowTextA(edit_, GetParam().start);
  userlog::Pump();
  GetParam().keys();
  userlog::Pump();
  EXPECT_EQ(Text(), GetParam().text);
  EXPECT_EQ(Caret(), GetParam().caret);
  EXPECT_EQ(Anchor(), GetParam().anchor < 0 ? GetParam().caret : GetParam().anchor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditKeys,
    ::testing::Values(
        KeyCase{"Typing", "", [] { TypeText("ab c"); }, "ab c", 4, -1},
        KeyCase{"EnterInsertsCrLf", "ab",
                [] {
                  // End moves to 2 and the break adds two bytes, so the caret lands at 4.
                  PressKey(VK_END);
                  PressKey(VK_RETURN);
                },
                "ab\r\n", 4, -1},
        KeyCase{"TabInsertsATab", "ab",
                [] {
                  PressKey(VK_RIGHT);
                  PressKey(VK_TAB);
                },
                "a\tb", 2, -1},
        KeyCase{"Cp1252Bytes", "",
                [] {
                  TypeChar(0xE4);
                  TypeChar(0x80);
                  TypeChar(0xDF);
                },
                "\xE4\x80\xDF", 3, -1},
        KeyCase{"LeftStepsOverCrLf", "ab\r\ncd",
                [] {
                  // From 6 the steps go to 5, 4 and then 2, since CR LF is crossed as one
                  // position.
                  Ctrl(VK_END);
                  Press(VK_LEFT, 3);
                },
                "ab\r\ncd", 2, -1},
        KeyCase{"BackspaceJoinsLines", "ab\r\ncd",
                [] {
                  // Down goes from 0 to 4, the start of the second line; Backspace there removes
                  // both bytes of the break and leaves the caret at 2.
                  PressKey(VK_DOWN);
                  PressKey(VK_BACK);
                },
                "abcd", 2, -1},
        KeyCase{"DeleteJoinsLines", "ab\r\ncd",
                [] {
                  PressKey(VK_END);
                  PressKey(VK_DELETE);
                },
                "abcd", 2, -1},
        KeyCase{"HomeAndEndOfALine", "ab\r\ncdef\r\ng",
                [] {
                  PressKey(VK_DOWN);
                  PressKey(VK_END);
                },
                "ab\r\ncdef\r\ng", 8, -1},
        KeyCase{"CtrlHomeAndCtrlEnd", "ab\r\ncd",
                [] {
                  Ctrl(VK_END);
                  TypeChar('x');
                  Ctrl(VK_HOME);
                  TypeChar('y');
                },
                "yab\r\ncdx", 1, -1},
        KeyCase{"UpAndDownKeepTheColumn", "abcd\r\nx\r\nabcd",
                [] {
                  // Column 3 does not exist on the line "x", so the caret stops at its end, 7. The
                  // next Down returns to column 3 of the line that starts at 9, which gives 12.
                  Press(VK_RIGHT, 3);
                  Press(VK_DOWN, 2);
                },
                "abcd\r\nx\r\nabcd", 12, -1},
        KeyCase{"DownOnTheLastLineStays", "ab", [] { Press(VK_DOWN, 3); }, "ab", 0, -1},
        KeyCase{"ShiftSelectsAndTypingReplaces", "hello",
                [] {
                  Shift(VK_RIGHT, 2);
                  TypeChar('X');
                },
                "Xllo", 1, -1},
        KeyCase{"ShiftEndSelectsToTheLineEnd", "ab\r\ncd", [] { Shift(VK_END); }, "ab\r\ncd", 2, 0},
        KeyCase{"ShiftDownSelectsAcrossLines", "ab\r\ncd",
                [] {
                  // The caret goes to 1, then with Shift to column 1 of the second line, offset 5.
                  // Deleting 1 to 5 takes "b", the break and "c".
                  PressKey(VK_RIGHT);
                  Shift(VK_DOWN);
                  PressKey(VK_DELETE);
                },
                "ad", 1, -1},
        KeyCase{"LeftCollapsesASelection", "hello",
                [] {
                  // The selection runs from 1 to 4; Left goes to its lower end, 1, and not one
                  // step back from the caret to 3.
                  PressKey(VK_RIGHT);
                  Shift(VK_RIGHT, 3);
                  PressKey(VK_LEFT);
                },
                "hello", 1, -1},
        KeyCase{"CutAndPaste", "hello",
                [] {
                  Shift(VK_END);
                  Ctrl('X');
                  Ctrl('V');
                  Ctrl('V');
                },
                "hellohello", 10, -1},
        KeyCase{"CopyAndPasteOverASelection", "ab",
                [] {
                  // Copies "a" and pastes it at the end, giving "aba" with the caret at 3. Shift
                  // then selects "ba", and the second paste replaces it.
                  Shift(VK_RIGHT);
                  Ctrl('C');
                  PressKey(VK_END);
                  Ctrl('V');
                  Shift(VK_LEFT, 2);
                  Ctrl('V');
                },
                "aa", 2, -1},
        KeyCase{"BackspaceAtTheStartDoesNothing", "ab", [] { PressKey(VK_BACK); }, "ab", 0, -1},
        KeyCase{"DeleteAtTheEndDoesNothing", "ab\r\n",
                [] {
                  Ctrl(VK_END);
                  PressKey(VK_DELETE);
                },
                "ab\r\n", 4, -1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(EditControl, PageKeysMoveByTheVisibleLines) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += "line\r\n";
  }
  SetWindowTextA(edit_, text.c_str());
  PressKey(VK_NEXT);
  userlog::Pump();
  int height = w32::test::Caret().height;
  ASSERT_GT(height, 0);
  RECT rc;
  GetClientRect(edit_, &rc);
  // Whole division leaves out a line that is only partly visible.
  int page = rc.bottom / height;
  // Each line is six bytes with its break, so a page of 10 lines would put the caret at 60.
  EXPECT_EQ(Caret(), page * 6);
  // The caret stays inside the client area as the view follows it.
  EXPECT_GE(w32::test::Caret().y, 0);
  EXPECT_LT(w32::test::Caret().y, rc.bottom);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(edit_, SB_VERT, &si));
  // 40 breaks make 41 lines, the last one empty, and the range counts them from 0.
  EXPECT_EQ(si.nMax, 40);
  EXPECT_EQ(si.nPage, static_cast<UINT>(page));
  EXPECT_GT(si.nPos, 0);
}

TEST_F(EditControl, TheLimitRefusesTypingWithABeep) {
  SendMessageA(edit_, EM_LIMITTEXT, 5, 0);
  TypeText("abcdefg");
  userlog::Pump();
  EXPECT_EQ(Text(), "abcde");
  // Seven characters against a limit of five: "f" and "g" are refused with one beep each.
  EXPECT_EQ(w32::test::Beeps().size(), 2u);
  // A replaced selection makes room; SetWindowTextA is not held to the limit.
  Shift(VK_LEFT, 2);
  // Replacing "de" takes the text from five bytes to three before "X" makes it four.
  TypeChar('X');
  userlog::Pump();
  EXPECT_EQ(Text(), "abcX");
  SetWindowTextA(edit_, "0123456789");
  EXPECT_EQ(Text(), "0123456789");
  // The text is already past the limit, so Enter adds nothing and the text stays whole.
  PressKey(VK_RETURN);
  userlog::Pump();
  EXPECT_EQ(Text(), "0123456789");
}

TEST_F(EditControl, EachChangeTellsTheParent) {
  changes_ = 0;
  TypeText("ab");
  PressKey(VK_LEFT);  // no change
  // The caret is between the letters, so this deletes "a": two typed characters and one deletion
  // make three changes.
  PressKey(VK_BACK);
  userlog::Pump();
  EXPECT_EQ(changes_, 3);
  SetWindowTextA(edit_, "new");
  // Checked without a pump, so the notification must arrive before SetWindowTextA returns.
  EXPECT_EQ(changes_, 4);
}

TEST_F(EditControl, TheCaretFollowsTheTextAndTheFocus) {
  TypeText("ab");
  userlog::Pump();
  HDC dc = GetDC(edit_);
  SIZE ab{};
  // The expected position is measured with the font a fresh DC of the control has; this test sets
  // no other font.
  GetTextExtentPoint32A(dc, "ab", 2, &ab);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  ReleaseDC(edit_, dc);
  w32::test::CaretState c = w32::test::Caret();
  EXPECT_EQ(c.hwnd, edit_);
  EXPECT_TRUE(c.shown);
  EXPECT_EQ(c.x, ab.cx);
  EXPECT_EQ(c.y, 0);
  EXPECT_EQ(c.height, tm.tmHeight);
  PressKey(VK_RETURN);
  userlog::Pump();
  EXPECT_EQ(w32::test::Caret().x, 0);
  EXPECT_EQ(w32::test::Caret().y, tm.tmHeight);
  SetFocus(main_);
  // Losing the focus destroys the caret rather than hiding it, so no window owns one.
  EXPECT_EQ(w32::test::Caret().hwnd, nullptr);
}

TEST_F(EditControl, ClicksPlaceTheCaretAndShiftClickSelects) {
  SetWindowTextA(edit_, "abc\r\ndef\r\nghi");
  int height = w32::test::Caret().height;
  w32::test::Click(edit_, 0, height + 1);
  userlog::Pump();
  // The lines start at 0, 5 and 10, and one pixel below the first line's height is the second
  // line.
  EXPECT_EQ(Caret(), 5);
  w32::test::Click(edit_, 100, 2 * height + 1);
  userlog::Pump();
  // A click right of "ghi" goes to the end of that line, which is also the end of the text, 13.
  EXPECT_EQ(Caret(), 13);
  KeyDown(VK_SHIFT);
  w32::test::Click(edit_, 0, 1);
  KeyUp(VK_SHIFT);
  userlog::Pump();
  EXPECT_EQ(Caret(), 0);
  EXPECT_EQ(Anchor(), 13);
}

TEST_F(EditControl, ASubclassSeesEveryKeyBeforeTheControl) {
  struct Seen {
    UINT message;
    WPARAM key;
    std::string textBefore;
  };
  // Only a lambda without captures converts to a WNDPROC, so its state lives in statics. They
  // outlast the test body, hence the clear below.
  static std::vector<Seen> seen;
  static WNDPROC original = nullptr;
  seen.clear();
  original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      edit_, GWLP_WNDPROC,
      reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_KEYDOWN || m == WM_CHAR) {
          char buffer[64];
          GetWindowTextA(h, buffer, sizeof buffer);
          // Recorded before the message is passed on, so the text is the one from before the
          // control acted on the key.
          seen.push_back({m, w, buffer});
        }
        return CallWindowProcA(original, h, m, w, l);
      })));
  ASSERT_NE(original, nullptr);
  TypeText("a");
  PressKey(VK_RETURN);
  PressKey(VK_BACK);
  PressKey(VK_TAB);
  PressKey(VK_UP);
  PressKey(VK_F1);
  userlog::Pump();
  EXPECT_EQ(Text(), "a\t");
  std::vector<std::string> log;
  for (const Seen& s : seen) {
    log.push_back((s.message == WM_KEYDOWN ? "down " : "char ") + std::to_string(s.key) + " [" +
                  s.textBefore + "]");
  }
  // TypeText shows up as WM_CHAR alone, while PressKey gives WM_KEYDOWN and, for Enter, Backspace
  // and Tab, a WM_CHAR after it. The text changes only after the WM_CHAR: "down 13" and "char 13"
  // both still see "a".
  EXPECT_EQ(log, (std::vector<std::string>{"char 97 []", "down 13 [a]", "char 13 [a]",
                                           "down 8 [a\r\n]", "char 8 [a\r\n]", "down 9 [a]",
                                           "char 9 [a]", "down 38 [a\t]", "down 112 [a\t]"}));
}

TEST_F(EditControl, KeepsALargeTextWholeAndItsLines) {
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) {
    text += "Zeile " + std::to_string(i) + " \xE4\xF6\xFC\r\n";
  }
  SetWindowTextA(edit_, text.c_str());
  EXPECT_EQ(GetWindowTextLengthA(edit_), static_cast<int>(text.size()));
  // The text ends with a break, so this is an empty last line; Up reaches the last "Zeile" line,
  // and End puts the caret just before the break to delete.
  Ctrl(VK_END);
  PressKey(VK_UP);
  PressKey(VK_END);
  PressKey(VK_DELETE);  // joins the last two lines' break away
  PressKey(VK_HOME);
  userlog::Pump();
  std::string expected = text.substr(0, text.size() - 2);
  EXPECT_EQ(Text(), expected);
  // With the final break gone, the last one left is the one before the last line, and that line
  // starts two bytes after it.
  std::size_t lastLine = expected.rfind("\r\n") + 2;
  EXPECT_EQ(Caret(), static_cast<int>(lastLine));
}

}  // namespace

// A text at the edge where each scroll bar's coming makes the other needed, set while only
// the horizontal bar shows: every bar resizes the client area and sends WM_SIZE, and the
// control settles instead of answering its own WM_SIZE without end.
TEST_F(EditControl, ScrollBarsThatResizeEachOtherSettle) {
  RECT empty{};
  GetClientRect(edit_, &empty);
  TEXTMETRICA tm{};
  HDC dc = GetDC(edit_);
  GetTextMetricsA(dc, &tm);
  ReleaseDC(edit_, dc);
  const int lineHeight = tm.tmHeight;
  ASSERT_GT(lineHeight, 0);
  // Lines that fit the full height but not the height above a horizontal bar, as wide.
  const int lines = empty.bottom / lineHeight;
  // Makes sure the edge exists for this font. With a client height of 200 and lines of 16, 12
  // lines take 192, which fits 200 but not 184.
  ASSERT_GT(lines * lineHeight, empty.bottom - 16);
  // The width at which the bars begin to need each other depends on the font, so every length from
  // 1 to 60 is tried.
  for (int chars = 1; chars <= 60; ++chars) {
    // Puts each round in the same starting state, whatever bars the round before left.
    SetWindowTextA(edit_, std::string(200, 'M').c_str());  // only the horizontal bar
    std::string text;
    for (int i = 0; i < lines; ++i) {
      text += std::string(static_cast<std::size_t>(chars), 'M') + "\r\n";
    }
    // Drops the final break, which would otherwise add an empty line and make the text too tall
    // even without a horizontal bar.
    text.resize(text.size() - 2);
    SetWindowTextA(edit_, text.c_str());
    RECT rc{};
    GetClientRect(edit_, &rc);
    // Coming this far already shows that SetWindowTextA returned; the checks add that the bars
    // left some client area.
    EXPECT_GT(rc.right, 0) << chars;
    EXPECT_GT(rc.bottom, 0) << chars;
  }
}
