// DOS date and time services over the machine's clock source.
#include "pc/services/clock.h"

#include <ctime>

#include "pc/hardware/clock_source.h"
#include "pc/hardware/board.h"

namespace pc {
namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kSecondsPerDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  int64_t era = FloorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

DosDateTime DateTimeAt(int64_t micros) {
  int64_t seconds = FloorDiv(micros, kMicrosPerSecond);
  int64_t fraction = micros - seconds * kMicrosPerSecond;
  int64_t days = FloorDiv(seconds, kSecondsPerDay);
  int64_t secondOfDay = seconds - days * kSecondsPerDay;
  DosDateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(secondOfDay / 3600);
  t.minute = static_cast<int>(secondOfDay / 60 % 60);
  t.second = static_cast<int>(secondOfDay % 60);
  t.hundredths = static_cast<int>(fraction / 10000);
  return t;
}

// Reads the clock at a pump point and remembers the moment read.
int64_t ClockMicros() {
  Board& m = Board::Current();
  m.Enter(true);
  int64_t now = m.clock.NowMicros();
  m.NoteClockRead(now);
  return now;
}

int64_t LocalMicros() {
  Board& m = Board::Current();
  int64_t now = ClockMicros();
  return now + int64_t{m.clock.LocalOffsetAt(now)} * kMicrosPerSecond;
}

}  // namespace

int64_t MicrosFromCivil(int year, int month, int day, int hour, int minute, int second) {
  int64_t seconds = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  return seconds * kMicrosPerSecond;
}

int64_t HostClock::NowMicros() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t{ts.tv_sec} * kMicrosPerSecond + ts.tv_nsec / 1000;
}

int32_t HostClock::LocalOffsetAt(int64_t micros) const {
  time_t seconds = static_cast<time_t>(FloorDiv(micros, kMicrosPerSecond));
  tm local{};
  if (!localtime_r(&seconds, &local)) return 0;
  return static_cast<int32_t>(local.tm_gmtoff);
}

DosDateTime DosLocalNow() { return DateTimeAt(LocalMicros()); }

DosDateTime DosUtcNow() { return DateTimeAt(ClockMicros()); }

void DosQuietSeconds(int32_t seconds) {
  Board& m = Board::Current();
  if (seconds <= 1) {  // the next whole second: the machine's own wake
    m.SetQuietUntil(-1);
    return;
  }
  int64_t second = FloorDiv(m.LastClockRead(), kMicrosPerSecond);
  m.SetQuietUntil((second + seconds) * kMicrosPerSecond);
}

double DosTimer() {
  DosDateTime t = DosLocalNow();
  return t.hour * 3600 + t.minute * 60 + t.second + t.hundredths / 100.0;
}

}  // namespace pc
