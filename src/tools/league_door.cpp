// The league's hooks for the door: ZORLEAG.CFG read once per call; the Top 5
// screen drawn with the board's own standings screens; the exit's snapshot
// written under the score file's lock, then the league's files rewritten under
// the league's lock. A league that cannot be used never stops a call: the
// reason goes into the call log.
#include "tools/league_door.h"

#include <unistd.h>

#include "door/call_log.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/console/screen_basics.h"
#include "door/host_config.h"
#include "door/session.h"
#include "game/league_hooks.h"
#include "game/player_records.h"
#include "game/standings_screens.h"
#include "league/league_config.h"
#include "league/league_standings.h"
#include "league/packet_text.h"
#include "league/registry.h"
#include "pc/services/dos_names.h"
#include "pc/services/program.h"
#include "records/board_files.h"
#include "records/scorefile.h"
#include "tools/league_disk.h"
#include "tools/league_snapshot_file.h"
#include "tools/league_store.h"
#include "tools/score_store.h"

namespace {

constexpr char kConfigFile[] = "ZORLEAG.CFG";
constexpr char kHostConfigFile[] = "ZORHOST.CFG";
constexpr char kHeadingColor[] = "\x1b[0;1;36m";
constexpr int16_t kTitleRows[] = {3, 13};

struct DoorLeague {
  bool read = false;
  bool configured = false;
  bool member = false;  // this board is a member of a league by mail (ZORLEAG.CFG)
  bool server = false;  // a door server's boards as one league (ZORHOST.CFG's LEAGUE)
  std::string serverLeague;  // that league's name
  std::vector<std::string> boards;  // a door server's tags
  std::string dir;  // host directory of ZORLEAG.CFG
  league::LeagueConfig config;

