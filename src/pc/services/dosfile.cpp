// DOS file services over POSIX files, with BASIC's sequential text input.
#include "pc/services/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "pc/services/dos_names.h"
#include "pc/services/dosfile_state.h"
#include "pc/services/host_unique_files.h"
#include "pc/hardware/board.h"
#include "pc/services/number_claims.h"
#include "pc/services/program.h"
#include "text/basic_val.h"

namespace pc {
namespace {

constexpr int kFirstHandle = 5;  // 0 to 4 are DOS's own standard handles
constexpr int kMaxOpenFiles = 250;
constexpr size_t kReadAheadSize = 4096;
constexpr int kCtrlZ = 0x1A;
constexpr int kEnd = -1;

struct OpenFile {
  int fd = -1;
  int directoryFd = -1;  // a unique file's directory, where DosReplace renames it from
  std::string name;      // its name there
  int lockFd = -1;  // a read-write descriptor for the lock of a read-only handle
  bool awaitingLock = false;  // its lock is held elsewhere: nothing is written yet
  DosAccess access = DosAccess::Read;
  std::string path;
  mode_t type = 0;  // the file's type, seen when it was opened (0: not seen)
  std::vector<uint8_t> readAhead;  // text read from the file but not yet taken
  size_t next = 0;
};

std::map<int, OpenFile>& Files() {
  static std::map<int, OpenFile> files;
  return files;
}

OpenFile& FileOf(int handle) {
  auto it = Files().find(handle);
  if (it == Files().end()) RaiseError(kErrBadFileName);  // "bad file name or number"
  return it->second;
}

int OpenErrorNumber(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return ParentDirectoryExists(path) ? kErrFileNotFound : kErrPathNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case ELOOP:  // a symbolic link the program may not follow
      return kErrPermissionDenied;
    case EISDIR:
      return kErrPathFileAccess;
    case EMFILE:
    case ENFILE:
      return kErrTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
      return kErrBadFileName;
    case ENOSPC:
    case EDQUOT:
      return kErrDiskFull;
    default:
      return kErrDeviceIo;
  }
}

// What made an operation on the file fail, in the sysop's words.
std::string CauseText(int error, const std::string& path) {
  switch (error) {
    case EACCES:
    case EPERM:
      return access(path.c_str(), F_OK) == 0 ? "read-only for the door's user" : "permission denied";
    case EROFS:
      return "on a read-only file system";
    case ELOOP:
      return "a symbolic link owned by another user, not followed";
    case ENOENT:
      return ParentDirectoryExists(path) ? "not found" : "its directory does not exist";
    case EISDIR:
      return "a directory";
    case ENOSPC:
    case EDQUOT:
      return "disk full";
    default:
      return std::strerror(error);
  }
}

// Raises the error a failed operation on the file at path stands for, naming
// the file and the cause.
[[noreturn]] void RaiseFileError(int number, const std::string& path, int error) {
  RaiseError(number, path + ": " + CauseText(error, path));
}

[[noreturn]] void RaiseOpenError(const std::string& path, int error) {
  RaiseFileError(OpenErrorNumber(error, path), path, error);
}

int RenameErrorNumber(int error, const std::string& target) {
  if (error == EXDEV || error == EISDIR || error == ENOTEMPTY) return kErrPathFileAccess;
  return OpenErrorNumber(error, target);
}

int WriteErrorNumber(int error) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return kErrDiskFull;
  return kErrDeviceIo;
}

// The host path for a DOS name; error 52 when the name can never be valid.
std::string PathFor(std::string_view dosName, HostPathLook& look) {
  std::string name = HostNameFor(dosName);
  if (name.empty()) RaiseError(kErrBadFileName);
  return ResolveHostPath(name, look);
}

std::string PathFor(std::string_view dosName) {
  HostPathLook look;
  return PathFor(dosName, look);
}

int NewHandle() {
  int handle = kFirstHandle;
  for (const auto& [h, file] : Files()) {
    if (h != handle) break;
    ++handle;
  }
  if (static_cast<int>(Files().size()) >= kMaxOpenFiles) RaiseError(kErrTooManyFiles);
  return handle;
}

