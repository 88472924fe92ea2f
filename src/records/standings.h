// The standings: the two sorts, the win percentage and the standings screens.
#pragma once

#include <array>
#include <string>

#include "records/scorefile.h"
#include "records/standings_model.h"

void SortByHiScore();
void SortByWinPct();
std::string WinPctText(const PlayerRecord& entry);
// One titled table of the standings in an order, count rows from the first,
// paged by 15; a short list that misses the caller shows his own row under it.
void ShowStandings(const Standings& standings, StandingsOrder order, int16_t row, const std::string& title,
                   int16_t count);
void ShowTop5();
void ShowAllPlayers();

// The key of SortByWinPct: won / (won + lost + tied) in single precision; 0 for
// an entry with no games at all.
float WinRatio(const PlayerRecord& entry);
float WinRatio(int16_t won, int16_t lost, int16_t tied);

// One standings row in its seven pieces: the rank; two blanks and the name; two
// blanks and won; five blanks and lost; four blanks and tied; three blanks and
// the percentage; five blanks and the best score. The screen writes them one by
// one, the bulletins as one line.
std::array<std::string, 7> StandingsRowPieces(int16_t rank, const PlayerRecord& entry);
