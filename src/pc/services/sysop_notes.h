// What the program tells the sysop beyond its screen: notes the host writes on
// standard error once the program has ended (never when standard error is the
// caller's line) - a caller refused before the game began, a log that could not
// be written - and the local screen read back as text for a report.
#pragma once

#include <string>
#include <vector>

namespace pc {

// Keeps one note (a line without its line end) for the sysop.
void NoteForSysop(const std::string& line);

// The notes kept and not yet taken.
const std::vector<std::string>& SysopNotesWritten();

// The notes kept so far, taken away.
std::vector<std::string> TakeSysopNotes();

// Forgets every note (a new session on the test machine).
void ClearSysopNotes();

// The local screen's output window as text, one UTF-8 line per non-blank row,
// as the failure report on standard error gives it.
std::vector<std::string> LocalScreenLines();

}  // namespace pc
