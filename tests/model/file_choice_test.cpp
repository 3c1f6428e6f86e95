// File choice over temporary folders and the demo installation, with the windows' codes
// scripted: what the listings hold and in which order, where the cursor starts, the new-name
// entry, descriptions, sizes beyond 32 bits, the accepting codes and a chosen file that
// vanished before the choice was taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Kel_Codes.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "model/Kel_FILE_DIR.h"
#include "model/block_text.h"
#include "model/install_cfg.h"
#include "model/list_ui_fake.h"

namespace {

// The names of the list, in order.
std::string Names(Kel_ELO_DIR& list) {
  std::string s;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    auto* e = dynamic_cast<Kel_ELE_DIR*>(list.Peek(i));
    s += (i > 0 ? " " : "") + (e != nullptr ? Str(e->Name()) : std::string("?"));
  }
  return s;
}

Kel_ELE_DIR* EntryAt(Kel_ELO_DIR& list, std::int32_t i) {
  return dynamic_cast<Kel_ELE_DIR*>(list.Peek(i));
}

class FileChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    m_file.SetFolderText(m_tmp.WinOf(m_tmp.Path()).c_str());
    m_file.SetExtension("DP1");
    // The choice window's key bar labels F2.
    m_ui.labelled = {KEY_F2, 52};
    m_ui.panesMove = true;
  }
  // Names with '/' between folder and file.
  void Touch(const std::string& name, const std::string& bytes = "x") {
    std::filesystem::create_directories((m_tmp / name).parent_path());
    TempFolder::WriteBytes(m_tmp / name, bytes);
  }

  TempFolder m_tmp;
  RecordingMessageSink m_sink{6};
  FakeListUI m_ui;
  Kel_FILE_DIR m_file;
};

TEST_F(FileChoice, ListingsHoldOnlyTheirKindSortedDescending) {
  for (const char* name : {"A01.DP1", "A03.DP1", "a02.dp1", "B.TXT", "Z.DP1/TESTPROG.DP1",
                           ".HIDDEN/TESTPROG.DP1", "DIR2/X.TXT"}) {
    Touch(name);
  }
  Kel_ELO_DIR files;
  ASSERT_TRUE(files.AddMatchingFiles(m_file));
  files.SortByName(Kel_ELO_DIR::kDescending);
  // A folder named like a match is no file.
  EXPECT_EQ(Names(files), "A03 A02 A01");
  files.SortByName(Kel_ELO_DIR::kAscending);
  EXPECT_EQ(Names(files), "A01 A02 A03");

  Kel_ELO_DIR folders;
  ASSERT_TRUE(folders.AddFolders(m_file));
  folders.SortByName(Kel_ELO_DIR::kDescending);
  EXPECT_EQ(Names(folders), "Z DIR2");

  // With a wildcard extension the whole name is the entry's name.
  m_file.SetExtension("*");
  Kel_ELO_DIR all;
  ASSERT_TRUE(all.AddMatchingFiles(m_file));
  all.SortByName(Kel_ELO_DIR::kDescending);
  EXPECT_EQ(Names(all), "B.TXT A03.DP1 A02.DP1 A01.DP1");
}

