// Line options: what shapes the bytes on a serial port's line beyond the host
// endpoint itself. "telnet" speaks the telnet protocol with the caller's client;
// "utf8" sends CP437 as UTF-8 and reads the caller's UTF-8 back as CP437;
// "rlogin" takes the rlogin client's handshake off the line for the door to read.
#pragma once

#include <memory>

#include "pc/line.h"

namespace pc {

struct LineOptions {
  bool telnet = false;
  bool utf8 = false;
  bool rlogin = false;
};

// Wraps a host line in the layers its options ask for: rlogin next to the host
// endpoint, telnet above it, UTF-8 above that. With no options the line comes back as it was.
std::unique_ptr<Line> WrapLine(std::unique_ptr<Line> line, const LineOptions& options);

}  // namespace pc
