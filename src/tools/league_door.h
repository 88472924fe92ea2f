// The door's side of a league configured by ZORLEAG.CFG in the door's directory:
// the league's Top 5 screen at the end of a call, and this board's snapshot
// written to the outbox at a normal exit. main() puts them in the game's league
// hooks; without ZORLEAG.CFG they do nothing and the door is as it was.
#pragma once

// Puts the hooks in place; ZORLEAG.CFG is read at their first use.
void InstallLeagueHooks();
