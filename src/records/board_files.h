// Where the records of the current call live: for a drop-file call the score
// file in the door's directory (and the bulletins where ZORBELL.CFG says); for a
// call from a board over rlogin everything in the board's own directory
// (DoorSession.BoardDirectory): its score file, its two bulletins and its HTML
// standings page.
#pragma once

#include <string>

// ZORSCORE.DAT of the current call.
std::string ScoreFileName();

// The board's own bulletins and standings page; empty for a drop-file call.
std::string BoardPlainBulletin();
std::string BoardAnsiBulletin();
std::string BoardStandingsPage();
