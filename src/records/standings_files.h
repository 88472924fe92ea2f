// The files the standings are written to when a caller leaves: the two
// bulletins and the HTML page, each at a path or "NONE".
#pragma once

#include <string>

#include "records/scorefile.h"

// The word that stands for no file.
inline constexpr char kNoStandingsFile[] = "NONE";

// Where the standings go when the caller leaves; "NONE" where nothing is written.
struct StandingsPaths {
  std::string PlainBulletin;  // ZORBELL.CFG's line 4
  std::string AnsiBulletin;   // line 5
  std::string StandingsPage;  // line 6, which older files lack
};

// A board's own bulletins and page, in its directory (BOARDS\TAG).
StandingsPaths BoardStandingsPaths(const std::string& boardDirectory);

// Writes the bulletins and the page the paths name, all from one read of the
// score file (boardName in the page's heading); no read when none is named.
void WriteStandingsFiles(const ScoreFile& file, const StandingsPaths& paths, const std::string& boardName);
