// The demo result set of the installation: a series of the demo program recorded on the demo
// station's hardware data is exactly what the result writers make of it, and loads back with
// its counts. SERANTO_WRITE_DEMO_RESULTS=1 writes the set into the installation instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/results/run_log_stamps.h"
#include "tests/results/test_data_station.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(SERANTO_INSTALL_DIR) / "TestData" / "DATA";
// The series' creation and last-piece times and the writing time in its header.
constexpr DWORD kCreated = (0x5B93u << 16) | 0x7000u;
constexpr DWORD kLastPiece = (0x5B93u << 16) | 0x7A10u;
constexpr const char* kWritten = "19.12.2025 @ 14:00:00";

class DemoResultSet : public TestStation {
 protected:
  void Record() {
    LoadDemo();
    CreateSeries("DEMO");
    const bool pieces[] = {true, true, false, true, true, false, true, true};
    for (bool good : pieces) {
      Piece(good);
    }
    dat->log.Close();
    dat->names.SetStamps(kCreated, kLastPiece);
    dat->resultHeader.SetLineText(kWritten, 3);
    Kel_FILE file;
    file.Init(FILE_MODE_OVERWRITE, 0);
    ASSERT_TRUE(file.SetPath(Path("DATA\\DEMO.DUS").c_str()));
    ASSERT_TRUE(dat->WriteResultBlock(&file));
  }
};

}  // namespace

TEST_F(DemoResultSet, IsWhatTheWritersMake) {
  Record();
  const char* write = std::getenv("SERANTO_WRITE_DEMO_RESULTS");
  if (write != nullptr && std::string(write) == "1") {
    for (const char* name : {"DEMO.DUS", "DEMO.DUR", "CALMV.DH1"}) {
      fs::copy_file(dir / "DATA" / name, kData / name, fs::copy_options::overwrite_existing);
    }
    GTEST_SKIP() << "demo result set written";
  }
  EXPECT_EQ(ResultBytes("DEMO"), TempFolder::ReadBytes(kData / "DEMO.DUS"));
  const std::string shipped = TempFolder::ReadBytes(kData / "DEMO.DUR");
  EXPECT_EQ(RunLogWithStampsOf(TempFolder::ReadBytes(dir / "DATA" / "DEMO.DUR"), shipped), shipped);
  EXPECT_EQ(TempFolder::ReadBytes(dir / "DATA" / "CALMV.DH1"),
            TempFolder::ReadBytes(kData / "CALMV.DH1"));
}

TEST_F(DemoResultSet, LoadsWithItsCountsAndRebuildsThem) {
  // A copy: the run log opens for writing.
  for (const char* name : {"DEMO.DUS", "DEMO.DUR", "CALMV.DH1"}) {
    fs::copy_file(kData / name, dir / "DATA" / name);
  }
  Kel_FILE file;
  ASSERT_TRUE(file.SetPath(Path("DATA\\DEMO.DUS").c_str()));
  ASSERT_TRUE(dat->LoadResults(&file));
  EXPECT_EQ(dat->pieces.total, 8);
  EXPECT_EQ(dat->pieces.good, 6);
  EXPECT_EQ(dat->pieces.failed, 2);
  EXPECT_EQ(Kel_BLC_String(dat->names.ProgramName()), "DEMO");
  ASSERT_TRUE(dat->log.Open(false));
  dat->RebuildStatistics();
  EXPECT_EQ(dat->pieces.total, 8);
  EXPECT_EQ(dat->pieces.good, 6);
  dat->log.Close();
}
