// GETTIME: whole seconds since 1970 from the PC's date and time.
//
// The count is fed from universal time, not the local time of day: only its
// differences are used (time left, waits, the no-response watch), and local time
// jumps by an hour at each daylight-saving change, which would cut a caller off or
// give an hour away. The sysop's clock texts stay in local time (ClockNow).
#include "door/time_of_day.h"

#include <cstdio>

#include "pc/services/clock.h"

namespace {

// Days before each month, less one, so that 1 January is day 0.
constexpr int kDaysBefore[12] = {-1, 30, 58, 89, 119, 150, 180, 211, 242, 272, 303, 333};

// Seconds from 1970-01-01 to 1980-01-01.
constexpr int64_t kEpoch1980 = 315532800;

}  // namespace

// Every year divisible by 4 is a leap year: right for 1980 to 2099.
int32_t GetTimeFor(int year, int month, int day, int hour, int minute, int second) {
  if (month < 1) month = 1;
  if (month > 12) month = 12;
  int64_t y = year - 1980;
  int64_t days = 365 * y + (y + 3) / 4 + kDaysBefore[month - 1] + day;
  if (y % 4 == 0 && month > 2) ++days;
  int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second + kEpoch1980;
  // A signed 32-bit count: past 2038 it wraps, and SecondsSince allows for that.
  return static_cast<int32_t>(static_cast<uint32_t>(seconds));
}

int32_t GetTime() {
  pc::DosDateTime now = pc::DosUtcNow();
  return GetTimeFor(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

int32_t SecondsSince(int32_t start) {
  return static_cast<int32_t>(static_cast<uint32_t>(GetTime()) - static_cast<uint32_t>(start));
}

std::string ClockNow() {
  pc::DosDateTime now = pc::DosLocalNow();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", now.hour % 100, now.minute % 100);
  return text;
}
