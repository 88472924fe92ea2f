// The two dice: the roll, their pictures and colours, and the odds of a total.
#pragma once

#include <cstdint>
#include <string>

// Die 1 is Dice[0], die 2 is Dice[1]: the faces of the latest roll.
extern int16_t Dice[2];
// The colour scheme of the dice: 0 white, 1 red, 2 green.
extern int16_t diceScheme;

int16_t RollDice();
void DrawDieFace(int16_t value, int16_t position);
void DrawDieFrame(int16_t row, int16_t col, int16_t innerWidth);
void SetDiceColor();
std::string OddsText(int16_t total);
