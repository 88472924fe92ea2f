// DoorSession as start-up would leave it, without running start-up: for the
// tests and the fuzz targets that drive one part of the door directly.
#pragma once

// A local login: LocalMode 1 (bound to the output layer), the fixed texts, caller
// "Test Caller", BBS "Test BBS", the given minutes from now, page length 23.
void StartLocalSession(int minutes, bool ansi);

// The same for a remote caller on COM1 at 2400 bit/s: the port is opened and set
// to 8 data bits, LocalMode 0. False when the port does not open.
bool StartRemoteSession(int minutes, bool ansi);
