// Right-aligned numbers.
#include "text/right_num.h"

namespace text {

std::string RightNum(int16_t value, int16_t width) {
  // Padding by the full width keeps the cut below in range: 12345 in width 3 gives "345".
  std::string text = std::string(width > 0 ? width : 0, ' ') + std::to_string(value);
  if (width <= 0) return "";
  return text.substr(text.size() - width);
}

}  // namespace text
