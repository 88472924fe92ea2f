// The locked score file of the sysop's tools.
#include "tools/score_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "pc/services/host_unique_files.h"

namespace tools {
namespace {

constexpr useconds_t kLockPause = 50000;  // 50 ms between tries, for the door's own wait
constexpr int kLockTries = kScoreLockWaitSeconds * 1000000 / static_cast<int>(kLockPause);

std::string Why(const std::string& path, int error) { return path + ": " + std::strerror(error); }

bool LockWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  for (int i = 0; i < kLockTries; ++i) {
    if (fcntl(fd, F_SETLK, &lock) == 0) return true;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return false;
    usleep(kLockPause);
  }
  errno = EWOULDBLOCK;
  return false;
}

bool ReadAll(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[65536];
  off_t at = 0;
  for (;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

bool WriteAllAt(int fd, const std::string& bytes, off_t at) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string BackupStem(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::time_t now = std::time(nullptr);
  std::tm utc {};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  return directory + "ZORSCORE." + stamp;
}

// A new backup file: the stamped name, or with -2, -3... after it when a backup
// of the same second is there already.
int CreateBackup(const std::string& stem, mode_t mode, std::string& name) {
  for (int n = 1; n < 100; ++n) {
    name = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".BAK";
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A backup made by root belongs to the score file's owner, as the file does; if
// that fails, root keeps it (the door never reads it).
void GiveToOwnerOf(int fd, const struct stat& file) {
  if (geteuid() != 0) return;
  if (fchown(fd, file.st_uid, file.st_gid) != 0) return;
}

// Makes a new name in the directory last as long as the file.
void SyncDirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::string TrimmedName(const PlayerRecord& record) { return NameKey(record.name); }

ScoreStore::~ScoreStore() {
  if (fd_ >= 0) close(fd_);  // drops the lock
}

bool ScoreStore::Open(const std::string& path, std::string& message) {
  path_ = path;
  pc::SafePlace place;
  if (!place.Resolve(path)) {
    bool refused = !place.RefusedLink().empty();
    message = refused ? place.RefusedLink() + ": a symbolic link owned by another user, not followed" : Why(path, errno);
    return false;
  }
  fd_ = place.Open(O_RDWR);
  if (fd_ < 0 && errno == ENOENT) {
    missing_ = true;
    return true;
  }
  if (fd_ < 0) {
    message = Why(path, errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    message = path + ": not a regular file";
    return false;
  }
  if (!LockWhole(fd_)) {
    message = errno == EWOULDBLOCK ? path + ": locked elsewhere for " + std::to_string(kScoreLockWaitSeconds) + " s" : Why(path, errno);
    return false;
  }
  if (!RollJournalForward(message)) return false;
  if (!ReadAll(fd_, bytes_)) {
    message = Why(path, errno);
    return false;
  }
  return true;
}

// A journal is trusted when root, this user or the score file's owner wrote it;
// another user's is left alone.
bool ScoreStore::RollJournalForward(std::string& message) {
  std::string name = ScoreJournalName(path_);
  int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return true;
  if (fd < 0) {
    message = Why(name, errno);
    return false;
  }
  struct stat journal {};
  struct stat file {};
  std::string bytes;
  bool trusted = fstat(fd, &journal) == 0 && fstat(fd_, &file) == 0 && S_ISREG(journal.st_mode) &&
                 (journal.st_uid == 0 || journal.st_uid == geteuid() || journal.st_uid == file.st_uid);
  bool read = trusted && ReadAll(fd, bytes);
  close(fd);
  if (!trusted) return true;
  ScoreEdit edit;
  if (read && EditFromJournal(bytes, edit) && !Apply(edit)) {
    message = Why(path_, errno);
    return false;
  }
  unlink(name.c_str());
  return true;
}

bool ScoreStore::WriteJournal(const std::string& name, const ScoreEdit& edit, std::string& message) {
  struct stat file {};
  if (fstat(fd_, &file) != 0) {
    message = Why(path_, errno);
    return false;
  }
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, file.st_mode & 0666);
  if (fd < 0) {
    message = Why(name, errno);
    return false;
  }
  GiveToOwnerOf(fd, file);
  bool written = WriteAllAt(fd, JournalBytes(edit), 0) && fsync(fd) == 0;
  int error = errno;
  close(fd);
  if (written) SyncDirectoryOf(name);
  if (!written) {
    unlink(name.c_str());
    message = Why(name, error);
  }
  return written;
}

bool ScoreStore::Apply(const ScoreEdit& edit) {
  for (const ScoreEdit::Piece& piece : edit.pieces) {
    if (!WriteAllAt(fd_, piece.bytes, static_cast<off_t>(piece.offset))) return false;
  }
  return ftruncate(fd_, static_cast<off_t>(edit.length)) == 0 && fsync(fd_) == 0;
}

// The journal first, synced; then the edit; then the journal goes. An edit that
// fails half-way stays journalled, for the next program to finish.
bool ScoreStore::Edit(const ScoreEdit& edit, std::string& message) {
  std::string name = ScoreJournalName(path_);
  if (!WriteJournal(name, edit, message)) return false;
  if (!Apply(edit)) {
    message = Why(path_, errno);
    return false;
  }
  unlink(name.c_str());
  bytes_ = EditedBytes(bytes_, edit);
  return true;
}

bool ScoreStore::Backup(std::string& name, std::string& message) {
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    message = Why(path_, errno);
    return false;
  }
  int fd = CreateBackup(BackupStem(path_), st.st_mode & 0666, name);
  if (fd < 0) {
    message = Why(name, errno);
    return false;
  }
  GiveToOwnerOf(fd, st);
  bool written = WriteAllAt(fd, bytes_, 0) && fsync(fd) == 0;
  int error = errno;
  close(fd);
  if (!written) message = Why(name, error);
  return written;
}

bool ScoreStore::Rewrite(const std::string& bytes, std::string& message) {
  return Edit(EditBetween(bytes_, bytes), message);
}

bool ScoreStore::WriteAt(size_t offset, const std::string& bytes, std::string& message) {
  ScoreEdit edit;
  edit.pieces.push_back({static_cast<uint32_t>(offset), bytes});
  edit.length = static_cast<uint32_t>(std::max(bytes_.size(), offset + bytes.size()));
  return Edit(edit, message);
}

}  // namespace tools
