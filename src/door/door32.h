// DOOR32.SYS: the eleven-line drop file most BBSes of today write, read when the
// sysop names it, when the drop-file directory holds no DOOR.SYS, or when it is
// the newer of the two.
#pragma once

#include <cstdint>

// Fills DoorSession from the DOOR32.SYS given, or else DropPath's (any case of
// the name); 0 on success, 1 when there is none. A file of fewer than eleven
// lines is a run-time error (input past the end).
int16_t ReadDoor32Sys();

// Hands a port wired to "door32" the handle on line 2 of the DOOR32.SYS that was
// read. With no DOOR32.SYS read, a comm type other than 1 or 2, or a handle that
// is no open descriptor, the door ends at once (status 1) with a message that
// names DOOR32.SYS and what it held. Ports wired otherwise are left alone.
void HandDoor32Handle();

// Forgets the DOOR32.SYS read before (program start).
void ResetDoor32State();
