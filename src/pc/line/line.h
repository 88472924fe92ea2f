// The far side of a serial port: the line to the caller's modem or terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/line/line_shaper.h"

namespace pc {

class Line {
 public:
  virtual ~Line() = default;

  // Takes up to max bytes that have arrived from the caller; never waits.
  virtual int ReadAvailable(uint8_t* buffer, int max) = 0;

  // Sends one byte towards the caller.
  virtual void Write(uint8_t byte) = 0;

  // Sends a run of bytes towards the caller, in order, as Write would one by one.
  virtual void WriteRun(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) Write(bytes[i]);
  }

  // Pushes out bytes written so far.
  virtual void Flush() {}

  // Hands on what the far side takes now, without waiting for room.
  virtual void PushOut() {}

  // Whether sent bytes are still held back (the far side took no more yet).
  virtual bool HoldsOutput() const { return false; }

  // A descriptor that becomes writable when held bytes can go on; -1 when none.
  virtual int OutputDescriptor() const { return -1; }

  // Whether the line is the controlling terminal of this process, so that the
  // terminal's hang-up signal is this line's hang-up.
  virtual bool IsControllingTerminal() const { return false; }

  // Data carrier detect: false once the far side has hung up.
  virtual bool CarrierDetect() = 0;
  // The carrier as the look of a read just made found it, for the question
  // that comes straight after that read; a line that keeps no such answer
  // looks again.
  virtual bool CarrierAsJustSeen() { return CarrierDetect(); }

  // Clear to send: the far side can take another byte.
  virtual bool ClearToSend() = 0;

  // The line speed programmed through the divisor (0 = not set).
  virtual void SetSpeed(int /*baud*/) {}

  // DTR and RTS as the modem control register drives them.
  virtual void SetModemControl(bool /*dtr*/, bool /*rts*/) {}

  // A descriptor to wait on for incoming bytes or a hang-up; -1 when there is none.
  virtual int WaitDescriptor() const { return -1; }

  // Whether a hang-up the line has not seen yet would end a wait on
  // WaitDescriptor() (end of file, POLLHUP), so that the host need not look at
  // the carrier before it waits.
  virtual bool HangUpEndsWait() const { return false; }

  // What the host's wait on WaitDescriptor() found as it ended (poll's revents
  // for POLLIN | POLLRDHUP), for the read that comes straight after it.
  virtual void TakeWaitEvents(short /*revents*/) {}

  // Restores the line's settings at program end, leaving the call up.
  virtual void Release() {}

  // Whether bytes from the caller are waiting in the line for the UART to take.
  virtual bool HoldsInput() const { return false; }

  // What the line's shapers have learned from the bytes so far.
  virtual LineFacts Facts() const { return {}; }

  // Turns a line option on for the rest of the call (the door has learned the
  // caller's character set only from the handshake); true when the line has it
  // on now, false when this line takes no options.
  virtual bool TakeLineOption(const std::string& /*name*/) { return false; }
};

// Opens a host endpoint: a device path (/dev/ttyS0, a pty), "stdio", "fd:N" or
// "tcp:HOST:PORT" (connected here, within a few seconds).
// Returns nullptr when it cannot be opened; error receives the reason.
std::unique_ptr<Line> OpenHostLine(const std::string& wiring, std::string& error);

// Opens the line on an inherited descriptor as "fd:N" does; name is what the
// error calls it.
std::unique_ptr<Line> OpenDescriptorLine(int fd, const std::string& name, std::string& error);

}  // namespace pc
