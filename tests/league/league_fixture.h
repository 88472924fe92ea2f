// Keys, registries and snapshots for the league's tests: boards A, B and C with
// key pairs of their own, a coordinator, and score files made from counts.
#pragma once

#include <string>
#include <vector>

#include "league/registry.h"
#include "league/snapshot.h"

namespace league_test {

struct KeyPair {
  std::string publicKey;
  std::string secretKey;
};

KeyPair NewKeyPair();

inline constexpr char kLeague[] = "ZORLEAGUE-2027";

struct Board {
  std::string tag;
  KeyPair keys;
};

// Boards with fresh keys, and a registry of them all active.
std::vector<Board> Boards(const std::vector<std::string>& tags);
league::Registry RegistryOf(const std::vector<Board>& boards);

// A snapshot of a board with rows named "P1".."Pn", each counting value.
league::Snapshot SnapshotOf(const Board& board, uint64_t epoch, uint64_t sequence, int players, int value);
// Its signed text.
std::string Signed(const league::Snapshot& snapshot, const Board& board);

}  // namespace league_test
