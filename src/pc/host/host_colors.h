// How a PC text attribute (blink, background, foreground) is shown on a curses
// terminal: the two curses colours and the extra attributes.
#pragma once

#include <cstdint>

namespace pc {

struct CellStyle {
  int foreground = -1;  // curses colour number; -1 on a terminal without colours
  int background = -1;
  bool bold = false;     // bright foreground on a terminal with only 8 colours
  bool blink = false;    // attribute bit 7
  bool reverse = false;  // a coloured background on a terminal without colours
};

// The style for attr on a terminal with the given number of colours (0 = none).
CellStyle StyleForAttribute(uint8_t attr, int colors);

}  // namespace pc
