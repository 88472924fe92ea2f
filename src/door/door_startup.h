// INITDOOR: the door's configuration and start-up, the choice of drop-file
// reader, and the one place where what the readers return is put into
// DoorSession. The readers only read; start-up decides what the local screen
// shows when one fails, and ends the program.
#pragma once

#include <string_view>

#include "door/call_data.h"
#include "door/door_config.h"
#include "door/drop_call.h"
#include "door/read_result.h"

// ZORBELL.CFG read and put in place, before InitDoor: LocalMode 1 and bound to
// the output layer, then DropPath, BbsName, PcbMode and the given drop file in
// DoorSession. A file that cannot be opened ends the program ("Could Not Read"
// and its name, 5 seconds on the local screen).
DoorConfig StartFromDoorConfig(std::string_view fileName);

void InitDoor();
// The steps of InitDoor before the caller's data is read (the fixed texts, the
// local screen, the start time) and after the port is open (the status line,
// Ctrl-Break, the cleared screen), shared with a call that has no drop file.
void BeginDoorStart();
void FinishDoorStart();

// Where DoorSession's configuration says the drop files lie.
DropFileSource SessionDropFileSource();

// The drop file of the configured kind (PCBOARD.SYS in PcbMode, else DOOR.SYS
// or DOOR32.SYS) read over what is known of the call.
DropFileRead ReadDropFile(const DropFileSource& source);

// The one place a call read enters DoorSession: its fields, and LocalMode 1 for
// a local login (ComPort 0), else 0.
void TakeCall(const CallData& call);
// A drop file's call, with the status line's note on the file chosen.
void TakeDropCall(const DropCall& read);
// The configuration's start-up fields (DropPath, BbsName, PcbMode, the drop
// file given).
void TakeDoorConfig(const DoorConfig& config);

// Ends start-up for a reader's failure with its message on the local screen
// ("Could Not Read PCBOARD.DAT", "Wrong Version Of PCBOARD.DAT!", ...), noted
// for the call log, status 1.
[[noreturn]] void EndOnReadFailure(const ReadFailure& failure);
