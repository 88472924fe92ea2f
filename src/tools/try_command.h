// zorbella try: a local test game without a BBS. It lays out a door directory (a
// temporary one, or the one given) with the screens, a ZORBELL.CFG when there is
// none and a DOOR.SYS for a local login, and starts the door there on this
// terminal.
#pragma once

#include <string>
#include <vector>

// Runs "zorbella try [DIR] [DOOR OPTION...]"; returns only when the door could
// not be started (1), or on bad arguments (2).
int RunTryCommand(const std::vector<std::string>& args);
