// A directory of its own for one test, under /tmp, removed with everything in it
// when the test ends.
//
// Example:
//   TempDirectory dir;
//   WriteText(dir.Path() + "/ZORBELL.CFG", "...");
#pragma once

#include <string>

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
