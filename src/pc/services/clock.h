// DOS date and time services, backed by the host clock (a virtual clock in tests).
#pragma once

#include <cstdint>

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

// The program's rules on the clock change nothing before `seconds` whole seconds
// after the second of its latest clock reading: a machine left waiting may sleep
// until then instead of waking at every whole second, while a key or a received
// byte still wakes it at once. Good until the program next acts (output, a key
// taken), the machine next goes idle or the program says it again (1 or less:
// the next whole second), so a waiting loop on the clock says it on every pass.
void DosQuietSeconds(int32_t seconds);

// Seconds since local midnight, with hundredths.
double DosTimer();

}  // namespace pc
