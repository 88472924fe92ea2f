// Line options: what shapes the bytes on a serial port's line beyond the host
// endpoint itself. "telnet" speaks the telnet protocol with the caller's client;
// "utf8" sends CP437 as UTF-8 and reads the caller's UTF-8 back as CP437.
#pragma once

#include <memory>

#include "pc/line.h"

namespace pc {

struct LineOptions {
  bool telnet = false;
  bool utf8 = false;
};

// Wraps a host line in the layers its options ask for: telnet next to the host
// endpoint, UTF-8 above it. With no options the line comes back as it was.
std::unique_ptr<Line> WrapLine(std::unique_ptr<Line> line, const LineOptions& options);

}  // namespace pc
