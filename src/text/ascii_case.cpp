// ASCII letter case.
#include "text/ascii_case.h"

namespace text {

std::string AsciiCapitals(std::string text) {
  // The range test leaves the other bytes alone; 'q' (113) becomes 113 - 97 + 65 = 81, 'Q'.
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

std::string AsciiLowerCase(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

}  // namespace text
