// The settings files: reading and writing "SYS.CFG" and "USR.CFG" byte for byte, saving
// them safely, the password entry, printers and the start-up.
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_FILE.h"
#include "base/Kel_PWD.h"

#include "base/recording_message_sink.h"
#include "base/block_bytes.h"
#include "base/temp_folder.h"

#include <gtest/gtest.h>
#include <w32/user_test.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The text is handed over as a C string, so it ends at the first 0 byte. A failed ASSERT leaves
// this helper but not the test that called it, which then goes on with whatever was read.
void Parse(Kel_CFG_SYS& sys, const std::string& bytes) {
  Kel_BLC_ASC text;
  text.SetText(bytes.c_str());
  ASSERT_TRUE(sys.ParseLines(&text));
}

void Parse(Kel_CFG_USR& usr, const std::string& bytes) {
  Kel_BLC_ASC text;
  text.SetText(bytes.c_str());
  ASSERT_TRUE(usr.ParseLines(&text));
}

// Works for both settings classes. The text comes back even when formatting fails, so a test that
// expects a refusal must pass ok and look at it before using the text.
template <class Settings>
std::string Format(Settings& s, bool* ok = nullptr) {
  Kel_BLC_ASC text;
  const bool done = s.FormatLines(&text);
  if (ok != nullptr) {
    *ok = done;
  }
  return Bytes(text);
}

// Each line is group, index and text, ended by CR LF. Entries that are empty by default have no
// line, which is why group 2 shows index 0 alone.
const char kDefaultSysCfg[] =
    "1 0 KORVAT\r\n1 1 SYSDAT\r\n2 0 OLVI\r\n3 0 TXT\\DE\r\n4 0 TestData\\PROG\r\n"
    "4 1 TestData\\DATA\r\n4 2 TestData\\ORGA\r\n4 3 TestData\\PREP\r\n";

TEST(SysCfg, DefaultsAreWrittenAsTheKnownFile) {
  Kel_CFG_SYS sys;
  EXPECT_EQ(Format(sys), kDefaultSysCfg);
}

TEST(SysCfg, ReadingChangesOnlyTheEntriesItNames) {
  // Letters before a number are skipped, a lone CR or LF also ends a line, blanks inside and
  // behind the text are kept, and the later of two lines for the same entry wins. An index with
  // nothing behind it empties the entry, whether or not a blank follows.
  struct Case {
    const char* file;
    int group, index;
    const char* expected;
  } cases[] = {
      {"2 1 C:\\abs\\folder\r\n", 2, 1, "C:\\abs\\folder"},
      {"1 1 \r\n", 1, 1, ""},
      {"1 1\r\n", 1, 1, ""},
      {"3 1 TXT\\EN\r\n", 3, 1, "TXT\\EN"},
      {"  x3 y1 TXT\\EN\r\n", 3, 1, "TXT\\EN"},
      {"4 0 Test Data\\P Q \r\n", 4, 0, "Test Data\\P Q "},
      {"1 0 A\r\n1 0 B\r\n", 1, 0, "B"},
      {"1 0 A\n1 0 B\r", 1, 0, "B"},
      // Ignored: group 5, index 7, a negative index, a last line without line end.
      {"5 0 X\r\n", 1, 0, "KORVAT"},
      {"1 7 X\r\n", 1, 0, "KORVAT"},
      {"1 -1 X\r\n", 1, 0, "KORVAT"},
      {"0 0 X\r\n", 1, 0, "KORVAT"},
      {"3 1 TXT\\EN", 3, 1, ""},
      {"1 1 OTHER", 1, 1, "SYSDAT"},
  };
  for (const Case& c : cases) {
    Kel_CFG_SYS sys;
    Parse(sys, c.file);
    EXPECT_EQ(Bytes(*sys.Entry(c.group, c.index)), c.expected) << c.file;
    // Every other entry keeps its default.
    Kel_CFG_SYS fresh;
    // Groups 1 to 4 with indices 0 to 3 are the whole valid range, so a line that lands in a wrong
    // entry is noticed wherever it goes.
    for (int g = 1; g <= 4; ++g) {
      for (int i = 0; i < 4; ++i) {
        if (g != c.group || i != c.index) {
          EXPECT_EQ(Bytes(*sys.Entry(g, i)), Bytes(*fresh.Entry(g, i))) << c.file << " " << g << i;
        }
      }
    }
  }
}

