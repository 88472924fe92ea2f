// Another process's fcntl lock on a whole file, for tests of a door that must
// wait for (or give up on) a lock some other program holds.
//
// Example:
//   FileLockedElsewhere other(dir + "/ZORSCORE.DAT");
//   ASSERT_TRUE(other.Locked());
#pragma once

#include <sys/types.h>

#include <string>

// Forks a process that opens path (creating it when missing), takes a write lock
// on all of it and holds it until the object goes, when the process is killed.
class FileLockedElsewhere {
 public:
  explicit FileLockedElsewhere(const std::string& path);
  ~FileLockedElsewhere();
  FileLockedElsewhere(const FileLockedElsewhere&) = delete;
  FileLockedElsewhere& operator=(const FileLockedElsewhere&) = delete;

  // True once the other process holds the lock.
  bool Locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};
