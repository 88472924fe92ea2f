// The attach command: the sysop's side of a served console. It draws the node's
// screen with the same ncursesw drawing as a local console and sends the sysop's
// keys (Ctrl-] detaches); --watch only looks; --list [--json] tells which doors
// run and who is on them.
#pragma once

#include <string>
#include <vector>

#include "pc/host/program_words.h"

namespace pc {

// Runs the attach command with the arguments after its name, speaking in the
// program's words (its attach command names its messages); returns the exit
// status: 0 after detaching or when the door ends, 1 when it cannot attach, 2 on
// bad options.
int RunAttach(const std::vector<std::string>& args, const ProgramWords& words);

}  // namespace pc
