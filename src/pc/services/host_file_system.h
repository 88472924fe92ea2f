// What kind of file system a host file lies on.
#pragma once

namespace pc {

// True when the open file lies on a file system shared between machines (NFS,
// SMB, FUSE and the like), or when that cannot be told: another machine's
// changes to such files are not seen at once, so a mapping of them is not
// shared and what a look at them showed may already be old.
bool OnNetworkFileSystem(int fd);

// True when the open file lies on one of the Linux file systems whose times
// come from this kernel's clock at its own resolution, a tick at most (ext2 to
// ext4, XFS, Btrfs, F2FS, tmpfs): a change made a tenth of a second after a
// look gives the file another time. False for anything else, FAT among them,
// whose times are cut to two seconds.
bool TimesFromThisKernel(int fd);

}  // namespace pc
