// Opening the line a serial port is wired to: a serial device, another terminal
// (a pty), standard input and output, or an inherited descriptor.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/host_descriptor_line.h"
#include "pc/host_serial_line.h"
#include "pc/line.h"

namespace pc {
namespace {

// A caller that hangs up must show as a lost carrier (EPIPE), not kill the program.
void IgnoreBrokenPipes() {
  struct sigaction current;
  if (sigaction(SIGPIPE, nullptr, &current) != 0) return;
  if (current.sa_handler != SIG_DFL) return;
  signal(SIGPIPE, SIG_IGN);
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

std::unique_ptr<Line> OpenDevice(const std::string& path, std::string& error) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError("cannot open " + path);
    return nullptr;
  }
  termios original;
  if (tcgetattr(fd, &original) != 0) {
    error = path + " is not a serial port or terminal";
    close(fd);
    return nullptr;
  }
  if (HasModemLines(fd)) return std::make_unique<SerialDeviceLine>(fd, original);
  auto line = std::make_unique<DescriptorLine>(fd, fd, /*ownsDescriptors=*/true, /*nonBlocking=*/true);
  line->UseRawMode(fd);
  return line;
}

// True when both descriptors are the same terminal, which needs switching only once.
bool SameTerminal(int a, int b) {
  struct stat sa, sb;
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return S_ISCHR(sa.st_mode) && sa.st_rdev == sb.st_rdev;
}

std::unique_ptr<Line> OpenStdio() {
  auto line = std::make_unique<DescriptorLine>(STDIN_FILENO, STDOUT_FILENO, false, false);
  line->UseRawMode(STDIN_FILENO);
  if (!SameTerminal(STDIN_FILENO, STDOUT_FILENO)) line->UseRawMode(STDOUT_FILENO);
  return line;
}

// "fd:N" with N a descriptor number made of digits only.
bool ParseDescriptor(const std::string& text, int& fd) {
  if (text.empty() || text.size() > 9) return false;
  fd = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    fd = fd * 10 + (c - '0');
  }
  return true;
}

std::unique_ptr<Line> OpenDescriptor(const std::string& wiring, std::string& error) {
  int fd;
  if (!ParseDescriptor(wiring.substr(3), fd)) {
    error = "bad line \"" + wiring + "\": fd: takes a descriptor number";
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0) {
    error = SystemError(wiring + " is not an open descriptor");
    return nullptr;
  }
  fcntl(fd, F_SETFD, flags | FD_CLOEXEC);  // a shell started from the door must not hold the call
  auto line = std::make_unique<DescriptorLine>(fd, fd, /*ownsDescriptors=*/false, /*nonBlocking=*/false);
  line->UseRawMode(fd);
  return line;
}

}  // namespace

std::unique_ptr<Line> OpenHostLine(const std::string& wiring, std::string& error) {
  IgnoreBrokenPipes();
  if (wiring == "stdio") return OpenStdio();
  if (wiring.rfind("fd:", 0) == 0) return OpenDescriptor(wiring, error);
  if (wiring.find('/') != std::string::npos) return OpenDevice(wiring, error);
  error = "unknown line \"" + wiring + "\": expected a device path, stdio or fd:N";
  return nullptr;
}

}  // namespace pc