TEST_F(FileChoice, WhereTheCursorStartsAndTheNewNameEntry) {
  for (const char* name : {"A01.DP1", "A02.DP1", "A03.DP1"}) {
    Touch(name);
  }
  struct Case {
    const char* current;
    bool allowNew;
    const char* names;
    std::int32_t selected;
    const char* chosen;  // after F2
  } cases[] = {
      {"a02", false, "A03 A02 A01", 1, "A02"},       {"A025", false, "A03 A02 A01", 1, "A02"},
      {"A025", true, "A025 A03 A02 A01", 0, "A025"}, {"A02", true, "A03 A02 A01", 1, "A02"},
      {"B", false, "A03 A02 A01", 0, "A03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + (c.allowNew ? " new" : ""));
    Kel_ELO_DIR list;
    list.AddMatchingFiles(m_file);
    list.SortByName(Kel_ELO_DIR::kDescending);
    list.Chosen().SetText(c.current);
    m_ui.log.clear();
    m_ui.Script({KEY_F2});
    ASSERT_TRUE(list.Choose(c.allowNew));
    EXPECT_EQ(Names(list), c.names);
    EXPECT_EQ(list.SelectedIndex(), c.selected);
    EXPECT_EQ(Str(list.Chosen()), c.chosen);
    if (c.allowNew && c.selected == 0) {
      EXPECT_EQ(Str(EntryAt(list, 0)->Description()), " -- neu -- ");
    }
    EXPECT_EQ(m_ui.paneKeyMask, c.allowNew ? 0 : 8);
    EXPECT_EQ(m_ui.log,
              (std::vector<std::string>{"pane dir", "frame PZ.TSY 17/8", "end frame page"}));
  }
}

// A name offered at the head of a sorted listing (the next numbered one) is the window's new
// entry: the cursor looks for the current name among the files below it and falls back on it.
TEST_F(FileChoice, AnOfferedNameIsTheOnlyNewEntry) {
  for (const char* name : {"A01.DP1", "A02.DP1", "A03.DP1"}) {
    Touch(name);
  }
  struct Case {
    const char* offered;
    const char* current;
    std::int32_t selected;
    const char* chosen;  // after F2
  } cases[] = {
      {"A04", "A02", 2, "A02"}, {"A04", "A025", 0, "A04"}, {"A04", "A", 0, "A04"},
      {"A00", "A02", 2, "A02"}, {"A00", "A01", 3, "A01"},  {"A00", "B", 0, "A00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.offered) + " " + c.current);
    Kel_ELO_DIR list;
    list.AddMatchingFiles(m_file);
    list.SortByName(Kel_ELO_DIR::kDescending);
    WIN32_FIND_DATAA found{};
    std::snprintf(found.cFileName, sizeof found.cFileName, "%s.DP1", c.offered);
    Kel_ELE_DIR* offered = list.OfferEntry(found, m_file);
    ASSERT_EQ(offered, EntryAt(list, 0));
    list.Chosen().SetText(c.current);
    m_ui.Script({KEY_F2});
    ASSERT_TRUE(list.Choose(true));
    EXPECT_EQ(Names(list), std::string(c.offered) + " A03 A02 A01") << "no second new entry";
    EXPECT_EQ(list.SelectedIndex(), c.selected);
    EXPECT_EQ(Str(list.Chosen()), c.chosen);
  }
}

TEST_F(FileChoice, CodesThatAcceptAndThatLeave) {
  Touch("A01.DP1");
  Touch("A02.DP1");
  struct Case {
    std::vector<std::int16_t> codes;
    bool allowNew;
    bool accepted;
  } cases[] = {
      {{KEY_F2}, false, true},           {{52}, false, true},
      {{KEY_DOUBLE_CLICK}, false, true}, {{KEY_EXIT}, false, false},
      {{KEY_F3, KEY_F2}, false, true},  // F3 keeps the window open
      {{KEY_F5}, false, false},         // a labelled key other than F2 leaves
  };
  m_ui.labelled.insert(KEY_F5);
  for (const Case& c : cases) {
    Kel_ELO_DIR list;
    list.AddMatchingFiles(m_file);
    list.Chosen().SetText("A01");
    m_ui.Script(c.codes);
    EXPECT_EQ(list.Choose(c.allowNew), c.accepted) << c.codes.front();
  }
  // F3 with new names goes back to the new name's entry.
  Kel_ELO_DIR list;
  list.AddMatchingFiles(m_file);
  list.SortByName(Kel_ELO_DIR::kDescending);
  list.Chosen().SetText("NEW");
  m_ui.Script({40, 40, KEY_F3, KEY_F2});
  ASSERT_TRUE(list.Choose(true));
  EXPECT_EQ(list.SelectedIndex(), 0);
  EXPECT_EQ(Str(list.Chosen()), "NEW");
}

TEST_F(FileChoice, NothingFoundGivesTheNewEntryOrAMessage) {
  Kel_ELO_DIR list;
  EXPECT_FALSE(list.AddMatchingFiles(m_file));
  list.Chosen().SetText("FIRST");
  m_ui.Script({KEY_F2});
  ASSERT_TRUE(list.Choose(true));
  // The new entry, then the blank entry the pane gives an empty list.
  EXPECT_EQ(Names(list), "FIRST ");

  m_sink.Reset(6);
  EXPECT_FALSE(m_file.ChooseExistingFile(nullptr));
  EXPECT_EQ(m_sink.Records(), std::vector<int>{20});
  // Sub-folders: the search finds "." and "..", so the window opens without entries.
  m_sink.Reset(6);
  m_ui.log.clear();
  EXPECT_FALSE(m_file.ChooseFolder(nullptr, false));
  EXPECT_TRUE(m_sink.Records().empty());
  EXPECT_EQ(m_ui.log.front(), "pane dir");
  m_sink.Reset(6);
  m_file.SetNameText("NEWONE");
  m_ui.Script({KEY_F2});
  Kel_BLC_STR name;
  EXPECT_TRUE(m_file.ChooseOrNewFile(&name));
  EXPECT_EQ(Str(name), "NEWONE");
  EXPECT_TRUE(m_sink.Records().empty());
}

TEST_F(FileChoice, DescriptionsSizesAndTimes) {
  Touch("P1/TESTPROG.DP1", "Power module\r\nTwo nests\r\nmore\r\n");
  Touch("P2/OTHER.TXT", "x");
  Touch("A.DP1", "First line\nSecond\n");
  Touch("B.DP1", "");
  Kel_FILE_DIR programs;
  programs.SetFolderText(m_tmp.WinOf(m_tmp.Path()).c_str());
  programs.SetKind(Kel_FILE_DIR::kProgramFolders);
  Kel_ELO_DIR folders;
  ASSERT_TRUE(folders.AddFolders(programs));
  folders.SortByName(Kel_ELO_DIR::kDescending);
  ASSERT_EQ(Names(folders), "P2 P1");
  EXPECT_EQ(Str(EntryAt(folders, 1)->Description()), "Power module|Two nests");
  EXPECT_EQ(Str(EntryAt(folders, 0)->Description()), "P2") << "no program file: the name";

  // A file larger than 32 bits can count, made sparse.
  const std::uint64_t big = (std::uint64_t{5} << 30) + 7;
  std::filesystem::resize_file(m_tmp / "B.DP1", big);
  Kel_ELO_DIR files;
  ASSERT_TRUE(files.AddMatchingFiles(m_file));
  files.SortByName(Kel_ELO_DIR::kDescending);
  ASSERT_EQ(Names(files), "B A");
  EXPECT_EQ(Str(EntryAt(files, 1)->Description()), "First line|Second");
  EXPECT_EQ(EntryAt(files, 0)->Size(), big);
  EXPECT_EQ(EntryAt(files, 1)->Size(), 18u);
  EXPECT_GE(EntryAt(files, 1)->Time().wYear, 2020);

  // The form shows the whole size.
  Kel_BOX0 field;
  ASSERT_TRUE(EntryAt(files, 0)->BindBox(&field, Kel_ELE_DIR::kFieldSize));
  EXPECT_EQ(Str(*static_cast<Kel_BLC*>(field.Bound())), std::to_string(big));
  EXPECT_FALSE(EntryAt(files, 0)->BindBox(&field, 9));
}

// Deletes a file while the window waits, then accepts.
class VanishingUI : public FakeListUI {
 public:
  std::int16_t WaitForCode() override {
    if (!doomed.empty()) {
      std::filesystem::remove(doomed);
    }
    return FakeListUI::WaitForCode();
  }
  std::filesystem::path doomed;
};

TEST_F(FileChoice, AChosenFileThatVanishedIsNoChoice) {
  Touch("A01.DP1");
  Touch("A02.DP1");
  VanishingUI ui;
  ui.labelled = {KEY_F2};
  ui.panesMove = true;
  m_file.SetNameText("A01");
  // Listed A02, A01: up from A01.
  ui.Script({38, KEY_F2});
  Kel_BLC_STR name("before");
  ASSERT_TRUE(m_file.ChooseExistingFile(&name));
  EXPECT_EQ(Str(name), "A02");
  EXPECT_EQ(Str(m_file.Name()), "A02");

  ui.doomed = m_tmp / "A01.DP1";
  ui.Script({40, KEY_F2});
  EXPECT_FALSE(m_file.ChooseExistingFile(&name));
  EXPECT_EQ(Str(name), "A02") << "the caller's name stays";
  EXPECT_EQ(Str(m_file.Name()), "A02") << "the file object keeps its name";
}

TEST_F(FileChoice, SiblingFolderAndTheSubWindow) {
  Touch("ONE/X.DP1");
  Touch("TWO/Y.DP1");
  Kel_FILE_DIR file;
  file.SetFolderText((m_tmp.WinOf(m_tmp.Path()) + "\\ONE").c_str());
  const std::string before = Str(file.Folder());
  m_ui.Script({KEY_EXIT});
  EXPECT_FALSE(file.ChooseSiblingFolder(nullptr));
  EXPECT_EQ(Str(file.Folder()), before);
  // ONE is the starting entry; the one above it is TWO.
  m_ui.Script({38, KEY_F2});
  Kel_BLC_STR name;
  ASSERT_TRUE(file.ChooseSiblingFolder(&name));
  EXPECT_EQ(Str(name), "TWO");
  EXPECT_EQ(Str(file.Folder()), m_tmp.WinOf(m_tmp.Path()) + "\\TWO");

  Kel_FILE_DIR form;
  form.SetFolderText(Str(file.Folder()).c_str());
  form.SetExtension("DP1");
  m_ui.log.clear();
  m_ui.Script({KEY_F2});
  Kel_BLC_STR chosen("y");
  int token = 0;
  ASSERT_TRUE(form.ChooseFileInForm(reinterpret_cast<Kel_WP_CL*>(&token), &chosen, false));
  EXPECT_EQ(Str(chosen), "Y");
  EXPECT_EQ(m_ui.log,
            (std::vector<std::string>{"pane dir", "popup DIR.TSY 100/101/0 at 2,5", "end sub"}));
}

TEST(FileChoiceInstallation, WalksTheDemoFolders) {
  ASSERT_TRUE(StartOnInstallation(1));
  FakeListUI ui;
  ui.labelled = {KEY_F2};
  ui.panesMove = true;
  Kel_FILE_DIR data;
  std::string root = SERANTO_INSTALL_DIR;
  std::replace(root.begin(), root.end(), '/', '\\');
  data.SetFolderText((root + "\\TestData").c_str());
  Kel_ELO_DIR folders;
  ASSERT_TRUE(folders.AddFolders(data));
  folders.SortByName(Kel_ELO_DIR::kDescending);
  EXPECT_EQ(Names(folders), "PROG PREP ORGA DATA");

  Kel_FILE_DIR programs;
  programs.SetFolderText((root + "\\TestData\\PROG").c_str());
  programs.SetExtension("DP1");
  programs.SetNameText("demo");
  ui.Script({KEY_F2});
  Kel_BLC_STR name;
  ASSERT_TRUE(programs.ChooseExistingFile(&name));
  EXPECT_EQ(Str(name), "DEMO");
  EXPECT_TRUE(programs.Exists());
}

}  // namespace
