// The text screen of the PC: 80x25 cells, the cursor of page 0 and its shape.
// The BIOS services and the console interpreter both work on it.
#pragma once

#include <cstdint>

namespace pc {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

// One character of the screen and its colour attribute.
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

struct VideoMemory {
  Cell cells[kScreenRows][kScreenCols];
  int row = 0;
  int col = 0;
  uint16_t cursorShape = 0x0607;
  int mode = 3;
  bool dirty = true;  // changed since the sysop's terminal was last drawn

  // Fills the window with blanks of attr.
  void Clear(int top, int left, int bottom, int right, uint8_t attr);

  // Moves the window's lines up by count, blanking the lines that come in.
  void ScrollUp(int count, int top, int left, int bottom, int right, uint8_t attr);

  // Moves the cursor, kept on the screen.
  void MoveCursor(int newRow, int newCol);

  // Stores a character and attribute at the cursor; the cursor stays.
  void Put(uint8_t ch, uint8_t attr);

  // Moves to the start of the next line, scrolling the whole screen at the
  // bottom with blanks of attr.
  void NextLine(uint8_t attr);

  // Moves one column right, wrapping to the next line after column 80.
  void Advance(uint8_t scrollAttr);
};

}  // namespace pc
