// The editable list's loops on the list panes and pages of their own, on the headless back
// end with the demo installation's masks and key bars: keys typed into the panes end the
// page's wait with their codes, and the list, its selection and the page follow.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/Kel_BOX.h"
#include "model/Kel_LDBO.h"
#include "model/install_cfg.h"
#include "pane_fixture.h"
#include "shell/Kel_WP_EL.h"
#include "shell/Kel_WP_EL_PAGES.h"
#include "shell/Kel_WP_MODU.h"
#include "shell/Kel_WP_MSK.h"
#include "shell/Kel_WP_SUB_RUN.h"
#include "shell/key_script.h"

namespace {

// These tests drive the list's modal edit calls from the same thread that runs them, so input has
// to be queued before the call, or from a hook at the moment the wait begins. The fixture installs
// one pages object through Kel_SetListUI, and the list reaches its pages through that shared
// pointer. Tests that need to watch or script the waits install a derived pages object of their
// own and put the fixture's back before theirs goes out of scope. Results are read from the list
// afterwards: the order of the numbers, the selection and the view.
class ListEditPages : public PaneTest {
 protected:
  // Runs once per suite, and again for the ListMenu suite, which inherits it.
  static void SetUpTestSuite() { ASSERT_TRUE(StartOnInstallation(1)); }
  void SetUp() override {
    PaneTest::SetUp();
    // Needs m_host, so the base SetUp has to come first.
    m_pages = std::make_unique<Kel_WP_EL_PAGES>(m_host);
    m_previous = Kel_SetListUI(m_pages.get());
    Refill();
  }
  // Entries "Entry 1" to "Entry 3" numbered 1 to 3, the first current.
  void Refill() {
    // Clearing first makes the numbering start at 1 again, so a case's expected numbers do not
    // depend on the cases before it.
    m_list.Clear();
    for (int i = 1; i <= 3; ++i) {
      auto* e = static_cast<Kel_LDBE*>(m_list.AppendNew());
      e->Name().SetText(("Entry " + std::to_string(i)).c_str());
    }
    m_list.Select(0);
    m_list.SetAltForm(false);
  }
  // The shared pointer is put back before the pages are destroyed, so it does not point at a dead
  // object, and the host goes last because the pages were built on it.
  void TearDown() override {
    Kel_SetListUI(m_previous);
    m_pages.reset();
    PaneTest::TearDown();
  }
  // The numbers in list order, "1 4 2 3" for instance, so one comparison covers both which rows
  // exist and where they stand. An empty list gives an empty string.
  std::string Numbers() {
    std::string s;
    for (std::int32_t i = 0; i < m_list.Count(); ++i) {
      s += (i > 0 ? " " : "") + std::to_string(m_list.Peek(i)->GetNumber());
    }
    return s;
  }

  Kel_LDBO m_list;
  std::unique_ptr<Kel_WP_EL_PAGES> m_pages;
  Kel_ELO_UI* m_previous = nullptr;
};

TEST_F(ListEditPages, KeysThroughTheFramesListAndDetailViews) {
  struct Case {
    const char* what;
    std::vector<UINT> keys;
    std::int16_t result;
    const char* numbers;
    std::int32_t selected;
    std::int16_t view;
  };
  // Each key list ends with F2 or F10, which end the edit; without one of them the call would go
  // on waiting. A duplicate takes the next free number, 4, goes in below its source and becomes
  // current, hence "1 4 2 3" with index 1. After a cut the index stays at 1, where entry 3 has
  // moved up.
  const Case cases[] = {
      {"F10 ends at once", {VK_F10}, KEY_EXIT, "1 2 3", 0, 0},
      {"F5 duplicates, F2 accepts", {VK_F5, VK_F2}, 2, "1 4 2 3", 1, 0},
      {"down, F6 cuts the second row", {VK_DOWN, VK_F6, VK_F10}, KEY_EXIT, "1 3", 1, 0},
      {"F8 to the detail view and F10 there", {VK_F8, VK_F10}, KEY_EXIT, "1 2 3", 0, 1},
      {"F8 to the detail view and back with F8", {VK_F8, VK_F8, VK_F2}, 2, "1 2 3", 0, 0},
  };
  for (const Case& c : cases) {
    Refill();
    // Refill leaves the view alone, and the fourth case ends in view 1, so it is reset here for
    // the case that follows.
    m_list.SetView(0);
    for (UINT key : c.keys) {
      w32::test::KeyDown(key);
    }
    EXPECT_EQ(m_list.EditInFrameWith(0, 1, 0), c.result) << c.what;
    EXPECT_EQ(Numbers(), c.numbers) << c.what;
    EXPECT_EQ(m_list.SelectedIndex(), c.selected) << c.what;
    EXPECT_EQ(m_list.View(), c.view) << c.what;
    EXPECT_EQ(m_pages->Page(), nullptr) << c.what << ": the page is gone";
    // Takes what the closed page left in the queue, so that the next case starts with its own keys
    // only.
    w32::test::RunUntilIdle();
  }
}

}  // namespace

