// Names shown with their control characters made visible as "?".
#include "door/shown_name.h"

namespace {

bool IsControl(char ch) {
  auto code = static_cast<unsigned char>(ch);
  return code < 32 || code == 127;
}

}  // namespace

std::string ShownName(std::string_view name) {
  std::string shown(name);
  for (char& ch : shown)
    if (IsControl(ch)) ch = '?';
  return shown;
}
