// GETRAND: a random integer in a range; the program's only source of chance.
#pragma once

#include <cstdint>

int16_t GetRand(int16_t lo, int16_t hi);

// A replacement source of draws for tests, which script the dice and High
// Roller's draws through it. The program itself never sets it; while it is null
// every draw comes from the generator.
using RandSource = int16_t (*)(int16_t lo, int16_t hi);
extern RandSource GetRandSource;
