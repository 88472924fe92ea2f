// What kind of file system a host file lies on.
#pragma once

namespace pc {

// True when the open file lies on a file system shared between machines (NFS,
// SMB, FUSE and the like), or when that cannot be told: another machine's
// changes to such files are not seen at once, so a mapping of them is not
// shared and what a look at them showed may already be old.
bool OnNetworkFileSystem(int fd);

}  // namespace pc
