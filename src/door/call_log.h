// The call log: one line per call, appended to the file the sysop named with the
// machine setting "log" (nothing is logged without it). The fields, separated by
// tabs: time (UTC, ISO 8601), node, board tag ("-" outside a door server),
// caller, wiring, connect speed, games played, the outcome of each game, minutes
// used and how the call ended. A failure's local screen follows its call's line,
// each of its lines indented by two blanks. A log that cannot be written is
// mentioned to the sysop and never stops a call.
#pragma once

#include <string>
#include <vector>

// Writes the call's line when the program ends, whichever way (start-up).
void StartCallLog();

// How the call is ending ("sent back", "left", "lost carrier", "time limit",
// "no response", "run-time error 70"...); the last one noted counts.
void NoteCallEnd(const std::string& how);

// A finished game: "won", "lost" or "tied" and the two totals, caller's first.
void NoteGamePlayed(const std::string& result, int callerTotal, int computerTotal);

// Writes the call's line now, for a program ending with the given exit status
// (SIGTERM's status says so itself); once per call.
void LogCallEnd(int status);

// Writes the line of a call refused before it began, saying why.
void LogRefusal(const std::string& why);

// Writes the line of a call that failed where the door could not log it (a
// line that was never connected, a failure of the PC under it), ending in how,
// with the report's lines indented under it; once per call.
void LogFailureReport(const std::string& how, const std::vector<std::string>& lines);

// Whether the call's line, with any report under it, is in the log.
bool CallLineWritten();

// Writes a line about something the sysop did or saw during the call
// (a console attached, a key), in the place of the games and the end.
void LogEvent(const std::string& what);

// The log's state back to its start (tests).
void ResetCallLog();
