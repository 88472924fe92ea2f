// Whole calls for the tests of the sysop's tools: a door directory shared by
// nodes, each node's call a real door process on a pty, its caller playing one
// whole game; and the score-file bytes those tests start from.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// ZORBELL.CFG naming D: as the drop-file directory, with lines 4 on as given
// (each followed by CR LF), and the screens.
void PrepareSharedDoor(const std::string& doorDir, const std::vector<std::string>& tail);

// A node directory under base holding the caller's DOOR.SYS; returns its path.
std::string PrepareNode(const std::string& base, int node, const std::string& caller);

// One call: the door started in doorDir with --com1 stdio on a pty and D: mapped
// to nodeDir (plus extraArgs), its caller playing one whole game. Returns the
// door's exit status, or -1 when the game could not be played; the door's
// standard error goes to nodeDir/stderr.txt. The program is the one built here
// unless another is given.
int PlayACall(const std::string& doorDir, const std::string& nodeDir, const std::vector<std::string>& extraArgs,
              const std::string& program = ZORBELLA_BINARY);

// PlayACall with the door run as the given user and group (the test is root).
int PlayACallAs(unsigned uid, unsigned gid, const std::string& doorDir, const std::string& nodeDir,
                const std::vector<std::string>& extraArgs = {});

// A call on a pty as PlayACall makes it, whose caller only waits for the door
// to end (at start-up); returns the door's exit status.
int CallEndingAtStartUp(const std::string& doorDir, const std::string& nodeDir);

// The 33 bytes of one record.
std::string ScoreRecord(const std::string& name, int16_t won, int16_t lost, int16_t tied, int16_t hiScore);

// The names of a score file's whole records, trailing blanks removed.
std::vector<std::string> RecordNames(const std::string& bytes);
