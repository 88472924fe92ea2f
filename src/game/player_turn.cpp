// The caller's turn: the round start, the rolls, the change and roll-again
// prompts with their answers, doubling, busts and the full-screen redraw.
#include <string>

#include "door/console/output.h"
#include "game/dice.h"
#include "game/round.h"
#include "game/screen.h"
#include "game/turns.h"

namespace {

constexpr char kPromptText[] = "\x1b[0;1;33m";
constexpr char kPromptChoices[] = "\x1b[0;1;31m";
constexpr char kAnswerColor[] = "\x1b[0;1;37m";

constexpr char kYourDiceMessage[] = "Your dice, pal.    ZORBELLA!";
constexpr char kDoublingMessage[] = "You're Doubling.  DOUBLE OR NUTHIN'!";

enum class RollAgain { Roll, Stop, Quit };

// The caller's total when this turn began; a bust puts it back.
int16_t turnStartTotal;

RoundScoreEntry& Entry() { return RoundScore[GameState.round][kCaller]; }

std::string FirstRollPiece(int16_t value) { return " 1st Roll=" + std::to_string(value) + " "; }

void StartCallerRound() {
  GameState.row = static_cast<int16_t>(GameState.round + 4);
  if (GameState.round == 10) ShowMessage(19, kLastRoundMessage);
  ClearMessages(17, 2, 45, 38);
  DoorColor(kSheetPlain);
  DoorPrintAt(GameState.row, 3, RightNum(GameState.round, 3));
  Entry() = RoundScoreEntry{};
  GameState.turnOver = 0;
  GameState.firstChanged = 0;
  DrawCallerNameBar();
  ShowMessage(17, kYourDiceMessage);
  GameState.promptCursor = 0;
  turnStartTotal = GameState.callerTotal;
}

// Asks whether to throw the first roll away; true for "C", false for "P".
bool CallerChangesFirstRoll() {
  for (;;) {
    StartPromptLine();
    DoorColor(kPromptText);
    PromptPiece("Change or Play it? ");
    SetDiceColor();
    PromptPiece(FirstRollPiece(GameState.roll));
    DoorColor(kPromptText);
    PromptPiece(" [");
    DoorColor(kPromptChoices);
    PromptPiece("C/P");
    DoorColor(kPromptText);
    PromptPiece("]: ");
    std::string answer = GetKey();
    if (answer == "C") return true;
    if (answer == "P") return false;
  }
}

void ShowFirstRoll() {
  RoundScoreEntry& entry = Entry();
  entry.first = GameState.roll;
  DoorColor(GameState.firstChanged ? kSheetChanged : kSheetPlain);
  DoorPrintAt(GameState.row, 11, RightNum(entry.first, 3));
  ShowMessage(18, OddsText(entry.first));
  if (Dice[0] == Dice[1]) {
    entry.bonus = 1;
    ShowMessage(17, kBonusMessage);
  }
}

void ShowCallerTotal() {
  DoorColor(kSheetTotal);
  DoorPrintAt(GameState.row, 33, RightNum(GameState.callerTotal, 4));
}

// Counts the latest roll; true when it busted the turn.
bool ScoreRoll() {
  RoundScoreEntry& entry = Entry();
  DoorColor(kSheetPlain);
  DoorPrintAt(GameState.row, 18, RightNum(entry.rolls, 3));
  CountRoll(entry, GameState.callerTotal, 27);
  if (entry.rolls > 1 && GameState.roll == entry.first) BustTurn(entry, GameState.callerTotal, turnStartTotal, 27);
  ShowCallerTotal();
  return GameState.turnOver == 1;
}

void DrawRollAgainPrompt() {
  RoundScoreEntry& entry = Entry();
  if (GameState.promptCursor != 0) {
    DoorColor(kAnswerColor);
    DoorLocate(22, GameState.promptCursor);
    DoorBackspace(1);
    return;
  }
  StartPromptLine();
  DoorColor(kPromptText);
  PromptPiece("Roll again? ");
  SetDiceColor();
  GameState.firstRollCol = promptCol;
  PromptPiece(FirstRollPiece(entry.first));
  DoorColor(kPromptText);
  PromptPiece(" [");
  DoorColor(kPromptChoices);
  std::string choices = (entry.bonus == 1 || entry.doubled == 1) ? "Y/N/C/R/Q" : "Y/N/D/C/R/Q";
  PromptPiece(choices);
  DoorColor(kPromptText);
  PromptPiece("]: ");
  GameState.promptCursor = static_cast<int16_t>(promptCol + 1);
}

// Double or nothing, taken right after the first roll: the first roll counts
// once more and every later roll twice.
void DoubleStakes() {
  RoundScoreEntry& entry = Entry();
  ShowMessage(17, kDoublingMessage);
  entry.doubled = 1;
  entry.points = AddToScore(entry.points, GameState.roll);
  DoorColor(kSheetPlain);
  DoorPrintAt(GameState.row, 18, RightNum(entry.rolls, 3));
  DoorColor(kSheetDoubled);
  DoorPrintAt(GameState.row, 27, RightNum(entry.points, 3));
  GameState.callerTotal = AddToScore(GameState.callerTotal, GameState.roll);
  ShowCallerTotal();
  GameState.promptCursor = 0;
}

// The next dice colours: white, red, green, white ...
void ChangeDiceColors() {
  diceScheme = static_cast<int16_t>(diceScheme >= 2 ? 0 : diceScheme + 1);
  DrawDieFrame(16, 52, 7);
  DrawDieFace(Dice[0], 1);
  DrawDieFrame(16, 65, 7);
  DrawDieFace(Dice[1], 2);
  DoorPrintAt(22, GameState.firstRollCol, FirstRollPiece(Entry().first));
}

void RedrawOnRequest() {
  const RoundScoreEntry& entry = Entry();
  RedrawScreen();
  GameState.promptCursor = 0;
  const char* message = entry.bonus == 1 ? kBonusMessage : entry.doubled == 1 ? kDoublingMessage : kYourDiceMessage;
  ShowMessage(17, message);
  ShowMessage(18, OddsText(entry.first));
  if (GameState.round == 10) ShowMessage(19, kLastRoundMessage);
  DrawDieFace(Dice[0], 1);
  DrawDieFace(Dice[1], 2);
}

// The roll-again prompt, asked until the caller rolls, stops or quits.
RollAgain AskRollAgain() {
  for (;;) {
    DrawRollAgainPrompt();
    std::string answer = GetKey();
    const RoundScoreEntry& entry = Entry();
    if (answer == "Y") return RollAgain::Roll;
    if (answer == "N") return RollAgain::Stop;
    if (answer == "Q") return RollAgain::Quit;
    if (answer == "C") {
      ChangeDiceColors();
    } else if (answer == "D") {
      if (entry.rolls == 1 && entry.bonus == 0 && entry.doubled == 0) DoubleStakes();
    } else if (answer == "R") {
      RedrawOnRequest();
    }
  }
}

// One side's half of a score-sheet row in a redraw; returns the running total.
int16_t RedrawHalf(int16_t row, int16_t round, const RoundScoreEntry& entry, int16_t col, int16_t sum) {
  DoorColor(kSheetPlain);
  DoorPrintAt(row, col, RightNum(round, 3));
  DoorPrintAt(row, static_cast<int16_t>(col + 8), RightNum(entry.first, 3));
  DoorPrintAt(row, static_cast<int16_t>(col + 15), RightNum(entry.rolls, 3));
  if (entry.points > 0) {
    if (entry.bonus == 1 || entry.doubled == 1) DoorColor(kSheetDoubled);
    DoorPrintAt(row, static_cast<int16_t>(col + 24), RightNum(entry.points, 3));
  } else {
    DoorPrintAt(row, static_cast<int16_t>(col + 24), "***");
  }
  sum = AddToScore(sum, entry.points);
  if (entry.doubled == 1 && entry.points == 0) sum = 0;
  DoorColor(kSheetTotal);
  DoorPrintAt(row, static_cast<int16_t>(col + 30), RightNum(sum, 4));
  return sum;
}

}  // namespace

bool PlayCallerTurn() {
  StartCallerRound();
  RoundScoreEntry& entry = Entry();
  for (;;) {
    GameState.roll = RollDice();
    ++entry.rolls;
    if (entry.rolls == 1 && GameState.firstChanged == 0 && CallerChangesFirstRoll()) {
      GameState.firstChanged = 1;
      --entry.rolls;
      continue;
    }
    if (entry.rolls == 1) ShowFirstRoll();
    if (ScoreRoll()) return true;
    switch (AskRollAgain()) {
      case RollAgain::Roll: break;
      case RollAgain::Stop: return true;
      case RollAgain::Quit: return false;
    }
  }
}

void RedrawScreen() {
  DoorCls();
  DrawTitleBar();
  DrawBoard();
  DrawCallerNameBar();
  int16_t callerSum = 0;
  int16_t computerSum = 0;
  for (int16_t i = 1; i <= GameState.round; ++i) {
    int16_t row = static_cast<int16_t>(i + 4);
    callerSum = RedrawHalf(row, i, RoundScore[i][kCaller], 3, callerSum);
    if (i == GameState.round) break;
    computerSum = RedrawHalf(row, i, RoundScore[i][kComputer], 42, computerSum);
  }
}
