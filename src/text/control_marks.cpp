// Control characters as "?".
#include "text/control_marks.h"

namespace text {

bool IsControlByte(char ch) {
  // Where char is signed, bytes from 128 up would be negative without the cast and pass for codes
  // below 32.
  auto code = static_cast<unsigned char>(ch);
  return code < 32 || code == 127;
}

bool HasControlCharacters(std::string_view text) {
  for (char ch : text)
    if (IsControlByte(ch)) return true;
  return false;
}

std::string ControlsAsQuestionMarks(std::string_view text) {
  std::string shown(text);
  for (char& ch : shown)
    if (IsControlByte(ch)) ch = '?';
  return shown;
}

}  // namespace text
