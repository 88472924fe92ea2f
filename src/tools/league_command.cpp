// zorbella league: the arguments, ZORLEAG.CFG, and one function per subcommand.
// Whatever changes the league's state does so under the state directory's lock.
#include "tools/league_command.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "league/league_config.h"
#include "league/league_standings.h"
#include "league/packet_text.h"
#include "league/registry.h"
#include "text/ascii_case.h"
#include "tools/league_disk.h"
#include "tools/league_snapshot_file.h"
#include "tools/league_store.h"
#include "tools/score_store.h"
#include "tools/tool_arguments.h"

namespace {

using tools::HeldLeague;
using tools::KeyPair;

// These are the exit statuses the usage text promises; scripts tell an unusable file or a refused
// packet (1) from a mistyped command (2) by them.
constexpr int kDone = 0;
constexpr int kNotDone = 1;
constexpr int kBadArguments = 2;
constexpr char kConfigFile[] = "ZORLEAG.CFG";
constexpr char kRegistrySource[] = "REGISTRY.TXT";

// What one run works with. Parse fills everything but config, which keeps its defaults until
// LoadConfig reads ZORLEAG.CFG; Keygen does not load it and so can run before that file exists.
struct Invocation {
  std::string dir = ".";
  std::string log;
  std::string command;
  std::vector<std::string> words;
  std::map<std::string, std::string> flags;
  league::LeagueConfig config;

  // A path of the configuration, taken from the door's directory.
  std::string Path(const std::string& path) const {
    // An empty path stays empty, so a setting not given does not turn into the directory itself.
    // With --dir door, "in" becomes "door/in" and "/var/in" is kept.
    return path.empty() || path[0] == '/' ? path : dir + "/" + path;
  }
  std::string StateDir() const { return Path(config.stateDir); }
};

// Hands back the status as well as printing the message, so a caller leaves with one return;
// Failed does the same for status 1.
int Bad(const std::string& message) {
  std::fprintf(stderr, "zorbella league: %s; see zorbella league --help\n", message.c_str());
  return kBadArguments;
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "zorbella league: %s\n", message.c_str());
  return kNotDone;
}

// The flags are split by two sets, those that take a value and those that stand alone. The
// defaults of dir and log give way only to a flag that was given.
bool Parse(const std::vector<std::string>& args, Invocation& run, std::string& message) {
  static const std::set<std::string> kValued = {"--dir", "--log", "--key", "--board"};
  static const std::set<std::string> kSwitches = {"--json", "--help"};
  tools::ToolArguments parsed;
  if (!tools::ParseToolArguments(args, kValued, kSwitches, parsed, message)) return false;
  run.command = parsed.command;
  run.words = parsed.words;
  run.flags = parsed.flags;
  if (run.flags.count("--dir") != 0) run.dir = run.flags["--dir"];
  if (run.flags.count("--log") != 0) run.log = run.flags["--log"];
  return true;
}

bool LoadConfig(Invocation& run, std::string& why) {
  std::string path = run.Path(kConfigFile);
  std::string text;
  if (!tools::ReadWholeFile(path, text, why)) return false;
  if (league::ParseLeagueConfig(text, run.config, why)) return true;
  // The parser's reason gets the file's path in front; a failed read above keeps the reason as it
  // came.
  why = path + ": " + why;
  return false;
}

// Logs under the configuration's own tag. Send and OfferOwn call LogLeagueEvent themselves, as a
// door server's boards each go by their own tag there.
void Log(const Invocation& run, const std::string& event, const std::string& detail) {
  tools::LogLeagueEvent(run.log, run.config.tag, event, detail);
}

// The state directory made if need be, its lock taken, and the league held in it
// loaded: what every subcommand that changes the league's state does first.
bool LockAndLoad(const Invocation& run, tools::FileLock& lock, HeldLeague& held, std::string& why) {
  // The order matters: the lock file lies in the directory made first, and a state loaded before
  // the lock is held could be one another run is about to replace. The caller owns the lock
  // object, so it outlives this call and covers the saving too.
  return tools::MakeDirectory(run.StateDir(), why) && lock.Take(run.StateDir() + "/LOCK", why) &&
         tools::LoadHeldLeague(run.StateDir(), run.config, held, why);
}

