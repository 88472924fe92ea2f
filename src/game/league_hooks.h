// What the game's end asks of a league, when main() has put one in place: the
// game offers the league's Top 5 beside the player listing and lets the league
// write this board's snapshot once every file of the call is closed. With no
// hooks, or hooks that find no league configured, the end is as it always was.
#pragma once

struct LeagueHooksData {
  bool (*Configured)() = nullptr;   // a league is configured for this call
  void (*ShowTop5)() = nullptr;     // the league's Top 5 screen
  void (*AtExit)() = nullptr;       // after the board's bulletins, every file closed
};

extern LeagueHooksData LeagueHooks;
