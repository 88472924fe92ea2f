// DOS names translated to host paths.
#include "pc/dos_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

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

// The entry of the directory whose name equals name but for case; empty when none.
std::string FindIgnoringCase(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return "";
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    if (found.empty() || std::string(entry->d_name) < found) found = entry->d_name;
  }
  closedir(dir);
  return found;
}

}  // namespace

std::string HostNameFor(std::string_view dosName) {
  if (dosName.find('\0') != std::string_view::npos) return "";
  while (!dosName.empty() && dosName.back() == ' ') dosName.remove_suffix(1);
  bool hasDrive = dosName.size() >= 2 && dosName[1] == ':' &&
                  ((dosName[0] >= 'A' && dosName[0] <= 'Z') || (dosName[0] >= 'a' && dosName[0] <= 'z'));
  if (hasDrive) dosName.remove_prefix(2);
  std::string name(dosName);
  for (char& ch : name)
    if (ch == '\\') ch = '/';
  return name;
}

std::string ResolveHostPath(const std::string& hostName) {
  if (hostName.empty() || Exists(hostName)) return hostName;
  bool absolute = hostName.front() == '/';
  std::string path = absolute ? "/" : "";
  for (const std::string& part : SplitParts(hostName)) {
    std::string exact = Join(path, part);
    if (part == "." || part == ".." || Exists(exact)) {
      path = exact;
      continue;
    }
    std::string match = FindIgnoringCase(path, part);
    path = match.empty() ? exact : Join(path, match);
  }
  if (hostName.back() == '/' && !path.empty() && path.back() != '/') path += '/';
  return path;
}

bool ParentDirectoryExists(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return true;  // the current directory
  if (slash == 0) return true;                   // the root
  return IsDirectory(hostPath.substr(0, slash));
}

}  // namespace pc
