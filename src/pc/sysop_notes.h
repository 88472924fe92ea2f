// Notes for the sysop about a call that the door's own screen does not carry to
// anyone (a caller refused before the game began): one line each, on standard
// error, unless standard error is the caller's line itself.
#pragma once

#include <string>
#include <vector>

namespace pc {

// Writes one note (a line without its line end).
void NoteForSysop(const std::string& line);

// The notes written since the program started (or since ClearSysopNotes).
const std::vector<std::string>& SysopNotesWritten();
void ClearSysopNotes();

// Where notes go besides the list: main sends them to standard error; with none
// set (tests) they are only kept.
using SysopNoteWriter = void (*)(const std::string& line);
void SetSysopNoteWriter(SysopNoteWriter writer);

}  // namespace pc
