// The bulletins: plain and ANSI Top 5 lists for the BBS to show, each written to
// the path given (a door serving several boards writes each board's own).
#pragma once

#include <string>

#include "records/standings_model.h"

// Each bulletin of the standings given, written whole to path. The banner line
// carries the title (the game's name, or a league's).
inline constexpr char kBulletinTitle[] = "ZORBELLA";
void WritePlainBulletin(const std::string& path, const Standings& standings, const std::string& title = kBulletinTitle);
void WriteAnsiBulletin(const std::string& path, const Standings& standings, const std::string& title = kBulletinTitle);
