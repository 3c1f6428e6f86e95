// File names: splitting a path into drive, folder, name and extension, and building the
// paths back from them.
#include "base/Kel_FILE.h"

#include "base/block_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drops the result of FullPath, so a path too long for the buffer would come back cut; tests about
// the fit call FullPath themselves.
std::string Full(const Kel_FILE& file) {
  char path[kPathSize];
  file.FullPath(path, kPathSize);
  return path;
}

}  // namespace

TEST(FileNames, SetPathSplitsThePath) {
  struct Case {
    const char* path;
    char drive;
    const char* folder;
    const char* name;
    const char* ext;
    const char* full;
  };
  // A drive letter is set apart only when no backslash is in the path: "A:DATA.TXT" gives drive
  // 'A', while "C:\data\TEST.DP1" keeps "C:" in the folder and gives drive 0. The extension runs
  // from the first point after the folder and ends at the next point, blank or slash, so "a.b.c"
  // gives "a" and "b", and the full path loses ".c".
  const Case cases[] = {
      {"C:\\data\\TEST.DP1", 0, "C:\\data\\", "TEST", "DP1", "C:\\data\\TEST.DP1"},
      {"..\\SYSDAT\\CFG.DCF", 0, "..\\SYSDAT\\", "CFG", "DCF", "..\\SYSDAT\\CFG.DCF"},
      {"TEST", 0, "", "TEST", "", "TEST"},
      {"A:DATA.TXT", 'A', "", "DATA", "TXT", "A:DATA.TXT"},
      {"C:\\x\\my file.txt more", 0, "C:\\x\\", "my file", "txt", "C:\\x\\my file.txt"},
      {"C:\\x\\a.b.c", 0, "C:\\x\\", "a", "b", "C:\\x\\a.b"},
      {"\"C:\\quoted\"\\N.E", 0, "C:\\quoted\\", "N", "E", "C:\\quoted\\N.E"},
      {"  padded  ", 0, "", "padded", "", "padded"},
      {"x\\  a b  ", 0, "x\\", "a b", "", "x\\a b"},  // blanks only, both ends
      {"\ttab\t", 0, "", "\ttab\t", "", "\ttab\t"},
      {"   ", 0, "", "", "", ""},
      {" name .TXT", 0, "", " name ", "TXT", " name .TXT"},  // with a point, not trimmed
      {"x\\name.ext/rest", 0, "x\\", "name", "ext", "x\\name.ext"},
      {".TXT", 0, "", "", "TXT", ".TXT"},
      {"..", 0, "", ".", "", "."},
      {"", 0, "", "", "", ""},
  };
  for (const Case& c : cases) {
    Kel_FILE file;
    // Nonzero values go in first, so that the reset of word 0 and the survival of word 2 both show
    // after SetPath.
    file.SetWord(0, 5);
    file.SetWord(2, 9);
    EXPECT_TRUE(file.SetPath(c.path));
    EXPECT_EQ(file.Drive(), c.drive) << c.path;
    EXPECT_EQ(Bytes(file.Folder()), c.folder) << c.path;
    EXPECT_EQ(Bytes(file.Name()), c.name) << c.path;
    EXPECT_EQ(Bytes(file.Extension()), c.ext) << c.path;
    EXPECT_EQ(Full(file), c.full) << c.path;
    EXPECT_EQ(file.Word(0), 0) << c.path;
    EXPECT_EQ(file.Word(2), 9) << c.path << ": the third word is the file choice's own";
  }
}

TEST(FileNames, KeepExtensionFlag) {
  struct Case {
    const char* path;
    const char* ext;
  };
  // With the flag, the extension set beforehand wins over the path's own "TXT", over a path
  // without one, and over a null path.
  const Case cases[] = {{"C:\\x\\NEW.TXT", "DP1"}, {"C:\\x\\NEW", "DP1"}, {nullptr, "DP1"}};
  for (const Case& c : cases) {
    Kel_FILE file;
    file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
    file.SetExtension("DP1");
    file.SetPath(c.path);
    EXPECT_EQ(Bytes(file.Extension()), c.ext) << (c.path ? c.path : "null");
  }
  // Without the flag, a path that has no extension clears the one set before.
  Kel_FILE plain;
  plain.SetExtension("DP1");
  plain.SetPath("C:\\x\\NEW");
  EXPECT_EQ(Bytes(plain.Extension()), "");
}