// --- keygen

int Keygen(Invocation& run) {
  if (run.words.size() > 1) return Bad("keygen takes at most the key file's name");
  std::string path = run.Path(run.words.empty() ? "ZORLEAG.KEY" : run.words[0]);
  KeyPair keys;
  std::string why;
  if (!tools::WriteNewKeyFile(path, keys, why)) return Failed(why);
  // Only the public half is printed; the hex line is what registry add takes as KEY.
  std::printf("key pair written to %s (mode 0600)\npublic key %s\nfingerprint %s\n", path.c_str(),
              league::HexOf(keys.publicKey).c_str(), league::Fingerprint(keys.publicKey).c_str());
  return kDone;
}

// --- send

// The configurations of the boards a run speaks for: the one board, or each of
// a door server's boards (only --board's when given).
bool BoardsOf(const Invocation& run, std::vector<league::LeagueConfig>& boards, std::string& why) {
  // No tags listed means a single board, and its configuration is the run's own.
  if (run.config.boards.empty()) {
    boards = {run.config};
    return true;
  }
  std::string only = text::AsciiCapitals(run.flags.count("--board") == 0 ? "" : run.flags.at("--board"));
  for (const std::string& tag : run.config.boards)
    if (only.empty() || only == tag) boards.push_back(league::ForBoard(run.config, tag));
  // At least one tag was listed here, so an empty result means that --board matched none of them.
  if (!boards.empty()) return true;
  why = run.Path(kConfigFile) + ": BOARDS does not name " + only;
  return false;
}

// The score file of a board: beside ZORLEAG.CFG, or a door server's BOARDS/TAG/.
std::string ScoreFileOf(const Invocation& run, const league::LeagueConfig& board) {
  return run.Path(run.config.boards.empty() ? "ZORSCORE.DAT" : "BOARDS/" + board.tag + "/ZORSCORE.DAT");
}

int Send(Invocation& run) {
  if (!run.words.empty()) return Bad("send takes no arguments");
  std::string why;
  if (!LoadConfig(run, why)) return Failed(why);
  std::vector<league::LeagueConfig> boards;
  if (!BoardsOf(run, boards, why)) return Failed(why);
  // One board after the other, each with the key its own configuration names; the first failure
  // ends the run, and snapshots written before it stay in the outbox.
  for (const league::LeagueConfig& board : boards) {
    KeyPair keys;
    if (!tools::ReadKeyFile(run.Path(board.keyFile), keys, why)) return Failed(why);
    tools::ScoreStore store;
    // A score file that does not exist yet is no failure, and the board goes on with what the
    // store holds. One that exists but cannot be opened ends the run.
    if (!store.Open(ScoreFileOf(run, board), why) && !store.Missing()) return Failed(why);
    std::string name;
    if (!tools::WriteBoardSnapshot(board, run.Path(run.config.outbox), run.StateDir(), keys, store.Bytes(), name, why))
      return Failed(why);
    tools::LogLeagueEvent(run.log, board.tag, "sent", name);
    std::printf("snapshot %s written\n", name.c_str());
  }
  return kDone;
}

// --- toss

// Files binkd has put in a box that are the league's: any name holding .zlp or
// .zlr (binkd adds to a name that arrives twice), never binkd's partial files.
bool IsLeagueFileName(const std::string& name) {
  // Lower case first, so that ABC.ZLP is found too. The text may stand anywhere in the name, so
  // x.zlp.1 counts, while x.zlp.dt is turned away by its ending before that search.
  std::string lower = text::AsciiLowerCase(name);
  if (lower.size() > 3 && (lower.substr(lower.size() - 3) == ".hr" || lower.substr(lower.size() - 3) == ".dt"))
    return false;
  return lower.find(".zlp") != std::string::npos || lower.find(".zlr") != std::string::npos;
}

