// Menu pages driven through the frame's command path with their actions recorded instead of
// run: for each item what it runs, which help it opens, the page's help afterwards and
// whether the frame reports it as not done.
#ifndef SERANTO_TESTS_EDITION_MENU_PAGE_CHECK_H
#define SERANTO_TESTS_EDITION_MENU_PAGE_CHECK_H

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace page_check

#endif
