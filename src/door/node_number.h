// Node numbers for calls that come with no drop file: each call holds the lock
// of its node's file (NODES\NODEn.LCK beside the door) for as long as it runs,
// so the lowest node whose lock is free is free.
#pragma once

#include <cstdint>
#include <string>

// Takes the lowest free node from 1 to most and holds it until the program ends
// in any way; 0 when every one is busy, -1 when the directory of the lock
// files cannot be made.
int16_t TakeNodeNumber(int16_t most);

// The DOS name of a node's lock file.
std::string NodeLockFileName(int16_t node);
