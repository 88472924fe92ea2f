// Reading a directory's entries on the host, with a failure told apart from an
// empty directory: a read that fails part way (EOVERFLOW on a 32-bit build, an
// I/O error, a directory gone) says so instead of finding nothing.
#pragma once

#include <string>
#include <vector>

namespace pc {

// The names in the directory ("." for an empty path), "." and ".." left out.
// False with reason set ("cannot read the directory DIR: CAUSE") when the
// directory cannot be opened or a read of it fails; names then holds what was
// read before the failure, and errno the cause.
bool ReadDirectoryNames(const std::string& directory, std::vector<std::string>& names, std::string& reason);

// Reads the directory as ReadDirectoryNames does and keeps a note for the sysop
// when that fails (each reason once per run); a directory that is not there is
// no failure to note.
std::vector<std::string> DirectoryNamesNotingFailure(const std::string& directory);
// The same for a directory already open (shown as shown in the note).
std::vector<std::string> DirectoryNamesNotingFailure(int directory, const std::string& shown);

// The names DirectoryNamesNotingFailure gives, taken from the last listing read
// when a fresh look at the directory shows that reading it again would give the
// same: it is the same directory, its times are those it had before that
// reading, and it had last changed clearly before it (by the file system's
// clock, which lags behind and may count whole seconds only), so that any
// change since has moved its times. A directory on a network file system, whose
// times may be old, is always read.
std::vector<std::string> RecentDirectoryNamesNotingFailure(const std::string& directory);

}  // namespace pc
