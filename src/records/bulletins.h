// The bulletins: plain and ANSI Top 5 lists for the BBS to show, each written to
// the path given (a door serving several boards writes each board's own).
#pragma once

#include <string>

void WritePlainBulletin(const std::string& path);
void WriteAnsiBulletin(const std::string& path);
