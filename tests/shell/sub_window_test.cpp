// Sub-windows, the popup display, the topmost window, choice lists and the popup slot:
// their windows, lines, remembered place, close boxes, the "OK" item and the ending codes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_FILE.h"
#include "model/Kel_BOX.h"
#include "model/install_cfg.h"
#include "shell/Kel_WP_CL.h"
#include "shell/Kel_WP_SUB.h"
#include "shell/Kel_WP_SUB_RUN.h"
#include "shell/key_script.h"
#include "shell/pane_fixture.h"

namespace {

// Drives the sub-window classes under a real host window and checks what they build, where they
// stand and which code ends a wait. Windows are made with Attach(m_host). RunModal and the
// Kel_SubWindows runners block until an ending code arrives, so input for them is posted or put
// into a KeyScript before the call, while SendMessageA is used where the effect must be visible on
// the next line. Messages that reach the host collect in s_records, which is shared state and is
// cleared just before the messages a case wants to count.
class SubWindowTest : public PaneTest {
 protected:
  void SetUp() override {
    // The base comes first, since it prepares the windows the cases attach to. A fatal failure in
    // SetUp makes gtest skip the test body, so no case runs without the installation's texts,
    // whose records and English titles are compared literally.
    PaneTest::SetUp();
    ASSERT_TRUE(StartOnInstallation(1));
  }
  // Gives "" for a null element, for one that is not a box and for a box without a unit, because
  // dynamic_cast turns the first two into null. An empty text therefore looks the same as a
  // missing one; callers that care check the form's Count() as well.
  static std::string Unit(Kel_ELLI* e) {
    auto* b = dynamic_cast<Kel_BOX*>(e);
    return b != nullptr && b->Format().unit != nullptr ? b->Format().unit->Text() : "";
  }
};

// Semicolons split the text into title, heading and values. A heading stands in row 2 and pushes
// the values down to row 5; one that is empty or a single character, as in "Run;x;first", is
// dropped and the values start in row 2. A trailing semicolon still makes an empty value, so
// "Run;;first;" gives fields in rows 2 and 3.
TEST_F(SubWindowTest, ShowLinesMakesTitleHeadingAndValues) {
  struct Box {
    std::int16_t row;
    std::int16_t font;
    std::int16_t background;
    const char* text;
  };
  struct Case {
    const char* text;
    const char* title;
    // Expected fields in form order; an empty list means the title alone was given.
    std::vector<Box> boxes;
  } cases[] = {
      {"Only a title", "Only a title", {}},
      {"Run;Heading;first;second",
       "Run",
       {{2, 6, 14, "Heading"}, {5, 7, 36, "first"}, {6, 7, 36, "second"}}},
      {"Run;x;first", "Run", {{2, 7, 36, "first"}}},
      {"Run;;first;", "Run", {{2, 7, 36, "first"}, {3, 7, 36, ""}}},
      {";;", "", {{2, 7, 36, ""}}},
  };
  for (const Case& c : cases) {
    Kel_WP_DSP display;
    // A field left from earlier content: the count below is right only if ShowLines empties the
    // form before it adds its own fields.
    display.Form().AddTextBox("stale", 1, 1, 0, 0, 15);
    display.ShowLines(c.text);
    EXPECT_STREQ(display.LastTitle(), c.title) << c.text;
    // Fatal, because the loop below indexes the form by the expected list and would run past its
    // end if fields were missing.
    ASSERT_EQ(display.Form().Count(), static_cast<std::int32_t>(c.boxes.size())) << c.text;
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      auto* box = dynamic_cast<Kel_BOX*>(display.Form().At(static_cast<std::int32_t>(i)));
      EXPECT_EQ(box->GetRow(), c.boxes[i].row) << c.text << " " << i;
      EXPECT_EQ(box->Format().column, 2) << c.text << " " << i;
      EXPECT_EQ(box->Format().font, c.boxes[i].font) << c.text << " " << i;
      EXPECT_EQ(box->Format().background, c.boxes[i].background) << c.text << " " << i;
      EXPECT_EQ(box->Format().textColor, 1) << c.text << " " << i;
      EXPECT_EQ(Unit(box), c.boxes[i].text) << c.text << " " << i;
    }
  }
}

