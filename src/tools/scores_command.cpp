// zorbella scores: the arguments, and one function per subcommand. Every change
// is made in place under the door's lock, after a backup where records go away.
#include "tools/scores_command.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "door/door_config.h"
#include "pc/services/program.h"
#include "records/board_files.h"
#include "records/scorefile.h"
#include "records/standings_files.h"
#include "records/standings_model.h"
#include "text/ascii_case.h"
#include "text/control_marks.h"
#include "tools/confirm.h"
#include "tools/door_owner.h"
#include "tools/name_match.h"
#include "tools/score_listing.h"
#include "tools/score_store.h"
#include "tools/tool_arguments.h"
#include "tools/scores_restore.h"

namespace {

using tools::ScoreStore;

constexpr int kDone = 0;
constexpr int kNotDone = 1;
constexpr int kBadArguments = 2;
constexpr char kConfigFile[] = "ZORBELL.CFG";
constexpr size_t kRecordSize = kPlayerRecordSize;
constexpr size_t kNameSize = kPlayerNameLength;

// The score file in the records' directory, which the tools work in.
std::string ScoreFileHere() { return ScoreFileNameIn(""); }

struct Invocation {
  std::string dir = ".";
  std::string board;  // upper-cased; empty outside a door server
  std::string command;
  std::vector<std::string> words;        // the command's own arguments
  std::map<std::string, std::string> flags;  // --by score, --json, --repair...
};

int Bad(const std::string& message) {
  std::fprintf(stderr, "zorbella scores: %s; see zorbella scores --help\n", message.c_str());
  return kBadArguments;
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "zorbella scores: %s\n", message.c_str());
  return kNotDone;
}

bool IsBoardTag(const std::string& tag) {
  if (tag.empty() || tag.size() > 8) return false;
  for (char ch : tag)
    if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
  return true;
}

// Takes --dir, --board and the command's flags from anywhere in the arguments.
bool Parse(const std::vector<std::string>& args, Invocation& run, std::string& message) {
  static const std::set<std::string> kValued = {"--dir", "--board", "--by", "--record"};
  static const std::set<std::string> kSwitches = {"--json", "--csv", "--repair", "--help", "--yes"};
  tools::ToolArguments parsed;
  if (!tools::ParseToolArguments(args, kValued, kSwitches, parsed, message)) return false;
  run.command = parsed.command;
  run.words = parsed.words;
  run.flags = parsed.flags;
  if (run.flags.count("--dir") != 0) run.dir = run.flags["--dir"];
  if (run.flags.count("--board") == 0) return true;
  run.board = text::AsciiCapitals(run.flags["--board"]);
  if (IsBoardTag(run.board)) return true;
  message = "a board tag is 1 to 8 letters or digits";
  return false;
}

// The directory the score file and its bulletins are in.
std::string RecordsDirectory(const Invocation& run) {
  return run.board.empty() ? run.dir : run.dir + "/BOARDS/" + run.board;
}

bool OpenStore(ScoreStore& store, std::string& message) { return store.Open(ScoreFileHere(), message); }

void WarnOfDamage(const ScoreStore& store);

int List(const Invocation& run) {
  std::string by = run.flags.count("--by") ? run.flags.at("--by") : "score";
  if (by != "score" && by != "wins") return Bad("--by takes score or wins");
  if (run.flags.count("--json") && run.flags.count("--csv")) return Bad("--json or --csv, not both");
  if (!run.words.empty()) return Bad("list takes no names");
  ScoreStore store;
  std::string message;
  if (!OpenStore(store, message)) return Failed(message);
  tools::ListFormat format = run.flags.count("--json")  ? tools::ListFormat::kJson
                             : run.flags.count("--csv") ? tools::ListFormat::kCsv
                                                        : tools::ListFormat::kTable;
  WarnOfDamage(store);
  Standings standings(store.Bytes().substr(0, store.Bytes().size() - store.PartialBytes()));
  StandingsOrder order = by == "wins" ? StandingsOrder::kByWinPct : StandingsOrder::kByHiScore;
  std::fputs(tools::Listing(standings, order, format).c_str(), stdout);
  return kDone;
}

bool IsStorableName(const std::string& name) {
  return !name.empty() && name.size() <= kNameSize && name.back() != ' ' && !text::HasControlCharacters(name);
}

// "no player named X; the closest: A, B, C".
std::string NotFound(const std::vector<PlayerRecord>& records, const std::string& typed) {
  std::string text = "no player named \"" + typed + "\"";
  std::vector<std::string> closest = tools::ClosestNames(records, tools::StoredNameOf(typed));
  for (size_t i = 0; i < closest.size(); ++i)
    text += (i == 0 ? "; the closest: \"" : ", \"") + tools::ShownName(closest[i]) + "\"";
  return text;
}