// Where a snapshot goes in a toss: by board, then epoch and sequence, so that a
// board's snapshots arriving together are merged as it sent them (a quarantine
// sees the one before). Read from the header alone; the merge checks the rest.
std::tuple<std::string, uint64_t, uint64_t> TossOrder(std::string_view text) {
  // A field that is not found stays empty or zero, so a text without a proper header sorts to the
  // front instead of failing here.
  std::tuple<std::string, uint64_t, uint64_t> order;
  league::LineReader lines(text);
  std::string_view line;
  for (int read = 0; read < 6 && lines.Next(line); ++read) {
    auto words = league::Words(line);
    // A line of another shape is passed over but still counts towards the six.
    if (words.size() != 2) continue;
    auto number = league::Unsigned(words[1], ~0ull);
    if (words[0] == "board") std::get<0>(order) = std::string(words[1]);
    if (words[0] == "epoch" && number) std::get<1>(order) = *number;
    if (words[0] == "sequence" && number) std::get<2>(order) = *number;
  }
  return order;
}

// Counts for a whole run: Relay takes the same object through the boxes of its links. A file left
// waiting is in neither count.
struct Tossed {
  int taken = 0;
  int refused = 0;
};

// Offers every league file of a box: registries first, so members they add are
// known to the snapshots after them; each file then moved to done/ or bad/.
bool TossBox(const Invocation& run, const std::string& box, const std::string& done, const std::string& bad,
             HeldLeague& held, Tossed& tossed, std::string& why) {
  std::vector<std::string> names;
  if (!tools::FilesIn(box, names, why)) return false;
  // The first group holds the registries, the second whatever else KindOf made of a file. The
  // texts are all read before one is offered, so a file that cannot be read ends the toss with
  // nothing in this box moved.
  std::vector<std::pair<std::string, std::string>> files[2];
  for (const std::string& name : names) {
    if (!IsLeagueFileName(name)) continue;
    std::string text;
    if (!tools::ReadWholeFile(box + "/" + name, text, why)) return false;
    files[tools::KindOf(text) == tools::FileKind::kRegistry ? 0 : 1].emplace_back(name, std::move(text));
  }
  // Epoch goes before sequence: a board's epoch 2, sequence 1 follows its epoch 1, sequence 50.
  // Equal ones keep the order FilesIn gave.
  std::stable_sort(files[1].begin(), files[1].end(),
                   [](const auto& a, const auto& b) { return TossOrder(a.second) < TossOrder(b.second); });
  for (const auto& group : files) {
    for (const auto& [name, text] : group) {
      // Tested anew for each file, as a registry from the first group may have been merged a
      // moment ago.
      if (held.registryText.empty() && tools::KindOf(text) == tools::FileKind::kSnapshot) {
        Log(run, "waiting", box + "/" + name + ": no registry has come yet");
        continue;  // left in the box until the registry that names its board comes
      }
      league::Outcome outcome = tools::OfferFile(text, run.config, held, tools::SecondsNow());
      // A refusal alone sends a file to bad/; with any other verdict it counts as taken and goes
      // to done/.
      bool refused = outcome.verdict == league::Verdict::kRefused;
      std::string word(league::VerdictWord(outcome.verdict));
      Log(run, word, box + "/" + name + (outcome.why.empty() ? "" : ": " + outcome.why));
      if (refused) std::fprintf(stderr, "zorbella league: %s/%s refused: %s\n", box.c_str(), name.c_str(), outcome.why.c_str());
      // Out of the box, the file is not offered again by the next toss.
      if (!tools::MoveInto(box + "/" + name, refused ? bad : done, why)) return false;
      ++(refused ? tossed.refused : tossed.taken);
    }
  }
  return true;
}

