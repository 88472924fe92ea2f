// ZORLEAG.CFG: a board's place in a league, one setting a line, a keyword and
// its value:
//   LEAGUE ZORLEAGUE-2027          the league and season
//   BOARD TAG                      this board's tag in the league
//   KEY ZORLEAG.KEY                the board's key pair (mode 0600)
//   COORDINATOR <hex>              the coordinator's public key, pinned
//   OUTBOX dir   INBOX dir         binkd's file boxes of the link to the hub
//   STATE dir                      where the league is kept (default LEAGUE)
//   BULLETIN file  ANSI file  PAGE file   the league's bulletins and page, or NONE
//   MEMBERS dir                    a hub only: dir/TAG/in and dir/TAG/out are
//                                  the file boxes of each member's link
//   BOARDS TAG TAG ...             a door server only, instead of BOARD: its
//                                  boards that are members, each with its own
//                                  tag and key (KEY taken from BOARDS/TAG/)
// Blank lines and lines starting with ";" or "#" are comments; keywords in any
// case; a path is taken relative to the directory the file is in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace league {

struct LeagueConfig {
  std::string league;
  std::string tag;
  std::string keyFile = "ZORLEAG.KEY";
  std::string coordinatorKey;  // 32 bytes
  std::string outbox;
  std::string inbox;
  std::string stateDir = "LEAGUE";
  std::string plainBulletin = "NONE";
  std::string ansiBulletin = "NONE";
  std::string page = "NONE";
  std::string members;  // a hub's member boxes; empty for a member
  std::vector<std::string> boards;  // a door server's member boards; empty for one board
  std::string ownSnapshot = "OWN.ZLP";  // in the state directory: this board's last snapshot
};

// Reads the file's text; false with the problem, naming the line, when a line
// is none of the settings or LEAGUE or COORDINATOR is missing (BOARD, OUTBOX and
// INBOX are needed too, except by a hub with MEMBERS).
bool ParseLeagueConfig(std::string_view text, LeagueConfig& config, std::string& problem);

// A door server's configuration as one of its boards uses it: the board's tag,
// its key under BOARDS/TAG/, its own last snapshot OWN-TAG.ZLP in the shared state.
LeagueConfig ForBoard(const LeagueConfig& server, const std::string& tag);
// True when a door server's configuration names the board.
bool NamesBoard(const LeagueConfig& config, const std::string& tag);

}  // namespace league
