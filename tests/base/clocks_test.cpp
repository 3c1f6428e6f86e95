// Clocks: the week-bound carry and interval rules, count-downs and stop-watches on the
// monotonic counter while the local clock jumps, and the packed date and time words.
#include "base/Kel_UHR.h"

#include "base/block_bytes.h"

#include "base/Kel_BLC.h"
#include "base/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The date stays fixed at 19 December 2026 while the weekday is chosen freely, 0 for Sunday to 6
// for Saturday. The two need not agree, because the week-bound rules tested here look at the
// weekday and the time of day.
SYSTEMTIME At(WORD dayOfWeek, WORD hour, WORD minute, WORD second, WORD ms = 0) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 19;
  t.wDayOfWeek = dayOfWeek;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  t.wMilliseconds = ms;
  return t;
}

// A clock the test moves by hand: the local time and the tick counter separately.
struct FakeClock {
  // The members are static because a clock source is a pair of plain function pointers, which have
  // no object to read from. All tests therefore share these values, and the fixture has to set
  // them again before each one.
  static SYSTEMTIME local;
  static DWORD ticks;
  static void Local(SYSTEMTIME* out) { *out = local; }
  static DWORD Ticks() { return ticks; }
};
SYSTEMTIME FakeClock::local{};
DWORD FakeClock::ticks = 0;

class ClockTest : public ::testing::Test {
 protected:
  // Each test starts on Wednesday at 10:00:00 with the counter at 1000 ms. The former source is
  // kept so that TearDown can put it back; otherwise later tests would go on reading the
  // hand-moved clock.
  void SetUp() override {
    FakeClock::local = At(3, 10, 0, 0);
    FakeClock::ticks = 1000;
    m_previous = Kel_UHR::SetClockSource(&m_source);
  }
  void TearDown() override { Kel_UHR::SetClockSource(m_previous); }

  // SetClockSource is given the address of this member, so it has to live as long as it is
  // installed. TearDown takes it out again before the fixture is destroyed.
  const Kel_CLOCK_SOURCE m_source{&FakeClock::Local, &FakeClock::Ticks};
  const Kel_CLOCK_SOURCE* m_previous = nullptr;
};

}  // namespace

TEST(ClockArithmetic, AddSecondsCarriesWithinTheWeek) {
  struct Case {
    const char* what;
    SYSTEMTIME start;
    std::int32_t seconds;
    WORD day, hour, minute, second;
    bool wrapped;
  };
  // Minutes and hours carry only when they go above 60 and 24, not when they reach them. Saturday
  // 23:59:50 plus 15 s gives 23:60:05, and 23:00 plus 3600 s gives 24:00 on the same day. With
  // 7200 s the hour becomes 25, which turns into 01:00 on day 0.
  const Case cases[] = {
      {"sum of exactly 60 minutes stays uncarried", At(6, 23, 59, 50), 15, 6, 23, 60, 5, false},
      {"hour 24 stays on the same day", At(6, 23, 0, 0), 3600, 6, 24, 0, 0, false},
      {"past Saturday wraps to Sunday", At(6, 23, 0, 0), 7200, 0, 1, 0, 0, true},
      {"one day forward inside the week", At(2, 12, 0, 0), 86400, 3, 12, 0, 0, false},
      {"zero seconds change nothing", At(4, 8, 30, 30), 0, 4, 8, 30, 30, false},
      {"a negative step changes nothing", At(4, 8, 30, 30), -20, 4, 8, 30, 30, false},
  };
  for (const Case& c : cases) {
    SYSTEMTIME t = c.start;
    // The result says whether the step went past the end of Saturday, not whether the time
    // changed: one day forward from Tuesday returns false.
    EXPECT_EQ(Kel_UHR::AddSeconds(c.seconds, &t), c.wrapped) << c.what;
    EXPECT_EQ(t.wDayOfWeek, c.day) << c.what;
    EXPECT_EQ(t.wHour, c.hour) << c.what;
    EXPECT_EQ(t.wMinute, c.minute) << c.what;
    EXPECT_EQ(t.wSecond, c.second) << c.what;
    EXPECT_EQ(t.wDay, 19) << c.what << ": the date is not advanced";
  }
  EXPECT_FALSE(Kel_UHR::AddSeconds(5, nullptr));
}

