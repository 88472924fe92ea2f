// Which drop file the door reads: the one the sysop named with the machine's
// "drop-file" setting, whatever else lies beside it; or else the usual one in
// DropPath, the newer of DOOR.SYS and DOOR32.SYS where a BBS left both.
#pragma once

#include <string>

#include "door/door_config.h"

// The drop files the door can read, told by their names (any case).
enum class DropFileKind { kUnknown, kDoorSys, kDoor32Sys, kPcboardSys };

// The kind of the drop file a DOS or host name ends in.
DropFileKind DropFileKindOf(const std::string& name);

// Takes the machine's drop-file setting, when there is one, in the place of lines
// 1 and 3 of ZORBELL.CFG: the config's DropPath becomes the file's directory and
// its PcbMode the file's kind. Sets DropFileGiven and DropFile of DoorSession.
void TakeGivenDropFile(DoorConfig& config);

// Why the given drop file cannot be read (a message naming it), or empty when it
// can, or when none was given.
std::string GivenDropFileProblem();

// The DOS name of the drop file to read: the one given, or usualName in DropPath.
std::string DropFileName(const std::string& usualName);

// With no drop file given, whether DOOR32.SYS is the one to read: true when
// DropPath holds both it and DOOR.SYS and it is not the older one (DOS file times,
// to two seconds). The choice is noted in DropFileNote for the status line.
bool Door32SysIsChosen();
