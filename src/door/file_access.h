// ACCESS: whether a file can be opened for reading.
#pragma once

#include <cstdint>
#include <string_view>

int16_t FileMissing(std::string_view fileName);
