// The standings: the two sorts, the win percentage and the standings screens.
#pragma once

#include <string>

#include "records/scorefile.h"

void SortByHiScore();
void SortByWinPct();
std::string WinPctText(const PlayerRecord& entry);
void ShowStandings(int16_t row, const std::string& title, int16_t count);
void ShowTop5();
void ShowAllPlayers();
