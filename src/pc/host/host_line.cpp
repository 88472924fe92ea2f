// Opening the line a serial port is wired to: a serial device, another terminal
// (a pty), standard input and output, or an inherited descriptor.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "pc/host/host_descriptor_line.h"
#include "pc/host/host_serial_line.h"
#include "pc/line/line.h"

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
  return OpenDescriptorLine(fd, wiring, error);
}

constexpr int kConnectTimeoutMs = 5000;

// "HOST:PORT" or "[IPv6]:PORT"; false when either part is missing.
bool SplitAddress(const std::string& address, std::string& host, std::string& port) {
  size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) return false;
  host = address.substr(0, colon);
  port = address.substr(colon + 1);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  }
  return true;
}

// Waits up to timeoutMs for a non-blocking connect; 0 or the error it ended in.
int FinishConnect(int fd, int timeoutMs) {
  pollfd p{fd, POLLOUT, 0};
  int r;
  do {
    r = poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);  // the timeout restarts: a signal is rare here
  if (r == 0) return ETIMEDOUT;
  if (r < 0) return errno;
  int failure = 0;
  socklen_t length = sizeof failure;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) return errno;
  return failure;
}

// Connects to one resolved address; the descriptor, or -1 with the error number.
int ConnectTo(const addrinfo& address, int timeoutMs, int& failure) {
  int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
  if (fd < 0) {
    failure = errno;
    return -1;
  }
  failure = connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
  if (failure == EINPROGRESS) failure = FinishConnect(fd, timeoutMs);
  if (failure == 0) return fd;
  close(fd);
  return -1;
}

// The connect-back line of a BBS that listens for its socket doors: every
// address the name resolves to is tried within the one time limit.
std::unique_ptr<Line> OpenTcp(const std::string& wiring, std::string& error) {
  std::string address = wiring.substr(4);
  std::string host, port;
  if (!SplitAddress(address, host, port)) {
    error = "bad line \"" + wiring + "\": tcp: takes HOST:PORT";
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int resolved = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (resolved != 0) {
    error = "cannot connect to " + address + ": " + gai_strerror(resolved);
    return nullptr;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
  int fd = -1, failure = ETIMEDOUT;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    fd = ConnectTo(*a, static_cast<int>(left.count()), failure);
  }
  freeaddrinfo(found);
  if (fd < 0) {
    error = "cannot connect to " + address + ": " + std::strerror(failure);
    return nullptr;
  }
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // each echo goes at once
  return std::make_unique<DescriptorLine>(fd, fd, /*ownsDescriptors=*/true, /*nonBlocking=*/true);
}

}  // namespace

std::unique_ptr<Line> OpenDescriptorLine(int fd, const std::string& name, std::string& error) {
  int flags = fcntl(fd, F_GETFD);
  if (fd < 0 || flags < 0) {
    errno = fd < 0 ? EBADF : errno;
    error = SystemError(name + " is not an open descriptor");
    return nullptr;
  }
  fcntl(fd, F_SETFD, flags | FD_CLOEXEC);  // a shell started from the door must not hold the call
  auto line = std::make_unique<DescriptorLine>(fd, fd, /*ownsDescriptors=*/false, /*nonBlocking=*/false);
  line->UseRawMode(fd);
  return line;
}

std::unique_ptr<Line> OpenHostLine(const std::string& wiring, std::string& error) {
  IgnoreBrokenPipes();
  if (wiring == "stdio") return OpenStdio();
  if (wiring.rfind("fd:", 0) == 0) return OpenDescriptor(wiring, error);
  if (wiring.rfind("tcp:", 0) == 0) return OpenTcp(wiring, error);
  if (wiring.find('/') != std::string::npos) return OpenDevice(wiring, error);
  error = "unknown line \"" + wiring + "\": expected a device path, stdio or fd:N";
  return nullptr;
}

}  // namespace pc
