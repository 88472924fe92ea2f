// The league's state directory read and written, and a file offered to it.
#include "tools/league_store.h"

#include "league/league_standings.h"
#include "league/packet_text.h"
#include "league/snapshot.h"
#include "pc/services/dos_names.h"
#include "pc/services/program.h"
#include "tools/league_disk.h"

namespace tools {

namespace {

constexpr char kRegistryFile[] = "/REGISTRY.ZLR";
constexpr char kHeardFile[] = "/HEARD.TXT";

// HEARD.TXT: "TAG SECONDS -" or "TAG SECONDS <reason in hex>" for a quarantined board.
void ReadHeard(const std::string& text, std::map<std::string, league::BoardState>& boards) {
  league::LineReader lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    auto words = league::Words(line);
    // Only boards already in the map are updated; a line without exactly three words, or for a tag
    // that is not held, is passed over.
    if (words.size() != 3) continue;
    auto found = boards.find(std::string(words[0]));
    if (found == boards.end()) continue;
    // The limit is the largest signed 64-bit value, so the cast below cannot turn negative. A time
    // that does not parse leaves lastHeard as it was.
    auto seconds = league::Unsigned(words[1], 0x7FFFFFFFFFFFFFFFull);
    if (seconds) found->second.lastHeard = static_cast<int64_t>(*seconds);
    auto reason = league::BytesOfHex(words[2]);
    found->second.quarantined = words[2] != "-" && reason.has_value();
    if (found->second.quarantined) found->second.quarantineWhy = *reason;
  }
}

// The reason is written in hex so that its blanks cannot split it: ReadHeard expects exactly three
// words on a line.
std::string HeardText(const league::LeagueState& state) {
  std::string text;
  for (const auto& [tag, board] : state.Boards())
    text += tag + " " + std::to_string(board.lastHeard) + " " +
            (board.quarantined ? league::HexOf(board.quarantineWhy) : std::string("-")) + "\n";
  return text;
}

league::Outcome OfferRegistry(const std::string& text, const league::LeagueConfig& config, HeldLeague& held) {
  league::Registry registry;
  std::string why;
  if (!league::ReadRegistry(text, config.coordinatorKey, registry, why)) return {league::Verdict::kRefused, why};
  if (registry.league != config.league)
    return {league::Verdict::kRefused, "another league or season: " + registry.league};
  // The test on registryText lets the first registry in whatever its sequence. After that an equal
  // sequence counts as not newer: with 5 held, 5 is unchanged and 6 is applied.
  if (!held.registryText.empty() && registry.sequence <= held.registry.sequence)
    return {league::Verdict::kUnchanged, "registry " + std::to_string(registry.sequence) + " is not newer"};
  held.registry = std::move(registry);
  held.registryText = text;
  held.registryChanged = true;
  // The local registry has been moved from by now, so the number is taken from the held one.
  return {league::Verdict::kMerged, "registry " + std::to_string(held.registry.sequence)};
}

}  // namespace

bool LastGood(const std::string& stateDir, const league::BoardState& board, std::string& text,
              league::Snapshot& snapshot) {
  std::string why;
  if (!board.quarantined || !ReadWholeFile(stateDir + "/GOOD/" + board.snapshot.tag + ".ZLP", text, why)) return false;
  // SaveHeldLeague does not clear out GOOD, so the file may be from an earlier epoch. With epoch
  // 2, sequence 9 in quarantine, a kept 2/8 is accepted and a kept 1/8 is not. On false, text and
  // snapshot may already have been filled.
  return league::ReadKeptSnapshot(text, snapshot, why) && snapshot.tag == board.snapshot.tag &&
         snapshot.epoch == board.snapshot.epoch && snapshot.sequence < board.snapshot.sequence;
}

// The kind is told from the contents alone; a file's name plays no part.
FileKind KindOf(const std::string& text) {
  if (league::LooksLikeSnapshot(text)) return FileKind::kSnapshot;
  if (league::LooksLikeRegistry(text)) return FileKind::kRegistry;
  return FileKind::kOther;
}

league::Outcome OfferFile(const std::string& text, const league::LeagueConfig& config, HeldLeague& held,
                          long long arrivedAt) {
  switch (KindOf(text)) {
    case FileKind::kRegistry:
      return OfferRegistry(text, config, held);
    case FileKind::kOther:
      return {league::Verdict::kRefused, "malformed: neither a snapshot nor a registry"};
    case FileKind::kSnapshot:
      break;
  }
  league::Snapshot snapshot;
  std::string why;
  if (!league::ReadSnapshot(text, snapshot, why)) return {league::Verdict::kRefused, why};
  auto before = held.state.Boards().find(snapshot.tag);
  // This has to be taken before Offer changes the board's state, and the old text copied before it
  // is overwritten below. A board already in quarantine has no good text to give. So if 8 was good
  // and 9 and 10 are both quarantined, lastGood keeps the text of 8.
  bool heldGood = before != held.state.Boards().end() && !before->second.quarantined;
  std::string previous = heldGood ? held.texts[snapshot.tag] : std::string();
  league::Outcome outcome = held.state.Offer(snapshot, held.registry, arrivedAt);
  if (outcome.verdict == league::Verdict::kQuarantined && heldGood) held.lastGood[snapshot.tag] = previous;
  // Other verdicts leave the held text alone. The text and the changed mark are set together,
  // because SaveHeldLeague looks up the text of each changed tag with at(), which throws when
  // there is none.
  if (outcome.verdict == league::Verdict::kMerged || outcome.verdict == league::Verdict::kQuarantined) {
    held.texts[snapshot.tag] = text;
    held.changed.insert(snapshot.tag);
  }
  return outcome;
}

