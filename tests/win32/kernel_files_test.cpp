// CreateFileA dispositions and share modes, reads, writes, seeks, and the name operations.
#include "kernel_tree.h"

#include <sys/wait.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks the Win32 file calls against a small tree on disk that the program sees as drive T:, with
// the KernelTree helpers Write, Read and OnDisk preparing and inspecting it from the host side.
// Paths often differ in case from the names on disk, so lookups must ignore case while the stored
// spelling survives. Many checks plant this sentinel as the last error or as a byte count before
// the call, which shows whether the call really set the value. The last error has to be read
// before another call can change it. Handles are closed before the checks that need the file free
// again.
constexpr DWORD kSentinel = 0xDEADBEEF;

struct DispositionCase {
  DWORD disposition;
  DWORD access;
  bool fileExists;
  bool opens;
  DWORD error;          // the last error afterwards, whether or not it opened
  const char* content;  // what the file holds afterwards
};

// KernelTree is already a test fixture, so the parameter comes in through WithParamInterface and
// not through TestWithParam, which would bring in a second Test base.
class Dispositions : public KernelTree, public ::testing::WithParamInterface<DispositionCase> {};

TEST_P(Dispositions, OpenCreateOrRefuseAsWindowsDoes) {
  const DispositionCase& c = GetParam();
  if (c.fileExists) {
    Write("KORVAT/data.bin", "old");
  }
  // Planted after the setup, so neither an old error nor one from writing the file can pass for
  // the result of the open.
  SetLastError(kSentinel);
  HANDLE h = CreateFileA("T:\\korvat\\DATA.BIN", c.access, FILE_SHARE_READ, nullptr, c.disposition,
                         FILE_ATTRIBUTE_ARCHIVE, nullptr);
  // Checked on success as well: an open that creates or plainly opens must set NO_ERROR, and one
  // that finds the file under CREATE_ALWAYS or OPEN_ALWAYS reports ERROR_ALREADY_EXISTS although
  // it succeeds.
  EXPECT_EQ(GetLastError(), c.error);
  EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
  if (h != INVALID_HANDLE_VALUE) {
    // CreateFileA signals failure with INVALID_HANDLE_VALUE, so a null handle would be a wrong
    // answer in either case.
    EXPECT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));
  }
  // A new file takes the case given; an existing one keeps its own.
  EXPECT_EQ(Read(c.fileExists ? "KORVAT/data.bin" : "KORVAT/DATA.BIN"), c.content);
}

constexpr DWORD kRead = GENERIC_READ;
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

// The content column separates opening from emptying: CREATE_ALWAYS empties an existing file even
// for a read-only handle, while TRUNCATE_EXISTING demands GENERIC_WRITE and otherwise leaves "old"
// in place. Dispositions 0 and 6 lie just outside the valid range of 1 to 5 and must fail without
// creating anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, Dispositions,
    ::testing::Values(
        DispositionCase{CREATE_NEW, kReadWrite, false, true, NO_ERROR, ""},
        DispositionCase{CREATE_NEW, kReadWrite, true, false, ERROR_FILE_EXISTS, "old"},
        DispositionCase{CREATE_ALWAYS, GENERIC_WRITE, false, true, NO_ERROR, ""},
        DispositionCase{CREATE_ALWAYS, GENERIC_WRITE, true, true, ERROR_ALREADY_EXISTS, ""},
        DispositionCase{CREATE_ALWAYS, kRead, true, true, ERROR_ALREADY_EXISTS, ""},
        DispositionCase{OPEN_EXISTING, kRead, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        DispositionCase{OPEN_EXISTING, kReadWrite, true, true, NO_ERROR, "old"},
        DispositionCase{OPEN_ALWAYS, kReadWrite, false, true, NO_ERROR, ""},
        DispositionCase{OPEN_ALWAYS, kReadWrite, true, true, ERROR_ALREADY_EXISTS, "old"},
        DispositionCase{TRUNCATE_EXISTING, kReadWrite, false, false, ERROR_FILE_NOT_FOUND,
                        "<missing>"},
        DispositionCase{TRUNCATE_EXISTING, GENERIC_WRITE, true, true, NO_ERROR, ""},
        DispositionCase{TRUNCATE_EXISTING, kRead, true, false, ERROR_INVALID_PARAMETER, "old"},
        DispositionCase{0, kRead, true, false, ERROR_INVALID_PARAMETER, "old"},
        DispositionCase{6, kReadWrite, false, false, ERROR_INVALID_PARAMETER, "<missing>"}));

