// BIOS video services of the PC: an 80x25 colour text screen, page 0.
// Rows and columns are 0-based here, as the BIOS takes them.
#pragma once

#include <cstdint>

#include "pc/hardware/video_memory.h"

namespace pc {

// Cursor position of page 0.
void BiosSetCursor(int row, int col);
void BiosGetCursor(int& row, int& col);

// Cursor shape: high byte start scan line (bit 0x20 hides the cursor), low byte end line.
void BiosSetCursorShape(uint16_t shape);
uint16_t BiosGetCursorShape();

// Current video mode: 3 (colour text) or 7 (monochrome text).
int BiosVideoMode();

// Scrolls the window up by count lines (0 clears it), filling with blanks of attr.
void BiosScrollUp(int count, int top, int left, int bottom, int right, uint8_t attr);

// Writes a character at the cursor, keeping the cell's attribute; the cursor stays.
void BiosWriteCharOnly(uint8_t ch);

// Writes a character at the cursor with the cell's attribute and advances
// (CR, LF, BS and BEL handled, wrap at column 80, scroll at the bottom).
void BiosTeletype(uint8_t ch);

// Reads one cell of the screen (for the door's own use and for inspection).
Cell BiosReadCell(int row, int col);

}  // namespace pc
