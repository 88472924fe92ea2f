// Which drop file the door reads: the one the sysop named with the machine's
// "drop-file" setting, whatever else lies beside it; or else the usual one in
// DropPath, the newer of DOOR.SYS and DOOR32.SYS where a BBS left both.
#pragma once

#include <optional>
#include <string>

#include "door/door_config.h"
#include "door/drop_call.h"
#include "door/read_result.h"

// The drop files the door can read, told by their names (any case).
enum class DropFileKind { kUnknown, kDoorSys, kDoor32Sys, kPcboardSys };

// The kind of the drop file a DOS or host name ends in.
DropFileKind DropFileKindOf(const std::string& name);

// Takes the machine's drop-file setting, when there is one, in the place of lines
// 1 and 3 of ZORBELL.CFG: the config's DropPath becomes the file's directory and
// its PcbMode the file's kind, and its Given names the file.
void TakeGivenDropFile(DoorConfig& config);

// Why the given drop file cannot be read (naming it as given: of no kind the
// door reads, or missing); none when it can, or when none was given.
std::optional<ReadFailure> GivenDropFileProblem(const GivenDropFile& given);

// The DOS name of the drop file to read: the one given, or usualName in DropPath.
std::string DropFileName(const DropFileSource& source, const std::string& usualName);

// With no drop file given, which of DOOR.SYS and DOOR32.SYS to read: DOOR32.SYS
// when DropPath holds both and it is not the older one (DOS file times, to two
// seconds); the note says so for the status line.
struct TextDropFileChoice {
  bool door32 = false;
  std::string note;  // empty when DropPath does not hold both
};
TextDropFileChoice ChooseTextDropFile(const std::string& dropPath);
