// zorbella scores: the arguments, and one function per subcommand. Every change
// is made in place under the door's lock, after a backup where records go away.
#include "tools/scores_command.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "door/session.h"
#include "pc/services/dosfile.h"
#include "pc/services/program.h"
#include "records/bulletins.h"
#include "records/standings_page.h"
#include "tools/score_listing.h"
#include "tools/score_store.h"

namespace {

using tools::ScoreStore;
using tools::StoredRecord;

constexpr int kDone = 0;
constexpr int kNotDone = 1;
constexpr int kBadArguments = 2;
constexpr char kScoreFile[] = "ZORSCORE.DAT";
constexpr size_t kRecordSize = 33;
constexpr size_t kNameSize = 25;

struct Invocation {
  std::string dir = ".";
  std::string board;  // upper-cased; empty outside a door server
  std::string command;
  std::vector<std::string> words;        // the command's own arguments
  std::map<std::string, std::string> flags;  // --by score, --json, --repair...
};

int Bad(const std::string& message) {
  std::fprintf(stderr, "zorbella scores: %s\n%s", message.c_str(), ScoresUsageText().c_str());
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

std::string UpperCased(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// Takes --dir, --board and the command's flags from anywhere in the arguments.
bool Parse(const std::vector<std::string>& args, Invocation& run, std::string& message) {
  static const std::set<std::string> kSwitches = {"--json", "--csv", "--repair", "--help"};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--dir" || arg == "--board" || arg == "--by") {
      if (i + 1 >= args.size()) {
        message = arg + " needs a value";
        return false;
      }
      run.flags[arg] = args[++i];
    } else if (kSwitches.count(arg) != 0) {
      run.flags[arg] = "";
    } else if (arg.rfind("--", 0) == 0) {
      message = "unknown option \"" + arg + "\"";
      return false;
    } else if (run.command.empty()) {
      run.command = arg;
    } else {
      run.words.push_back(arg);
    }
  }
  if (run.flags.count("--dir") != 0) run.dir = run.flags["--dir"];
  if (run.flags.count("--board") == 0) return true;
  run.board = UpperCased(run.flags["--board"]);
  if (IsBoardTag(run.board)) return true;
  message = "a board tag is 1 to 8 letters or digits";
  return false;
}

// The directory the score file and its bulletins are in.
std::string RecordsDirectory(const Invocation& run) {
  return run.board.empty() ? run.dir : run.dir + "/BOARDS/" + run.board;
}

bool OpenStore(ScoreStore& store, std::string& message) { return store.Open(kScoreFile, message); }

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
  auto ranked = tools::Ranked(store.Records(), by == "wins" ? tools::ListOrder::kByWins : tools::ListOrder::kByScore);
  std::fputs(tools::Listing(ranked, format).c_str(), stdout);
  return kDone;
}

// The record numbers (from 0) whose name is exactly name, trailing blanks aside.
std::vector<size_t> RecordsNamed(const std::vector<StoredRecord>& records, const std::string& name) {
  std::vector<size_t> found;
  for (size_t i = 0; i < records.size(); ++i)
    if (tools::TrimmedName(records[i]) == name) found.push_back(i);
  return found;
}

bool IsStorableName(const std::string& name) {
  return !name.empty() && name.size() <= kNameSize && name.back() != ' ' && !tools::HasControlCharacters(name);
}

int Rename(const Invocation& run) {
  if (run.words.size() != 2) return Bad("rename takes OLD and NEW");
  std::string from = tools::StoredNameOf(run.words[0]);
  std::string to = tools::StoredNameOf(run.words[1]);
  if (!IsStorableName(to)) return Bad("NEW must be 1 to 25 characters, no control characters or trailing blanks");
  ScoreStore store;
  std::string message;
  if (!OpenStore(store, message)) return Failed(message);
  std::vector<StoredRecord> records = store.Records();
  std::vector<size_t> found = RecordsNamed(records, from);
  if (found.empty()) return Failed("no player named \"" + run.words[0] + "\"");
  if (!RecordsNamed(records, to).empty()) return Failed("a player named \"" + run.words[1] + "\" is there already");
  std::string name = to + std::string(kNameSize - to.size(), ' ');
  std::string renamed = store.Bytes();
  for (size_t n : found) renamed.replace(n * kRecordSize, kNameSize, name);
  if (!store.Rewrite(renamed, message)) return Failed(message);
  std::printf("renamed %zu record(s)\n", found.size());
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
  std::vector<size_t> found = RecordsNamed(store.Records(), tools::StoredNameOf(run.words[0]));
  if (found.empty()) return Failed("no player named \"" + run.words[0] + "\"");
  std::string kept = store.Bytes();
  for (auto n = found.rbegin(); n != found.rend(); ++n) kept.erase(*n * kRecordSize, kRecordSize);
  if (!BackUp(store, run, message) || !store.Rewrite(kept, message)) return Failed(message);
  std::printf("deleted %zu record(s)\n", found.size());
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
  if (!BackUp(store, run, message) || !store.Rewrite("", message)) return Failed(message);
  std::printf("the score file is now empty\n");
  return kDone;
}

