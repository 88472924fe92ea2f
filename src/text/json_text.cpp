// JSON strings.
#include "text/json_text.h"

namespace text {

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    // The backslash goes in ahead of the character it escapes: a"b gives a\"b.
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

}  // namespace text
