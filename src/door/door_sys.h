// DOOR.SYS: the 52-line drop file of many BBSes.
#pragma once

#include "door/drop_call.h"

// The call the DOOR.SYS given, or else DropPath's, describes; a failure naming
// DOOR.SYS when there is none. A file that ends too soon is a run-time error
// (input past the end). A node without DUMMYLOK.DAT in the main path plays as
// node 0.
DropFileRead ReadDoorSys(const DropFileSource& source);
