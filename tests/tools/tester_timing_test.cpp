// Every byte takes its wire time: 11 bits a byte at the port's rate with two stop bits, the
// program's own byte included, plus the turnaround. Lower bounds only.
#include "tester_fixture.h"

#include <chrono>

namespace {

struct WireCase {
  const char* what;
  const char* script;
  DWORD baud;            // the rate the program sets
  std::uint8_t command;  // answered with `answer` bytes after the echo
  std::size_t answer;
  long long byteUs;  // the wire time of a byte
  long long turnaroundUs;
};

constexpr long long kByte1200 = 11 * 1000000LL / 1200;  // 9166 us
constexpr long long kByte4800 = 11 * 1000000LL / 4800;  // 2291 us
constexpr long long kByte115200 = 11 * 1000000LL / 115200;

const WireCase kCases[] = {
    {"echo at 1200 baud", "", CBR_1200, 0x1C, 0, kByte1200, 0},
    {"header at 1200 baud", "", CBR_1200, 0x05, 4, kByte1200, 0},
    {"block at 4800 baud", "", CBR_4800, 0x64, 8, kByte4800, 0},
    {"the script's rate over the port's", "baud 1200", CBR_115200, 0x05, 4, kByte1200, 0},
    {"turnaround", "turnaround-us 40000", CBR_115200, 0x1C, 0, kByte115200, 40000},
};

class TesterTiming : public ::testing::TestWithParam<Transport> {};

TEST_P(TesterTiming, BytesTakeTheirWireTime) {
  for (const WireCase& c : kCases) {
    SCOPED_TRACE(c.what);
    SimulatedTester tester;
    ASSERT_TRUE(tester.Start(std::string(c.script) + "\n", GetParam()));
    testlink::Link link("COM9", c.baud, 50, 20);
    ASSERT_TRUE(link.IsOpen());
    auto start = std::chrono::steady_clock::now();
    int result = -1;
    EXPECT_EQ(link.Read(c.command, c.answer, &result).size(), c.answer);
    EXPECT_EQ(result, testlink::kOk);
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    // The command in, then the echo and the answer out, each a byte time after the last.
    const long long atLeast = static_cast<long long>(c.answer + 2) * c.byteUs + c.turnaroundUs;
    EXPECT_GE(us, atLeast);
    EXPECT_LT(us, atLeast + 2000000) << "generous: a loaded machine";
    // The transcript shows the same: the k-th byte out no sooner than k + 1 byte times (and
    // the turnaround) after the byte in.
    std::vector<testersim::Entry> entries = tester->Transcript();
    ASSERT_FALSE(entries.empty());
    ASSERT_EQ(entries[0].direction, testersim::Entry::kIn);
    long long k = 1;
    for (const testersim::Entry& e : entries) {
      if (e.direction == testersim::Entry::kOut) {
        ++k;
        EXPECT_GE(e.us - entries[0].us, k * c.byteUs + c.turnaroundUs - 1000) << k;
      }
    }
    EXPECT_EQ(k, static_cast<long long>(c.answer + 2));
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, TesterTiming,
                         ::testing::Values(Transport::kInProcess, Transport::kPty), TransportName);

}  // namespace