// --- check

std::vector<std::string> Findings(const ScoreStore& store) {
  std::vector<std::string> found;
  if (store.PartialBytes() != 0) {
    found.push_back(std::to_string(store.PartialBytes()) + " stray bytes after the last whole record");
  }
  std::vector<StoredRecord> records = store.Records();
  std::map<std::string, int> names;
  for (size_t i = 0; i < records.size(); ++i) {
    const StoredRecord& r = records[i];
    std::string which = "record " + std::to_string(i + 1) + " (" + tools::ShownName(r) + ")";
    ++names[tools::TrimmedName(r)];
    if (tools::HasControlCharacters(r.name)) found.push_back(which + ": control characters in the name");
    if (r.won < 0 || r.lost < 0 || r.tied < 0 || r.hiScore < 0) found.push_back(which + ": a count below 0");
    if (r.won + r.lost + r.tied > INT16_MAX) found.push_back(which + ": more than 32767 games");
  }
  for (const auto& [name, count] : names) {
    if (count > 1) found.push_back("\"" + tools::ShownName(StoredRecord{name}) + "\": " + std::to_string(count) + " records");
  }
  return found;
}

int16_t NotBelowZero(int16_t count) { return count < 0 ? 0 : count; }

// What can be fixed without losing a whole record: stray bytes cut off, control
// characters in names made "?", counts below 0 made 0.
std::string Repaired(const ScoreStore& store) {
  std::string bytes;
  for (StoredRecord r : store.Records()) {
    for (char& ch : r.name)
      if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = '?';
    r.won = NotBelowZero(r.won);
    r.lost = NotBelowZero(r.lost);
    r.tied = NotBelowZero(r.tied);
    r.hiScore = NotBelowZero(r.hiScore);
    bytes += tools::RecordBytes(r);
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

struct BulletinPaths {
  std::string bbsName;
  std::string plain = "NONE";
  std::string ansi = "NONE";
  std::string page = "NONE";
};

// Lines 2, 4, 5 and (when there) 6 of ZORBELL.CFG, read as the door reads them.
BulletinPaths ConfiguredPaths() {
  BulletinPaths paths;
  int handle = pc::DosOpen("ZORBELL.CFG", pc::DosAccess::Read, pc::DosShare::DenyNone);
  pc::DosLineInput(handle);
  paths.bbsName = pc::DosLineInput(handle);
  pc::DosLineInput(handle);
  paths.plain = pc::DosInputItem(handle);
  paths.ansi = pc::DosInputItem(handle);
  if (!pc::DosEof(handle)) paths.page = pc::DosInputItem(handle);
  if (paths.page.empty()) paths.page = "NONE";
  pc::DosClose(handle);
  return paths;
}

// A door server's board keeps its files under fixed names beside its score file.
BulletinPaths BoardPaths(const std::string& tag) { return {tag, "ZORBUL.TXT", "ZORBUL.ANS", "ZORBUL.HTM"}; }

int Bulletins(const Invocation& run) {
  if (!run.words.empty()) return Bad("bulletins takes no names");
  DoorSession.LocalMode = 1;  // no line: the lock wait watches nothing
  try {
    BulletinPaths paths = run.board.empty() ? ConfiguredPaths() : BoardPaths(run.board);
    if (paths.plain != "NONE") WritePlainBulletin(paths.plain);
    if (paths.ansi != "NONE") WriteAnsiBulletin(paths.ansi);
    if (paths.page != "NONE") WriteStandingsPage(paths.page, paths.bbsName);
  } catch (const pc::RuntimeError& error) {
    return Failed("error " + std::to_string(error.number) + (error.detail.empty() ? "" : ": " + error.detail));
  }
  std::printf("bulletins written\n");
  return kDone;
}

using Subcommand = int (*)(const Invocation&);

const std::map<std::string, Subcommand>& Subcommands() {
  static const std::map<std::string, Subcommand> table = {
      {"list", List},   {"rename", Rename}, {"delete", Delete},
      {"reset", Reset}, {"check", Check},   {"bulletins", Bulletins},
  };
  return table;
}

}  // namespace

std::string ScoresUsageText() {
  return "Usage: zorbella scores [--dir DIR] [--board TAG] COMMAND\n"
         "Works on ZORSCORE.DAT in DIR (the current directory when not given), or in\n"
         "DIR/BOARDS/TAG/ for a door server's board, under the door's own lock.\n"
         "  list [--by score|wins] [--json|--csv]  every player, ranked\n"
         "  rename OLD NEW                          a player's new name (exact names)\n"
         "  delete NAME                             removes a player, after a backup\n"
         "  reset                                   empties the file, after a backup\n"
         "  check [--repair]                        finds damage; --repair fixes what it can\n"
         "  bulletins                               rewrites the bulletins and the page\n"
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
  std::string directory = RecordsDirectory(run);
  if (chdir(directory.c_str()) != 0) return Failed(directory + ": no such directory");
  return command->second(run);
}
