// Stacking the line layers the options ask for.
#include "pc/line_options.h"

#include "pc/rlogin_shaper.h"
#include "pc/shaper_layer.h"
#include "pc/telnet_line.h"
#include "pc/utf8_line.h"

namespace pc {

// Door -> UTF-8 -> telnet -> rlogin -> host, and back the other way: rlogin's
// handshake comes first on the connection, telnet must see the bytes as they
// travel on it, UTF-8 the caller's characters.
std::unique_ptr<Line> WrapLine(std::unique_ptr<Line> line, const LineOptions& options) {
  if (options.rlogin) line = std::make_unique<ShaperLayer>(std::move(line), std::make_unique<RloginShaper>());
  if (options.telnet) line = std::make_unique<TelnetLine>(std::move(line));
  if (options.utf8) line = std::make_unique<Utf8Line>(std::move(line));
  return line;
}

}  // namespace pc
