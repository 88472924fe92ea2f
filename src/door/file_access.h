// ACCESS: whether a file can be opened for reading.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/services/dosfile.h"

int16_t FileMissing(std::string_view fileName);

// The file opened for reading when FileMissing would find it there; -1 when it
// would not. Where a file is looked for and then read, this opens it once.
int OpenIfPresent(std::string_view fileName, pc::DosShare share);
