// Clocks and FILETIME conversions. FILETIME counts 100 ns since 1601-01-01 UTC.
#include "kernel/errors.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

constexpr LONGLONG kTicksPerSecond = 10000000LL;
constexpr LONGLONG kTicksPerDay = 86400LL * kTicksPerSecond;

ULONGLONG TicksOf(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Civil date of a day count from 1601-01-01 (a Monday), proleptic Gregorian.
void DateOfDay(LONGLONG day, SYSTEMTIME& out) {
  // Sunday is 0, so day 0, a Monday, gives 1.
  out.wDayOfWeek = static_cast<WORD>((day + 1) % 7);
  // Shift to days since 0000-03-01 for the usual era arithmetic.
  LONGLONG z = day + 584694;
  // An era is 400 years, or 146097 days. The division truncates toward zero, so this relies on z
  // not being negative.
  LONGLONG era = z / 146097;
  LONGLONG doe = z - era * 146097;
  // The corrections take out the leap days, leaving a year of the era from 0 to 399.
  LONGLONG yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  LONGLONG doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, which puts the leap day at the end of the year; five months from
  // March span 153 days. Day 0 gives z 584694, era 4, doe 306, yoe 0, doy 306, mp 10, and so 1
  // January.
  LONGLONG mp = (5 * doy + 2) / 153;
  LONGLONG d = doy - (153 * mp + 2) / 5 + 1;
  LONGLONG m = mp < 10 ? mp + 3 : mp - 9;
  // January and February still belong to the year that began the March before, hence the added 1:
  // 0 + 1600 + 1 = 1601.
  LONGLONG y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  out.wYear = static_cast<WORD>(y);
  out.wMonth = static_cast<WORD>(m);
  out.wDay = static_cast<WORD>(d);
}

void FromTm(const std::tm& tm, long nanoseconds, SYSTEMTIME& out) {
  out.wYear = static_cast<WORD>(tm.tm_year + 1900);
  out.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out.wDay = static_cast<WORD>(tm.tm_mday);
  out.wHour = static_cast<WORD>(tm.tm_hour);
  out.wMinute = static_cast<WORD>(tm.tm_min);
  out.wSecond = static_cast<WORD>(tm.tm_sec);
  // Rounds down, so the result stays within 0..999 and never carries into the seconds.
  out.wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

// The wall clock now, in local time or in UTC.
void Now(bool local, SYSTEMTIME& out) {
  // One reading supplies both the seconds and the milliseconds, so they belong to the same
  // instant.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm tm{};
  if (local) {
    localtime_r(&now.tv_sec, &tm);
  } else {
    gmtime_r(&now.tv_sec, &tm);
  }
  FromTm(tm, now.tv_nsec, out);
}

}  // namespace

using namespace w32::kernel;

extern "C" BOOL WINAPI FileTimeToSystemTime(CONST FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (lpFileTime == nullptr || lpSystemTime == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  ULONGLONG ticks = TicksOf(*lpFileTime);
  // With the top bit clear the value fits a signed LONGLONG, and DateOfDay gets the non-negative
  // day it needs.
  if (ticks >= 0x8000000000000000ULL) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  LONGLONG value = static_cast<LONGLONG>(ticks);
  // Ticks since midnight. 36615000000 of them split into 1 h, 1 min, 1 s and 500 ms.
  LONGLONG inDay = value % kTicksPerDay;
  DateOfDay(value / kTicksPerDay, *lpSystemTime);
  lpSystemTime->wHour = static_cast<WORD>(inDay / (3600 * kTicksPerSecond));
  lpSystemTime->wMinute = static_cast<WORD>(inDay / (60 * kTicksPerSecond) % 60);
  lpSystemTime->wSecond = static_cast<WORD>(inDay / kTicksPerSecond % 60);
  lpSystemTime->wMilliseconds = static_cast<WORD>(inDay / 10000 % 1000);
  return TRUE;
}

// As on Windows, the bias in force now is applied, whatever the date converted.
extern "C" BOOL WINAPI FileTimeToLocalFileTime(CONST FILETIME* lpFileTime,
                                               LPFILETIME lpLocalFileTime) {
  if (lpFileTime == nullptr || lpLocalFileTime == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // tm_gmtoff is in seconds, positive east of Greenwich: one hour ahead adds 3600 * 10000000
  // ticks.
  LONGLONG ticks = static_cast<LONGLONG>(TicksOf(*lpFileTime)) + local.tm_gmtoff * kTicksPerSecond;
  ULONGLONG result = static_cast<ULONGLONG>(ticks);
  lpLocalFileTime->dwLowDateTime = static_cast<DWORD>(result);
  lpLocalFileTime->dwHighDateTime = static_cast<DWORD>(result >> 32);
  return TRUE;
}

extern "C" void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  Now(true, *lpSystemTime);
}

extern "C" void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  Now(false, *lpSystemTime);
}

extern "C" DWORD WINAPI GetTickCount(void) {
  struct timespec now;
  // The monotonic clock does not jump when the wall clock is set, so differences between two calls
  // remain usable.
  clock_gettime(CLOCK_MONOTONIC, &now);
  ULONGLONG ms =
      static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec) / 1000000;
  return static_cast<DWORD>(ms);  // wraps after 49.7 days, as on Windows
}

extern "C" void WINAPI Sleep(DWORD dwMilliseconds) {
  // Zero gives up the processor once without waiting.
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  if (dwMilliseconds == INFINITE) {
    for (;;) {
      // pause returns after a signal handler has run, so only the loop makes the wait endless.
      pause();
    }
  }
  struct timespec left;
  left.tv_sec = dwMilliseconds / 1000;
  // The remainder goes into nanoseconds, which must stay below one second: 1500 ms is 1 s and
  // 500000000 ns.
  left.tv_nsec = static_cast<long>(dwMilliseconds % 1000) * 1000000;
  // An interrupted nanosleep stores the unslept time in left, so the next round waits only for the
  // rest. Other errors end the wait.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
