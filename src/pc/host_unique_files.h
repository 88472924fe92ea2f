// Files of the program's own beside another file, on the host: created under a
// name no other file has, held with an fcntl lock while they exist, and removed
// once clearly stale when their writer was killed. Also where a file finally is
// when its name is a symbolic link. Used by the DOS file services.
#pragma once

#include <string>

namespace pc {

// The path a name finally stands for: a symbolic link is followed to the file it
// names (a link to a link, too), whether that file exists or not.
std::string FinalPath(const std::string& path);

// Creates a new file, open for writing, in the directory of the path given (its
// final part is only the place); path receives the new file's path. The file is
// locked for as long as the descriptor stays open. Before creating it, files of
// this kind in that directory that are stale (nobody holds their lock and they
// were last written over a minute ago) are removed. Returns the descriptor, or -1
// with errno set.
int CreateUniqueFileBeside(const std::string& besidePath, std::string& path);

}  // namespace pc
