// The sysop's login shell as the PC's command interpreter.
#pragma once

namespace pc {

// In a forked child: gives the signals their usual meaning back and becomes the
// sysop's shell ($SHELL, else /bin/sh), interactive with no command.
[[noreturn]] void ExecShell();

}  // namespace pc
