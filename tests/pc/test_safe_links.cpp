// Symbolic links at the end of a name the program writes through: followed only
// when the link belongs to the program's user or to the owner of its directory
// (the kernel's protected_symlinks rule, whatever that setting is), else error 70
// naming the link, with the file it points at untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "pc/services/dosfile.h"
#include "pc/services/program.h"
#include "records/whole_file.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 12345;  // no account: only its number owns things

void WriteThrough(const std::string& path, pc::DosAccess access) {
  int handle = pc::DosOpen(path, access, pc::DosShare::DenyNone);
  pc::DosWrite(handle, "new");
  pc::DosClose(handle);
}

struct WriteCase {
  const char* name;
  void (*write)(const std::string& path);
};

const WriteCase kWrites[] = {
    {"Create", [](const std::string& path) { pc::DosClose(pc::DosCreate(path)); }},
    {"OpenReadWrite", [](const std::string& path) { WriteThrough(path, pc::DosAccess::ReadWrite); }},
    {"OpenWrite", [](const std::string& path) { WriteThrough(path, pc::DosAccess::Write); }},
    {"Append", [](const std::string& path) { pc::DosAppend(path, "a line\n"); }},
    {"CreateUniqueAndReplace",
     [](const std::string& path) {
       std::string temporary;
       int handle = pc::DosCreateUnique(path, temporary);
       pc::DosWrite(handle, "new text");
       pc::DosReplace(handle, path);
       pc::DosClose(handle);
     }},
};

class SafeLinks : public ::testing::TestWithParam<WriteCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "links of another user need root to make";
    shared = machine.Dir() + "/shared";
    victim = machine.Dir() + "/victim.txt";
    fs::create_directory(shared);
    machine.WriteFile("victim.txt", "precious");
    link = shared + "/ZORBULL.TXT";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), kOtherUser, kOtherUser), 0);
  }

  // The run-time error the write ends in (0 for none), its detail in detail.
  int ErrorOf(const std::function<void()>& write) {
    try {
      write();
    } catch (const pc::RuntimeError& error) {
      detail = error.detail;
      return error.number;
    }
    return 0;
  }

  pc::TestMachine machine;
  std::string shared, victim, link, detail;
};

// A world-writable, sticky directory of root's (a /tmp) where another user has
// planted a link to a file of the door's user.
TEST_P(SafeLinks, ALinkPlantedByAnotherUserIsRefusedAndItsTargetStays) {
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  EXPECT_EQ(ErrorOf([&] { GetParam().write(link); }), pc::kErrPermissionDenied);
  EXPECT_NE(detail.find(link), std::string::npos) << detail;
  EXPECT_NE(detail.find("symbolic link"), std::string::npos) << detail;
  EXPECT_EQ(machine.ReadFile("victim.txt"), "precious");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
}

