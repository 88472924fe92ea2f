// DOS direct console output: one byte at a time through an ANSI.SYS-style
// interpreter over the video memory (CR, LF, BS, BEL, wrap at column 80,
// ESC [ ... H f A B C D J K m s u).
#pragma once

#include <cstdint>

namespace pc {

// DOS function 06h: writes one byte to the console at the cursor.
void DosConsoleOut(uint8_t ch);

}  // namespace pc
