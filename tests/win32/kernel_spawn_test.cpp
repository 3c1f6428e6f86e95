// CreateProcessA: the command line split by Windows' rules, paths mapped for the child, the
// viewer for documents, and process handles to wait on and close.
#include <windows.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel_tree.h"
#include "win32/src/kernel/command_line.h"

namespace {

// Pairs a command line with the arguments it must split into. The argument list serves twice, as
// the expected result of the split and as the input for quoting, so a new case has to hold in both
// directions.
struct SplitCase {
  const char* line;
  std::vector<std::string> args;
};

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

// The rebuilt line need not equal the original, it only has to split into the same list. For
// example ab"c d"e f gives "abc de" and "f", and quoting may put the quotes elsewhere around the
// first one.
TEST_P(SplitCommandLine, GivesTheArgumentsAndQuotesThemBack) {
  EXPECT_EQ(w32::kernel::SplitCommandLine(GetParam().line), GetParam().args);
  std::string rebuilt;
  for (const std::string& arg : GetParam().args) {
    rebuilt += w32::kernel::QuoteArgument(arg);
    // The last argument gets a blank too, so the second split also shows that a trailing blank
    // adds no empty argument.
    rebuilt += ' ';
  }
  EXPECT_EQ(w32::kernel::SplitCommandLine(rebuilt), GetParam().args) << rebuilt;
}

// Backslashes count only in front of a quote. Without one, a\\b keeps both; two before a quote
// become one and the quote opens a quoted part; three become one backslash and a literal quote.
// Inside quotes a doubled quote stands for one, an unclosed quote runs to the end of the line, and
// "" is an empty argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLine,
    ::testing::Values(SplitCase{"", {}}, SplitCase{" \t ", {}},
                      SplitCase{"  C:\\Doc\\a b.pdf", {"C:\\Doc\\a", "b.pdf"}},
                      SplitCase{"\"C:\\Program Files\\v.exe\" x",
                                {"C:\\Program Files\\v.exe", "x"}},
                      SplitCase{"a\\\\b \\c", {"a\\\\b", "\\c"}}, SplitCase{"a\\\"b", {"a\"b"}},
                      SplitCase{"a\\\\\"b c\"", {"a\\b c"}}, SplitCase{"a\\\\\\\"b", {"a\\\"b"}},
                      SplitCase{"\"\" x", {"", "x"}}, SplitCase{"\"a\"\"b\" c", {"a\"b", "c"}},
                      SplitCase{"ab\"c d\"e f", {"abc de", "f"}},
                      SplitCase{"\"open end", {"open end"}},
                      SplitCase{"M\xFCll\t\x80", {"M\xFCll", "\x80"}}));

class CreateProcess : public KernelTree {
 protected:
  void SetUp() override {
    // The base comes first because it makes root_ and maps drive T: to it, and both scripts have
    // that path written into their text.
    KernelTree::SetUp();
    // The child writes each argument on a line, then its working folder.
    Script("show.sh",
           "printf '%s\\n' \"$@\" > \"" + root_ + "/out\"; pwd >> \"" + root_ + "/out\"\n");
    // The pause lets a test see the process still running, and the file is written last, so its
    // content proves that the script ran to its end.
    Script("slow.sh", "sleep 0.3; echo done > \"" + root_ + "/slow\"\n");
  }

  void TearDown() override {
    // The variable goes before the reload, so that the viewer of one test is not still in the
    // settings when the next one starts.
    unsetenv("SERANTO_W32_VIEWER");
    w32::kernel::ReloadSettings();
    KernelTree::TearDown();
  }

  void Script(const std::string& name, const std::string& body) {
    Write(name, "#!/bin/sh\n" + body);
    // Write leaves a plain file; without the execute bit the system would refuse to start the
    // script.
    chmod((root_ + "/" + name).c_str(), 0755);
  }

