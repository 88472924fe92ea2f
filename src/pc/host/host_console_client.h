// `zorbella attach`: the sysop's side of a served console. It draws the node's
// screen with the same ncursesw drawing as a local console and sends the sysop's
// keys (Ctrl-] detaches); --watch only looks; --list [--json] tells which doors
// run and who is on them.
#pragma once

#include <string>
#include <vector>

namespace pc {

// Runs `zorbella attach` with the arguments after "attach"; returns the exit
// status: 0 after detaching or when the door ends, 1 when it cannot attach, 2 on
// bad options.
int RunAttach(const std::vector<std::string>& args);

}  // namespace pc
