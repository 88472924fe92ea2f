// SHOWFILE: shows a screen file (its colour version, name + "G", to ANSI callers).
#pragma once

#include <string_view>

void ShowFile(std::string_view name);
