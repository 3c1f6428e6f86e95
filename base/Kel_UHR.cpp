// Clocks and packed dates. Dates and shown times come from the local clock; intervals are
// measured on the monotonic tick counter, so setting the clock or a daylight-saving change
// does not move a time-out.
#include "base/Kel_UHR.h"

#include "base/Kel_BLC.h"

#include <atomic>

namespace {

void SystemLocalTime(SYSTEMTIME* out) {
  GetLocalTime(out);
}
DWORD SystemTicks() {
  return GetTickCount();
}

const Kel_CLOCK_SOURCE kSystemClock{&SystemLocalTime, &SystemTicks};
std::atomic<const Kel_CLOCK_SOURCE*> g_clock{&kSystemClock};

// Seconds since `start` on the tick counter; unsigned subtraction survives its wrap.
double SecondsSince(DWORD start) {
  return static_cast<double>(static_cast<DWORD>(Kel_UHR::Ticks() - start)) / 1000.0;
}

// One step of the carry chain of AddSeconds: a sum of exactly `limit` stays uncarried.
WORD CarryField(std::int32_t add, WORD field, std::int32_t limit, std::int32_t* carry) {
  const std::int32_t sum = add % limit + field;
  *carry = add / limit + (sum > limit ? 1 : 0);
  return static_cast<WORD>(sum > limit ? sum - limit : sum);
}

}  // namespace

// --- Kel_UHR ---

Kel_UHR::Kel_UHR() : m_time{} {
  ReadLocalTime(&m_time);
}

Kel_UHR::~Kel_UHR() = default;

bool Kel_UHR::Now() {
  ReadLocalTime(&m_time);
  return true;
}

void Kel_UHR::Update() {
  ReadLocalTime(&m_time);
}

void Kel_UHR::ReadLocalTime(SYSTEMTIME* out) {
  if (out != nullptr) {
    g_clock.load()->localTime(out);
  }
}

DWORD Kel_UHR::Ticks() {
  return g_clock.load()->ticks();
}

const Kel_CLOCK_SOURCE* Kel_UHR::SetClockSource(const Kel_CLOCK_SOURCE* source) {
  return g_clock.exchange(source != nullptr ? source : &kSystemClock);
}

double Kel_UHR::SecondsBetween(const SYSTEMTIME* a, const SYSTEMTIME* b) {
  if (a == nullptr || b == nullptr) {
    return 0.0;
  }
  double days = static_cast<double>(a->wDayOfWeek) - static_cast<double>(b->wDayOfWeek);
  if (days < -5.0) {
    days += 7.0;  // Saturday to Sunday is one day forward
  }
  const double hours = days * 24.0 + (static_cast<double>(a->wHour) - b->wHour);
  const double minutes = hours * 60.0 + (static_cast<double>(a->wMinute) - b->wMinute);
  const double seconds = minutes * 60.0 + (static_cast<double>(a->wSecond) - b->wSecond);
  return seconds + (static_cast<double>(a->wMilliseconds) - b->wMilliseconds) / 1000.0;
}

bool Kel_UHR::AddSeconds(std::int32_t s, SYSTEMTIME* t) {
  // The carry rules hold for forward steps only; a negative step leaves the time alone.
  if (t == nullptr || s < 0) {
    return false;
  }
  std::int32_t minutes = 0;
  std::int32_t hours = 0;
  std::int32_t days = 0;
  t->wSecond = CarryField(s, t->wSecond, 60, &minutes);
  t->wMinute = CarryField(minutes, t->wMinute, 60, &hours);
  t->wHour = CarryField(hours, t->wHour, 24, &days);
  if (days <= 0) {
    return false;
  }
  const std::int32_t dayOfWeek = t->wDayOfWeek + days;
  if (dayOfWeek > 6) {
    t->wDayOfWeek = static_cast<WORD>(dayOfWeek % 7);
    return true;
  }
  t->wDayOfWeek = static_cast<WORD>(dayOfWeek);
  return false;
}

// --- Kel_UHR_STOP ---

Kel_UHR_STOP::Kel_UHR_STOP() : m_start(m_time), m_startTicks(Ticks()) {}

Kel_UHR_STOP::~Kel_UHR_STOP() = default;

bool Kel_UHR_STOP::Now() {
  Start();
  return true;
}

void Kel_UHR_STOP::Start() {
  m_startTicks = Ticks();
  ReadLocalTime(&m_time);
  m_start = m_time;
}

void Kel_UHR_STOP::Stop() {
  m_elapsed = SecondsSince(m_startTicks);
  ReadLocalTime(&m_time);
}

