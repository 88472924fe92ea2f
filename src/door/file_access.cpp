// ACCESS: asks DOS to open the file for reading, denying nothing to others, and
// closes it again at once.
#include "door/file_access.h"

#include "pc/services/dosfile.h"
#include "pc/services/program.h"

int16_t FileMissing(std::string_view fileName) {
  if (fileName.empty()) return 1;
  try {
    if (!pc::DosFileMayExist(fileName)) return 1;
    int handle = pc::DosOpen(fileName, pc::DosAccess::Read, pc::DosShare::DenyNone);
    pc::DosClose(handle);
    return 0;
  } catch (const pc::RuntimeError&) {
    return 1;
  }
}
