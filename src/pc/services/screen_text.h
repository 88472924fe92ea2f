// The local screen as text for the sysop: its rows read out as UTF-8 for a report
// on standard error, and the PC's own notes written onto it.
#pragma once

#include <string>
#include <vector>

#include "pc/services/ansi_console.h"
#include "pc/hardware/video_memory.h"

namespace pc {

// One row (0-based) of the screen as UTF-8 text without its trailing blanks.
std::string ScreenRowText(const VideoMemory& screen, int row);

// The non-blank rows of the output window (rows 1 to 23) as UTF-8 text, for a
// report of the screen after a failure.
std::vector<std::string> ScreenReportLines(const VideoMemory& screen);

// Writes lines of ASCII text at the cursor, each followed by CR LF, as the PC
// does when it speaks for itself after the program has ended.
void WriteLinesOnScreen(VideoMemory& screen, AnsiConsole& console, const std::vector<std::string>& lines);

}  // namespace pc
