// Unique files beside another file, and the clean-up of stale ones.
//
// A unique file is named "~<pid>-<n>.TMP": the process id keeps two live
// programs apart, the count the files of one program, and an exclusive creation
// settles any clash with an older file of the same name. Its writer takes an
// fcntl write lock right after creating it and keeps the descriptor open until
// the file is renamed away or deleted, so a file of this kind whose lock anyone
// can take has lost its writer. The clean-up holds that lock itself while it
// deletes, and a writer checks, once it holds its lock, that the name is still
// its own file; so a live file is never deleted under its writer, and a writer
// whose new file was deleted in the instant before it took its lock simply
// takes another name.
#include "pc/services/host_unique_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <string_view>
#include <vector>

#include "pc/services/host_directory.h"

namespace pc {
namespace {

constexpr int kMostLinks = 40;         // as the kernel follows at most
constexpr time_t kStaleSeconds = 60;   // a bulletin is written in milliseconds
constexpr char kPrefix = '~';
constexpr std::string_view kSuffix = ".TMP";
constexpr int kMostTries = 1000;      // names taken before giving up

std::string DirectoryPart(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// "~<digits>-<digits>.TMP"; pid receives the first number's text.
bool IsUniqueName(std::string_view name, std::string& pid) {
  if (name.size() <= 1 + kSuffix.size() || name.front() != kPrefix) return false;
  if (name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  std::string_view middle = name.substr(1, name.size() - 1 - kSuffix.size());
  size_t dash = middle.find('-');
  if (dash == std::string_view::npos) return false;
  pid = std::string(middle.substr(0, dash));
  return AllDigits(middle.substr(0, dash)) && AllDigits(middle.substr(dash + 1));
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Lock(int fd, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  int command = wait ? F_SETLKW : F_SETLK;
  int result;
  do {
    result = fcntl(fd, command, &lock);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Removes the file name in the directory when it is stale. Its lock is held
// while deciding and deleting, and dropped by the close.
void RemoveIfStale(int directory, const char* name) {
  int fd = openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  struct stat named {};
  bool stale = Lock(fd, F_RDLCK, false) && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
               fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named) &&
               time(nullptr) - opened.st_mtime > kStaleSeconds;
  if (stale) unlinkat(directory, name, 0);
  close(fd);
}

// The program's own files are skipped: closing a descriptor of one of them here
// would drop the lock it holds on it.
void RemoveStaleUniqueFiles(int directory, const std::string& shown) {
  std::string own = std::to_string(getpid());
  for (const std::string& entry : DirectoryNamesNotingFailure(directory, shown)) {
    std::string pid;
    if (!IsUniqueName(entry, pid) || pid == own) continue;
    RemoveIfStale(directory, entry.c_str());
  }
}

// Creates and locks the file name in the directory; -1 with errno set when it
// cannot be created, and -1 with errno EEXIST when the name turned out not to
// be free.
int CreateLocked(int directory, const std::string& name) {
  int fd;
  do {
    fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat opened {};
  struct stat named {};
  if (Lock(fd, F_WRLCK, true) && fstat(fd, &opened) == 0 &&
      fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named)) {
    return fd;
  }
  close(fd);
  errno = EEXIST;
  return -1;
}

std::string FinalPart(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The link may be followed: it belongs to this program's user or to the owner of
// its directory (who could have replaced the file itself anyway).
bool MayFollow(const struct stat& link, const struct stat& directory) {
  return link.st_uid == geteuid() || link.st_uid == directory.st_uid;
}

std::string LinkTarget(int directory, const std::string& name, size_t size) {
  std::string target(size + 1, '\0');
  ssize_t length = readlinkat(directory, name.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<size_t>(length) >= target.size()) return "";
  target.resize(static_cast<size_t>(length));
  return target;
}

}  // namespace

SafePlace::~SafePlace() {
  if (directory_ >= 0) close(directory_);
}

namespace {

// The parts of a path between its slashes, "." and empty ones left out.
std::vector<std::string> PartsOf(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = slash + 1;
  }
  return parts;
}

int OpenStart(bool absolute) { return open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC); }

// Opens a directory one part of its path at a time, never letting the kernel
// follow a link: a link met on the way is followed only as MayFollow allows,
// from the directory that holds it. -1 with errno set when it cannot (ELOOP for
// a refused link, which refused then names, or for too many links).
int OpenDirectoryWalking(const std::string& directory, std::string& refused, int& linksLeft) {
  bool absolute = !directory.empty() && directory[0] == '/';
  std::vector<std::string> parts = PartsOf(directory);
  std::reverse(parts.begin(), parts.end());  // the next part at the back
  std::string walked = absolute ? "/" : "";
  int fd = OpenStart(absolute);
  while (fd >= 0 && !parts.empty()) {
    std::string name = parts.back();
    parts.pop_back();
    struct stat entry {};
    struct stat holder {};
    if (fstatat(fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    if (!S_ISLNK(entry.st_mode)) {
      int next = openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      close(fd);
      fd = next;
      walked += name + "/";
      continue;
    }
    if (fstat(fd, &holder) != 0 || !MayFollow(entry, holder)) {
      refused = walked + name;
      close(fd);
      errno = ELOOP;
      return -1;
    }
    std::string target = LinkTarget(fd, name, static_cast<size_t>(entry.st_size));
    if (target.empty() || --linksLeft < 0) {
      close(fd);
      errno = ELOOP;
      return -1;
    }
    std::vector<std::string> more = PartsOf(target);
    parts.insert(parts.end(), more.rbegin(), more.rend());
    if (target[0] == '/') {
      close(fd);
      fd = OpenStart(true);
      walked = "/";
    }
  }
  return fd;
}

}  // namespace

bool SafePlace::OpenDirectoryOf(const std::string& path) {
  if (directory_ >= 0) close(directory_);
  int linksLeft = kMostLinks;
  directory_ = OpenDirectoryWalking(DirectoryPart(path), refusedLink_, linksLeft);
  name_ = FinalPart(path);
  path_ = path;
  return directory_ >= 0;
}



bool SafePlace::Resolve(const std::string& path) {
  std::string current = path;
  for (int i = 0; i < kMostLinks; ++i) {
    if (!OpenDirectoryOf(current)) return false;
    struct stat entry {};
    if (name_.empty() || fstatat(directory_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(entry.st_mode)) {
      return true;  // the final file, or a name that does not exist yet
    }
    struct stat directory {};
    if (fstat(directory_, &directory) != 0) return false;
    if (!MayFollow(entry, directory)) {
      refusedLink_ = current;
      errno = ELOOP;
      return false;
    }
    std::string target = LinkTarget(directory_, name_, static_cast<size_t>(entry.st_size));
    if (target.empty()) return false;
    current = target.front() == '/' ? target : DirectoryPart(current) + target;
  }
  errno = ELOOP;  // too many links; none refused
  return false;
}

int SafePlace::Open(int flags, int mode) const {
  int fd;
  do {
    fd = openat(directory_, name_.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string FinalPath(const std::string& path) {
  std::string current = path;
  for (int i = 0; i < kMostLinks; ++i) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
    ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) return current;
    target.resize(static_cast<size_t>(length));
    current = target.front() == '/' ? target : DirectoryPart(current) + target;
  }
  return current;
}

int CreateUniqueFileBeside(int directory, const std::string& besidePath, std::string& name, std::string& path) {
  static unsigned count = 0;
  RemoveStaleUniqueFiles(directory, DirectoryPart(besidePath));
  std::string pid = std::to_string(getpid());
  for (int tries = 0; tries < kMostTries; ++tries) {
    name = kPrefix + pid + "-" + std::to_string(count++) + std::string(kSuffix);
    path = DirectoryPart(besidePath) + name;
    int fd = CreateLocked(directory, name);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace pc