namespace {

// Pages that take a picture of the host at the first wait, then end it with F10.
class PicturePages : public Kel_WP_EL_PAGES {
 public:
  PicturePages(HWND host, std::string path) : Kel_WP_EL_PAGES(host), m_host(host), m_path(path) {}
  // The queue is run dry first so the page is painted before the picture is taken. F10 is queued
  // after that, as the idle run would otherwise take it before the wait. It is queued even if the
  // dump fails, so the edit still ends and the test fails on `taken` instead of hanging.
  std::int16_t WaitForCode() override {
    if (!taken) {
      w32::test::RunUntilIdle();
      taken = w32::test::DumpWindowPng(m_host, m_path.c_str());
      w32::test::KeyDown(VK_F10);
    }
    return Kel_WP_EL_PAGES::WaitForCode();
  }
  bool taken = false;

 private:
  HWND m_host;
  std::string m_path;
};

TEST_F(ListEditPages, InFrameListPagePicture) {
  PicturePages pages(m_host, ::testing::TempDir() + "list_edit_page.png");
  Kel_SetListUI(&pages);
  m_list.Select(1);
  EXPECT_EQ(m_list.EditInFrameWith(0, 1, 0), KEY_EXIT);
  EXPECT_TRUE(pages.taken);
  // The local pages object dies at the end of the test, before TearDown runs. The checks above are
  // EXPECTs, which do not return early, so this line is reached even when they fail.
  Kel_SetListUI(m_pages.get());
}

TEST_F(ListEditPages, ModalDetailPagePicture) {
  PicturePages pages(m_host, ::testing::TempDir() + "list_detail_page.png");
  Kel_SetListUI(&pages);
  m_list.Select(2);
  // Mode 2 starts in the detail page, without passing through the list page.
  EXPECT_EQ(m_list.EditDefault(2), KEY_EXIT);
  EXPECT_TRUE(pages.taken);
  Kel_SetListUI(m_pages.get());
}

}  // namespace

namespace {

// Pages that note which page of the form file each view asked for.
class RecordingPages : public Kel_WP_EL_PAGES {
 public:
  explicit RecordingPages(HWND host) : Kel_WP_EL_PAGES(host) {}
  // Notes the request before passing it on, so a page that fails to open is recorded too. Entries
  // are joined by spaces in the order asked for.
  bool OpenFormPage(Kel_WP_CL* pane, const char* file, std::int16_t n) override {
    pages += (pages.empty() ? "" : " ") + std::string(file) + ":" + std::to_string(n);
    return Kel_WP_EL_PAGES::OpenFormPage(pane, file, n);
  }
  std::string pages;
};

TEST_F(ListEditPages, KeysThroughTheModalPages) {
  struct Case {
    const char* what;
    std::int16_t mode;
    std::vector<UINT> keys;
    std::int16_t result;
    const char* numbers;
    std::int32_t selected;
    const char* pages;
  };
  // Mode 1 starts on page 10 and mode 2 on page 50. A new entry in `pages` means that a page was
  // opened: F8 and F7 add one at each press, while page down and F5 work within the open page and
  // add none.
  const Case cases[] = {
      {"F8 to the detail page, F8 back, F10 ends",
       1,
       {VK_F8, VK_F8, VK_F10},
       KEY_EXIT,
       "1 2 3",
       0,
       "PZeEL.TXF:10 PZeEL.TXF:50 PZeEL.TXF:10"},
      {"page down in the detail page steps one entry",
       2,
       {VK_NEXT, VK_F2},
       2,
       "1 2 3",
       1,
       "PZeEL.TXF:50"},
      {"F5 in the list page duplicates",
       1,
       {VK_F5, VK_F10},
       KEY_EXIT,
       "1 4 2 3",
       1,
       "PZeEL.TXF:10"},
      {"F7 in the detail page: the short form and back",
       2,
       {VK_F7, VK_F7, VK_F10},
       KEY_EXIT,
       "1 2 3",
       0,
       "PZeEL.TXF:50 PZeEL.TXF:300 PZeEL.TXF:50"},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so the recorded string starts empty.
    RecordingPages pages(m_host);
    Kel_SetListUI(&pages);
    Refill();
    for (UINT key : c.keys) {
      w32::test::KeyDown(key);
    }
    EXPECT_EQ(m_list.EditDefault(c.mode), c.result) << c.what;
    EXPECT_EQ(Numbers(), c.numbers) << c.what;
    EXPECT_EQ(m_list.SelectedIndex(), c.selected) << c.what;
    EXPECT_EQ(pages.pages, c.pages) << c.what;
    EXPECT_EQ(pages.Page(), nullptr) << c.what;
    w32::test::RunUntilIdle();
    Kel_SetListUI(m_pages.get());
  }
}

}  // namespace

namespace {

// Pages that run a step at each wait of a page and of a sub-window, in order.
class ScriptedPages : public Kel_WP_EL_PAGES {
 public:
  explicit ScriptedPages(HWND host) : Kel_WP_EL_PAGES(host) {}
  std::int16_t WaitForCode() override {
    Run(atWait);
    return Kel_WP_EL_PAGES::WaitForCode();
  }
  std::int16_t WaitSubCode() override {
    Run(atSubWait);
    return Kel_WP_EL_PAGES::WaitSubCode();
  }
  std::vector<std::function<void()>> atWait;
  std::vector<std::function<void()>> atSubWait;

