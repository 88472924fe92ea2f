// GETRAND: a random integer in a range; the program's only source of chance.
#pragma once

#include <cstdint>

int16_t GetRand(int16_t lo, int16_t hi);
