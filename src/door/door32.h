// DOOR32.SYS: the eleven-line drop file most BBSes of today write, read when the
// drop-file directory holds no DOOR.SYS.
#pragma once

#include <cstdint>

// Fills DoorSession from DropPath's DOOR32.SYS (any case of the name); 0 on
// success, 1 when there is none. A file of fewer than eleven lines is a run-time
// error (input past the end).
int16_t ReadDoor32Sys();
