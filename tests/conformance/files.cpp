// File API results and GetLastError codes, find patterns, and file-time conversion.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"

namespace conf {
namespace {

// Every case works below this folder of the current directory, made afresh for each case.
const char kRoot[] = "conf-files";
// Not 0, because some rows expect exactly 0 as the error and need that value to stay checkable.
const DWORD kAny = 0xFFFFFFFF;  // the error code is not checked

// The result is relative to the current directory, so it names the fixture only while the process
// stands in the folder it started from. P("sub") gives conf-files\sub.
std::string P(const char* rest) {
  return std::string(kRoot) + "\\" + rest;
}

// Works depth first, because RemoveDirectoryA only removes an empty folder. Results are not
// checked: for a missing folder the search fails, the loop is skipped and the final removal fails
// without effect, which is the normal case on a first run.
void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      // Both entries are listed as folders; descending into them would recurse into this same
      // folder or climb to its parent.
      if (name == "." || name == "..") {
        // In a do-while loop, continue jumps to the condition, so FindNextFileA still moves on to
        // the next entry.
        continue;
      }
      std::string path = dir + "\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(find, &fd));
    // The search handle keeps the folder in use, so it has to be closed before the folder itself
    // can go.
    FindClose(find);
  }
  RemoveDirectoryA(dir.c_str());
}

// The folder must exist already. CREATE_ALWAYS empties an older file, and the length leaves out
// the terminator, so "hello" becomes exactly the 5 bytes that the size and read cases count on.
void WriteFileText(const std::string& path, const char* text) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD done = 0;
  WriteFile(h, text, (DWORD)std::strlen(text), &done, nullptr);
  // The file was opened with share mode 0, so while this handle lives a case could not open the
  // file at all.
  CloseHandle(h);
}

// conf-files\present.txt ("hello"), conf-files\sub\MixCase.Txt, and a find folder.
void Fixture() {
  // Drops what the previous case changed or left, such as new.txt or a shortened present.txt. This
  // needs that case to have closed its handles first, since an open file would block the delete.
  RemoveTree(kRoot);
  // Parents come before children, as CreateDirectoryA makes one level only.
  CreateDirectoryA(kRoot, nullptr);
  CreateDirectoryA(P("sub").c_str(), nullptr);
  CreateDirectoryA(P("find").c_str(), nullptr);
  CreateDirectoryA(P("find\\dir").c_str(), nullptr);
  WriteFileText(P("present.txt"), "hello");
  WriteFileText(P("sub\\MixCase.Txt"), "mixed");
  // The names mix upper and lower case so that the pattern rows can show both matching without
  // regard to case and the stored spelling coming back.
  for (const char* name : {"a.txt", "B.TXT", "ab.txt"}) {
    WriteFileText(P("find\\") + name, "t");
  }
  WriteFileText(P("find\\c.dat"), "dat");
}

// The mark comes last and has a default, so a row that should run everywhere can leave it out. The
// constructor of Case turns a mark into a skip.
struct OpenCase {
  const char* name;
  const char* path;  // below the root
  DWORD access;
  DWORD disposition;
  bool ok;
  DWORD error;  // GetLastError after the call, or kAny
  Mark mark = NO_MARK;
};

// Short forms that keep the table rows narrow; the sharing table and the handle cases use them
// too.
const DWORD R = GENERIC_READ;
const DWORD W = GENERIC_WRITE;