TEST(ClockArithmetic, SecondsBetweenUsesDayOfWeekAndTimeOfDay) {
  struct Case {
    const char* what;
    SYSTEMTIME a, b;
    double seconds;
  };
  // The result is a minus b. Sunday less Saturday would be six days back, so a week is added and
  // it counts as one day forward, 86400 s. Tuesday less Wednesday is only one day back and stays
  // at -86400.
  const Case cases[] = {
      {"Saturday to Sunday across midnight", At(0, 0, 0, 1), At(6, 23, 59, 59), 2.0},
      {"Monday to Saturday of the same week", At(6, 0, 0, 0), At(1, 0, 0, 0), 5 * 86400.0},
      {"a one day before b is negative", At(2, 0, 0, 0), At(3, 0, 0, 0), -86400.0},
      {"Sunday after Saturday counts forward", At(0, 0, 0, 0), At(6, 0, 0, 0), 86400.0},
      {"milliseconds count", At(1, 0, 0, 1, 250), At(1, 0, 0, 0, 500), 0.75},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Kel_UHR::SecondsBetween(&c.a, &c.b), c.seconds) << c.what;
  }
  const SYSTEMTIME t = At(1, 0, 0, 0);
  EXPECT_EQ(Kel_UHR::SecondsBetween(&t, nullptr), 0.0);
  EXPECT_EQ(Kel_UHR::SecondsBetween(nullptr, &t), 0.0);

  // The uncarried end time of 23:59:50 + 15 s still lies 15 s after its start.
  const SYSTEMTIME start = At(6, 23, 59, 50);
  // This leaves 23:60:05, which is 86405 s into the day against 86390 s for the start. Readers of
  // such a time must accept minute 60 and hour 24.
  SYSTEMTIME end = start;
  Kel_UHR::AddSeconds(15, &end);
  EXPECT_DOUBLE_EQ(Kel_UHR::SecondsBetween(&end, &start), 15.0);
}

TEST_F(ClockTest, CountDownFollowsTheTickCounterNotTheLocalClock) {
  struct Step {
    DWORD advanceMs;
    int localHourShift;  // a clock change or daylight saving while it runs
    bool expired;
    double remaining;
  };
  struct Case {
    const char* what;
    std::int32_t duration;
    std::vector<Step> steps;
  };
  // The steps of a case add up. In the first, 4000 ms of 10 s leave 6.0, and another 6000 ms leave
  // exactly 0, which already counts as run out. In the second, 9999 ms leave 0.001 s, so it is
  // still running. Remaining is not held at zero but goes negative.
  const Case cases[] = {
      {"clock set back one hour", 10, {{4000, -1, false, 6.0}, {6000, 0, true, 0.0}}},
      {"clock set forward one hour", 10, {{1000, +1, false, 9.0}, {8999, 0, false, 0.001}}},
      {"zero seconds run out at the first check", 0, {{0, 0, true, 0.0}}},
      {"a negative duration has already run out", -5, {{0, 0, true, -5.0}}},
      {"once run out it stays so", 1, {{1500, 0, true, -0.5}, {0, 0, true, -0.5}}},
  };
  for (const Case& c : cases) {
    Kel_UHR_SAND sand;
    sand.Set(c.duration);
    EXPECT_EQ(sand.Duration(), c.duration) << c.what;
    for (const Step& s : c.steps) {
      // The counter moves before the checks, so each expected value describes the state after the
      // step.
      FakeClock::ticks += s.advanceMs;
      FakeClock::local.wHour = static_cast<WORD>(FakeClock::local.wHour + s.localHourShift);
      EXPECT_EQ(sand.Expired(), s.expired) << c.what;
      EXPECT_NEAR(sand.Remaining(), s.remaining, 1e-9) << c.what;
    }
    // Only the local time is put back. The counter may run on, since Set in the next case measures
    // from wherever it stands.
    FakeClock::local = At(3, 10, 0, 0);
  }
}

TEST_F(ClockTest, CountDownSurvivesTheTickCounterWrap) {
  // This is 256 ms before the 32-bit counter starts again at zero. After 1000 ms it reads 744, yet
  // the unsigned difference to the start is still 1000, so one of the two seconds is left.
  // Comparing against a stored end tick would go wrong here.
  FakeClock::ticks = 0xFFFFFF00u;
  Kel_UHR_SAND sand;
  sand.Set(2);
  FakeClock::ticks += 1000;  // wraps past zero
  EXPECT_FALSE(sand.Expired());
  EXPECT_NEAR(sand.Remaining(), 1.0, 1e-9);
  FakeClock::ticks += 1000;
  EXPECT_TRUE(sand.Expired());
}

TEST_F(ClockTest, CountDownKeepsItsEndTimeOnTheLocalClock) {
  FakeClock::local = At(6, 23, 0, 0);
  Kel_UHR_SAND sand;
  // Two hours from Saturday 23:00 end on Sunday at 01:00, by the same carry as AddSeconds, and the
  // wrap flag records the change of week.
  sand.Set(7200);
  EXPECT_TRUE(sand.WeekWrapped());
  EXPECT_EQ(sand.EndTime().wDayOfWeek, 0);
  EXPECT_EQ(sand.EndTime().wHour, 1);

  // Now also drops the wrap flag left by the Set above, so an object can be used again without
  // carrying over the old week change.
  sand.Now();  // cleared to nothing to wait for
  EXPECT_EQ(sand.Duration(), 0);
  EXPECT_FALSE(sand.WeekWrapped());
  EXPECT_TRUE(sand.Expired());
}