// The written file has no line for an empty entry, so the next reader has nothing to replace its
// own default with. Emptying an entry that has a default therefore lasts until the next load.
TEST(SysCfg, AnEmptiedEntryIsLeftOutAndComesBackWithItsDefault) {
  Kel_CFG_SYS sys;
  Parse(sys, "1 1 \r\n");
  const std::string written = Format(sys);
  EXPECT_EQ(written.find("1 1"), std::string::npos);
  Kel_CFG_SYS next;
  Parse(next, written);
  EXPECT_EQ(Bytes(*next.Entry(1, 1)), "SYSDAT");
}

// A folder is never written cut (the next start would use another folder): an entry that
// cannot stand whole on a line refuses the whole file.
TEST(SysCfg, EntriesThatCannotReadBackRefuseTheWrite) {
  // The limit is the whole line of 256 characters, prefix included: "2 1 " takes 4, "C:\" takes 3,
  // and 249 more fill it exactly, so 250 is one too many. A line break inside the text would read
  // back as a second entry, and a tab or the character 0x13 is refused as well, while 0x14 passes.
  struct Case {
    std::string text;
    bool written;
  } cases[] = {
      {std::string(79, 'a'), true},  // beyond the old 78-character cut
      {"C:\\" + std::string(249, 'f'), true},
      {"C:\\" + std::string(250, 'f'), false},
      {"TXT\tDE", false},
      {"A\r\n1 1 B", false},
      {std::string("x\x13y"), false},
      {std::string("x\x14y"), true},
  };
  for (const Case& c : cases) {
    Kel_CFG_SYS sys;
    // Entry hands out the object's own string, so setting its text changes the setting directly,
    // without any check. The check comes when the file is formatted.
    sys.Entry(2, 1)->SetText(c.text.c_str());
    bool ok = false;
    const std::string written = Format(sys, &ok);
    EXPECT_EQ(ok, c.written) << c.text.size();
    if (ok) {
      Kel_CFG_SYS next;
      Parse(next, written);
      // Acceptance alone is not enough; an accepted text must also come back unchanged.
      EXPECT_EQ(Bytes(*next.Entry(2, 1)), c.text);
    }
  }
}

// The folder getters exist for a string and for a file object. Both refuse an index outside 0 to
// 3, and the string form reports that without making a string.
TEST(SysCfg, EntryAccessorsAndFolderCopies) {
  Kel_CFG_SYS sys;
  EXPECT_EQ(sys.Entry(0, 0), nullptr);
  EXPECT_EQ(sys.Entry(5, 0), nullptr);
  EXPECT_EQ(sys.Entry(1, 4), nullptr);
  EXPECT_EQ(sys.Entry(1, -1), nullptr);
  // With a null target the getter makes the string and the caller owns it, hence the delete
  // further down. The second call reuses that string.
  Kel_BLC* made = nullptr;
  ASSERT_TRUE(sys.GetDataFolder(2, &made));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Bytes(*made), "TestData\\ORGA");
  Kel_BLC* given = made;
  ASSERT_TRUE(sys.GetDataFolder(3, &made));
  EXPECT_EQ(made, given) << "an existing string is filled, not replaced";
  EXPECT_EQ(Bytes(*made), "TestData\\PREP");
  delete made;
  Kel_BLC* none = nullptr;
  EXPECT_FALSE(sys.GetDataFolder(4, &none));
  EXPECT_EQ(none, nullptr);

  Kel_FILE file;
  // The path has no folder of its own, so what Folder shows afterwards comes from the settings.
  file.SetPath("P.DP1");
  EXPECT_TRUE(sys.ApplyDataFolder(0, &file));
  EXPECT_EQ(Bytes(file.Folder()), "TestData\\PROG");
  EXPECT_TRUE(sys.GetDataFolder(1, &file));
  EXPECT_EQ(Bytes(file.Folder()), "TestData\\DATA");
  // Install folders are the entries of group 1, so index 1 is the system-data folder, while the
  // data folders above come from group 4.
  EXPECT_TRUE(sys.ApplyInstallFolder(1, &file));
  EXPECT_EQ(Bytes(file.Folder()), "SYSDAT");
  EXPECT_FALSE(sys.ApplyDataFolder(-1, &file));
  EXPECT_FALSE(sys.ApplyInstallFolder(4, &file));
  EXPECT_FALSE(sys.ApplyDataFolder(0, nullptr));
}

