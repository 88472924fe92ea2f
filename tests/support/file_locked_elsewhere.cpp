#include "support/file_locked_elsewhere.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the child: locks the whole file, says so on ready and waits to be killed.
[[noreturn]] void HoldLock(const std::string& path, int ready) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
  (void)!write(ready, "x", 1);
  for (;;) pause();
}

}  // namespace

FileLockedElsewhere::FileLockedElsewhere(const std::string& path) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) HoldLock(path, ready[1]);
  close(ready[1]);
  char byte;
  locked_ = pid_ > 0 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
}

FileLockedElsewhere::~FileLockedElsewhere() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}
