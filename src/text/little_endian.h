// Signed 16-bit numbers as the files of DOS programs hold them: two bytes, the
// low one first (the score file's counts, the drop files' binary fields).
#pragma once

#include <cstdint>
#include <string>

namespace text {

// The number in the two bytes at bytes.
int16_t Int16At(const char* bytes);

// Appends the two bytes of value.
void PutInt16(std::string& bytes, int16_t value);

}  // namespace text