// The records a command works on (numbers from 0): those the typed name matches
// or, with --record N, record N alone, whose name the typed one must match.
bool ChosenRecords(const Invocation& run, const std::vector<PlayerRecord>& records, const std::string& typed,
                   std::vector<size_t>& chosen, std::string& message) {
  std::string name = tools::StoredNameOf(typed);
  chosen = tools::RecordsMatching(records, name);
  if (chosen.empty()) {
    message = NotFound(records, typed);
    return false;
  }
  if (run.flags.count("--record") == 0) return true;
  const std::string& number = run.flags.at("--record");
  size_t n = number.find_first_not_of("0123456789") == std::string::npos && !number.empty() && number.size() < 9
                 ? std::stoul(number)
                 : 0;
  if (n == 0 || n > records.size()) {
    message = "no record " + number + " (zorbella scores list shows each record's number)";
    return false;
  }
  if (!tools::SameNameAnyCase(tools::TrimmedName(records[n - 1]), name)) {
    message = "record " + number + " is \"" + tools::ShownName(records[n - 1].name) + "\", not \"" + typed + "\"";
    return false;
  }
  chosen = {n - 1};
  return true;
}

// "(records 2, 7)": which ones changed, for a name held by more than one.
std::string WhichRecords(const std::vector<size_t>& chosen) {
  std::string text;
  for (size_t n : chosen) text += (text.empty() ? " (record " : ", ") + std::to_string(n + 1);
  return text + ")";
}

int Rename(const Invocation& run) {
  if (run.words.size() != 2) return Bad("rename takes OLD and NEW");
  std::string to = tools::StoredNameOf(run.words[1]);
  if (!IsStorableName(to)) return Bad("NEW must be 1 to 25 characters, no control characters or trailing blanks");
  ScoreStore store;
  std::string message;
  if (!OpenStore(store, message)) return Failed(message);
  std::vector<PlayerRecord> records = store.Records();
  std::vector<size_t> found;
  if (!ChosenRecords(run, records, run.words[0], found, message)) return Failed(message);
  for (size_t i = 0; i < records.size(); ++i) {
    bool renamed = std::find(found.begin(), found.end(), i) != found.end();
    if (!renamed && tools::TrimmedName(records[i]) == to)
      return Failed("a player named \"" + run.words[1] + "\" is there already");
  }
  std::string name = to + std::string(kNameSize - to.size(), ' ');
  std::string renamed = store.Bytes();
  for (size_t n : found) renamed.replace(n * kRecordSize, kNameSize, name);
  if (!store.Rewrite(renamed, message)) return Failed(message);
  std::printf("renamed %zu record(s)%s\n", found.size(), WhichRecords(found).c_str());
  return kDone;
}

// Writes the backup and names it as the sysop will find it from where he ran
// the command.
bool BackUp(ScoreStore& store, const Invocation& run, std::string& message) {
  std::string name;
  if (!store.Backup(name, message)) return false;
  std::string directory = RecordsDirectory(run);
  std::printf("backup: %s\n", (directory == "." ? name : directory + "/" + name).c_str());
  return true;
}

int Delete(const Invocation& run) {
  if (run.words.size() != 1) return Bad("delete takes one NAME");
  ScoreStore store;
  std::string message;
  if (!OpenStore(store, message)) return Failed(message);
  std::vector<size_t> found;
  if (!ChosenRecords(run, store.Records(), run.words[0], found, message)) return Failed(message);
  std::string kept = store.Bytes();
  for (auto n = found.rbegin(); n != found.rend(); ++n) kept.erase(*n * kRecordSize, kRecordSize);
  if (!BackUp(store, run, message) || !store.Rewrite(kept, message)) return Failed(message);
  std::printf("deleted %zu record(s)%s\n", found.size(), WhichRecords(found).c_str());
  return kDone;
}

int Reset(const Invocation& run) {
  if (!run.words.empty()) return Bad("reset takes no names");
  ScoreStore store;
  std::string message;
  if (!OpenStore(store, message)) return Failed(message);
  if (store.Missing() || store.Bytes().empty()) {
    std::printf("the score file is empty already\n");
    return kDone;
  }
  std::string question = "Empty the score file of its " + std::to_string(store.Records().size()) +
                         " record(s)? A backup is kept.";
  if (run.flags.count("--yes") == 0 && !tools::ConfirmedAtTerminal(question)) return Failed("not reset");
  if (!BackUp(store, run, message) || !store.Rewrite("", message)) return Failed(message);
  std::printf("the score file is now empty\n");
  return kDone;
}

