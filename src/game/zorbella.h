// The game's session flow: the program entry from start to exit, and the
// handler of every run-time error.
#pragma once

#include <cstdint>
#include <string>

extern std::string escChar;
extern std::string plainBulletinPath;
extern std::string ansiBulletinPath;
extern std::string standingsPagePath;  // sixth item of ZORBELL.CFG, "NONE" when absent
extern std::string displayName;
extern int16_t replay;

// The program entry: reads ZORBELL.CFG, starts the door and plays until the caller
// leaves. It never returns.
void ZorbellaMain();

// Receives every run-time error once installed; reports it and ends the program.
[[noreturn]] void FatalError(int errorNumber);

// Puts every program-wide record of the door half back to its start value.
void ResetProgramState();
