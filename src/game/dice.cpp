// The two dice at the right of the game screen: the roll, the faces, the frames
// in three colour schemes, and the odds of rolling a total again.
#include "game/dice.h"

#include <string>

#include "door/console/output.h"
#include "door/session.h"
#include "game/random_draw.h"

int16_t Dice[2];
int16_t diceScheme;

namespace {

struct DiceColors {
  const char* body;
  const char* edge;
};

constexpr DiceColors kSchemes[3] = {
    {"\x1b[0;30;47m", "\x1b[0;37m"},
    {"\x1b[0;1;37;41m", "\x1b[0;31m"},
    {"\x1b[0;1;37;42m", "\x1b[0;32m"},
};

constexpr const char* kFaces[7][3] = {
    {"       ", "       ", "       "},
    {"       ", "   O   ", "       "},
    {"O      ", "       ", "      O"},
    {"O      ", "   O   ", "      O"},
    {"O     O", "       ", "O     O"},
    {"O     O", "   O   ", "O     O"},
    {"O     O", "O     O", "O     O"},
};

bool SchemeKnown() { return diceScheme >= 0 && diceScheme <= 2; }

void SetEdgeColor() {
  if (SchemeKnown()) DoorColor(kSchemes[diceScheme].edge);
}

// Callers without ANSI see no coloured body, so both dice get side bars.
void DrawSideBars() {
  for (int16_t row = 17; row <= 19; ++row) {
    DoorPrintAt(row, 52, "\xdd");
    DoorPrintAt(row, 60, "\xde");
    DoorPrintAt(row, 65, "\xdd");
    DoorPrintAt(row, 73, "\xde");
  }
}

}  // namespace

int16_t RollDice() {
  SetDiceColor();
  for (int16_t d = 1; d <= 2; ++d) {
    Dice[d - 1] = GetRand(1, 6);
    DrawDieFace(Dice[d - 1], d);
  }
  return static_cast<int16_t>(Dice[0] + Dice[1]);
}

void DrawDieFace(int16_t value, int16_t position) {
  int16_t col = position == 1 ? 53 : 66;
  SetDiceColor();
  if (value < 1 || value > 6) value = 0;
  for (int16_t line = 0; line < 3; ++line) DoorPrintAt(static_cast<int16_t>(17 + line), col, kFaces[value][line]);
}

void DrawDieFrame(int16_t row, int16_t col, int16_t innerWidth) {
  int width = innerWidth + 2;
  std::string top;
  std::string bottom;
  for (int i = 0; i < width; ++i) {
    top += '\xdc';
    bottom += '\xdf';
  }
  std::string body(width, ' ');

  SetEdgeColor();
  DoorPrintAt(row, col, top);
  SetDiceColor();
  for (int16_t r = 1; r <= 3; ++r) DoorPrintAt(static_cast<int16_t>(row + r), col, body);
  SetEdgeColor();
  DoorPrintAt(static_cast<int16_t>(row + 4), col, bottom);
  if (DoorSession.AnsiMode == 0) DrawSideBars();
}

void SetDiceColor() {
  if (SchemeKnown()) DoorColor(kSchemes[diceScheme].body);
}

std::string OddsText(int16_t total) {
  std::string text = "Chance of rolling a";
  const char* odds = nullptr;
  switch (total) {
    case 2: case 12: odds = " is 1 in 36"; break;
    case 3: case 11: odds = " is 1 in 18"; break;
    case 4: case 10: odds = " is 1 in 12"; break;
    case 5: case 9: odds = " is 1 in 9"; break;
    case 6: case 8: odds = " is 1 in 7.2"; break;
    case 7: odds = " is 1 in 6"; break;
    default: return text;
  }
  text += (total == 8 || total == 11) ? "n " : " ";
  text += std::to_string(total);
  text += odds;
  return text;
}
