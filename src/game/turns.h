// The two turns of a round: the caller's, then High Roller's, and the state of
// the game they share.
#pragma once

#include <cstdint>

struct RoundScoreEntry {
  int16_t first = 0;
  int16_t points = 0;
  int16_t rolls = 0;
  int16_t bonus = 0;
  int16_t doubled = 0;
};

constexpr int kCaller = 0;
constexpr int kComputer = 1;

// RoundScore[round][side], rounds 1 to 10 (entry 0 unused).
extern RoundScoreEntry RoundScore[11][2];

struct GameStateData {
  int16_t round = 0;
  int16_t row = 0;
  int16_t roll = 0;
  int16_t callerTotal = 0;
  int16_t computerTotal = 0;
  int16_t turnOver = 0;
  int16_t firstChanged = 0;
  int16_t promptCursor = 0;
  int16_t firstRollCol = 0;
  int16_t targetRolls = 0;
  int16_t tenDraw = 0;
};

extern GameStateData GameState;

// Plays rounds 1 to 10. Returns false when the caller abandoned the game ("Q"),
// true when the game reached its end (the caller of this then runs GameOver).
bool PlayRounds();

// Redraws the whole game screen during the caller's turn.
void RedrawScreen();

void PlanComputerTurn();
void AnnounceComputerDouble();

// Puts the state of the game units (game, dice, generator, screen) back to its
// start value.
void ResetGameState();