TEST_F(ClockTest, StopWatchMeasuresFromItsStartOnTheTickCounter) {
  Kel_UHR_STOP watch;
  watch.Start();
  EXPECT_EQ(watch.StartTime().wHour, 10);
  FakeClock::ticks += 2500;
  FakeClock::local.wHour = 11;  // daylight saving begins meanwhile
  // Stop takes two readings: the elapsed time from the counter, and the time of day from the local
  // clock. The jump to 11 o'clock shows in Time but adds nothing to the 2.5 s.
  watch.Stop();
  EXPECT_DOUBLE_EQ(watch.Elapsed(), 2.5);
  EXPECT_EQ(watch.Time().wHour, 11);

  FakeClock::ticks += 500;
  // Stop does not end the measurement; 2500 and 500 ms add up to 3.0 s.
  watch.Stop();  // still from the same start
  EXPECT_DOUBLE_EQ(watch.Elapsed(), 3.0);

  // The start moves to the present while Elapsed keeps its 3.0 until the next Stop, which then
  // counts only the 250 ms since this call.
  watch.Now();  // restarts, keeps the last value
  EXPECT_DOUBLE_EQ(watch.Elapsed(), 3.0);
  FakeClock::ticks += 250;
  watch.Stop();
  EXPECT_DOUBLE_EQ(watch.Elapsed(), 0.25);
}

TEST_F(ClockTest, FormatElapsedFillsEveryPlaceholderFromThePosition) {
  Kel_UHR_STOP watch;
  watch.Start();
  FakeClock::ticks += 1234;
  watch.Stop();

  Kel_BLC_STR text("#1 a #1 b #1");
  // Position 3 lies behind the first placeholder, so that one stays as it is and only the later
  // two are filled. The 1234 ms appear with two decimals, as 1.23.
  text.SetPos(3);
  watch.FormatElapsed("#1", &text);
  EXPECT_EQ(Bytes(text), "#1 a 1.23 b 1.23");
  watch.FormatElapsed("#1", nullptr);  // nothing to do, no crash
}

TEST(PackedStamps, PackAndUnpack) {
  struct Case {
    const char* what;
    WORD year, month, day, hour, minute, second;
    WORD date, time;
    WORD backYear, backSecond;
  };
  // The date word holds the year less 1980 from bit 9, the month from bit 5 and the day below. The
  // time word holds the hour from bit 11, the minute from bit 5 and half the seconds. Second 59 is
  // stored as 29 and comes back as 58. The year has seven bits, 0 to 127, so it is held between
  // 1980 and 2107 while the other fields stay as given.
  const Case cases[] = {
      {"last second of 2043", 2043, 12, 31, 23, 59, 59, (63 << 9) | (12 << 5) | 31,
       (23 << 11) | (59 << 5) | 29, 2043, 58},
      {"first moment of 1980", 1980, 1, 1, 0, 0, 0, (1 << 5) | 1, 0, 1980, 0},
      {"a year before 1980 is held at 1980", 1979, 6, 15, 12, 0, 0, (6 << 5) | 15, 12 << 11, 1980,
       0},
      {"a year after 2107 is held at 2107", 2200, 6, 15, 12, 0, 0, (127 << 9) | (6 << 5) | 15,
       12 << 11, 2107, 0},
  };
  for (const Case& c : cases) {
    SYSTEMTIME t{};
    t.wYear = c.year;
    t.wMonth = c.month;
    t.wDay = c.day;
    t.wHour = c.hour;
    t.wMinute = c.minute;
    t.wSecond = c.second;
    WORD date = 0;
    WORD time = 0;
    DWORD stamp = 0;
    EXPECT_EQ(PackDosDate(&t, &date), c.date) << c.what;
    EXPECT_EQ(date, c.date) << c.what;
    EXPECT_EQ(PackDosTime(&t, &time), c.time) << c.what;
    EXPECT_EQ(time, c.time) << c.what;
    // The date is widened to 32 bits before the shift and takes the upper half, with the time in
    // the lower half.
    EXPECT_EQ(PackDosDateTime(&t, &stamp), (DWORD{c.date} << 16) | c.time) << c.what;
    EXPECT_EQ(stamp, (DWORD{c.date} << 16) | c.time) << c.what;

    SYSTEMTIME back{};
    // The packed words carry neither milliseconds nor a weekday. These marks show that unpacking
    // leaves both fields alone.
    back.wMilliseconds = 777;
    back.wDayOfWeek = 4;
    UnpackDosDate(&back, date);
    UnpackDosTime(&back, time);
    EXPECT_EQ(back.wYear, c.backYear) << c.what;
    EXPECT_EQ(back.wMonth, c.month) << c.what;
    EXPECT_EQ(back.wDay, c.day) << c.what;
    EXPECT_EQ(back.wHour, c.hour) << c.what;
    EXPECT_EQ(back.wMinute, c.minute) << c.what;
    EXPECT_EQ(back.wSecond, c.backSecond) << c.what;
    EXPECT_EQ(back.wMilliseconds, 777) << c.what << ": untouched";
    EXPECT_EQ(back.wDayOfWeek, 4) << c.what << ": untouched";
  }
}