// The exact bytes of a file that names every kind, with two-digit indices and numbers of
// every width; reading and writing it again changes nothing.
TEST(UsrCfg, RoundTripIsByteExact) {
  // In the numbers line each value follows a blank and is padded to at least two characters: 7 is
  // written as "  7", -1 as " -1" and 123 as " 123". The line ends with the word numbers and one
  // blank, which must stay for the comparison to hold.
  const std::string file =
      "1 0 D:\\Export\r\n1 13 Sub Folder\r\n1 21 last\r\n"
      "2 0 #s\r\n2 7 Seite #d\r\n"
      "3 3 HOME.TCL\r\n3 4 PDF Drucker\r\n3 7 C:\\Programme\\Viewer.exe\r\n"
      "4 1  0  7 -1 123  0  1  0 -45 numbers \r\n";
  Kel_CFG_USR usr;
  Parse(usr, file);
  EXPECT_EQ(Bytes(*usr.UserEntry(13)), "Sub Folder");
  EXPECT_EQ(usr.Number(1), 7);
  EXPECT_EQ(usr.Number(2), -1);
  EXPECT_EQ(usr.Number(3), 123);
  EXPECT_EQ(usr.Number(7), -45);
  // The report language is number 5 of the line, here 1.
  EXPECT_EQ(usr.ReportLanguage(), 1);
  EXPECT_EQ(Format(usr), file);
}

TEST(UsrCfg, NumbersLineOfTheDefaults) {
  Kel_CFG_USR usr;
  // With no text set, the numbers line is the whole file; unlike the text entries it is written
  // even when all its values are 0.
  EXPECT_EQ(Format(usr), "4 1  0  0  0  0  0  0  0  0 numbers \r\n");
  usr.SetNumber(5, 1);
  EXPECT_EQ(Format(usr), "4 1  0  0  0  0  0  1  0  0 numbers \r\n");
}

// This differs from the system settings, where entries missing from the file keep their values.
// Here a successful read first returns every setting to empty or 0, so nothing survives from an
// earlier file.
TEST(UsrCfg, ReadingReplacesEverySetting) {
  // The last valid indices are 21 for user entries and 7 for header lines and settings, and one
  // more is ignored. The index of a group 4 line does not matter, as "4 9" shows, and numbers
  // missing at its end are 0.
  struct Case {
    const char* file;
    const char* entry21;
    const char* header7;
    const char* setting7;
    std::int32_t numbers[8];
  } cases[] = {
      {"1 21 x\r\n", "x", "", "", {}},
      {"1 22 x\r\n", "", "", "", {}},
      {"1 -1 x\r\n", "", "", "", {}},
      {"2 7 h\r\n2 8 no\r\n", "", "h", "", {}},
      {"3 7 s\r\n3 8 no\r\n", "", "", "s", {}},
      {"5 0 x\r\n", "", "", "", {}},
      {"4 1  0  0  0  0  0  1  0  0 numbers \r\n", "", "", "", {0, 0, 0, 0, 0, 1, 0, 0}},
      {"4 9 1 2\r\n", "", "", "", {1, 2, 0, 0, 0, 0, 0, 0}},
      {"4 1 1 1 1 1 1 1 1 1 numbers", "", "", "", {}},  // no line end: not taken
  };
  for (const Case& c : cases) {
    Kel_CFG_USR usr;
    // Every kind of setting is filled first, so a value left behind by the second read would show
    // up.
    Parse(usr, "1 21 old\r\n2 7 old\r\n3 7 old\r\n4 1 9 9 9 9 9 9 9 9 numbers \r\n");
    Parse(usr, c.file);
    EXPECT_EQ(Bytes(*usr.UserEntry(21)), c.entry21) << c.file;
    EXPECT_EQ(Bytes(*usr.HeaderLineText(7)), c.header7) << c.file;
    EXPECT_EQ(Bytes(*usr.Setting(7)), c.setting7) << c.file;
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(usr.Number(i), c.numbers[i]) << c.file << " " << i;
    }
  }
}

