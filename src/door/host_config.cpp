// Reading ZORHOST.CFG and looking boards up in it.
#include "door/host_config.h"

#include "door/file_access.h"
#include "pc/services/dosfile.h"
#include "pc/services/program.h"
#include "text/ascii_case.h"

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The first count words of a line, and what follows them (trimmed) in rest.
std::vector<std::string> Words(const std::string& line, size_t count, std::string* rest) {
  std::vector<std::string> words;
  size_t i = 0;
  while (words.size() < count) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    words.push_back(line.substr(start, i - start));
  }
  if (rest) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t end = line.size();
    while (end > i && IsBlank(line[end - 1])) --end;
    *rest = line.substr(i, end - i);
  }
  return words;
}

std::vector<std::string> AllWords(const std::string& line) { return Words(line, line.size(), nullptr); }

bool IsComment(const std::string& line) {
  std::vector<std::string> words = AllWords(line);
  return words.empty() || words[0][0] == ';';
}

bool ReadCount(const std::string& text, int most, int16_t& value) {
  if (text.empty() || text.size() > 5) return false;
  int n = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    n = n * 10 + (ch - '0');
  }
  if (n < 1 || n > most) return false;
  value = static_cast<int16_t>(n);
  return true;
}

HostBoard* FindBoardToChange(HostConfigData& config, const std::string& tag) {
  for (HostBoard& board : config.Boards)
    if (board.Tag == text::AsciiCapitals(tag)) return &board;
  return nullptr;
}

// Each reader takes one kind of line; false with problem when it is not right.
bool TakeNodes(const std::string& line, HostConfigData& config, std::string& problem) {
  std::vector<std::string> words = AllWords(line);
  if (words.size() == 2 && ReadCount(words[1], kMostHostNodes, config.Nodes)) return true;
  problem = "NODES takes one number from 1 to " + std::to_string(kMostHostNodes);
  return false;
}

bool TakeAllow(const std::string& line, HostConfigData& config, std::string& problem) {
  std::vector<std::string> words = AllWords(line);
  HostBoard* board = words.size() >= 2 ? FindBoardToChange(config, words[1]) : nullptr;
  if (!board) {
    problem = "ALLOW names no board listed above it";
    return false;
  }
  if (words.size() < 3) {
    problem = "ALLOW " + words[1] + " gives no address";
    return false;
  }
  for (size_t i = 2; i < words.size(); ++i) {
    IpPrefix prefix;
    if (!ReadIpPrefix(words[i], prefix)) {
      problem = "\"" + words[i] + "\" is no IPv4 or IPv6 address or prefix";
      return false;
    }
    board->Allowed.push_back(prefix);
  }
  return true;
}

// "UTF-8" or "UTF8" for UTF-8, "CP437" for the door's own code page, any case.
bool ReadCharset(const std::string& text, bool& utf8) {
  std::string name = text::AsciiCapitals(text);
  if (name == "UTF-8" || name == "UTF8") {
    utf8 = true;
    return true;
  }
  if (name == "CP437") {
    utf8 = false;
    return true;
  }
  return false;
}

bool TakeCharset(const std::string& line, HostConfigData& config, std::string& problem) {
  std::vector<std::string> words = AllWords(line);
  HostBoard* board = words.size() >= 2 ? FindBoardToChange(config, words[1]) : nullptr;
  if (!board) {
    problem = "CHARSET names no board listed above it";
    return false;
  }
  if (words.size() == 3 && ReadCharset(words[2], board->Utf8)) return true;
  problem = "CHARSET " + words[1] + " takes CP437 or UTF-8";
  return false;
}

bool TakeBoard(const std::string& line, HostConfigData& config, std::string& problem) {
  HostBoard board;
  std::vector<std::string> words = Words(line, 3, &board.Name);
  if (words.size() < 3 || board.Name.empty()) {
    problem = "a board line is TAG SECRET MINUTES and the board's name";
    return false;
  }
  if (!IsBoardTag(words[0])) {
    problem = "\"" + words[0] + "\" is no tag (1 to 8 letters or digits)";
    return false;
  }
  if (FindBoardToChange(config, words[0])) {
    problem = "board " + text::AsciiCapitals(words[0]) + " is listed twice";
    return false;
  }
  if (!ReadCount(words[2], 32767, board.Minutes)) {
    problem = "MINUTES of board " + text::AsciiCapitals(words[0]) + " is no number from 1 to 32767";
    return false;
  }
  board.Tag = text::AsciiCapitals(words[0]);
  board.Secret = words[1] == "-" ? "" : words[1];
  config.Boards.push_back(board);
  return true;
}

// "LEAGUE Name of the league": the server's boards ranked together.
bool TakeLeague(const std::string& line, HostConfigData& config, std::string& problem) {
  std::vector<std::string> words = AllWords(line);
  std::string name;
  for (size_t i = 1; i < words.size(); ++i) name += (i > 1 ? " " : "") + words[i];
  if (name.empty()) {
    problem = "LEAGUE gives no name";
    return false;
  }
  config.League = name;
  return true;
}

bool TakeLine(const std::string& line, HostConfigData& config, std::string& problem) {
  std::string first = text::AsciiCapitals(AllWords(line)[0]);
  if (first == "NODES") return TakeNodes(line, config, problem);
  if (first == "ALLOW") return TakeAllow(line, config, problem);
  if (first == "CHARSET") return TakeCharset(line, config, problem);
  if (first == "LEAGUE") return TakeLeague(line, config, problem);
  return TakeBoard(line, config, problem);
}

// Reads every line of the open file into config; false with problem at the first bad one.
bool TakeLines(int handle, HostConfigData& config, std::string& problem) {
  for (int number = 1; !pc::DosEof(handle); ++number) {
    std::string line = pc::DosLineInput(handle);
    if (IsComment(line)) continue;
    if (!TakeLine(line, config, problem)) {
      problem = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
  }
  return true;
}

}  // namespace

ReadResult<HostConfigData> ReadHostConfig(const std::string& fileName) {
  using Read = ReadResult<HostConfigData>;
  if (FileMissing(fileName)) return Read::Failed(fileName, ReadCause::kMissing, "cannot read " + fileName);
  HostConfigData read;
  std::string problem;
  bool taken = false;
  try {
    int handle = pc::DosOpen(fileName, pc::DosAccess::Read, pc::DosShare::DenyNone);
    taken = TakeLines(handle, read, problem);
    pc::DosClose(handle);
  } catch (const pc::RuntimeError& error) {
    return Read::Failed(fileName, ReadCause::kUnreadable,
                        "cannot read " + fileName + " (error " + std::to_string(error.number) + ")");
  }
  if (!taken) return Read::Failed(fileName, ReadCause::kBadLine, problem);
  return Read::Read(read);
}

bool IsBoardTag(const std::string& text) {
  if (text.empty() || text.size() > 8) return false;
  for (char ch : text) {
    bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    if (!letter && !(ch >= '0' && ch <= '9')) return false;
  }
  return true;
}

const HostBoard* FindBoard(const HostConfigData& config, const std::string& tag) {
  for (const HostBoard& board : config.Boards)
    if (board.Tag == text::AsciiCapitals(tag)) return &board;
  return nullptr;
}

bool AddressAllowed(const HostBoard& board, const std::string& peerAddress) {
  if (board.Allowed.empty()) return true;
  IpAddress address;
  if (!ReadIpAddress(peerAddress, address)) return false;
  for (const IpPrefix& prefix : board.Allowed)
    if (InPrefix(address, prefix)) return true;
  return false;
}
