// The standings page: the board's Top 5 lists by best score and by win
// percentage as one self-contained HTML5 file for its web site.
#pragma once

#include <string>

// The page for the records now in PlayerTable's file, as written by
// WriteStandingsPage: boardName in its heading, writtenAt as the time of writing.
std::string StandingsPageText(const std::string& boardName, const std::string& writtenAt);

// Writes the page to path, whole, with the same safety as the bulletins.
void WriteStandingsPage(const std::string& path, const std::string& boardName);
