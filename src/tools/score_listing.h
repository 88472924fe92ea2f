// The list of players as the sysop's tools print it: a table, JSON or CSV, in
// either order of the standings, each player with his record's number.
#pragma once

#include <string>
#include <string_view>

#include "records/standings_model.h"

namespace tools {

enum class ListFormat { kTable, kJson, kCsv };

// Every record of the standings in the order, in the format, ending in a line feed.
std::string Listing(const Standings& standings, StandingsOrder order, ListFormat format);

// A stored name for a terminal or a script: code page 437 as UTF-8, control
// characters as "?", trailing blanks gone.
std::string ShownName(std::string_view storedName);

// A name the sysop typed (UTF-8) as the door stores it, in code page 437.
std::string StoredNameOf(const std::string& typed);

}  // namespace tools
