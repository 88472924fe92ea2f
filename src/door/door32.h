// DOOR32.SYS: the eleven-line drop file most BBSes of today write, read when the
// sysop names it, when the drop-file directory holds no DOOR.SYS, or when it is
// the newer of the two.
#pragma once

#include <cstdint>

// Fills DoorSession from the DOOR32.SYS given, or else DropPath's (any case of
// the name); 0 on success, 1 when there is none. A file of fewer than eleven
// lines is a run-time error (input past the end).
int16_t ReadDoor32Sys();
