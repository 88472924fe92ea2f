// Writing this board's snapshot: the next sequence number after the last one
// sent, a new epoch when the records went backwards since (a reset, a delete, a
// rename, a repair, a restored backup), the file put into the outbox through a
// hidden name and a rename, and this board's older unsent snapshots there removed.
#pragma once

#include <string>

#include "league/league_config.h"
#include "tools/league_disk.h"

namespace tools {

// The outbox's name of a snapshot: TAG-EPOCH-SEQUENCE.zlp.
std::string SnapshotFileName(const std::string& tag, uint64_t epoch, uint64_t sequence);

// Writes the snapshot of recordBytes (the score file's bytes) to the outbox and
// as OWN.ZLP in the state directory; name receives the outbox file's name.
bool WriteBoardSnapshot(const league::LeagueConfig& config, const std::string& outbox, const std::string& stateDir,
                        const KeyPair& keys, const std::string& recordBytes, std::string& name, std::string& why);

}  // namespace tools