// Gives an open descriptor its DOS handle.
void Register(int handle, int fd, const std::string& path, DosAccess access, mode_t type = 0) {
  OpenFile file;
  file.fd = fd;
  file.access = access;
  file.path = path;
  file.type = type;
  Files()[handle] = std::move(file);
}

// Resolves the links at the end of path as SafePlace allows; a refused link is
// permission denied, naming the link.
void ResolveSafely(SafePlace& place, const std::string& path) {
  if (place.Resolve(path)) return;
  int error = errno;
  if (!place.RefusedLink().empty()) RaiseOpenError(place.RefusedLink(), error);
  if (error == ELOOP) RaiseError(kErrPathFileAccess, path + ": too many symbolic links");
  RaiseOpenError(path, error);
}

// A file to be written is reached only through links that SafePlace allows, and
// opened where they lead without following any link again; a file only read is
// opened as its name leads.
int OpenDescriptor(const std::string& path, int flags, DosAccess access) {
  int fd;
  if (access == DosAccess::Read) {
    do {
      fd = open(path.c_str(), flags | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) RaiseOpenError(path, errno);
    return fd;
  }
  SafePlace place;
  ResolveSafely(place, path);
  fd = place.Open(flags);
  if (fd < 0) RaiseOpenError(place.Path(), errno);
  return fd;
}

int OpenPath(const std::string& path, int flags, DosAccess access) {
  int handle = NewHandle();
  int fd = OpenDescriptor(path, flags, access);
  struct stat st {};
  bool seen = fstat(fd, &st) == 0;
  if (seen && S_ISDIR(st.st_mode)) {
    close(fd);
    RaiseFileError(kErrPathFileAccess, path, EISDIR);
  }
  Register(handle, fd, path, access, seen ? st.st_mode & S_IFMT : 0);
  return handle;
}

// Gives back to the file what was read ahead for text input, so that the file
// position is where the program believes it is.
void DropReadAhead(OpenFile& file) {
  size_t unread = file.readAhead.size() - file.next;
  if (unread > 0) lseek(file.fd, -static_cast<off_t>(unread), SEEK_CUR);
  file.readAhead.clear();
  file.next = 0;
}

// --- sequential text input

int Peek(OpenFile& file) {
  if (file.next < file.readAhead.size()) return file.readAhead[file.next];
  file.readAhead.resize(kReadAheadSize);
  file.next = 0;
  ssize_t n;
  do {
    n = read(file.fd, file.readAhead.data(), kReadAheadSize);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    file.readAhead.clear();
    RaiseError(kErrDeviceIo);
  }
  file.readAhead.resize(static_cast<size_t>(n));
  return n == 0 ? kEnd : file.readAhead[0];
}

void Skip(OpenFile& file) {
  if (Peek(file) != kEnd) ++file.next;
}

bool AtTextEnd(OpenFile& file) {
  int ch = Peek(file);
  return ch == kEnd || ch == kCtrlZ;
}

bool AtLineEnd(OpenFile& file) {
  int ch = Peek(file);
  return ch == '\r' || ch == '\n' || ch == kEnd || ch == kCtrlZ;
}

// Takes one line end: CR LF, a lone LF or a lone CR.
void SkipLineEnd(OpenFile& file) {
  int ch = Peek(file);
  if (ch == '\n') {
    Skip(file);
    return;
  }
  if (ch != '\r') return;
  Skip(file);
  if (Peek(file) == '\n') Skip(file);
}

void SkipBlanks(OpenFile& file) {
  for (int ch = Peek(file); ch == ' ' || ch == '\t'; ch = Peek(file)) Skip(file);
}

// Takes what ends an item: a comma or a line end.
void SkipItemEnd(OpenFile& file) {
  if (Peek(file) == ',') {
    Skip(file);
    return;
  }
  SkipLineEnd(file);
}

OpenFile& TextFile(int handle) {
  OpenFile& file = FileOf(handle);
  if (file.access == DosAccess::Write) RaiseError(kErrBadFileMode);
  return file;
}

}  // namespace

bool DosWritingFile() {
  for (const auto& [handle, file] : Files())
    if (file.access != DosAccess::Read && !file.awaitingLock) return true;
  return false;
}

