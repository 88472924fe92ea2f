// Text for the JSON that the sysop's tools print for scripts.
#pragma once

#include <string>

namespace text {

// A UTF-8 text as a JSON string, quoted, with its quotes and backslashes
// escaped (the texts given hold no control characters).
std::string JsonString(const std::string& utf8);

}  // namespace text
