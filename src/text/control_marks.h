// Control characters made visible: a name or a field from a file or a caller
// never carries one to the terminal, the log line or the list that shows it.
#pragma once

#include <string>
#include <string_view>

namespace text {

// True for a control character: codes 0 to 31, and 127. Every other byte (code
// page 437's graphics and UTF-8's bytes among them) is none.
bool IsControlByte(char ch);

// True when the text holds a control character.
bool HasControlCharacters(std::string_view text);

// The text with every control character as "?", every other byte as it is.
std::string ControlsAsQuestionMarks(std::string_view text);

}  // namespace text