// The stored numbers keep 32 bits and the language getters cut them: 0x10001 becomes 1, and 0xFFFF
// becomes -1.
TEST(UsrCfg, TheLanguageIndicesAreTheLow16BitsSigned) {
  Kel_CFG_USR usr;
  usr.SetNumber(4, 0x10001);
  usr.SetNumber(5, 0xFFFF);
  EXPECT_EQ(usr.TextLanguage(), 1);
  EXPECT_EQ(usr.ReportLanguage(), -1);
}

TEST(UsrCfg, ALineThatCannotBeBuiltWritesNothing) {
  // The prefix is five characters long, so 251 letters make a line of exactly 256, and one more
  // must be refused.
  const std::string fits(256 - 5, 'e');  // "1 21 " and the text fill the line reader's 256
  struct Case {
    int entry;
    std::string text;
    bool ok;
  } cases[] = {
      {21, fits, true},
      {21, fits + "e", false},
      {3, "a\tb", false},
      {3, "a\nb", false},
  };
  for (const Case& c : cases) {
    Kel_CFG_USR usr;
    // The numbers line stands behind the user entries, so reading 1 back also shows that the
    // longest allowed line did not swallow what follows it.
    usr.SetNumber(5, 1);
    usr.UserEntry(c.entry)->SetText(c.text.c_str());
    bool ok = false;
    const std::string written = Format(usr, &ok);
    EXPECT_EQ(ok, c.ok) << c.text.size();
    if (ok) {
      Kel_CFG_USR next;
      Parse(next, written);
      EXPECT_EQ(Bytes(*next.UserEntry(c.entry)), c.text);
      EXPECT_EQ(next.Number(5), 1);
    }
  }
}

TEST(UsrCfg, EntryCopiesAndFolders) {
  Kel_CFG_USR usr;
  usr.UserEntry(7)->SetText("Programme");
  Kel_BLC* made = nullptr;
  // As with the data folders, a null target is filled with a new string that the caller deletes,
  // and a refused index leaves it null.
  ASSERT_TRUE(usr.GetEntry(7, &made));
  EXPECT_EQ(Bytes(*made), "Programme");
  delete made;
  Kel_BLC* none = nullptr;
  EXPECT_FALSE(usr.GetEntry(22, &none));
  EXPECT_EQ(none, nullptr);
  Kel_FILE file;
  EXPECT_TRUE(usr.ApplyEntryFolder(7, &file));
  EXPECT_EQ(Bytes(file.Folder()), "Programme");
  EXPECT_FALSE(usr.ApplyEntryFolder(-1, &file));
  EXPECT_FALSE(usr.ApplyEntryFolder(0, nullptr));
}

