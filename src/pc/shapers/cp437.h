// Code page 437 to Unicode.
#pragma once

#include <cstdint>

namespace pc {

// The glyph a PC shows for a byte, control codes included (0x01 is a smiley).
char32_t Cp437ToUnicode(uint8_t byte);

// The byte whose glyph is the given character; '?' when there is none.
uint8_t UnicodeToCp437(char32_t ch);

}  // namespace pc
