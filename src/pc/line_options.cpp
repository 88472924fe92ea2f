// Stacking the line layers the options ask for.
#include "pc/line_options.h"

#include "pc/telnet_line.h"
#include "pc/utf8_line.h"

namespace pc {

// Door -> UTF-8 -> telnet -> host, and back the other way: telnet must see the
// bytes as they travel on the connection, UTF-8 the caller's characters.
std::unique_ptr<Line> WrapLine(std::unique_ptr<Line> line, const LineOptions& options) {
  if (options.telnet) line = std::make_unique<TelnetLine>(std::move(line));
  if (options.utf8) line = std::make_unique<Utf8Line>(std::move(line));
  return line;
}

}  // namespace pc