  std::string Path(const std::string& path) const { return path[0] == '/' ? path : dir + "/" + path; }
};

// A door server's call: its boards form a league when ZORHOST.CFG has LEAGUE.
void ServerLeague(DoorLeague& door) {
  ReadResult<HostConfigData> read = ReadHostConfig(kHostConfigFile);
  if (!read || read.value->League.empty()) return;
  const HostConfigData& host = *read.value;
  door.server = true;
  door.serverLeague = host.League;
  for (const HostBoard& board : host.Boards) door.boards.push_back(board.Tag);
}

// The door server's boards, each as its score file is now: no mail, no keys.
void LoadServerLeague(const DoorLeague& door, tools::HeldLeague& held) {
  const std::string& name = door.serverLeague;
  held.state = league::LeagueState(name);
  held.registry.league = name;
  for (const std::string& tag : door.boards) {
    tools::ScoreStore store;
    std::string why;
    std::string path = pc::ResolveHostPath(pc::HostNameFor("BOARDS\\" + tag + "\\ZORSCORE.DAT"));
    if (!store.Open(path, why)) continue;
    held.registry.members.push_back({tag, "", "", false});
    league::BoardState board;
    board.snapshot = {name, tag, 1, 1, "", league::RowsOfRecords(store.Bytes())};
    board.lastHeard = tools::SecondsNow();
    board.quarantineWhy = league::QuarantineReason(board.snapshot, nullptr);
    board.quarantined = !board.quarantineWhy.empty();
    held.state.Restore(std::move(board));
  }
}

// This call's league, read at its first use after the hooks were put in place.
DoorLeague current;

// ZORLEAG.CFG in the door's directory, when there is one that makes this board a
// member: a board's own, or a door server's that names the board in BOARDS.
void MemberLeague(DoorLeague& door) {
  pc::HostPathLook look;
  std::string path = pc::ResolveHostPath(pc::HostNameFor(kConfigFile), look);
  if (look.looked && look.error != 0) return;  // what access would find missing too
  if (access(path.c_str(), F_OK) != 0) return;
  size_t slash = path.rfind('/');
  door.dir = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string text;
  std::string why;
  if (!tools::ReadWholeFile(path, text, why) || !league::ParseLeagueConfig(text, door.config, why)) {
    LogNote("league not used: " + (why.rfind(path, 0) == 0 ? why : path + ": " + why));
    return;
  }
  bool onServer = !DoorSession.BoardDirectory.empty();
  if (onServer != !door.config.boards.empty()) {
    LogNote("league not used: " + path + (onServer ? ": a door server's boards are named by BOARDS"
                                                   : ": BOARDS is a door server's, a board has BOARD"));
    return;
  }
  if (onServer && !league::NamesBoard(door.config, DoorSession.BoardTag)) return;
  if (onServer) door.config = league::ForBoard(door.config, DoorSession.BoardTag);
  door.member = !door.config.tag.empty();
}

DoorLeague& Current() {
  if (current.read) return current;
  current.read = true;
  MemberLeague(current);
  if (!DoorSession.BoardDirectory.empty()) ServerLeague(current);
  current.configured = current.member || current.server;
  return current;
}

bool LeagueConfigured() { return Current().configured; }

// The caller's name as the league's tables show it, without its trailing blanks.
std::string CallersLeagueName(const DoorLeague& door) {
  const std::string& tag = door.member ? door.config.tag : DoorSession.BoardTag;
  std::string name = league::LeagueName(FixedName(DoorSession.FullName), tag);
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// The league shows this board as its score file is now, the caller's last game
// counted, rather than as its last snapshot had it.
void ShowOwnRecordsNow(const DoorLeague& door, tools::HeldLeague& held) {
  auto found = held.state.Boards().find(door.config.tag);
  if (found == held.state.Boards().end()) return;
  tools::ScoreStore store;
  std::string why;
  if (!store.Open(pc::ResolveHostPath(pc::HostNameFor(ScoreFileName())), why)) return;
  league::BoardState board = found->second;
  board.snapshot.rows = league::RowsOfRecords(store.Bytes());
  held.state.Restore(std::move(board));
}

void ShowLeagueTop5() {
  const DoorLeague& door = Current();
  tools::HeldLeague held;
  std::string why;
  if (!door.member) {
    LoadServerLeague(door, held);
  } else if (!tools::LoadHeldLeague(door.Path(door.config.stateDir), door.config, held, why, true)) {
    LogNote("league not shown: " + why);
    return;
  } else {
    ShowOwnRecordsNow(door, held);
  }
  Standings standings = league::LeagueStandings(held.state, held.registry);
  ClearRows(2, 22);
  std::string heading = league::LeagueHeading(held.state, held.registry);
  DoorColor(kHeadingColor);
  DoorPrintAt(2, static_cast<int16_t>((80 - static_cast<int>(heading.size())) / 2), heading);
  // The standings screens find the caller's row by his name; in the league it is Name@TAG.
  std::string callerKey = NameKey(CallersLeagueName(door));
  for (size_t t = 0; t < kStandingsTables.size(); ++t)
    ShowStandings(standings, kStandingsTables[t].order, kTitleRows[t], TopTitle(kStandingsTables[t]), kTopCount,
                  callerKey);
  DoorLocate(22, 1);
  PressAnyKey();
}

bool WriteSnapshot(const DoorLeague& door, std::string& records, std::string& why) {
  tools::KeyPair keys;
  if (!tools::ReadKeyFile(door.Path(door.config.keyFile), keys, why)) return false;
  std::string scoreFile = pc::ResolveHostPath(pc::HostNameFor(ScoreFileName()));
  tools::ScoreStore store;
  if (!store.Open(scoreFile, why) && !store.Missing()) return false;
  records = store.Bytes();
  std::string name;
  return tools::WriteBoardSnapshot(door.config, door.Path(door.config.outbox), door.Path(door.config.stateDir), keys,
                                   store.Bytes(), name, why);
}

// HEARD.TXT with this board's line put in (heard now, not quarantined); false
// when the board is quarantined there (the whole merge decides that case).
bool HeardWithOwn(const std::string& text, const std::string& tag, std::string& heard) {
  heard.clear();
  bool placed = false;
  std::string own = tag + " " + std::to_string(tools::SecondsNow()) + " -\n";
  league::LineReader lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    std::string_view lineTag = line.substr(0, line.find(' '));
    if (lineTag == tag) {
      if (line.substr(line.size() - 2) != " -") return false;
      continue;
    }
    if (!placed && lineTag > tag) {
      heard += own;
      placed = true;
    }
    heard += std::string(line) + "\n";
  }
  if (!placed) heard += own;
  return true;
}

// The quick exit: this board's new snapshot put into the league's state as the
// merge would put it (written without waiting for the disk: the next toss puts
// it there again from OWN.ZLP) (an active member's next snapshot, its values in range),
// and the league's files written from TOP.DAT, which toss wrote, and the board's
// records now, no other board's snapshot read. False, having changed nothing,
// when any of that does not hold; the whole merge then does the work.
bool QuickExit(const DoorLeague& door, const std::string& records, std::string& why) {
  std::string stateDir = door.Path(door.config.stateDir);
  tools::FileLock lock;
  if (!lock.Take(stateDir + "/LOCK", why)) return false;
  std::string text, own, heard;
  league::TopCandidates top;
  league::Registry registry;
  if (!tools::ReadWholeFile(stateDir + "/TOP.DAT", text, why) || !league::ReadTopCandidates(text, top)) return false;
  if (!tools::ReadWholeFile(stateDir + "/REGISTRY.ZLR", text, why) ||
      !league::ReadRegistry(text, door.config.coordinatorKey, registry, why))
    return false;
  const league::Member* member = registry.Find(door.config.tag);
  league::Snapshot snapshot{"", door.config.tag, 0, 0, "", league::RowsOfRecords(records)};
  if (member == nullptr || member->suspended || !league::QuarantineReason(snapshot, nullptr).empty()) return false;
  if (!tools::ReadWholeFile(stateDir + "/HEARD.TXT", text, why)) text.clear();
  if (!HeardWithOwn(text, door.config.tag, heard)) return false;
  if (!tools::ReadWholeFile(stateDir + "/" + door.config.ownSnapshot, own, why)) return false;
  if (!tools::MakeDirectory(stateDir + "/BOARDS", why) ||
      !tools::WriteFileByRename(stateDir + "/BOARDS/" + door.config.tag + ".ZLP", own, why, 0644,
                                tools::Durability::kRenamedOnly) ||
      !tools::WriteFileByRename(stateDir + "/HEARD.TXT", heard, why, 0644, tools::Durability::kRenamedOnly))
    return false;
  top = league::WithBoard(std::move(top), door.config.tag, records, tools::SecondsNow(), true);
  league::LeagueFiles files;
  return tools::LeagueFilesOf(door.dir, door.config, files, why) &&
         tools::WriteLeagueFilesOf(files, league::CandidateStandings(top),
                                   league::CandidatesHeading(door.config.league, top), door.config.league, why);
}

bool TakeOwnSnapshot(const DoorLeague& door, std::string& why) {
  std::string stateDir = door.Path(door.config.stateDir);
  tools::FileLock lock;
  if (!lock.Take(stateDir + "/LOCK", why)) return false;
  tools::HeldLeague held;
  if (!tools::LoadHeldLeague(stateDir, door.config, held, why, true)) return false;
  std::string text;
  if (!tools::ReadWholeFile(stateDir + "/" + door.config.ownSnapshot, text, why)) return false;
  league::Outcome outcome = tools::OfferFile(text, door.config, held, tools::SecondsNow());
  if (outcome.verdict == league::Verdict::kRefused) {
    why = "own snapshot refused: " + outcome.why;
    return false;
  }
  return tools::SaveHeldLeague(stateDir, held, why) && tools::RewriteLeagueFiles(door.dir, door.config, held, why);
}

// The door server's league files beside ZORHOST.CFG, from every board's file now.
void WriteServerLeagueFiles(const DoorLeague& door) {
  tools::HeldLeague held;
  LoadServerLeague(door, held);
  try {
    league::WriteLeagueFiles({"ZORLEAG.TXT", "ZORLEAG.ANS", "ZORLEAG.HTM"}, held.state, held.registry);
  } catch (const pc::RuntimeError& error) {
    LogNote("league: its bulletins or page: error " + std::to_string(error.number) + " " + error.detail);
  }
}

void LeagueAtExit() {
  const DoorLeague& door = Current();
  if (door.server) WriteServerLeagueFiles(door);
  if (!door.member) return;
  std::string why;
  std::string records;
  if (!WriteSnapshot(door, records, why)) {
    LogNote("league: " + why);
    return;
  }
  std::string ignored;
  if (QuickExit(door, records, ignored)) return;
  if (!TakeOwnSnapshot(door, why)) LogNote("league: " + why);
}

}  // namespace

void InstallLeagueHooks() {
  current = DoorLeague{};
  LeagueHooks = {LeagueConfigured, ShowLeagueTop5, LeagueAtExit};
}