TEST(PackedStamps, StampsSortInTimeOrder) {
  SYSTEMTIME earlier{};
  earlier.wYear = 2026;
  earlier.wMonth = 1;
  earlier.wDay = 31;
  earlier.wHour = 23;
  earlier.wMinute = 59;
  earlier.wSecond = 58;
  SYSTEMTIME later = earlier;
  later.wMonth = 2;
  later.wDay = 1;
  later.wHour = 0;
  later.wMinute = 0;
  later.wSecond = 0;
  // The date sits in the upper half, so 1 February at midnight outranks 31 January 23:59:58
  // although its time word is 0. The output pointer may be null when only the result is wanted.
  EXPECT_LT(PackDosDateTime(&earlier, nullptr), PackDosDateTime(&later, nullptr));
  EXPECT_EQ(PackDosDate(nullptr, nullptr), 0);
}

TEST_F(ClockTest, CurrentStampComesFromTheLocalClock) {
  FakeClock::local.wYear = 2030;
  FakeClock::local.wMonth = 7;
  FakeClock::local.wDay = 4;
  FakeClock::local.wHour = 5;
  FakeClock::local.wMinute = 6;
  FakeClock::local.wSecond = 8;
  // 2030 is stored as 50 years after 1980, and second 8 as 4.
  EXPECT_EQ(CurrentDosDateTime(),
            (DWORD{(50 << 9) | (7 << 5) | 4} << 16) | ((5 << 11) | (6 << 5) | 4));
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name that ends in a backslash before the equals sign stands for the default value of its
    // key. The stream is a temporary, so the file is written out and closed before the variable
    // below points to it.
    std::ofstream(m_dir / "registry.txt")
        << "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\acrobat\\shell\\open\\command\\="
           "\"C:\\Tools\\PDFVIEW.EXE\" \"%1\"\n"
           "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\acrobat\\Version=9\n"
           "HKEY_LOCAL_MACHINE\\SOFTWARE\\Fits\\="
        << std::string(kRegistryBufferSize - 2, 'f') << "\n"
        << "HKEY_LOCAL_MACHINE\\SOFTWARE\\TooLong\\=" << std::string(kRegistryBufferSize - 1, 'l')
        << "\n";
    setenv("SERANTO_W32_REGISTRY", (m_dir / "registry.txt").c_str(), 1);
  }
  // The folder goes away with the fixture, so the variable must not outlast it.
  void TearDown() override { unsetenv("SERANTO_W32_REGISTRY"); }

  TempFolder m_dir;
};

TEST_F(Registry, DefaultValueIsReadAsATerminatedText) {
  struct Case {
    const char* what;
    const char* key;
    bool found;
    std::string value;  // what the buffer holds afterwards
  };
  // The longest accepted value is two characters shorter than the buffer; one character more is
  // refused. A key that exists but gives no usable value empties the buffer, while a missing key
  // leaves it untouched, so callers must go by the result.
  const Case cases[] = {
      {"the PDF program", "SOFTWARE\\Classes\\acrobat\\shell\\open\\command\\", true,
       "\"C:\\Tools\\PDFVIEW.EXE\" \"%1\""},
      {"the longest value that fits", "SOFTWARE\\Fits\\", true,
       std::string(kRegistryBufferSize - 2, 'f')},
      {"a value without room for its end", "SOFTWARE\\TooLong\\", false, ""},
      {"a key without a default value", "SOFTWARE\\Classes\\acrobat\\", false, ""},
      {"a missing key leaves the buffer", "SOFTWARE\\NoSuchVendor\\", false, "sentinel"},
  };
  for (const Case& c : cases) {
    // The buffer gets one byte more than the reader may use, as a guard that shows any write past
    // the end.
    std::vector<char> buffer(kRegistryBufferSize + 1, 'X');
    std::strcpy(buffer.data(), "sentinel");
    EXPECT_EQ(ReadRegistryDefault(HKEY_LOCAL_MACHINE, c.key, buffer.data()), c.found) << c.what;
    EXPECT_EQ(std::string(buffer.data()), c.value) << c.what;
    EXPECT_EQ(buffer[kRegistryBufferSize], 'X') << c.what << ": nothing past the buffer";
  }
  EXPECT_FALSE(ReadRegistryDefault(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fits\\", nullptr));
}
