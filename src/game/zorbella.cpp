// The game's session flow (stand-in until the flow is written).
#include "game/zorbella.h"

#include "pc/program.h"

std::string escChar;
std::string plainBulletinPath;
std::string ansiBulletinPath;
std::string displayName;
int16_t replay;

void ZorbellaMain() { pc::EndProgram(); }
void FatalError(int) { pc::EndProgram(1); }
void ResetProgramState() {}