// --- check

// What makes the file damaged: bytes no record holds, counts no game can give.
std::vector<std::string> Damage(const ScoreStore& store) {
  std::vector<std::string> found;
  if (store.PartialBytes() != 0) {
    found.push_back("damage: " + std::to_string(store.PartialBytes()) + " stray bytes after the last whole record");
  }
  std::vector<PlayerRecord> records = store.Records();
  for (size_t i = 0; i < records.size(); ++i) {
    const PlayerRecord& r = records[i];
    std::string which = "damage: record " + std::to_string(i + 1) + " (" + tools::ShownName(r.name) + ")";
    if (r.won < 0 || r.lost < 0 || r.tied < 0 || r.hiScore < 0) found.push_back(which + ": a count below 0");
    if (r.won + r.lost + r.tied > INT16_MAX) found.push_back(which + ": more than 32767 games");
  }
  return found;
}

void WarnOfDamage(const ScoreStore& store) {
  std::vector<std::string> damage = Damage(store);
  for (const std::string& line : damage) std::fprintf(stderr, "zorbella scores: warning: %s\n", line.c_str());
  if (!damage.empty()) std::fprintf(stderr, "zorbella scores: see zorbella scores check --repair\n");
}

std::vector<std::string> Findings(const ScoreStore& store) {
  std::vector<std::string> found = Damage(store);
  std::vector<PlayerRecord> records = store.Records();
  std::map<std::string, int> names;
  for (size_t i = 0; i < records.size(); ++i) {
    const PlayerRecord& r = records[i];
    std::string which = "record " + std::to_string(i + 1) + " (" + tools::ShownName(r.name) + ")";
    ++names[tools::TrimmedName(r)];
    if (text::HasControlCharacters(r.name)) found.push_back(which + ": control characters in the name");
  }
  for (const auto& [name, count] : names) {
    if (count > 1) found.push_back("\"" + tools::ShownName(name) + "\": " + std::to_string(count) + " records");
  }
  return found;
}

int16_t NotBelowZero(int16_t count) { return count < 0 ? 0 : count; }

// What can be fixed without losing a whole record: stray bytes cut off, control
// characters in names made "?", counts below 0 made 0.
std::string Repaired(const ScoreStore& store) {
  std::string bytes;
  for (PlayerRecord r : store.Records()) {
    r.name = text::ControlsAsQuestionMarks(r.name);
    r.won = NotBelowZero(r.won);
    r.lost = NotBelowZero(r.lost);
    r.tied = NotBelowZero(r.tied);
    r.hiScore = NotBelowZero(r.hiScore);
    bytes += PlayerRecordBytes(r);
  }
  return bytes;
}

int Report(const std::vector<std::string>& findings) {
  for (const std::string& line : findings) std::printf("%s\n", line.c_str());
  if (findings.empty()) std::printf("the score file is clean\n");
  return findings.empty() ? kDone : kNotDone;
}

int Check(const Invocation& run) {
  if (!run.words.empty()) return Bad("check takes no names");
  ScoreStore store;
  std::string message;
  if (!OpenStore(store, message)) return Failed(message);
  std::vector<std::string> findings = Findings(store);
  if (run.flags.count("--repair") == 0 || findings.empty()) return Report(findings);
  std::string repaired = Repaired(store);
  if (repaired != store.Bytes()) {
    if (!BackUp(store, run, message) || !store.Rewrite(repaired, message)) return Failed(message);
    std::printf("repaired\n");
  }
  return Report(Findings(store));
}

// --- bulletins

// Writes the bulletins and the page from the score file as it is now: those
// ZORBELL.CFG names, or a door server's board's own beside its score file.
int WriteBulletinsNow(const Invocation& run) {
  try {
    std::string boardName = run.board;
    StandingsPaths paths = BoardStandingsPaths(".");
    if (run.board.empty()) {
      ReadResult<DoorConfig> config = ReadDoorConfig(kConfigFile);
      if (!config) return Failed(config.failure.Detail.empty() ? config.failure.File : config.failure.Detail);
      boardName = config.value->BbsName;
      paths = config.value->Standings;
    }
    WriteStandingsFiles(ScoreFile{ScoreFileHere()}, paths, boardName);
  } catch (const pc::RuntimeError& error) {
    return Failed("error " + std::to_string(error.number) + (error.detail.empty() ? "" : ": " + error.detail));
  }
  std::printf("bulletins written\n");
  return kDone;
}

int Bulletins(const Invocation& run) {
  if (!run.words.empty()) return Bad("bulletins takes no names");
  return WriteBulletinsNow(run);
}

