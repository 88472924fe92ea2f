// GETTIME: the clock in whole seconds since 1970 (only differences are used).
#pragma once

#include <cstdint>

int32_t GetTime();

// The formula of GetTime for a given date and time.
int32_t GetTimeFor(int year, int month, int day, int hour, int minute, int second);
