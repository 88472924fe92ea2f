// The standings model: one read of the score file, one ranking per order, and
// no copy of a record until a writer shows it. Both rankings are stable: the
// best-score one a count of each score, the ratio one a sort of keys that carry
// the best-score place, so equal ratios keep that order.
#include "records/standings_model.h"

#include <algorithm>
#include <bit>

#include "records/standings.h"

namespace {

int16_t Int16At(const char* bytes) {
  uint16_t low = static_cast<uint8_t>(bytes[0]);
  uint16_t high = static_cast<uint8_t>(bytes[1]);
  return static_cast<int16_t>(low | (high << 8));
}

// A number that grows as the ratio falls, equal for equal ratios (0 and -0 too).
uint32_t FallingRatioKey(float ratio) {
  if (ratio == 0.0f) ratio = 0.0f;
  uint32_t bits = std::bit_cast<uint32_t>(ratio);
  uint32_t rising = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
  return ~rising;
}

// Record numbers by best score, highest first, equal scores in file order: one
// count of each score, then each record placed after the higher scores.
std::vector<int32_t> ByHiScore(const std::string& bytes, size_t count) {
  std::vector<int32_t> starts(65537, 0);
  auto bucket = [&](size_t i) { return 32767 - Int16At(bytes.data() + i * kPlayerRecordSize + 31); };
  for (size_t i = 0; i < count; ++i) ++starts[static_cast<size_t>(bucket(i)) + 1];
  for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  std::vector<int32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[static_cast<size_t>(starts[static_cast<size_t>(bucket(i))]++)] = static_cast<int32_t>(i);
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

std::string TopTitle(const StandingsTable& table) {
  return "Top " + std::to_string(kTopCount) + " " + std::string(table.name);
}

std::string AllPlayersTitle(const StandingsTable& table) {
  return "All Players Sorted by " + std::string(table.name);
}

Standings::Standings(std::string recordBytes) : bytes_(std::move(recordBytes)) { Rank(); }

Standings Standings::Load() { return Standings(LoadAllRecordBytes()); }

Standings Standings::LoadWithCaller() { return Standings(LoadPlayerAndAllRecords()); }

void Standings::Rank() {
  byHiScore_ = ByHiScore(bytes_, bytes_.size() / kPlayerRecordSize);
  byWinPct_ = ByWinPct(bytes_, byHiScore_);
}

const char* Standings::RecordAt(StandingsOrder order, size_t place) const {
  const std::vector<int32_t>& ranking = order == StandingsOrder::kByHiScore ? byHiScore_ : byWinPct_;
  return bytes_.data() + static_cast<size_t>(ranking[place]) * kPlayerRecordSize;
}

int32_t Standings::RecordNumber(StandingsOrder order, size_t place) const {
  return (order == StandingsOrder::kByHiScore ? byHiScore_ : byWinPct_)[place];
}

PlayerRecord Standings::Entry(StandingsOrder order, size_t place) const {
  return PlayerRecordFromBytes(RecordAt(order, place));
}

std::string_view Standings::NameAt(StandingsOrder order, size_t place) const {
  return std::string_view(RecordAt(order, place), kPlayerNameLength);
}
