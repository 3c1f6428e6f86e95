// An automatic run killed with SIGKILL at random moments and started again on the same result
// set: after every kill each piece the run reported stored is in the result file and in the
// run log, every file still reads, and no count has gone back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Counts {
  long pieces = 0;   // pieces counted in the result file
  long blocks = 0;   // blocks in the run log
  long counter = 0;  // the part counter
};

// A running driver with its standard output on a pipe.
class Driver {
 public:
  Driver(const std::string& mode, const fs::path& folder) {
    int fds[2];
    if (pipe(fds) != 0) {
      return;
    }
    m_pid = fork();
    if (m_pid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      const std::string where = folder.string();
      execl(RUN_CRASH_DRIVER, RUN_CRASH_DRIVER, mode.c_str(), where.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    m_out = fds[0];
  }
  ~Driver() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      Wait();
    }
    if (m_out >= 0) {
      close(m_out);
    }
  }
  bool Started() const { return m_pid > 0; }

  // Reads what the driver wrote until `deadline` or the end of its output.
  void ReadUntil(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) {
        return;
      }
      pollfd p{m_out, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t n = read(m_out, buffer, sizeof buffer);
      if (n <= 0) {
        return;
      }
      m_text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Kills it and takes what was written before the kill.
  void Kill() {
    kill(m_pid, SIGKILL);
    Wait();
    ReadUntil(std::chrono::steady_clock::now() + std::chrono::seconds(5));
  }
  // Waits for its end: the exit code, or -1 after a signal.
  int Finish() {
    ReadUntil(std::chrono::steady_clock::now() + std::chrono::seconds(60));
    return Wait();
  }
  const std::string& Text() const { return m_text; }

  // The lines that start with `word`, each as its numbers.
  std::vector<Counts> Lines(const std::string& word) const {
    std::vector<Counts> out;
    std::istringstream in(m_text);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string first;
      Counts c;
      // A line cut short by the kill has no newline and no last number: it is not taken.
      if (words >> first && first == word && words >> c.pieces >> c.blocks >> c.counter &&
          in.good()) {
        out.push_back(c);
      }
    }
    return out;
  }

 private:
  int Wait() {
    int status = 0;
    if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid) {
      m_pid = 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    m_pid = 0;
    return -1;
  }
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_text;
};

// The files of the station as a fresh start reads them.
bool Check(const fs::path& folder, Counts* counts, std::string* text) {
  Driver check("check", folder);
  if (!check.Started()) {
    return false;
  }
  const int code = check.Finish();
  *text = check.Text();
  std::vector<Counts> lines = check.Lines("files");
  if (code != 0 || lines.size() != 1) {
    return false;
  }
  *counts = lines.front();
  return true;
}

TEST(RunCrash, EveryPieceReportedStoredSurvivesAKill) {
  TempFolder station;
  fs::copy(SERANTO_INSTALL_DIR, station.Path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // From the start-up to a few pieces in (the first piece is stored after about half a
  // second, the next ones every third of a second).
  std::uniform_int_distribution<int> moment(0, 1500);

  {
    Driver prepare("prepare", station.Path());
    ASSERT_EQ(prepare.Finish(), 0) << prepare.Text();
  }
  Counts before;
  std::string text;
  ASSERT_TRUE(Check(station.Path(), &before, &text)) << text;
  Counts reported = before;
  long reports = 0;
  for (int kill = 0; kill < 100; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    Driver run("run", station.Path());
    ASSERT_TRUE(run.Started());
    run.ReadUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(moment(random)));
    run.Kill();
    for (const Counts& c : run.Lines("stored")) {
      reported.pieces = std::max(reported.pieces, c.pieces);
      reported.blocks = std::max(reported.blocks, c.blocks);
      reported.counter = std::max(reported.counter, c.counter);
      ++reports;
    }
    Counts after;
    ASSERT_TRUE(Check(station.Path(), &after, &text)) << "a file no longer reads:\n" << text;
    EXPECT_GE(after.pieces, reported.pieces) << "a piece reported stored left the result file";
    EXPECT_GE(after.blocks, reported.blocks) << "a piece reported stored left the run log";
    EXPECT_GE(after.counter, reported.counter) << "the part counter went back";
    EXPECT_GE(after.pieces, before.pieces);
    EXPECT_GE(after.blocks, before.blocks);
    EXPECT_GE(after.counter, before.counter);
    // The result file follows the run log; it never holds a piece the log has not.
    EXPECT_LE(after.pieces - before.pieces, after.blocks - before.blocks);
    before = after;
  }
  // The kills must have struck runs that stored pieces, or nothing was shown.
  EXPECT_GE(reports, 30) << "too few pieces were reported stored to tell anything";
}

}  // namespace
