// Clocks: a local date and time, a stop-watch, a count-down, the packed MS-DOS date and time
// stamp, and the one registry read of a key's default value.
#ifndef SERANTO_BASE_KEL_UHR_H
#define SERANTO_BASE_KEL_UHR_H

#include <windows.h>

#include <cstdint>

class Kel_BLC;

// Where the clocks take their time from: the local clock for dates and shown times, and a
// monotonic millisecond counter for every measured interval. Tests put their own in.
struct Kel_CLOCK_SOURCE {
  void (*localTime)(SYSTEMTIME* out);
  DWORD (*ticks)();
};

class Kel_UHR {
 public:
  Kel_UHR();
  virtual ~Kel_UHR();
  virtual bool Now();

  void Update();
  const SYSTEMTIME& Time() const { return m_time; }

  static void ReadLocalTime(SYSTEMTIME* out);
  // Seconds from b to a over day of week and time of day only; 0 when either is null.
  static double SecondsBetween(const SYSTEMTIME* a, const SYSTEMTIME* b);
  // Moves t forward by s seconds within the week; true when the day of week wrapped.
  static bool AddSeconds(std::int32_t s, SYSTEMTIME* t);

  // Null restores the system's clocks; gives the source in use before.
  static const Kel_CLOCK_SOURCE* SetClockSource(const Kel_CLOCK_SOURCE* source);
  static DWORD Ticks();

 protected:
  SYSTEMTIME m_time;
};

class Kel_UHR_STOP : public Kel_UHR {
 public:
  Kel_UHR_STOP();
  ~Kel_UHR_STOP() override;
  bool Now() override;

  void Start();
  void Stop();
  double Elapsed() const { return m_elapsed; }
  const SYSTEMTIME& StartTime() const { return m_start; }
  // Every `placeholder` of the target from its position on becomes the elapsed seconds.
  void FormatElapsed(const char* placeholder, Kel_BLC* target) const;

 private:
  SYSTEMTIME m_start;
  double m_elapsed = 0.0;
  DWORD m_startTicks = 0;
};

class Kel_UHR_SAND : public Kel_UHR {
 public:
  Kel_UHR_SAND();
  ~Kel_UHR_SAND() override;
  bool Now() override;

  void Set(std::int32_t seconds);
  void Start();
  bool Expired();

  std::int32_t Duration() const { return m_duration; }
  double Remaining() const { return m_remaining; }
  bool WeekWrapped() const { return m_weekWrapped; }
  const SYSTEMTIME& EndTime() const { return m_end; }

 private:
  SYSTEMTIME m_end;
  std::int32_t m_duration = 0;
  bool m_weekWrapped = false;
  bool m_expired = false;
  double m_remaining = 0.0;
  DWORD m_startTicks = 0;
};

// Packed stamps: date word (year - 1980, month, day), time word (hour, minute, second / 2),
// stamp = date << 16 | time. Null arguments give 0 and change nothing.
WORD PackDosDate(const SYSTEMTIME* time, WORD* date);
WORD PackDosTime(const SYSTEMTIME* time, WORD* word);
DWORD PackDosDateTime(const SYSTEMTIME* time, DWORD* stamp);
DWORD CurrentDosDateTime();
void UnpackDosDate(SYSTEMTIME* time, WORD date);
void UnpackDosTime(SYSTEMTIME* time, WORD word);

// Size of the buffer ReadRegistryDefault fills (the program's path size).
inline constexpr DWORD kRegistryBufferSize = 1265;
// The default value of a key as a terminated text in a buffer of kRegistryBufferSize bytes.
bool ReadRegistryDefault(HKEY root, const char* subKey, char* buffer);

#endif