bool LoadHeldLeague(const std::string& stateDir, const league::LeagueConfig& config, HeldLeague& held,
                    std::string& why, bool quickly) {
  held = HeldLeague{};
  held.state = league::LeagueState(config.league);
  held.registry.league = config.league;
  std::string text;
  // A registry file that cannot be read counts as none yet and the load goes on; one that is read
  // but fails its check ends the load.
  if (ReadWholeFile(stateDir + kRegistryFile, text, why)) {
    if (!league::ReadRegistry(text, config.coordinatorKey, held.registry, why)) {
      why = stateDir + kRegistryFile + ": " + why;
      return false;
    }
    held.registryText = text;
  }
  std::vector<std::string> names;
  std::string ignored;
  // A failure here is ignored, so a state directory without BOARDS still loads. Once a file is
  // listed, though, failing to read it or finding another league in it fails the whole load.
  FilesIn(stateDir + "/BOARDS", names, ignored);
  for (const std::string& name : names) {
    std::string path = stateDir + "/BOARDS/" + name;
    league::Snapshot snapshot;
    if (!ReadWholeFile(path, text, why)) return false;
    bool read = quickly ? league::ReadKeptSnapshot(text, snapshot, why) : league::ReadSnapshot(text, snapshot, why);
    if (!read || snapshot.league != config.league) {
      why = path + ": " + (why.empty() ? "another league" : why);
      return false;
    }
    // The key is the tag inside the snapshot, not the file's name.
    held.texts[snapshot.tag] = text;
    league::BoardState board;
    board.snapshot = std::move(snapshot);
    held.state.Restore(std::move(board));
  }
  if (ReadWholeFile(stateDir + kHeardFile, text, ignored)) {
    // This is a copy that ReadHeard can change; each board is then put back through Restore. It
    // must come after the snapshots are loaded, since ReadHeard skips tags it does not find.
    auto boards = held.state.Boards();
    ReadHeard(text, boards);
    for (auto& [tag, board] : boards) held.state.Restore(std::move(board));
  }
  // A missing registry has left its cause in why, which must not reach the caller of a load that
  // succeeded.
  why.clear();
  return true;
}

// Only what changed since the load is written, except HEARD.TXT, which covers all boards and is
// rewritten each time. It goes last, so a new quarantine is recorded only after the snapshots it
// concerns are on file. The caller should hold LOCK from load to save, as the door's exit does.
bool SaveHeldLeague(const std::string& stateDir, const HeldLeague& held, std::string& why) {
  if (!MakeDirectory(stateDir + "/BOARDS", why)) return false;
  if (held.registryChanged && !WriteFileByRename(stateDir + kRegistryFile, held.registryText, why)) return false;
  for (const std::string& tag : held.changed)
    if (!WriteFileByRename(stateDir + "/BOARDS/" + tag + ".ZLP", held.texts.at(tag), why)) return false;
  if (!held.lastGood.empty() && !MakeDirectory(stateDir + "/GOOD", why)) return false;
  for (const auto& [tag, text] : held.lastGood)
    if (!WriteFileByRename(stateDir + "/GOOD/" + tag + ".ZLP", text, why)) return false;
  return WriteFileByRename(stateDir + kHeardFile, HeardText(held.state), why);
}

bool LeagueFilesOf(const std::string& dir, const league::LeagueConfig& config, league::LeagueFiles& files,
                   std::string& why) {
  files = {config.plainBulletin, config.ansiBulletin, config.page};
  for (std::string* path : {&files.plainBulletin, &files.ansiBulletin, &files.page}) {
    if (*path == "NONE") continue;
    std::string hostPath = (*path)[0] == '/' ? *path : dir + "/" + *path;
    *path = pc::DosNameForHostPath(hostPath);
    if (path->empty()) {
      why = hostPath + ": no DOS name can stand for this path";
      return false;
    }
  }
  return true;
}

bool WriteLeagueFilesOf(const league::LeagueFiles& files, const Standings& standings, const std::string& heading,
                        const std::string& league, std::string& why) {
  try {
    // Only pc::RuntimeError is turned into why; other exceptions go on to the caller.
    league::WriteLeagueFiles(files, standings, heading, league);
  } catch (const pc::RuntimeError& error) {
    why = "the league's bulletins or page: error " + std::to_string(error.number) +
          (error.detail.empty() ? "" : ": " + error.detail);
    return false;
  }
  return true;
}

bool RewriteLeagueFiles(const std::string& dir, const league::LeagueConfig& config, const HeldLeague& held,
                        std::string& why) {
  std::string stateDir = config.stateDir[0] == '/' ? config.stateDir : dir + "/" + config.stateDir;
  std::string top = league::TopCandidatesText(league::LeagueTopCandidates(held.state, held.registry));
  // TOP.DAT is written before the bulletins, so it is up to date for the door's quick exit even
  // when a bulletin or the page then fails.
  if (!WriteFileByRename(stateDir + "/TOP.DAT", top, why)) return false;
  league::LeagueFiles files;
  return LeagueFilesOf(dir, config, files, why) &&
         WriteLeagueFilesOf(files, league::LeagueStandings(held.state, held.registry),
                            league::LeagueHeading(held.state, held.registry), config.league, why);
}

}  // namespace tools
