#include "pc/services/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/services/sysop_notes.h"

namespace pc {
namespace {

std::string Failure(const std::string& directory, int error) {
  return "cannot read the directory " + directory + ": " + std::strerror(error);
}

// Keeps the note unless the same one is kept already.
void NoteOnce(const std::string& line) {
  const std::vector<std::string>& kept = SysopNotesWritten();
  if (std::find(kept.begin(), kept.end(), line) == kept.end()) NoteForSysop(line);
}

}  // namespace

namespace {

// The names of an open directory stream, which is closed; false with errno set
// when a read of it fails.
bool ReadNames(DIR* dir, std::vector<std::string>& names) {
  int error = 0;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(dir);
    if (!entry) {
      error = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  errno = error;
  return error == 0;
}

}  // namespace

bool ReadDirectoryNames(const std::string& directory, std::vector<std::string>& names, std::string& reason) {
  names.clear();
  const std::string shown = directory.empty() ? "." : directory;
  DIR* dir = opendir(shown.c_str());
  if (!dir) {
    reason = Failure(shown, errno);
    return false;
  }
  if (ReadNames(dir, names)) return true;
  int error = errno;
  reason = Failure(shown, error);
  errno = error;
  return false;
}

std::vector<std::string> DirectoryNamesNotingFailure(int directory, const std::string& path) {
  const std::string shown = path.empty() ? "." : path;
  std::vector<std::string> names;
  int fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (!dir) {
    if (fd >= 0) close(fd);
    NoteOnce(Failure(shown, errno));
    return names;
  }
  if (!ReadNames(dir, names)) NoteOnce(Failure(shown, errno));
  return names;
}

std::vector<std::string> DirectoryNamesNotingFailure(const std::string& directory) {
  std::vector<std::string> names;
  std::string reason;
  if (ReadDirectoryNames(directory, names, reason)) return names;
  if (errno != ENOENT && errno != ENOTDIR) NoteOnce(reason);
  return names;
}

}  // namespace pc
