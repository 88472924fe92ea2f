// DOS drive and directory services over the host's working directory, and the
// command interpreter. The PC has one drive, C:, whose root is the host's root.
#include "pc/dos.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "pc/dos_names.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr int kDriveC = 2;

std::string WorkingDirectory() {
  std::string path(PATH_MAX, '\0');
  while (!getcwd(path.data(), path.size())) {
    if (errno != ERANGE) return "";
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

}  // namespace

int DosGetCurrentDrive() { return kDriveC; }

bool DosGetCurrentDirectory(int drive, std::string& directory) {
  if (drive != 0 && drive != kDriveC + 1) return false;
  std::string path = WorkingDirectory();
  if (path.empty()) return false;
  directory = path.substr(1);
  for (char& ch : directory)
    if (ch == '/') ch = '\\';
  return true;
}

// Only drive C exists; selecting another drive leaves C current, as DOS does
// with a drive that is not there.
void DosSelectDisk(int /*drive*/) {}

bool DosChangeDirectory(std::string_view path) {
  std::string name = HostNameFor(path);
  if (name.empty()) return false;
  return chdir(ResolveHostPath(name).c_str()) == 0;
}

void DosRunShell() {
  Machine& m = Machine::Current();
  m.Enter(false);
  m.host.RunShell(m);
  m.NoteActivity();
}

}  // namespace pc
