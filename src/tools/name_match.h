// Finding the records a sysop names: the exact stored name first, else the same
// name without regard to case; and, for a name found nowhere, the stored names
// closest to it to suggest.
#pragma once

#include <string>
#include <vector>

#include "tools/score_store.h"

namespace tools {

// The record numbers (from 0) whose trimmed name is name exactly, else those
// equal to it without regard to (ASCII) case.
std::vector<size_t> RecordsMatching(const std::vector<PlayerRecord>& records, const std::string& name);

// Up to count distinct stored names (trimmed), closest to name first (edit
// distance without regard to case).
std::vector<std::string> ClosestNames(const std::vector<PlayerRecord>& records, const std::string& name,
                                      size_t count = 3);

// True when the two names are equal without regard to ASCII case.
bool SameNameAnyCase(const std::string& a, const std::string& b);

}  // namespace tools