void Kel_UHR_STOP::FormatElapsed(const char* placeholder, Kel_BLC* target) const {
  if (target == nullptr || placeholder == nullptr || placeholder[0] == '\0') {
    return;
  }
  Kel_BLC_STR text;
  text.AppendFixed(m_elapsed, 4, 2);
  while (target->ReplaceTextC(placeholder, &text)) {
  }
}

// --- Kel_UHR_SAND ---

Kel_UHR_SAND::Kel_UHR_SAND() : m_end(m_time), m_startTicks(Ticks()) {}

Kel_UHR_SAND::~Kel_UHR_SAND() = default;

bool Kel_UHR_SAND::Now() {
  ReadLocalTime(&m_time);
  m_end = m_time;
  m_startTicks = Ticks();
  m_duration = 0;
  m_weekWrapped = false;
  m_expired = false;
  return true;
}

void Kel_UHR_SAND::Set(std::int32_t seconds) {
  m_duration = seconds;
  Start();
}

void Kel_UHR_SAND::Start() {
  m_startTicks = Ticks();
  ReadLocalTime(&m_time);
  m_end = m_time;
  m_weekWrapped = AddSeconds(m_duration, &m_end);
  m_expired = false;
  m_remaining = m_duration;
}

bool Kel_UHR_SAND::Expired() {
  if (m_expired) {
    return true;
  }
  ReadLocalTime(&m_time);
  m_remaining = static_cast<double>(m_duration) - SecondsSince(m_startTicks);
  if (m_remaining > 0.0) {
    return false;
  }
  m_expired = true;
  return true;
}

// --- Packed stamps ---

WORD PackDosDate(const SYSTEMTIME* time, WORD* date) {
  if (time == nullptr) {
    return 0;
  }
  // Seven bits of year: a year outside 1980-2107 is held at the nearest end rather than
  // spilling into the month bits.
  std::int32_t year = static_cast<std::int32_t>(time->wYear) - 1980;
  year = year < 0 ? 0 : (year > 127 ? 127 : year);
  const WORD packed =
      static_cast<WORD>(((year * 16 + (time->wMonth & 15)) * 32) + (time->wDay & 31));
  if (date != nullptr) {
    *date = packed;
  }
  return packed;
}

WORD PackDosTime(const SYSTEMTIME* time, WORD* word) {
  if (time == nullptr) {
    return 0;
  }
  const WORD packed = static_cast<WORD>(((time->wHour & 31) * 64 + (time->wMinute & 63)) * 32 +
                                        ((time->wSecond / 2) & 31));
  if (word != nullptr) {
    *word = packed;
  }
  return packed;
}

DWORD PackDosDateTime(const SYSTEMTIME* time, DWORD* stamp) {
  if (time == nullptr) {
    return 0;
  }
  const DWORD packed = (static_cast<DWORD>(PackDosDate(time, nullptr)) << 16) |
                       static_cast<DWORD>(PackDosTime(time, nullptr));
  if (stamp != nullptr) {
    *stamp = packed;
  }
  return packed;
}

DWORD CurrentDosDateTime() {
  SYSTEMTIME now{};
  Kel_UHR::ReadLocalTime(&now);
  return PackDosDateTime(&now, nullptr);
}

void UnpackDosDate(SYSTEMTIME* time, WORD date) {
  if (time == nullptr) {
    return;
  }
  time->wDay = static_cast<WORD>(date & 31);
  time->wMonth = static_cast<WORD>((date >> 5) & 15);
  time->wYear = static_cast<WORD>((date >> 9) + 1980);
}

void UnpackDosTime(SYSTEMTIME* time, WORD word) {
  if (time == nullptr) {
    return;
  }
  time->wSecond = static_cast<WORD>((word & 31) * 2);
  time->wMinute = static_cast<WORD>((word >> 5) & 63);
  time->wHour = static_cast<WORD>(word >> 11);
}

// --- Registry ---

bool ReadRegistryDefault(HKEY root, const char* subKey, char* buffer) {
  if (buffer == nullptr) {
    return false;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  // The value names a program to start, so it must be a text and must end inside the buffer:
  // one byte is kept back for the terminator the registry does not promise.
  DWORD type = 0;
  DWORD size = kRegistryBufferSize - 1;
  const LONG status =
      RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) {
    buffer[0] = '\0';
    return false;
  }
  buffer[size < kRegistryBufferSize ? size : kRegistryBufferSize - 1] = '\0';
  return true;
}
