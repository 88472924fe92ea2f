// Claims on numbered lock files through robust mutexes in a shared map.
#include "pc/services/number_claims.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "pc/services/dos_names.h"
#include "pc/services/host_file_system.h"
#include "pc/services/host_unique_files.h"

namespace pc {
namespace {

// The map: a header, then one slot per number (slot n at n * kSlotSize), each
// slot on one page only.
constexpr size_t kSlotSize = 64;
constexpr char kMagic[8] = {'Z', 'O', 'R', 'C', 'L', 'M', '0', '1'};
constexpr size_t kBootIdSize = 40;

struct Header {
  char magic[8];
  char bootId[kBootIdSize];  // the boot whose programs the slots describe
  uint32_t slots;            // slots 1 to slots are set up
  uint32_t mutexSize;        // the slots' layout: a map another build's doors set up is not ours
};
static_assert(sizeof(Header) <= kSlotSize);
static_assert(sizeof(pthread_mutex_t) <= kSlotSize);

struct Claims {
  char* base = nullptr;  // the mapping (only the kept slot's page once kept)
  size_t size = 0;
  int most = 0;  // slots 1 to most are in use
  pthread_mutex_t* kept = nullptr;
};

Claims& State() {
  static Claims claims;
  return claims;
}

pthread_mutex_t* Slot(int number) {
  return reinterpret_cast<pthread_mutex_t*>(State().base + static_cast<size_t>(number) * kSlotSize);
}

// This boot's identity: slots written before the machine last started name
// owners that are gone without the kernel having marked them.
std::string BootId() {
  int fd = open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char id[kBootIdSize] = {};
  ssize_t length = read(fd, id, sizeof id - 1);
  close(fd);
  if (length <= 0) return "";
  std::string text(id, static_cast<size_t>(length));
  return text.substr(0, text.find('\n'));
}

// Whether the kernel walks this thread's list of held robust mutexes when it
// ends: only then is a dead program's slot marked. Where it does not (an
// emulator that cannot register the list, say), the slots would stay claimed.
bool KernelFreesDeadClaims() {
  void* head = nullptr;
  size_t length = 0;
  return syscall(SYS_get_robust_list, 0, &head, &length) == 0 && head != nullptr;
}

// Holds or gives up the lock of the map's header, which guards setting slots
// up. A holder that is stopped must not stop every door starting meanwhile, so
// a lock not had within two seconds is gone without.
bool LockHeader(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_len = static_cast<off_t>(kSlotSize);
  for (int tries = 0; tries < 2000; ++tries) {
    if (fcntl(fd, F_SETLK, &lock) == 0) return true;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return false;
    usleep(1000);
  }
  return false;
}

bool InitSlot(pthread_mutex_t* slot) {
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return false;
  bool done = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
              pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 && pthread_mutex_init(slot, &attr) == 0;
  pthread_mutexattr_destroy(&attr);
  return done;
}

// Maps slots 1 to most of the map file; one too short is made long enough
// (its blocks taken now, so that a full disk cannot fault a slot later) only
// when grow is given.
bool MapFile(int fd, int most, bool grow) {
  size_t size = static_cast<size_t>(most + 1) * kSlotSize;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (static_cast<size_t>(st.st_size) < size && (!grow || posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0))
    return false;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return false;
  State().base = static_cast<char*>(map);
  State().size = size;
  return true;
}

// Whether the mapped header is this boot's, with slots 1 to most set up.
bool HeaderCurrent(const std::string& boot) {
  const Header* header = reinterpret_cast<const Header*>(State().base);
  return std::memcmp(header->magic, kMagic, sizeof kMagic) == 0 &&
         std::strncmp(header->bootId, boot.c_str(), kBootIdSize) == 0 && header->mutexSize == sizeof(pthread_mutex_t);
}

bool SlotsReady(const std::string& boot, int most) {
  return HeaderCurrent(boot) && reinterpret_cast<const Header*>(State().base)->slots >= static_cast<uint32_t>(most);
}

// Under the header's write lock: sets up the slots the map lacks; a map of an
// earlier boot, or not a map at all, is set up anew.
bool SetUpSlots(const std::string& boot, int most) {
  Header* header = reinterpret_cast<Header*>(State().base);
  bool current = HeaderCurrent(boot);
  uint32_t ready = current ? header->slots : 0;
  for (int n = static_cast<int>(ready) + 1; n <= most; ++n)
    if (!InitSlot(Slot(n))) return false;
  if (!current) {
    std::memset(header->bootId, 0, kBootIdSize);
    std::memcpy(header->bootId, boot.data(), boot.size());
    std::memcpy(header->magic, kMagic, sizeof kMagic);
    header->mutexSize = sizeof(pthread_mutex_t);
  }
  if (ready < static_cast<uint32_t>(most)) header->slots = static_cast<uint32_t>(most);
  return true;
}

void Unmap() {
  Claims& claims = State();
  if (claims.base) munmap(claims.base, claims.size);
  claims = Claims{};
}

// The map file's host path: its exact name when its directory is there (no
// directory is read), else as matched case-insensitively.
std::string MapPath(std::string_view name) {
  std::string exact = HostNameFor(name);
  if (exact.empty() || ParentDirectoryExists(exact)) return exact;
  return ResolveHostPath(exact);
}

}  // namespace

// A program keeps one claim: once it has, it looks for another by the lock
// files alone.
bool BeginNumberClaims(std::string_view mapName, int most) {
  EndNumberClaims();
  if (most < 1 || State().kept) return false;
  SafePlace place;
  std::string path = MapPath(mapName);
  if (path.empty() || !place.Resolve(path)) return false;
  int fd = place.Open(O_RDWR | O_CREAT);
  if (fd < 0) return false;
  std::string boot = BootId();
  bool usable = !boot.empty() && KernelFreesDeadClaims() && !OnNetworkFileSystem(fd);
  bool mapped = false;
  // Mostly the map is ready: doors starting at once only read its header.
  if (usable && LockHeader(fd, F_RDLCK)) {
    mapped = MapFile(fd, most, false) && SlotsReady(boot, most);
    LockHeader(fd, F_UNLCK);
  }
  if (usable && !mapped) {
    Unmap();
    if (LockHeader(fd, F_WRLCK)) {
      mapped = MapFile(fd, most, true) && SetUpSlots(boot, most);
      LockHeader(fd, F_UNLCK);
    }
  }
  close(fd);  // the mapping stays
  if (!mapped) {
    Unmap();
    return false;
  }
  State().most = most;
  return true;
}

// A slot that is not a usable mutex (a damaged map) claims nothing either way:
// its number is left to the lock file.
int ClaimLowestFrom(int first) {
  Claims& claims = State();
  if (!claims.base || claims.kept) return first;
  for (int n = first; n <= claims.most; ++n) {
    int result = pthread_mutex_trylock(Slot(n));
    if (result == EOWNERDEAD) result = pthread_mutex_consistent(Slot(n));
    if (result != EBUSY) return n;
  }
  return claims.most + 1;
}

void DropNumberClaim(int number) {
  Claims& claims = State();
  if (!claims.base || claims.kept || number < 1 || number > claims.most) return;
  pthread_mutex_unlock(Slot(number));
}

// Only the kept slot's page stays mapped: the kernel reaches the slot there
// when the program ends.
void KeepNumberClaim(int number) {
  Claims& claims = State();
  if (!claims.base || claims.kept || number < 1 || number > claims.most) return;
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t offset = static_cast<size_t>(number) * kSlotSize;
  size_t start = offset / page * page;
  size_t end = std::min(start + page, claims.size);
  if (start > 0) munmap(claims.base, start);
  if (end < claims.size) munmap(claims.base + end, claims.size - end);
  claims.kept = Slot(number);
  claims.base += start;
  claims.size = end - start;
  claims.most = 0;
}

void EndNumberClaims() {
  if (State().kept) return;
  Unmap();
}

void ReleaseNumberClaims() {
  Claims& claims = State();
  if (claims.kept) pthread_mutex_unlock(claims.kept);
  Unmap();
}

}  // namespace pc
