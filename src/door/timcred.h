// TIMCRED: time spent in sysop chat or the DOS shell is given back to the caller.
#pragma once

#include <cstdint>

void TimeCredit(int16_t mode);
