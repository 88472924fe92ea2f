#include "support/temp_directory.h"

#include <stdlib.h>

#include <filesystem>

TempDirectory::TempDirectory() {
  char name[] = "/tmp/zorbella-door-XXXXXX";
  path_ = mkdtemp(name);
}

TempDirectory::~TempDirectory() { std::filesystem::remove_all(path_); }
