// The topics table: read one row per line, saved with only the rows in use, found along the
// text folders of the installation, and saved into the first text folder when it was found
// nowhere.
#include "testprog/Kel_PZO_THM.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Kel_CFG.h"
#include "base/temp_folder.h"
#include "model/install_cfg.h"
#include "tests/testprog/rows.h"

namespace {

// Stands in for the user's editing: one topic is added.
class EditedTopics : public Kel_PZO_THM {
 public:
  // Replaces the interactive list: it opens nothing, adds one row and returns 10 as the code that
  // ended the editing. The counter lets the test see that Reload really came through here.
  std::int16_t EditInFrameWith(std::int16_t, std::int16_t, std::int16_t) override {
    auto* row = dynamic_cast<Kel_PZE*>(AppendNew());
    if (row != nullptr) {
      row->SetNameText("SERVICE");
      row->SetTextText("added");
    }
    ++edits;
    return 10;
  }
  int edits = 0;
};

TEST(Topics, ReadOneRowPerLineInFileOrderAndSaveOnlyRowsInUse) {
  TempFolder dir;
  TempFolder::WriteBytes(dir / "THEMEN.TME",
                         "1 7 1 1 0 0 AUTO;Automatic\r\n1 0 1 2 0 0 PRUEF;Test\r\n"
                         "2 9 only a text\r\n1 3 0 0 0 0 ;\r\n");
  Kel_PZO_THM topics;
  topics.File().SetPath(dir.Win("THEMEN.TME").c_str());
  ASSERT_TRUE(topics.ReadFile());
  // The positions 7, 0, 9 and 3 in the lines are ignored; each line is appended as the next row.
  ASSERT_EQ(topics.Count(), 4);
  EXPECT_EQ(NameOf(*topics.RowAt(0)), "AUTO");
  EXPECT_EQ(NameOf(*topics.RowAt(1)), "PRUEF");
  EXPECT_EQ(TextOf(*topics.RowAt(2)), "only a text") << "a line of another kind makes a row too";
  EXPECT_FALSE(topics.RowAt(3)->IsInUse(false));
  // The table must create its own row type, not the general one.
  EXPECT_NE(dynamic_cast<Kel_PZE_THM*>(topics.RowAt(0)), nullptr);

  topics.File().SetPath(dir.Win("OUT.TME").c_str());
  ASSERT_TRUE(topics.SaveFile(FILE_MODE_OVERWRITE));
  // Saving numbers the rows afresh from 0 and writes every one as kind 1, including the row that
  // was read as kind 2. The fourth row is empty and gets no line.
  EXPECT_EQ(TempFolder::ReadBytes(dir / "OUT.TME"),
            "1 0 1 1 0 0 AUTO;Automatic\r\n1 1 1 2 0 0 PRUEF;Test\r\n1 2 0 0 0 0 ;only a text\r\n");
  EXPECT_FALSE(topics.SaveFile(FILE_MODE_NEVER)) << "an existing file is kept in mode 3";

  Kel_PZO_THM missing;
  missing.File().SetPath(dir.Win("NONE.TME").c_str());
  EXPECT_FALSE(missing.ReadFile());
}

TEST(Topics, LoadFindsTheTopicsOfTheInstallation) {
  for (const int language : {0, 1}) {
    // Must come before the table is used, since Load searches the folders of the configuration set
    // up here.
    ASSERT_TRUE(StartOnInstallation(language));
    Kel_PZO_THM topics;
    ASSERT_TRUE(topics.Load()) << language;
    ASSERT_GE(topics.Count(), 1) << language;
    EXPECT_EQ(NameOf(*topics.RowAt(0)), "AUTO") << language;
    EXPECT_EQ(topics.DroppedLines(), 0) << language;
    Kel_FILE mask;
    // The qualified call bypasses any override and so asks for the base table's mask file.
    EXPECT_TRUE(topics.Kel_PZO::MaskFile(&mask)) << "the base mask file is installed";
  }
}

TEST(Topics, AReloadThatFoundNothingSavesIntoTheFirstTextFolder) {
  ASSERT_TRUE(StartOnInstallation(1));
  TempFolder work;
  std::filesystem::create_directories(work / "TXT" / "DE");
  // Kept as a copy, because the global configuration outlives this test and gets its folder back
  // at the end.
  const std::string installed = g_Cfg.Sys().WorkingFolder().Text();
  // The new working folder has an empty TXT/DE, so Load finds no topics, but there is a place to
  // save them.
  g_Cfg.Sys().WorkingFolder().SetText(TempFolder::WinOf(work.Path()).c_str());

  EditedTopics topics;
  EXPECT_FALSE(topics.Load());
  // Edits the still empty list and then saves it, so the file holds just the row added by the
  // edit.
  topics.Reload();
  EXPECT_EQ(topics.edits, 1) << "the list is edited, empty";
  EXPECT_EQ(TempFolder::ReadBytes(work / "TXT" / "DE" / "THEMEN.TME"),
            "1 0 0 0 0 0 SERVICE;added\r\n");

  // Found there the next time.
  EditedTopics again;
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.Count(), 1);
  g_Cfg.Sys().WorkingFolder().SetText(installed.c_str());
}

}  // namespace
