// Whole files as strings of bytes, for tests that lay out a door's directory
// and read back what the program wrote.
#pragma once

#include <string>

// Writes text to path as it is (no line-end translation), replacing the file.
void WriteText(const std::string& path, const std::string& text);
// The bytes of the file at path; empty when there is none.
std::string ReadText(const std::string& path);