// The password lives in one of the group 3 settings and goes through the same text lines as the
// others, so its hash has to survive writing and reading as plain line text.
TEST(UsrCfg, PasswordIsKeptHashedAndChecked) {
  Kel_CFG_USR usr;
  EXPECT_TRUE(usr.PasswordMatches("", 0)) << "no password: no lock";
  // The literal is split because a hex escape takes in every hex digit behind it: written in one
  // piece, the 'f' would become part of \xfc. The length of 6 counts bytes: three for the first
  // piece, then 'f', a blank and '7'.
  ASSERT_TRUE(
      usr.SetPassword("Pr\xfc"
                      "f 7",
                      6));
  const std::string stored = Bytes(*usr.Setting(Kel_CFG_USR::SET_PASSWORD));
  EXPECT_TRUE(Kel_PWD::IsHashed(stored.data(), stored.size()));
  EXPECT_EQ(stored.find("Pr\xfc"), std::string::npos);
  EXPECT_TRUE(
      usr.PasswordMatches("Pr\xfc"
                          "f 7",
                          6));
  EXPECT_FALSE(
      usr.PasswordMatches("Pr\xfc"
                          "f 8",
                          6));
  // Written and read back, the hash still checks; saving it again changes nothing.
  const std::string written = Format(usr);
  // The setting has index 2 in group 3, so its line starts with "3 2 ".
  EXPECT_NE(written.find("3 2 " + stored + "\r\n"), std::string::npos);
  Kel_CFG_USR next;
  Parse(next, written);
  EXPECT_TRUE(
      next.PasswordMatches("Pr\xfc"
                           "f 7",
                           6));
  EXPECT_EQ(Format(next), written);
  // An empty password clears the setting instead of storing a hash of nothing, which brings back
  // the state without a lock.
  ASSERT_TRUE(next.SetPassword("", 0));
  EXPECT_EQ(Bytes(*next.Setting(Kel_CFG_USR::SET_PASSWORD)), "");
}

// A plain entry is compared as it stands, with upper and lower case kept apart. Formatting is the
// step that turns it into a hash, so reading the file alone changes nothing in it.
TEST(UsrCfg, APlainPasswordOfAnOlderFileIsHashedAtTheNextSave) {
  Kel_CFG_USR usr;
  Parse(usr, "3 2 geheim\r\n");
  EXPECT_TRUE(usr.PasswordMatches("geheim", 6));
  EXPECT_FALSE(usr.PasswordMatches("Geheim", 6));
  const std::string written = Format(usr);
  EXPECT_EQ(written.find("geheim"), std::string::npos);
  Kel_CFG_USR next;
  Parse(next, written);
  const std::string stored = Bytes(*next.Setting(Kel_CFG_USR::SET_PASSWORD));
  EXPECT_TRUE(Kel_PWD::IsHashed(stored.data(), stored.size()));
  EXPECT_TRUE(next.PasswordMatches("geheim", 6));
}

TEST(Cfg, PrinterNameFallsBackToTheOther) {
  // A null expected text stands for the system's printer, which is known only when the test runs.
  // A number other than 1 or 2 fails and leaves the target empty.
  struct Case {
    const char* p1;
    const char* p2;
    int which;
    bool ok;
    const char* expected;
  } cases[] = {
      {"A", "B", 1, true, "A"}, {"A", "B", 2, true, "B"},   {"A", "", 2, true, "A"},
      {"", "B", 1, true, "B"},  {"", "", 1, true, nullptr}, {"", "", 2, true, nullptr},
      {"A", "B", 0, false, ""}, {"A", "B", 3, false, ""},
  };
  // Neither set: the system's first local printer, while the settings stay empty.
  Kel_BLC_STR first;
  // The result is not checked, since a machine may have no printer. The name is then expected to
  // be empty in the two rows that use it.
  Kel_CFG().GetDefaultPrinter(&first);
  for (const Case& c : cases) {
    Kel_CFG cfg;
    cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)->SetText(c.p1);
    cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_2)->SetText(c.p2);
    Kel_BLC_STR out;
    // The target already exists, so it must be filled in place; the pointer is compared afterwards
    // to show that no new string was made.
    Kel_BLC* dst = &out;
    EXPECT_EQ(cfg.GetPrinterName(c.which, &dst), c.ok) << c.which;
    EXPECT_EQ(dst, &out);
    EXPECT_EQ(Bytes(out), c.expected != nullptr ? c.expected : Bytes(first))
        << c.p1 << "|" << c.p2 << " " << c.which;
    // Falling back must not write the borrowed name into the settings, or the next save would
    // store it.
    EXPECT_EQ(Bytes(*cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)), c.p1);
  }
}