// Several rows create new.txt. That works in any order because RunOpen rebuilds the fixture before
// each row. The row with CONF-FILES climbs out of the root and back in, so the root's own name is
// compared without regard to case as well.
const std::vector<OpenCase> kOpen = {
    {"an existing file opens", "present.txt", R, OPEN_EXISTING, true, kAny},
    {"a missing file is ERROR_FILE_NOT_FOUND", "missing.txt", R, OPEN_EXISTING, false,
     ERROR_FILE_NOT_FOUND},
    {"a missing folder is ERROR_PATH_NOT_FOUND", "nofolder\\x.txt", R, OPEN_EXISTING, false,
     ERROR_PATH_NOT_FOUND},
    {"creating in a missing folder is ERROR_PATH_NOT_FOUND", "nofolder\\x.txt", W, CREATE_ALWAYS,
     false, ERROR_PATH_NOT_FOUND},
    {"a file used as a folder is ERROR_PATH_NOT_FOUND", "present.txt\\x.txt", R, OPEN_EXISTING,
     false, ERROR_PATH_NOT_FOUND},
    {"CREATE_NEW over an existing file is ERROR_FILE_EXISTS", "present.txt", W, CREATE_NEW, false,
     ERROR_FILE_EXISTS},
    {"CREATE_NEW of a new file succeeds", "new.txt", W, CREATE_NEW, true, kAny},
    {"CREATE_ALWAYS over an existing file says ERROR_ALREADY_EXISTS", "present.txt", W,
     CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
    {"CREATE_ALWAYS of a new file clears the error", "new.txt", W, CREATE_ALWAYS, true, 0},
    {"OPEN_ALWAYS of an existing file says ERROR_ALREADY_EXISTS", "present.txt", R | W, OPEN_ALWAYS,
     true, ERROR_ALREADY_EXISTS},
    {"OPEN_ALWAYS of a new file clears the error", "new.txt", R | W, OPEN_ALWAYS, true, 0},
    {"TRUNCATE_EXISTING of a missing file is ERROR_FILE_NOT_FOUND", "missing.txt", W,
     TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND},
    {"a folder does not open as a file", "sub", R, OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
    {"names match without regard to case", "..\\CONF-FILES\\SUB\\mixcase.TXT", R, OPEN_EXISTING,
     true, kAny},
    {"forward slashes separate too", "sub/MixCase.Txt", R, OPEN_EXISTING, true, kAny},
    {"a .. component goes up", "sub\\..\\present.txt", R, OPEN_EXISTING, true, kAny},
};

// Makes one CreateFileA call per row and compares both the success and, unless the row says kAny,
// the error code. Codes matter on success too: CREATE_ALWAYS over present.txt succeeds and still
// reports ERROR_ALREADY_EXISTS.
void RunOpen() {
  for (const OpenCase& row : kOpen) {
    Case c("files", std::string("CreateFileA: ") + row.name, row.mark);
    // A skipped row leaves before the fixture is built, so it touches no files.
    if (!c.Runs()) {
      continue;
    }
    Fixture();
    // A marker no row expects. Without it a leftover 0 would satisfy the rows that want the call
    // to clear the error.
    SetLastError(12345);
    HANDLE h = CreateFileA(P(row.path).c_str(), row.access, FILE_SHARE_READ, nullptr,
                           row.disposition, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    // Taken at once, before the checks or CloseHandle can make calls that replace the thread's
    // error code.
    DWORD error = GetLastError();
    CONF_EQ(h != INVALID_HANDLE_VALUE, row.ok);
    if (row.error != kAny) {
      CONF_EQ(error, row.error);
    }
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
    }
  }
}

// One file is opened twice, and ok says whether the second open succeeds. Each side's access must
// be allowed by the other side's share mode.
struct ShareCase {
  const char* name;
  DWORD firstAccess, firstShare, secondAccess, secondShare;
  bool ok;
  Mark mark = NO_MARK;
};

const DWORD SR = FILE_SHARE_READ;
const DWORD SW = FILE_SHARE_WRITE;

// Rows two and three differ in one flag. The first handle writes, so a second open sharing only SR
// is refused, while SR | SW accepts the writer and succeeds.
const std::vector<ShareCase> kShare = {
    {"two readers sharing reads", R, SR, R, SR, true},
    {"a reader while a writer shares only reads", W, SR, R, SR, false},
    {"a reader sharing writes while a writer shares reads", W, SR, R, SR | SW, true},
    {"a reader after an exclusive open", R, 0, R, SR, false},
    {"a second writer while a writer shares only reads", W, SR, W, SR, false},
    {"a writer while a reader shares only reads", R, SR, W, SR, false},
};

void RunShare() {
  for (const ShareCase& row : kShare) {
    Case c("files", std::string("sharing: ") + row.name, row.mark);
    if (!c.Runs()) {
      continue;
    }
    Fixture();
    std::string path = P("present.txt");
    HANDLE first = CreateFileA(path.c_str(), row.firstAccess, row.firstShare, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    // If the first open failed, the second would meet no rival and its result would say nothing
    // about sharing.
    CONF_CHECK(first != INVALID_HANDLE_VALUE);
    HANDLE second = CreateFileA(path.c_str(), row.secondAccess, row.secondShare, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    // Read before the checks, for the same reason as in RunOpen.
    DWORD error = GetLastError();
    CONF_EQ(second != INVALID_HANDLE_VALUE, row.ok);
    if (!row.ok) {
      CONF_EQ(error, (DWORD)ERROR_SHARING_VIOLATION);
    }
    if (second != INVALID_HANDLE_VALUE) {
      CloseHandle(second);
    }
    // Both handles have to be closed before the next row, whose fixture deletes and rewrites
    // present.txt.
    CloseHandle(first);
  }
}

// Opens an existing fixture file, sharing reads only, and sets the pointer to 0. The caller closes
// the handle; failure is not reported here but shows in the checks that use the handle.
HANDLE Open(const char* rest, DWORD access) {
  return CreateFileA(P(rest).c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Each block is its own scope, so the Case is counted at the closing brace, and each builds a new
// fixture because some blocks change the file.
void RunHandles() {
  {
    Case c("files", "ReadFile reads the whole file, then 0 bytes with TRUE at the end");
    Fixture();
    HANDLE h = Open("present.txt", R);
    // Larger than the 5 bytes of the file, so a single read takes everything and the next one
    // starts at the end.
    char buf[16] = {};
    // An unlikely start value, so the check on done shows that the call stored the count itself.
    DWORD done = 99;
    CONF_EQ(ReadFile(h, buf, sizeof buf, &done, nullptr), TRUE);
    CONF_EQ(done, 5u);
    CONF_EQ(std::string(buf, 5), std::string("hello"));
    // Set again, or the 5 from the first read would be the value a silent second read leaves
    // behind.
    done = 99;
    CONF_EQ(ReadFile(h, buf, sizeof buf, &done, nullptr), TRUE);
    CONF_EQ(done, 0u);
    CloseHandle(h);
  }
  {
    Case c("files", "ReadFile on a write-only handle is ERROR_ACCESS_DENIED");
    Fixture();
    HANDLE h = Open("present.txt", W);
    char buf[4];
    DWORD done = 99;
    CONF_EQ(ReadFile(h, buf, sizeof buf, &done, nullptr), FALSE);
    CONF_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // The failing call must still store 0 over the 99.
    CONF_EQ(done, 0u);
    CloseHandle(h);
  }
  {
    Case c("files", "WriteFile on a read-only handle is ERROR_ACCESS_DENIED");
    Fixture();
    HANDLE h = Open("present.txt", R);
    DWORD done = 99;
    CONF_EQ(WriteFile(h, "x", 1, &done, nullptr), FALSE);
    CONF_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CONF_EQ(done, 0u);
    CloseHandle(h);
  }
  {
    Case c("files", "SetEndOfFile cuts the file at the pointer and keeps the pointer");
    Fixture();
    HANDLE h = Open("present.txt", R | W);
    // Returns the new position, 2, so the cut below leaves "he" of "hello".
    CONF_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    CONF_EQ(SetEndOfFile(h), TRUE);
    CONF_EQ(GetFileSize(h, nullptr), 2u);
    // Moving by 0 from the current place changes nothing and returns the position, which is how
    // the pointer is read back.
    CONF_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 2u);
    CloseHandle(h);
  }
  {
    // The error code is left to the layer's own tests: Wine sets ERROR_INVALID_PARAMETER here.
    Case c("files", "SetEndOfFile on a read-only handle fails and keeps the file");
    Fixture();
    HANDLE h = Open("present.txt", R);
    CONF_EQ(SetEndOfFile(h), FALSE);
    CONF_EQ(GetFileSize(h, nullptr), 5u);
    CloseHandle(h);
  }
  {
    Case c("files", "GetFileSize gives the size and a zero high part");
    Fixture();
    HANDLE h = Open("present.txt", R);
    // Must be overwritten with 0, even though the size fits in the low part.
    DWORD high = 77;
    CONF_EQ(GetFileSize(h, &high), 5u);
    CONF_EQ(high, 0u);
    CloseHandle(h);
  }
  // For a good move, want is the position returned, counted from the start of the file; for a
  // failed one it is INVALID_SET_FILE_POINTER.
  struct Seek {
    const char* name;
    LONG distance;
    DWORD method;
    DWORD want;
    DWORD error;
  };
  // The file has 5 bytes, so -2 from the end is 3. Position 10 is accepted although it lies past
  // the end, because moving the pointer alone does not grow the file.
  const Seek seeks[] = {
      {"from the start", 2, FILE_BEGIN, 2, kAny},
      {"from the current place", 0, FILE_CURRENT, 0, kAny},
      {"from the end", 0, FILE_END, 5, kAny},
      {"back from the end", -2, FILE_END, 3, kAny},
      {"past the end", 10, FILE_BEGIN, 10, kAny},
      {"before the start is ERROR_NEGATIVE_SEEK", -1, FILE_BEGIN, INVALID_SET_FILE_POINTER,
       ERROR_NEGATIVE_SEEK},
  };
  for (const Seek& row : seeks) {
    Case c("files", std::string("SetFilePointer ") + row.name);
    Fixture();
    HANDLE h = Open("present.txt", R);
    CONF_EQ(SetFilePointer(h, row.distance, nullptr, row.method), row.want);
    if (row.error != kAny) {
      CONF_EQ(GetLastError(), row.error);
    }
    CloseHandle(h);
  }
  {
    Case c("files", "SetFilePointer then ReadFile reads from there");
    Fixture();
    HANDLE h = Open("present.txt", R);
    // Skips "hel", so the read returns the 2 bytes "lo" and leaves the pointer at 3 + 2 = 5.
    SetFilePointer(h, 3, nullptr, FILE_BEGIN);
    char buf[8] = {};
    DWORD done = 0;
    ReadFile(h, buf, sizeof buf, &done, nullptr);
    // The length comes from done, so a short or overlong read shows up as a different string.
    CONF_EQ(std::string(buf, done), std::string("lo"));
    CONF_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 5u);
    CloseHandle(h);
  }
}

// The call is a plain function pointer, so the lambdas in the table cannot capture anything; they
// build their paths when they run, after the fixture exists.
struct PathCase {
  const char* name;
  BOOL (*call)();
  BOOL ok;
  DWORD error;
  Mark mark = NO_MARK;
};

const std::vector<PathCase> kPaths = {
    {"DeleteFileA of an existing file", [] { return DeleteFileA(P("present.txt").c_str()); }, TRUE,
     kAny},
    {"DeleteFileA of a missing file", [] { return DeleteFileA(P("missing.txt").c_str()); }, FALSE,
     ERROR_FILE_NOT_FOUND},
    {"DeleteFileA in a missing folder", [] { return DeleteFileA(P("nofolder\\x.txt").c_str()); },
     FALSE, ERROR_PATH_NOT_FOUND},
    {"DeleteFileA of a folder", [] { return DeleteFileA(P("sub").c_str()); }, FALSE,
     ERROR_ACCESS_DENIED},
    {"DeleteFileA of an open file",
     [] {
       // This handle shares reading but not deletion, which is what makes the delete below fail.
       HANDLE h = Open("present.txt", R);
       BOOL ok = DeleteFileA(P("present.txt").c_str());
       // RunPaths reads the error after this lambda returns, so it is saved before CloseHandle and
       // put back afterwards.
       DWORD error = GetLastError();
       CloseHandle(h);
       SetLastError(error);
       return ok;
     },
     FALSE, ERROR_SHARING_VIOLATION},
    {"CreateDirectoryA of a new folder", [] { return CreateDirectoryA(P("new").c_str(), nullptr); },
     TRUE, kAny},
    {"CreateDirectoryA of an existing folder",
     [] { return CreateDirectoryA(P("sub").c_str(), nullptr); }, FALSE, ERROR_ALREADY_EXISTS},
    {"CreateDirectoryA over an existing file",
     [] { return CreateDirectoryA(P("present.txt").c_str(), nullptr); }, FALSE,
     ERROR_ALREADY_EXISTS},
    {"CreateDirectoryA in a missing folder",
     [] { return CreateDirectoryA(P("nofolder\\new").c_str(), nullptr); }, FALSE,
     ERROR_PATH_NOT_FOUND},
    {"SetCurrentDirectoryA to a missing folder",
     [] { return SetCurrentDirectoryA(P("nofolder").c_str()); }, FALSE, ERROR_FILE_NOT_FOUND},
};

// The folder flag is compared only when found is true, since a failed call returns no attributes
// to look at.
struct AttrCase {
  const char* name;
  const char* path;
  bool found;
  bool folder;
  DWORD error;
};

const AttrCase kAttrs[] = {
    {"of a file", "present.txt", true, false, kAny},
    {"of a folder", "sub", true, true, kAny},
    {"of a file named in another case", "SUB\\MIXCASE.TXT", true, false, kAny},
    {"of a missing file", "missing.txt", false, false, ERROR_FILE_NOT_FOUND},
    {"in a missing folder", "nofolder\\x.txt", false, false, ERROR_PATH_NOT_FOUND},
};

void RunPaths() {
  for (const PathCase& row : kPaths) {
    Case c("files", row.name, row.mark);
    if (!c.Runs()) {
      continue;
    }
    Fixture();
    // Marks the error so that a code left by the fixture cannot be taken for one set by the call.
    SetLastError(12345);
    CONF_EQ(row.call(), row.ok);
    if (row.error != kAny) {
      CONF_EQ(GetLastError(), row.error);
    }
  }
  {
    Case c("files", "DeleteFileA really removes the file");
    Fixture();
    DeleteFileA(P("present.txt").c_str());
    // Looks the name up again, so the case depends on the effect of the delete and not on its
    // return value.
    CONF_EQ(GetFileAttributesA(P("present.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  }
  for (const AttrCase& row : kAttrs) {
    Case c("files", std::string("GetFileAttributesA ") + row.name);
    Fixture();
    DWORD attrs = GetFileAttributesA(P(row.path).c_str());
    DWORD error = GetLastError();
    CONF_EQ(attrs != INVALID_FILE_ATTRIBUTES, row.found);
    if (row.found) {
      // Only the folder bit is compared; other bits such as the archive flag may differ between
      // systems.
      CONF_EQ((attrs & FILE_ATTRIBUTE_DIRECTORY) != 0, row.folder);
    }
    if (row.error != kAny) {
      CONF_EQ(error, row.error);
    }
  }
  {
    Case c("files", "GetCurrentDirectoryA follows SetCurrentDirectoryA and reports lengths");
    Fixture();
    // Kept for the end of the case, which has to return to this folder.
    char before[MAX_PATH] = {};
    DWORD n = GetCurrentDirectoryA(MAX_PATH, before);
    CONF_EQ(n, (DWORD)std::strlen(before));
    // With no buffer the call returns the size needed including the terminator; with a large
    // enough one it returns the length without it. For a path of 20 characters that is 21 against
    // 20.
    CONF_EQ(GetCurrentDirectoryA(0, nullptr), n + 1);
    CONF_EQ(SetCurrentDirectoryA(P("sub").c_str()), TRUE);
    char inside[MAX_PATH] = {};
    DWORD m = GetCurrentDirectoryA(MAX_PATH, inside);
    // Spelled just as the fixture and P spell it, so the comparison can be exact in letter case.
    std::string want = std::string(before) + "\\" + kRoot + "\\sub";
    CONF_EQ(std::string(inside), want);
    CONF_EQ(m, (DWORD)want.size());
    // A buffer too small gets nothing and the needed size with the terminator.
    char tiny[4] = {'x', 'x', 'x', 'x'};
    CONF_EQ(GetCurrentDirectoryA(sizeof tiny, tiny), m + 1);
    // Paths from P would otherwise resolve below sub, and RemoveTree could not remove a folder
    // that is still the current one.
    CONF_EQ(SetCurrentDirectoryA(before), TRUE);
  }
}

struct FindCase {
  const char* name;
  const char* pattern;            // below the find folder
  std::vector<std::string> want;  // sorted without regard to case; empty: nothing found
  DWORD error;                    // when nothing is found
  Mark mark = NO_MARK;
};

// Patterns see whole names: "?.txt" leaves out ab.txt, which has two characters before the dot. In
// the sorted lists a.txt precedes ab.txt, because '.' sorts before 'b'.
const std::vector<FindCase> kFind = {
    {"*.txt", "*.txt", {"a.txt", "ab.txt", "B.TXT"}, kAny},
    {"*.TXT matches without regard to case", "*.TXT", {"a.txt", "ab.txt", "B.TXT"}, kAny},
    {"* lists the folder with . and ..",
     "*",
     {".", "..", "a.txt", "ab.txt", "B.TXT", "c.dat", "dir"},
     kAny},
    {"*.* is the same as *", "*.*", {".", "..", "a.txt", "ab.txt", "B.TXT", "c.dat", "dir"}, kAny},
    {"? stands for one character", "?.txt", {"a.txt", "B.TXT"}, kAny},
    {"a prefix with *", "A*", {"a.txt", "ab.txt"}, kAny},
    {"* inside the extension", "*.T*", {"a.txt", "ab.txt", "B.TXT"}, kAny},
    {"a plain name finds that entry", "C.DAT", {"c.dat"}, kAny},
    {"no match is ERROR_FILE_NOT_FOUND", "*.xyz", {}, ERROR_FILE_NOT_FOUND},
    {"a missing folder is ERROR_PATH_NOT_FOUND", "nofolder\\*", {}, ERROR_PATH_NOT_FOUND},
};

// The cast to unsigned char matters, since tolower is undefined for negative values other than
// EOF, and a plain char above 127 may be negative.
std::string Lower(std::string s) {
  for (char& ch : s) {
    ch = (char)std::tolower((unsigned char)ch);
  }
  return s;
}

// Turns a list into one string, so a single comparison covers both the names and their number, and
// a mismatch can show whole lists. "a.txt" and "B.TXT" give "a.txt B.TXT".
std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    out += (out.empty() ? "" : " ") + n;
  }
  return out;
}

void RunFind() {
  for (const FindCase& row : kFind) {
    Case c("files", std::string("FindFirstFileA ") + row.name, row.mark);
    if (!c.Runs()) {
      continue;
    }
    Fixture();
    WIN32_FIND_DATAA fd;
    // Filled with ones so that a field the call leaves alone is noticed; the high size word, for
    // example, has to become 0.
    std::memset(&fd, 0xFF, sizeof fd);
    HANDLE find = FindFirstFileA((P("find\\") + row.pattern).c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) {
      CONF_EQ(GetLastError(), row.error);
      // Catches a row that expected names but found none.
      CONF_CHECK(row.want.empty());
      // There is no search handle to close on this path.
      continue;
    }
    std::vector<std::string> got;
    do {
      std::string name = fd.cFileName;
      got.push_back(name);
      bool folder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      // Checked in both directions: these three names must carry the folder bit and no other entry
      // may.
      CONF_EQ(folder, name == "." || name == ".." || name == "dir");
      if (name == "c.dat") {
        // The fixture wrote "dat" into this file, hence 3 bytes.
        CONF_EQ(fd.nFileSizeLow, 3u);
        CONF_EQ(fd.nFileSizeHigh, 0u);
        CONF_CHECK(fd.ftLastWriteTime.dwHighDateTime != 0);
      }
    } while (FindNextFileA(find, &fd));
    // Tells a search that ran out of entries from one that broke off, and is read before FindClose
    // can change the code.
    CONF_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    FindClose(find);
    // The order of a search depends on the file system, so the names are sorted as in the table. A
    // plain byte sort would put B.TXT before a.txt.
    std::sort(got.begin(), got.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    CONF_EQ(Join(got), Join(row.want));
  }
}

// In dayOfWeek Sunday is 0, as in SYSTEMTIME. For a row that must fail, the date fields are
// fillers and are not compared.
struct TimeCase {
  const char* name;
  ULONGLONG ticks;  // 100 ns since 1601-01-01
  BOOL ok;
  WORD year, month, dayOfWeek, day, hour, minute, second, ms;
};

// The 1970 value is 134774 days of 864000000000 ticks. 134774 % 7 is 3, and three days after the
// Monday of the epoch is Thursday, 4. The extra 12349999 ticks are 1.2349999 s, which gives second
// 1 and 234 ms.
const TimeCase kTimes[] = {
    {"the epoch", 0, TRUE, 1601, 1, 1, 1, 0, 0, 0, 0},
    {"1970", 116444736000000000ull, TRUE, 1970, 1, 4, 1, 0, 0, 0, 0},
    {"milliseconds are cut, not rounded", 116444736000000000ull + 12349999, TRUE, 1970, 1, 4, 1, 0,
     0, 1, 234},
    {"a leap day", 125963012967890000ull, TRUE, 2000, 2, 2, 29, 12, 34, 56, 789},
    {"the last millisecond of a day", 134421983999990000ull, TRUE, 2026, 12, 6, 19, 23, 59, 59,
     999},
    {"a value with the top bit set fails", 0x8000000000000000ull, FALSE, 0, 0, 0, 0, 0, 0, 0, 0},
};

void RunTimes() {
  for (const TimeCase& row : kTimes) {
    Case c("files", std::string("FileTimeToSystemTime: ") + row.name);
    // FILETIME holds the low half first; the narrowing cast keeps the low 32 bits and the shift
    // brings down the rest.
    FILETIME ft{(DWORD)row.ticks, (DWORD)(row.ticks >> 32)};
    SYSTEMTIME st;
    // A field that the conversion does not write keeps 0xEEEE and fails its check.
    std::memset(&st, 0xEE, sizeof st);
    CONF_EQ(FileTimeToSystemTime(&ft, &st), row.ok);
    if (!row.ok) {
      continue;
    }
    CONF_EQ(st.wYear, row.year);
    CONF_EQ(st.wMonth, row.month);
    CONF_EQ(st.wDayOfWeek, row.dayOfWeek);
    CONF_EQ(st.wDay, row.day);
    CONF_EQ(st.wHour, row.hour);
    CONF_EQ(st.wMinute, row.minute);
    CONF_EQ(st.wSecond, row.second);
    CONF_EQ(st.wMilliseconds, row.ms);
  }
  {
    Case c("files", "FileTimeToLocalFileTime shifts by a whole time-zone offset");
    ULONGLONG ticks = 134421983999990000ull;
    FILETIME ft{(DWORD)ticks, (DWORD)(ticks >> 32)};
    FILETIME local{};
    CONF_EQ(FileTimeToLocalFileTime(&ft, &local), TRUE);
    // The subtraction is unsigned and wraps when local time is behind UTC; the cast to a signed
    // type turns that back into a negative shift.
    LONGLONG shift =
        (LONGLONG)(((ULONGLONG)local.dwHighDateTime << 32 | local.dwLowDateTime) - ticks);
    // 15 minutes are 9000000000 ticks. An offset of 5:30 hours is 22 quarters with no remainder,
    // and the limit of 56 quarters is 14 hours either way.
    const LONGLONG quarter = 15LL * 60 * 10000000;
    CONF_EQ(shift % quarter, 0);
    CONF_CHECK(shift >= -56 * quarter && shift <= 56 * quarter);
  }
  {
    Case c("files", "GetLocalTime gives a consistent weekday and field ranges");
    SYSTEMTIME st;
    std::memset(&st, 0xEE, sizeof st);
    GetLocalTime(&st);
    // Month offsets, January first, for working out the weekday from the date independently of the
    // call.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, which places a leap day at the end of the
    // counted year.
    int y = st.wYear - (st.wMonth < 3);
    // For 19 December 2026 the sum is 2026 + 506 - 20 + 5 + 4 + 19 = 2540, and 2540 % 7 is 6,
    // Saturday. The % 12 also keeps the index inside the table if wMonth is out of range.
    int weekday = (y + y / 4 - y / 100 + y / 400 + offsets[(st.wMonth + 11) % 12] + st.wDay) % 7;
    CONF_CHECK(st.wMonth >= 1 && st.wMonth <= 12);
    CONF_EQ((int)st.wDayOfWeek, weekday);
    CONF_CHECK(st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000);
  }
}

void Run() {
  RunOpen();
  RunShare();
  RunHandles();
  RunPaths();
  RunFind();
  RunTimes();
  // The fixture clears only what came before it, so the last case's folder is removed here.
  RemoveTree(kRoot);
}

// The constructor registers Run before main starts; main then calls it through the list of areas.
const Area area("files", Run);

}  // namespace
}  // namespace conf
