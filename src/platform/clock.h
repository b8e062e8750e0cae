#pragma once
// The tick count, the clock and file-time conversions.

#include <cstdint>

#include "platform/file_system.h"

namespace platform {

struct SystemTime {
  uint16_t year = 1601;
  uint16_t month = 1;
  uint16_t dayOfWeek = 1;
  uint16_t day = 1;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;
};

// Milliseconds since an arbitrary start (GetTickCount), wrapping at 2^32.
uint32_t TickCount();
// The current time as a FILETIME (UTC).
FileTime CurrentFileTime();
// The host's clock in nanoseconds since 1970, as file times on the host count (never faked).
int64_t HostTimeNanoseconds();
// FileTimeToSystemTime / SystemTimeToFileTime (no time-zone conversion). False for values out
// of range.
bool FileTimeToSystemTime(FileTime time, SystemTime& out);
bool SystemTimeToFileTime(const SystemTime& time, FileTime& out);

// Test hook: a fixed tick count and clock (0 restores the real ones).
void SetFakeTickCount(uint32_t ticks);
void SetFakeFileTime(FileTime time);

}  // namespace platform
