// The list of players as the sysop's tools print it: a table, JSON or CSV, ranked
// as either standings screen.
#pragma once

#include <string>
#include <vector>

#include "tools/score_store.h"

namespace tools {

enum class ListOrder { kByScore, kByWins };
enum class ListFormat { kTable, kJson, kCsv };

// The records ranked as the standings screens rank them.
std::vector<StoredRecord> Ranked(const std::vector<StoredRecord>& records, ListOrder order);

// The ranked records in the format, ending in a line feed.
std::string Listing(const std::vector<StoredRecord>& ranked, ListFormat format);

// A stored name for a terminal or a script: code page 437 as UTF-8, control
// characters as "?", trailing blanks gone.
std::string ShownName(const StoredRecord& record);

// A name the sysop typed (UTF-8) as the door stores it, in code page 437.
std::string StoredNameOf(const std::string& typed);

// True when the name holds a control character.
bool HasControlCharacters(const std::string& name);

}  // namespace tools
