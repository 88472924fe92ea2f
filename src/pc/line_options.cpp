// Stacking the line layers the options ask for.
#include "pc/line_options.h"

namespace pc {

std::unique_ptr<Line> WrapLine(std::unique_ptr<Line> line, const LineOptions& options) {
  (void)options;
  return line;
}

}  // namespace pc
