// File search: Windows wildcards, listing order, attributes and the end of a search.
#include "kernel_tree.h"

#include "win32/src/kernel/wildcard.h"

#include <fcntl.h>

#include <cstring>
#include <vector>

namespace {

// One row of the wildcard table. Both strings hold single-byte CP1252 text, so \xDC and \xFC stand
// for the two cases of one letter, not for parts of a UTF-8 sequence.
struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class Wildcards : public ::testing::TestWithParam<MatchCase> {};

// Calls MatchesPattern directly with no folder behind it, so a failure here points at the matching
// itself rather than at the listing that FindTree tests.
TEST_P(Wildcards, FollowTheDosRules) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(w32::kernel::MatchesPattern(c.pattern, c.name), c.matches)
      << c.pattern << " on " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wildcards,
    ::testing::Values(MatchCase{"*", "readme", true}, MatchCase{"*.*", "readme", true},
                      MatchCase{"*.*", "a.b.c", true}, MatchCase{"*.TXT", "beta.txt", true},
                      MatchCase{"*.TXT", "a.txt.bak", false}, MatchCase{"*.TXT", "a.b.txt", true},
                      MatchCase{"*.TXT", "txt", false}, MatchCase{"*.", "readme", true},
                      MatchCase{"*.", "beta.txt", false}, MatchCase{"DATA.*", "DATA", true},
                      MatchCase{"DATA.*", "data.dp1", true}, MatchCase{"DATA.*", "DATA2", false},
                      MatchCase{"?????.TXT", "ALPHA.TXT", true},
                      MatchCase{"?????.TXT", "beta.txt", true},
                      MatchCase{"????.TXT", "ALPHA.TXT", false}, MatchCase{"*.T??", "x.T", true},
                      MatchCase{"*.T??", "x.TXTX", false}, MatchCase{"A?C", "ABC", true},
                      MatchCase{"A?C", "AC", false}, MatchCase{"*.T*", "Gamma.Txt", true},
                      MatchCase{"*.T*", "Gamma", false}, MatchCase{"M\xDC*", "m\xFCll.txt", true},
                      MatchCase{"*", ".", true}, MatchCase{"*.*", "..", true},
                      MatchCase{"*.T*", ".", false}, MatchCase{"BETA.TXT", "beta.txt", true},
                      MatchCase{"BETA.TXT", "beta.tx", false},
                      // Case folding of CP1252 beyond ASCII: S and Z with caron, OE, Y with
                      // diaeresis; the multiplication and division signs are no pair.
                      MatchCase{"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true},
                      MatchCase{"\xC0\xDE", "\xE0\xFE", true}, MatchCase{"\xD7", "\xF7", false}));

class FindTree : public KernelTree {
 protected:
  // The base set-up runs first, because FIND is added to the tree it prepares under root_.
  void SetUp() override {
    KernelTree::SetUp();
    // The last three names have no CP1252 form (a character beyond it, bytes that are no
    // UTF-8, an overlong form) and must not be listed.
    for (const char* name :
         {"ALPHA.TXT", "beta.txt", "Gamma.Txt.bak", "readme", "Data.DP1", "data2.DPP", "DATA",
          "x.T", "M\xC3\xBCll.txt", "\xF0\x9F\x98\x80.txt", "bad\xFF.txt", "\xC0\xAF.txt"}) {
      // The content is five bytes long, which RecordCarriesAttributesSizeAndTime later expects as
      // the size.
      Write(std::string("FIND/") + name, "12345");
    }
    // A folder among the files shows that folders are listed in the same name order and match "*."
    // like any name without an extension.
    std::filesystem::create_directories(root_ + "/FIND/sub");
  }

