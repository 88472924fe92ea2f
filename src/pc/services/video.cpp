// BIOS video services over the machine's video memory.
#include "pc/services/video.h"

#include <algorithm>

#include "pc/hardware/board.h"

namespace pc {
namespace {

constexpr uint8_t kBel = 7;
constexpr uint8_t kBs = 8;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;

int ClampRow(int row) { return std::clamp(row, 0, kScreenRows - 1); }
int ClampCol(int col) { return std::clamp(col, 0, kScreenCols - 1); }

}  // namespace

void VideoMemory::Clear(int top, int left, int bottom, int right, uint8_t attr) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) cells[r][c] = Cell{' ', attr};
  dirty = true;
}

void VideoMemory::ScrollUp(int count, int top, int left, int bottom, int right, uint8_t attr) {
  top = ClampRow(top);
  bottom = ClampRow(bottom);
  left = ClampCol(left);
  right = ClampCol(right);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (count <= 0 || count >= height) {
    Clear(top, left, bottom, right, attr);
    return;
  }
  for (int r = top; r + count <= bottom; ++r)
    std::copy(&cells[r + count][left], &cells[r + count][right] + 1, &cells[r][left]);
  Clear(bottom - count + 1, left, bottom, right, attr);
}

void VideoMemory::MoveCursor(int newRow, int newCol) {
  row = ClampRow(newRow);
  col = ClampCol(newCol);
  dirty = true;
}

void VideoMemory::Put(uint8_t ch, uint8_t attr) {
  cells[row][col] = Cell{ch, attr};
  dirty = true;
}

void VideoMemory::NextLine(uint8_t attr) {
  col = 0;
  if (row < kScreenRows - 1) {
    ++row;
  } else {
    ScrollUp(1, 0, 0, kScreenRows - 1, kScreenCols - 1, attr);
  }
  dirty = true;
}

void VideoMemory::Advance(uint8_t scrollAttr) {
  if (col < kScreenCols - 1) {
    ++col;
    dirty = true;
    return;
  }
  NextLine(scrollAttr);
}

void BiosSetCursor(int row, int col) {
  Board& m = Board::Current();
  m.Enter(false);
  m.video.MoveCursor(row, col);
  m.ScreenChanged();
}

void BiosGetCursor(int& row, int& col) {
  Board& m = Board::Current();
  row = m.video.row;
  col = m.video.col;
}

void BiosSetCursorShape(uint16_t shape) {
  Board& m = Board::Current();
  m.Enter(false);
  m.video.cursorShape = shape;
  m.ScreenChanged();
}

uint16_t BiosGetCursorShape() { return Board::Current().video.cursorShape; }

int BiosVideoMode() { return Board::Current().video.mode; }

void BiosScrollUp(int count, int top, int left, int bottom, int right, uint8_t attr) {
  Board& m = Board::Current();
  m.Enter(false);
  m.video.ScrollUp(count, top, left, bottom, right, attr);
  m.ScreenChanged();
}

void BiosWriteCharOnly(uint8_t ch) {
  Board& m = Board::Current();
  m.Enter(false);
  VideoMemory& v = m.video;
  v.Put(ch, v.cells[v.row][v.col].attr);
  m.ScreenChanged();
}

// New lines scrolled in take the attribute of the cell at the cursor, as the
// BIOS does.
void BiosTeletype(uint8_t ch) {
  Board& m = Board::Current();
  m.Enter(false);
  VideoMemory& v = m.video;
  uint8_t attr = v.cells[v.row][v.col].attr;
  switch (ch) {
    case kBel:
      break;
    case kBs:
      if (v.col > 0) --v.col;
      break;
    case kCr:
      v.col = 0;
      break;
    case kLf:
      if (v.row < kScreenRows - 1)
        ++v.row;
      else
        v.ScrollUp(1, 0, 0, kScreenRows - 1, kScreenCols - 1, attr);
      break;
    default:
      v.Put(ch, attr);
      v.Advance(attr);
      break;
  }
  m.ScreenChanged();
}

Cell BiosReadCell(int row, int col) {
  return Board::Current().video.cells[ClampRow(row)][ClampCol(col)];
}

}  // namespace pc