// The same link in a directory that user owns: he could replace the file there
// anyway, so his link is followed.
TEST_P(SafeLinks, ALinkOfTheDirectorysOwnerIsFollowed) {
  ASSERT_EQ(chown(shared.c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(ErrorOf([&] { GetParam().write(link); }), 0) << detail;
  EXPECT_NE(machine.ReadFile("victim.txt"), "precious");
  EXPECT_TRUE(fs::is_symlink(link));
}

// Another user replaces a directory in the middle of the path with a link to a
// directory of the door's user: refused as a link at the end is, and named.
TEST_P(SafeLinks, ALinkPlantedInTheMiddleOfThePathIsRefusedAndNamed) {
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  std::string private_ = machine.Dir() + "/private";
  fs::create_directory(private_);
  machine.WriteFile("private/ZORBULL.TXT", "precious");
  std::string middle = shared + "/boards";
  ASSERT_EQ(symlink(private_.c_str(), middle.c_str()), 0);
  ASSERT_EQ(lchown(middle.c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(ErrorOf([&] { GetParam().write(middle + "/ZORBULL.TXT"); }), pc::kErrPermissionDenied);
  EXPECT_NE(detail.find(middle + ": a symbolic link owned by another user"), std::string::npos) << detail;
  EXPECT_EQ(machine.ReadFile("private/ZORBULL.TXT"), "precious");
  EXPECT_EQ(std::distance(fs::directory_iterator(private_), fs::directory_iterator()), 1);
}

// A link of the door's own user in the middle is followed, as at the end.
TEST_P(SafeLinks, ALinkOfTheDoorsUserInTheMiddleIsFollowed) {
  std::string private_ = machine.Dir() + "/private";
  fs::create_directory(private_);
  machine.WriteFile("private/ZORBULL.TXT", "old");
  std::string middle = shared + "/boards";
  ASSERT_EQ(symlink("../private", middle.c_str()), 0);
  EXPECT_EQ(ErrorOf([&] { GetParam().write(middle + "/ZORBULL.TXT"); }), 0) << detail;
  EXPECT_NE(machine.ReadFile("private/ZORBULL.TXT"), "old");
}

INSTANTIATE_TEST_SUITE_P(Files, SafeLinks, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SafeLinksRead, AFileOnlyReadIsOpenedThroughAnyLink) {
  if (geteuid() != 0) GTEST_SKIP() << "links of another user need root to make";
  pc::TestMachine machine;
  machine.WriteFile("drop.txt", "drop file");
  std::string link = machine.Dir() + "/DOOR.SYS";
  ASSERT_EQ(symlink((machine.Dir() + "/drop.txt").c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), kOtherUser, kOtherUser), 0);
  int handle = pc::DosOpen(link, pc::DosAccess::Read, pc::DosShare::DenyNone);
  EXPECT_EQ(pc::DosLineInput(handle), "drop file");
  pc::DosClose(handle);
}

void ReplaceWith(const std::string& path, const std::string& text) {
  std::string temporary;
  int handle = pc::DosCreateUnique(path, temporary);
  pc::DosWrite(handle, text);
  pc::DosReplace(handle, path);
  pc::DosClose(handle);
}

// A file planted with set-user-ID, set-group-ID and sticky bits: its
// replacement keeps the permission bits and nothing more.
TEST(SafeReplace, AReplacedFileKeepsOnlyThePermissionBitsOfTheOld) {
  pc::TestMachine machine;
  machine.WriteFile("ZORBUL.TXT", "old");
  std::string path = machine.Dir() + "/ZORBUL.TXT";
  ASSERT_EQ(chmod(path.c_str(), 07777), 0);
  ReplaceWith(path, "new");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0777u);
  EXPECT_EQ(machine.ReadFile("ZORBUL.TXT"), "new");
}

// In a sticky directory a file of another user, writable by all, cannot be
// replaced by the door's user: the error says why, not "read-only".
// Root (a sysop's tool) rewriting a bulletin of the door's user leaves it the
// door user's, whoever owns the directory it stands in.
TEST(SafeReplace, AFileReplacedByRootKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
  pc::TestMachine machine;
  machine.WriteFile("ZORBUL.TXT", "old");
  std::string path = machine.Dir() + "/ZORBUL.TXT";
  ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ReplaceWith(path, "new");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOtherUser);
  EXPECT_EQ(st.st_gid, kOtherUser);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(machine.ReadFile("ZORBUL.TXT"), "new");
}

TEST(SafeReplace, ARenameRefusedInAStickyDirectorySaysSo) {
  if (geteuid() != 0) GTEST_SKIP() << "two users need root to make";
  pc::TestMachine machine;
  ASSERT_EQ(chmod(machine.Dir().c_str(), 0755), 0);
  std::string shared = machine.Dir() + "/shared";
  fs::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  machine.WriteFile("shared/ZORBUL.TXT", "theirs");
  std::string path = shared + "/ZORBUL.TXT";
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0);
  int said[2];
  ASSERT_EQ(pipe(said), 0);
  pid_t child = fork();
  if (child == 0) {
    close(said[0]);
    if (setgid(kOtherUser + 1) != 0 || setuid(kOtherUser + 1) != 0) _exit(2);
    std::string detail = "no error";
    try {
      WriteWholeFile(path, "door's");  // as the bulletins are written
    } catch (const pc::RuntimeError& error) {
      detail = std::to_string(error.number) + " " + error.detail;
    }
    (void)!write(said[1], detail.data(), detail.size());
    _exit(0);
  }
  close(said[1]);
  std::string detail;
  char buffer[512];
  for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;) detail.append(buffer, static_cast<size_t>(n));
  close(said[0]);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(detail.rfind("70 ", 0), 0u) << detail;
  EXPECT_NE(detail.find("another user's file in a sticky directory"), std::string::npos) << detail;
  EXPECT_EQ(machine.ReadFile("shared/ZORBUL.TXT"), "theirs");
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
}

}  // namespace
