// The PC service through which the door reads what a serial port's line has
// learned from its bytes (a handshake's fields, a terminal size), and tells it
// what it learned in turn (the caller's terminal speaks UTF-8).
#pragma once

#include <string>

#include "pc/line/line_shaper.h"

namespace pc {

// The facts of the line at COM1 (port 0) or COM2 (port 1); empty when the port
// has no line or the line has learned nothing.
LineFacts SerialLineFacts(int port);

// Why the port has no line (the device's or the connection's error); empty when
// it has one or was given none.
std::string SerialLineError(int port);

// True once the line of either port has had its caller and lost him (the
// carrier went down), whether or not the door has opened the port.
bool SerialLineHungUp();

// Turns a line option ("utf8") on for the rest of the call on the line of COM1
// (port 0) or COM2 (port 1), as the door learns what the caller's terminal
// speaks; false when the port has no line that takes options.
bool TurnOnLineOption(int port, const std::string& option);

}  // namespace pc
