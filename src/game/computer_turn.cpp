// High Roller's turn: it throws away the first roll of 6, 7 or 8, plans its
// turn from its first counted roll, stretches it late in the game when behind,
// and in the last round stops as soon as it leads.
#include <string>

#include "door/console/output.h"
#include "door/session.h"
#include "door/wait_seconds.h"
#include "game/dice.h"
#include "game/random_draw.h"
#include "game/round.h"
#include "game/screen.h"
#include "game/turns.h"

namespace {

// The computer's total when this turn began; a bust puts it back.
int16_t turnStartTotal;

RoundScoreEntry& Entry() { return RoundScore[GameState.round][kComputer]; }

// The caller's lead; negative while the computer leads.
int32_t CallerLead() { return static_cast<int32_t>(GameState.callerTotal) - GameState.computerTotal; }

void StartComputerTurn() {
  DoorLocate(22, 1);
  DoorColor("\x1b[0;1;37m");
  DoorClearEol();
  ClearMessages(17, 2, 45, 38);

  std::string name = NameBarName();
  DoorColor(kBarResting);
  DoorPrintAt(3, static_cast<int16_t>((40 - static_cast<int>(name.size())) / 2), name);
  DoorColor(kBarActive);
  DoorPrintAt(3, (40 - 11) / 2 + 40, "High Roller");

  DoorColor(kSheetPlain);
  DoorPrintAt(GameState.row, 42, RightNum(GameState.round, 3));
  Entry() = RoundScoreEntry{};
  GameState.turnOver = 0;
  GameState.firstChanged = 0;
  turnStartTotal = GameState.computerTotal;
  ShowMessage(17, "My Dice.     Watch me!");
}

bool IsChangeRoll(int16_t roll) { return roll >= 6 && roll <= 8; }

void PlanFromFirstRoll() {
  RoundScoreEntry& entry = Entry();
  entry.first = GameState.roll;
  DoorColor(GameState.firstChanged ? kSheetChanged : kSheetPlain);
  DoorPrintAt(GameState.row, 50, RightNum(entry.first, 3));
  ShowMessage(18, OddsText(entry.first));
  GameState.tenDraw = GetRand(1, 10);
  PlanComputerTurn();
}

void ScoreRoll() {
  RoundScoreEntry& entry = Entry();
  if (entry.rolls == 1 && Dice[0] == Dice[1]) {
    entry.bonus = 1;
    ShowMessage(17, kBonusMessage);
  }
  DoorColor(kSheetPlain);
  DoorPrintAt(GameState.row, 57, RightNum(entry.rolls, 3));
  CountRoll(entry, GameState.computerTotal, 66);
  if (entry.rolls == 1) {
    PlanFromFirstRoll();
  } else if (GameState.roll == entry.first) {
    BustTurn(entry, GameState.computerTotal, turnStartTotal, 66);
  }
  DoorColor(kSheetTotal);
  DoorPrintAt(GameState.row, 72, RightNum(GameState.computerTotal, 4));
}

// Late in the game, behind by too much at the planned count: one roll more.
void StretchTarget() {
  int16_t round = GameState.round;
  int32_t lead = CallerLead();
  bool behind = (round == 8 && lead > 150) || (round == 9 && lead > 100) ||
                (round == 10 && GameState.computerTotal < GameState.callerTotal);
  if (behind) ++GameState.targetRolls;
}

void PauseAfterRoll() {
  if (DoorSession.ConnectSpeed > 2400 || DoorSession.LocalMode == 1) WaitSeconds(1);
}

void Double(int16_t targetChange) {
  Entry().doubled = 1;
  GameState.targetRolls = static_cast<int16_t>(GameState.targetRolls + targetChange);
  AnnounceComputerDouble();
}

}  // namespace

void PlayComputerTurn() {
  StartComputerTurn();
  RoundScoreEntry& entry = Entry();
  for (;;) {
    GameState.roll = RollDice();
    ++entry.rolls;
    if (IsChangeRoll(GameState.roll) && GameState.firstChanged == 0) {
      GameState.firstChanged = 1;
      --entry.rolls;
      continue;
    }
    ScoreRoll();
    if (GameState.turnOver == 1) return;
    PauseAfterRoll();
    if (GameState.round == 10 && GameState.callerTotal < GameState.computerTotal) return;
    if (entry.rolls == GameState.targetRolls) StretchTarget();
    if (entry.rolls == GameState.targetRolls) return;
  }
}

void PlanComputerTurn() {
  const RoundScoreEntry& entry = Entry();
  int16_t first = entry.first;
  int16_t round = GameState.round;
  int16_t total = GameState.computerTotal;
  int32_t lead = CallerLead();
  int16_t draw = GameState.tenDraw;
  bool noBonus = entry.bonus == 0;

  switch (first) {
    case 2: case 12:
      GameState.targetRolls = (round < 6 || lead > 250) ? GetRand(21, 25) : GetRand(24, 30);
      break;
    case 3: case 11:
      GameState.targetRolls = GetRand(10, 15);
      if ((draw < 8 && round < 6) || round < 4 || total < 25 || lead > 300) Double(-2);
      break;
    case 4: case 10:
      GameState.targetRolls = GetRand(6, 10);
      if (((draw < 6 && round < 4) || total < 25 || lead > 300) && noBonus) Double(-2);
      break;
    case 5: case 9:
      GameState.targetRolls = GetRand(4, 8);
      if ((draw < 4 && round < 4) || total < 25 || lead > 300) Double(-1);
      break;
    case 6: case 8:
      GameState.targetRolls = GetRand(3, 5);
      if (((draw < 3 && round < 4) || round == 1 || total < 25 || lead > 400) && noBonus) Double(-1);
      break;
    case 7:
      GameState.targetRolls = GetRand(3, 4);
      if (round == 1 || total < 25 || lead > 450) Double(0);
      break;
    default:
      break;
  }
}

void AnnounceComputerDouble() { ShowMessage(17, "I'm Doubling.   DOUBLE OR NUTHIN'!"); }
