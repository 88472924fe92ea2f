// The one description of the standings every writer shows: the two tables
// (their names and orders), how many rows a Top list has, the header line, and
// the records of the score file loaded once and ranked once in each order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/scorefile.h"

enum class StandingsOrder { kByHiScore, kByWinPct };

// One standings table: what it ranks by, and the name its titles give it.
struct StandingsTable {
  std::string_view name;
  StandingsOrder order;
};

// How many rows each Top list has.
inline constexpr int16_t kTopCount = 5;

// The column header above every standings table.
inline constexpr char kStandingsHeader[] =
    "      Player Name                Won    Lost    Tie     Pct   HiScore ";

// The tables, in the order every writer shows them.
inline constexpr std::array<StandingsTable, 2> kStandingsTables{{
    {"HiScores", StandingsOrder::kByHiScore},
    {"W/L Percentages", StandingsOrder::kByWinPct},
}};

// "Top 5 HiScores", and "All Players Sorted by HiScores".
std::string TopTitle(const StandingsTable& table);
std::string AllPlayersTitle(const StandingsTable& table);

// The score file's records as read in one go, with their ranks in both orders:
// by best score, and by win ratio with ties in best-score order; equal keys keep
// the file's order.
class Standings {
 public:
  Standings() = default;
  explicit Standings(std::string recordBytes);

  // The records now in the file (recordCount set as LoadAllPlayers sets it).
  static Standings Load();
  // The same, with the caller's record found in the same read, as LoadPlayer does.
  static Standings LoadWithCaller();

  size_t Count() const { return byHiScore_.size(); }
  // The entry at a place (0 for the first) of an order.
  PlayerRecord Entry(StandingsOrder order, size_t place) const;
  // The number (from 0) in the file of the record at a place of an order.
  int32_t RecordNumber(StandingsOrder order, size_t place) const;
  // The blank-filled name at a place of an order, without copying it.
  std::string_view NameAt(StandingsOrder order, size_t place) const;

 private:
  const char* RecordAt(StandingsOrder order, size_t place) const;
  void Rank();

  std::string bytes_;
  std::vector<int32_t> byHiScore_;
  std::vector<int32_t> byWinPct_;
};
