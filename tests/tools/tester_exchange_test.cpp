// The simulator's exchanges for every command byte, seen from the program's side and in the
// simulator's transcript, the same in-process and over a pseudo terminal.
#include "tester_fixture.h"

#include <cstdio>
#include <thread>

namespace {

// The text must match what SimulatedTester::Bytes() prints after its direction word, or no
// transcript would compare equal; 5 gives 0x05.
std::string Hex(int byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

class TesterExchange : public ::testing::TestWithParam<Transport> {
 protected:
  // Variant 3 must stay the preset the test body asks Script::Preset for, since the expected
  // headers come from there.
  void SetUp() override { ASSERT_TRUE(tester_.Start("variant 3\nbaud 115200\n", GetParam())); }

  // Expects the transcript since the last call to be exactly `expected`.
  void ExpectTranscript(const std::vector<std::string>& expected) {
    // Equality of whole vectors also catches a surplus byte or a wrong order; clearing afterwards
    // leaves each call with just its own exchange.
    EXPECT_EQ(tester_.Bytes(), expected);
    tester_->ClearTranscript();
  }

  // Outlives the Link in a test body, so the port is closed before the simulator goes.
  SimulatedTester tester_;
};

TEST_P(TesterExchange, EveryCommandByteAsTheProtocolHasIt) {
  testlink::Link link("COM9");
  ASSERT_TRUE(link.IsOpen()) << link.OpenError();
  const auto headers = testersim::Script::Preset(3);
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE("channel " + std::to_string(n));
    // The length field holds the byte count less one: 7 stands for a block of 8.
    const std::size_t count = headers[n].length + 1u;
    int result = -1;

    // The channel sits in the high nibble: channel 2 has 0x25 for its header, 0x24 to read its
    // block and 0xA4 to write it.
    const std::uint8_t readHeader = static_cast<std::uint8_t>(n * 16 + 5);
    std::vector<std::uint8_t> header = link.Read(readHeader, 4, &result);
    EXPECT_EQ(result, testlink::kOk);
    // Both header fields travel low byte first, the length before the type.
    const std::vector<std::uint8_t> wantHeader = {static_cast<std::uint8_t>(headers[n].length),
                                                  static_cast<std::uint8_t>(headers[n].length >> 8),
                                                  static_cast<std::uint8_t>(headers[n].type),
                                                  static_cast<std::uint8_t>(headers[n].type >> 8)};
    EXPECT_EQ(header, wantHeader);
    std::vector<std::string> want = {"in " + Hex(readHeader), "out " + Hex(readHeader)};
    for (std::uint8_t b : wantHeader) {
      want.push_back("out " + Hex(b));
    }
    ExpectTranscript(want);

    // The register's first byte written is a command; 0 leaves the status at rest.
    std::vector<std::uint8_t> block(count);
    for (std::size_t i = 0; i < count; ++i) {
      // Values depend on the channel, so a block stored under the wrong one shows. They also
      // collide with commands: channel 2's fourth byte is 0x24, its own read command, which must
      // be taken as data while the write is open.
      block[i] = i == 0 && n == 0 ? 0 : static_cast<std::uint8_t>(n * 16 + i + 1);
    }
    const std::uint8_t write = static_cast<std::uint8_t>(n * 16 + 0x84);
    EXPECT_EQ(link.Write(write, block, &result), count);
    EXPECT_EQ(result, testlink::kOk);
    want = {"in " + Hex(write), "out " + Hex(write)};
    // In and out alternate because Link::Write waits for each echo before it sends the next byte.
    for (std::uint8_t b : block) {
      want.push_back("in " + Hex(b));
      want.push_back("out " + Hex(b));
    }
    ExpectTranscript(want);

    const std::uint8_t read = static_cast<std::uint8_t>(n * 16 + 4);
    EXPECT_EQ(link.Read(read, count, &result), block) << "the block as written";
    EXPECT_EQ(result, testlink::kOk);
    want = {"in " + Hex(read), "out " + Hex(read)};
    // The answer bytes are one way: the program echoes nothing back, so there are no further "in"
    // entries.
    for (std::uint8_t b : block) {
      want.push_back("out " + Hex(b));
    }
    ExpectTranscript(want);
  }
  EXPECT_EQ(link.Echo(0x1C), testlink::kOk);
  ExpectTranscript({"in 0x1C", "out 0x1C"});
  EXPECT_EQ(link.Echo(0x33), testlink::kOk) << "a byte that is no command is echoed";
  ExpectTranscript({"in 0x33", "out 0x33"});
}

TEST_P(TesterExchange, ABlockWriteLeftHalfWayEndsAfterTheIdleTime) {
  testlink::Link link("COM9");
  ASSERT_TRUE(link.IsOpen());
  // Echo sends raw bytes, so channel 1's write can be left after two data bytes.
  EXPECT_EQ(link.Echo(0x94), testlink::kOk);
  EXPECT_EQ(link.Echo(0x01), testlink::kOk);
  EXPECT_EQ(link.Echo(0x02), testlink::kOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // idle is 50 ms
  tester_->ClearTranscript();
  int result = -1;
  // With the write still open, 0x05 would be its third data byte: the echo alone would come and
  // Read would return nothing.
  EXPECT_EQ(link.Read(0x05, 4, &result).size(), 4u) << "taken as a command again";
  EXPECT_EQ(result, testlink::kOk);
  EXPECT_EQ(tester_->ChannelData(1)[0], 0) << "the half block was dropped";
}

TEST(TesterBlocks, AScriptedBlockIsTheChannelsDataCutOrPaddedToItsLength) {
  SimulatedTester tester;
  std::string nines;
  for (int i = 0; i < 20; ++i) {
    nines += " 9";
  }
  ASSERT_TRUE(
      tester.Start("variant 3\nblock 2 1 2 3\nblock 7" + nines + "\n", Transport::kInProcess));
  EXPECT_EQ(tester->ChannelData(2), (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tester->ChannelData(7), std::vector<std::uint8_t>(16, 9)) << "20 bytes for 16";
  // Channel 3 has no block line in the script, so it holds zeros.
  EXPECT_EQ(tester->ChannelData(3), std::vector<std::uint8_t>(8, 0));
  testlink::Link link("COM9");
  ASSERT_TRUE(link.IsOpen()) << link.OpenError();
  int result = -1;
  // The padding goes out on the wire too, not just into ChannelData.
  EXPECT_EQ(link.Read(0x24, 8, &result), (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Transports, TesterExchange,
                         ::testing::Values(Transport::kInProcess, Transport::kPty), TransportName);

}  // namespace
