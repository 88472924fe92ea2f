// The standings model: one read of the score file, one ranking per order, and
// no copy of a record until a writer shows it. Both rankings are stable: the
// best-score one a count of each score, the ratio one a sort of keys that carry
// the best-score place, so equal ratios keep that order.
#include "records/standings_model.h"

#include <algorithm>
#include <bit>

#include "text/control_marks.h"
#include "text/little_endian.h"
#include "text/right_num.h"

namespace {

using text::Int16At;
using text::RightNum;

// Three decimals of won / games by long division, rounded half up, as " .ddd";
// "1.000" when the rounding carries into the units.
std::string ThreeDecimals(int32_t won, int32_t games) {
  if (games <= 0 || won < 0) return " .000";  // counts no game could leave
  if (won >= games) return "1.000";
  int digits[3];
  int32_t remainder = won;
  for (int& digit : digits) {
    remainder *= 10;
    digit = remainder / games;
    remainder %= games;
  }
  if (2 * remainder >= games) {
    // Round up, carrying into the higher digits; a carry past the first is 1.000.
    for (int k = 2;; --k) {
      if (k < 0) return "1.000";
      if (++digits[k] < 10) break;
      digits[k] = 0;
    }
  }
  std::string text = " .";
  for (int digit : digits) text.push_back(static_cast<char>('0' + digit));
  return text;
}

// A number that grows as the ratio falls, equal for equal ratios (0 and -0 too).
uint32_t FallingRatioKey(float ratio) {
  if (ratio == 0.0f) ratio = 0.0f;
  uint32_t bits = std::bit_cast<uint32_t>(ratio);
  uint32_t rising = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
  return ~rising;
}

// A score as a place in the counting below: 0 for the best possible score.
size_t ScoreBucket(const std::string& bytes, size_t record) {
  return static_cast<size_t>(32767 - Int16At(bytes.data() + record * kPlayerRecordSize + 31));
}

// Files of fewer records than this are ranked by a sort of keys: the count of
// each score needs a table of every possible score (256 KB), which costs a small
// file's caller more than the sort it saves.
constexpr size_t kCountedRankingFrom = 4096;

// Record numbers by best score, highest first, equal scores in file order: a
// sort of keys that carry the record number, or, for a large file, one count
// of each score, then each record placed after the higher scores.
std::vector<int32_t> ByHiScore(const std::string& bytes, size_t count) {
  std::vector<int32_t> order(count);
  if (count < kCountedRankingFrom) {
    std::vector<uint64_t> keys(count);
    for (size_t i = 0; i < count; ++i) keys[i] = static_cast<uint64_t>(ScoreBucket(bytes, i)) << 32 | i;
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < count; ++i) order[i] = static_cast<int32_t>(keys[i] & 0xFFFFFFFFu);
    return order;
  }
  std::vector<int32_t> starts(65537, 0);
  for (size_t i = 0; i < count; ++i) ++starts[ScoreBucket(bytes, i) + 1];
  for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  for (size_t i = 0; i < count; ++i) order[static_cast<size_t>(starts[ScoreBucket(bytes, i)]++)] = static_cast<int32_t>(i);
  return order;
}

// Record numbers by win ratio, highest first, equal ratios in best-score order.
std::vector<int32_t> ByWinPct(const std::string& bytes, const std::vector<int32_t>& byHiScore) {
  std::vector<uint64_t> keys(byHiScore.size());
  for (size_t place = 0; place < byHiScore.size(); ++place) {
    const char* record = bytes.data() + static_cast<size_t>(byHiScore[place]) * kPlayerRecordSize;
    float ratio = WinRatio(Int16At(record + 25), Int16At(record + 27), Int16At(record + 29));
    keys[place] = static_cast<uint64_t>(FallingRatioKey(ratio)) << 32 | place;
  }
  std::sort(keys.begin(), keys.end());
  std::vector<int32_t> order(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = byHiScore[keys[i] & 0xFFFFFFFFu];
  return order;
}

}  // namespace

float WinRatio(int16_t won, int16_t lost, int16_t tied) {
  // Taken in 32 bits: three counts of up to 32767 do not fit in 16.
  int32_t games = int32_t{won} + lost + tied;
  if (games == 0) return 0.0f;
  return static_cast<float>(won) / static_cast<float>(games);
}

float WinRatio(const PlayerRecord& entry) { return WinRatio(entry.won, entry.lost, entry.tied); }

std::string WinPctText(const PlayerRecord& entry) {
  std::string text;
  if (entry.lost == 0) text = "1.000";
  if (entry.won == 0) text = " .000";
  if (!text.empty()) return text;
  return ThreeDecimals(entry.won, int32_t{entry.won} + entry.lost + entry.tied);
}

std::array<std::string, 7> StandingsRowPieces(int16_t rank, const PlayerRecord& entry) {
  return {RightNum(rank, 3),
          "  " + text::ControlsAsQuestionMarks(FixedName(entry.name)),
          "  " + RightNum(entry.won, 3),
          "     " + RightNum(entry.lost, 3),
          "    " + RightNum(entry.tied, 3),
          "   " + WinPctText(entry),
          "     " + RightNum(entry.hiScore, 4)};
}

std::string TopTitle(const StandingsTable& table) {
  return "Top " + std::to_string(kTopCount) + " " + std::string(table.name);
}

std::string AllPlayersTitle(const StandingsTable& table) {
  return "All Players Sorted by " + std::string(table.name);
}

Standings::Standings(std::string recordBytes) : bytes_(std::move(recordBytes)) { Rank(); }

Standings Standings::Load(const ScoreFile& file) { return Standings(LoadAllRecordBytes(file)); }

void Standings::Rank() {
  byHiScore_ = ByHiScore(bytes_, bytes_.size() / kPlayerRecordSize);
  byWinPct_ = ByWinPct(bytes_, byHiScore_);
}

const std::vector<int32_t>& Standings::Ranking(StandingsOrder order) const {
  return order == StandingsOrder::kByHiScore ? byHiScore_ : byWinPct_;
}

const char* Standings::RecordAt(StandingsOrder order, size_t place) const {
  return bytes_.data() + static_cast<size_t>(Ranking(order)[place]) * kPlayerRecordSize;
}

int32_t Standings::RecordNumber(StandingsOrder order, size_t place) const { return Ranking(order)[place]; }

PlayerRecord Standings::Entry(StandingsOrder order, size_t place) const {
  return PlayerRecordFromBytes(RecordAt(order, place));
}

std::string_view Standings::NameAt(StandingsOrder order, size_t place) const {
  return std::string_view(RecordAt(order, place), kPlayerNameLength);
}

std::vector<size_t> Standings::PlacesOf(StandingsOrder order, std::string_view key) const {
  std::vector<size_t> places;
  for (size_t place = 0; place < Count(); ++place) {
    if (NameHasKey(NameAt(order, place), key)) places.push_back(place);
  }
  return places;
}
