// DOS drive and directory services over the host's working directory, and the
// command interpreter. The PC keeps one current directory, the host's: the
// current drive is the mapped drive it lies on, else the letter of the host tree
// (C: unless C is mapped), whose root is the host's root.
#include "pc/services/dos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <string>

#include "pc/services/dos_names.h"
#include "pc/machine/machine.h"

namespace pc {
namespace {

std::string WithBackslashes(std::string path) {
  for (char& ch : path)
    if (ch == '/') ch = '\\';
  return path;
}

}  // namespace

int DosGetCurrentDrive() {
  const DriveTable& drives = Machine::Current().drives;
  std::string rest;
  int mapped = drives.DriveHolding(HostWorkingDirectory(), rest);
  return mapped >= 0 ? mapped : drives.HostTreeDrive();
}

// A mapped drive other than the current one is at its root; the host tree's
// current directory is the working directory, wherever that lies.
bool DosGetCurrentDirectory(int drive, std::string& directory) {
  const DriveTable& drives = Machine::Current().drives;
  int index = drive == 0 ? DosGetCurrentDrive() : drive - 1;
  std::string path = HostWorkingDirectory();
  if (path.empty() || index < 0) return false;
  if (drives.Directory(static_cast<char>('A' + index))) {
    std::string rest;
    directory = drives.DriveHolding(path, rest) == index ? WithBackslashes(rest) : "";
    return true;
  }
  if (index != drives.HostTreeDrive()) return false;
  directory = WithBackslashes(path.substr(1));
  return true;
}

// The current drive follows the current directory: selecting a drive alone
// changes nothing, changing to a directory on it does.
void DosSelectDisk(int /*drive*/) {}

bool DosChangeDirectory(std::string_view path) {
  std::string name = HostNameFor(path);
  if (name.empty()) return false;
  return chdir(ResolveHostPath(name).c_str()) == 0;
}

bool DosMakeDirectory(std::string_view path) {
  std::string name = HostNameFor(path);
  if (name.empty()) return false;
  std::string host = ResolveHostPath(name);
  if (mkdir(host.c_str(), 0777) == 0) return true;
  struct stat st {};
  return errno == EEXIST && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void DosRunShell() {
  Machine& m = Machine::Current();
  m.Enter(false);
  m.SendHeldBytes();  // the caller has every byte sent before the shell
  m.host.RunShell(m);
  m.NoteActivity();
}

}  // namespace pc
