#include "support/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

bool ReadSome(int fd, std::string& into, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return true;
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  into.append(buffer, static_cast<size_t>(n));
  return true;
}

void Drain(int fd, std::string& into) {
  for (;;) {
    size_t before = into.size();
    if (!ReadSome(fd, into, 50) || into.size() == before) return;
  }
}

void Send(int fd, const std::string& bytes) { (void)!write(fd, bytes.data(), bytes.size()); }

bool WaitForText(const std::function<bool(std::string&, int)>& read, std::string& seen, const std::string& text,
                 size_t from, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (seen.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline || !read(seen, 50)) return false;
  }
  return true;
}

bool WaitForText(int fd, std::string& seen, const std::string& text, size_t from, std::chrono::milliseconds limit) {
  return WaitForText([fd](std::string& into, int timeoutMs) { return ReadSome(fd, into, timeoutMs); }, seen, text,
                     from, limit);
}
