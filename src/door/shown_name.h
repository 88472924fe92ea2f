// How a name from a drop file or the score file is shown: on either screen or in
// a bulletin, a name never carries a control character to the terminal that
// shows it.
#pragma once

#include <string>
#include <string_view>

// The name with every control character (codes 0 to 31, and 127) shown as "?";
// every other byte, CP437 graphics included, stays as it is.
std::string ShownName(std::string_view name);
