// A copy of the door's program that any user can run, wherever the build sits:
// a test whose child switches to another user cannot run the build's own binary
// when the clone lies under a directory only its owner may enter (/root).
#pragma once

#include <string>

#include "support/temp_directory.h"

class BinaryForAnyone {
 public:
  // Copies the program into a temporary directory open to everyone.
  BinaryForAnyone();

  // The copy's path; empty when it could not be made.
  const std::string& Path() const { return path_; }

 private:
  TempDirectory dir_;
  std::string path_;
};
