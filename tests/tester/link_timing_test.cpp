// The link's pauses, as lower bounds: the first connect, a missing byte, the pause after a
// header read, and the retries of a status read and of a command.
#include "link_fixture.h"

#include <chrono>

namespace {

// Uses the steady clock, which a change of the system time cannot move, and keeps fractions of a
// millisecond.
double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

class LinkTiming : public LinkTest {};

// Only lower bounds are checked, since a loaded machine can lengthen a pause but not shorten it.
// The link is not connected in advance because the first connect is itself timed.
TEST_P(LinkTiming, PausesAreKept) {
  StartAndConnect(
      "on 0x04#1 no-echo\non 0x04#2 no-echo\non 0x44 no-echo\non 0x84#1 no-echo\n"
      "on 0x84#2 no-echo\n",
      false);

  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(com_.Connect(0));
  EXPECT_GE(MsSince(start), 20.0) << "state 0 waits before it opens the port";

  const Kel_COM_SETTINGS s = com_.Settings();
  start = std::chrono::steady_clock::now();
  ASSERT_TRUE(com_.ReadHeader(0));
  EXPECT_GE(MsSince(start), 2.0 * s.pollMs) << "after a header read";

  start = std::chrono::steady_clock::now();
  // The header read must succeed for the read command to be sent at all. Its byte 0x44 is never
  // echoed, so all 6 attempts run: 2 x 5 ms x 6 = 60 ms.
  EXPECT_FALSE(com_.ReadHeader(4) && com_.SendReadCommand(4));
  EXPECT_EQ(com_.TransferError(), COM_NO_ANSWER);
  EXPECT_GE(MsSince(start), 2.0 * s.pollMs * s.attempts) << "every attempt and its pause";

  start = std::chrono::steady_clock::now();
  // The first two 0x04 bytes get no echo, so the third try, after the reconnect, succeeds.
  EXPECT_EQ(com_.QueryStatus(0x80, 1), ST_DONE);
  EXPECT_GE(MsSince(start), 20.0 + 70.0 + 70.0) << "20 ms, then 70 ms, reconnect, 70 ms";

  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(com_.SendCommand(0x20));
  EXPECT_GE(MsSince(start), 70.0 + 70.0 + 70.0) << "70 ms, then 70 ms, reconnect, 70 ms";
}

INSTANTIATE_TEST_SUITE_P(Transports, LinkTiming,
                         ::testing::Values(Transport::kInProcess, Transport::kPty), TransportName);

}  // namespace
