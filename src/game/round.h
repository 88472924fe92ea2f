// What the two turns of a round share: the turns themselves as the round loop
// runs them, the name bar, the score-sheet colours and the score arithmetic.
#pragma once

#include <cstdint>
#include <string>

#include "game/turns.h"

// Score-sheet colours: plain values, a changed first roll, points that count
// twice, and the game totals.
inline constexpr char kSheetPlain[] = "\x1b[0;37;44m";
inline constexpr char kSheetChanged[] = "\x1b[0;1;32;44m";
inline constexpr char kSheetDoubled[] = "\x1b[0;1;36;44m";
inline constexpr char kSheetTotal[] = "\x1b[0;1;33;44m";

// Name-bar colours: the side whose turn it is blinks.
inline constexpr char kBarResting[] = "\x1b[0;30;47m";
inline constexpr char kBarActive[] = "\x1b[0;1;5;37;47m";

inline constexpr char kBonusMessage[] = "1st roll DOUBLE!  BONUS IN EFFECT!";
inline constexpr char kLastRoundMessage[] = "*** This is the LAST round ***";

// The caller's name as the bar on row 3 shows it: at most 36 characters, so
// that the bar stays inside the left half in both turns.
std::string NameBarName();

// The name bar of the caller's turn: the caller's name blinking, High Roller not.
void DrawCallerNameBar();

// A score (points or a total) raised by a non-negative amount, held at 32767
// instead of wrapping to a negative number.
int16_t AddToScore(int16_t score, int32_t amount);

// Counts the latest roll into a side's points and total, twice while the bonus or
// doubling is in effect, and shows the points at pointsCol in the matching colour.
void CountRoll(RoundScoreEntry& entry, int16_t& total, int16_t pointsCol);

// Ends a turn in a bust: the total goes back to where the turn began (to 0 while
// doubled), the points to 0, and "***" shows at pointsCol.
void BustTurn(RoundScoreEntry& entry, int16_t& total, int16_t startTotal, int16_t pointsCol);

// The number of characters of a number's decimal text.
int16_t DigitCount(int16_t value);

// The caller's turn from the round start to its end; false when the caller
// abandoned the game ("Q").
bool PlayCallerTurn();

// High Roller's turn of the current round.
void PlayComputerTurn();
