// INITDOOR: the door's configuration and start-up, and the drop-file readers.
#pragma once

#include <cstdint>

#include "door/door_config.h"
#include "door/pcboard_sys.h"

void InitDoor();
// The steps of InitDoor before the caller's data is read (the fixed texts, the
// local screen, the start time) and after the port is open (the status line,
// Ctrl-Break, the cleared screen), shared with a call that has no drop file.
void BeginDoorStart();
void FinishDoorStart();
int16_t ReadDropFile();
