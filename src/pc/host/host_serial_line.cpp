// Serial port lines: termios and the modem control ioctls.
#include "pc/host/host_serial_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>

namespace pc {
namespace {

constexpr int kDrainAtReleaseMs = 2000;

}  // namespace

bool HasModemLines(int fd) {
  int bits = 0;
  return ioctl(fd, TIOCMGET, &bits) == 0;
}

SerialDeviceLine::SerialDeviceLine(int fd, const termios& original)
    : DescriptorLine(fd, fd, /*ownsDescriptors=*/true, /*nonBlocking=*/true), original_(original) {
  termios settings = original;
  cfmakeraw(&settings);
  settings.c_cflag |= CREAD | CRTSCTS;
  settings.c_cflag &= ~(CLOCAL | HUPCL);  // DCD is real; closing keeps DTR up
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &settings);
}

SerialDeviceLine::~SerialDeviceLine() { Release(); }

bool SerialDeviceLine::CarrierDetect() {
  if (!DescriptorLine::CarrierDetect()) return false;
  int bits = 0;
  return ModemBits(bits) && (bits & TIOCM_CAR);
}

bool SerialDeviceLine::ClearToSend() {
  int bits = 0;
  if (!ModemBits(bits) || !(bits & TIOCM_CTS)) return false;
  return DescriptorLine::ClearToSend();
}

void SerialDeviceLine::SetSpeed(int baud) {
  speed_t speed;
  if (!TerminalSpeedFor(baud, speed)) return;  // the port keeps the speed it has
  termios settings;
  if (tcgetattr(readFd_, &settings) != 0) return;
  FlushFor(-1);  // bytes sent before the change go at the old speed
  cfsetispeed(&settings, speed);
  cfsetospeed(&settings, speed);
  tcsetattr(readFd_, TCSANOW, &settings);
}

void SerialDeviceLine::SetModemControl(bool dtr, bool rts) {
  int on = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int off = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  if (on) ioctl(readFd_, TIOCMBIS, &on);
  if (off) ioctl(readFd_, TIOCMBIC, &off);
}

// Puts the port back as the BBS had it, except that hang-up on close stays off so
// that the call survives the door.
void SerialDeviceLine::RestoreSettings() {
  if (restored_) return;
  restored_ = true;
  if (!HungUp()) WaitUntilSent(kDrainAtReleaseMs);
  termios settings = original_;
  settings.c_cflag &= ~HUPCL;
  tcsetattr(readFd_, TCSANOW, &settings);
}

bool SerialDeviceLine::ModemBits(int& bits) const { return ioctl(readFd_, TIOCMGET, &bits) == 0; }

// Waits until the port has sent what the kernel holds, for at most timeoutMs (a
// modem holding CTS low must not keep the program from ending).
void SerialDeviceLine::WaitUntilSent(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    int queued = 0;
    if (ioctl(readFd_, TIOCOUTQ, &queued) != 0 || queued == 0) return;
    usleep(10000);
  }
}

}  // namespace pc