// This board's own latest snapshot (each of a door server's boards' own), as
// every member's league holds its own board.
void OfferOwn(const Invocation& run, HeldLeague& held) {
  std::vector<league::LeagueConfig> boards;
  std::string why;
  // Nothing in here stops the toss: without a board list nothing is offered, an own snapshot that
  // cannot be read is passed over, and a refusal is logged but not counted.
  if (!BoardsOf(run, boards, why)) return;
  for (const league::LeagueConfig& board : boards) {
    std::string text;
    if (!tools::ReadWholeFile(run.StateDir() + "/" + board.ownSnapshot, text, why)) continue;
    league::Outcome outcome = tools::OfferFile(text, run.config, held, tools::SecondsNow());
    if (outcome.verdict == league::Verdict::kRefused)
      tools::LogLeagueEvent(run.log, board.tag, "refused", "own snapshot: " + outcome.why);
  }
}

// The lock is held from loading to the rewritten files. The inbox comes first, so that a registry
// arriving in it is in force when the board's own snapshots are offered; then the league is saved,
// and the bulletins and the page are made from it.
int Toss(Invocation& run) {
  if (!run.words.empty()) return Bad("toss takes no arguments");
  std::string why;
  if (!LoadConfig(run, why)) return Failed(why);
  tools::FileLock lock;
  HeldLeague held;
  if (!LockAndLoad(run, lock, held, why)) return Failed(why);
  Tossed tossed;
  std::string inbox = run.Path(run.config.inbox);
  if (!TossBox(run, inbox, run.StateDir() + "/done", run.StateDir() + "/bad", held, tossed, why)) return Failed(why);
  OfferOwn(run, held);
  if (!tools::SaveHeldLeague(run.StateDir(), held, why)) return Failed(why);
  if (!tools::RewriteLeagueFiles(run.dir, run.config, held, why)) return Failed(why);
  std::printf("tossed %d, refused %d\n", tossed.taken, tossed.refused);
  // A refused file does not stop the others, yet the exit status shows it to a script.
  return tossed.refused == 0 ? kDone : kNotDone;
}

// --- status

std::string StatusWord(const league::BoardState& board, const league::Registry& registry) {
  // The first test that holds decides: a tag the registry does not list is "not a member" even
  // when quarantined, and suspension hides a quarantine.
  const league::Member* member = registry.Find(board.snapshot.tag);
  if (member == nullptr) return "not a member";
  if (member->suspended) return "suspended";
  if (board.quarantined) return "quarantined: " + board.quarantineWhy;
  return "shown";
}

// Unlike text::JsonString, this one drops bytes below 32, so a reason holding a line break still
// gives a valid string.
std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') json += '\\';
    // The cast keeps UTF-8 bytes from 0x80 up, which are negative where char is signed, from being
    // dropped as control characters.
    if (static_cast<unsigned char>(ch) < 0x20) continue;
    json += ch;
  }
  return json + "\"";
}

