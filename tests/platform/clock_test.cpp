/*
 * Checks the conversion between calendar time and file times, which count 100-nanosecond units
 * from 1601, along with the limits each direction enforces and the replaceable time sources.
 * Conversions are compared with fixed pairs, so a mistake made equally in both directions still
 * shows. The last test sets a fake value, reads it back, and then returns to the real source by
 * setting zero.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/program_test.h"

using namespace platform;

using Clock = test::ProgramTest;

TEST_F(Clock, FileTimesAndSystemTimesConvertBothWays) {
  struct Case {
    SystemTime time;
    FileTime fileTime;
  };
  // year, month, dayOfWeek (0 Sunday), day, hour, minute, second, milliseconds
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ULL},
      {{2004, 5, 4, 6, 7, 8, 9, 500}, 127283008895000000ULL},
      {{2026, 12, 2, 22, 23, 59, 59, 999}, 134424575999990000ULL},
  };
  for (const Case& c : cases) {
    FileTime fileTime = 0;
    ASSERT_TRUE(SystemTimeToFileTime(c.time, fileTime)) << c.time.year;
    EXPECT_EQ(fileTime, c.fileTime) << c.time.year;
    SystemTime back;
    ASSERT_TRUE(FileTimeToSystemTime(c.fileTime, back));
    EXPECT_EQ(std::vector<int>({back.year, back.month, back.dayOfWeek, back.day, back.hour,
                                back.minute, back.second, back.milliseconds}),
              std::vector<int>({c.time.year, c.time.month, c.time.dayOfWeek, c.time.day,
                                c.time.hour, c.time.minute, c.time.second, c.time.milliseconds}));
  }
}

TEST_F(Clock, OutOfRangeValuesAreRefused) {
  FileTime out = 0;
  for (SystemTime bad : {SystemTime{1600, 12, 0, 31, 0, 0, 0, 0}, SystemTime{1900, 2, 0, 29},
                         SystemTime{2001, 13, 0, 1}, SystemTime{2001, 4, 0, 31},
                         SystemTime{2001, 1, 0, 0}, SystemTime{2001, 1, 0, 1, 24},
                         SystemTime{2001, 1, 0, 1, 0, 60}, SystemTime{2001, 1, 0, 1, 0, 0, 0, 1000},
                         SystemTime{30828, 1, 0, 1}}) {
    EXPECT_FALSE(SystemTimeToFileTime(bad, out)) << bad.year << "-" << bad.month << "-" << bad.day;
  }
  SystemTime time;
  // A file time with the top bit set is refused, and 2^63 - 1, just below it, is the latest
  // accepted. That moment falls in 30828, a year the opposite conversion already refuses.
  EXPECT_FALSE(FileTimeToSystemTime(FileTime(1) << 63, time));
  EXPECT_TRUE(FileTimeToSystemTime((FileTime(1) << 63) - 1, time));
  EXPECT_EQ(time.year, 30828);
}

TEST_F(Clock, FakesReplaceTheTickCountAndTheClock) {
  SetFakeTickCount(4000000000u);
  EXPECT_EQ(TickCount(), 4000000000u);
  SetFakeTickCount(0);
  uint32_t a = TickCount();
  uint32_t b = TickCount();
  // Unsigned subtraction keeps the difference right even if the count wraps between the two reads.
  EXPECT_LE(b - a, 1000u);
  SetFakeFileTime(127283008895000000ULL);
  EXPECT_EQ(CurrentFileTime(), 127283008895000000ULL);
  SetFakeFileTime(0);
  EXPECT_GT(CurrentFileTime(), 134000000000000000ULL);  // after 2025
}
