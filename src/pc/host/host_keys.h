// The sysop's keys as curses reports them, turned into PC keys (scan code x 256
// + ASCII code) as the BIOS of a PC with a US keyboard gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// Decodes one key: a character (isKeyCode false) or a curses key code such as
// KEY_F(1). False for keys a PC keyboard does not have; they are dropped.
bool DecodeCursesKey(int code, bool isKeyCode, uint16_t& pcKey);

struct KeySequence {
  std::string sequence;
  int keyCode;
};

// Escape sequences that common terminals send for the PC's keys (modified
// function keys, Home and End variants) and that a terminal description may
// leave out; each is taught to curses unless it already knows the sequence.
std::vector<KeySequence> ExtraKeySequences();

}  // namespace pc