// A working folder with a system-data folder in a temporary folder.
class CfgFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_tmp / "W" / "SYSDAT");
    // Setting the working folder directly lets these tests run without touching the process's
    // current folder.
    m_cfg.Sys().WorkingFolder().SetText(TempFolder::WinOf(m_tmp / "W").c_str());
  }
  std::filesystem::path SysDat(const char* name) { return m_tmp / "W" / "SYSDAT" / name; }

  TempFolder m_tmp;
  Kel_CFG m_cfg;
};

TEST_F(CfgFolder, SysCfgSaveAsksBeforeOverwriting) {
  RecordingMessageSink sink;
  m_cfg.Sys().Entry(3, 1)->SetText("TXT\\EN");
  ASSERT_TRUE(m_cfg.Sys().SaveSysCfg()) << "a new file needs no question";
  EXPECT_TRUE(sink.messages.empty());
  const std::string first = TempFolder::ReadBytes(SysDat("SYS.CFG"));
  EXPECT_NE(first.find("3 1 TXT\\EN\r\n"), std::string::npos);

  m_cfg.Sys().Entry(3, 1)->SetText("TXT\\FR");
  // The answers are the Windows button codes: 7 is No and 6 is Yes. After No, the file on disk
  // must still hold the bytes of the first save.
  sink.Answer(7);
  EXPECT_FALSE(m_cfg.Sys().SaveSysCfg());
  // The braces make a list with the single element 64, so this also checks that exactly one
  // question was asked.
  EXPECT_EQ(sink.Records(), std::vector<int>{64});
  EXPECT_EQ(TempFolder::ReadBytes(SysDat("SYS.CFG")), first);
  sink.Answer(6);
  EXPECT_TRUE(m_cfg.Sys().SaveSysCfg());
  EXPECT_NE(TempFolder::ReadBytes(SysDat("SYS.CFG")).find("3 1 TXT\\FR\r\n"), std::string::npos);

  // A fresh object starts with the defaults, so TXT\FR can come from nowhere but the file. It
  // needs the working folder before loading, because the file is looked for below it.
  Kel_CFG_SYS loaded;
  loaded.WorkingFolder().SetText(m_cfg.Sys().WorkingFolder().Text());
  ASSERT_TRUE(loaded.LoadSysCfg());
  EXPECT_EQ(Bytes(*loaded.Entry(3, 1)), "TXT\\FR");
}

TEST_F(CfgFolder, SysCfgThatCannotBeWrittenWholeKeepsTheOldFile) {
  // The sink says Yes from the start, so the refusal below comes from the overlong line and not
  // from an answer.
  RecordingMessageSink sink(6);
  TempFolder::WriteBytes(SysDat("SYS.CFG"), kDefaultSysCfg);
  m_cfg.Sys().Entry(2, 1)->SetText(("C:\\" + std::string(300, 'x')).c_str());
  EXPECT_FALSE(m_cfg.Sys().SaveSysCfg());
  EXPECT_EQ(TempFolder::ReadBytes(SysDat("SYS.CFG")), kDefaultSysCfg);
}

TEST_F(CfgFolder, UsrCfgSavesSilentlyAndKeepsTheOldFileWhenALineFails) {
  RecordingMessageSink sink;
  const std::string old = "1 0 old\r\n4 1  0  0  0  0  0  0  0  0 numbers \r\n";
  TempFolder::WriteBytes(SysDat("USR.CFG"), old);
  ASSERT_TRUE(m_cfg.Usr().LoadUsrCfg());
  EXPECT_EQ(Bytes(*m_cfg.Usr().UserEntry(0)), "old");

  // With the prefix "1 1 " the line would be 304 characters long, above the limit of 256. The save
  // must fail before the old file is touched.
  m_cfg.Usr().UserEntry(1)->SetText(std::string(300, 'y').c_str());
  EXPECT_FALSE(m_cfg.Usr().SaveUsrCfg());
  EXPECT_EQ(TempFolder::ReadBytes(SysDat("USR.CFG")), old);

  // The failed save leaves the object usable: once the entry fits, the same object writes both the
  // loaded and the new entry.
  m_cfg.Usr().UserEntry(1)->SetText("new");
  EXPECT_TRUE(m_cfg.Usr().SaveUsrCfg());
  EXPECT_TRUE(sink.messages.empty()) << "USR.CFG is overwritten without a question";
  EXPECT_EQ(TempFolder::ReadBytes(SysDat("USR.CFG")),
            "1 0 old\r\n1 1 new\r\n4 1  0  0  0  0  0  0  0  0 numbers \r\n");
}

