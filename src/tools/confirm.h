// Asking the sysop at a terminal before a change that empties a file.
#pragma once

#include <string>

namespace tools {

// True when standard input is no terminal (a script or cron decided already),
// or when the sysop answers the question on it with y or yes.
bool ConfirmedAtTerminal(const std::string& question);

}  // namespace tools
