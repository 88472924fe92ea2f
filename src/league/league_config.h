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
// Blank lines and lines starting with ";" or "#" are comments; keywords in any
// case; a path is taken relative to the directory the file is in.
#pragma once

#include <string>
#include <string_view>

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
};

// Reads the file's text; false with the problem, naming the line, when a line
// is none of the settings or LEAGUE or COORDINATOR is missing (BOARD, OUTBOX and
// INBOX are needed too, except by a hub with MEMBERS).
bool ParseLeagueConfig(std::string_view text, LeagueConfig& config, std::string& problem);

}  // namespace league
