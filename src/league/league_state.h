// The league as a member holds it: per board the snapshot with the greatest
// (epoch, sequence) and nothing else, so lost, repeated, reordered or replayed
// snapshots cannot change the result; whether each board is quarantined; and
// when each was last heard (shown only, never used to order anything).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "league/registry.h"
#include "league/snapshot.h"

namespace league {

enum class Verdict {
  kMerged,       // the board's rows replaced by this snapshot
  kQuarantined,  // kept, but the board's rows hidden until its next epoch
  kUnchanged,    // a snapshot already held, or older than the one held
  kRefused,      // never merged: the reason says why
};

struct Outcome {
  Verdict verdict = Verdict::kRefused;
  std::string why;
};

// A word for the verdict, as the log and the tools print it.
std::string_view VerdictWord(Verdict verdict);

struct BoardState {
  Snapshot snapshot;
  bool quarantined = false;
  std::string quarantineWhy;
  int64_t lastHeard = 0;  // seconds since 1970 (UTC) when its snapshot arrived
};

class LeagueState {
 public:
  LeagueState() = default;
  explicit LeagueState(std::string league) : league_(std::move(league)) {}

  const std::string& League() const { return league_; }

  // Offers a snapshot already read and signature-checked (ReadSnapshot): refused
  // for another league, a tag the registry lacks, a key not the tag's, a
  // suspended board; else kept when it is newer than the one held.
  Outcome Offer(const Snapshot& snapshot, const Registry& registry, int64_t arrivedAt);
  // Reads, checks and offers a snapshot's text.
  Outcome OfferText(std::string_view text, const Registry& registry, int64_t arrivedAt);

  // Puts a board's state back as stored (loading the state from disk).
  void Restore(BoardState board) { boards_[board.snapshot.tag] = std::move(board); }

  const std::map<std::string, BoardState>& Boards() const { return boards_; }
  // True when a board's rows are shown: an active member, not quarantined.
  bool Shown(const BoardState& board, const Registry& registry) const;

  // The state as one canonical text (boards in tag order, their epoch, sequence,
  // quarantine and rows; not the times heard), and its SHA-256 in hex: equal on
  // every member that holds the same league.
  std::string CanonicalText() const;
  std::string Digest() const;

 private:
  std::string league_;
  std::map<std::string, BoardState> boards_;
};

// Why a snapshot must be quarantined against the one held before it (held may be
// nullptr): a count outside 0-32767, or within one epoch a count going down, a
// player gone or renamed. Empty when it need not be.
std::string QuarantineReason(const Snapshot& next, const Snapshot* held);
// The second half of that test alone: why rows went backwards against the rows
// held (a count down, a player gone or renamed); empty when they did not.
std::string BackwardsReason(const std::vector<SnapshotRow>& next, const std::vector<SnapshotRow>& held);

}  // namespace league
