// DRIVE: the current drive and directory, saved before the DOS shell and put back
// after it.
#include "door/current_drive.h"

#include "pc/services/dos.h"

std::string GetCurrentDrive() {
  return std::string(1, static_cast<char>(pc::DosGetCurrentDrive() + 65)) + ":";
}

// Drive letter, colon, backslash and path; empty when DOS reports an error.
std::string GetCurrentDir() {
  std::string drive = GetCurrentDrive();
  std::string directory;
  if (!pc::DosGetCurrentDirectory(drive[0] - 64, directory)) return "";
  size_t zero = directory.find('\0');
  if (zero != std::string::npos) directory.erase(zero);
  return drive + "\\" + directory;
}

void SetCurrentDir(std::string_view path) {
  if (path.empty()) return;
  char letter = path[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  pc::DosSelectDisk(letter - 65);
  pc::DosChangeDirectory(path);
}
