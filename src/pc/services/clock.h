// DOS date and time services, backed by the host clock (a virtual clock in tests).
#pragma once

namespace pc {

struct DosDateTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// The local date and time (DOS functions 2Ah and 2Ch).
DosDateTime DosLocalNow();

// The same moment as universal time; used where only differences count, so that
// a daylight-saving change never makes the count jump.
DosDateTime DosUtcNow();

// Seconds since local midnight, with hundredths.
double DosTimer();

}  // namespace pc
