// Terminal settings of host descriptors: raw mode for a line, and putting the
// settings back when the program ends.
#pragma once

#include <termios.h>

namespace pc {

// A terminal descriptor's settings as they were before the program changed them.
struct SavedTerminal {
  int fd = -1;
  termios original{};
};

// Switches a terminal to raw mode (no echo, no line editing, no signals, no
// output translation); saved receives the previous settings. False when fd is
// not a terminal.
bool MakeTerminalRaw(int fd, SavedTerminal& saved);

// Puts the saved settings back.
void RestoreTerminal(const SavedTerminal& saved);

// The termios speed for a line speed in bits per second; false when the
// terminal driver has none.
bool TerminalSpeedFor(int baud, speed_t& speed);

}  // namespace pc
