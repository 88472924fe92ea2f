// DOS names translated to host paths.
#include "pc/services/dos_names.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "pc/services/service_machine.h"
#include "pc/services/host_directory.h"

namespace pc {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> SplitParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char ch : path) {
    if (ch == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// The entry of the directory whose name equals name but for case; empty when none
// (a directory that cannot be read is noted for the sysop).
std::string FindIgnoringCase(const std::string& directory, const std::string& name) {
  std::string found;
  for (const std::string& entry : RecentDirectoryNamesNotingFailure(directory)) {
    if (strcasecmp(entry.c_str(), name.c_str()) != 0) continue;
    if (found.empty() || entry < found) found = entry;
  }
  return found;
}

// The mapped drive the working directory lies on; -1 when it lies on the host tree.
int CurrentMappedDrive(const DriveTable& drives) {
  std::string rest;
  return drives.DriveHolding(HostWorkingDirectory(), rest);
}

// The host name of a name with its drive prefix taken off (drive -1: none given).
// On the host tree the name stays as it is; on a mapped drive a name from the
// root lies in the drive's directory, and any other name in the drive's current
// directory: the working directory when it lies on that drive, else its root.
std::string OnDrive(int drive, const std::string& name) {
  const DriveTable& drives = ServiceMachine::Current().drives;
  bool fromRoot = !name.empty() && name[0] == '/';
  if (drive < 0 && fromRoot) drive = CurrentMappedDrive(drives);
  const std::string* root = drive >= 0 ? drives.Directory(static_cast<char>('A' + drive)) : nullptr;
  if (!root) return name;
  if (fromRoot) return Join(*root, name.substr(1));
  if (CurrentMappedDrive(drives) == drive) return name.empty() ? "." : name;
  return name.empty() ? *root : Join(*root, name);
}

}  // namespace

std::string HostNameFor(std::string_view dosName) {
  if (dosName.find('\0') != std::string_view::npos) return "";
  while (!dosName.empty() && dosName.back() == ' ') dosName.remove_suffix(1);
  int drive = dosName.size() >= 2 && dosName[1] == ':' ? DriveIndex(dosName[0]) : -1;
  if (drive >= 0) dosName.remove_prefix(2);
  bool linuxAbsolute = drive < 0 && !dosName.empty() && dosName[0] == '/';
  std::string name(dosName);
  for (char& ch : name)
    if (ch == '\\') ch = '/';
  // A name the sysop wrote as a Linux path ("/srv/bbs/z.txt") is that file
  // whatever the drives: only a DOS name from the root ("\X") lies on the
  // current drive.
  if (linuxAbsolute) return name;
  return OnDrive(drive, name);
}

std::string DosNameForHostPath(const std::string& hostPath) {
  if (hostPath.empty() || hostPath.find_first_of(std::string("\\\0", 2)) != std::string::npos) return "";
  if (hostPath.back() == ' ') return "";
  const DriveTable& drives = ServiceMachine::Current().drives;
  int drive = drives.HostTreeDrive();
  if (drives.Directory(static_cast<char>('A' + drive))) return "";
  std::string absolute = hostPath[0] == '/' ? hostPath : Join(HostWorkingDirectory(), hostPath);
  std::string name = std::string(1, static_cast<char>('A' + drive)) + ":" + absolute;
  for (char& ch : name)
    if (ch == '/') ch = '\\';
  return name;
}

std::string HostWorkingDirectory() {
  std::string path(PATH_MAX, '\0');
  while (!getcwd(path.data(), path.size())) {
    if (errno != ERANGE) return "";
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

std::string ResolveHostPath(const std::string& hostName) {
  HostPathLook look;
  return ResolveHostPath(hostName, look);
}

// The whole name is looked at first; while every part before the last is taken
// as given, the last one's look is that one.
std::string ResolveHostPath(const std::string& hostName, HostPathLook& look) {
  look = HostPathLook{};
  if (hostName.empty()) return hostName;
  look.looked = true;
  if (lstat(hostName.c_str(), &look.status) == 0) return hostName;
  look.error = errno;
  bool absolute = hostName.front() == '/';
  bool trailingSlash = hostName.back() == '/';
  std::string path = absolute ? "/" : "";
  std::vector<std::string> parts = SplitParts(hostName);
  bool asGiven = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string exact = Join(path, part);
    bool lookedAt = asGiven && !trailingSlash && i + 1 == parts.size();
    if (part == "." || part == ".." || (!lookedAt && Exists(exact))) {
      path = exact;
      continue;
    }
    std::string match = FindIgnoringCase(path, part);
    if (!match.empty()) asGiven = false;
    path = match.empty() ? exact : Join(path, match);
  }
  if (trailingSlash && !path.empty() && path.back() != '/') path += '/';
  if (!asGiven) look = HostPathLook{};
  return path;
}

bool ParentDirectoryExists(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return true;  // the current directory
  if (slash == 0) return true;                   // the root
  return IsDirectory(hostPath.substr(0, slash));
}

}  // namespace pc
