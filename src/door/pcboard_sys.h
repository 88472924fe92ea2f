// PCBSYS: PCBoard's drop files - the PCBOARD.SYS record, PCBOARD.DAT and the
// caller's record of the users file - read once into DoorSession.
#pragma once

#include <cstdint>

// Reads the PCBOARD.SYS record (a file shorter than it is input past the end)
// and takes its fields; 1 when there is none.
int16_t ReadPcbSys();

// PCBOARD.SYS, then the caller's names and, when it can be read, his record of
// the users file; 1 when there is no PCBOARD.SYS.
int16_t ReadPcboardSys();

// PCBOARD.DAT in DropPath: the sysop's name, the main path and the node; 1 when
// there is none. A file of another version ends the door with a message.
int16_t ReadPcboardDat();
