// A CUPS scheduler of the test's own: cupsd on a local socket in a temporary folder, with
// queues that write each job into a file there. A queue to a file needs a filter between;
// ours hands the job on byte for byte.
#ifndef SERANTO_TESTS_SHELL_CUPS_SERVER_H
#define SERANTO_TESTS_SHELL_CUPS_SERVER_H

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <cups/cups.h>

#include "base/temp_folder.h"

// Runs a private print scheduler for a test and reads back what became of its jobs. Start lays out
// folders and configuration below one temporary folder, spawns the daemon and polls its socket. It
// also points this process and its children at that socket, so it must come before AddFileQueue
// and CompletedJobs. A job sent to such a queue passes through the copying filter and lands at
// OutputOf's path. Stop, which the destructor calls too, ends the daemon and takes the socket
// setting back.
extern char** environ;

class CupsServer {
 public:
  static constexpr const char* kDaemon = "/usr/sbin/cupsd";
  static constexpr const char* kExec = "/usr/lib/cups/daemon/cups-exec";

  CupsServer() = default;
  // The destructor's body runs before the members are destroyed, so the daemon has ended by the
  // time m_folder goes.
  ~CupsServer() { Stop(); }
  // A copy would own the same child process and stop it a second time; with the copies deleted
  // there is no implicit move either.
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // Starts the scheduler and waits until it answers; false with the reason otherwise.
  bool Start(std::string* why) {
    namespace fs = std::filesystem;
    // cups-exec is checked as well, because ServerBin points into the temporary folder and the
    // scheduler looks for its helper there.
    if (!fs::exists(kDaemon) || !fs::exists(kExec)) {
      *why = "cupsd is not installed (Debian package cups, see scripts/deps.sh)";
      return false;
    }
    const fs::path root = m_folder.Path();
    for (const char* sub : {"spool", "cache", "state", "log", "out", "ppd", "bin/filter",
                            "bin/daemon", "bin/backend"}) {
      fs::create_directories(root / sub);
    }
    // The filters run as the spooler's own user, which writes nothing here; the scheduler
    // writes the device files.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // The link puts the system's helper at the place ServerBin/daemon/cups-exec. It throws if the
    // name exists, so an object is started once.
    fs::create_symlink(kExec, root / "bin/daemon/cups-exec");
    const fs::path filter = root / "bin/filter/seranto-passthru";
    // CUPS passes a filter the job id, user, title, copies and options, and as a sixth argument
    // the file if there is one; without it the job comes on standard input.
    TempFolder::WriteBytes(
        filter, "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n");
    // A script has to be readable as well as executable for the user that runs it, since the shell
    // opens the file itself.
    fs::permissions(filter, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    m_socket = (root / "cups.sock").string();
    // The socket is the sole listener, so no network port is taken. Open access and no
    // authentication let lpadmin add queues without a login.
    TempFolder::WriteBytes(root / "cupsd.conf",
                           "Listen " + m_socket +
                               "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                               "DefaultAuthType None\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                               "    Allow all\n  </Limit>\n</Policy>\n");
    const std::string r = root.string();
    // FileDevice Yes permits queues with a file: address. The remaining entries move folders and
    // logs below the root, away from the system's scheduler.
    TempFolder::WriteBytes(root / "cups-files.conf",
                           "FileDevice Yes\nServerRoot " + r + "\nServerBin " + r + "/bin" +
                               "\nRequestRoot " + r + "/spool\nCacheDir " + r + "/cache" +
                               "\nStateDir " + r + "/state\nTempDir " + r + "/spool" +
                               "\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                               "/log/access_log\nPageLog " + r + "/log/page_log\n");
    TempFolder::WriteBytes(root / "pass.ppd", kPassPpd);

    const std::string conf = (root / "cupsd.conf").string();
    const std::string files = (root / "cups-files.conf").string();
    // With -f the daemon stays in the foreground, so the spawned process is the scheduler itself
    // and m_pid can be waited for and signalled.
    std::vector<std::string> args = {kDaemon, "-f", "-c", conf, "-s", files};
    if (!Spawn(args, &m_pid)) {
      *why = "cupsd could not be started";
      return false;
    }
    // The environment variable reaches child programs such as lpadmin, while cupsSetServer covers
    // the library calls made in this process.
    setenv("CUPS_SERVER", m_socket.c_str(), 1);
    cupsSetServer(m_socket.c_str());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (http_t* http = httpConnect2(m_socket.c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER,
                                      1, 500, nullptr)) {
        httpClose(http);
        return true;
      }
      int status = 0;
      // With WNOHANG the call returns 0 while the daemon runs. Once it has been reaped, m_pid goes
      // back to 0 so that Stop does not signal a number that may belong to another process.
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = 0;
        *why = "cupsd ended at once: " + LogTail();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *why = "cupsd did not answer on " + m_socket + ": " + LogTail();
    // The daemon may still be running here; m_pid stays set, and Stop ends it.
    return false;
  }

  // A queue whose jobs go into out/<name>.pdf; false when lpadmin refused it.
  bool AddFileQueue(const std::string& name) {
    const std::string uri = "file://" + OutputOf(name).string();
    const std::string ppd = (m_folder.Path() / "pass.ppd").string();
    pid_t pid = 0;
    // After -p, the -E option enables the queue and lets it accept jobs. The last argument
    // silences lpadmin's error output.
    if (!Spawn({"/usr/sbin/lpadmin", "-p", name, "-E", "-v", uri, "-P", ppd}, &pid, true)) {
      return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::filesystem::path OutputOf(const std::string& name) const {
    return m_folder.Path() / "out" / (name + ".pdf");
  }

  // The completed jobs of a queue, waited for up to the time given.
  std::vector<cups_job_t> CompletedJobs(const std::string& queue, std::chrono::seconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      cups_job_t* jobs = nullptr;
      const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
      std::vector<cups_job_t> done;
      bool pending = false;
      for (int i = 0; i < n; ++i) {
        // Stopped, canceled, aborted and completed jobs all have states from this value up, so a
        // failed job ends the wait too and the caller has to look at the state.
        if (jobs[i].state >= IPP_JSTATE_STOPPED) {
          cups_job_t copy = jobs[i];
          // These strings belong to the array that cupsFreeJobs releases below, so the copies must
          // not keep pointers to them.
          copy.title = nullptr;
          copy.dest = nullptr;
          copy.user = nullptr;
          copy.format = nullptr;
          done.push_back(copy);
        } else {
          pending = true;
        }
      }
      cupsFreeJobs(n, jobs);
      // An empty answer does not end the wait, since the job may not have arrived yet. At the
      // deadline the finished jobs are returned even if others are pending.
      if ((!pending && !done.empty()) || std::chrono::steady_clock::now() >= until) {
        return done;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // A missing log gives an empty text. Of a log of 1000 bytes the last 800 are returned.
  std::string LogTail() const {
    std::ifstream in(m_folder.Path() / "log/error_log");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 800 ? text.substr(text.size() - 800) : text;
  }

  // May be called repeatedly or after a failed Start. The wait after SIGTERM blocks until the
  // daemon is gone and leaves no zombie.
  void Stop() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
      m_pid = 0;
    }
    unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
  }

 private:
  static bool Spawn(const std::vector<std::string>& args, pid_t* pid, bool quiet = false) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
      // The pointers borrow the strings in args, which outlive the spawn call; posix_spawn does
      // not write to them despite the missing const.
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (quiet) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    const int rc = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno. On success the caller owns the
    // child and has to wait for it.
    return rc == 0;
  }

  // The cupsFilter entry sends PDF jobs to seranto-passthru, which must match the name of the
  // script that Start writes. The one page size is A4, 595 by 842 points.
  static constexpr const char* kPassPpd =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
      "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"PASS.PPD\"\n"
      "*Manufacturer: \"SERANTO\"\n*Product: \"(Pass)\"\n*ModelName: \"SERANTO file\"\n"
      "*ShortNickName: \"SERANTO file\"\n*NickName: \"SERANTO file\"\n"
      "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
      "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
      "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
      "*cupsFilter: \"application/pdf 0 seranto-passthru\"\n"
      "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4: \"\"\n"
      "*CloseUI: *PageSize\n*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
      "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";

  TempFolder m_folder;
  std::string m_socket;
  // Above 0 while there is a child to end; 0 before Start and after the child has been reaped.
  pid_t m_pid = 0;
};

#endif
