// Letter case of ASCII text, whatever the locale: bytes outside A-Z and a-z
// (CP437's accented letters among them) stay as they are.
#pragma once

#include <string>

namespace text {

std::string AsciiCapitals(std::string text);
std::string AsciiLowerCase(std::string text);

}  // namespace text
