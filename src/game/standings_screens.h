// The standings screens: PlayerTable's two sorts, the titled table with the
// caller's row highlighted and its paging, the Top 5 screen and the all-players
// screens. The orders, the percentage and the rows are the standings model's
// (records/standings_model.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/player_records.h"
#include "records/standings_model.h"

// PlayerTable sorted in place, entries 1 to recordCount: by best score, and by
// win ratio; equal keys keep their order.
void SortByHiScore();
void SortByWinPct();
// One titled table of the standings in an order, count rows from the first,
// paged by 15; a short list that misses the caller shows his own row under it.
void ShowStandings(const Standings& standings, StandingsOrder order, int16_t row, const std::string& title,
                   int16_t count);
// The same with the caller's rows found by the key given (NameKey of the name
// the table knows him by, such as the league's Name@TAG) instead of FullName's.
void ShowStandings(const Standings& standings, StandingsOrder order, int16_t row, const std::string& title,
                   int16_t count, std::string_view callerKey);
void ShowTop5();
void ShowAllPlayers();