// A successful read resets what the file does not name, but a failed one must not start that
// reset.
TEST_F(CfgFolder, MissingUsrCfgLeavesTheSettingsAlone) {
  m_cfg.Usr().UserEntry(0)->SetText("kept");
  EXPECT_FALSE(m_cfg.Usr().LoadUsrCfg());
  EXPECT_EQ(Bytes(*m_cfg.Usr().UserEntry(0)), "kept");
}

TEST_F(CfgFolder, UsrCfgFollowsTheSystemDataFolder) {
  std::filesystem::create_directories(m_tmp / "W" / "OTHER");
  TempFolder::WriteBytes(m_tmp / "W" / "OTHER" / "USR.CFG", "1 0 other\r\n");
  TempFolder::WriteBytes(SysDat("USR.CFG"), "1 0 sysdat\r\n");
  // Entry 1 of group 1 names the system-data folder below the working folder. Both folders hold a
  // USR.CFG with different text, so the entry read tells which one was used.
  m_cfg.Sys().Entry(1, 1)->SetText("OTHER");
  ASSERT_TRUE(m_cfg.Usr().LoadUsrCfg());
  EXPECT_EQ(Bytes(*m_cfg.Usr().UserEntry(0)), "other");
}

// Start-up in a working folder taken from the process's current folder.
class CfgStart : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[1265];
    // The current folder belongs to the whole process, so it is remembered here and put back after
    // each test; otherwise later tests would start in the wrong place.
    GetCurrentDirectoryA(sizeof buf, buf);
    m_before = buf;
    std::filesystem::create_directories(m_tmp / "W" / "SYSDAT");
    ASSERT_TRUE(SetCurrentDirectoryA(TempFolder::WinOf(m_tmp / "W").c_str()));
  }
  // This runs before the members are destroyed, so the process has left the temporary folder by
  // the time m_tmp goes. Windows does not delete a folder that is some process's current one.
  void TearDown() override { SetCurrentDirectoryA(m_before.c_str()); }
  std::filesystem::path SysDat(const char* name) { return m_tmp / "W" / "SYSDAT" / name; }

  std::string m_before;
  TempFolder m_tmp;
};

TEST_F(CfgStart, WithoutSysCfgStartFailsWithTheTwoLanguageBox) {
  RecordingMessageSink sink;
  Kel_CFG cfg;
  EXPECT_FALSE(cfg.Start("SERANTO for Z81"));
  ASSERT_EQ(sink.messages.size(), 1u);
  // The message names no file and no record but carries its text along, in both languages, because
  // no setting has been read that could say where texts are or which language to use.
  EXPECT_EQ(sink.messages[0].file, "");
  EXPECT_EQ(sink.messages[0].record, 0);
  EXPECT_EQ(sink.messages[0].type, 16u);
  EXPECT_EQ(sink.messages[0].replacement,
            "SYSConfig file not found! / SYSConfig Datei nicht gefunden!");
}

// Before any sink that can show the text is installed, the system box shows it.
TEST_F(CfgStart, WithoutSysCfgOrSinkTheSystemBoxShowsTheText) {
  // The list of shown boxes is shared by the whole program, so it is cleared before the test and
  // again at its end.
  w32::test::Reset();
  Kel_CFG cfg;
  EXPECT_FALSE(cfg.Start("SERANTO for Z81"));
  const std::vector<w32::test::ShownMessageBox> boxes = w32::test::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, "SYSConfig file not found! / SYSConfig Datei nicht gefunden!");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
  w32::test::Reset();
}