TEST(FileNames, FolderOperations) {
  Kel_FILE file;
  file.SetPath("C:\\data\\sub");
  // SetPath takes "sub" as the name because no backslash follows it, so the folder is set again as
  // text to make "sub" its last part.
  file.SetFolderText("C:\\data\\sub");
  Kel_BLC_STR part;
  EXPECT_TRUE(file.PopFolder(&part));
  EXPECT_EQ(Bytes(part), "sub");
  EXPECT_EQ(Bytes(file.Folder()), "C:\\data");

  struct Case {
    const char* folder;
    bool result;
    const char* part;
    const char* rest;
  };
  // A closing backslash counts as an empty last part: the call succeeds, hands out "" and removes
  // just the separator. Only an empty folder gives false.
  const Case cases[] = {
      {"C:\\data\\", true, "", "C:\\data"},
      {"plain", true, "plain", ""},
      {"\\top", true, "top", ""},
      {"C:\\one", true, "one", "C:"},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    Kel_FILE f;
    f.SetFolderText(c.folder);
    // The old text shows that the output is overwritten in each case, also when PopFolder returns
    // false.
    Kel_BLC_STR out("old");
    EXPECT_EQ(f.PopFolder(&out), c.result) << c.folder;
    EXPECT_EQ(Bytes(out), c.part) << c.folder;
    EXPECT_EQ(Bytes(f.Folder()), c.rest) << c.folder;
  }

  Kel_FILE add;
  Kel_BLC_STR sub("TXT\\DE");
  EXPECT_TRUE(add.AddFolder(&sub));
  EXPECT_EQ(Bytes(add.Folder()), "TXT\\DE") << "no separator before an empty folder";
  add.SetFolderText("KORVAT");
  add.AddFolder(&sub);
  EXPECT_EQ(Bytes(add.Folder()), "KORVAT\\TXT\\DE");
  // An empty part adds nothing, not even a separator at the end.
  Kel_BLC_STR empty;
  add.AddFolder(&empty);
  EXPECT_EQ(Bytes(add.Folder()), "KORVAT\\TXT\\DE");
  EXPECT_FALSE(add.AddFolder(nullptr));

  Kel_FILE drive;
  drive.SetPath("D:X.TXT");
  // SetFolderText leaves the drive from SetPath alone, so GetFolder and the path builders put "D:"
  // in front of the new folder.
  drive.SetFolderText("\\work\\");
  Kel_BLC_STR folder;
  drive.GetFolder(&folder);
  EXPECT_EQ(Bytes(folder), "D:\\work\\");
  char path[kPathSize];
  EXPECT_TRUE(drive.FolderPath(path, kPathSize));
  EXPECT_STREQ(path, "D:\\work\\");
  EXPECT_TRUE(drive.WildcardPath(path, kPathSize));
  EXPECT_STREQ(path, "D:\\work\\*.TXT");
  EXPECT_TRUE(drive.WildcardPathAll(path, kPathSize));
  EXPECT_STREQ(path, "D:\\work\\*.*");
}

TEST(FileNames, NameAndExtensionSetters) {
  Kel_FILE file;
  // The name ends at the first point but the extension starts after the last one, so "OLD" is
  // lost. SetPath differs here: it would take "OLD" as the extension.
  Kel_BLC_STR name("C:\\x\\REPORT.OLD.TXR");
  EXPECT_TRUE(file.SetNameAndExt(&name));
  EXPECT_EQ(Bytes(file.Name()), "REPORT");
  EXPECT_EQ(Bytes(file.Extension()), "TXR");
  Kel_BLC_STR bare("PLAIN");
  file.SetNameAndExt(&bare);
  EXPECT_EQ(Bytes(file.Name()), "PLAIN");
  EXPECT_EQ(Bytes(file.Extension()), "TXR") << "kept without a point";

  Kel_BLC_STR ext(".DUS");
  EXPECT_TRUE(file.SetExtBlock(&ext));
  EXPECT_EQ(Bytes(file.Extension()), "DUS");
  EXPECT_EQ(Bytes(ext), "DUS") << "the caller's point is removed";
  file.SetExtension(".CSV");
  EXPECT_EQ(Bytes(file.Extension()), "CSV");
  EXPECT_FALSE(file.HasWildcard());
  // A star or a question mark in the extension is enough to count as a wildcard.
  file.SetExtension("T*");
  EXPECT_TRUE(file.HasWildcard());
  file.SetExtension("D?1");
  EXPECT_TRUE(file.HasWildcard());
  file.SetExtension(nullptr);
  EXPECT_EQ(Bytes(file.Extension()), "");

  Kel_BLC_STR dotted("a.b.last");
  file.KeepAfterLastDot(&dotted);
  EXPECT_EQ(Bytes(dotted), "last");
  Kel_BLC_STR undotted("none");
  file.KeepAfterLastDot(&undotted);
  EXPECT_EQ(Bytes(undotted), "none");
  file.SetExtension("X");
  // With null there is no block to shorten, and the file's own extension is emptied instead.
  file.KeepAfterLastDot(nullptr);
  EXPECT_EQ(Bytes(file.Extension()), "");

  Kel_FILE copy;
  file.SetPath("E:N.EXT");
  // Drive, folder, name and extension are all filled, so a part missed by CopyName would show in
  // the full path.
  file.SetFolderText("\\f\\");
  EXPECT_TRUE(copy.CopyName(&file));
  EXPECT_EQ(Full(copy), "E:\\f\\N.EXT");
  EXPECT_FALSE(copy.CopyName(nullptr));
}

TEST(FileNames, PathsThatDoNotFitAreReportedNotSilentlyCut) {
  Kel_FILE file;
  // The path has 1312 characters, which must not fit in kPathSize. The cut text still fills the
  // buffer up to its closing 0.
  file.SetPath(("C:\\" + std::string(1300, 'd') + "\\NAME.TXT").c_str());
  char path[kPathSize];
  EXPECT_FALSE(file.FullPath(path, kPathSize));
  EXPECT_EQ(std::string(path).size(), static_cast<std::size_t>(kPathSize - 1));
  Kel_BLC_STR block;
  EXPECT_FALSE(file.GetFullPath(&block));

  // A name beyond its usual room is kept whole rather than cut to another name.
  Kel_FILE longName;
  const std::string name(300, 'n');
  longName.SetPath(("C:\\x\\" + name + ".TXT").c_str());
  EXPECT_EQ(Bytes(longName.Name()), name);

  char small[8];
  Kel_FILE shortName;
  shortName.SetPath("AB.TXT");
  // The size passed includes the closing 0: the six characters of "AB.TXT" need 7, and with 6 only
  // five of them remain.
  EXPECT_TRUE(shortName.FullPath(small, 7));
  EXPECT_FALSE(shortName.FullPath(small, 6));
  EXPECT_STREQ(small, "AB.TX");
}