int Status(Invocation& run) {
  if (!run.words.empty()) return Bad("status takes no arguments");
  std::string why;
  if (!LoadConfig(run, why)) return Failed(why);
  HeldLeague held;
  // Status only reads, so it takes no lock and does not make the state directory.
  if (!tools::LoadHeldLeague(run.StateDir(), run.config, held, why)) return Failed(why);
  bool json = run.flags.count("--json") != 0;
  std::string out = json ? "{\"league\":" + JsonString(run.config.league) + ",\"registry\":" +
                               std::to_string(held.registry.sequence) + ",\"digest\":\"" + held.state.Digest() +
                               "\",\"boards\":["
                         : "league " + run.config.league + ", registry " + std::to_string(held.registry.sequence) +
                               ", digest " + held.state.Digest().substr(0, 16) + "\n" +
                               "TAG      EPOCH SEQUENCE PLAYERS LAST HEARD (UTC)   STATE\n";
  // Shared by both loops below: a comma goes before each object but the first, whichever loop
  // writes that one.
  bool first = true;
  for (const auto& [tag, board] : held.state.Boards()) {
    std::string state = StatusWord(board, held.registry);
    if (json) {
      out += std::string(first ? "" : ",") + "{\"tag\":" + JsonString(tag) + ",\"epoch\":" +
             std::to_string(board.snapshot.epoch) + ",\"sequence\":" + std::to_string(board.snapshot.sequence) +
             ",\"players\":" + std::to_string(board.snapshot.rows.size()) + ",\"lastHeard\":" +
             std::to_string(board.lastHeard) + ",\"state\":" + JsonString(state) + "}";
    } else {
      char line[160];
      std::snprintf(line, sizeof line, "%-8s %5llu %8llu %7zu %-19s %s\n", tag.c_str(),
                    static_cast<unsigned long long>(board.snapshot.epoch),
                    static_cast<unsigned long long>(board.snapshot.sequence), board.snapshot.rows.size(),
                    league::DateOf(board.lastHeard).c_str(), state.c_str());
      out += line;
    }
    first = false;
  }
  for (const league::Member& member : held.registry.members) {
    // Boards with a snapshot were listed above; the members left have no epoch, sequence or time
    // to show, so their JSON objects carry just tag and state.
    if (held.state.Boards().count(member.tag) != 0) continue;
    if (json) {
      out += std::string(first ? "" : ",") + "{\"tag\":" + JsonString(member.tag) + ",\"state\":\"never heard\"}";
    } else {
      // Spaced by hand to the columns of the format above (8, 5, 8, 7 and 19 wide), so a change to
      // one needs the other. The size test keeps the unsigned subtraction from wrapping on a
      // longer tag.
      out += member.tag + std::string(member.tag.size() < 8 ? 8 - member.tag.size() : 0, ' ') +
             "     -        -       - -                   never heard\n";
    }
    first = false;
  }
  if (json) out += "]}\n";
  std::fputs(out.c_str(), stdout);
  return kDone;
}

// --- registry (the coordinator's)

bool LoadSource(const Invocation& run, league::Registry& registry, std::string& why) {
  std::string text;
  std::string path = run.Path(kRegistrySource);
  if (!tools::ReadWholeFile(path, text, why)) {
    // Number 0 and no members, so that the first signing makes it registry 1.
    registry = {run.config.league, 0, {}};
    return true;  // a first registry
  }
  if (league::ReadUnsignedRegistry(text, registry, why)) return true;
  why = path + ": " + why;
  return false;
}

bool SaveSource(const Invocation& run, const league::Registry& registry, std::string& why) {
  // The source keeps the unsigned text; the signed one goes into the league's state in
  // RegistrySign.
  return tools::WriteFileByRename(run.Path(kRegistrySource), league::UnsignedRegistryText(registry), why);
}

int RegistryAdd(Invocation& run, league::Registry& registry) {
  // The first word is "add" itself, so three arguments make four words.
  if (run.words.size() != 4) return Bad("registry add takes TAG KEY ADDRESS");
  std::string tag = text::AsciiCapitals(run.words[1]);
  auto key = league::BytesOfHex(run.words[2]);
  if (!league::IsTag(tag)) return Bad("a board tag is 1 to 8 letters or digits");
  if (!key || key->size() != league::kPublicKeySize) return Bad("a public key is 64 hex digits (as keygen prints it)");
  if (!league::IsFtnAddress(run.words[3])) return Bad("an FTN address is zone:net/node[.point][@domain]");
  // Adding a tag already listed replaces its entry: the new key and address take over, and a
  // suspension ends with the old entry. The loop must stop after erase, which leaves the iterator
  // invalid.
  for (auto it = registry.members.begin(); it != registry.members.end(); ++it)
    if (it->tag == tag) {
      registry.members.erase(it);
      break;
    }
  registry.members.push_back({tag, *key, run.words[3], false});
  std::printf("%s added, key fingerprint %s; sign the registry to publish it\n", tag.c_str(),
              league::Fingerprint(*key).c_str());
  return kDone;
}

