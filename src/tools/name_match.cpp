// Matching typed names against stored ones.
#include "tools/name_match.h"

#include <algorithm>

#include "text/ascii_case.h"

namespace tools {
namespace {

std::string Folded(const std::string& text) { return text::AsciiCapitals(text); }

// The Levenshtein distance: insertions, deletions and substitutions.
size_t EditDistance(const std::string& a, const std::string& b) {
  // One row of the distance table is enough: after pass i, row[j] is the distance from the first i
  // characters of a to the first j of b. For JON and JOHN the row ends as 3 2 1 1 1, so the
  // distance is 1.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old value is saved before it is overwritten, because the next column needs it as its
      // diagonal.
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

bool SameNameAnyCase(const std::string& a, const std::string& b) { return Folded(a) == Folded(b); }

std::vector<size_t> RecordsMatching(const std::vector<PlayerRecord>& records, const std::string& name) {
  std::vector<size_t> exact, anyCase;
  for (size_t i = 0; i < records.size(); ++i) {
    std::string stored = TrimmedName(records[i]);
    if (stored == name) exact.push_back(i);
    if (SameNameAnyCase(stored, name)) anyCase.push_back(i);
  }
  // One exact match shuts out the rest: with Ann and ANN stored, Ann finds only the first, while
  // ann finds both.
  return exact.empty() ? anyCase : exact;
}

std::vector<std::string> ClosestNames(const std::vector<PlayerRecord>& records, const std::string& name,
                                      size_t count) {
  std::vector<std::pair<size_t, std::string>> scored;
  for (const PlayerRecord& record : records) {
    std::string stored = TrimmedName(record);
    // Repeats are dropped by exact spelling, so Ann and ANN may both be suggested.
    bool seen = std::any_of(scored.begin(), scored.end(), [&](const auto& s) { return s.second == stored; });
    if (!seen) scored.emplace_back(EditDistance(Folded(stored), Folded(name)), stored);
  }
  // The stable sort keeps names at equal distance in record order.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (size_t i = 0; i < scored.size() && i < count; ++i) names.push_back(scored[i].second);
  return names;
}

}  // namespace tools