  // The names a search gives, in order; empty with the error in `error` when none.
  std::vector<std::string> ListNames(const char* pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    // The pattern is passed on unchanged, so relative and drive-relative patterns depend on the
    // current folder at the time of the call.
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) {
      if (error != nullptr) {
        *error = GetLastError();
      }
      return names;
    }
    // FindFirstFileA has already filled the record with the first match, so the name is stored
    // before the search is advanced. A plain while loop would lose it.
    do {
      names.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    // Checked before FindClose, as a later call may replace the last error. It tells a search that
    // ran out of names from one that broke off.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

using Names = std::vector<std::string>;

// The order ignores case and mixes files and folders. In DATA, Data.DP1, data2.DPP the shorter
// name comes first, then '.' (0x2E) sorts before '2' (0x32).
TEST_F(FindTree, ListsMatchesInNtfsOrder) {
  struct Case {
    const char* pattern;
    Names names;
  };
  // The names are in CP1252, so the file written with the UTF-8 bytes C3 BC is expected back with
  // the single byte FC.
  const Names all = {".",           "..",       "ALPHA.TXT", "beta.txt",
                     "DATA",        "Data.DP1", "data2.DPP", "Gamma.Txt.bak",
                     "M\xFCll.txt", "readme",   "sub",       "x.T"};
  const Case cases[] = {
      {"T:\\FIND\\*", all},
      {"T:\\find\\*.*", all},
      {"T:/FIND/*.txt", {"ALPHA.TXT", "beta.txt", "M\xFCll.txt"}},
      {"T:\\FIND\\*.T*", {"ALPHA.TXT", "beta.txt", "Gamma.Txt.bak", "M\xFCll.txt", "x.T"}},
      {"T:\\FIND\\*.", {".", "..", "DATA", "readme", "sub"}},
      {"T:\\FIND\\DATA.*", {"DATA", "Data.DP1"}},
      {"T:\\FIND\\d*.dp?", {"Data.DP1", "data2.DPP"}},
      {"T:\\FIND\\????.TXT", {"beta.txt", "M\xFCll.txt"}},
      {"T:\\FIND\\BETA.TXT", {"beta.txt"}},
      {"T:\\FIND\\SUB", {"sub"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListNames(c.pattern), c.names) << c.pattern;
  }
  // With the current folder set, a bare pattern and one with only the drive letter must both
  // search T:\find.
  ASSERT_TRUE(SetCurrentDirectoryA("T:\\find"));
  EXPECT_EQ(ListNames("*.dp1"), Names{"Data.DP1"});
  EXPECT_EQ(ListNames("T:*.dp1"), Names{"Data.DP1"});
}

TEST_F(FindTree, DriveRootListsNoDotEntries) {
  Names names = ListNames("T:\\*");
  // The extra parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ(names, (Names{"FIND", "KORVAT", "M\xFCll.txt", "readme"}));
}

TEST_F(FindTree, FailuresNameTheCauseAndLeaveTheRecord) {
  struct Case {
    const char* pattern;
    DWORD error;
  };
  // A last part that matches nothing gives ERROR_FILE_NOT_FOUND. A folder part that is missing or
  // is a file, like readme, gives ERROR_PATH_NOT_FOUND. A wildcard in a folder part, or a
  // forbidden character such as '<', gives ERROR_INVALID_NAME.
  const Case cases[] = {
      {"T:\\FIND\\nothing*", ERROR_FILE_NOT_FOUND}, {"T:\\FIND\\", ERROR_FILE_NOT_FOUND},
      {"T:\\NOPE\\*", ERROR_PATH_NOT_FOUND},        {"T:\\FIND\\readme\\*", ERROR_PATH_NOT_FOUND},
      {"T:\\F*\\*.txt", ERROR_INVALID_NAME},        {"T:\\FIND\\a<*", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    WIN32_FIND_DATAA data;
    // The fill pattern reveals a write to the name field on failure, and the odd last error
    // reveals a failure that sets no error.
    std::memset(&data, 0xAB, sizeof data);
    SetLastError(0xDEAD);
    EXPECT_EQ(FindFirstFileA(c.pattern, &data), INVALID_HANDLE_VALUE) << c.pattern;
    EXPECT_EQ(GetLastError(), c.error) << c.pattern;
    // Plain char may be signed, in which case 0xAB would read as -85 and not equal 171, hence the
    // cast.
    EXPECT_EQ(static_cast<unsigned char>(data.cFileName[0]), 0xAB) << c.pattern;
  }
}

TEST_F(FindTree, RecordCarriesAttributesSizeAndTime) {
  // 2024-03-05 12:34:56 UTC.
  struct timespec times[2] = {{1709642096, 0}, {1709642096, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root_ + "/FIND/ALPHA.TXT").c_str(), times, 0), 0);
  // Taking away every write bit is what turns on FILE_ATTRIBUTE_READONLY for beta.txt.
  chmod((root_ + "/FIND/beta.txt").c_str(), 0444);

  struct Case {
    const char* pattern;
    DWORD attributes;
    DWORD size;
  };
  const Case cases[] = {
      {"T:\\FIND\\alpha.txt", FILE_ATTRIBUTE_ARCHIVE, 5},
      {"T:\\FIND\\beta.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 5},
      {"T:\\FIND\\sub", FILE_ATTRIBUTE_DIRECTORY, 0},
  };
  for (const Case& c : cases) {
    WIN32_FIND_DATAA data;
    // Filled with non-zero bytes so that the zeros expected below, in the high size and the
    // alternate name, can come only from the call.
    std::memset(&data, 0xAB, sizeof data);
    HANDLE h = FindFirstFileA(c.pattern, &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.pattern;
    EXPECT_EQ(data.dwFileAttributes, c.attributes) << c.pattern;
    EXPECT_EQ(data.nFileSizeLow, c.size) << c.pattern;
    EXPECT_EQ(data.nFileSizeHigh, 0u) << c.pattern;
    EXPECT_EQ(data.cAlternateFileName[0], '\0') << c.pattern;
    // Only ALPHA.TXT was given a fixed time, so the other records have no known value to compare.
    if (std::strcmp(c.pattern, "T:\\FIND\\alpha.txt") == 0) {
      // The high half is widened before the shift, since shifting a 32-bit value by 32 is
      // undefined.
      ULONGLONG ticks = (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) |
                        data.ftLastWriteTime.dwLowDateTime;
      // FILETIME counts 100 ns steps from 1601, which lies 11644473600 seconds before the Unix
      // epoch: (1709642096 + 11644473600) * 10000000 = 133541156960000000.
      EXPECT_EQ(ticks, 133541156960000000ULL);
    }
    FindClose(h);
  }
}

TEST_F(FindTree, SearchHandlesAreNotFileHandles) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA("T:\\FIND\\*", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  HANDLE file =
      CreateFileA("T:\\readme", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // A valid handle of the wrong kind must be refused just like an unknown one.
  EXPECT_FALSE(FindNextFileA(file, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // The refusal must leave the file open, which the size query that follows proves.
  EXPECT_FALSE(FindClose(file));
  DWORD size = GetFileSize(file, nullptr);
  EXPECT_EQ(size, 4u);  // still open
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_TRUE(FindClose(search));
  // The first FindClose ended the handle, so the second finds nothing to close and reports an
  // invalid handle.
  EXPECT_FALSE(FindClose(search));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