int RegistrySuspend(Invocation& run, league::Registry& registry) {
  if (run.words.size() != 2) return Bad("registry suspend takes TAG");
  for (league::Member& member : registry.members)
    if (member.tag == run.words[1]) {
      // The entry stays with its key and address; StatusWord and LinksOf go by this flag.
      member.suspended = true;
      std::printf("%s suspended; sign the registry to publish it\n", member.tag.c_str());
      return kDone;
    }
  return Failed(run.Path(kRegistrySource) + ": no member " + run.words[1]);
}

// Signs the registry with the next sequence number and applies it to this
// node's own league state (a hub's relay passes it on from there).
int RegistrySign(Invocation& run, league::Registry& registry) {
  if (run.words.size() != 1) return Bad("registry sign takes no more arguments");
  std::string why;
  KeyPair keys;
  std::string keyPath = run.Path(run.flags.count("--key") ? run.flags.at("--key") : "ZORCOORD.KEY");
  if (!tools::ReadKeyFile(keyPath, keys, why)) return Failed(why);
  // A key other than the coordinator's is turned away before a number is used or the lock taken.
  if (keys.publicKey != run.config.coordinatorKey)
    return Failed(keyPath + ": not the key ZORLEAG.CFG names as COORDINATOR");
  // Raised in memory only: Registry saves the source after this function returns kDone. If signing
  // fails, REGISTRY.TXT keeps its number, so a source at 7 is signed as 8 on the next try too.
  registry.sequence += 1;
  registry.league = run.config.league;
  std::string text = league::RegistryText(registry, keys.secretKey);
  tools::FileLock lock;
  HeldLeague held;
  if (!LockAndLoad(run, lock, held, why)) return Failed(why);
  // The registry takes the same way in as one from a box. Here anything short of merged is a
  // failure, while TossBox treats only a refusal so.
  league::Outcome outcome = tools::OfferFile(text, run.config, held, tools::SecondsNow());
  if (outcome.verdict != league::Verdict::kMerged) return Failed("registry not applied: " + outcome.why);
  if (!tools::SaveHeldLeague(run.StateDir(), held, why)) return Failed(why);
  std::printf("registry %llu signed\n", static_cast<unsigned long long>(registry.sequence));
  return kDone;
}

int Registry(Invocation& run) {
  if (run.words.empty()) return Bad("registry needs add, suspend or sign");
  std::string why;
  if (!LoadConfig(run, why)) return Failed(why);
  league::Registry registry;
  if (!LoadSource(run, registry, why)) return Failed(why);
  using Step = int (*)(Invocation&, league::Registry&);
  static const std::map<std::string, Step> steps = {
      {"add", RegistryAdd}, {"suspend", RegistrySuspend}, {"sign", RegistrySign}};
  auto step = steps.find(run.words[0]);
  if (step == steps.end()) return Bad("unknown registry command \"" + run.words[0] + "\"");
  int status = step->second(run, registry);
  // A failed step must not reach SaveSource, as it may have changed the registry in memory
  // already.
  if (status != kDone) return status;
  if (!SaveSource(run, registry, why)) return Failed(why);
  return kDone;
}

// --- relay (the hub's)

// What the hub has put in a member's box so far: per board its epoch and
// sequence, and the registry's sequence; in STATE/SENT/TAG.TXT.
using SentMarks = std::map<std::string, std::pair<uint64_t, uint64_t>>;

// Without a readable file, as on a member's first relay, there are no marks and PassOn puts
// everything in the box. A malformed line is passed over, which has the same effect for its board
// alone.
SentMarks ReadSent(const std::string& path) {
  SentMarks marks;
  std::string text;
  std::string why;
  if (!tools::ReadWholeFile(path, text, why)) return marks;
  league::LineReader lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    auto words = league::Words(line);
    if (words.size() != 3) continue;
    auto epoch = league::Unsigned(words[1], ~0ull);
    auto sequence = league::Unsigned(words[2], ~0ull);
    if (epoch && sequence) marks[std::string(words[0])] = {*epoch, *sequence};
  }
  return marks;
}

// Writes the lines ReadSent takes apart, such as "ABC 2 17" for epoch 2, sequence 17.
std::string SentText(const SentMarks& marks) {
  std::string text;
  for (const auto& [what, mark] : marks)
    text += what + " " + std::to_string(mark.first) + " " + std::to_string(mark.second) + "\n";
  return text;
}

