// The floor the caller benchmark measures the door against: the least a program
// on a pty can do — announce itself, then poll() standard input and echo every
// byte to standard output at once.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

int main() {
  termios raw{};
  if (tcgetattr(STDIN_FILENO, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  (void)!write(STDOUT_FILENO, "ready", 5);
  char buffer[256];
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return 0;
    (void)!write(STDOUT_FILENO, buffer, static_cast<size_t>(n));
  }
}
