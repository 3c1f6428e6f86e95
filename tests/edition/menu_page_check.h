// Menu pages driven through the frame's command path with their actions recorded instead of
// run: for each item what it runs, which help it opens, the page's help afterwards and
// whether the frame reports it as not done.
#ifndef SERANTO_TESTS_EDITION_MENU_PAGE_CHECK_H
#define SERANTO_TESTS_EDITION_MENU_PAGE_CHECK_H

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/temp_folder.h"
#include "edition/Kel_EDITION.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "shell/Kel_WP_ASC.h"
#include "shell/Kel_WP_MODU.h"
#include "tests/pdf_text.h"
#include "tests/shell/frame_fixture.h"

namespace page_check {

// A page whose actions are recorded instead of run; each answers true unless told. The
// actions named in `run` are carried out as well.
template <class Page>
class Watched : public Page {
 public:
  std::vector<std::string> actions;
  std::map<std::string, bool> answers;
  std::set<std::string> run;

 protected:
  bool Run(const char* action, const std::function<bool()>& body) override {
    actions.push_back(action);
    if (run.count(action) != 0) {
      return body();
    }
    const auto it = answers.find(action);
    return it == answers.end() || it->second;
  }
};

struct Case {
  std::int16_t item;
  std::vector<std::string> actions;
  const char* opened;  // the help page opened, "" for none
  const char* help;    // the page's help after the item, file#topic
  bool handled;
};

inline std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    out += (out.empty() ? "" : ", ") + p;
  }
  return out;
}

class MenuPageTest : public FrameTest {
 protected:
  template <class Page>
  Watched<Page>* Check(std::int16_t number, const std::vector<Case>& cases,
                       const std::map<std::string, bool>& answers = {}) {
    auto* page = new Watched<Page>();
    page->answers = answers;
    EXPECT_TRUE(g_App.AddPage(page, number));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.item);
      page->actions.clear();
      m_help.shown.clear();
      const std::size_t boxes = w32::test::ShownMessageBoxes().size();
      g_App.OnCommand(Kel_APP::EncodeCommandId(number, c.item));
      EXPECT_EQ(Joined(page->actions), Joined(c.actions));
      EXPECT_EQ(Joined(m_help.shown), c.opened);
      EXPECT_EQ(page->HelpFile() + "#" + page->HelpTopic(), c.help);
      EXPECT_EQ(page->LastCommand(), c.item);
      // Message 51 of the frame is the one box an unhandled item shows.
      EXPECT_EQ(w32::test::ShownMessageBoxes().size() - boxes, c.handled ? 0u : 1u);
    }
    return page;
  }
};

// At every wait of the main pane: what the test does there (the user's edit), then the key
// that answers the wait.
inline std::function<void()> g_atWait;
inline std::int16_t g_keyAtWait = KEY_EXIT;

inline BOOL WINAPI AnswerAtWait(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  Kel_WP_MODU& pane = g_Frame.MainPane();
  if (pane.Waiting() && (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) == 0) {
    if (g_atWait) {
      g_atWait();
    }
    PostMessageA(pane.Hwnd(), WMU_RESULT, static_cast<WPARAM>(g_keyAtWait), 0);
  }
  return GetMessageA(msg, hwnd, first, last);
}

// The text editor's text replaced, when it is the page shown.
inline void ReplaceEditorText(const std::string& text) {
  if (auto* editor = dynamic_cast<Kel_WP_ASC*>(g_Frame.MainPane().Body()); editor) {
    Kel_BLC_STR block(text.c_str());
    editor->SetText(&block);
  }
}

// The pages answered at their waits for the scope of a test.
class AnsweredWaits {
 public:
  AnsweredWaits() { Kel_WP_MODU::SetMessageSource(&AnswerAtWait); }
  ~AnsweredWaits() {
    Kel_WP_MODU::SetMessageSource(nullptr);
    g_atWait = nullptr;
    g_keyAtWait = KEY_EXIT;
  }
  AnsweredWaits(const AnsweredWaits&) = delete;
  AnsweredWaits& operator=(const AnsweredWaits&) = delete;
};

// The demo program loaded into the test data on the demo installation, and what a writer
// prints on the file printer read back.
class PageDocumentTest : public MenuPageTest {
 protected:
  void SetUp() override {
    MenuPageTest::SetUp();
    setenv("SERANTO_W32_PDF_DIR", m_pdf.Path().c_str(), 1);
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)->SetText("SERANTO PDF");
    ASSERT_TRUE(g_Doku.Setup(1));
    char before[1265];
    GetCurrentDirectoryA(sizeof before, before);
    m_before = before;
    SetCurrentDirectoryA(SERANTO_INSTALL_DIR);
    g_Dat.prg.LinkLists(&g_Dhw);
    ASSERT_TRUE(g_Dhw.LoadDefault());
    Kel_FILE file;
    file.SetPath("TestData\\PROG\\DEMO.DP1");
    ASSERT_TRUE(g_Dat.prg.LoadFile(&file));
    ASSERT_TRUE(g_Dat.prg.BuildDerived());
    ASSERT_GT(g_Dat.prg.points.Count(), 0);
  }
  void TearDown() override {
    g_Dat.prg.points.DropAll();
    g_Dat.prg.program.Clear();
    unsetenv("SERANTO_W32_PDF_DIR");
    SetCurrentDirectoryA(m_before.c_str());
    MenuPageTest::TearDown();
  }
  // The pages the writer printed, columns kept; without digits when asked (pages carry the
  // time they were printed at).
  std::string Printed(const std::function<void()>& write, bool digits = true) {
    for (const auto& e : std::filesystem::directory_iterator(m_pdf.Path())) {
      std::filesystem::remove(e.path());
    }
    EXPECT_TRUE(g_Doku.BeginPrint(1));
    write();
    g_Doku.EndPrint();
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(m_pdf.Path())) {
      for (const std::string& p : testing_pdf::PagesOf(e.path(), true)) {
        for (char c : p) {
          if (digits || c < '0' || c > '9') {
            text += c;
          }
        }
      }
    }
    return text;
  }
  TempFolder m_pdf;
  std::string m_before;
};

}  // namespace page_check

#endif
