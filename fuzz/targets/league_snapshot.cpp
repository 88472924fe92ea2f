// Fuzz target: the snapshot reader. The input is read as it came, and again with
// a signature line of the fixed key appended, so the rows are reached; what reads
// must be written back byte for byte (one spelling of every value) and merge
// without a crash into a league whose registry holds that key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "league/league_state.h"
#include "league/packet_text.h"
#include "league/snapshot.h"
#include "support/league_key.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const fuzz::LeagueKey& key = fuzz::FixedLeagueKey();
  league::Snapshot snapshot;
  std::string why;
  league::ReadSnapshot(text, snapshot, why);
  std::string signedText = text + league::SignatureLine(text, key.secretKey);
  if (!league::ReadSnapshot(signedText, snapshot, why)) return 0;
  if (league::SnapshotText(snapshot, key.secretKey) != signedText) std::abort();
  league::Registry registry{snapshot.league, 1, {{snapshot.tag, key.publicKey, "2:250/1", false}}};
  league::LeagueState state(snapshot.league);
  state.Offer(snapshot, registry, 0);
  state.Offer(snapshot, registry, 1);
  state.Digest();
  return 0;
}
