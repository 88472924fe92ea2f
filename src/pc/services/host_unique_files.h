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

// Where a path finally leads when every symbolic link on the way to it (in any
// directory of the path, and at its end) is followed only as the kernel's
// protected_symlinks rule allows, whatever that setting is: a link owned by the
// program's user or by the owner of the directory it stands in. The directories
// are opened one part at a time, never letting the kernel follow a link; the one
// that holds the final name stays open, so the file is then opened there, with
// no link followed again, and nothing can be swapped in between.
class SafePlace {
 public:
  SafePlace() = default;
  ~SafePlace();
  SafePlace(const SafePlace&) = delete;
  SafePlace& operator=(const SafePlace&) = delete;

  // Follows the links of path; false with errno set when it cannot (ELOOP for a
  // link refused, which refusedLink then names, or for too many).
  bool Resolve(const std::string& path);

  int Directory() const { return directory_; }   // the open directory
  const std::string& Name() const { return name_; }  // the final name in it
  const std::string& Path() const { return path_; }  // the whole final path
  const std::string& RefusedLink() const { return refusedLink_; }

  // Opens the final name in the directory, never through a link (ELOOP when a
  // link stands there now); -1 with errno set when it cannot.
  int Open(int flags, int mode = 0666) const;

 private:
  bool OpenDirectoryOf(const std::string& path);

  int directory_ = -1;
  std::string name_;
  std::string path_;
  std::string refusedLink_;
};

// Creates a new file, open for writing, in the open directory (that of the
// path given, whose final part is only the place); name receives the new file's
// name in it and path its path. The file is locked for as long as the
// descriptor stays open. Before creating it, files of this kind in that
// directory that are stale (nobody holds their lock and they were last written
// over a minute ago) are removed. Everything is done in the open directory, so
// no link is followed on the way. Returns the descriptor, or -1 with errno set.
int CreateUniqueFileBeside(int directory, const std::string& besidePath, std::string& name, std::string& path);

}  // namespace pc
