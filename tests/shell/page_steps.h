// Steps run inside a page's modal wait on the headless back end: one at a time, each when
// nothing is queued, so that what a step checks is what the page did with the steps before.
// A step answers whether it queued something (a key, a click, a tick) for the wait to take.
#ifndef SERANTO_TESTS_SHELL_PAGE_STEPS_H
#define SERANTO_TESTS_SHELL_PAGE_STEPS_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_MODU.h"
#include "w32/user_test.h"

namespace page_steps {

using Step = std::function<bool()>;

inline std::vector<Step>& Steps() {
  static std::vector<Step> steps;
  return steps;
}
inline std::size_t& Next() {
  static std::size_t next = 0;
  return next;
}

inline BOOL WINAPI ScriptedGetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (g_Frame.MainPane().Waiting()) {
    while (Next() < Steps().size() && HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) {
      if (Steps()[Next()++]()) {
        break;
      }
    }
  }
  return GetMessageA(msg, hwnd, first, last);
}

// Installs the steps as the main pane's message source; every step ran once the script ends.
class Script {
 public:
  Script() {
    Steps().clear();
    Next() = 0;
    Kel_WP_MODU::SetMessageSource(&ScriptedGetMessage);
  }
  ~Script() {
    Kel_WP_MODU::SetMessageSource(nullptr);
    Steps().clear();
  }
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  void Set(std::vector<Step> steps) {
    Steps() = std::move(steps);
    Next() = 0;
  }
  void Add(Step step) { Steps().push_back(std::move(step)); }
  bool AllRan() const { return Next() == Steps().size(); }
};

inline Step Key(UINT vk) {
  return [vk] {
    w32::test::KeyDown(vk);
    return true;
  };
}

inline Step Check(std::function<void()> check) {
  return [check] {
    check();
    return false;
  };
}

// The main window as a PNG in the test folder, named `name`; the path goes to `paths`.
inline Step Dump(const std::string& name, std::vector<std::string>* paths) {
  return [name, paths] {
    const std::string path = ::testing::TempDir() + name + ".png";
    EXPECT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), path.c_str())) << path;
    if (paths != nullptr) {
      paths->push_back(path);
    }
    return false;
  };
}

}  // namespace page_steps

#endif
