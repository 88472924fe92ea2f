// The call log: one line per event, appended to the file the sysop named with
// the machine setting "log" (nothing is logged without it). Every line has the
// same leading fields, separated by tabs: time (UTC, ISO 8601), node, board tag
// ("-" outside a door server), event, caller and the caller's address ("-" where
// the line has none); then the event's own fields:
//   start      wiring, connect speed                  (the call has begun)
//   call       wiring, connect speed, games played, their outcomes, duration in
//              seconds, how the call ended               (the call has ended)
//   refused    why
//   failed     message, cause                          (a start-up failure)
//   attach, detach   "console"                         (a sysop at the console)
//   sysop-key  the key                                  (pressed at the console)
//   note       what the sysop should know (a screen file not found)
// A failure's local screen follows its line, each of its lines indented by two
// blanks. Each line is written in one append, so nodes ending at once never mix
// their lines. A log that cannot be written is mentioned to the sysop and never
// stops a call.
#pragma once

#include <string>
#include <vector>

// Writes the call's end line when the program ends, whichever way (start-up).
void StartCallLog();

// The start line: the caller is known and his line open.
void LogCallStart();

// How the call is ending ("sent back", "left", "lost carrier", "time limit",
// "no response", "run-time error 70"...); the last one noted counts.
void NoteCallEnd(const std::string& how);

// The call ends as a start-up failure: the message the door showed and its
// cause (what was missing or wrong, "-" when nothing more is known). Its end
// line is a failed line.
void NoteStartFailure(const std::string& message, const std::string& cause);

// A finished game: "won", "lost" or "tied" and the two totals, caller's first.
void NoteGamePlayed(const std::string& result, int callerTotal, int computerTotal);

// Writes the call's end line now, for a program ending with the given exit
// status (SIGTERM's status says so itself); once per call.
void LogCallEnd(int status);

// Writes the line of a call refused before it began, saying why; it is the
// call's end line.
void LogRefusal(const std::string& why);

// Writes a failed line now, for a door that could not start at all (its line
// could not be had), with the report's lines indented under it; it is the
// call's end line.
void LogStartFailure(const std::string& message, const std::string& cause,
                     const std::vector<std::string>& report = {});

// Writes the end line of a call that failed where the door could not log it (a
// failure of the PC under it): a call line ending in how, with the report's
// lines indented under it; once per call.
void LogFailureReport(const std::string& how, const std::vector<std::string>& lines);

// Whether the call's end line, with any report under it, is in the log.
bool CallLineWritten();

// A sysop attached to, or detached from, the door's console.
void LogSysopAttached();
void LogSysopDetached();

// A sysop's key pressed at the console ("F8", "F5").
void LogSysopKey(const std::string& key);

// Something the sysop should know that changes nothing for the caller.
void LogNote(const std::string& what);

// The log's state back to its start (tests).
void ResetCallLog();
