// Numbers in fixed-width cells, as every screen, bulletin and list of the door
// shows them.
#pragma once

#include <cstdint>
#include <string>

namespace text {

// The value right-aligned in width columns; a value wider keeps its last digits.
std::string RightNum(int16_t value, int16_t width);

}  // namespace text