// One snapshot into a member's box unless the member was given it or a newer one.
bool PassSnapshot(const std::string& box, const std::string& text, const league::Snapshot& snapshot, SentMarks& sent,
                  std::string& why) {
  std::pair<uint64_t, uint64_t> mark{snapshot.epoch, snapshot.sequence};
  // Pairs compare by epoch, then sequence: a member marked (1, 50) is given (2, 1) but not (1,
  // 49).
  if (sent.count(snapshot.tag) != 0 && sent[snapshot.tag] >= mark) return true;
  if (!tools::WriteFileByRename(box + "/" + tools::SnapshotFileName(snapshot.tag, mark.first, mark.second), text, why))
    return false;
  // Marked after the file is in the box, so a failed write does not count as sent.
  sent[snapshot.tag] = mark;
  return true;
}

// A member's link to the hub: the boxes of its first tag, and every tag behind
// the link's FTN address (a door server's boards share one link).
struct Link {
  std::string boxTag;
  std::set<std::string> tags;
  // True when at least one member behind the link is not suspended; Relay passes nothing on to the
  // other links.
  bool active = false;
};

std::vector<Link> LinksOf(const league::Registry& registry) {
  std::vector<Link> links;
  // Holds places in links rather than pointers, as the elements may move while the vector grows.
  std::map<std::string, size_t> byAddress;
  for (const league::Member& member : registry.members) {  // in tag order
    // A new address gets the index its link is about to have; a known one gives the index it
    // already has. With A and C at one address and B at another, the links are {A, C}, using A's
    // boxes, and {B}.
    auto [found, added] = byAddress.emplace(member.address, links.size());
    if (added) links.push_back({member.tag, {}, false});
    Link& link = links[found->second];
    link.tags.insert(member.tag);
    link.active = link.active || !member.suspended;
  }
  return links;
}

// Puts into one link's box whatever it has not been given yet, never its own
// boards' snapshots. A quarantined board's last good snapshot goes before the
// quarantined one, so that a member that joins later sees it go backwards too.
bool PassOn(const Invocation& run, const HeldLeague& held, const Link& to, std::string& why) {
  std::string box = run.Path(run.config.members) + "/" + to.boxTag + "/out";
  std::string sentPath = run.StateDir() + "/SENT/" + to.boxTag + ".TXT";
  SentMarks sent = ReadSent(sentPath);
  // Kept for the comparison at the end, so that unchanged marks are not written again.
  SentMarks before = sent;
  if (!tools::MakeDirectory(box, why) || !tools::MakeDirectory(run.StateDir() + "/SENT", why)) return false;
  // The registry's mark shares the map with the boards' marks; tags are letters and digits, so
  // none can be "@REGISTRY". Its epoch is a plain 0, and the sequence alone decides.
  if (!held.registryText.empty() && (sent.count("@REGISTRY") == 0 || sent["@REGISTRY"].second < held.registry.sequence)) {
    std::string name = "REGISTRY-" + std::to_string(held.registry.sequence) + ".zlr";
    if (!tools::WriteFileByRename(box + "/" + name, held.registryText, why)) return false;
    sent["@REGISTRY"] = {0, held.registry.sequence};
  }
  for (const auto& [tag, board] : held.state.Boards()) {
    if (to.tags.count(tag) != 0) continue;
    std::string goodText;
    league::Snapshot good;
    if (tools::LastGood(run.StateDir(), board, goodText, good) && !PassSnapshot(box, goodText, good, sent, why))
      return false;
    // Each board of the state must have its text in held.texts, as at() throws for a tag it lacks.
    if (!PassSnapshot(box, held.texts.at(tag), board.snapshot, sent, why)) return false;
  }
  // Saved once, after the last file: a failure on the way returns with the old marks in place, so
  // the next relay writes those files again rather than leaving one out.
  return sent == before || tools::WriteFileByRename(sentPath, SentText(sent), why);
}