struct OpenErrorCase {
  const char* path;
  DWORD access;
  DWORD disposition;
  DWORD error;
};

TEST_F(KernelTree, OpenErrorsNameTheCause) {
  // Clearing the write bits stands for the read-only attribute in the two readme rows below.
  chmod((root_ + "/readme").c_str(), 0444);
  // The rows keep near causes apart. A missing folder gives ERROR_PATH_NOT_FOUND even when only
  // reading, a folder in place of a file gives ERROR_ACCESS_DENIED, but CREATE_NEW on that folder
  // reports that the name exists. A trailing backslash or a forbidden character makes the name
  // itself invalid.
  const OpenErrorCase cases[] = {
      {"T:\\nowhere\\x.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"T:\\nowhere\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"T:\\KORVAT", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"T:\\KORVAT", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
      {"T:\\korvat\\new.txt\\", GENERIC_WRITE, CREATE_ALWAYS, ERROR_INVALID_NAME},
      {"T:\\a|b", GENERIC_WRITE, CREATE_ALWAYS, ERROR_INVALID_NAME},
      // A read-only file refuses writing and emptying, even to root.
      {"T:\\readme", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"T:\\readme", GENERIC_READ, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {"\\\\.\\NOSUCHDEVICE", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
  };
  for (const OpenErrorCase& c : cases) {
    SetLastError(kSentinel);
    EXPECT_EQ(CreateFileA(c.path, c.access, 0, nullptr, c.disposition, 0, nullptr),
              INVALID_HANDLE_VALUE)
        << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  // The refused CREATE_ALWAYS must not have emptied the file before the refusal.
  EXPECT_EQ(Read("readme"), "text");
  // Read-only blocks writing alone, so a plain read must still open.
  HANDLE h =
      CreateFileA("T:\\readme", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST_F(KernelTree, CreatingOverAnotherCaseReplacesTheExistingFile) {
  HANDLE h = CreateFileA("T:\\KORVAT\\TXT\\DE\\sys.TSY", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "new", 3, &written, nullptr));
  CloseHandle(h);
  EXPECT_EQ(Read("KORVAT/TXT/DE/SYS.tsy"), "new");
  // On a case-sensitive host a second file could appear beside the old one, so the requested
  // spelling must be absent.
  EXPECT_FALSE(OnDisk("KORVAT/TXT/DE/sys.TSY"));
}

TEST_F(KernelTree, ReadWriteSeekAndSize) {
  HANDLE h = CreateFileA("T:\\rw.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The sentinel shows that WriteFile stores the count itself; the same is done before the reads
  // below.
  DWORD done = kSentinel;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &done, nullptr));
  EXPECT_EQ(done, 11u);
  DWORD high = kSentinel;
  EXPECT_EQ(GetFileSize(h, &high), 11u);
  EXPECT_EQ(high, 0u);

  struct SeekCase {
    LONG distance;
    DWORD method;
    DWORD result;
    DWORD error;
  };
  // The rows run in order on one handle, starting at 11 after the write: 11, then 6, then 11 - 3 =
  // 8, then 8 - 2 = 6. After three refusals the last row must still find 6, so reordering the rows
  // changes the expected values.
  const SeekCase seeks[] = {
      {0, FILE_CURRENT, 11, NO_ERROR},
      {6, FILE_BEGIN, 6, NO_ERROR},
      {-3, FILE_END, 8, NO_ERROR},
      {-2, FILE_CURRENT, 6, NO_ERROR},
      // Refused seeks leave the pointer where it was.
      {-100, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
      {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
      {0, 3, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER},
      {0, FILE_CURRENT, 6, NO_ERROR},
  };
  for (const SeekCase& s : seeks) {
    // INVALID_SET_FILE_POINTER can also be a valid low half of a position, so callers tell the two
    // apart by the last error. That is why a successful seek has to reset it to NO_ERROR.
    SetLastError(kSentinel);
    EXPECT_EQ(SetFilePointer(h, s.distance, nullptr, s.method), s.result) << s.distance;
    EXPECT_EQ(GetLastError(), s.error) << s.distance;
  }

  char buffer[16] = {};
  done = kSentinel;
  // Reads from offset 6, where the last seek row left the pointer, and moves it to the end at 11.
  // The buffer was zeroed, so the five bytes form a terminated string.
  ASSERT_TRUE(ReadFile(h, buffer, 5, &done, nullptr));
  EXPECT_EQ(done, 5u);
  EXPECT_STREQ(buffer, "world");
  // At the end a read succeeds with nothing.
  done = kSentinel;
  EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 0u);
  // A write beyond the end fills the gap with zeros.
  EXPECT_EQ(SetFilePointer(h, 20, nullptr, FILE_BEGIN), 20u);
  EXPECT_TRUE(WriteFile(h, "x", 1, &done, nullptr));
  EXPECT_EQ(GetFileSize(h, nullptr), 21u);
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_TRUE(CloseHandle(h));
  // The length is given because the text holds zeros: 11 bytes of text, 9 of filling and the final
  // x make 21.
  EXPECT_EQ(Read("rw.bin"), std::string("hello world\0\0\0\0\0\0\0\0\0x", 21));
}

TEST_F(KernelTree, EndOfFileCutsAtThePointer) {
  HANDLE h = CreateFileA("T:\\cut.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = kSentinel;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &done, nullptr));
  // The pointer sits at 4 of 10 bytes, so the cut leaves "0123" and the next write puts x at
  // offset 4.
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  EXPECT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 4u);
  // The pointer stays; a write there appends.
  ASSERT_TRUE(WriteFile(h, "x", 1, &done, nullptr));
  // Beyond the end the file grows with zeros.
  EXPECT_EQ(SetFilePointer(h, 8, nullptr, FILE_BEGIN), 8u);
  // The file held 5 bytes after the write, so moving the end to 8 adds three zeros.
  EXPECT_TRUE(SetEndOfFile(h));
  CloseHandle(h);
  EXPECT_EQ(Read("cut.bin"), std::string("0123x\0\0\0", 8));

  HANDLE reader =
      CreateFileA("T:\\cut.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Changing the length counts as writing, so an open handle with read access alone is refused;
  // once closed, the same handle fails as invalid instead.
  EXPECT_FALSE(SetEndOfFile(reader));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(reader);
  EXPECT_FALSE(SetEndOfFile(reader));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(KernelTree, SeekUsesTheHighPartAndRefusesWhatDoesNotFit) {
  HANDLE h = CreateFileA("T:\\big.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LONG high = 1;
  SetLastError(kSentinel);
  // High 1 and low 16 together mean 4294967312. The low half is returned and the high half goes
  // back through the pointer. Seeking alone writes nothing.
  EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  EXPECT_EQ(GetLastError(), NO_ERROR);
  // Without a high part the result must fit in 32 bits.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  high = -1;
  // The two halves form one signed 64-bit distance: high -1 with low -16 is -16 as a whole. From
  // 4294967312 that leads to 4294967296, returned as low 0 and high 1. It also shows that the
  // refused query before did not move the pointer.
  EXPECT_EQ(SetFilePointer(h, -16, &high, FILE_CURRENT), 0u);
  EXPECT_EQ(high, 1);
  CloseHandle(h);
}

TEST_F(KernelTree, TransfersNeedTheAccessAsked) {
  Write("data.bin", "abc");
  // Both handles share reading and writing so that they can be open together; the refusals below
  // then come from the access each asked for and not from sharing.
  HANDLE reader = CreateFileA("T:\\data.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE writer = CreateFileA("T:\\data.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  char buffer[4];
  DWORD done = kSentinel;
  EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A failed transfer must still store a count of 0, so a caller that looks only at the count does
  // not use stale data.
  EXPECT_EQ(done, 0u);
  done = kSentinel;
  EXPECT_FALSE(ReadFile(writer, buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(done, 0u);
  // Flushing needs write access too, even with nothing to flush.
  EXPECT_FALSE(FlushFileBuffers(reader));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(reader);
  CloseHandle(writer);
  EXPECT_EQ(Read("data.bin"), "abc");
}

TEST(FileErrors, FullDiskIsReportedAsSuch) {
  // The test reaches the host's /dev/full as C:\dev\full, so no other folder may be configured for
  // drive C.
  unsetenv("SERANTO_W32_DRIVE_C");
  // On Linux a write to this device fails for lack of space, which gives a full disk without
  // filling one. Hosts without it skip the test.
  if (access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "no /dev/full here";
  }
  HANDLE h = CreateFileA("C:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = kSentinel;
  EXPECT_FALSE(WriteFile(h, "x", 1, &done, nullptr));
  // The open succeeds and only the write fails, so the host's error has to be translated at the
  // write, with a count of 0.
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(done, 0u);
  CloseHandle(h);
}

TEST_F(KernelTree, ClosedAndInvalidHandlesAreRefused) {
  HANDLE h =
      CreateFileA("T:\\readme", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(h));
  char buffer[4];
  DWORD done = kSentinel;
  // A handle that was valid once, the failure value of CreateFileA and null must be refused alike.
  const HANDLE invalid[] = {h, INVALID_HANDLE_VALUE, nullptr};
  for (HANDLE bad : invalid) {
    SetLastError(kSentinel);
    EXPECT_FALSE(CloseHandle(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(bad, buffer, 1, &done, nullptr));
    EXPECT_EQ(done, 0u);
    // GetFileSize has no separate success flag, so the refusal shows in the returned
    // INVALID_FILE_SIZE together with the last error.
    EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  // A new handle never takes the value of a closed one.
  HANDLE again =
      CreateFileA("T:\\readme", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // Otherwise a stale copy of the old handle would quietly reach the newly opened file.
  EXPECT_NE(again, h);
  CloseHandle(again);
}

// Two opens of the same file. The second succeeds only when the first one's share mode allows the
// second's access and the second's share mode allows the access the first already holds.
struct ShareCase {
  DWORD firstAccess;
  DWORD firstShare;
  DWORD secondAccess;
  DWORD secondShare;
  bool secondOpens;
};

// Joins the file tree with a parameter, in the same way as Dispositions.
class ShareModes : public KernelTree, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareModes, HoldBetweenHandlesOfTheProcess) {
  const ShareCase& c = GetParam();
  HANDLE first =
      CreateFileA("T:\\readme", c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  // Another case of the name is the same file.
  HANDLE second =
      CreateFileA("T:\\README", c.secondAccess, c.secondShare, nullptr,
                  c.secondAccess & GENERIC_WRITE ? TRUNCATE_EXISTING : OPEN_EXISTING, 0, nullptr);
  // A second open that wants to write uses TRUNCATE_EXISTING, so it would destroy the content if
  // the file were emptied before the share modes were compared.
  EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
  if (second == INVALID_HANDLE_VALUE) {
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Read("readme"), "text");  // a refused open empties nothing
  } else {
    CloseHandle(second);
  }
  CloseHandle(first);
  // Closed, the file is free again.
  HANDLE third = CreateFileA("T:\\readme", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             0, nullptr);
  // Asking for both accesses while sharing nothing succeeds only when no other handle is left on
  // the file, so this also shows that a refused second open left no claim behind.
  EXPECT_NE(third, INVALID_HANDLE_VALUE);
  CloseHandle(third);
}

constexpr DWORD kShareRW = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Rows three and four show that the check runs both ways: the first handle writes and shares
// reading, and a reader that shares only reading is refused because it does not tolerate the
// writer, while one sharing both gets in. In the last two rows a share mode of 0 on either side is
// enough to refuse two readers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareModes,
    ::testing::Values(ShareCase{kRead, FILE_SHARE_READ, kRead, FILE_SHARE_READ, true},
                      ShareCase{kRead, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
                      ShareCase{GENERIC_WRITE, FILE_SHARE_READ, kRead, FILE_SHARE_READ, false},
                      ShareCase{GENERIC_WRITE, FILE_SHARE_READ, kRead, kShareRW, true},
                      ShareCase{kReadWrite, kShareRW, kReadWrite, kShareRW, true},
                      ShareCase{kRead, 0, kRead, FILE_SHARE_READ, false},
                      ShareCase{kRead, FILE_SHARE_READ, kRead, 0, false}));

TEST_F(KernelTree, DeleteFollowsWindowsRules) {
  // Makes the file read-only for the last refused row, which names it in lower case.
  chmod((root_ + "/KORVAT/SYSDAT/CFG.DCF").c_str(), 0444);
  struct Case {
    const char* path;
    DWORD error;
  };
  const Case refused[] = {
      {"T:\\nothing", ERROR_FILE_NOT_FOUND},
      {"T:\\nowhere\\nothing", ERROR_PATH_NOT_FOUND},
      {"T:\\KORVAT", ERROR_ACCESS_DENIED},
      {"T:\\korvat\\sysdat\\cfg.dcf", ERROR_ACCESS_DENIED},
  };
  for (const Case& c : refused) {
    SetLastError(kSentinel);
    EXPECT_FALSE(DeleteFileA(c.path)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  // The read-only file must still be there after the refusal; on a Unix host the folder's
  // permissions and not the file's decide about deletion, so the call has to check for itself.
  EXPECT_TRUE(OnDisk("KORVAT/SYSDAT/CFG.DCF"));

  HANDLE open =
      CreateFileA("T:\\readme", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // Sharing for reading does not cover deletion, so the open handle blocks it, even under another
  // spelling of the name.
  EXPECT_FALSE(DeleteFileA("T:\\README"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(open);
  open = CreateFileA("T:\\readme", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
  // FILE_SHARE_DELETE on the open handle permits the deletion. The name is looked for only after
  // the handle is closed, because on Windows a deleted file can keep its name until then.
  EXPECT_TRUE(DeleteFileA("T:\\README"));
  CloseHandle(open);
  EXPECT_FALSE(OnDisk("readme"));
}

TEST_F(KernelTree, MoveReplacesSafelyAndReportsConflicts) {
  Write("new.tmp", "fresh");
  SetLastError(kSentinel);
  // Without MOVEFILE_REPLACE_EXISTING an existing target refuses the move, and both files keep
  // their content; the source is used again right below.
  EXPECT_FALSE(MoveFileExA("T:\\new.tmp", "T:\\readme", 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Read("readme"), "text");

  // Replacing over another case of the name leaves one file, under its old name.
  EXPECT_TRUE(MoveFileExA("T:\\new.tmp", "T:\\KORVAT\\TXT\\DE\\sys.TSY",
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(Read("KORVAT/TXT/DE/SYS.tsy"), "fresh");
  EXPECT_FALSE(OnDisk("KORVAT/TXT/DE/sys.TSY"));
  EXPECT_FALSE(OnDisk("new.tmp"));

  // A rename that changes only the case.
  EXPECT_TRUE(MoveFileExA("T:\\readme", "T:\\ReadMe", 0));
  // The target name matches the source itself when case is ignored, so the move must not be taken
  // for a conflict with an existing file. No replace flag is given, and only the new spelling may
  // remain.
  EXPECT_TRUE(OnDisk("ReadMe"));
  EXPECT_FALSE(OnDisk("readme"));

  struct Case {
    const char* from;
    const char* to;
    DWORD error;
  };
  Write("other.tmp", "other");
  chmod((root_ + "/KORVAT/SYSDAT/CFG.DCF").c_str(), 0444);
  // These moves carry the replace flag, so the folder and the read-only target are refused in
  // spite of it. The source other.tmp must survive the refusals because the moves after the loop
  // use it.
  const Case refused[] = {
      {"T:\\missing", "T:\\x", ERROR_FILE_NOT_FOUND},
      {"T:\\other.tmp", "T:\\nowhere\\x", ERROR_PATH_NOT_FOUND},
      {"T:\\other.tmp", "T:\\KORVAT", ERROR_ACCESS_DENIED},
      {"T:\\other.tmp", "T:\\KORVAT\\SYSDAT\\CFG.DCF", ERROR_ACCESS_DENIED},
  };
  for (const Case& c : refused) {
    SetLastError(kSentinel);
    EXPECT_FALSE(MoveFileExA(c.from, c.to, MOVEFILE_REPLACE_EXISTING)) << c.to;
    EXPECT_EQ(GetLastError(), c.error) << c.to;
  }
  HANDLE open = CreateFileA("T:\\other.tmp", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  // Renaming needs the same sharing as deleting, so a handle without FILE_SHARE_DELETE blocks it.
  // The identical call succeeds once that handle is closed.
  EXPECT_FALSE(MoveFileExA("T:\\other.tmp", "T:\\moved.tmp", 0));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(open);
  EXPECT_TRUE(MoveFileExA("T:\\other.tmp", "T:\\moved.tmp", 0));
  EXPECT_EQ(Read("moved.tmp"), "other");
}

TEST_F(KernelTree, FoldersAreMadeAndRemovedAsOnWindows) {
  SetLastError(kSentinel);
  EXPECT_TRUE(CreateDirectoryA("T:\\korvat\\NewDir", nullptr));
  EXPECT_TRUE(OnDisk("KORVAT/NewDir"));
  struct Case {
    // A plain function pointer lets one table drive both calls; the lambdas below capture nothing
    // and so convert to it.
    BOOL (*call)(const char*);
    const char* path;
    DWORD error;
  };
  auto create = [](const char* p) { return CreateDirectoryA(p, nullptr); };
  auto remove = [](const char* p) { return RemoveDirectoryA(p); };
  // The first row relies on NewDir having just been made and differs from it only in case. A file
  // also blocks a folder of its name, while removing that file as a folder gives ERROR_DIRECTORY,
  // apart from the error for a missing name.
  const Case refused[] = {
      {create, "T:\\KORVAT\\newdir", ERROR_ALREADY_EXISTS},
      {create, "T:\\README", ERROR_ALREADY_EXISTS},
      {create, "T:\\nowhere\\sub", ERROR_PATH_NOT_FOUND},
      {remove, "T:\\KORVAT", ERROR_DIR_NOT_EMPTY},
      {remove, "T:\\readme", ERROR_DIRECTORY},
      {remove, "T:\\missing", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : refused) {
    SetLastError(kSentinel);
    EXPECT_FALSE(c.call(c.path)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  ASSERT_TRUE(SetCurrentDirectoryA("T:\\KORVAT\\NEWDIR"));
  // The folder is empty, so the refusal comes only from its being the current directory. Moving to
  // the drive's root releases it, and the same call then works.
  EXPECT_FALSE(RemoveDirectoryA("T:\\korvat\\newdir"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  ASSERT_TRUE(SetCurrentDirectoryA("T:\\"));
  EXPECT_TRUE(RemoveDirectoryA("T:\\korvat\\newdir"));
  EXPECT_FALSE(OnDisk("KORVAT/NewDir"));
}

TEST_F(KernelTree, FolderTheSystemRefusesGivesAccessDenied) {
  // The child below runs under another user id and has to pass through this folder to reach
  // SYSDAT; without search permission for others it would be stopped too early.
  chmod(root_.c_str(), 0755);
  chmod((root_ + "/KORVAT/SYSDAT").c_str(), 0555);
  // Returns one result without test assertions, because in the child only the exit code reaches
  // the parent.
  auto refused = [] {
    HANDLE h = CreateFileA("T:\\KORVAT\\SYSDAT\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                           nullptr);
    // The error is checked before CreateDirectoryA runs, which would overwrite it.
    bool file = h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED;
    bool folder = !CreateDirectoryA("T:\\KORVAT\\SYSDAT\\sub", nullptr) &&
                  GetLastError() == ERROR_ACCESS_DENIED;
    return file && folder;
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(refused());
    return;
  }
  // Root writes into any folder, so the attempt runs in a child as an unprivileged user.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, since after giving up the root user id the process may no longer
    // change its group. Exit code 2 marks a failed switch, apart from 1 for a wrong result.
    if (setgid(65534) != 0 || setuid(65534) != 0) {
      _exit(2);
    }
    // _exit leaves at once, so the child does not run the exit handlers or flush the buffers it
    // inherited from the test program.
    _exit(refused() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // A host that does not allow the switch of user says nothing about the file calls, so the test
  // is skipped and not failed.
  if (WEXITSTATUS(status) == 2) {
    GTEST_SKIP() << "no unprivileged user to run as";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(OnDisk("KORVAT/SYSDAT/new.txt"));
}

TEST_F(KernelTree, HandlesServeManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  // Each thread has its own file, so the threads meet only in what the process shares, such as its
  // handles and current directory.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      std::string name = "T:\\thread" + std::to_string(t) + ".bin";
      for (int i = 0; i < 50; ++i) {
        // The current directory belongs to the whole process, so setting it here makes the threads
        // contend for it while others open files. The file names are absolute, so the result does
        // not depend on it.
        SetCurrentDirectoryA("T:\\KORVAT");
        // The share mode of 0 makes each round depend on the previous close having released the
        // file completely.
        HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, 0, nullptr);
        // A failed ASSERT inside the lambda ends only this thread's work; the other threads go on
        // and are still joined.
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        ASSERT_TRUE(WriteFile(h, &i, sizeof i, &done, nullptr));
        ASSERT_EQ(GetFileSize(h, nullptr), sizeof i);
        ASSERT_TRUE(CloseHandle(h));
      }
    });
  }
  for (auto& thread : threads) {
    // The files may be read only after the threads have finished, and a thread object destroyed
    // without a join would end the program.
    thread.join();
  }
  int last = 49;
  // CREATE_ALWAYS empties the file in each round, so only the raw bytes of the last counter, 49,
  // may remain.
  EXPECT_EQ(Read("thread7.bin"), std::string(reinterpret_cast<char*>(&last), sizeof last));
}

}  // namespace
