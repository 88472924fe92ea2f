// What `zorbella --help` and `zorbella --version` print: the program's own
// words about its options, drop files and configuration.
#pragma once

#include <string>

namespace tools {

// The usage text, ending in a line feed.
std::string UsageText();

// "zorbella" and its version, ending in a line feed.
std::string VersionText();

}  // namespace tools
