// Raw mode and speeds of host terminals.
#include "pc/host/host_tty.h"

#include <unistd.h>

namespace pc {

bool MakeTerminalRaw(int fd, SavedTerminal& saved) {
  termios settings;
  if (tcgetattr(fd, &settings) != 0) return false;
  saved.fd = fd;
  saved.original = settings;
  cfmakeraw(&settings);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &settings);
  return true;
}

void RestoreTerminal(const SavedTerminal& saved) {
  if (saved.fd < 0) return;
  tcsetattr(saved.fd, TCSANOW, &saved.original);
}

bool TerminalSpeedFor(int baud, speed_t& speed) {
  struct Entry {
    int baud;
    speed_t speed;
  };
  static constexpr Entry kSpeeds[] = {
      {50, B50},       {75, B75},       {110, B110},     {134, B134},       {150, B150},
      {200, B200},     {300, B300},     {600, B600},     {1200, B1200},     {1800, B1800},
      {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200},   {38400, B38400},
      {57600, B57600}, {115200, B115200},
  };
  for (const Entry& entry : kSpeeds) {
    if (entry.baud == baud) {
      speed = entry.speed;
      return true;
    }
  }
  return false;
}

}  // namespace pc
