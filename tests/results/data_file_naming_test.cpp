// Data-file naming: which program file is found, the result file of the data name, and new
// result names numbered past the files that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Kel_BLC_View.h"
#include "base/Kel_CFG.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "results/Kel_DAF.h"
#include "tester/Kel_TMOD.h"

namespace {

// Test-data folders 0 and 1 in a fresh folder, the counter file beside them; the
// configuration's entries are put back afterwards.
class Naming : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder / "PROG");
    std::filesystem::create_directories(folder / "DATA");
    for (int i = 0; i < 2; ++i) {
      Kel_BLC_STR* entry = g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_DATA, i);
      ASSERT_NE(entry, nullptr);
      // The entry lives in the global configuration, so its text is copied before SetText
      // overwrites it; TearDown puts back these copies.
      saved[i] = Kel_BLC_String(*entry);
      entry->SetText(folder.Win(i == 0 ? "PROG" : "DATA").c_str());
    }
    naming.Counter().File().SetPath(folder.Win("DATEI.DNO").c_str());
    // The leading 1 is the next number to try. The numbering tests compare this file byte for
    // byte, so a change to this text has to reach their expected strings too.
    TempFolder::WriteBytes(folder / "DATEI.DNO", "1 0  8 TEST####\r\n\r\n\r\n");
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) {
      g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_DATA, i)->SetText(saved[i].c_str());
    }
  }
  static std::string Path(const Kel_FILE& file) {
    Kel_BLC_STR path;
    file.GetFullPath(&path);
    return Kel_BLC_String(path);
  }
  void Touch(const std::string& name) { TempFolder::WriteBytes(folder / name, "x"); }

  TempFolder folder;
  RecordingMessageSink sink;
  Kel_DAF naming;
  std::string saved[2];
};

TEST_F(Naming, StartsWithTheStartNamesAndReadsTheCounter) {
  naming.Init();
  EXPECT_EQ(Kel_BLC_String(naming.ProgramName()), "TEMP");
  EXPECT_EQ(Kel_BLC_String(naming.DataName()), "TEST");
  EXPECT_EQ(naming.FileKind(), DAF_KIND_NONE);
  EXPECT_TRUE(naming.Counter().Loaded());
  EXPECT_NE(naming.FirstStamp(), 0u);
}

