// Windows paths onto the POSIX tree: separators, drives, "." and "..", case, limits.
#include "kernel_tree.h"

#include "win32/src/kernel/paths.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

namespace {

using w32::kernel::ResolvedPath;
using w32::kernel::ResolvePath;

// One row of the resolution table. The input path is CP1252 and the expected one UTF-8, since that
// is how names are stored on the POSIX side.
struct ResolveCase {
  const char* current;  // current folder before resolving
  const char* path;     // as the program gives it
  const char* posix;    // expected POSIX path below the tree's root
  bool exists;
  bool parentExists;
};

// KernelTree already brings in ::testing::Test, so the parameter comes through WithParamInterface.
// TestWithParam would add a second Test base.
class PathResolution : public KernelTree, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(PathResolution, FindsEachComponentWithoutRegardToCase) {
  const ResolveCase& c = GetParam();
  // Set before resolving, because relative paths and those with only a leading backslash or a
  // drive letter depend on it.
  ASSERT_TRUE(SetCurrentDirectoryA(c.current));
  ResolvedPath path;
  // Success means that the path could be translated, not that something is there: the last three
  // rows return true with exists false.
  ASSERT_TRUE(ResolvePath(c.path, path)) << GetLastError();
  EXPECT_EQ(path.posix, root_ + c.posix);
  EXPECT_EQ(path.exists, c.exists);
  EXPECT_EQ(path.parentExists, c.parentExists);
}

// The spelling on disk, with a lower-case extension, which sets it apart from the SYS.TSY that
// ExactCaseWinsOverAnotherCase adds beside it.
const std::string kSys = "/KORVAT/TXT/DE/SYS.tsy";

// ".." at the root stays at the root, so T:\..\..\KORVAT is T:\KORVAT. Doubled separators and a
// trailing dot or backslash drop out. "T:..\txt" starts from the current folder of T:, here
// korvat\sysdat, and so reaches KORVAT/TXT. parentExists asks for a folder: it is false below the
// missing NewDir and also below readme, which is a file.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathResolution,
    ::testing::Values(
        ResolveCase{"T:\\", "T:\\KORVAT\\TXT\\DE\\SYS.TSY", "/KORVAT/TXT/DE/SYS.tsy", true, true},
        ResolveCase{"T:\\", "t:/korvat/txt/de/sys.tsy", "/KORVAT/TXT/DE/SYS.tsy", true, true},
        ResolveCase{"T:\\", "T:\\KORVAT\\SYSDAT\\..\\TXT\\.\\DE\\\\SYS.TSY",
                    "/KORVAT/TXT/DE/SYS.tsy", true, true},
        ResolveCase{"T:\\", "T:\\..\\..\\KORVAT\\TXT\\DE\\SYS.TSY", "/KORVAT/TXT/DE/SYS.tsy", true,
                    true},
        ResolveCase{"T:\\", "KORVAT\\TXT\\DE\\SYS.TSY", "/KORVAT/TXT/DE/SYS.tsy", true, true},
        ResolveCase{"T:\\", "\\KORVAT\\TXT\\DE\\SYS.TSY", "/KORVAT/TXT/DE/SYS.tsy", true, true},
        ResolveCase{"T:\\korvat\\sysdat", "..\\TXT\\DE\\sys.tsy", "/KORVAT/TXT/DE/SYS.tsy", true,
                    true},
        ResolveCase{"T:\\korvat\\sysdat", "T:..\\txt\\DE\\SYS.TSY", "/KORVAT/TXT/DE/SYS.tsy", true,
                    true},
        ResolveCase{"T:\\korvat\\sysdat", "T:\\KORVAT\\TXT\\DE\\SYS.TSY.", "/KORVAT/TXT/DE/SYS.tsy",
                    true, true},
        ResolveCase{"T:\\", "T:\\M\xDCLL.TXT", "/M\xC3\xBCll.txt", true, true},
        ResolveCase{"T:\\", "T:\\korvat\\TestData\\prog\\", "/KORVAT/TestData/PROG", true, true},
        // Missing parts keep the case given.
        ResolveCase{"T:\\", "T:\\korvat\\New.Txt", "/KORVAT/New.Txt", false, true},
        ResolveCase{"T:\\", "T:\\korvat\\NewDir\\x.txt", "/KORVAT/NewDir/x.txt", false, false},
        ResolveCase{"T:\\", "T:\\readme\\x.txt", "/readme/x.txt", false, false}));

