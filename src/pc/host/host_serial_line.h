// A line on a real serial port (/dev/ttyS0, /dev/ttyUSB0): carrier and CTS come
// from the modem lines, the divisor sets the port's speed, DTR and RTS follow the
// modem control register. Closing the port never drops DTR.
#pragma once

#include "pc/host/host_descriptor_line.h"

namespace pc {

class SerialDeviceLine : public DescriptorLine {
 public:
  // Takes over an open serial device descriptor and puts the port in raw mode
  // with hardware flow control, carrier detection on and hang-up on close off.
  SerialDeviceLine(int fd, const termios& original);
  ~SerialDeviceLine() override;

  bool CarrierDetect() override;
  // The carrier is the modem's DCD, which a wait on the port need not see drop.
  bool HangUpEndsWait() const override { return false; }
  bool ClearToSend() override;
  void SetSpeed(int baud) override;
  void SetModemControl(bool dtr, bool rts) override;

 protected:
  void RestoreSettings() override;

 private:
  bool ModemBits(int& bits) const;
  void WaitUntilSent(int timeoutMs);

  termios original_;
  bool restored_ = false;
};

// True when fd is a terminal with modem lines (TIOCMGET works), as a serial port
// is and a pty is not.
bool HasModemLines(int fd);

}  // namespace pc
