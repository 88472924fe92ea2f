// Where the records of a call live: for a drop-file call the score file in the
// door's directory (and the bulletins where ZORBELL.CFG says); for a call from a
// board over rlogin everything in the board's own directory (BOARDS\TAG): its
// score file, its two bulletins and its HTML standings page.
#pragma once

#include <string>

// ZORSCORE.DAT of a call whose board keeps its records in boardDirectory (empty
// for a drop-file call).
std::string ScoreFileNameIn(const std::string& boardDirectory);

// The board's own bulletins and standings page; empty for a drop-file call.
std::string BoardPlainBulletin(const std::string& boardDirectory);
std::string BoardAnsiBulletin(const std::string& boardDirectory);
std::string BoardStandingsPage(const std::string& boardDirectory);
