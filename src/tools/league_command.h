// zorbella league: a board's side of a league (keygen, send, toss, status) and
// the coordinator's and hub's (registry, relay), over the files binkd moves.
#pragma once

#include <string>
#include <vector>

// Runs "zorbella league ARGS..."; returns the exit status: 0 done, 1 not done
// (a file that cannot be used, a packet refused), 2 bad arguments (with the usage).
int RunLeagueCommand(const std::vector<std::string>& args);

// The usage of the league subcommand, ending in a line feed.
std::string LeagueUsageText();
