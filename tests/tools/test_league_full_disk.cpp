// A full disk under the league's files: a snapshot, the league's bulletins and
// page and its state are written through a temporary file and a rename, so a
// write that cannot be made whole leaves the old file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/temp_directory.h"
#include "support/text_files.h"
#include "tools/league_disk.h"

namespace {

// Unmounts the test's file system however the test ends.
struct Mounted {
  std::string path;
  ~Mounted() { umount2(path.c_str(), MNT_DETACH); }
};

TEST(LeagueFullDisk, AFileThatCannotBeWrittenWholeKeepsItsOldTextAndLeavesNoTemporary) {
  TempDirectory dir;
  std::string disk = dir.Path() + "/FULL";
  std::filesystem::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  Mounted mounted{disk};
  std::string path = disk + "/ALPHA-1-2.zlp";
  std::string why;
  ASSERT_TRUE(tools::WriteFileByRename(path, "old snapshot\n", why)) << why;
  int fd = open((disk + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, "f", 1) > 0) {
  }
  close(fd);

  for (tools::Durability durability : {tools::Durability::kSynced, tools::Durability::kRenamedOnly}) {
    EXPECT_FALSE(tools::WriteFileByRename(path, std::string(8192, 'n'), why, 0644, durability));
    EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;
    EXPECT_EQ(ReadText(path), "old snapshot\n");
    EXPECT_FALSE(std::filesystem::exists(disk + "/.ALPHA-1-2.zlp.tmp"));
  }
}

}  // namespace
