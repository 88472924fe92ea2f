// The standings page: the board's Top 5 lists by best score and by win
// percentage as one self-contained HTML5 file for its web site.
#pragma once

#include <string>

#include "records/standings_model.h"

// The page for the standings given: boardName in its heading, writtenAt as the
// time of writing.
std::string StandingsPageText(const Standings& standings, const std::string& boardName,
                              const std::string& writtenAt);

// Writes the page to path, whole, with the same safety as the bulletins.
void WriteStandingsPage(const std::string& path, const std::string& boardName, const Standings& standings);
