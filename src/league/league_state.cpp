// The merge: refusals first, then the (epoch, sequence) comparison, then the
// quarantine checks of a snapshot that is newer than the one held.
#include "league/league_state.h"

#include <sodium.h>

#include "league/packet_text.h"

namespace league {

namespace {

// The largest value a signed 16-bit count in a player record can hold.
constexpr int32_t kLargestCount = 32767;

bool InRange(int32_t value) { return value >= 0 && value <= kLargestCount; }

bool Newer(const Snapshot& a, const Snapshot& b) {
  // The sequence counts only within one epoch: epoch 2 sequence 1 is newer than epoch 1 sequence
  // 9. Equal pairs are not newer, so a repeated snapshot changes nothing.
  return a.epoch != b.epoch ? a.epoch > b.epoch : a.sequence > b.sequence;
}

// Rows are named by place, counted from 1: index 0 is "player 1".
std::string RowName(size_t index) { return "player " + std::to_string(index + 1); }

}  // namespace

std::string_view VerdictWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::kMerged:
      return "merged";
    case Verdict::kQuarantined:
      return "quarantined";
    case Verdict::kUnchanged:
      return "unchanged";
    // Leaves the switch for the return below, which also gives any value outside the enumeration a
    // word.
    case Verdict::kRefused:
      break;
  }
  return "refused";
}

std::string BackwardsReason(const std::vector<SnapshotRow>& next, const std::vector<SnapshotRow>& held) {
  // Must come first: it guarantees that next[i] exists for every held row in the loop below.
  if (next.size() < held.size())
    return "players went from " + std::to_string(held.size()) + " to " + std::to_string(next.size());
  // Rows are matched by position, not by name. New players may therefore be added only at the end;
  // one inserted in the middle is reported as a rename of the row whose place it took.
  for (size_t i = 0; i < held.size(); ++i) {
    const SnapshotRow& was = held[i];
    const SnapshotRow& now = next[i];
    if (now.name != was.name) return RowName(i) + " was renamed";
    if (now.won < was.won || now.lost < was.lost || now.tied < was.tied || now.best < was.best)
      return RowName(i) + " has a count that went down";
  }
  return {};
}

std::string QuarantineReason(const Snapshot& next, const Snapshot* held) {
  // The range is checked for every snapshot, including a board's first and one that opens a new
  // epoch.
  for (size_t i = 0; i < next.rows.size(); ++i) {
    const SnapshotRow& row = next.rows[i];
    if (!InRange(row.won) || !InRange(row.lost) || !InRange(row.tied) || !InRange(row.best))
      return RowName(i) + " has a count outside 0-32767";
  }
  // A new epoch may start over with lower counts or other players, so only rows of the same epoch
  // are compared.
  if (held == nullptr || held->epoch != next.epoch) return {};
  std::string backwards = BackwardsReason(next.rows, held->rows);
  if (backwards.empty()) return {};
  return backwards + " within epoch " + std::to_string(next.epoch);
}

Outcome LeagueState::Offer(const Snapshot& snapshot, const Registry& registry, int64_t arrivedAt) {
  // The refusals return before boards_ is touched, so a refused snapshot leaves the held one and
  // its time as they were.
  if (snapshot.league != league_) return {Verdict::kRefused, "another league or season: " + snapshot.league};
  const Member* member = registry.Find(snapshot.tag);
  if (member == nullptr) return {Verdict::kRefused, "board " + snapshot.tag + " is not a member of the league"};
  // A snapshot carries its own public key, so a good signature shows only that the key's holder
  // wrote it; this comparison ties the key to the tag.
  if (member->publicKey != snapshot.publicKey)
    return {Verdict::kRefused, "key " + Fingerprint(snapshot.publicKey) + " is not the registered key of board " +
                                   snapshot.tag};
  if (member->suspended) return {Verdict::kRefused, "board " + snapshot.tag + " is suspended"};

  auto found = boards_.find(snapshot.tag);
  BoardState* held = found == boards_.end() ? nullptr : &found->second;
  // lastHeard is not updated here either: it stays the arrival time of the snapshot held.
  if (held != nullptr && !Newer(snapshot, held->snapshot))
    return {Verdict::kUnchanged, "epoch " + std::to_string(snapshot.epoch) + " sequence " +
                                     std::to_string(snapshot.sequence) + " is not newer than the one held"};

  BoardState next;
  next.snapshot = snapshot;
  next.lastHeard = arrivedAt;
  // Quarantine lasts for the rest of the epoch. Otherwise a drop from 10 wins to 4 would be
  // hidden, but the next snapshot with 5 would compare well against the held 4 and be shown. A
  // newer epoch takes the other branch and is judged afresh.
  if (held != nullptr && held->quarantined && held->snapshot.epoch == snapshot.epoch) {
    next.quarantined = true;
    next.quarantineWhy = held->quarantineWhy;
  } else {
    next.quarantineWhy = QuarantineReason(snapshot, held == nullptr ? nullptr : &held->snapshot);
    next.quarantined = !next.quarantineWhy.empty();
  }
  // Copies the reason out before next is moved from.
  Outcome outcome{next.quarantined ? Verdict::kQuarantined : Verdict::kMerged, next.quarantineWhy};
  // Replaces the held snapshot even when quarantined, so that later offers are compared with the
  // greatest epoch and sequence seen.
  boards_[snapshot.tag] = std::move(next);
  return outcome;
}

Outcome LeagueState::OfferText(std::string_view text, const Registry& registry, int64_t arrivedAt) {
  Snapshot snapshot;
  std::string why;
  // ReadSnapshot's reason becomes the reason of the refusal, and Offer sees only what it accepted.
  if (!ReadSnapshot(text, snapshot, why)) return {Verdict::kRefused, why};
  return Offer(snapshot, registry, arrivedAt);
}

bool LeagueState::Shown(const BoardState& board, const Registry& registry) const {
  // The registry is asked on each call, so a suspension or removal hides a board already held
  // without changing its stored state.
  const Member* member = registry.Find(board.snapshot.tag);
  return member != nullptr && !member->suspended && !board.quarantined;
}

std::string LeagueState::CanonicalText() const {
  std::string text = "league " + league_ + "\n";
  for (const auto& [tag, board] : boards_) {
    // The reason for a quarantine is left out along with the time heard; only the flag counts
    // towards the digest.
    text += "board " + tag + " " + std::to_string(board.snapshot.epoch) + " " +
            std::to_string(board.snapshot.sequence) + (board.quarantined ? " quarantined\n" : " shown\n");
    // Rows stay in file order, and names are in hex so that a blank or other byte in one cannot be
    // taken for a separator.
    for (const SnapshotRow& row : board.snapshot.rows)
      text += std::to_string(row.won) + " " + std::to_string(row.lost) + " " + std::to_string(row.tied) + " " +
              std::to_string(row.best) + " " + HexOf(row.name) + "\n";
  }
  return text;
}

std::string LeagueState::Digest() const {
  std::string text = CanonicalText();
  unsigned char digest[crypto_hash_sha256_BYTES];
  // libsodium is to be initialised before its other functions are used.
  CryptoReady();
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return HexOf(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

}  // namespace league
