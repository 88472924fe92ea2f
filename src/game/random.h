// RANDOM1: the program's subtractive random generator with its shuffle table.
#pragma once

#include <cstdint>
#include <string_view>

void SeedRandom(std::string_view seedText);
int32_t NextRandom();

// Seeds once at start-up from the date, the time and the seconds since midnight.
void SeedRandomAtStartup();

// Entry 1 to 97 of the generator's table, for inspection; -1 outside that range.
int32_t RandomEntry(int16_t index);

// Puts the generator back to its unseeded start (an all-zero table: every draw
// is 0 until it is seeded).
void ResetRandomState();
