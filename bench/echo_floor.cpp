// The floor the caller benchmark measures the door against: the least a program
// on a pty can do — announce itself, then poll() standard input and echo every
// byte to standard output at once.
//
// Given a file of replies (each one's length in four bytes, then its bytes), it
// moves a recorded game's bytes instead: the first reply at once, then the next
// one for each read of the caller's input, and ends after the last.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void WriteAll(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, count);
    if (n <= 0) return;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

std::vector<std::string> ReadReplies(const char* path) {
  std::vector<std::string> replies;
  int fd = open(path, O_RDONLY);
  if (fd < 0) return replies;
  std::string all;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(n));
  close(fd);
  for (size_t at = 0; at + 4 <= all.size();) {
    uint32_t length = 0;
    std::memcpy(&length, all.data() + at, 4);
    replies.push_back(all.substr(at + 4, length));
    at += 4 + length;
  }
  return replies;
}

}  // namespace

int main(int argc, char** argv) {
  termios raw{};
  if (tcgetattr(STDIN_FILENO, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  std::vector<std::string> replies;
  if (argc > 1) {
    replies = ReadReplies(argv[1]);
    if (replies.empty()) return 1;
    WriteAll(replies[0].data(), replies[0].size());
  } else {
    (void)!write(STDOUT_FILENO, "ready", 5);
  }
  size_t next = 1;
  char buffer[256];
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return 0;
    if (replies.empty()) {
      WriteAll(buffer, static_cast<size_t>(n));
      continue;
    }
    WriteAll(replies[next].data(), replies[next].size());
    if (++next == replies.size()) return 0;
  }
}
