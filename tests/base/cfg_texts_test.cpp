// Folder search and text service over fixture folders: the order of the candidates (own
// folder, root or parent, search folders, text folders by language), text n of a file, and
// the header-line placeholders.
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_FILE.h"
#include "base/Kel_KOPF.h"

#include "base/block_bytes.h"
#include "base/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A tree under a temporary folder T with the working folder T\W. Every file holds its own
// path (relative to T, with '/') as line 1, so a request shows which candidate it found.
class Tree {
 public:
  // The tree keeps a reference to cfg, so cfg must be declared first and live longer. Pointing its
  // working folder at T\W makes the searches of this cfg start inside the temporary tree.
  explicit Tree(Kel_CFG& cfg) : m_cfg(cfg) {
    fs::create_directories(m_tmp / "W");
    cfg.Sys().WorkingFolder().SetText(TempFolder::WinOf(m_tmp / "W").c_str());
  }
  void Add(const std::string& rel, const std::string& more = "") {
    fs::create_directories((m_tmp / rel).parent_path());
    TempFolder::WriteBytes(m_tmp / rel, rel + "\r\n" + more);
  }
  // Makes a folder without files, for cases where the mere presence of the root decides which
  // candidates are tried.
  void Folder(const std::string& rel) { fs::create_directories(m_tmp / rel); }
  // "{T}" in a setting stands for T in Windows form.
  std::string Expand(std::string s) const {
    // The first "{T}" is replaced and a second one would stay, which is enough for settings
    // holding one path.
    const std::size_t at = s.find("{T}");
    if (at != std::string::npos) {
      s.replace(at, 3, TempFolder::WinOf(m_tmp.Path()));
    }
    return s;
  }
  // Line 1 of what the request found, or "-" when nothing.
  std::string Found(const char* name) const {
    Kel_BLC_STR line;
    // "-" cannot be confused with a hit, because the paths the cases add are longer than that.
    return m_cfg.GetText(name, 1, &line) ? Bytes(line) : "-";
  }

 private:
  Kel_CFG& m_cfg;
  TempFolder m_tmp;
};

// Files and folders are made first, then the settings are applied, then the request is run. A file
// listed below W/KORVAT also creates that root folder, so a case about a missing root must not
// list one.
struct SearchCase {
  const char* what;
  std::vector<std::string> files;  // relative to T
  std::vector<std::string> folders;
  const char* search[3];  // search folders 1-3 (group 2)
  const char* text[4];    // text folders 0-3 (group 3)
  std::int32_t language;  // user number 4
  const char* request;
  const char* found;  // line 1 of the file found, "-" for none
};

