// Starting the sysop's shell.
#include "pc/host/host_shell.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace pc {
namespace {

const char* ShellPath() {
  const char* shell = std::getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

}  // namespace

void ExecShell() {
  const int signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP};
  for (int s : signals) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const char* shell = ShellPath();
  execl(shell, shell, static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace pc
