// A board's snapshot: its whole score file with the league, the board's tag, its
// epoch and sequence number and its public key, signed by the board. As text:
//
//   ZORBELLA-SNAPSHOT 1
//   league ZORLEAGUE-2027
//   board TAG
//   epoch 3
//   sequence 41
//   key <public key, hex>
//   players 2
//   row WON LOST TIED BEST <the record's 25 name bytes, hex>
//   ...
//   signature <Ed25519 over every byte before this line, hex>
//
// LF line ends, one blank between words, no other spelling of any value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace league {

inline constexpr char kSnapshotMagic[] = "ZORBELLA-SNAPSHOT 1";
// The most players a snapshot may carry (a score file's record numbers are 16-bit).
inline constexpr size_t kMostPlayers = 32767;

// One player of a board: the record's counts and its 25 blank-filled name bytes.
// Counts are kept as read, so that values a score file should never hold can be
// seen and quarantined rather than wrapped.
struct SnapshotRow {
  int32_t won = 0;
  int32_t lost = 0;
  int32_t tied = 0;
  int32_t best = 0;
  std::string name;  // 25 bytes, code page 437
};

struct Snapshot {
  std::string league;
  std::string tag;
  uint64_t epoch = 0;
  uint64_t sequence = 0;
  std::string publicKey;  // 32 bytes
  std::vector<SnapshotRow> rows;
};

// The rows of a score file's bytes (whole 33-byte records; a partial one is left out).
std::vector<SnapshotRow> RowsOfRecords(std::string_view recordBytes);

// The snapshot's text, signed with the board's secret key (64 bytes, libsodium's).
std::string SnapshotText(const Snapshot& snapshot, std::string_view secretKey);

// Reads a snapshot and checks its signature with the key it names; false with
// the reason (malformed, truncated, bad signature) when it is not one.
bool ReadSnapshot(std::string_view text, Snapshot& snapshot, std::string& why);
// The same without the signature check, for a snapshot checked when it arrived
// and kept since in the league's own state.
bool ReadKeptSnapshot(std::string_view text, Snapshot& snapshot, std::string& why);

// True when the text begins as a snapshot does (to tell the kinds of file apart).
bool LooksLikeSnapshot(std::string_view text);

}  // namespace league
