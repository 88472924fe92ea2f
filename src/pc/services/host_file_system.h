// What kind of file system a host file lies on.
#pragma once

namespace pc {

// Where a file system's files and their times come from.
enum class FileSystemKind {
  // Shared between machines (NFS, SMB, FUSE and the like), or not to be told:
  // another machine's changes to such files are not seen at once, so a mapping
  // of them is not shared and what a look at them showed may already be old.
  kNetwork,
  // One of the Linux file systems whose times come from this kernel's clock at
  // its own resolution, a tick at most (ext2 to ext4, XFS, Btrfs, F2FS, tmpfs):
  // a change made a tenth of a second after a look gives the file another time.
  kTimesFromThisKernel,
  // Anything else, FAT among them, whose times are cut to two seconds.
  kOther,
};

// The kind of file system the open file lies on.
FileSystemKind FileSystemKindOf(int fd);

// True when the open file lies on a file system shared between machines, or
// when that cannot be told (kNetwork).
bool OnNetworkFileSystem(int fd);

// True when the open file lies on a file system whose times come from this
// kernel's clock (kTimesFromThisKernel).
bool TimesFromThisKernel(int fd);

}  // namespace pc
