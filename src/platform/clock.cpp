/*
 * Reads the host's clocks and converts between file times, which count 100-nanosecond units from
 * 1601, and calendar fields. Both conversions split the value into whole days and a time of day,
 * and reach the calendar through a day number relative to 1970. A nonzero fake value, held for the
 * whole process, replaces the matching clock reading until it is set back to 0.
 */
#include "platform/clock.h"

#include <time.h>

#include <chrono>

namespace platform {

namespace {

// FILETIME of 1970-01-01 (the Unix epoch).
constexpr FileTime kUnixEpoch = 116444736000000000ULL;
constexpr FileTime kTicksPerMillisecond = 10000;
constexpr FileTime kTicksPerDay = 864000000000ULL;
// SystemTimeToFileTime accepts years up to 30827.
constexpr uint16_t kLastYear = 30827;

uint32_t fakeTicks = 0;
FileTime fakeFileTime = 0;

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so a leap day falls at the end of its year and shifts no later
  // month; January and February belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are lowered first to round down; yoe then
  // stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 is the day number of 1970-01-01 counted from
  // 0000-03-01. For 1601-01-01: era 4, yoe 0, doy 306, giving 584388 + 306 - 719468 = -134774.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days passed so far in the era, so that dividing by 365 gives the year even
  // on a leap year's last day.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y = yoe + era * 400 + (m <= 2);
}

const int64_t kDaysTo1601 = DaysFromCivil(1601, 1, 1);

}  // namespace

uint32_t TickCount() {
  if (fakeTicks != 0) return fakeTicks;
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, which makes the count wrap after about 49.7 days.
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

FileTime CurrentFileTime() {
  if (fakeFileTime != 0) return fakeFileTime;
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto units = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
  return kUnixEpoch + static_cast<FileTime>(units);
}

bool FileTimeToSystemTime(FileTime time, SystemTime& out) {
  // FILETIME values at or beyond 2^63 are rejected, as on Windows.
  if (time >= (FileTime(1) << 63)) return false;
  int64_t days = static_cast<int64_t>(time / kTicksPerDay);
  FileTime rest = time % kTicksPerDay;
  int64_t y, m, d;
  CivilFromDays(days + kDaysTo1601, y, m, d);
  out.year = static_cast<uint16_t>(y);
  out.month = static_cast<uint16_t>(m);
  out.day = static_cast<uint16_t>(d);
  // 1601-01-01 was a Monday; Sunday is 0.
  out.dayOfWeek = static_cast<uint16_t>((days + 1) % 7);
  FileTime ms = rest / kTicksPerMillisecond;
  out.milliseconds = static_cast<uint16_t>(ms % 1000);
  out.second = static_cast<uint16_t>(ms / 1000 % 60);
  out.minute = static_cast<uint16_t>(ms / 60000 % 60);
  out.hour = static_cast<uint16_t>(ms / 3600000);
  return true;
}

bool SystemTimeToFileTime(const SystemTime& time, FileTime& out) {
  // The month is tested before DaysInMonth uses it as an index. The day of the week is not looked
  // at, and a refused time leaves `out` untouched.
  if (time.year < 1601 || time.year > kLastYear || time.month < 1 || time.month > 12 ||
      time.day < 1 || time.day > DaysInMonth(time.year, time.month) || time.hour > 23 ||
      time.minute > 59 || time.second > 59 || time.milliseconds > 999) {
    return false;
  }
  int64_t days = DaysFromCivil(time.year, time.month, time.day) - kDaysTo1601;
  FileTime ms = ((static_cast<FileTime>(time.hour) * 60 + time.minute) * 60 + time.second) * 1000 +
                time.milliseconds;
  out = static_cast<FileTime>(days) * kTicksPerDay + ms * kTicksPerMillisecond;
  return true;
}

void SetFakeTickCount(uint32_t ticks) { fakeTicks = ticks; }
void SetFakeFileTime(FileTime time) { fakeFileTime = time; }

int64_t HostTimeNanoseconds() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace platform
