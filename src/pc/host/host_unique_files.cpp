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
#include "pc/host/host_unique_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "pc/host/host_directory.h"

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

// Removes the file when it is stale. Its lock is held while deciding and
// deleting, and dropped by the close.
void RemoveIfStale(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  struct stat named {};
  bool stale = Lock(fd, F_RDLCK, false) && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
               lstat(path.c_str(), &named) == 0 && SameFile(opened, named) &&
               time(nullptr) - opened.st_mtime > kStaleSeconds;
  if (stale) unlink(path.c_str());
  close(fd);
}

// The program's own files are skipped: closing a descriptor of one of them here
// would drop the lock it holds on it.
void RemoveStaleUniqueFiles(const std::string& directory) {
  std::string own = std::to_string(getpid());
  for (const std::string& entry : DirectoryNamesNotingFailure(directory)) {
    std::string pid;
    if (!IsUniqueName(entry, pid) || pid == own) continue;
    RemoveIfStale(directory + entry);
  }
}

// Creates and locks the file; -1 with errno set when it cannot be created, and
// -1 with errno EEXIST when the name turned out not to be free.
int CreateLocked(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat opened {};
  struct stat named {};
  if (Lock(fd, F_WRLCK, true) && fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
      SameFile(opened, named)) {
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

bool SafePlace::OpenDirectoryOf(const std::string& path) {
  if (directory_ >= 0) close(directory_);
  std::string directory = DirectoryPart(path);
  directory_ = open(directory.empty() ? "." : directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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

int CreateUniqueFileBeside(const std::string& besidePath, std::string& path) {
  static unsigned count = 0;
  std::string directory = DirectoryPart(besidePath);
  RemoveStaleUniqueFiles(directory);
  std::string pid = std::to_string(getpid());
  for (int tries = 0; tries < kMostTries; ++tries) {
    path = directory + kPrefix + pid + "-" + std::to_string(count++) + std::string(kSuffix);
    int fd = CreateLocked(path);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace pc
