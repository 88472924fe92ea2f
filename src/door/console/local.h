// Local screen and keyboard primitives: the sysop's side only, never sent.
#pragma once

#include <cstdint>
#include <string_view>

void LocalClearWindow();   // rows 1-23 blanked (attribute 7), cursor home
void LocalClearScreen();   // rows 1-25 blanked (attribute 7), cursor home
uint16_t LocalGetCursor();  // high byte row - 1, low byte column - 1
void LocalSetCursor(uint16_t position);
void LocalShowCursor(int16_t show);
void LocalWriteRaw(std::string_view text);

// ASCII code, or 256 + scan code when the ASCII code is 0; waits for a key.
int16_t LocalKeyRead();
// 0 when no key waits, else scan code x 256 + ASCII code; the key stays.
uint16_t LocalKeyPeek();
// Whether the sysop's keyboard and screen are there (a terminal that went away,
// or a door started without one, has none).
bool LocalConsolePresent();
