// FILETIME conversions, the clocks and Sleep.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The first cast keeps the low 32 bits, the shift brings down the high ones; FILETIME stores the
// low half first.
FILETIME Ticks(ULONGLONG ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

ULONGLONG TicksOf(const FILETIME& time) {
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

struct SystemTimeCase {
  ULONGLONG ticks;
  SYSTEMTIME expected;  // year, month, day of week, day, hour, minute, second, ms
};

class FileTimeToSystem : public ::testing::TestWithParam<SystemTimeCase> {};

TEST_P(FileTimeToSystem, FillsEveryField) {
  const SystemTimeCase& c = GetParam();
  FILETIME in = Ticks(c.ticks);
  // Two opposite fills catch a field that is never written: a zero left in place would match an
  // expected zero in the first round but not in the second. Comparing raw memory works because
  // SYSTEMTIME is eight WORDs without padding.
  for (int fill : {0x00, 0xFF}) {
    SYSTEMTIME out;
    std::memset(&out, fill, sizeof out);
    ASSERT_TRUE(FileTimeToSystemTime(&in, &out));
    EXPECT_EQ(std::memcmp(&out, &c.expected, sizeof out), 0)
        << out.wYear << "-" << out.wMonth << "-" << out.wDay << " dow " << out.wDayOfWeek << " "
        << out.wHour << ":" << out.wMinute << ":" << out.wSecond << "." << out.wMilliseconds;
  }
}

// Ticks are 100 ns counted from the start of 1601, so 0 is that Monday. The extra 1234567 ticks
// are 0.1234567 s and must be cut to 123 ms. The other cases cover a leap day's last millisecond
// and the largest value accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTimeToSystem,
    ::testing::Values(SystemTimeCase{0, {1601, 1, 1, 1, 0, 0, 0, 0}},
                      SystemTimeCase{116444736000000000ULL, {1970, 1, 4, 1, 0, 0, 0, 0}},
                      SystemTimeCase{125963424000000000ULL, {2000, 3, 3, 1, 0, 0, 0, 0}},
                      SystemTimeCase{133537247999990000ULL, {2024, 2, 4, 29, 23, 59, 59, 999}},
                      SystemTimeCase{133541156960000000ULL + 1234567,
                                     {2024, 3, 2, 5, 12, 34, 56, 123}},
                      SystemTimeCase{2650467743990000000ULL, {9999, 12, 5, 31, 23, 59, 59, 0}},
                      SystemTimeCase{0x7FFFFFFFFFFFFFFFULL, {30828, 9, 4, 14, 2, 48, 5, 477}}));

TEST(FileTimes, ValuesBeyondTheRangeAreRefusedAndLeaveTheOutput) {
  // One tick above the largest accepted value, which is the first with the top bit set.
  FILETIME in = Ticks(0x8000000000000000ULL);
  SYSTEMTIME out;
  std::memset(&out, 0xFF, sizeof out);
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&in, &out));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The fill is still there, so the refused call wrote nothing to the year.
  EXPECT_EQ(out.wYear, 0xFFFF);
}

// Runs with a fixed time zone, restoring the one before.
class WithZone {
 public:
  explicit WithZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    // The text is copied because the setenv below may invalidate the pointer getenv gave.
    old_ = had_ ? old : "";
    setenv("TZ", zone, 1);
    // The C library takes over a changed TZ for its local time when tzset runs, hence the call
    // after each change.
    tzset();
  }
  ~WithZone() {
    // A variable that was not set is removed again instead of being left as an empty one, which is
    // a different setting.
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_;
  std::string old_;
};

TEST(FileTimes, LocalFileTimeAddsTheZoneBias) {
  struct Case {
    const char* zone;
    LONGLONG biasSeconds;
  };
  // POSIX zone strings count westward: XST-3 is three hours ahead of UTC, YST+5:30 is behind it by
  // 18000 + 1800 = 19800 seconds.
  const Case cases[] = {{"UTC0", 0}, {"XST-3", 3 * 3600}, {"YST+5:30", -(5 * 3600 + 1800)}};
  const ULONGLONG base = 133541156960000000ULL;
  for (const Case& c : cases) {
    WithZone zone(c.zone);
    FILETIME in = Ticks(base);
    FILETIME out = Ticks(0xFFFFFFFFFFFFFFFFULL);
    ASSERT_TRUE(FileTimeToLocalFileTime(&in, &out)) << c.zone;
    // The unsigned difference wraps when local time is behind, and the cast turns it back into a
    // negative number: -19800 s are -198000000000 ticks.
    EXPECT_EQ(static_cast<LONGLONG>(TicksOf(out) - base), c.biasSeconds * 10000000) << c.zone;
  }
}

TEST(Clocks, LocalTimeIsSystemTimeInTheZone) {
  WithZone zone("XST-3");
  // The local time is read between two system times and compared only if both show the same
  // second; otherwise the round is repeated, up to five times.
  for (int attempt = 0; attempt < 5; ++attempt) {
    SYSTEMTIME system;
    SYSTEMTIME local;
    SYSTEMTIME again;
    std::memset(&local, 0xFF, sizeof local);
    GetSystemTime(&system);
    GetLocalTime(&local);
    GetSystemTime(&again);
    if (system.wSecond != again.wSecond) {
      continue;  // a second passed between the calls
    }
    // The remainder covers the change of day: 22 + 3 = 25 gives hour 1.
    EXPECT_EQ(local.wHour, (system.wHour + 3) % 24);
    EXPECT_EQ(local.wMinute, system.wMinute);
    EXPECT_EQ(local.wSecond, system.wSecond);
    EXPECT_LT(local.wMilliseconds, 1000);
    EXPECT_LE(local.wDayOfWeek, 6);
    // Adding the offset and breaking the sum down as UTC gives the expected local date without
    // using the zone, including a day or year that has already changed there.
    std::time_t now = std::time(nullptr) + 3 * 3600;
    std::tm tm{};
    gmtime_r(&now, &tm);
    EXPECT_EQ(local.wYear, tm.tm_year + 1900);
    EXPECT_EQ(local.wDayOfWeek, tm.tm_wday);
    return;
  }
  FAIL() << "the clock never held still for a second";
}

TEST(Clocks, TickCountNeverGoesBackAndSleepWaits) {
  DWORD previous = GetTickCount();
  for (int i = 0; i < 10000; ++i) {
    DWORD now = GetTickCount();
    // The 32-bit counter wraps after about 49.7 days. Taken as a signed difference, a step from
    // 0xFFFFFFFF to 0 is still +1.
    ASSERT_GE(static_cast<LONG>(now - previous), 0);
    previous = now;
  }
  DWORD before = GetTickCount();
  Sleep(30);
  EXPECT_GE(GetTickCount() - before, 30u);
  Sleep(0);
}

}  // namespace
