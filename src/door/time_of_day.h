// GETTIME: the clock in whole seconds since 1970 (only differences are used).
#pragma once

#include <cstdint>
#include <string>

int32_t GetTime();

// The formula of GetTime for a given date and time.
int32_t GetTimeFor(int year, int month, int day, int hour, int minute, int second);

// Seconds from an earlier GetTime value to now. The count is taken modulo 2^32,
// so an interval that spans the wrap of the 32-bit count (in 2038) stays right.
int32_t SecondsSince(int32_t start);

// The local time of day as hh:mm, for the texts the sysop reads.
std::string ClockNow();
