// A door as the benchmarks run it: a process on a pty of its own, the text it
// sends waited for, and a door directory with one remote caller.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/descriptor_io.h"

// A child process on an 80x25 pty of its own, started in dir (the current one
// when dir is empty); it is killed when the object goes.
class PtyProcess {
 public:
  PtyProcess(const std::string& dir, const std::vector<std::string>& args);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  int Master() const { return master_; }
  pid_t Pid() const { return pid_; }
  void CloseMaster();

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

// A new directory under /tmp for a remote caller on COM1: ZORBELL.CFG, DOOR.SYS,
// the screens, and ZORSCORE.DAT holding scoreFile when it is not empty.
std::string PrepareDoorDirectory(const std::string& scoreFile = "");