int Restore(const Invocation& run) {
  if (run.words.size() != 1) return Bad("restore takes one BACKUP");
  std::string bytes, message;
  if (!tools::ReadBackup(run.words[0], bytes, message)) return Failed(message);
  if (!tools::EnsureScoreFile(ScoreFileHere(), message)) return Failed(message);
  ScoreStore store;
  if (!OpenStore(store, message)) return Failed(message);
  if (!store.Bytes().empty() && !BackUp(store, run, message)) return Failed(message);
  if (!store.Rewrite(bytes, message)) return Failed(message);
  std::printf("restored %zu record(s) from %s\n", bytes.size() / kRecordSize, run.words[0].c_str());
  return kDone;
}

// The commands after which the bulletins and the page no longer show the file.
bool ChangesRecords(const Invocation& run) {
  static const std::set<std::string> kChanging = {"rename", "delete", "reset", "restore"};
  return kChanging.count(run.command) != 0 || (run.command == "check" && run.flags.count("--repair") != 0);
}

// After a change, the bulletins and the page show the file as it now is (where
// the door has them: a board's, or those ZORBELL.CFG names).
int RefreshBulletins(const Invocation& run) {
  if (run.board.empty() && access(kConfigFile, F_OK) != 0) return kDone;
  return WriteBulletinsNow(run);
}

// A directory with neither file is no door's: nothing done there may look done.
bool IsDoorDirectory(const Invocation& run) {
  if (!run.board.empty()) return true;  // BOARDS/TAG/ exists: a board not played yet is empty
  return access(ScoreFileHere().c_str(), F_OK) == 0 || access(kConfigFile, F_OK) == 0;
}

using Subcommand = int (*)(const Invocation&);

const std::map<std::string, Subcommand>& Subcommands() {
  static const std::map<std::string, Subcommand> table = {
      {"list", List},   {"rename", Rename}, {"delete", Delete},
      {"reset", Reset}, {"check", Check},   {"bulletins", Bulletins}, {"restore", Restore},
  };
  return table;
}

}  // namespace

std::string ScoresUsageText() {
  return "Usage: zorbella scores [--dir DIR] [--board TAG] COMMAND\n"
         "Works on ZORSCORE.DAT in DIR (the current directory when not given), or in\n"
         "DIR/BOARDS/TAG/ for a door server's board, under the door's own lock.\n"
         "  list [--by score|wins] [--json|--csv]  every player, ranked, with his record's number\n"
         "  rename OLD NEW [--record N]             a player's new name\n"
         "  delete NAME [--record N]                removes a player, after a backup\n"
         "  reset [--yes]                           empties the file, after a backup\n"
         "  check [--repair]                        finds damage; --repair fixes what it can\n"
         "  bulletins                               rewrites the bulletins and the page\n"
         "  restore BACKUP                          puts a backup back, after a backup\n"
         "A NAME is the stored name, else the same without regard to case; --record N\n"
         "picks one of several records of that name (N as list shows it). reset on a\n"
         "terminal asks first, unless --yes. Every change rewrites the bulletins and page.\n"
         "Run as root, the tools act as the owner of the door's directory.\n"
         "Backups are ZORSCORE.YYYYMMDD-HHMMSS.BAK (UTC) beside the file.\n"
         "Exit status: 0 done, 1 not done (a name not found, damage found), 2 bad arguments.\n";
}

int RunScoresCommand(const std::vector<std::string>& args) {
  Invocation run;
  std::string message;
  if (!Parse(args, run, message)) return Bad(message);
  if (run.flags.count("--help") != 0) {
    std::fputs(ScoresUsageText().c_str(), stdout);
    return kDone;
  }
  auto command = Subcommands().find(run.command);
  if (command == Subcommands().end()) return Bad(run.command.empty() ? "no command" : "unknown command \"" + run.command + "\"");
  if (!tools::ActAsOwnerOf(run.dir, message)) return Failed(message);
  if (run.command == "restore" && run.words.size() == 1) run.words[0] = std::filesystem::absolute(run.words[0]);
  std::string directory = RecordsDirectory(run);
  if (chdir(directory.c_str()) != 0) return Failed(directory + ": no such directory");
  if (!IsDoorDirectory(run))
    return Failed(directory + ": no ZORSCORE.DAT and no ZORBELL.CFG here, so no door's directory (see --dir)");
  int status = command->second(run);
  // A repair that leaves duplicate names is not done, yet it changed the file.
  bool changed = status == kDone || run.command == "check";
  if (!changed || !ChangesRecords(run)) return status;
  int refreshed = RefreshBulletins(run);
  return status != kDone ? status : refreshed;
}
