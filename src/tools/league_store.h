// A league kept on disk in its state directory:
//   REGISTRY.ZLR      the newest registry applied, as signed by the coordinator
//   BOARDS/TAG.ZLP    the snapshot held of each board, as it arrived
//   HEARD.TXT         per board when it was last heard and any quarantine
//   OWN.ZLP           this board's last snapshot (its epoch and sequence go on from it;
//                     OWN-TAG.ZLP for each of a door server's boards)
//   GOOD/TAG.ZLP      a quarantined board's last snapshot before its quarantine, which
//                     a hub passes on beside the quarantined one (see LastGood)
//   LOCK              held by whoever changes the league
#pragma once

#include <map>
#include <set>
#include <string>

#include "league/league_config.h"
#include "league/league_standings.h"
#include "league/league_state.h"
#include "league/registry.h"

namespace tools {

struct HeldLeague {
  league::Registry registry;
  std::string registryText;  // empty when no registry came yet
  league::LeagueState state;
  std::map<std::string, std::string> texts;  // per tag the held snapshot's text
  std::set<std::string> changed;              // tags whose snapshot is new since the load
  std::map<std::string, std::string> lastGood;  // per tag newly quarantined, its snapshot before
  bool registryChanged = false;
};

// Loads what the state directory holds (nothing yet is an empty league); the
// registry is checked against the pinned coordinator key again, and the held
// snapshots' signatures too unless quickly is set (the door's exit, which only
// shows what was checked when it arrived).
bool LoadHeldLeague(const std::string& stateDir, const league::LeagueConfig& config, HeldLeague& held,
                    std::string& why, bool quickly = false);
// Writes it back, each file whole.
bool SaveHeldLeague(const std::string& stateDir, const HeldLeague& held, std::string& why);

// The last snapshot of a quarantined board held before its quarantine, in the
// epoch of the quarantined one; false when there is none. A member that never
// held it could not tell the quarantined one went backwards.
bool LastGood(const std::string& stateDir, const league::BoardState& board, std::string& text,
              league::Snapshot& snapshot);

enum class FileKind { kSnapshot, kRegistry, kOther };
FileKind KindOf(const std::string& text);

// Offers a file's text to the league: a registry applied when newer, a snapshot
// merged; the outcome as the merge gives it.
league::Outcome OfferFile(const std::string& text, const league::LeagueConfig& config, HeldLeague& held,
                          long long arrivedAt);

// Rewrites the league's bulletins and page that ZORLEAG.CFG names (its paths
// taken from dir, the directory the file is in), and TOP.DAT in the state
// directory, the league's Top lists in short for a caller's exit; false with
// the cause.
bool RewriteLeagueFiles(const std::string& dir, const league::LeagueConfig& config, const HeldLeague& held,
                        std::string& why);

// The DOS names of the league's files that ZORLEAG.CFG names, from dir.
bool LeagueFilesOf(const std::string& dir, const league::LeagueConfig& config, league::LeagueFiles& files,
                   std::string& why);
// Writes them from the standings given; run-time errors become why.
bool WriteLeagueFilesOf(const league::LeagueFiles& files, const Standings& standings, const std::string& heading,
                        const std::string& league, std::string& why);

}  // namespace tools