TEST_F(Naming, LocateProgramByTheFilesThatExist) {
  struct Case {
    const char* what;
    bool dp1;
    bool dpp;
    bool found;
    std::int16_t kind;
    const char* extension;
  };
  const Case cases[] = {
      {"record-line file", true, false, true, DAF_KIND_RECORD_LINES, "DP1"},
      {"both: the record-line file wins", true, true, true, DAF_KIND_RECORD_LINES, "DP1"},
      {"only the text-line file", false, true, true, DAF_KIND_TEXT_LINES, "DPP"},
      {"neither: the target holds the DP1 path", false, false, false, DAF_KIND_NONE, "DP1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder, so both files go before each case; a DP1 left from an earlier
    // one would win over the DPP file. Removing a file that is not there is no error.
    std::filesystem::remove(folder / "PROG" / "VALVE.DP1");
    std::filesystem::remove(folder / "PROG" / "VALVE.DPP");
    if (c.dp1) {
      Touch("PROG/VALVE.DP1");
    }
    if (c.dpp) {
      Touch("PROG/VALVE.DPP");
    }
    // A new object for each case, so a kind found for the case before cannot pass for this one's.
    // The lower-case name has to come out as VALVE in the path.
    Kel_DAF fresh;
    Kel_BLC_STR name("valve");
    fresh.SetProgramName(&name);
    Kel_FILE target;
    EXPECT_EQ(fresh.LocateProgram(&target, true), c.found);
    EXPECT_EQ(fresh.FileKind(), c.kind);
    EXPECT_EQ(Path(target), folder.Win("PROG\\VALVE.") + c.extension);
  }
}

TEST_F(Naming, LocateWithoutTestNamesTheFileOnly) {
  Kel_FILE target;
  // With false the disk is not asked: PROG is empty here, and the call still returns true and
  // fills in the path. TEMP is in place without Init having run.
  EXPECT_TRUE(naming.LocateProgram(&target, false));
  EXPECT_EQ(Path(target), folder.Win("PROG\\TEMP.DP1"));
}

TEST_F(Naming, AShortProgramNameGivesTheDefaultFile) {
  Kel_BLC_STR name("x");
  naming.SetProgramName(&name);
  Kel_FILE file;
  naming.DefaultProgramFile(&file);
  EXPECT_EQ(Kel_BLC_String(file.Name()), "TestProg");
  EXPECT_EQ(Kel_BLC_String(file.Extension()), "DP1");
}

TEST_F(Naming, SetProgramNameUpperCasesBoth) {
  Kel_BLC_STR name("pump12");
  naming.SetProgramName(&name);
  EXPECT_EQ(Kel_BLC_String(name), "PUMP12");
  EXPECT_EQ(Kel_BLC_String(naming.ProgramName()), "PUMP12");
}

TEST_F(Naming, PrepareProgramFolderEmptiesTheDataNameWithoutResults) {
  Kel_TMOD recording;
  // This call has to come first: the next one empties the data name, and nothing here would bring
  // TEST back.
  EXPECT_TRUE(naming.PrepareProgramFolder(false, recording));
  EXPECT_EQ(Kel_BLC_String(naming.DataName()), "TEST");
  Kel_TMOD notRecording;
  Kel_TMOD_VALUES values = notRecording.Values();
  // Bit 0x10 is the only difference from the default mode above, and it makes the call empty the
  // data name.
  values.outputFlags = 0x10;
  notRecording.SetValues(values);
  EXPECT_TRUE(naming.PrepareProgramFolder(false, notRecording));
  EXPECT_EQ(naming.DataName().Length(), 0);
  // A program folder that is not there.
  g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_DATA, 0)->SetText(folder.Win("NONE").c_str());
  EXPECT_FALSE(naming.PrepareProgramFolder(false, recording));
}

TEST_F(Naming, ResultFileOfTheDataName) {
  Kel_FILE target;
  // The path is filled in even when the answer is false, so the target also names a file still to
  // be written.
  EXPECT_FALSE(naming.GetResultFile(&target));
  EXPECT_EQ(Path(target), folder.Win("DATA\\TEST.DUS"));
  Touch("DATA/TEST.DUS");
  EXPECT_TRUE(naming.ResultFileExists());
  // A target's own extension stays.
  Kel_FILE log;
  Kel_DAF::SetLogExtension(&log);
  naming.GetResultFile(&log);
  EXPECT_EQ(Path(log), folder.Win("DATA\\TEST.DUR"));
}

TEST_F(Naming, NextDataNameSkipsExistingFilesAndSavesTheCounter) {
  naming.Init();
  // The counter stands at 1, so 0001 and 0002 are found taken, 0003 is free and becomes the name,
  // and the file is left at 4, the number after it.
  Touch("DATA/TEST0001.DUS");
  Touch("DATA/TEST0002.DUS");
  ASSERT_TRUE(naming.NextDataName());
  EXPECT_EQ(Kel_BLC_String(naming.DataName()), "TEST0003");
  EXPECT_EQ(TempFolder::ReadBytes(folder / "DATEI.DNO"), "4 0  8 TEST####\r\n\r\n\r\n");
}

TEST_F(Naming, FreeDataNameDoesNotSave) {
  naming.Init();
  // Lower case in the pattern; the file found whatever its case, the name upper-cased.
  naming.Counter().Pattern().SetText("run#####");
  // Five # signs give five digits: 1 becomes RUN00001, which exists, so 2 is given as RUN00002.
  // The file on disk keeps its 1 and its TEST pattern, as neither the search nor the changed
  // pattern is written.
  Touch("DATA/RUN00001.DUS");
  Kel_BLC_STR name;
  ASSERT_TRUE(naming.FreeDataName(&name));
  EXPECT_EQ(Kel_BLC_String(name), "RUN00002");
  EXPECT_EQ(TempFolder::ReadBytes(folder / "DATEI.DNO"), "1 0  8 TEST####\r\n\r\n\r\n");
}

}  // namespace