// SYS.CFG is required and USR.CFG is not. The one line in the file changes its own entry, and the
// others keep their defaults.
TEST_F(CfgStart, WithoutUsrCfgStartSucceedsOnTheDefaults) {
  RecordingMessageSink sink;
  TempFolder::WriteBytes(SysDat("SYS.CFG"), "3 1 TXT\\EN\r\n");
  Kel_CFG cfg;
  ASSERT_TRUE(cfg.Start("SERANTO for Z81"));
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(Bytes(cfg.Title()), "SERANTO for Z81");
  EXPECT_EQ(Bytes(*cfg.Sys().Entry(3, 1)), "TXT\\EN");
  EXPECT_EQ(Bytes(*cfg.Sys().Entry(1, 0)), "KORVAT");
  EXPECT_EQ(cfg.Usr().Number(4), 0);
  EXPECT_EQ(cfg.Usr().Number(5), 0);
  char cwd[1265];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  // The comparison uses the folder as Windows reports it, because the same folder may be spelled
  // differently in the path it was set with.
  EXPECT_EQ(Bytes(cfg.Sys().WorkingFolder()), cwd);
}

TEST_F(CfgStart, StartReadsBothFilesAndKeepsTheTitleRule) {
  TempFolder::WriteBytes(SysDat("SYS.CFG"), kDefaultSysCfg);
  TempFolder::WriteBytes(SysDat("USR.CFG"),
                         "3 4 Printer One\r\n4 1  0  0  0  0  1  1  0  0 numbers \r\n");
  // Each pair holds the title given and the title expected; an empty and a null title both become
  // "UUU".
  const char* titles[][2] = {{"Title", "Title"}, {"", "UUU"}, {nullptr, "UUU"}};
  for (const auto& t : titles) {
    Kel_CFG cfg;
    ASSERT_TRUE(cfg.Start(t[0]));
    EXPECT_EQ(Bytes(cfg.Title()), t[1]);
    EXPECT_EQ(cfg.Usr().TextLanguage(), 1);
    EXPECT_EQ(Bytes(*cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)), "Printer One");
  }
}

// Printer 1 left empty by the settings stays empty at the start, so no printer is asked
// for until printing needs one; the printer name then is the first local printer.
TEST_F(CfgStart, AnEmptyPrinterOneIsLookedUpWhenPrinting) {
  TempFolder::WriteBytes(SysDat("SYS.CFG"), kDefaultSysCfg);
  TempFolder::WriteBytes(SysDat("USR.CFG"), "3 5 Second\r\n");
  DWORD needed = 0, count = 0;
  // The first call has no buffer and just reports the size needed; the second one fills a buffer
  // of that size.
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &count);
  // The extra byte keeps the buffer from being empty when no printer exists.
  std::vector<BYTE> buffer(needed + 1);
  std::string first;
  if (needed > 0 &&
      EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, buffer.data(), needed, &needed, &count) &&
      count > 0) {
    // The name is a pointer into the buffer, so it is copied into a string that outlives it.
    first = reinterpret_cast<PRINTER_INFO_1A*>(buffer.data())->pName;
  }
  Kel_CFG cfg;
  ASSERT_TRUE(cfg.Start("T"));
  EXPECT_EQ(Bytes(*cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)), "");
  EXPECT_EQ(Bytes(*cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_2)), "Second");
  Kel_BLC_STR printer;
  // On a machine without a local printer the lookup may fail, and then both names are empty.
  EXPECT_TRUE(cfg.GetDefaultPrinter(&printer) || first.empty());
  EXPECT_EQ(Bytes(printer), first);
  EXPECT_FALSE(cfg.GetDefaultPrinter(nullptr));
  Kel_BLC_STR named;
  Kel_BLC* dst = &named;
  ASSERT_TRUE(cfg.GetPrinterName(1, &dst));
  EXPECT_EQ(Bytes(named), "Second") << "printer 2 stands in for an empty printer 1";
}

}  // namespace
