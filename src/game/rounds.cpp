// The round loop and the game data both turns share.
#include <string>

#include "door/console/output.h"
#include "game/dice.h"
#include "game/random.h"
#include "game/round.h"
#include "game/screen.h"
#include "game/turns.h"
#include "game/zorbella.h"

RoundScoreEntry RoundScore[11][2];
GameStateData GameState;

namespace {

constexpr std::size_t kLongestBarName = 36;
constexpr int32_t kHighestScore = 32767;

}  // namespace

std::string NameBarName() { return displayName.substr(0, kLongestBarName); }

void DrawCallerNameBar() {
  std::string name = NameBarName();
  DoorColor(kBarActive);
  DoorPrintAt(3, static_cast<int16_t>((38 - static_cast<int>(name.size())) / 2), " " + name + " ");
  DoorColor(kBarResting);
  DoorPrintAt(3, (40 - 13) / 2 + 40, " High Roller ");
}

int16_t AddToScore(int16_t score, int32_t amount) {
  int32_t sum = score + amount;
  return static_cast<int16_t>(sum > kHighestScore ? kHighestScore : sum);
}

void CountRoll(RoundScoreEntry& entry, int16_t& total, int16_t pointsCol) {
  bool twice = entry.bonus == 1 || entry.doubled == 1;
  int32_t counted = twice ? 2 * GameState.roll : GameState.roll;
  entry.points = AddToScore(entry.points, counted);
  total = AddToScore(total, counted);
  DoorColor(twice ? kSheetDoubled : kSheetPlain);
  DoorPrintAt(GameState.row, pointsCol, RightNum(entry.points, 3));
}

void BustTurn(RoundScoreEntry& entry, int16_t& total, int16_t startTotal, int16_t pointsCol) {
  total = startTotal;
  entry.points = 0;
  GameState.turnOver = 1;
  DoorPrintAt(GameState.row, pointsCol, "***");
  if (entry.doubled == 1) total = 0;
}

int16_t DigitCount(int16_t value) { return static_cast<int16_t>(std::to_string(value).size()); }

bool PlayRounds() {
  for (int16_t round = 1; round <= 10; ++round) {
    GameState.round = round;
    if (!PlayCallerTurn()) return false;
    if (round == 10 && GameState.callerTotal < GameState.computerTotal) return true;
    PlayComputerTurn();
  }
  return true;
}

void ResetGameState() {
  for (auto& round : RoundScore) round[kCaller] = round[kComputer] = RoundScoreEntry{};
  GameState = GameStateData{};
  Dice[0] = Dice[1] = 0;
  diceScheme = 0;
  promptCol = 0;
  ResetRandomState();
}
