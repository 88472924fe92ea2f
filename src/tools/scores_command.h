// zorbella scores: the sysop's maintenance of the score file from the shell or
// cron, safe while nodes play (it works under the door's own lock).
#pragma once

#include <string>
#include <vector>

// Runs "zorbella scores ARGS..."; returns the exit status: 0 done, 1 not done
// (a name not found, a file found damaged, a file that cannot be used), 2 bad
// arguments (with the usage).
int RunScoresCommand(const std::vector<std::string>& args);

// The usage of the scores subcommand, ending in a line feed.
std::string ScoresUsageText();
