/*
 * Builds this board's signed snapshot from its score records, numbers it after the last one kept
 * in the state directory, and writes the same text there and to the outbox. The kept copy carries
 * epoch and sequence from one call to the next, so it is read before it is replaced. The board's
 * older outbox files go only after the new one is written.
 */
#include "tools/league_snapshot_file.h"

#include <unistd.h>

#include <vector>

#include "league/league_state.h"
#include "league/snapshot.h"

namespace tools {

namespace {

// This board's last snapshot, when there is one to go on from.
bool LastSent(const std::string& stateDir, const league::LeagueConfig& config, league::Snapshot& last) {
  std::string text;
  std::string why;
  return ReadWholeFile(stateDir + "/" + config.ownSnapshot, text, why) && league::ReadSnapshot(text, last, why) &&
         last.league == config.league && last.tag == config.tag;
}

// Removes the board's other snapshots from the outbox: not sent yet, and older.
void RemoveOlderUnsent(const std::string& outbox, const std::string& tag, const std::string& keep) {
  std::vector<std::string> names;
  std::string why;
  if (!FilesIn(outbox, names, why)) return;
  // The hyphen keeps board AB from removing the files of board ABC.
  std::string prefix = tag + "-";
  for (const std::string& name : names)
    if (name != keep && name.rfind(prefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".zlp")
      unlink((outbox + "/" + name).c_str());
}

}  // namespace

std::string SnapshotFileName(const std::string& tag, uint64_t epoch, uint64_t sequence) {
  return tag + "-" + std::to_string(epoch) + "-" + std::to_string(sequence) + ".zlp";
}

bool WriteBoardSnapshot(const league::LeagueConfig& config, const std::string& outbox, const std::string& stateDir,
                        const KeyPair& keys, const std::string& recordBytes, std::string& name, std::string& why) {
  league::Snapshot snapshot{config.league, config.tag, 1, 1, keys.publicKey, league::RowsOfRecords(recordBytes)};
  if (snapshot.rows.size() > league::kMostPlayers) snapshot.rows.resize(league::kMostPlayers);
  league::Snapshot last;
  if (LastSent(stateDir, config, last)) {
    // The sequence goes on even when the epoch rises: after epoch 2, sequence 9, records that went
    // backwards give epoch 3, sequence 10.
    snapshot.sequence = last.sequence + 1;
    snapshot.epoch = last.epoch + (league::BackwardsReason(snapshot.rows, last.rows).empty() ? 0 : 1);
  }
  std::string text = league::SnapshotText(snapshot, keys.secretKey);
  name = SnapshotFileName(config.tag, snapshot.epoch, snapshot.sequence);
  if (!MakeDirectory(stateDir, why) || !MakeDirectory(outbox, why)) return false;
  // The state copy goes first: if the outbox write then fails, the next call numbers from it, so a
  // number is skipped rather than used twice.
  if (!WriteFileByRename(stateDir + "/" + config.ownSnapshot, text, why)) return false;
  if (!WriteFileByRename(outbox + "/" + name, text, why)) return false;
  RemoveOlderUnsent(outbox, config.tag, name);
  return true;
}

}  // namespace tools
