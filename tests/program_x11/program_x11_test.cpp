// The program on a virtual X display: started on a copy of the demo installation, its window
// appears with the home page; F10 opens the menu bar, a menu command shows its message as a
// window of its own, Enter closes that, and Exit in the menu ends the program with 0.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "win32x11/xclient.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds patience) {
  const Clock::time_point giveUp = Clock::now() + patience;
  while (!done()) {
    if (Clock::now() >= giveUp) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class ProgramX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
      GTEST_SKIP() << "no X display (the test command runs this under xvfb-run)";
    }
    if (!xclient::HaveXdotool()) {
      GTEST_SKIP() << "xdotool is not installed (scripts/deps.sh installs it)";
    }
    ASSERT_TRUE(m_observer.ok());
    m_folder = fs::temp_directory_path() / ("seranto-x11-" + std::to_string(getpid()));
    fs::remove_all(m_folder);
    fs::copy(SERANTO_INSTALL_DIR, m_folder, fs::copy_options::recursive);
  }
  void TearDown() override {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
  }

  void Start() {
    m_pid = fork();
    ASSERT_GE(m_pid, 0);
    if (m_pid == 0) {
      if (chdir(m_folder.c_str()) != 0) {
        _exit(120);
      }
      setenv("SERANTO_W32_BACKEND", "x11", 1);
      execl(SERANTO_PROGRAM, SERANTO_PROGRAM, static_cast<char*>(nullptr));
      _exit(121);
    }
  }
  // The window of that title once it is on the screen; 0 when it does not come.
  xclient::XId Shown(const std::string& title) {
    xclient::XId id = 0;
    WaitFor(
        [&] {
          id = m_observer.FindByTitle(title);
          return id && m_observer.Viewable(id);
        },
        std::chrono::seconds(30));
    return id;
  }
  bool Gone(const std::string& title) {
    return WaitFor([&] { return m_observer.FindByTitle(title) == 0; }, std::chrono::seconds(30));
  }
  // The exit code once the program has ended, -1 when it did not end.
  int ExitCode() {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; },
                               std::chrono::seconds(30));
    if (!ended) {
      return -1;
    }
    m_pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static void Keys(const std::string& keys) {
    for (std::size_t at = 0; at < keys.size();) {
      std::size_t end = keys.find(' ', at);
      if (end == std::string::npos) {
        end = keys.size();
      }
      ASSERT_TRUE(xclient::Xdotool("key " + keys.substr(at, end - at)));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      at = end + 1;
    }
  }

  xclient::Observer m_observer;
  fs::path m_folder;
  pid_t m_pid = 0;
};

TEST_F(ProgramX11, StartsTakesF10AndAMenuCommandAndClosesWithZero) {
  Start();
  const std::string title = "Demo station - Hauptmen\xc3\xbc";  // UTF-8 on the X side
  const xclient::XId main = Shown(title);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(m_observer.Geometry(main, &x, &y, &width, &height));
  EXPECT_GE(width, 1200);  // maximised on the 1280 x 1024 screen
  ASSERT_TRUE(xclient::Xdotool("windowfocus --sync " + std::to_string(main)));
  // F10 opens the menu bar, Right goes to "Test", Down opens it and Enter chooses its first
  // item, whose menu page does not carry items out yet: its message comes up as a window.
  Keys("F10 Right Down Return");
  const std::string box = "Men\xc3\xbc";
  ASSERT_NE(Shown(box), 0u) << "no message for the menu command";
  Keys("Return");
  EXPECT_TRUE(Gone(box));
  // Exit through the menu: Alt+I opens "Information", B chooses "Beenden".
  ASSERT_TRUE(xclient::Xdotool("windowfocus --sync " + std::to_string(main)));
  Keys("alt+i b");
  EXPECT_EQ(ExitCode(), 0);
}

}  // namespace
