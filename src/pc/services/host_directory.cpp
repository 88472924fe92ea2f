#include "pc/services/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "pc/services/host_file_system.h"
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

// Opens the directory for reading; nullptr with reason and errno set when it cannot.
DIR* OpenDirectory(const std::string& shown, std::string& reason) {
  DIR* dir = opendir(shown.c_str());
  if (dir) return dir;
  int error = errno;
  reason = Failure(shown, error);
  errno = error;
  return nullptr;
}

// Reads the names of the directory opened, which is closed; false with reason
// and errno set when a read of it fails.
bool ReadOpenDirectory(DIR* dir, const std::string& shown, std::vector<std::string>& names, std::string& reason) {
  if (ReadNames(dir, names)) return true;
  int error = errno;
  reason = Failure(shown, error);
  errno = error;
  return false;
}

}  // namespace

bool ReadDirectoryNames(const std::string& directory, std::vector<std::string>& names, std::string& reason) {
  names.clear();
  const std::string shown = directory.empty() ? "." : directory;
  DIR* dir = OpenDirectory(shown, reason);
  return dir && ReadOpenDirectory(dir, shown, names, reason);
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

namespace {

// How long before a listing is read the directory must have last changed for
// the listing to be kept: far more than the coarse clock the file system takes
// its times from lags behind (a tick, on the file systems whose times come
// from this kernel), and than the two seconds a FAT time is cut to elsewhere,
// so that any change after the reading gives the directory another time.
constexpr int64_t kSettledOnThisKernelNanoseconds = 100'000'000;
constexpr int64_t kSettledNanoseconds = 3'000'000'000;
// How far the system clock may have been set since the reading: a clock set
// back further could give a later change the time the directory had.
constexpr int64_t kMostClockSetNanoseconds = 500'000'000;

int64_t Nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// How far the system clock is ahead of the monotonic one: it moves only when
// the clock is set.
int64_t ClockSetting() {
  timespec real {};
  timespec monotonic {};
  clock_gettime(CLOCK_REALTIME, &real);
  clock_gettime(CLOCK_MONOTONIC, &monotonic);
  return Nanoseconds(real) - Nanoseconds(monotonic);
}

// A listing kept, with the look at its directory taken before it was read.
struct KeptListing {
  std::string directory;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified {};
  timespec changed {};
  int64_t clockSetting = 0;
  std::vector<std::string> names;
};

// The listings kept, the latest first: a name is matched part by part, one
// directory within the other.
constexpr size_t kMostListingsKept = 4;

std::vector<KeptListing>& KeptListings() {
  static std::vector<KeptListing> kept;
  return kept;
}

// Keeps the listing in the place of any older one of the same directory.
void Keep(KeptListing listing) {
  std::vector<KeptListing>& kept = KeptListings();
  auto same = [&](const KeptListing& k) { return k.directory == listing.directory; };
  kept.erase(std::remove_if(kept.begin(), kept.end(), same), kept.end());
  if (kept.size() >= kMostListingsKept) kept.pop_back();
  kept.insert(kept.begin(), std::move(listing));
}

// The kept listing of the directory when it is what reading the directory
// would give now: the same directory with the same times, the clock not set
// since; nullptr otherwise.
const KeptListing* HoldingListing(const std::string& directory) {
  auto it = std::find_if(KeptListings().begin(), KeptListings().end(),
                         [&](const KeptListing& k) { return k.directory == directory; });
  if (it == KeptListings().end()) return nullptr;
  struct stat st {};
  int64_t set = ClockSetting() - it->clockSetting;
  if (stat(directory.c_str(), &st) == 0 && st.st_dev == it->device && st.st_ino == it->inode &&
      SameTime(st.st_mtim, it->modified) && SameTime(st.st_ctim, it->changed) && set > -kMostClockSetNanoseconds &&
      set < kMostClockSetNanoseconds) {
    return &*it;
  }
  KeptListings().erase(it);  // out of date for good
  return nullptr;
}

// Reads the directory's names; they are kept when the directory had settled
// before the reading began and lies on a file system of this machine.
bool ReadAndKeepNames(const std::string& directory, std::vector<std::string>& names, std::string& reason) {
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t clockSetting = ClockSetting();
  names.clear();
  DIR* dir = OpenDirectory(directory, reason);
  if (!dir) return false;
  struct stat st {};
  FileSystemKind kind = FileSystemKindOf(dirfd(dir));
  int64_t settledBefore = Nanoseconds(now) - (kind == FileSystemKind::kTimesFromThisKernel
                                                  ? kSettledOnThisKernelNanoseconds
                                                  : kSettledNanoseconds);
  bool settled = kind != FileSystemKind::kNetwork && fstat(dirfd(dir), &st) == 0 &&
                 Nanoseconds(st.st_ctim) < settledBefore && Nanoseconds(st.st_mtim) < settledBefore;
  if (!ReadOpenDirectory(dir, directory, names, reason)) return false;
  if (settled) Keep(KeptListing{directory, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, clockSetting, names});
  return true;
}

}  // namespace

std::vector<std::string> RecentDirectoryNamesNotingFailure(const std::string& directory) {
  const std::string shown = directory.empty() ? "." : directory;
  if (const KeptListing* kept = HoldingListing(shown)) return kept->names;
  std::vector<std::string> names;
  std::string reason;
  if (ReadAndKeepNames(shown, names, reason)) return names;
  if (errno != ENOENT && errno != ENOTDIR) NoteOnce(reason);
  return names;
}

}  // namespace pc