TEST_F(KernelTree, ExactCaseWinsOverAnotherCase) {
  // Puts a second file beside SYS.tsy that differs only in case, so this test needs a
  // case-sensitive file system below root_.
  Write("KORVAT/TXT/DE/SYS.TSY", "upper");
  ResolvedPath path;
  // Each spelling is asked for in turn, so a lookup that just took the first match without regard
  // to case would fail one of the two checks.
  ASSERT_TRUE(ResolvePath("T:\\KORVAT\\TXT\\DE\\SYS.TSY", path));
  EXPECT_EQ(path.posix, root_ + "/KORVAT/TXT/DE/SYS.TSY");
  ASSERT_TRUE(ResolvePath("T:\\KORVAT\\TXT\\DE\\SYS.tsy", path));
  EXPECT_EQ(path.posix, root_ + kSys);
}

TEST_F(KernelTree, DrivesMapToTheirRoots) {
  // Drive C stays on "/" while T: has a root of its own.
  ResolvedPath path;
  ASSERT_TRUE(ResolvePath("C:\\tmp", path));
  EXPECT_EQ(path.posix, "/tmp");
  // A path below root_ also lies below "/", the root of C:, so the closer root has to win.
  // Otherwise this would come back as a C: path.
  EXPECT_EQ(w32::kernel::WindowsPathOfPosix(root_ + "/KORVAT/TXT"), "T:\\KORVAT\\TXT");
  // The root itself keeps its backslash, since "T:" alone would mean the current folder of the
  // drive.
  EXPECT_EQ(w32::kernel::WindowsPathOfPosix(root_), "T:\\");
  EXPECT_EQ(w32::kernel::WindowsPathOfPosix("/usr/bin"), "C:\\usr\\bin");
  // Another drive's relative path starts at its root: no folder is kept per drive.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\usr"));
  // The current folder is now on C:, so "T:KORVAT" has no folder of its own to start from and
  // begins at T:\.
  ASSERT_TRUE(ResolvePath("T:KORVAT", path));
  EXPECT_EQ(path.posix, root_ + "/KORVAT");
}

// The path is a std::string because some rows build theirs at run time, with Deep or a repeated
// character.
struct AttributeCase {
  std::string path;
  DWORD attributes;
  DWORD error;  // when the attributes are INVALID_FILE_ATTRIBUTES
};

class Attributes : public KernelTree, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(Attributes, GiveAttributesOrTheWindowsError) {
  const AttributeCase& c = GetParam();
  // An improbable value, so that a failing call which sets no error cannot pass on one left from
  // earlier.
  SetLastError(0xDEAD);
  EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.attributes) << c.path;
  // The error is compared only on failure. For rows that succeed, the 0 in the table is a filler
  // and the last error is not looked at.
  if (c.attributes == INVALID_FILE_ATTRIBUTES) {
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
}

// Builds a path of exactly the given length out of one-letter folders, so that the total length is
// tested and not the length of a single name. Deep(8) grows from 3 to 5 to 7 characters and is
// filled up with one 'b': T:\a\a\b. An odd length ends in a backslash instead, and a length below
// 3 would cut the drive prefix.
std::string Deep(std::size_t length) {
  std::string path = "T:\\";
  while (path.size() + 2 <= length) {
    path += "a\\";
  }
  path.resize(length, 'b');
  return path;
}

