#include "support/binary_for_anyone.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

BinaryForAnyone::BinaryForAnyone() {
  std::string copy = dir_.Path() + "/zorbella";
  std::error_code error;
  std::filesystem::copy_file(ZORBELLA_BINARY, copy, error);
  if (error) return;
  if (chmod(dir_.Path().c_str(), 0755) != 0 || chmod(copy.c_str(), 0755) != 0) return;
  path_ = copy;
}