  // Starts a program and waits until it has ended.
  bool Run(const char* application, std::string line) {
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // CreateProcessA takes a writable command line. The string is held by value, so its buffer can
    // be handed over while callers pass literals.
    if (!CreateProcessA(application, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
      return false;
    }
    // The wait makes the output complete before the caller reads it. The thread handle below is a
    // second handle with its own close.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    return true;
  }
};

TEST_F(CreateProcess, MapsDrivePathsAndSplitsTheLine) {
  Write("KORVAT/Doku/Hand Buch.pdf", "%PDF");
  // The names differ in case from those on disk, so both the program and the argument have to be
  // looked up without regard to case. The line does not repeat the program, so its first word
  // already counts as an argument.
  ASSERT_TRUE(Run("T:\\SHOW.SH", "  \"T:\\korvat\\doku\\hand buch.pdf\""));
  // The second line is the child's working folder. No folder is passed, so the child inherits the
  // current one, which the fixture set to the root of T:.
  EXPECT_EQ(Read("out"), root_ + "/KORVAT/Doku/Hand Buch.pdf\n" + root_ + "\n");

  // Without an application name the first word of the line is the program and is not passed on.
  // The CP1252 byte 0xFC must reach the child as the UTF-8 pair C3 BC.
  ASSERT_TRUE(Run(nullptr, "\"T:\\show.sh\" a \"b c\" d\\\"e M\xFCll"));
  EXPECT_EQ(Read("out"), "a\nb c\nd\"e\nM\xC3\xBCll\n" + root_ + "\n");

  // The program repeated as the first word is not passed again.
  ASSERT_TRUE(Run("T:\\show.sh", "T:\\show.sh x"));
  EXPECT_EQ(Read("out"), "x\n" + root_ + "\n");
}

TEST_F(CreateProcess, StartsTheViewerForAProgramThatDoesNotRunHere) {
  Write("PDFVIEW.EXE", "MZ\x90");
  // With the execute bit set, a missing permission cannot be what keeps the program from running.
  chmod((root_ + "/PDFVIEW.EXE").c_str(), 0755);
  Write("doc.pdf", "%PDF");
  // The script acts as the viewer, so its output shows what a viewer is given: the document under
  // its name on disk, without the program's name.
  setenv("SERANTO_W32_VIEWER", (root_ + "/show.sh").c_str(), 1);
  w32::kernel::ReloadSettings();
  ASSERT_TRUE(Run("T:\\PDFVIEW.EXE", "  T:\\DOC.PDF"));
  EXPECT_EQ(Read("out"), root_ + "/doc.pdf\n" + root_ + "\n");
}

TEST_F(CreateProcess, FailsForAMissingProgram) {
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  char line[] = "  T:\\doc.pdf";
  for (const char* app : {"T:\\NOPE.EXE", "T:\\KORVAT\\nothing\\NOPE.EXE"}) {
    // Clearing the error first keeps a code left by an earlier call from passing the check.
    SetLastError(0);
    EXPECT_FALSE(CreateProcessA(app, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_TRUE(GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)
        << app;
  }
  SetLastError(0);
  // The folder exists here and just the file is missing, so the looser check of the loop is
  // narrowed to one code.
  EXPECT_FALSE(
      CreateProcessA("T:\\NOPE.EXE", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A viewer that is not there either.
  Write("PDFVIEW.EXE", "MZ");
  setenv("SERANTO_W32_VIEWER", "seranto-no-such-viewer", 1);
  w32::kernel::ReloadSettings();
  SetLastError(0);
  EXPECT_FALSE(CreateProcessA("T:\\PDFVIEW.EXE", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(CreateProcess, HandlesWaitForTheEndAndClose) {
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  char line[] = "";
  ASSERT_TRUE(
      CreateProcessA("T:\\slow.sh", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_NE(pi.dwProcessId, 0u);
  // A time-out of 0 just asks for the state. The script sleeps for 0.3 seconds, so the process
  // must still be running.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // The thread handle is signaled by the end of the process too, so the file can be read right
  // after it.
  EXPECT_EQ(WaitForSingleObject(pi.hThread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(Read("slow"), "done\n");
  // A finished process stays signaled: waiting on it does not use the signal up, and a later wait
  // returns at once.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_TRUE(CloseHandle(pi.hThread));
  // The first close ended the handle's life, so a second close and a wait on the old value must
  // both fail.
  EXPECT_FALSE(CloseHandle(pi.hProcess));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
