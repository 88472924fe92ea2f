// Directory reads on the host: the entries, and a read that fails told apart
// from a directory that holds nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pc/services/host_directory.h"
#include "pc/services/sysop_notes.h"
#include "pc/services/dos_names.h"
#include "support/temp_directory.h"
#include "support/text_files.h"

namespace {

constexpr uid_t kNobody = 65534;

// Runs the check in a child process as a user the permission bits apply to (the
// test may run as root, who may read any directory); true when it held.
bool HoldsAsAnotherUser(const std::function<bool()>& check) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(HostDirectory, ReadsEveryNameButDotAndDotDot) {
  TempDirectory dir;
  WriteText(dir.Path() + "/ZORWELC", "x");
  WriteText(dir.Path() + "/zorbell.cfg", "x");
  std::vector<std::string> names;
  std::string reason;
  ASSERT_TRUE(pc::ReadDirectoryNames(dir.Path(), names, reason)) << reason;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ZORWELC", "zorbell.cfg"}));
}

TEST(HostDirectory, AMissingDirectoryIsAFailureWithItsCause) {
  TempDirectory dir;
  std::vector<std::string> names;
  std::string reason;
  EXPECT_FALSE(pc::ReadDirectoryNames(dir.Path() + "/GONE", names, reason));
  EXPECT_EQ(reason, "cannot read the directory " + dir.Path() + "/GONE: No such file or directory");
  pc::ClearSysopNotes();
  EXPECT_TRUE(pc::DirectoryNamesNotingFailure(dir.Path() + "/GONE").empty());
  EXPECT_TRUE(pc::SysopNotesWritten().empty()) << "a directory that is not there is nothing to note";
}

// A directory the door's user may pass through but not read: a screen asked for
// in another case is not found, and the sysop is told why, once.
TEST(HostDirectory, AnUnreadableDirectoryIsNotedForTheSysopOnce) {
  TempDirectory dir;
  std::string screens = dir.Path() + "/SCREENS";
  ASSERT_EQ(mkdir(screens.c_str(), 0700), 0);
  WriteText(screens + "/ZORWELC", "x");
  chmod(screens.c_str(), 0311);  // no one reads it, not even its owner
  chmod(dir.Path().c_str(), 0755);
  EXPECT_TRUE(HoldsAsAnotherUser([&] {
    std::vector<std::string> names;
    std::string reason;
    if (pc::ReadDirectoryNames(screens, names, reason)) return false;
    if (reason != "cannot read the directory " + screens + ": Permission denied") return false;
    pc::ClearSysopNotes();
    pc::ResolveHostPath(screens + "/zorwelc");
    pc::ResolveHostPath(screens + "/instruc");
    const std::vector<std::string>& notes = pc::SysopNotesWritten();
    return notes == std::vector<std::string>{reason};
  }));
}

}  // namespace
