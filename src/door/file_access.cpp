// ACCESS: asks DOS to open the file for reading, denying nothing to others, and
// closes it again at once.
#include "door/file_access.h"

#include "pc/services/dosfile.h"
#include "pc/services/program.h"

int OpenIfPresent(std::string_view fileName, pc::DosShare share) {
  if (fileName.empty()) return -1;
  try {
    return pc::DosOpenIfPresent(fileName, share);
  } catch (const pc::RuntimeError&) {
    return -1;
  }
}

int16_t FileMissing(std::string_view fileName) {
  int handle = OpenIfPresent(fileName, pc::DosShare::DenyNone);
  if (handle < 0) return 1;
  pc::DosClose(handle);
  return 0;
}
