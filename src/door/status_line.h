// STATUS: the sysop's status line on rows 24 and 25.
#pragma once

#include <cstdint>

void StatusLine(int16_t mode);
