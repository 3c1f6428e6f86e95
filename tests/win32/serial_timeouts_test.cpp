// Read time-outs with the Windows meaning of each field, over a pseudo terminal. Only lower
// bounds are tight; the upper ones leave room for a loaded machine.
#include "serial_pty.h"

#include <chrono>
#include <thread>

namespace {

struct TimeoutCase {
  const char* what;
  COMMTIMEOUTS timeouts;
  const char* waiting;  // bytes queued before the read
  int lateAfterMs;      // a byte sent this long after the read started; -1 none
  DWORD asked;
  DWORD got;
  int atLeastMs;
  int belowMs;
};

class SerialTimingThreads : public SerialPty, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(SerialTimingThreads, ReadEndsAsTheTimeoutsSay) {
  const TimeoutCase& c = GetParam();
  OpenPort();
  ASSERT_TRUE(SetCommTimeouts(port_, const_cast<COMMTIMEOUTS*>(&c.timeouts)));
  SendFromDevice(c.waiting);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::thread late;
  if (c.lateAfterMs >= 0) {
    late = std::thread([this, &c] {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.lateAfterMs));
      ASSERT_EQ(write(master_, "L", 1), 1);
    });
  }
  char buffer[16] = {};
  DWORD read = 0xDEADBEEF;
  BOOL ok = ReadFile(port_, buffer, c.asked, &read, nullptr);
  auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  if (late.joinable()) {
    late.join();
  }
  EXPECT_TRUE(ok) << GetLastError();
  EXPECT_EQ(read, c.got);
  EXPECT_GE(elapsed, c.atLeastMs);
  EXPECT_LT(elapsed, c.belowMs);
}

constexpr DWORD M = MAXDWORD;

INSTANTIATE_TEST_SUITE_P(
    Cases, SerialTimingThreads,
    ::testing::Values(
        // The program's setting: what is there at once, else the first byte within the constant.
        TimeoutCase{"byte waiting", {M, M, 5000, 0, 0}, "A", -1, 1, 1, 0, 2500},
        TimeoutCase{"fewer waiting than asked", {M, M, 5000, 0, 0}, "AB", -1, 8, 2, 0, 2500},
        TimeoutCase{"none within the constant", {M, M, 2, 0, 0}, "", -1, 1, 0, 2, 2000},
        TimeoutCase{"none within 100 ms", {M, M, 100, 0, 0}, "", -1, 1, 0, 100, 3000},
        TimeoutCase{"a late byte ends the wait", {M, M, 10000, 0, 0}, "", 100, 4, 1, 100, 5000},
        // Only what is there, never a wait.
        TimeoutCase{"nothing there", {M, 0, 0, 0, 0}, "", -1, 1, 0, 0, 2500},
        TimeoutCase{"what is there", {M, 0, 0, 0, 0}, "ABC", -1, 8, 3, 0, 2500},
        // Totals: the constant plus the multiplier per byte asked, for all bytes asked.
        TimeoutCase{"total constant", {0, 0, 50, 0, 0}, "AB", -1, 4, 2, 50, 3000},
        TimeoutCase{"total per byte", {0, 10, 0, 0, 0}, "A", -1, 4, 1, 40, 3000},
        TimeoutCase{"total ends before the late byte", {0, 0, 30, 0, 0}, "", 2000, 1, 0, 30, 1900},
        // The interval counts from the last byte; before the first there is no limit.
        TimeoutCase{"interval after bytes", {20, 0, 0, 0, 0}, "AB", -1, 8, 2, 20, 3000},
        TimeoutCase{"interval waits for a first byte", {20, 0, 0, 0, 0}, "", 100, 8, 1, 100, 5000},
        // No time-outs: the read ends when all bytes asked have come.
        TimeoutCase{"no time-outs", {0, 0, 0, 0, 0}, "A", 50, 2, 2, 50, 5000}));

}  // namespace
