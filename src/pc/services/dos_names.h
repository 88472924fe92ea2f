// DOS file names on the host: a mapped drive's letter stands for its directory and
// every other letter for the host's one tree, backslashes become slashes, trailing
// blanks are ignored as DOS ignores them, and each part of the path is matched
// case-insensitively when the exact name is absent.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace pc {

// The host path a DOS name stands for, before any matching. Empty when the name
// can never be valid (empty, or holding a NUL byte). A name from the root ("\X")
// without a drive lies on the current drive; a name on a mapped drive without a
// backslash after its colon ("D:X") lies in that drive's current directory. A
// name that begins with a slash and no drive ("/srv/x") is that Linux path,
// whatever drives are mapped and whichever is current.
std::string HostNameFor(std::string_view dosName);

// The DOS name that stands for exactly this host path (relative to the host's
// working directory unless absolute): the host tree's drive letter, a colon and
// the absolute path with backslashes for slashes. Empty when no DOS name can: the
// path holds a backslash or a NUL, ends in a blank, or every letter is mapped.
std::string DosNameForHostPath(const std::string& hostPath);

// The host's working directory; empty when it cannot be told.
std::string HostWorkingDirectory();

// The existing host path that matches, part by part; parts with no match are kept
// as given, so that opening the result reports what is missing.
std::string ResolveHostPath(const std::string& hostName);

// What resolving a name saw of the path it gave, by a look (lstat) at that very
// path: whether it was found (error 0) with its status, or why not. Not looked
// when a part of the path was matched in another case.
struct HostPathLook {
  bool looked = false;
  int error = 0;
  struct stat status {};
};

// The same, telling what it saw of the path.
std::string ResolveHostPath(const std::string& hostName, HostPathLook& look);

// Whether the directory that would hold the path exists.
bool ParentDirectoryExists(const std::string& hostPath);

}  // namespace pc
