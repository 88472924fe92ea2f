// RANDOM1: the program's subtractive random generator with its shuffle table.
#pragma once

#include <cstdint>
#include <string_view>

void SeedRandom(std::string_view seedText);
int32_t NextRandom();

// Seeds once at start-up from the date, the time and the seconds since midnight.
void SeedRandomAtStartup();