 private:
  // Takes one step per wait and removes it before running it, so a step that leads to a nested
  // wait or adds steps finds the list already moved on. With no steps left the wait runs as usual.
  static void Run(std::vector<std::function<void()>>& steps) {
    if (!steps.empty()) {
      auto step = steps.front();
      steps.erase(steps.begin());
      step();
    }
  }
};

TEST_F(ListEditPages, ChooseInASubWindow) {
  ScriptedPages pages(m_host);
  Kel_SetListUI(&pages);
  pages.atSubWait.push_back([] {
    w32::test::KeyDown(VK_DOWN);
    w32::test::KeyDown(VK_DOWN);
    w32::test::KeyDown(VK_RETURN);
  });
  Kel_BOX field;
  // Passed by reference and changed by the choice: two downs from entry 1 and Return give 3.
  std::int32_t number = 1;
  EXPECT_TRUE(m_list.ChooseInSubWindow(number, &field, m_host));
  EXPECT_EQ(number, 3);
  EXPECT_EQ(pages.SubWindow(), nullptr);
  Kel_SetListUI(m_pages.get());
}

TEST_F(ListEditPages, ARightClickInTheDetailPageOpensTheFieldsPopup) {
  ScriptedPages pages(m_host);
  Kel_SetListUI(&pages);
  // The steps interleave: the page's first wait gets the right click, the pop-up's wait gets "7"
  // and Return, and the page's second wait gets F10. The click is posted, not sent, so that it is
  // handled inside the wait's loop, and Page() is asked for only when the step runs, once the page
  // exists.
  pages.atWait.push_back(
      [&pages] { PostMessageA(pages.Page()->Body()->Hwnd(), WMU_COMMAND, KEY_RIGHT_CLICK, 0); });
  pages.atSubWait.push_back([] {
    w32::test::TypeText("7");
    w32::test::KeyDown(VK_RETURN);
  });
  pages.atWait.push_back([] { w32::test::KeyDown(VK_F10); });
  EXPECT_EQ(m_list.EditDefault(2), KEY_EXIT);
  EXPECT_EQ(m_list.Peek(0)->GetKind(), 7) << "the pop-up edits the kind field's value";
  // An empty list shows that the pop-up really did wait.
  EXPECT_TRUE(pages.atSubWait.empty());
  Kel_SetListUI(m_pages.get());
}

}  // namespace

namespace {

// The edit menu in the program's choice list, over a pane of the host.
class ListMenu : public ListEditPages {
 protected:
  void SetUp() override {
    ListEditPages::SetUp();
    ASSERT_NE(m_owner.Attach(m_host), nullptr);
  }

  Kel_WP_CL m_owner;
};

TEST_F(ListMenu, TheChosenEntryRunsOnTheList) {
  struct Case {
    const char* what;
    bool take;  // the entry the menu opens on (the first: the table's own duplicate)
    std::int16_t result;
    const char* numbers;
    std::int32_t selected;
  };
  const Case cases[] = {
      {"duplicate as the table does", true, ST_OK, "1 4 2 3", 1},
      {"left with F10", false, ST_NOT_HANDLED, "1 2 3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Refill();
    // One script per case: messages not yet taken are dropped with its window, so a spare F10 does
    // not reach the next case's menu.
    KeyScript script;
    if (c.take) {
      script.Press(WMU_COMMAND, KEY_MARKER_BASE + 1);
    }
    // Leaves the menu when nothing was taken.
    script.Press(WM_KEYDOWN, VK_F10);
    EXPECT_EQ(m_list.MenuCommand(&m_owner), c.result);
    EXPECT_EQ(Numbers(), c.numbers);
    EXPECT_EQ(m_list.SelectedIndex(), c.selected);
  }
  // No keys are queued here, so without an owner the call has to return without waiting.
  EXPECT_EQ(m_list.MenuCommand(nullptr), ST_NOT_HANDLED);
}

TEST_F(ListMenu, TheMenuIsTheEditPageOfTheTableFile) {
  KeyScript script;
  script.Press(WMU_COMMAND, KEY_MARKER_BASE + 1);
  // The menu gives back the chosen command. The two calls below, with a file that does not exist
  // and with no owner, must return at once, as nothing is queued to end a wait.
  EXPECT_EQ(m_pages->ChooseFromFile(&m_owner, "PZ.TXF", Kel_ELO::kMenuPage, 30, 3),
            Kel_ELO::kMenuDuplicateOwn);
  EXPECT_EQ(m_pages->ChooseFromFile(&m_owner, "NO_SUCH.TXF", Kel_ELO::kMenuPage, 30, 3),
            ST_NOT_HANDLED);
  EXPECT_EQ(m_pages->ChooseFromFile(nullptr, "PZ.TXF", Kel_ELO::kMenuPage, 30, 3), ST_NOT_HANDLED);
}

}  // namespace
