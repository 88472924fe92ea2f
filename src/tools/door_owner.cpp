// Taking on the door directory's owner.
#include "tools/door_owner.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tools {

bool ActAsOwnerOf(const std::string& directory, std::string& message) {
  if (geteuid() != 0) return true;
  struct stat st {};
  if (stat(directory.c_str(), &st) != 0) {
    message = directory + ": " + std::strerror(errno);
    return false;
  }
  if (st.st_uid == 0) return true;
  // The group first, while still root; then the user, after which root is gone
  // for the rest of the run.
  if (setgroups(1, &st.st_gid) != 0 || setgid(st.st_gid) != 0 || setuid(st.st_uid) != 0) {
    message = "cannot act as the owner of " + directory + " (uid " + std::to_string(st.st_uid) + "): " +
              std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace tools
