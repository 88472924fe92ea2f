// DOOR32.SYS: the eleven-line drop file most BBSes of today write, read when the
// sysop names it, when the drop-file directory holds no DOOR.SYS, or when it is
// the newer of the two.
#pragma once

#include <optional>
#include <string>

#include "door/drop_call.h"

// The call the DOOR32.SYS given, or else DropPath's (any case of the name),
// describes, with the line of its first two lines; a failure naming DOOR32.SYS
// when there is none. A file of fewer than eleven lines is a run-time error
// (input past the end).
DropFileRead ReadDoor32Sys(const DropFileSource& source);

// Hands a port wired to "door32" the handle on line 2 of the DOOR32.SYS that was
// read (none when no DOOR32.SYS was). Empty when every such port has its handle
// (or there is none); otherwise the message that names DOOR32.SYS and what it
// held: no DOOR32.SYS read, a comm type other than 1 or 2, or a handle that is
// no open descriptor. Ports wired otherwise are left alone.
std::string HandDoor32Handle(const std::optional<Door32Line>& line);
