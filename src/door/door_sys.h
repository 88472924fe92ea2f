// DOOR.SYS: the 52-line drop file of many BBSes, read into DoorSession.
#pragma once

#include <cstdint>

// Fills DoorSession from the DOOR.SYS given, or else DropPath's; 0 on success,
// 1 when there is none. A file that ends too soon is a run-time error (input
// past the end). A node without DUMMYLOK.DAT in the main path plays as node 0.
int16_t ReadDoorSys();
