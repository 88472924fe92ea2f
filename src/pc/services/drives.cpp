// Drive letters and the host directories they stand for.
#include "pc/services/drives.h"

namespace pc {
namespace {

constexpr int kDriveC = 2;

// Whether path is directory itself or lies below it; rest receives what is below.
bool Holds(const std::string& directory, const std::string& path, std::string& rest) {
  if (directory == "/") {
    if (path.empty() || path[0] != '/') return false;
    rest = path.substr(1);
    return true;
  }
  if (path.compare(0, directory.size(), directory) != 0) return false;
  if (path.size() == directory.size()) {
    rest.clear();
    return true;
  }
  if (path[directory.size()] != '/') return false;
  rest = path.substr(directory.size() + 1);
  return true;
}

}  // namespace

int DriveIndex(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return -1;
}

bool DriveTable::Map(char letter, const std::string& directory) {
  int drive = DriveIndex(letter);
  if (drive < 0) return false;
  std::string dir = directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  directories_[drive] = dir;
  return true;
}

void DriveTable::Clear() {
  for (std::string& dir : directories_) dir.clear();
}

const std::string* DriveTable::Directory(char letter) const {
  int drive = DriveIndex(letter);
  if (drive < 0 || directories_[drive].empty()) return nullptr;
  return &directories_[drive];
}

int DriveTable::DriveHolding(const std::string& hostPath, std::string& rest) const {
  int found = -1;
  for (int drive = 0; drive < kDrives; ++drive) {
    const std::string& dir = directories_[drive];
    if (dir.empty()) continue;
    std::string below;
    if (!Holds(dir, hostPath, below)) continue;
    if (found >= 0 && dir.size() <= directories_[found].size()) continue;
    found = drive;
    rest = below;
  }
  return found;
}

int DriveTable::HostTreeDrive() const {
  for (int drive = kDriveC; drive < kDrives; ++drive)
    if (directories_[drive].empty()) return drive;
  return kDriveC;
}

}  // namespace pc