// Sharing modes are accepted and not enforced: the host has no mandatory
// sharing, and the door's shared files are only read (DosLockFile serialises
// writers that need it).
int DosOpen(std::string_view name, DosAccess access, DosShare /*share*/) {
  std::string path = PathFor(name);
  switch (access) {
    case DosAccess::Read:
      return OpenPath(path, O_RDONLY, access);
    case DosAccess::Write:
      return OpenPath(path, O_WRONLY, access);
    case DosAccess::ReadWrite:
      return OpenPath(path, O_RDWR | O_CREAT, access);
  }
  RaiseError(kErrBadFileMode);
}

namespace {

// Whether a file may be at the path resolved: what resolving it saw answers for
// all but a symbolic link, which is followed here.
bool MayExist(const std::string& path, const HostPathLook& look) {
  if (look.looked && look.error == 0 && !S_ISLNK(look.status.st_mode)) return true;
  if (look.looked && (look.error == ENOENT || look.error == ENOTDIR)) return false;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace

bool DosFileMayExist(std::string_view name) {
  HostPathLook look;
  std::string path = PathFor(name, look);
  return MayExist(path, look);
}

int DosOpenIfPresent(std::string_view name, DosShare /*share*/) {
  HostPathLook look;
  std::string path = PathFor(name, look);
  if (!MayExist(path, look)) return -1;
  return OpenPath(path, O_RDONLY, DosAccess::Read);
}

int DosCreate(std::string_view name) {
  return OpenPath(PathFor(name), O_WRONLY | O_CREAT | O_TRUNC, DosAccess::Write);
}

int DosRead(int handle, void* buffer, int count) {
  OpenFile& file = FileOf(handle);
  if (file.access == DosAccess::Write) RaiseError(kErrBadFileMode);
  DropReadAhead(file);
  auto* bytes = static_cast<uint8_t*>(buffer);
  int done = 0;
  while (done < count) {
    ssize_t n = read(file.fd, bytes + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseError(kErrDeviceIo);
    if (n == 0) break;
    done += static_cast<int>(n);
  }
  return done;
}

void DosWrite(int handle, const void* buffer, int count) {
  OpenFile& file = FileOf(handle);
  if (file.access == DosAccess::Read) RaiseError(kErrBadFileMode);
  DropReadAhead(file);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  struct stat before {};
  bool known = fstat(file.fd, &before) == 0;
  int done = 0;
  while (done < count) {
    ssize_t n = write(file.fd, bytes + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : ENOSPC;
      if (known && ftruncate(file.fd, before.st_size) != 0) error = errno;
      RaiseFileError(WriteErrorNumber(error), file.path, error);
    }
    done += static_cast<int>(n);
  }
}

void DosWrite(int handle, std::string_view bytes) {
  DosWrite(handle, bytes.data(), static_cast<int>(bytes.size()));
}

int32_t DosSeek(int handle, int32_t offset, DosWhence whence) {
  OpenFile& file = FileOf(handle);
  DropReadAhead(file);
  int how = whence == DosWhence::Start ? SEEK_SET : whence == DosWhence::Current ? SEEK_CUR : SEEK_END;
  off_t position = lseek(file.fd, offset, how);
  if (position < 0) RaiseError(errno == EINVAL ? kErrBadRecordNumber : kErrDeviceIo);
  return static_cast<int32_t>(position);
}

int32_t DosFileLength(int handle) {
  OpenFile& file = FileOf(handle);
  struct stat st {};
  if (fstat(file.fd, &st) != 0) RaiseError(kErrDeviceIo);
  return static_cast<int32_t>(st.st_size);
}

void DosSetLength(int handle, int32_t length) {
  OpenFile& file = FileOf(handle);
  DropReadAhead(file);
  if (ftruncate(file.fd, length) != 0) RaiseFileError(WriteErrorNumber(errno), file.path, errno);
}

bool DosOwnerTrusted(int handle, int besideHandle) {
  struct stat own {};
  struct stat beside {};
  if (fstat(FileOf(handle).fd, &own) != 0 || fstat(FileOf(besideHandle).fd, &beside) != 0) return false;
  return own.st_uid == 0 || own.st_uid == geteuid() || own.st_uid == beside.st_uid;
}

void DosGetFileDateTime(int handle, uint16_t& date, uint16_t& time) {
  OpenFile& file = FileOf(handle);
  struct stat st {};
  if (fstat(file.fd, &st) != 0) RaiseError(kErrDeviceIo);
  struct tm local {};
  localtime_r(&st.st_mtime, &local);
  int year = local.tm_year + 1900 - 1980;
  if (year < 0) year = 0;  // DOS dates start in 1980
  if (year > 127) year = 127;
  date = static_cast<uint16_t>(year << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

void DosCommit(int handle) {
  OpenFile& file = FileOf(handle);
  if (fsync(file.fd) != 0 && errno != EINVAL && errno != EROFS) RaiseError(kErrDeviceIo);
}

void DosMakeReadableByAll(int handle) {
  OpenFile& file = FileOf(handle);
  if (fchmod(file.fd, 0644) != 0) RaiseFileError(kErrPermissionDenied, file.path, errno);
}

// Closing a handle that is not open does nothing, as BASIC's CLOSE.
void DosClose(int handle) {
  auto it = Files().find(handle);
  if (it == Files().end()) return;
  if (it->second.lockFd >= 0) close(it->second.lockFd);
  if (it->second.directoryFd >= 0) close(it->second.directoryFd);
  close(it->second.fd);
  Files().erase(it);
}

void DosCloseAll() {
  while (!Files().empty()) DosClose(Files().begin()->first);
}

namespace {

// A descriptor of the file that can carry a write lock (a file opened for
// reading gets a second, read-write descriptor for it).
int LockDescriptor(int handle) {
  OpenFile& file = FileOf(handle);
  if (file.access != DosAccess::Read) return file.fd;
  if (file.lockFd < 0) file.lockFd = open(file.path.c_str(), O_RDWR | O_CLOEXEC);
  if (file.lockFd < 0) RaiseError(kErrPermissionDenied);
  return file.lockFd;
}

struct flock WholeFileLock() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return lock;
}

}  // namespace

// fcntl locks belong to the process and the file: they do not keep two handles
// of one program apart, and closing any handle of the file releases them.
void DosLockFile(int handle) {
  int fd = LockDescriptor(handle);
  struct flock lock = WholeFileLock();
  while (fcntl(fd, F_SETLKW, &lock) != 0) {
    if (errno != EINTR) RaiseError(kErrPermissionDenied);
    if (TerminationRequested()) Board::Current().Enter(false);
  }
}

// A file waiting for its lock is not being written: the program may be ended
// from outside meanwhile.
bool DosTryLockFile(int handle) {
  int fd = LockDescriptor(handle);
  struct flock lock = WholeFileLock();
  OpenFile& file = FileOf(handle);
  Board::Current().Enter(true);
  while (fcntl(fd, F_SETLK, &lock) != 0) {
    if (errno == EACCES || errno == EAGAIN) {
      file.awaitingLock = true;
      Board::Current().NoteHostWait();
      return false;
    }
    if (errno != EINTR) RaiseError(kErrPermissionDenied);
  }
  file.awaitingLock = false;
  return true;
}

namespace {

// The descriptors of the files whose locks DosHoldFileLock holds.
std::vector<int>& HeldLockDescriptors() {
  static std::vector<int> held;
  return held;
}

// Where a lock file is on the host. A lock file is the program's own, made
// under the very name it gives, so that name is taken when the file or its
// directory is there under it: thousands of doors looking for their node at
// once then never read the directory (which a file being made meanwhile makes
// start over). Only a name whose directory differs in case is matched.
std::string LockFilePath(std::string_view name) {
  std::string exact = HostNameFor(name);
  if (exact.empty()) RaiseError(kErrBadFileName);
  if (access(exact.c_str(), F_OK) == 0 || ParentDirectoryExists(exact)) return exact;
  return PathFor(name);
}

}  // namespace

bool DosHoldFileLock(std::string_view name, std::string* refusedLink) {
  SafePlace place;
  if (!place.Resolve(LockFilePath(name))) {
    if (refusedLink) *refusedLink = place.RefusedLink();
    return false;
  }
  // Opened without O_CREAT first: creating takes the directory's lock, which
  // thousands of doors finding their node at once would queue on.
  int fd = place.Open(O_RDWR);
  if (fd < 0 && errno == ENOENT) fd = place.Open(O_RDWR | O_CREAT);
  if (fd < 0) return false;
  struct flock lock = WholeFileLock();
  int result;
  do {
    result = fcntl(fd, F_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    close(fd);
    return false;
  }
  HeldLockDescriptors().push_back(fd);
  return true;
}

void DosReleaseHeldLocks() {
  for (int fd : HeldLockDescriptors()) close(fd);
  HeldLockDescriptors().clear();
  ReleaseNumberClaims();
}

void DosUnlockFile(int handle) {
  OpenFile& file = FileOf(handle);
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  fcntl(file.lockFd >= 0 ? file.lockFd : file.fd, F_SETLK, &lock);
}

void DosRename(std::string_view from, std::string_view to) {
  std::string source = PathFor(from);
  std::string target = PathFor(to);
  if (rename(source.c_str(), target.c_str()) == 0) return;
  int error = errno;
  if (error == ENOENT && access(source.c_str(), F_OK) == 0) RaiseError(OpenErrorNumber(error, target));
  if (error == EXDEV || error == EISDIR || error == ENOTEMPTY) RaiseError(kErrPathFileAccess);
  RaiseError(OpenErrorNumber(error, source));
}

int DosCreateUnique(std::string_view beside, std::string& name) {
  SafePlace place;
  ResolveSafely(place, PathFor(beside));
  std::string target = place.Path();
  int handle = NewHandle();
  std::string inDirectory;
  int fd = CreateUniqueFileBeside(place.Directory(), target, inDirectory, name);
  if (fd < 0) RaiseOpenError(name, errno);
  Register(handle, fd, name, DosAccess::Write);
  OpenFile& file = Files()[handle];
  file.directoryFd = fcntl(place.Directory(), F_DUPFD_CLOEXEC, 0);
  file.name = inDirectory;
  return handle;
}

namespace {

// True when a rename was refused because the directory is sticky and neither
// the old file nor the directory is the program's user's.
bool StickyRefusal(int error, int directory, const struct stat& old) {
  struct stat st {};
  if (error != EPERM && error != EACCES) return false;
  if (old.st_ino == 0 || fstat(directory, &st) != 0 || (st.st_mode & S_ISVTX) == 0) return false;
  return old.st_uid != geteuid() && st.st_uid != geteuid();
}

}  // namespace

// The file replaced is the one a link names; the program must be allowed to
// write it, as it would to rewrite it in place.
// The name is resolved once; the checks and the rename then work on that
// directory and name, never through a link again.
void DosReplace(int handle, std::string_view name) {
  OpenFile& file = FileOf(handle);
  SafePlace place;
  ResolveSafely(place, PathFor(name));
  const std::string& target = place.Path();
  struct stat old {};
  if (fstatat(place.Directory(), place.Name().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(old.st_mode)) RaiseFileError(kErrPathFileAccess, target, EISDIR);
    if (S_ISLNK(old.st_mode)) RaiseFileError(kErrPermissionDenied, target, ELOOP);
    if (faccessat(place.Directory(), place.Name().c_str(), W_OK, AT_EACCESS) != 0) {
      RaiseFileError(kErrPermissionDenied, target, EACCES);
    }
    // Run by root (a sysop's tool), the new file keeps the old one's owner and
    // group, so that the door's user can still rewrite what root rewrote.
    if (geteuid() == 0 && fchown(file.fd, old.st_uid, old.st_gid) != 0) {
      RaiseFileError(kErrPermissionDenied, target, errno);
    }
    // Only the permission bits: a set-user-ID or sticky bit planted on the old
    // file is not handed on to the door's own.
    if (fchmod(file.fd, old.st_mode & 0777) != 0) RaiseFileError(kErrPermissionDenied, target, errno);
  }
  int from = file.directoryFd >= 0 ? file.directoryFd : AT_FDCWD;
  const std::string& fromName = file.directoryFd >= 0 ? file.name : file.path;
  if (renameat(from, fromName.c_str(), place.Directory(), place.Name().c_str()) != 0) {
    int error = errno;
    if (StickyRefusal(error, place.Directory(), old)) {
      RaiseError(kErrPermissionDenied, target + ": another user's file in a sticky directory, which only its owner may replace");
    }
    RaiseFileError(RenameErrorNumber(error, target), target, error);
  }
  file.path = target;
}

void DosAppend(std::string_view name, std::string_view text) { HostFileAppend(PathFor(name), text); }

// The text goes on under the file's own lock, so the length before it is known
// and a text that cannot be written whole is cut off again: a full disk never
// leaves part of a line for the next one to be glued onto.
void HostFileAppend(const std::string& path, std::string_view text) {
  if (path.empty() || path.find('\0') != std::string::npos) RaiseError(kErrBadFileName);
  SafePlace place;
  ResolveSafely(place, path);
  int fd = place.Open(O_WRONLY | O_APPEND | O_CREAT);
  if (fd < 0) RaiseOpenError(place.Path(), errno);
  struct flock lock = WholeFileLock();
  while (fcntl(fd, F_SETLKW, &lock) != 0 && errno == EINTR) {
  }
  struct stat before {};
  bool known = fstat(fd, &before) == 0;
  size_t done = 0;
  int error = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (error != 0 && known && ftruncate(fd, before.st_size) != 0) error = errno;
  close(fd);
  if (error != 0) RaiseFileError(WriteErrorNumber(error), place.Path(), error);
}

// An open file's type never changes: the one seen at its opening stands.
bool DosIsDevice(int handle) {
  OpenFile& file = FileOf(handle);
  if (file.type != 0) return file.type != S_IFREG;
  struct stat st {};
  if (fstat(file.fd, &st) != 0) RaiseError(kErrDeviceIo);
  return !S_ISREG(st.st_mode);
}

void DosDelete(std::string_view name) {
  std::string path = PathFor(name);
  if (unlink(path.c_str()) == 0) return;
  RaiseError(OpenErrorNumber(errno, path));
}

bool DosEof(int handle) { return AtTextEnd(TextFile(handle)); }

std::string DosLineInput(int handle) {
  OpenFile& file = TextFile(handle);
  if (AtTextEnd(file)) RaiseError(kErrInputPastEnd, file.path + ": nothing more to read (the file is too short)");
  std::string line;
  while (!AtLineEnd(file)) {
    line += static_cast<char>(Peek(file));
    Skip(file);
  }
  SkipLineEnd(file);
  return line;
}

// A quoted item ends at its closing quote or, when that is missing, at the line
// end, so a damaged line never swallows the rest of the file. Whatever follows
// the closing quote up to the comma or line end is dropped. An unquoted item
// loses its trailing blanks.
std::string DosInputItem(int handle) {
  OpenFile& file = TextFile(handle);
  SkipBlanks(file);
  if (AtTextEnd(file)) RaiseError(kErrInputPastEnd, file.path + ": nothing more to read (the file is too short)");
  std::string item;
  if (Peek(file) == '"') {
    Skip(file);
    while (!AtLineEnd(file) && Peek(file) != '"') {
      item += static_cast<char>(Peek(file));
      Skip(file);
    }
    if (Peek(file) == '"') Skip(file);
    while (!AtLineEnd(file) && Peek(file) != ',') Skip(file);
    SkipItemEnd(file);
    return item;
  }
  while (!AtLineEnd(file) && Peek(file) != ',') {
    item += static_cast<char>(Peek(file));
    Skip(file);
  }
  SkipItemEnd(file);
  while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
  return item;
}

double DosInputNumber(int handle) {
  OpenFile& file = TextFile(handle);
  SkipBlanks(file);
  if (AtTextEnd(file)) RaiseError(kErrInputPastEnd, file.path + ": nothing more to read (the file is too short)");
  std::string text;
  for (int ch = Peek(file); !AtLineEnd(file) && ch != ',' && ch != ' ' && ch != '\t'; ch = Peek(file)) {
    text += static_cast<char>(ch);
    Skip(file);
  }
  SkipBlanks(file);
  SkipItemEnd(file);
  return text::BasicVal(text);
}

}  // namespace pc
