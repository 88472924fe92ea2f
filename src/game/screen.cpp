// The game screen: the title bar, the board with its score sheet and message
// box, the message lines and the prompt line.
#include "game/screen.h"

#include <string>

#include "door/console/output.h"
#include "door/session.h"
#include "game/dice.h"

int16_t promptCol;

namespace {

constexpr int16_t kMessageCol = 7;
constexpr int16_t kMessageWidth = 38;

constexpr char kSheetHeader[] =
    " Rnd    1st    Rolls    Pts    Tot      Rnd    1st    Rolls    Pts    Tot ";
static_assert(sizeof(kSheetHeader) - 1 == 74);

std::string Repeated(char ch, int count) { return std::string(count > 0 ? count : 0, ch); }

const char* MessageColor(int16_t row) {
  switch (row) {
    case 17: return "\x1b[0;1;32m";
    case 18: return "\x1b[0;1;36m";
    case 19: return "\x1b[0;1;31m";
    default: return nullptr;
  }
}

}  // namespace

void DrawTitleBar() {
  std::string rising = Repeated('\xb0', 10) + Repeated('\xb1', 10) + Repeated('\xb2', 10);
  std::string falling = Repeated('\xb2', 10) + Repeated('\xb1', 10) + Repeated('\xb0', 10);
  DoorColor("\x1b[0;1;31m");
  DoorPrintAt(1, 5, rising);
  DoorColor("\x1b[0;1;36m");
  DoorPrintAt(1, 35, " ZORBELLA ");
  DoorColor("\x1b[0;1;31m");
  DoorPrintAt(1, 45, falling);
}

void DrawBoard() {
  DrawDieFrame(16, 52, 7);
  DrawDieFrame(16, 65, 7);
  DoorColor("\x1b[0;36m");
  DrawBox(16, 6, 38);
  DoorColor("\x1b[0;30;47m");
  DoorPrintAt(4, (80 - 74) / 2, kSheetHeader);
  DoorColor("\x1b[0;37;44m");
  std::string blank(74, ' ');
  for (int16_t row = 5; row <= 15; ++row) DoorPrintAt(row, 3, blank);
}

void DrawBox(int16_t row, int16_t col, int16_t width) {
  DoorPrintAt(row, col, "\xda" + Repeated('\xc4', width) + "\xbf");
  std::string side = "\xb3" + Repeated(' ', width) + "\xb3";
  for (int16_t r = 1; r <= 3; ++r) DoorPrintAt(static_cast<int16_t>(row + r), col, side);
  DoorPrintAt(static_cast<int16_t>(row + 4), col, "\xc0" + Repeated('\xc4', width) + "\xd9");
}

void ShowMessage(int16_t row, std::string_view text) {
  std::string line = Repeated(' ', (kMessageWidth - static_cast<int>(text.size())) / 2);
  line += text;
  if (static_cast<int>(line.size()) < kMessageWidth) line.resize(kMessageWidth, ' ');
  if (const char* color = MessageColor(row)) DoorColor(color);
  DoorPrintAt(row, kMessageCol, line);
}

void ClearMessages(int16_t row, int16_t count, int16_t col, int16_t width) {
  DoorColor("\x1b[0;1;37m");
  for (int16_t r = row; r < row + count; ++r) {
    DoorLocate(r, col);
    DoorBackspace(width);
  }
}

void StartPromptLine() {
  DoorLocate(22, 1);
  DoorColor("\x1b[0;1;31m");
  DoorClearEol();
  promptCol = 1;
  std::string minutes = std::to_string(DoorSession.MinutesLeft);
  DoorPrintAt(22, 1, "<" + minutes + ">");
  promptCol = static_cast<int16_t>(1 + minutes.size() + 3);
}

void PromptPiece(std::string_view text) {
  DoorPrintAt(22, promptCol, text);
  promptCol = static_cast<int16_t>(promptCol + text.size());
}
