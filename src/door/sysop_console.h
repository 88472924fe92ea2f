// The door's side of a sysop console served by the PC: what it is told about
// the call, and the console's events, each logged through LogConsoleEvent.
#pragma once

#include "pc/services/console_service.h"

// Tells the PC the call's facts for its list of running doors.
void TellConsoleAboutTheCall();

// Takes the console's events from the PC and logs each one.
void LogConsoleEvents();

// Logs one event of the sysop's console (attached, detached, F8 or F5 pressed
// there). The one place such an event is written.
void LogConsoleEvent(const pc::ConsoleEvent& event);
