// TIMCRED: time spent in sysop chat or the DOS shell is given back to the caller.
#pragma once

#include <cstdint>

void TimeCredit(int16_t mode);

// A count of minutes taken to the nearest whole minute for a 16-bit field. An exact
// half goes up, in the caller's favour; values beyond the field's range are held at
// its ends.
int16_t RoundMinutes(double minutes);
