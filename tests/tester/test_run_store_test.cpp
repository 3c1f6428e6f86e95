// A piece of the demo program on the demo station, from the tester's start signal to its
// result in the series: the test run stepped as its worker steps it, on the test data itself.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "link_fixture.h"
#include "results/Kel_TST_DAT.h"
#include "results/test_data_station.h"
#include "test_run_fixture.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_TST_Z81.h"

namespace {

class TestRunStore : public TestStation {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartOnInstallation(1));
    TestStation::SetUp();
    std::ifstream in(std::string(SERANTO_INSTALL_DIR) + "/TESTER/DEMO.SIM", std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    ASSERT_TRUE(tester_.Start(script + "start-after 1\n", Transport::kInProcess));
    com_.SetSettings(TestSettings());
    data_ = std::make_unique<Kel_TST_DAT>(dat.get(), nullptr);
    run_.SetData(data_.get());
    run_.SetUi(&ui_);
    ASSERT_TRUE(run_.Reload());
    run_.TestMode().SetValues(Kel_TMOD_VALUES{});
  }

  // Worker passes with the operator between them until the test data holds `pieces`.
  bool RunPieces(std::int32_t pieces) {
    for (int i = 0; i < 6000; ++i) {
      if (dat->pieces.total >= pieces && run_.Phase() >= 8) {
        return true;
      }
      WorkerPass(run_);
      op_.Tick(run_);
    }
    return false;
  }

  SimulatedTester tester_;
  Kel_COM_Z81 com_;
  Kel_HW_Z81 hw_{&com_};
  RecordingRunUi ui_;
  std::unique_ptr<Kel_TST_DAT> data_;
  Kel_TST_Z81 run_{&hw_};
  Operator op_;
};

TEST_F(TestRunStore, TwoPiecesReachTheSeriesAndItsRunLog) {
  LoadDemo();
  CreateSeries("RUN1");
  // The demo program begins with a timed wait; the test does not wait for it.
  dat->prg.program.steps.RowAt(0)->SetGroup(0);
  run_.ResetFlags();
  ASSERT_TRUE(RunPieces(2));
  EXPECT_FALSE(run_.ErrorActive());
  EXPECT_EQ(dat->pieces.good, 2);
  EXPECT_TRUE(dat->ResultsPending());
  EXPECT_TRUE(run_.TakeResultWrite());
  // What the interface thread then writes holds both pieces, and so does the run log.
  ASSERT_TRUE(dat->SaveResults(FILE_MODE_OVERWRITE));
  auto other = Station();
  ASSERT_TRUE(Read(*other, "DATA\\RUN1.DUS", true));
  EXPECT_EQ(other->pieces.total, 2);
  EXPECT_EQ(other->pieces.good, 2);
  EXPECT_TRUE(dat->log.SeekTest(2));
  EXPECT_FALSE(dat->log.SeekTest(3));
  // The counter text shows the part number the counters reached.
  EXPECT_FALSE(ui_.Cell(Kel_TST::kCellCounter).empty());
}

}  // namespace
