// Screen basics shared by every screen the door shows (the game's and the
// standings'): whole rows cleared, a number right-aligned in its columns, and
// the caller's one-key answer.
#pragma once

#include <cstdint>
#include <string>

// Clears rows first to last, each from column 1 to its end.
void ClearRows(int16_t first, int16_t last);
// The value right-aligned in width columns; a value wider keeps its last digits.
std::string RightNum(int16_t value, int16_t width);
// One key from the caller, asked for after anything typed before is dropped.
std::string GetKey();