// The root is W/KORVAT, named by the default of entry 0 in group 1, and the base is the root or,
// when it is missing, the parent folder T. A text folder is tried under the working folder first
// and then under the base, or under the search folders when some are named. Most cases place a
// second file or an empty folder as bait, so a wrong order gives another path instead of the same
// one.
const SearchCase kSearch[] = {
    {"the working folder before the root",
     {"W/TXT/DE/A.TSY", "W/KORVAT/TXT/DE/A.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "W/TXT/DE/A.TSY"},
    {"root present",
     {"W/KORVAT/TXT/DE/A.TSY", "TXT/DE/A.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "W/KORVAT/TXT/DE/A.TSY"},
    {"root present: the parent folder is never tried",
     {"TXT/DE/A.TSY"},
     {"W/KORVAT"},
     {"", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "-"},
    {"root missing: the parent folder takes its place",
     {"TXT/DE/A.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "TXT/DE/A.TSY"},
    {"root missing: not under the root's name in the parent",
     {"KORVAT/TXT/DE/A.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "-"},
    {"plain search folders under the base, in order",
     {"W/KORVAT/S2/TXT/DE/A.TSY", "W/KORVAT/S3/TXT/DE/A.TSY"},
     {},
     {"S1", "S2", "S3"},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "W/KORVAT/S2/TXT/DE/A.TSY"},
    {"named search folders leave the base itself out",
     {"W/KORVAT/TXT/DE/A.TSY"},
     {},
     {"S1", "S2", "S3"},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "-"},
    {"plain search folder under the parent when the root is missing",
     {"S1/TXT/DE/A.TSY"},
     {},
     {"S1", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "S1/TXT/DE/A.TSY"},
    {"absolute search folder",
     {"ABS/TXT/DE/A.TSY", "W/KORVAT/TXT/DE/A.TSY"},
     {},
     {"{T}\\ABS", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "ABS/TXT/DE/A.TSY"},
    {"search folder with a drive",
     {"ABS/TXT/DE/A.TSY"},
     {"W/KORVAT"},
     {"C:{T}\\ABS", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "ABS/TXT/DE/A.TSY"},
    {"'.' search folder relative to the working folder, not the base",
     {"UP/TXT/DE/A.TSY", "W/KORVAT/UP/TXT/DE/A.TSY"},
     {},
     {"..\\UP", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "UP/TXT/DE/A.TSY"},
    {"'.\\' search folder",
     {"W/HERE/TXT/DE/A.TSY"},
     {"W/KORVAT"},
     {".\\HERE", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "A.TSY",
     "W/HERE/TXT/DE/A.TSY"},
    {"preferred language first",
     {"W/TXT/DE/A.TSY", "W/TXT/EN/A.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "TXT\\EN", "", ""},
     1,
     "A.TSY",
     "W/TXT/EN/A.TSY"},
    {"falls back to the first language",
     {"W/TXT/DE/A.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "TXT\\EN", "", ""},
     1,
     "A.TSY",
     "W/TXT/DE/A.TSY"},
    {"preferred folder empty: 0, then 2",
     {"W/TXT/DE/A.TSY", "W/TXT/FR/A.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "", "TXT\\FR", ""},
     1,
     "A.TSY",
     "W/TXT/DE/A.TSY"},
    {"later text folders are tried",
     {"W/TXT/IT/A.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "TXT\\EN", "", "TXT\\IT"},
     0,
     "A.TSY",
     "W/TXT/IT/A.TSY"},
    {"language outside 0-3: in order",
     {"W/TXT/DE/A.TSY", "W/TXT/EN/A.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "TXT\\EN", "", ""},
     7,
     "A.TSY",
     "W/TXT/DE/A.TSY"},
    {"language from the low 16 bits",
     {"W/TXT/DE/A.TSY", "W/TXT/EN/A.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "TXT\\EN", "", ""},
     0x10001,
     "A.TSY",
     "W/TXT/EN/A.TSY"},
    {"a one-character text folder is skipped",
     {"W/X/A.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "X", "", ""},
     1,
     "A.TSY",
     "-"},
    {"own folder first",
     {"W/LD/MENU.TSY", "W/TXT/DE/MENU.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "LD\\MENU.TSY",
     "W/LD/MENU.TSY"},
    {"own folder under the root before the text folders",
     {"W/KORVAT/LD/MENU.TSY", "W/TXT/DE/MENU.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "LD\\MENU.TSY",
     "W/KORVAT/LD/MENU.TSY"},
    {"a text folder replaces the own folder",
     {"W/TXT/EN/MENU.TSY", "W/TXT/DE/MENU.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "TXT\\EN", "", ""},
     1,
     "LD\\MENU.TSY",
     "W/TXT/EN/MENU.TSY"},
    {"no name: the default file",
     {"W/TXT/DE/TXT.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "",
     "W/TXT/DE/TXT.TSY"},
    {"absolute file name as named",
     {"ABS/B.TSY"},
     {},
     {"", "", ""},
     {"TXT\\DE", "", "", ""},
     0,
     "{T}\\ABS\\B.TSY",
     "ABS/B.TSY"},
};

TEST(CfgSearch, CandidatesInOrder) {
  for (const SearchCase& c : kSearch) {
    // New settings and a new tree for each case keep files and kept texts of one case out of the
    // next.
    Kel_CFG cfg;
    Tree tree(cfg);
    for (const std::string& f : c.files) {
      tree.Add(f);
    }
    for (const std::string& f : c.folders) {
      tree.Folder(f);
    }
    // The three search folders are entries 1 to 3 of group 2, hence i + 1; entry 0 is not touched
    // and keeps its default.
    for (int i = 0; i < 3; ++i) {
      cfg.Sys().Entry(2, i + 1)->SetText(tree.Expand(c.search[i]).c_str());
    }
    // All four entries are set, empty ones included, because the default of entry 0 would
    // otherwise add a candidate the case does not name.
    for (int i = 0; i < 4; ++i) {
      cfg.Sys().Entry(3, i)->SetText(c.text[i]);
    }
    cfg.Usr().SetNumber(4, c.language);
    // Take the case with language 1 and an empty folder 1: there is no preferred folder to try, so
    // the search goes from folder 0 on and finds the DE file before it reaches FR.
    EXPECT_EQ(tree.Found(tree.Expand(c.request).c_str()), c.found) << c.what;
  }
}

// Lookups on several threads at once, first alone and then while the current folder moves
// to a folder holding decoys of the same names: every lookup finds the working folder's
// file, and the lookups themselves never move the current folder.
TEST(CfgSearch, LookupsNeitherMoveNorFollowTheCurrentFolder) {
  char before[1265];
  ASSERT_GT(GetCurrentDirectoryA(sizeof before, before), 0u);
  Kel_CFG cfg;
  Tree tree(cfg);
  tree.Add("W/KORVAT/TXT/DE/A.TSY");
  // The decoys fit both a path relative to the current folder and one through the root's name. As
  // each file holds its own path, a lookup that followed the current folder would return a
  // different line and not count as a hit.
  tree.Add("ELSE/TXT/DE/A.TSY");
  tree.Add("ELSE/KORVAT/TXT/DE/A.TSY");
  const std::string elsewhere = tree.Expand("{T}\\ELSE");
  // The first pass has no mover, so a changed current folder at its end could come only from the
  // lookups. The second pass shows whether they depend on it.
  for (const bool moving : {false, true}) {
    std::atomic<bool> done{false};
    std::thread mover([&] {
      // Each round ends by going back to the starting folder, so the check after the join finds it
      // again, wherever the loop was when it stopped.
      while (moving && !done) {
        SetCurrentDirectoryA(elsewhere.c_str());
        SetCurrentDirectoryA(before);
      }
    });
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the size is fixed beforehand, so no lock is
    // needed. The counts are read after the threads have ended.
    std::vector<int> hits(3, 0);
    for (int t = 0; t < 3; ++t) {
      // The index is captured by value, because the loop variable moves on while the thread is
      // running.
      threads.emplace_back([&, t] {
        for (int k = 0; k < 50; ++k) {
          // The comparison adds 1 for a hit and 0 for a miss, so a full run gives 50.
          hits[t] += tree.Found("A.TSY") == "W/KORVAT/TXT/DE/A.TSY";
        }
      });
    }
    for (std::thread& th : threads) {
      th.join();
    }
    // This is set after the lookups have finished, so in the second pass the folder keeps moving
    // during all of them.
    done = true;
    mover.join();
    for (int h : hits) {
      EXPECT_EQ(h, 50) << (moving ? "with" : "without") << " the current folder moving";
    }
    char after[1265];
    GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(after, before);
  }
}

TEST(CfgSearch, AFoundFileIsNamedByItsAbsolutePath) {
  Kel_CFG cfg;
  Tree tree(cfg);
  tree.Add("W/TXT/DE/A.TSY");
  Kel_FILE file;
  file.SetPath("A.TSY");
  // A successful search writes the folder it found into the file object, replacing the bare name's
  // missing folder.
  ASSERT_TRUE(cfg.LocateTextFile(&file));
  // Loading it needs no current folder of any thread.
  Kel_BLC_ASC text;
  ASSERT_TRUE(text.LoadFile(&file));
  const std::string folder = Bytes(file.Folder());
  // Searching backwards from position 0 can match at the start alone, so a result of 0 means the
  // found folder begins with the working folder.
  EXPECT_EQ(folder.rfind(Bytes(cfg.Sys().WorkingFolder()), 0), 0u) << folder;
}

TEST(CfgSearch, SysFilesAreFoundInTheSystemDataFolder) {
  Kel_CFG cfg;
  Tree tree(cfg);
  tree.Add("W/SYSDAT/ExpoMerk.TSY", "second\r\n");
  Kel_BLC_ASC text;
  ASSERT_TRUE(cfg.LoadSysFile("ExpoMerk.TSY", &text));
  // The path line takes 21 characters and its line end 2, and "second" with its line end takes 8,
  // which makes 31. Comparing 30 leaves out the final LF, so the test does not depend on it.
  EXPECT_EQ(Bytes(text).substr(0, 30),
            std::string("W/SYSDAT/ExpoMerk.TSY\r\nsecond\r\n").substr(0, 30));
  Kel_FILE file;
  // The folder OTHER does not exist, so the file can be found only if that folder is replaced by
  // the system-data folder.
  file.SetPath("OTHER\\ExpoMerk.TSY");
  EXPECT_TRUE(cfg.Sys().LocateSysFile(&file)) << "the file's own folder is replaced";
  // A missing file and a null target are both reported by the return value.
  EXPECT_FALSE(cfg.LoadSysFile("NONE.TSY", &text));
  EXPECT_FALSE(cfg.LoadSysFile("ExpoMerk.TSY", nullptr));
}

TEST(CfgText, LineNumbersAndFileEnds) {
  Kel_CFG cfg;
  Tree tree(cfg);
  tree.Add("W/TXT/DE/T.TSY", "two\r\n");
  tree.Add("W/TXT/DE/OPEN.TSY", "no line end");
  // A null text means that the content is not checked. Numbers below 1 and a missing file leave
  // the target alone, while a last line without a line end is delivered although the call returns
  // false, so a caller must not take false to mean an unchanged target.
  struct Case {
    const char* file;
    std::int16_t n;
    bool ok;
    const char* text;
  } cases[] = {
      {"T.TSY", 1, true, "W/TXT/DE/T.TSY"}, {"T.TSY", 2, true, "two"},
      {"T.TSY", 3, false, nullptr},         {"T.TSY", 0, false, "untouched"},
      {"T.TSY", -1, false, "untouched"},    {"OPEN.TSY", 2, false, "no line end"},
      {"NONE.TSY", 1, false, "untouched"},
  };
  for (const Case& c : cases) {
    // The start text tells a target that was left alone from one that was emptied.
    Kel_BLC_STR line("untouched");
    EXPECT_EQ(cfg.GetText(c.file, c.n, &line), c.ok) << c.file << " " << c.n;
    if (c.text != nullptr) {
      EXPECT_EQ(Bytes(line), c.text) << c.file << " " << c.n;
    }
  }
  EXPECT_FALSE(cfg.GetText("T.TSY", 1, nullptr));
  EXPECT_FALSE(cfg.GetTextOf(nullptr, 1, nullptr));
}

// Texts are kept once read: a file the program writes, and a change of the folder settings,
// make the next lookup read afresh.
TEST(CfgText, KeptTextsFollowWritesAndSettings) {
  Kel_CFG cfg;
  Tree tree(cfg);
  tree.Add("W/TXT/DE/K.TSY", "old\r\n");
  tree.Add("W/TXT/EN/K.TSY", "english\r\n");
  Kel_BLC_STR line;
  // This first request reads the file and keeps its text, which the steps below must then outdate.
  ASSERT_TRUE(cfg.GetText("K.TSY", 2, &line));
  EXPECT_EQ(Bytes(line), "old");

  Kel_FILE file;
  file.SetPath("K.TSY");
  ASSERT_TRUE(cfg.LocateTextFile(&file));
  // K.TSY exists already, so the file object is set to overwrite it.
  file.SetMode(FILE_MODE_OVERWRITE);
  const std::string bytes = "first\r\nnew\r\n";
  ASSERT_TRUE(file.SaveBytes(reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())));
  ASSERT_TRUE(cfg.GetText("K.TSY", 2, &line));
  EXPECT_EQ(Bytes(line), "new");

  // The setting is changed through the entry's own string, with no call that announces it, so the
  // next lookup has to notice the change by itself.
  cfg.Sys().Entry(Kel_CFG_SYS::GROUP_TEXT, 0)->SetText("TXT\\EN");
  ASSERT_TRUE(cfg.GetText("K.TSY", 2, &line));
  EXPECT_EQ(Bytes(line), "english");

  // The found file is named for the caller on every request.
  Kel_FILE again;
  again.SetPath("K.TSY");
  ASSERT_TRUE(cfg.GetTextOf(&again, 1, &line));
  Kel_FILE located;
  located.SetPath("K.TSY");
  ASSERT_TRUE(cfg.LocateTextFile(&located));
  EXPECT_EQ(Bytes(again.Folder()), Bytes(located.Folder()));
}

// The two languages are set apart, number 4 to DE for the interface and number 5 to EN for
// reports, so the path found shows which of them a variant used.
TEST(CfgText, TheVariantsTakeTheirLanguageAndTarget) {
  Kel_CFG cfg;
  Tree tree(cfg);
  tree.Add("W/TXT/DE/R.TSY");
  tree.Add("W/TXT/EN/R.TSY");
  cfg.Sys().Entry(3, 1)->SetText("TXT\\EN");
  cfg.Usr().SetNumber(4, 0);
  cfg.Usr().SetNumber(5, 1);
  Kel_BLC_STR line;
  ASSERT_TRUE(cfg.GetReportText("R.TSY", 1, &line));
  EXPECT_EQ(Bytes(line), "W/TXT/EN/R.TSY");
  Kel_BLC_STR name("R.TSY");
  ASSERT_TRUE(cfg.GetTextByName(&name, 1, &line));
  EXPECT_EQ(Bytes(line), "W/TXT/DE/R.TSY");
  Kel_FILE file;
  file.SetPath("R.TSY");
  ASSERT_TRUE(cfg.GetReportTextOf(&file, 1, &line));
  EXPECT_EQ(Bytes(line), "W/TXT/EN/R.TSY");
  // The file object already carries a folder from the request before, and it must still be found
  // when located again.
  ASSERT_TRUE(cfg.LocateReportFile(&file));

  Kel_BLC_STR target(200);
  target.SetText("Text: ");
  // Moves the position behind the existing text, so that the catalog text follows it.
  target.SetPosEnd();
  ASSERT_TRUE(cfg.AppendCatalogText("R.TSY", 1, &target));
  EXPECT_EQ(Bytes(target), "Text: W/TXT/DE/R.TSY");
  EXPECT_FALSE(cfg.AppendCatalogText("R.TSY", 1, nullptr));
  // The file has one line, so text 9 does not exist.
  EXPECT_FALSE(cfg.AppendCatalogText("R.TSY", 9, &target));
}

TEST(CfgText, TextFolderOfTheInterfaceLanguage) {
  // Language 3 is valid although its folder is empty, so success does not promise a usable folder.
  // 4 and -1 lie outside the four entries and are refused.
  struct Case {
    std::int32_t language;
    bool ok;
    const char* folder;
  } cases[] = {
      {0, true, "TXT\\DE"}, {1, true, "TXT\\EN"}, {3, true, ""}, {4, false, ""}, {-1, false, ""}};
  for (const Case& c : cases) {
    Kel_CFG cfg;
    cfg.Sys().Entry(3, 1)->SetText("TXT\\EN");
    cfg.Usr().SetNumber(4, c.language);
    // The string is made before the language is judged, so the caller has to delete it after a
    // refusal too.
    Kel_BLC* dst = nullptr;
    EXPECT_EQ(cfg.GetTextFolder(&dst), c.ok) << c.language;
    ASSERT_NE(dst, nullptr) << "a string is made even for no folder";
    EXPECT_EQ(Bytes(*dst), c.folder) << c.language;
    delete dst;
    Kel_FILE file;
    // The file form behaves differently on refusal: it leaves the folder as it was, which this
    // start text makes visible.
    file.SetFolderText("before");
    EXPECT_EQ(cfg.GetTextFolder(&file), c.ok);
    EXPECT_EQ(Bytes(file.Folder()), c.ok ? c.folder : "before");
  }
}

TEST(CfgHeader, Placeholders) {
  Kel_BLC_STR heading("Heading#x");
  Kel_KOPF header;
  // The line contains a placeholder itself. It comes out as "Unit #s" in the results, which shows
  // that inserted text is not searched again.
  header.SetLineText("Unit #s", 2);
  // A '#' followed by an unknown letter, or by nothing, stays as it is. In "##s" the first '#'
  // stays and the second one starts the placeholder. Without registered texts a known placeholder
  // becomes empty, so "#s and #S" leaves " and ".
  struct Case {
    const char* line;
    bool withHead;
    const char* expected;
  } cases[] = {
      {"#p x #S", true, "#p x Unit #s"},
      {"ends #", true, "ends #"},
      {"#s", true, "Heading#x"},
      {"#S#s", true, "Unit #sHeading#x"},
      {"##s", true, "#Heading#x"},
      {"#s and #S", false, " and "},
      {"", true, ""},
      {"no placeholder", true, "no placeholder"},
  };
  for (const Case& c : cases) {
    Kel_CFG cfg;
    if (c.withHead) {
      // The settings take the addresses of both texts, so the two objects must live at least as
      // long as the header lines are made from them.
      cfg.SetHeadTexts({&heading, &header});
    }
    cfg.Usr().HeaderLineText(3)->SetText(c.line);
    Kel_BLC_STR out;
    ASSERT_TRUE(cfg.HeaderLine(3, &out)) << c.line;
    EXPECT_EQ(Bytes(out), c.expected) << c.line;
  }
  // The texts are read when the line is made, not when they were registered.
  Kel_CFG cfg;
  cfg.SetHeadTexts({&heading, &header});
  cfg.Usr().HeaderLineText(0)->SetText("[#s]");
  heading.SetText("Changed");
  Kel_BLC_STR out;
  ASSERT_TRUE(cfg.HeaderLine(0, &out));
  EXPECT_EQ(Bytes(out), "[Changed]");
  // Header lines run from 0 to 7, so 8 and -1 are refused, as is a null target.
  EXPECT_FALSE(cfg.HeaderLine(8, &out));
  EXPECT_FALSE(cfg.HeaderLine(-1, &out));
  EXPECT_FALSE(cfg.HeaderLine(0, nullptr));
}

TEST(CfgHeader, DateAndTime) {
  Kel_CFG cfg;
  cfg.Usr().HeaderLineText(1)->SetText("Datum #d Zeit #t");
  Kel_BLC_STR out;
  ASSERT_TRUE(cfg.HeaderLine(1, &out));
  EXPECT_TRUE(
      std::regex_match(Bytes(out), std::regex(R"(Datum \d\d\.\d\d\.\d{4} Zeit \d\d:\d\d:\d\d)")))
      << Bytes(out);
  // The clock is read again after the line was made, so the seconds may have moved on. The pattern
  // checks the form, and the year is the one part compared with the clock.
  SYSTEMTIME now;
  GetLocalTime(&now);
  char year[8];
  std::snprintf(year, sizeof year, "%04d", now.wYear);
  EXPECT_NE(Bytes(out).find(year), std::string::npos);
}

}  // namespace
