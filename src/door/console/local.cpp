// The sysop's screen and keyboard through the video and keyboard BIOS.
#include "door/console/local.h"

#include "pc/services/keyboard.h"
#include "pc/services/video.h"

namespace {

constexpr int kLastWindowRow = 22;
constexpr int kLastScreenRow = 24;
constexpr int kLastCol = 79;
constexpr uint8_t kBlankAttr = 7;

constexpr uint16_t kHiddenCursor = 0x2000;
constexpr uint16_t kMonoCursor = 0x0C0D;    // scan lines 12-13
constexpr uint16_t kColourCursor = 0x0607;  // scan lines 6-7
constexpr int kMonoMode = 7;

}  // namespace

void LocalClearWindow() {
  pc::BiosScrollUp(0, 0, 0, kLastWindowRow, kLastCol, kBlankAttr);
  pc::BiosSetCursor(0, 0);
}

void LocalClearScreen() {
  pc::BiosScrollUp(0, 0, 0, kLastScreenRow, kLastCol, kBlankAttr);
  pc::BiosSetCursor(0, 0);
}

uint16_t LocalGetCursor() {
  int row = 0;
  int col = 0;
  pc::BiosGetCursor(row, col);
  return static_cast<uint16_t>(((row & 0xFF) << 8) | (col & 0xFF));
}

void LocalSetCursor(uint16_t position) { pc::BiosSetCursor(position >> 8, position & 0xFF); }

void LocalShowCursor(int16_t show) {
  if (show == 0) {
    pc::BiosSetCursorShape(kHiddenCursor);
    return;
  }
  pc::BiosSetCursorShape(pc::BiosVideoMode() == kMonoMode ? kMonoCursor : kColourCursor);
}

// Characters that would fall past column 80 are dropped: the row never wraps.
void LocalWriteRaw(std::string_view text) {
  int row = 0;
  int col = 0;
  pc::BiosGetCursor(row, col);
  for (char ch : text) {
    pc::BiosWriteCharOnly(static_cast<uint8_t>(ch));
    if (col == kLastCol) return;  // the cursor stays on the row's last cell
    ++col;
    pc::BiosSetCursor(row, col);
  }
}

int16_t LocalKeyRead() {
  uint16_t key = pc::BiosKeyRead();
  uint8_t ascii = key & 0xFF;
  if (ascii != 0) return ascii;
  return static_cast<int16_t>(256 + (key >> 8));
}

uint16_t LocalKeyPeek() { return pc::BiosKeyPeek(); }

bool LocalConsolePresent() { return pc::BiosLocalConsolePresent(); }
