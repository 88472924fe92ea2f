// Temporary stand-ins for game units not written yet; each goes when its unit lands.
#include "game/dice.h"
#include "game/gameover.h"
#include "game/getrand.h"
#include "game/random.h"
#include "game/screen.h"
#include "game/turns.h"

int16_t Dice[2];
int16_t diceScheme;
int16_t promptCol;
RoundScoreEntry RoundScore[11][2];
GameStateData GameState;

void SeedRandom(std::string_view) {}
int32_t NextRandom() { return 0; }
void SeedRandomAtStartup() {}
int16_t GetRand(int16_t lo, int16_t) { return lo; }
int16_t RollDice() { return 2; }
void DrawDieFace(int16_t, int16_t) {}
void DrawDieFrame(int16_t, int16_t, int16_t) {}
void SetDiceColor() {}
std::string OddsText(int16_t) { return "Chance of rolling a"; }
void DrawTitleBar() {}
void DrawBoard() {}
void DrawBox(int16_t, int16_t, int16_t) {}
void ShowMessage(int16_t, std::string_view) {}
void ClearMessages(int16_t, int16_t, int16_t, int16_t) {}
void ClearRows(int16_t, int16_t) {}
std::string RightNum(int16_t value, int16_t) { return std::to_string(value); }
void StartPromptLine() {}
std::string GetKey() { return ""; }
bool PlayRounds() { return true; }
void RedrawScreen() {}
void PlanComputerTurn() {}
void AnnounceComputerDouble() {}
void ResetGameState() {}
void GameOver() {}