int Relay(Invocation& run) {
  std::string why;
  if (!LoadConfig(run, why)) return Failed(why);
  if (run.config.members.empty()) return Failed(run.Path(kConfigFile) + ": relay needs a MEMBERS line (a hub's)");
  tools::FileLock lock;
  HeldLeague held;
  if (!LockAndLoad(run, lock, held, why)) return Failed(why);
  Tossed tossed;
  std::string members = run.Path(run.config.members);
  // LinksOf gives copies, so a registry tossed from one box does not disturb this loop. Suspended
  // members' boxes are taken in as well.
  for (const Link& link : LinksOf(held.registry)) {
    std::string inbox = members + "/" + link.boxTag + "/in";
    std::string ignored;
    // A box that cannot be made is passed over, so that one member's directory does not hold up
    // the others.
    if (!tools::MakeDirectory(inbox, ignored)) continue;
    if (!TossBox(run, inbox, run.StateDir() + "/done", run.StateDir() + "/bad", held, tossed, why)) return Failed(why);
  }
  // Saved before anything is passed on, so that no member is given a packet this hub then fails to
  // keep.
  if (!tools::SaveHeldLeague(run.StateDir(), held, why)) return Failed(why);
  // Worked out again, as the toss may have brought a new registry: a member it adds gets its box
  // filled in this same run.
  for (const Link& link : LinksOf(held.registry))
    if (link.active && !PassOn(run, held, link, why)) return Failed(why);
  std::printf("relayed %d, refused %d\n", tossed.taken, tossed.refused);
  return tossed.refused == 0 ? kDone : kNotDone;
}

using Subcommand = int (*)(Invocation&);

const std::map<std::string, Subcommand>& Subcommands() {
  // Built on the first call and kept. A new subcommand needs an entry here and its lines in
  // LeagueUsageText.
  static const std::map<std::string, Subcommand> table = {
      {"keygen", Keygen}, {"send", Send},         {"toss", Toss},
      {"status", Status}, {"registry", Registry}, {"relay", Relay},
  };
  return table;
}

}  // namespace

// Repeats default file names and exit statuses that the code above sets, so a change there needs
// one here.
std::string LeagueUsageText() {
  return "Usage: zorbella league [--dir DIR] [--log FILE] COMMAND\n"
         "Works with ZORLEAG.CFG in DIR (the current directory when not given).\n"
         "  keygen [FILE]                  a new key pair (ZORLEAG.KEY, mode 0600); prints the public key\n"
         "  send [--board TAG]             writes this board's snapshot to the outbox now (a door server:\n"
         "                                 each board's, or TAG's)\n"
         "  toss                           takes the inbox into the league; rewrites its bulletins and page\n"
         "  status [--json]                the league's boards: epoch, sequence, players, last heard, state\n"
         "  registry add TAG KEY ADDRESS   the coordinator adds (or re-keys) a member in REGISTRY.TXT\n"
         "  registry suspend TAG           hides a member's rows everywhere\n"
         "  registry sign [--key FILE]     signs REGISTRY.TXT (key ZORCOORD.KEY) and publishes it\n"
         "  relay                          a hub: takes every member's inbox and passes each packet on\n"
         "--log FILE appends a line per packet taken or refused to the call log.\n"
         "Exit status: 0 done, 1 not done (a file that cannot be used, a packet refused), 2 bad arguments.\n";
}

int RunLeagueCommand(const std::vector<std::string>& args) {
  Invocation run;
  std::string message;
  if (!Parse(args, run, message)) return Bad(message);
  // Looked at before the command, so --help works without one, or with an unknown one, and ends
  // with status 0.
  if (run.flags.count("--help") != 0) {
    std::fputs(LeagueUsageText().c_str(), stdout);
    return kDone;
  }
  auto command = Subcommands().find(run.command);
  if (command == Subcommands().end())
    return Bad(run.command.empty() ? "no command" : "unknown command \"" + run.command + "\"");
  return command->second(run);
}
