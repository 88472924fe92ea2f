// The signals a door meets on Linux: Ctrl-C is the door's own business, a hang-up
// is a lost carrier, and SIGTERM ends the door cleanly at the next safe point.
#pragma once

namespace pc {

// SIGINT ignored; SIGPIPE ignored (a write to a gone caller fails instead);
// SIGHUP remembered as a hang-up; SIGTERM asks the machine to end the program.
// None of them restarts a waiting system call, so a sleeping door wakes at once.
void InstallSignalHandlers();

// True once SIGHUP has arrived.
bool HangupReceived();

// Readable once SIGHUP or SIGTERM has arrived since the last TakeSignalWake, so
// that a sleep waiting on it ends even when the signal came just before it
// began; -1 before InstallSignalHandlers.
int SignalWakeDescriptor();
// Once the terminal library handles SIGWINCH: a resize wakes the sleep too (the
// library's handler still runs first).
void WakeOnResize();
void TakeSignalWake();

}  // namespace pc
