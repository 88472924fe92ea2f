#include "pc/services/host_file_system.h"

#include <sys/vfs.h>

#include <cstdint>

namespace pc {

FileSystemKind FileSystemKindOf(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return FileSystemKind::kNetwork;
  switch (static_cast<uint32_t>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
    case 0x73757245:  // Coda
      return FileSystemKind::kNetwork;
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0xF2F52010:  // F2FS
    case 0x01021994:  // tmpfs
      return FileSystemKind::kTimesFromThisKernel;
    default:
      return FileSystemKind::kOther;
  }
}

bool OnNetworkFileSystem(int fd) { return FileSystemKindOf(fd) == FileSystemKind::kNetwork; }

bool TimesFromThisKernel(int fd) { return FileSystemKindOf(fd) == FileSystemKind::kTimesFromThisKernel; }

}  // namespace pc
