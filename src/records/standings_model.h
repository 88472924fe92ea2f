// The one description of the standings every writer shows: the two tables
// (their names and orders), how many rows a Top list has, the header line, the
// win percentage and the row of one entry, and the records of a score file
// loaded once and ranked once in each order.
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

// The key of the percentage order: won / (won + lost + tied) in single
// precision; 0 for an entry with no games at all.
float WinRatio(const PlayerRecord& entry);
float WinRatio(int16_t won, int16_t lost, int16_t tied);

// The 5-character win percentage an entry shows: "1.000" without losses,
// " .000" without wins (this test second), else a blank, a point and three
// digits of the ratio rounded half up.
std::string WinPctText(const PlayerRecord& entry);

// One standings row in its seven pieces: the rank; two blanks and the name; two
// blanks and won; five blanks and lost; four blanks and tied; three blanks and
// the percentage; five blanks and the best score. The screen writes them one by
// one, the bulletins as one line. Control characters in the name show as "?".
std::array<std::string, 7> StandingsRowPieces(int16_t rank, const PlayerRecord& entry);

// The score file's records as read in one go, with their ranks in both orders:
// by best score, and by win ratio with ties in best-score order; equal keys keep
// the file's order.
class Standings {
 public:
  Standings() = default;
  explicit Standings(std::string recordBytes);

  // The records now in the file.
  static Standings Load(const ScoreFile& file);

  size_t Count() const { return byHiScore_.size(); }
  // The entry at a place (0 for the first) of an order.
  PlayerRecord Entry(StandingsOrder order, size_t place) const;
  // The number (from 0) in the file of the record at a place of an order.
  int32_t RecordNumber(StandingsOrder order, size_t place) const;
  // The blank-filled name at a place of an order, without copying it.
  std::string_view NameAt(StandingsOrder order, size_t place) const;
  // The places (0 for the first) of an order whose name has the key (NameKey of
  // the caller's name): the caller's place, or places when several records carry
  // the name.
  std::vector<size_t> PlacesOf(StandingsOrder order, std::string_view key) const;

 private:
  const std::vector<int32_t>& Ranking(StandingsOrder order) const;
  const char* RecordAt(StandingsOrder order, size_t place) const;
  void Rank();

  std::string bytes_;
  std::vector<int32_t> byHiScore_;
  std::vector<int32_t> byWinPct_;
};
