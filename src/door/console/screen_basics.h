// Screen basics shared by every screen the door shows (the game's and the
// standings'): whole rows cleared, a number right-aligned in its columns, and
// the caller's one-key answer.
#pragma once

#include <cstdint>
#include <string>

#include "text/right_num.h"

// Clears rows first to last, each from column 1 to its end.
void ClearRows(int16_t first, int16_t last);
// The value right-aligned in width columns (text/right_num.h).
using text::RightNum;
// One key from the caller, asked for after anything typed before is dropped.
std::string GetKey();
