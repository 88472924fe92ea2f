// The PC service through which the program hands a serial port the comm or
// socket handle it was given by whoever started it, as door kits hand a handle
// to their comm layer. A port wired to the endpoint the program names for that
// (its handed endpoint) has no line until then.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Whoever opens lines on handles (the host's ports; a test's stand-in).
class LineHandleReceiver {
 public:
  virtual ~LineHandleReceiver() = default;
  virtual bool AwaitsHandle(int port) const = 0;
  virtual bool TakeHandle(int port, int32_t handle, std::string& error) = 0;
};

// Installs the receiver (nullptr: none, so no port awaits a handle).
void InstallLineHandleReceiver(LineHandleReceiver* receiver);

// Whether COM1 (port 0) or COM2 (port 1) waits for a handle from the door.
bool SerialLineAwaitsHandle(int port);

// Opens the waiting port's line on the handle; false with the reason (the
// handle is no open descriptor) in error.
bool HandSerialLineHandle(int port, int32_t handle, std::string& error);

}  // namespace pc
