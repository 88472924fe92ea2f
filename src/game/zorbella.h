// The game's session flow: the program entry from start to exit, and the
// handler of every run-time error.
#pragma once

#include <cstdint>
#include <string>

#include "door/door_config.h"

// Where this call's standings are written: ZORBELL.CFG's lines 4 to 6, or the
// board's own paths on a board's call.
extern StandingsPaths standingsPaths;
extern std::string displayName;
extern int16_t replay;

// The program entry: reads ZORBELL.CFG, starts the door and plays until the caller
// leaves. It never returns.
void ZorbellaMain();

// Receives every run-time error once installed; reports it and ends the program.
[[noreturn]] void FatalError(int errorNumber);

// Puts every program-wide record of the door half back to its start value.
void ResetProgramState();
