// The PC's drives: letters that stand for host directories. A letter that is not
// mapped stands for the one host tree, whose root is the host's root.
#pragma once

#include <string>

namespace pc {

class DriveTable {
 public:
  // Maps a letter (either case) to an absolute host directory without a trailing
  // slash; false when the letter is no drive letter.
  bool Map(char letter, const std::string& directory);
  void Clear();

  // The directory a letter stands for; nullptr when it stands for the host tree.
  const std::string* Directory(char letter) const;

  // The mapped drive (0 = A) whose directory holds the host path, the deepest one
  // if several do; -1 when the path lies outside every mapped drive. rest
  // receives the path below the drive's directory, without a leading slash.
  int DriveHolding(const std::string& hostPath, std::string& rest) const;

  // The letter the host tree goes by (0 = A): the first one from C that is not
  // mapped, or C when all are.
  int HostTreeDrive() const;

 private:
  static constexpr int kDrives = 26;
  std::string directories_[kDrives];
};

// The drive (0 = A) a drive letter names, either case; -1 for any other byte.
int DriveIndex(char letter);

}  // namespace pc
