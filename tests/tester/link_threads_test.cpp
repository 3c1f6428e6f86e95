// The link used from the test-run worker: no box and no painting off the interface thread,
// state readable meanwhile; and the simulation mode, which needs no tester.
#include "base/recording_message_sink.h"
#include "link_fixture.h"
#include "tester/Kel_FRM_SEAM.h"

#include <atomic>
#include <thread>

namespace {

// Takes the frame's place for as long as it lives and then puts the previous seam back, so nested
// seams must be destroyed in reverse order.
class CountingSeam : public Kel_FRM_SEAM {
 public:
  CountingSeam() { m_previous = Kel_SetFrameSeam(this); }
  ~CountingSeam() override { Kel_SetFrameSeam(m_previous); }
  void SetStatusNumber(std::int16_t cell, std::int32_t value, std::int16_t, char letter) override {
    ++calls;
    lastCell = cell;
    lastValue = value;
    lastLetter = letter;
  }
  // The count is atomic because a wrong call could come from the worker. The other fields are
  // plain and are read only after painting on the test's own thread.
  std::atomic<int> calls{0};
  std::int16_t lastCell = 0;
  std::int32_t lastValue = 0;
  char lastLetter = 0;

 private:
  Kel_FRM_SEAM* m_previous = nullptr;
};

// The same read is done twice, first on a worker and then on this thread. The first may only leave
// its progress to be fetched, the second paints as it goes. Channel 7 has length 15, and a block
// is one byte longer, hence 16.
TEST_P(LinkTest, ThreadWorkerReportsProgressAndTheInterfacePaintsIt) {
  CountingSeam seam;
  StartAndConnect("");
  Kel_BLC_STR block;
  std::thread worker([&] { EXPECT_TRUE(com_.ReadBlock(7, &block)); });
  worker.join();
  EXPECT_EQ(seam.calls.load(), 0) << "painted from the worker";
  std::int32_t value = 0;
  char letter = 0;
  com_.Progress(&value, &letter);
  EXPECT_EQ(value, 16);
  EXPECT_EQ(letter, 'r');
  ASSERT_TRUE(com_.ReadBlock(7, &block));
  EXPECT_EQ(seam.calls.load(), 3) << "16 R, 6 R, 16 r";
  EXPECT_EQ(seam.lastCell, 3);
  EXPECT_EQ(seam.lastValue, 16);
  EXPECT_EQ(seam.lastLetter, 'r');
}

// The worker runs five measurements while this thread keeps reading the link's state, which must
// neither block nor disturb the transfer.
TEST_P(LinkTest, ThreadWorkerPollsWhileTheInterfaceReadsState) {
  StartAndConnect("busy 3\n");
  com_.SetHandshakeMode(1);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i) {
      com_.StartMeasurement();
      // The loop ends on any status but ST_CONTINUE, an error included, so the link's state is
      // checked after the join.
      while (com_.PollMeasurement() == ST_CONTINUE) {
      }
    }
    done = true;
  });
  int reads = 0;
  while (!done) {
    // Adding the values up only gives the reads a use; the sum itself means nothing.
    reads += com_.ConnectState() + com_.TransferError() + com_.Register().status +
             com_.Header(0).length + static_cast<int>(com_.LinkSeconds());
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(com_.ConnectState(), COM_CONNECTED);
  EXPECT_EQ(com_.Register().status, 0);
  EXPECT_GE(reads, 0);
}

// In simulation the operator's answer stands in for the tester: with 6 the status is ST_DONE, with
// 7 ST_CONTINUE. One command and two queries make the three boxes.
TEST(LinkSimulation, ConnectsWithoutAPortAndAsksOnTheInterfaceThreadOnly) {
  RecordingMessageSink sink(6);
  Kel_COM_ZV0 com;
  com.SetSettings(TestSettings());
  com.SetModeWord(1);
  EXPECT_TRUE(com.Connect(1));
  EXPECT_EQ(com.ConnectState(), COM_CONNECTED);
  EXPECT_FALSE(com.HasPort());

  EXPECT_TRUE(com.SendCommand(0x80));
  EXPECT_EQ(com.QueryStatus(0x80, 0), ST_DONE);
  sink.Answer(7);
  EXPECT_EQ(com.QueryStatus(0x80, 0), ST_CONTINUE);
  EXPECT_EQ(sink.Records(), (std::vector<int>{33, 33, 33}));

  // The answer stays at 7, so a box shown from the worker would give ST_CONTINUE. ST_DONE shows
  // that nobody was asked.
  sink.Reset(7);
  std::thread worker([&] {
    EXPECT_TRUE(com.SendCommand(0x80));
    EXPECT_EQ(com.QueryStatus(0x80, 0), ST_DONE);
  });
  worker.join();
  EXPECT_TRUE(sink.messages.empty()) << "a box from the worker";
}

// The header is fetched over the wire first, because the simulated read takes its size from the
// length held: 7 gives a block of 8 bytes.
TEST_P(LinkTest, SimulationEchoesEveryByteAndReadsZerosOfTheHeldLength) {
  StartAndConnect("");
  ASSERT_TRUE(com_.EnsureHeader(6));
  TakeWire();
  com_.SetModeWord(1);
  EXPECT_TRUE(com_.WriteByte(0x55));
  EXPECT_EQ(com_.TransferError(), COM_OK);
  EXPECT_TRUE(com_.ReadHeader(6));
  EXPECT_EQ(com_.BlockLength(6), 7);
  Kel_BLC_STR block;
  // Filled with 0xEE so that the zeros found later must have been written by the read.
  block.AllocFilled(8, 0xEE);
  ASSERT_TRUE(com_.ReadBlock(6, &block));
  ASSERT_EQ(block.Length(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(block.Data()[i], 0) << i;
  }
  // The wire was emptied before simulation was switched on, so a single byte here would mean that
  // the tester was still addressed.
  EXPECT_TRUE(TakeWire().empty());
}

}  // namespace
