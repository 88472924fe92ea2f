// zorbella scores restore: a backup put back in the score file's place.
#pragma once

#include <string>

#include "tools/score_store.h"

namespace tools {

// Reads the backup at path (a regular file); false with a message when it
// cannot be used.
bool ReadBackup(const std::string& path, std::string& bytes, std::string& message);

// Makes an empty score file at path when there is none, as the door would make
// it, so that a backup can be put back where the file was removed; false with a
// message when it cannot.
bool EnsureScoreFile(const std::string& path, std::string& message);

}  // namespace tools
