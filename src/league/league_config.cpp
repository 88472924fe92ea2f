// ZORLEAG.CFG's lines, each checked as it is read.
#include "league/league_config.h"

#include <cctype>
#include <map>

#include "league/packet_text.h"

namespace league {

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return upper;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Sets the one setting a line names; false with what is wrong with its value.
bool Apply(const std::string& keyword, const std::string& value, LeagueConfig& config, std::string& wrong) {
  std::map<std::string, std::string*> paths = {
      {"KEY", &config.keyFile},       {"OUTBOX", &config.outbox},      {"INBOX", &config.inbox},
      {"STATE", &config.stateDir},    {"BULLETIN", &config.plainBulletin}, {"ANSI", &config.ansiBulletin},
      {"PAGE", &config.page},         {"MEMBERS", &config.members}};
  if (auto path = paths.find(keyword); path != paths.end()) {
    *path->second = value;
    return true;
  }
  if (keyword == "LEAGUE") {
    config.league = value;
    wrong = "a league id is 1 to 64 characters without blanks";
    return IsLeagueId(value);
  }
  if (keyword == "BOARD") {
    config.tag = Upper(value);
    wrong = "a board tag is 1 to 8 letters or digits";
    return IsTag(config.tag);
  }
  if (keyword == "BOARDS") {
    wrong = "BOARDS names board tags of 1 to 8 letters or digits, each once";
    for (std::string_view word : Words(value)) {
      std::string tag = Upper(word);
      if (!IsTag(tag) || NamesBoard(config, tag)) return false;
      config.boards.push_back(tag);
    }
    return true;
  }
  if (keyword == "COORDINATOR") {
    auto key = BytesOfHex(value);
    wrong = "the coordinator's key is 64 hex digits";
    if (!key || key->size() != kPublicKeySize) return false;
    config.coordinatorKey = *key;
    return true;
  }
  wrong = "unknown setting " + keyword;
  return false;
}

}  // namespace

bool ParseLeagueConfig(std::string_view text, LeagueConfig& config, std::string& problem) {
  config = LeagueConfig{};
  std::string_view line;
  int number = 0;
  std::string withEnd = std::string(text);
  if (!withEnd.empty() && withEnd.back() != '\n') withEnd += '\n';
  LineReader all(withEnd);
  while (all.Next(line)) {
    ++number;
    line = Trimmed(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    size_t blank = line.find_first_of(" \t");
    std::string keyword = Upper(line.substr(0, blank));
    std::string value = blank == std::string_view::npos ? "" : std::string(Trimmed(line.substr(blank)));
    std::string wrong;
    if (value.empty()) wrong = keyword + " needs a value";
    if (value.empty() || !Apply(keyword, value, config, wrong)) {
      problem = "line " + std::to_string(number) + ": " + wrong;
      return false;
    }
  }
  if (!config.tag.empty() && !config.boards.empty()) {
    problem = "BOARD is one board's, BOARDS a door server's: give one of them";
    return false;
  }
  const char* missing = config.league.empty()           ? "LEAGUE"
                        : config.coordinatorKey.empty() ? "COORDINATOR"
                        : !config.members.empty()       ? nullptr
                        : !config.boards.empty()        ? (config.outbox.empty() ? "OUTBOX"
                                                           : config.inbox.empty() ? "INBOX"
                                                                                  : nullptr)
                        : config.tag.empty()            ? "BOARD"
                        : config.outbox.empty()         ? "OUTBOX"
                        : config.inbox.empty()          ? "INBOX"
                                                        : nullptr;
  if (missing == nullptr) return true;
  problem = std::string("no ") + missing + " line";
  return false;
}

LeagueConfig ForBoard(const LeagueConfig& server, const std::string& tag) {
  LeagueConfig board = server;
  board.tag = tag;
  if (board.keyFile[0] != '/') board.keyFile = "BOARDS/" + tag + "/" + board.keyFile;
  board.ownSnapshot = "OWN-" + tag + ".ZLP";
  return board;
}

bool NamesBoard(const LeagueConfig& config, const std::string& tag) {
  for (const std::string& board : config.boards)
    if (board == tag) return true;
  return false;
}

}  // namespace league
