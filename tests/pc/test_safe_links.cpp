// Symbolic links at the end of a name the program writes through: followed only
// when the link belongs to the program's user or to the owner of its directory
// (the kernel's protected_symlinks rule, whatever that setting is), else error 70
// naming the link, with the file it points at untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "pc/services/dosfile.h"
#include "pc/services/program.h"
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

}  // namespace
