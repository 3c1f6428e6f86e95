// The demo program of the installation: each file form is exactly what the program's writers
// make of the demo tables, loads without a line left over, saves back to the same bytes and
// converts into the other form.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Kel_FILE.h"
#include "testprog/Kel_DPP.h"
#include "tests/base/recording_message_sink.h"
#include "tests/base/temp_folder.h"
#include "tests/testprog/demo_set.h"

namespace fs = std::filesystem;

namespace {

const fs::path kProg = fs::path(SERANTO_INSTALL_DIR) / "TestData" / "PROG";

struct Form {
  const char* name;
  bool (Kel_DPP::*save)(Kel_FILE*);
  bool (Kel_DPP::*load)(Kel_FILE*);
  // The text form holds no row's flags, sort key, accumulated state or further word: the
  // record form made from it differs in those.
  bool holdsEveryField;
};

const Form kForms[] = {
    {"DEMO.DP1", &Kel_DPP::SaveRecordFile, &Kel_DPP::LoadRecordFile, true},
    {"DEMO.DPP", &Kel_DPP::SaveTextFile, &Kel_DPP::LoadTextFile, false},
};

class DemoProgramFiles : public ::testing::Test {
 protected:
  // Saved as the program saves it: statistics and run state reset.
  std::string Saved(Kel_DPP& set, const Form& form) {
    Kel_FILE file;
    file.Init(FILE_MODE_OVERWRITE, 0);
    EXPECT_TRUE(file.SetPath(dir.Win(form.name).c_str()));
    set.ResetStatistics();
    EXPECT_TRUE((set.*form.save)(&file)) << form.name;
    return TempFolder::ReadBytes(dir / form.name);
  }

  bool Load(Kel_DPP& set, const Form& form) {
    Kel_FILE file;
    EXPECT_TRUE(file.SetPath(TempFolder::WinOf(kProg / form.name).c_str()));
    set.procedures.hardware = &demo.dhw;
    return (set.*form.load)(&file);
  }

  RecordingMessageSink sink;
  TempFolder dir;
  DemoProgram demo;
};

}  // namespace

TEST_F(DemoProgramFiles, EachFormIsWhatTheWritersMake) {
  for (const Form& form : kForms) {
    Kel_DPP set;
    FillDemoSet(set, demo);
    EXPECT_EQ(Saved(set, form), TempFolder::ReadBytes(kProg / form.name)) << form.name;
  }
}

TEST_F(DemoProgramFiles, EachFormLoadsSavesBackAndConverts) {
  for (const Form& from : kForms) {
    for (const Form& to : kForms) {
      Kel_DPP set;
      ASSERT_TRUE(Load(set, from)) << from.name;
      EXPECT_EQ(set.IgnoredLines(), 0) << from.name;
      const std::string saved = Saved(set, to);
      if (from.holdsEveryField || !to.holdsEveryField) {
        EXPECT_EQ(saved, TempFolder::ReadBytes(kProg / to.name))
            << from.name << " saved as " << to.name;
      } else {
        // What the lesser form holds comes back whole through the fuller one.
        Kel_FILE file;
        ASSERT_TRUE(file.SetPath(dir.Win(to.name).c_str()));
        Kel_DPP again;
        ASSERT_TRUE((again.*to.load)(&file)) << to.name;
        EXPECT_EQ(Saved(again, from), TempFolder::ReadBytes(kProg / from.name))
            << from.name << " through " << to.name;
      }
    }
  }
  EXPECT_TRUE(sink.messages.empty()) << "no load passed a line over";
}