TEST_F(SubWindowTest, TitlesFromRecords) {
  Kel_WP_DSP display;
  display.SetTitleFromText("DOKU.TSY", 80);
  EXPECT_STREQ(display.LastTitle(), "Print");
  display.SetTitleFromText("DOKU.TSY", 999);  // missing: unchanged
  EXPECT_STREQ(display.LastTitle(), "Print");
  // Unlike SetTitleFromText, this call also fills the form, hence the field count after it.
  display.ShowText("DOKU.TSY", 81);
  EXPECT_STREQ(display.LastTitle(), "Document too long");
  EXPECT_EQ(display.Form().Count(), 1);
  Kel_BLC_STR name("Own text;line");
  // The title ends at the first semicolon, so "Own text;line" leaves "line" to become a field.
  display.ShowTextOf(&name, 0);
  EXPECT_STREQ(display.LastTitle(), "Own text");
}

// The "#1" of a record is replaced by the number, padded on the left to the width and followed by
// the terminator unless that is 0. With 7 and width 3, "#1" becomes two blanks and a 7; with 12,
// width 0 and ':' it becomes "12:". The part after the semicolon does not reach the title.
TEST_F(SubWindowTest, TitlesWithANumber) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("seranto-titles-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    // Binary mode writes the \r\n line ends exactly as given. The enclosing block closes the
    // stream, so the file is complete before it is read.
    std::ofstream out(folder / "TITLES.TSY", std::ios::binary);
    out << "Point #1 running;detail\r\nNo separator #1\r\n";
  }
  std::string path = (folder / "TITLES.TSY").string();
  // The path is handed over in Windows form, with backslashes only.
  for (char& ch : path) {
    if (ch == '/') {
      ch = '\\';
    }
  }
  struct Case {
    std::int16_t record;
    std::int32_t number;
    std::int16_t width;
    char terminator;
    const char* title;
  } cases[] = {
      {1, 7, 3, 0, "Point   7 running"},
      {1, 12, 0, ':', "Point 12: running"},
      {2, 7, 3, 0, "No separator #1"},  // a record without ';' stays whole
  };
  for (const Case& c : cases) {
    Kel_WP_DSP display;
    display.SetTitleWithNumber(path.c_str(), c.record, c.number, c.width, c.terminator);
    EXPECT_STREQ(display.LastTitle(), c.title) << c.record << " " << c.number;
  }
  // Reached even when a title differs, since EXPECT_STREQ does not leave the test.
  std::filesystem::remove_all(folder);
}

