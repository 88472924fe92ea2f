// ZORHOST.CFG: the boards a door server takes callers from, one a line
//   TAG  SECRET  MINUTES  Board name shown when the caller is sent back
// (SECRET "-" for none), an optional "NODES n" capping the calls at once,
// "ALLOW TAG ADDRESS..." lines limiting a board to source addresses or
// prefixes, "CHARSET TAG UTF-8" (or CP437, the default) saying what the
// board's callers' terminals speak, and an optional "LEAGUE Name" ranking all
// its boards together as one league. Blank lines and lines starting with ";"
// are comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/ip_address.h"
#include "door/read_result.h"

struct HostBoard {
  std::string Tag;     // in capitals
  std::string Secret;  // empty for none
  int16_t Minutes = 0;
  std::string Name;
  std::vector<IpPrefix> Allowed;  // empty: any address
  bool Utf8 = false;              // the board's callers speak UTF-8 (CHARSET)
};

struct HostConfigData {
  std::vector<HostBoard> Boards;
  int16_t Nodes = 100;
  std::string League;  // empty: each board alone
};

// The most NODES may be: the largest node number the door carries. A node
// number is a 16-bit signed number wherever the door keeps or writes it (the
// session's node, the status line, the call log, the lock file NODEn.LCK and
// the console socket NODEn.SOCK), so node 32767 is the last one there is.
constexpr int16_t kMostHostNodes = 32767;

// Reads the host configuration; a failure naming the file when it is missing,
// unreadable (a run-time error while reading it, its number in Detail) or holds
// a line that is none of the above (Detail names the line and what is wrong).
// Detail always reads as the sysop is told it ("line 3: ...").
ReadResult<HostConfigData> ReadHostConfig(const std::string& fileName);

// A tag of 1 to 8 letters or digits.
bool IsBoardTag(const std::string& text);

// The board with the tag (any case); nullptr when none has it.
const HostBoard* FindBoard(const HostConfigData& config, const std::string& tag);

// True when the board takes calls from the peer address (IPv4 or IPv6 text;
// empty when the line is no IP socket, which only a board with no ALLOW takes).
bool AddressAllowed(const HostBoard& board, const std::string& peerAddress);
