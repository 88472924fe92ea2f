// Whole-file rewrites through a temporary file of the program's own.
#include "records/whole_file.h"

#include "pc/services/dosfile.h"
#include "pc/services/program.h"

namespace {

// Drops what a failed write left behind: the file is deleted while its handle
// still holds it, then closed. The first error is the one reported.
void DiscardTemporary(int handle, const std::string& name) {
  try {
    pc::DosDelete(name);
  } catch (const pc::RuntimeError&) {
  }
  pc::DosClose(handle);
}

// Writes text over the file at path in place: for a bulletin directory where the
// door may write the bulletins but create no file.
void RewriteFile(const std::string& path, const std::string& text) {
  int handle = pc::DosCreate(path);
  try {
    pc::DosWrite(handle, text);
  } catch (const pc::RuntimeError&) {
    pc::DosClose(handle);
    throw;
  }
  pc::DosClose(handle);
}

// Replaces the file at path with text, all or nothing: the text goes whole into a
// file of this program's own beside it, which then takes the old one's place.
void ReplaceFile(const std::string& path, const std::string& text) {
  std::string temporary;
  int handle = -1;
  try {
    handle = pc::DosCreateUnique(path, temporary);
  } catch (const pc::RuntimeError& error) {
    if (error.number != pc::kErrPermissionDenied) throw;
    RewriteFile(path, text);
    return;
  }
  try {
    pc::DosMakeReadableByAll(handle);  // a file that replaces none is for everyone
    pc::DosWrite(handle, text);
    pc::DosCommit(handle);
    pc::DosReplace(handle, path);
  } catch (const pc::RuntimeError&) {
    DiscardTemporary(handle, temporary);
    throw;
  }
  pc::DosClose(handle);
}

}  // namespace

void WriteWholeFile(const std::string& path, const std::string& text) { ReplaceFile(path, text); }
