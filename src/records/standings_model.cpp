// The standings model: one read of the score file, one ranking per order, and
// no copy of a record until a writer shows it.
#include "records/standings_model.h"

#include <algorithm>
#include <numeric>

#include "records/standings.h"

namespace {

int16_t Int16At(const char* bytes) {
  uint16_t low = static_cast<uint8_t>(bytes[0]);
  uint16_t high = static_cast<uint8_t>(bytes[1]);
  return static_cast<int16_t>(low | (high << 8));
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
  size_t count = bytes_.size() / kPlayerRecordSize;
  std::vector<int16_t> hiScores(count);
  std::vector<float> ratios(count);
  for (size_t i = 0; i < count; ++i) {
    const char* record = bytes_.data() + i * kPlayerRecordSize;
    hiScores[i] = Int16At(record + 31);
    ratios[i] = WinRatio(Int16At(record + 25), Int16At(record + 27), Int16At(record + 29));
  }
  byHiScore_.resize(count);
  std::iota(byHiScore_.begin(), byHiScore_.end(), 0);
  std::stable_sort(byHiScore_.begin(), byHiScore_.end(),
                   [&](int32_t a, int32_t b) { return hiScores[a] > hiScores[b]; });
  byWinPct_ = byHiScore_;
  std::stable_sort(byWinPct_.begin(), byWinPct_.end(), [&](int32_t a, int32_t b) { return ratios[a] > ratios[b]; });
}

const char* Standings::RecordAt(StandingsOrder order, size_t place) const {
  const std::vector<int32_t>& ranking = order == StandingsOrder::kByHiScore ? byHiScore_ : byWinPct_;
  return bytes_.data() + static_cast<size_t>(ranking[place]) * kPlayerRecordSize;
}

PlayerRecord Standings::Entry(StandingsOrder order, size_t place) const {
  return PlayerRecordFromBytes(RecordAt(order, place));
}

std::string_view Standings::NameAt(StandingsOrder order, size_t place) const {
  return std::string_view(RecordAt(order, place), kPlayerNameLength);
}