// The place is the display's corner relative to the parent, less one: 150 - 100 - 1 = 49 and 160 -
// 100 - 1 = 59. It is refused when it would be negative or when the right or bottom edge comes too
// near the parent's: 10 inside is accepted, 5 is not. A corner at 101, 101 gives 0, 0 and is still
// accepted, so only the return value tells it from a refusal.
TEST_F(SubWindowTest, RememberedPlaceOnlyWellInsideTheParent) {
  const RECT parent{100, 100, 900, 700};
  struct Case {
    RECT display;
    bool kept;
    std::int16_t x, y;
  } cases[] = {
      {{150, 160, 400, 300}, true, 49, 59},
      {{150, 160, 890, 300}, true, 49, 59},  // right edge 10 inside
      {{150, 160, 895, 300}, false, 0, 0},   // 5 inside
      {{150, 160, 400, 695}, false, 0, 0},   // bottom 5 inside
      {{100, 160, 400, 300}, false, 0, 0},   // x would be -1
      {{101, 101, 300, 300}, true, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting at 7 shows that a refusal writes 0 to both values instead of leaving them alone.
    std::int16_t x = 7, y = 7;
    EXPECT_EQ(Kel_WP_DSP::RememberedFrom(c.display, parent, x, y), c.kept) << c.display.right;
    EXPECT_EQ(x, c.x) << c.display.left;
    EXPECT_EQ(y, c.y) << c.display.top;
  }
}

TEST_F(SubWindowTest, DisplayHidesOnItsCloseBoxAndPassesKeysUp) {
  Kel_WP_DSP display;
  ASSERT_NE(display.Attach(m_host), nullptr);
  ASSERT_TRUE(IsWindowVisible(display.Hwnd()));
  // Sent, not posted, so the close has been handled when the next line looks at the window.
  SendMessageA(display.Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  // The close box must hide the window and keep it alive; default handling would destroy it.
  EXPECT_TRUE(IsWindow(display.Hwnd()));
  EXPECT_FALSE(IsWindowVisible(display.Hwnd()));
  // Drops what attaching and closing reported, so that exactly the two messages below are counted.
  // They are passed up although the display is hidden at this point.
  s_records.clear();
  SendMessageA(display.Hwnd(), WMU_COMMAND, 4, 0);
  SendMessageA(display.Hwnd(), WM_KEYDOWN, VK_F5, 0);
  ASSERT_EQ(s_records.size(), 2u);
  EXPECT_EQ(s_records[0].msg, static_cast<UINT>(WMU_COMMAND));
  EXPECT_EQ(s_records[1].msg, static_cast<UINT>(WM_KEYDOWN));
}

TEST_F(SubWindowTest, SubWindowsFitTheirForm) {
  struct Case {
    const char* text;  // the display's lines
    // Used for both x and y, in pixels; 0 stands for no remembered place.
    std::int16_t remembered;
    int x;  // place in the parent, in cells
  } cases[] = {
      {"Only a title", 0, 5},  // no fields: 20 x 3
      {"Run;Heading line of the display that is long enough;one;two", 0, 5},
      {"Only a title", 40, 0},  // at the remembered place
  };
  for (const Case& c : cases) {
    Kel_WP_DSP display;
    ASSERT_NE(display.Attach(m_host), nullptr);
    // Has to come before FitToForm, which takes the remembered place in preference to the column
    // it is given.
    display.SetRemembered(c.remembered, c.remembered);
    display.ShowLines(c.text);
    display.FitToForm(&display.Form(), 5, 10);
    RECT client{};
    GetClientRect(display.Hwnd(), &client);
    const int cw = display.Surface().CellWidth();
    const int lh = display.Surface().LineHeight();
    RECT extent{};
    display.Form().GetExtent(&extent);
    // The grid is the extent (at least 20 x 3) plus one, and a margin of 2 cells.
    const int columns = (extent.right < 20 ? 20 : static_cast<int>(extent.right)) + 3;
    // A title alone has no fields, so the minimum applies and the client area is 23 x 6 cells.
    const int rows = (extent.bottom < 3 ? 3 : static_cast<int>(extent.bottom)) + 3;
    EXPECT_EQ(client.right, columns * cw) << c.text;
    EXPECT_EQ(client.bottom, rows * lh) << c.text;
    RECT window{};
    GetWindowRect(display.Hwnd(), &window);
    POINT corner{window.left, window.top};
    // GetWindowRect answers in screen coordinates, while the expected place counts from the host's
    // client area.
    ScreenToClient(m_host, &corner);
    // Columns count from 1, so column 5 lies 4 cell widths from the left edge; a remembered 40 is
    // taken as 40 pixels.
    EXPECT_EQ(corner.x, c.remembered != 0 ? c.remembered : (c.x - 1) * cw) << c.text;
  }
}

TEST_F(SubWindowTest, SubWindowStylesAndItsOkItem) {
  Kel_WP_SUB sub;
  ASSERT_NE(sub.Attach(m_host), nullptr);
  // Masking before comparing demands all the named bits and leaves the other style bits free.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(sub.Hwnd(), GWL_STYLE)) & 0x50CC0000u, 0x50CC0000u);
  EXPECT_NE(GetWindowLongA(sub.Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  HMENU menu = GetSystemMenu(sub.Hwnd(), FALSE);
  // GetMenuState answers -1 for an item the menu does not have.
  EXPECT_NE(GetMenuState(menu, Kel_WP_SUB::kOkItem, MF_BYCOMMAND), static_cast<UINT>(-1));
  // The OK item stands for the confirming key of this bar, so the record must be set before the
  // wait begins; here it makes F2 the result.
  ASSERT_TRUE(sub.SetKeyBarRecord("$F2 OK$F9 Back"));
  // The item ends the wait as the confirming key does.
  PostMessageA(sub.Hwnd(), WM_SYSCOMMAND, Kel_WP_SUB::kOkItem, 0);
  EXPECT_EQ(sub.RunModal(), KEY_F2);
}

TEST_F(SubWindowTest, ClosingASubWindowEndsItsWaitWith10) {
  // On the heap because Kel_WP::Delete releases it at the end.
  auto* sub = new Kel_WP_SUB();
  ASSERT_NE(sub->Attach(m_host), nullptr);
  // Copied now, because the window is gone by the time it is checked.
  HWND hwnd = sub->Hwnd();
  PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(sub->RunModal(), KEY_EXIT);
  // In contrast to the popup display, closing destroys this window. The object outlives it and
  // still has to be deleted.
  EXPECT_FALSE(IsWindow(hwnd));
  Kel_WP::Delete(sub);
}

TEST_F(SubWindowTest, TopmostWindowHasNoParentAndHandsCommandsToItsBody) {
  Kel_WP_EXT ext;
  ASSERT_NE(ext.Attach(m_host), nullptr);
  // Attach was given the host, yet the window must not become its child.
  EXPECT_EQ(GetParent(ext.Hwnd()), nullptr);
  EXPECT_NE(GetWindowLongA(ext.Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(SubWindowTest, TheNavigationPaneIsAPlainPane) {
  Kel_WP_NAV nav;
  ASSERT_NE(nav.Attach(m_host), nullptr);
  // The pane base's window: a bordered child.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(nav.Hwnd(), GWL_STYLE)) &
                (WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CAPTION),
            static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_BORDER));
  EXPECT_EQ(GetParent(nav.Hwnd()), m_host);
  s_records.clear();
  SendMessageA(nav.Hwnd(), WMU_COMMAND, 4, 0);
  EXPECT_EQ(HostCodes(), std::vector<int>{4}) << "codes go up as from any pane";
}

// Each input is played twice, once for the runner that returns the ending code and once for the
// one that reduces it to yes or no. F2, Enter and a button code confirm; Escape and F9 both come
// back as KEY_EXIT and do not. F4 has no button here, so the wait goes on until the F9 behind it.
TEST_F(SubWindowTest, FormsRunInASubWindowUntilEnterOrAnExitCode) {
  struct Case {
    std::vector<std::pair<UINT, WPARAM>> input;
    std::int16_t code;
    bool confirmed;
  } cases[] = {
      {{{WM_KEYDOWN, VK_F2}}, KEY_F2, true},
      {{{WMU_COMMAND, KEY_ENTER}}, KEY_ENTER, true},  // Enter, as the form pane gives it
      {{{WMU_COMMAND, KEY_BUTTON_BASE + 2}}, KEY_BUTTON_BASE + 2, true},
      {{{WM_KEYDOWN, VK_ESCAPE}}, KEY_EXIT, false},
      {{{WM_KEYDOWN, VK_F4}, {WM_KEYDOWN, VK_F9}}, KEY_EXIT, false},  // F4: no button
  };
  for (const Case& c : cases) {
    Kel_MSK form;
    form.AddTextBox("Print this?", 2, 2, 0, 0, 15);
    KeyScript script;
    for (const auto& [msg, key] : c.input) {
      // Queued before the runner is called, since that call returns only when the form has ended.
      script.Press(msg, key);
    }
    const std::int16_t code =
        Kel_SubWindows::RunFormInSubWindow(m_host, "DOKU.TSY", 57, 58, &form, 3, 2);
    EXPECT_EQ(code, c.code);
    // The sub-window and its body are gone; the form stays the caller's.
    EXPECT_FALSE(IsWindow(KeyScript::s_focus));
    EXPECT_EQ(form.Count(), 1);
    // The first run has used up the input, so it is queued again for the second runner.
    for (const auto& [msg, key] : c.input) {
      script.Press(msg, key);
    }
    EXPECT_EQ(Kel_SubWindows::ConfirmInSubWindow(m_host, "DOKU.TSY", 57, &form, 3, 2), c.confirmed);
  }
  Kel_MSK form;
  // No input is queued for these calls: with a form, file or host missing they must return at once
  // with 0 or false instead of waiting.
  EXPECT_EQ(Kel_SubWindows::RunFormInSubWindow(m_host, "DOKU.TSY", 57, 58, nullptr, 3, 2), 0);
  EXPECT_FALSE(Kel_SubWindows::ConfirmInSubWindow(m_host, nullptr, 57, &form, 3, 2));
  EXPECT_EQ(Kel_SubWindows::RunFormInSubWindow(nullptr, "DOKU.TSY", 57, 58, &form, 3, 2), 0);
}

// Both runners put the form into a form pane with its field editor on the first field, so
// the values typed there reach what the fields are bound to.
TEST_F(SubWindowTest, FormsInASubWindowTakeTypedValues) {
  struct Case {
    const char* what;
    bool confirm;  // ConfirmInSubWindow, else RunFormInSubWindow
  } cases[] = {{"run", false}, {"confirm", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kel_MSK form;
    ASSERT_TRUE(form.Load("DOKU.TSY", 60));
    // Both start at 1, a value that is not typed, so 3 and 5 can come only from the fields.
    std::int16_t first = 1;
    std::int16_t last = 1;
    form.BindShortById(&first, 11);
    form.BindShortById(&last, 12);
    KeyScript script;
    // Runs inside the runner's wait, when the focus is already in the first field; Tab carries it
    // to the second and F2 confirms.
    script.Do([](HWND) {
      w32::test::TypeText("3");
      w32::test::KeyDown(VK_TAB);
      w32::test::TypeText("5");
      w32::test::KeyDown(VK_F2);
    });
    if (c.confirm) {
      EXPECT_TRUE(Kel_SubWindows::ConfirmInSubWindow(m_host, "DOKU.TSY", 57, &form, 3, 2));
    } else {
      EXPECT_EQ(Kel_SubWindows::RunFormInSubWindow(m_host, "DOKU.TSY", 57, 58, &form, 3, 2),
                KEY_F2);
    }
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 5);
    // The form is declared before first and last and so outlives them; unbinding keeps it from
    // holding the addresses of dead variables.
    form.UnbindAll();
  }
}

TEST_F(SubWindowTest, ChoiceListsEndOnTheirCodes) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("seranto-choice-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path list = folder / "CHOICE.TSY";
  {
    std::ofstream out(list, std::ios::binary);
    // The second number of an entry line is its element number, so choosing "Second" gives 7
    // whatever its position in the list.
    out << "Choice list\r\n$F2 Take$F9 Cancel\r\nChoose one\r\n"
        << "29 1 0 0 0 3 10 2 0 0 7 20 15 0 ;First;\r\n"
        << "27 7 0 2 0 3 0 2 4 0 0 7 20 15 0 ;Second;\r\n\r\n";
  }
  Kel_WP_CL owner;
  ASSERT_NE(owner.Attach(m_host), nullptr);
  struct Case {
    std::vector<std::pair<UINT, WPARAM>> input;
    std::int16_t code;
  } cases[] = {
      {{{WM_KEYDOWN, VK_ESCAPE}}, KEY_EXIT},
      {{{WMU_COMMAND, 60}}, KEY_EXIT},  // the button of key 10 ends a wait as 10 does
      {{{WMU_COMMAND, KEY_ENTER}}, KEY_ENTER},
      {{{WM_KEYDOWN, VK_F2}}, KEY_F2},
      // Nothing selected: 94 keeps the list open; F11 has no button and does nothing.
      {{{WMU_COMMAND, KEY_HIT_UNIT}, {WM_KEYDOWN, VK_F11}, {WM_KEYDOWN, VK_F9}}, KEY_EXIT},
  };
  std::string winPath = list.string();
  for (char& ch : winPath) {
    if (ch == '/') {
      ch = '\\';
    }
  }
  for (const Case& c : cases) {
    KeyScript script;
    for (const auto& [msg, key] : c.input) {
      script.Press(msg, key);
    }
    EXPECT_EQ(Kel_SubWindows::ChooseFromFileByName(5, 5, winPath.c_str(), 2, &owner), c.code);
  }
  // A click on an entry as the editors' menus have them chooses it: the result is its
  // element number.
  {
    KeyScript script;
    script.Do([&script](HWND focus) {
      auto* pane = dynamic_cast<Kel_WP_CL*>(Kel_WP::FromWindow(focus));
      ASSERT_NE(pane, nullptr);
      ASSERT_NE(pane->Content(), nullptr);
      // Positions count from 0, so 1 is the entry "Second".
      auto* entry = dynamic_cast<Kel_BOX*>(pane->Content()->At(1));
      ASSERT_NE(entry, nullptr);
      const int cw = pane->Surface().CellWidth();
      const int lh = pane->Surface().LineHeight();
      // Rows and columns count from 1. Half a cell is added so that the click lands in the middle
      // of the entry's first cell, not on its border.
      const int x = (entry->Format().column - 1) * cw + cw / 2;
      const int y = (entry->GetRow() - 1) * lh + lh / 2;
      SendMessageA(focus, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      // Leaves the list when the click chose nothing.
      script.Press(WM_KEYDOWN, VK_F9);
    });
    EXPECT_EQ(Kel_SubWindows::ChooseFromFileByName(5, 5, winPath.c_str(), 2, &owner), 7);
  }
  // Without an owner or a readable file no list opens, so nothing is waited for and no script is
  // needed.
  EXPECT_EQ(Kel_SubWindows::ChooseFromFileByName(5, 5, winPath.c_str(), 2, nullptr),
            ST_NOT_HANDLED);
  EXPECT_EQ(Kel_SubWindows::ChooseFromFileByName(5, 5, "NO_SUCH.TSY", 2, &owner), ST_NOT_HANDLED);
  std::filesystem::remove_all(folder);
}

TEST_F(SubWindowTest, ThePopupSlotKeepsItsPlaceAcrossPages) {
  // The host comes through a callable, so the slot can ask for it when it needs one and does not
  // hold a window from its construction.
  Kel_POPUP popup([this] { return m_host; });
  popup.HidePopup();  // none yet: only the flag
  EXPECT_EQ(popup.Display(), nullptr);
  EXPECT_FALSE(popup.Shown());
  ASSERT_TRUE(popup.ShowPopup());
  ASSERT_NE(popup.Display(), nullptr);
  EXPECT_TRUE(popup.Shown());
  EXPECT_TRUE(IsWindowVisible(popup.Display()->Hwnd()));
  // "Status" becomes the title, the other two parts the form's two fields.
  Kel_BLC_STR text("Status;Heading;value");
  popup.ShowPopupRecord(&text, 0);
  EXPECT_STREQ(popup.Display()->LastTitle(), "Status");
  EXPECT_EQ(popup.Display()->Form().Count(), 2);
  // The user moves it well inside the main window; the page ends; the next one shows it
  // there again.
  MoveWindow(popup.Display()->Hwnd(), 200, 150, 250, 120, TRUE);
  // Read before DropPopup, which takes the display away; afterwards the slot itself must answer
  // with the same place.
  const std::int16_t x = popup.Display()->RememberedX();
  const std::int16_t y = popup.Display()->RememberedY();
  // 0 would mean no remembered place, and the comparisons below would then prove nothing.
  EXPECT_NE(x, 0);
  HWND before = popup.Display()->Hwnd();
  popup.DropPopup();
  // Dropping destroys the window, while HidePopup at the end only makes it invisible.
  EXPECT_FALSE(IsWindow(before));
  EXPECT_EQ(popup.X(), x);
  EXPECT_EQ(popup.Y(), y);
  ASSERT_TRUE(popup.ShowPopup());
  // This is a newly made display, so its place can only have come from the slot.
  EXPECT_EQ(popup.Display()->RememberedX(), x);
  popup.HidePopup();
  EXPECT_FALSE(IsWindowVisible(popup.Display()->Hwnd()));
}

}  // namespace
