// Writing and reading snapshots: every line checked for its one spelling, the
// counts within 16 bits signed, and the signature over every byte before it.
#include "league/snapshot.h"

#include <charconv>

#include "league/packet_text.h"
#include "records/scorefile.h"

namespace league {

namespace {

constexpr size_t kRecordSize = kPlayerRecordSize;
constexpr size_t kNameSize = kPlayerNameLength;
constexpr uint64_t kLargestNumber = 0x7FFFFFFFFFFFFFFFull;

void AppendNumber(std::string& text, int64_t value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

bool NumberField(LineReader& lines, std::string_view word, uint64_t max, uint64_t& value) {
  std::string_view text;
  if (!WordValue(lines, word, text)) return false;
  auto number = Unsigned(text, max);
  if (!number) return false;
  value = *number;
  return true;
}

bool ReadRow(std::string_view line, SnapshotRow& row) {
  auto words = Words(line);
  if (words.size() != 6 || words[0] != "row") return false;
  int32_t* counts[] = {&row.won, &row.lost, &row.tied, &row.best};
  for (int i = 0; i < 4; ++i) {
    auto value = Signed(words[1 + i], -2147483647 - 1, 2147483647);
    if (!value) return false;
    *counts[i] = static_cast<int32_t>(*value);
  }
  if (words[5].size() != 2 * kNameSize) return false;
  auto name = BytesOfHex(words[5]);
  if (!name) return false;
  row.name = std::move(*name);
  return true;
}

// The fields before the rows, in their order.
bool ReadHead(LineReader& lines, Snapshot& snapshot, uint64_t& players) {
  std::string_view line;
  if (!lines.Next(line) || line != kSnapshotMagic) return false;
  std::string_view value;
  if (!WordValue(lines, "league", value) || !IsLeagueId(value)) return false;
  snapshot.league = value;
  if (!WordValue(lines, "board", value) || !IsTag(value)) return false;
  snapshot.tag = value;
  if (!NumberField(lines, "epoch", kLargestNumber, snapshot.epoch)) return false;
  if (!NumberField(lines, "sequence", kLargestNumber, snapshot.sequence)) return false;
  if (!WordValue(lines, "key", value)) return false;
  auto key = BytesOfHex(value);
  if (!key || key->size() != kPublicKeySize) return false;
  snapshot.publicKey = *key;
  return NumberField(lines, "players", kMostPlayers, players);
}

// Reads a snapshot's text, checking its signature when verify is set.
bool ReadSnapshotText(std::string_view text, Snapshot& snapshot, std::string& why, bool verify) {
  snapshot = Snapshot{};
  std::string_view signedPart;
  std::string signature;
  if (!SplitSignature(text, signedPart, signature)) {
    why = "truncated or unsigned: no signature line at its end";
    return false;
  }
  LineReader lines(signedPart);
  uint64_t players = 0;
  if (!ReadHead(lines, snapshot, players)) {
    why = "malformed: its head is not a snapshot's";
    return false;
  }
  snapshot.rows.resize(players);
  std::string_view line;
  for (uint64_t i = 0; i < players; ++i) {
    if (!lines.Next(line) || !ReadRow(line, snapshot.rows[i])) {
      why = "malformed: player row " + std::to_string(i + 1) + " of " + std::to_string(players);
      return false;
    }
  }
  if (!lines.AtEnd()) {
    why = "malformed: more lines than its " + std::to_string(players) + " players";
    return false;
  }
  if (verify && !SignatureMatches(signedPart, signature, snapshot.publicKey)) {
    why = "bad signature";
    return false;
  }
  return true;
}

}  // namespace

std::vector<SnapshotRow> RowsOfRecords(std::string_view recordBytes) {
  std::vector<SnapshotRow> rows(recordBytes.size() / kRecordSize);
  for (size_t i = 0; i < rows.size(); ++i) {
    PlayerRecord record = PlayerRecordFromBytes(recordBytes.data() + i * kRecordSize);
    rows[i] = {record.won, record.lost, record.tied, record.hiScore, std::move(record.name)};
  }
  return rows;
}

std::string SnapshotText(const Snapshot& snapshot, std::string_view secretKey) {
  std::string text;
  text.reserve(160 + snapshot.rows.size() * 80);
  text += kSnapshotMagic;
  text += "\nleague " + snapshot.league + "\nboard " + snapshot.tag + "\nepoch ";
  AppendNumber(text, static_cast<int64_t>(snapshot.epoch));
  text += "\nsequence ";
  AppendNumber(text, static_cast<int64_t>(snapshot.sequence));
  text += "\nkey " + HexOf(snapshot.publicKey) + "\nplayers ";
  AppendNumber(text, static_cast<int64_t>(snapshot.rows.size()));
  text += '\n';
  for (const SnapshotRow& row : snapshot.rows) {
    text += "row ";
    for (int32_t count : {row.won, row.lost, row.tied, row.best}) {
      AppendNumber(text, count);
      text += ' ';
    }
    text += HexOf(row.name);
    text += '\n';
  }
  text += SignatureLine(text, secretKey);
  return text;
}

bool LooksLikeSnapshot(std::string_view text) {
  std::string_view magic = kSnapshotMagic;
  return text.substr(0, magic.size() + 1) == std::string(magic) + "\n";
}

bool ReadSnapshot(std::string_view text, Snapshot& snapshot, std::string& why) {
  return ReadSnapshotText(text, snapshot, why, true);
}

bool ReadKeptSnapshot(std::string_view text, Snapshot& snapshot, std::string& why) {
  return ReadSnapshotText(text, snapshot, why, false);
}

}  // namespace league
