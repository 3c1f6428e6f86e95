// tester-sim: serves a simulated tester on a pseudo terminal until interrupted.
#include "tools/tester-sim/tester.h"

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: tester-sim [--link PATH] [--transcript FILE] [--check] SCRIPT\n"
    "  --link PATH        the link to the pty for the port setting COM<n>=PATH\n"
    "                     (default /tmp/seranto-tester-sim/COM1)\n"
    "  --transcript FILE  every byte in and out, time-stamped ('-': standard output)\n"
    "  --check            print the script as understood and stop\n";

// 1 MiB, or 1048576 bytes. The size is compared only after the whole file has been read, and a
// script of exactly this length still passes.
constexpr std::size_t kMaxScript = 1 << 20;

}  // namespace

int main(int argc, char** argv) {
  std::string link = "/tmp/seranto-tester-sim/COM1";
  std::string transcript;
  std::string scriptPath;
  bool check = false;
  // An option that lacks its value, as in a final "--link", fails the first test and ends in the
  // usage text, as does a second script name. The "-" of "--transcript -" is taken by ++i and so
  // is never mistaken for an option.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--link" || arg == "--transcript") && i + 1 < argc) {
      (arg == "--link" ? link : transcript) = argv[++i];
    } else if (arg == "--check") {
      check = true;
    } else if (!arg.starts_with("-") && scriptPath.empty()) {
      scriptPath = arg;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (scriptPath.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::ifstream in(scriptPath, std::ios::binary);
  std::string text;
  if (in) {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Reading through the buffer iterators leaves the stream's state alone, so an empty but readable
  // file gets past this test and parses as a script with no settings.
  if (!in && text.empty()) {
    std::fprintf(stderr, "tester-sim: cannot read %s\n", scriptPath.c_str());
    return 1;
  }
  if (text.size() > kMaxScript) {
    std::fprintf(stderr, "tester-sim: %s is too long for a script\n", scriptPath.c_str());
    return 1;
  }
  std::string error;
  std::optional<testersim::Script> script = testersim::ParseScript(text, &error);
  if (!script) {
    std::fprintf(stderr, "tester-sim: %s: %s\n", scriptPath.c_str(), error.c_str());
    return 1;
  }
  // Checking ends before the pty and its link are made, so it leaves a running simulator's link
  // alone.
  if (check) {
    std::fputs(testersim::FormatScript(*script).c_str(), stdout);
    return 0;
  }

  // The signals are taken by sigwait below, not by whichever thread they hit; a shell starts
  // background jobs with SIGINT ignored, which would discard it.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // A new thread inherits its creator's mask, so the block has to be in place before anything
  // below can start one.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // A failure here is not reported by itself: without the directory the link cannot be made, and
  // ServePty() then returns the message.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(link).parent_path(), ignored);
  std::unique_ptr<testersim::Wire> wire = testersim::ServePty(link, &error);
  if (!wire) {
    std::fprintf(stderr, "tester-sim: %s\n", error.c_str());
    return 1;
  }
  // Declared before the tester and therefore destroyed after it, because the entry callback writes
  // through a pointer to this stream.
  std::ofstream file;
  std::ostream* out = nullptr;
  if (transcript == "-") {
    out = &std::cout;
  } else if (!transcript.empty()) {
    file.open(transcript, std::ios::binary | std::ios::trunc);
    if (!file) {
      std::fprintf(stderr, "tester-sim: cannot write %s\n", transcript.c_str());
      return 1;
    }
    out = &file;
  }
  testersim::Tester tester(*script, std::move(wire));
  // std::endl flushes after each entry, so the transcript can be followed while the simulator
  // runs.
  if (out != nullptr) {
    tester.OnEntry([out](const testersim::Entry& entry) { *out << entry.Text() << std::endl; });
  }
  std::fprintf(stderr, "tester-sim: serving %s (set SERANTO_W32_COM1=%s); Ctrl+C ends\n",
               link.c_str(), link.c_str());
  int taken = 0;
  // Returning from main, rather than dying from the signal, runs the destructors, and the wire's
  // removes the link and the file of modem lines.
  sigwait(&signals, &taken);
  return 0;
}