// A missing last part gives ERROR_FILE_NOT_FOUND, a missing or non-folder part before it
// ERROR_PATH_NOT_FOUND. A trailing backslash is accepted on a folder but makes a file's name
// invalid. The 259-character path fails only because its folders do not exist, which shows that it
// got past the length check.
INSTANTIATE_TEST_SUITE_P(
    Cases, Attributes,
    ::testing::Values(
        AttributeCase{"T:\\KORVAT", FILE_ATTRIBUTE_DIRECTORY, 0},
        AttributeCase{"T:\\korvat\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        AttributeCase{"T:\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        AttributeCase{"T:\\readme", FILE_ATTRIBUTE_ARCHIVE, 0},
        AttributeCase{"T:\\README\\", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
        AttributeCase{"T:\\nothing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        AttributeCase{"T:\\nowhere\\nothing", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        AttributeCase{"T:\\readme\\nothing", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        AttributeCase{"T:\\a<b", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
        AttributeCase{"T:\\*.txt", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
        AttributeCase{"T:\\a:b", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
        AttributeCase{"\\\\server\\share\\x", INVALID_FILE_ATTRIBUTES, ERROR_BAD_NETPATH},
        AttributeCase{"", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        // MAX_PATH counts the terminator: 259 characters pass, 260 are refused, not cut.
        AttributeCase{Deep(MAX_PATH - 1), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        AttributeCase{Deep(MAX_PATH), INVALID_FILE_ATTRIBUTES, ERROR_FILENAME_EXCED_RANGE},
        AttributeCase{"T:\\" + std::string(400, 'x'), INVALID_FILE_ATTRIBUTES,
                      ERROR_FILENAME_EXCED_RANGE}));

TEST_F(KernelTree, RelativePathThatGrowsBeyondMaxPathIsRefused) {
  // The folder takes 3 + 200 = 203 characters and passes by itself. With a separator and the 70
  // characters of the relative name it comes to 274, over the 259 allowed, so the limit has to be
  // checked on the joined path.
  std::string folder = "T:\\" + std::string(200, 'f');
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  EXPECT_EQ(GetFileAttributesA(std::string(70, 'g').c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(KernelTree, NoOneMayWriteMeansReadOnly) {
  // Derived from the permission bits, so it holds for root as well.
  chmod((root_ + "/readme").c_str(), 0444);
  // The same rule applies to folders: 0555 leaves read and search rights but no write bit for
  // anyone.
  chmod((root_ + "/KORVAT/SYSDAT").c_str(), 0555);
  // The read-only flag is added to the archive or directory flag and does not replace it.
  EXPECT_EQ(GetFileAttributesA("T:\\readme"),
            DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY});
  EXPECT_EQ(GetFileAttributesA("T:\\KORVAT\\SYSDAT"),
            DWORD{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY});
}

TEST_F(KernelTree, CurrentFolderIsKeptInWindowsForm) {
  char buffer[MAX_PATH];
  // The drive letter is raised and the trailing backslash dropped, but the folder names keep the
  // case given here, not the KORVAT found on disk.
  ASSERT_TRUE(SetCurrentDirectoryA("t:\\korvat\\TXT\\"));
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 13u);
  EXPECT_STREQ(buffer, "T:\\korvat\\TXT");

  // Too small a buffer: the size needed, terminator included, and the buffer untouched.
  std::memset(buffer, 0x55, sizeof buffer);
  // Thirteen bytes would hold the text but not its terminator, so the call must refuse and ask for
  // 14.
  EXPECT_EQ(GetCurrentDirectoryA(13, buffer), 14u);
  EXPECT_EQ(buffer[0], 0x55);
  // A size of zero with no buffer is the usual way to ask for the length, so the null pointer must
  // not be written to.
  EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), 14u);

  // ".." works on the stored Windows form, so korvat keeps the case it was set with.
  ASSERT_TRUE(SetCurrentDirectoryA(".."));
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 9u);
  EXPECT_STREQ(buffer, "T:\\korvat");
  // A lone backslash means the root of the current drive, and the root is stored with its
  // backslash while other folders are stored without one.
  ASSERT_TRUE(SetCurrentDirectoryA("\\"));
  GetCurrentDirectoryA(sizeof buffer, buffer);
  EXPECT_STREQ(buffer, "T:\\");
}

TEST_F(KernelTree, CurrentFolderRefusesWhatIsNoFolder) {
  struct Case {
    const char* path;
    DWORD error;
  };
  // An existing file gives ERROR_DIRECTORY. For missing names the error depends on whether the
  // last part or one before it is absent.
  const Case cases[] = {
      {"T:\\readme", ERROR_DIRECTORY},
      {"T:\\missing", ERROR_FILE_NOT_FOUND},
      {"T:\\missing\\deeper", ERROR_PATH_NOT_FOUND},
  };
  char buffer[MAX_PATH];
  for (const Case& c : cases) {
    EXPECT_FALSE(SetCurrentDirectoryA(c.path)) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
    // Read after each refusal to show that a failed change leaves the old folder, T:\, in force.
    GetCurrentDirectoryA(sizeof buffer, buffer);
    EXPECT_STREQ(buffer, "T:\\") << c.path;
  }
}

// Names changed behind the layer's back, by this process's own POSIX calls or by another
// process, must be seen by the next lookup, however quickly they follow one another (two
// changes within one timestamp tick leave the folder's times as they were after the first).
class ChangedBehindTheLayer : public KernelTree {
 protected:
  // The entry a path resolves to, below the root, or "<missing>".
  std::string Found(const char* path) {
    ResolvedPath resolved;
    // A path that cannot be resolved and one that resolves to nothing are treated alike, so a step
    // expecting "<missing>" accepts either.
    if (!ResolvePath(path, resolved) || !resolved.exists) {
      return "<missing>";
    }
    return resolved.posix.substr(root_.size());
  }

  // Renames with the plain POSIX call, so the layer is not told of the change. A failed assertion
  // leaves only this helper; the calling test carries on.
  void Move(const std::string& from, const std::string& to) {
    ASSERT_EQ(rename((root_ + from).c_str(), (root_ + to).c_str()), 0) << from;
  }

  void Shell(const std::string& command) {
    // The command runs inside the tree, so its paths are relative to root_. The single quotes hold
    // a root with spaces together.
    std::string line = "cd '" + root_ + "' && " + command;
    const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
    pid_t child = 0;
    // posix_spawnp wants pointers to non-const char but does not change the strings, so the cast
    // is only for the type.
    ASSERT_EQ(posix_spawnp(&child, "sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    // Waiting for the child ensures that its change is complete before the next lookup. Without it
    // the lookup would race the shell.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A raw status of zero means a normal exit with code 0, so a signal or a failed command is
    // caught too.
    ASSERT_EQ(status, 0) << command;
  }
};

// The steps build on one another: each starts from the tree the earlier ones left, so they cannot
// be reordered or run singly.
TEST_F(ChangedBehindTheLayer, EachChangeIsSeenByTheNextLookup) {
  struct Step {
    std::function<void()> change;
    const char* path;
    const char* found;
  };
  // A null change means just another lookup on the same tree. While NEW.TXT and New.Txt both
  // exist, asking for new.txt gives NEW.TXT, because 'E' (0x45) sorts before 'e' (0x65), and
  // asking for New.Txt gives that exact name. Once NEW.TXT is deleted, the other variant must turn
  // up for new.txt.
  const Step steps[] = {
      {nullptr, "T:\\korvat\\txt\\de\\new.txt", "<missing>"},
      {[this] { Write("KORVAT/TXT/DE/NEW.TXT", "n"); }, "T:\\korvat\\txt\\de\\new.txt",
       "/KORVAT/TXT/DE/NEW.TXT"},
      // A second case variant: the first in byte order wins, the exact one above all.
      {[this] { Write("KORVAT/TXT/DE/New.Txt", "n"); }, "T:\\korvat\\txt\\de\\new.txt",
       "/KORVAT/TXT/DE/NEW.TXT"},
      {nullptr, "T:\\korvat\\txt\\de\\New.Txt", "/KORVAT/TXT/DE/New.Txt"},
      {[this] { unlink((root_ + "/KORVAT/TXT/DE/NEW.TXT").c_str()); },
       "T:\\korvat\\txt\\de\\new.txt", "/KORVAT/TXT/DE/New.Txt"},
      {[this] { Move("/KORVAT/TXT/DE/New.Txt", "/KORVAT/TXT/DE/nEW.tXT"); },
       "T:\\korvat\\txt\\de\\NEW.TXT", "/KORVAT/TXT/DE/nEW.tXT"},
      {[this] { Move("/KORVAT/TXT/DE/nEW.tXT", "/KORVAT/nEW.tXT"); },
       "T:\\korvat\\txt\\de\\NEW.TXT", "<missing>"},
      // Changed by another process.
      {[this] { Shell("touch KORVAT/TXT/DE/Other.Txt"); }, "T:\\korvat\\txt\\de\\other.txt",
       "/KORVAT/TXT/DE/Other.Txt"},
      {[this] { Shell("mv KORVAT/TXT/DE/Other.Txt KORVAT/TXT/DE/OTHER.txt"); },
       "T:\\korvat\\txt\\de\\other.txt", "/KORVAT/TXT/DE/OTHER.txt"},
      // A folder moved away and another put in its place.
      {[this] {
         // The path DE now names a different folder, so names remembered for the old one must not
         // be used. SYS.tsy has gone with it to OLD, which the following step confirms.
         Move("/KORVAT/TXT/DE", "/KORVAT/TXT/OLD");
         Write("KORVAT/TXT/DE/sys.TSY", "new");
       },
       "T:\\korvat\\txt\\de\\sys.tsy", "/KORVAT/TXT/DE/sys.TSY"},
      {nullptr, "T:\\korvat\\txt\\old\\sys.tsy", "/KORVAT/TXT/OLD/SYS.tsy"},
      {[this] { std::filesystem::remove_all(root_ + "/KORVAT/TXT/DE"); },
       "T:\\korvat\\txt\\de\\sys.tsy", "<missing>"},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    // Calling an empty std::function throws, so steps without a change are passed over.
    if (steps[i].change) {
      steps[i].change();
    }
    EXPECT_EQ(Found(steps[i].path), steps[i].found) << "step " << i;
  }
}

// Each pass changes both the number and the letter's case: n0 becomes N1, then n2, then N3. On odd
// passes the lower-case lookup can succeed only by folding case, with no exact name to help it.
TEST_F(ChangedBehindTheLayer, RenamesInQuickSuccessionAreAllSeen) {
  Write("KORVAT/n0", "x");
  for (int i = 1; i <= 200; ++i) {
    std::string from = "/KORVAT/" + std::string(i % 2 ? "n" : "N") + std::to_string(i - 1);
    std::string to = "/KORVAT/" + std::string(i % 2 ? "N" : "n") + std::to_string(i);
    Move(from, to);
    std::string lower = "T:\\korvat\\n" + std::to_string(i);
    // ASSERT ends the test at the first stale answer, since the following renames would only
    // repeat it.
    ASSERT_EQ(Found(lower.c_str()), to) << i;
    std::string before = "T:\\korvat\\n" + std::to_string(i - 1);
    // The old name must be gone as well. An index that added the new name but kept the old one
    // would fail here.
    ASSERT_EQ(Found(before.c_str()), "<missing>") << i;
  }
}

TEST_F(ChangedBehindTheLayer, ManyFoldersAndLinkedPathsStayCurrent) {
  // More folders than are kept indexed, and one folder reached through a link as well.
  for (int i = 0; i < 100; ++i) {
    // Each folder holds a single file, so every path in the loops below leads through a different
    // folder.
    Write("MANY/D" + std::to_string(i) + "/F", "x");
  }
  // LINK leads to the same folder as MANY/D0, but the renames go through the MANY path only. A
  // lookup through the link must still see them.
  ASSERT_EQ(symlink((root_ + "/MANY/D0").c_str(), (root_ + "/LINK").c_str()), 0);
  // Round 0 finds F and renames it to G, round 1 finds G and renames it to H. The second pass
  // returns to folders last visited 100 folders ago, whose content has changed since.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 100; ++i) {
      std::string name = round == 0 ? "F" : "G";
      std::string path = "T:\\many\\d" + std::to_string(i) + "\\" + (round == 0 ? "f" : "g");
      ASSERT_EQ(Found(path.c_str()), "/MANY/D" + std::to_string(i) + "/" + name) << path;
      Move("/MANY/D" + std::to_string(i) + "/" + name,
           "/MANY/D" + std::to_string(i) + "/" + (round == 0 ? "G" : "H"));
    }
    // After round 0 the linked folder holds G, after round 1 H. The result keeps /LINK in the path
    // and does not turn it into /MANY/D0.
    EXPECT_EQ(Found("T:\\link\\h"), round == 0 ? "<missing>" : "/LINK/H");
    EXPECT_EQ(Found("T:\\link\\g"), round == 0 ? "/LINK/G" : "<missing>");
  }
}

}  // namespace
