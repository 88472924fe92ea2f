// The Debian package: made by CPack from this build, unpacked with dpkg-deb into
// a directory of its own, and a whole game played with the program and screens
// it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door_calls.h"
#include "support/door_process.h"
#include "support/installed_programs.h"

namespace {

namespace fs = std::filesystem;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

TEST(Package, TheDebPlaysAGameFromWhereItUnpacks) {
  SKIP_UNLESS_INSTALLED("dpkg-deb", "dpkg");
  TempDirectory work;
  PipedRun arch = RunProgramWithPipes("dpkg", {"--print-architecture"});
  ASSERT_EQ(arch.status, 0) << arch.err;
  PipedRun pack = RunProgramWithPipes(
      "cpack", {"-G", "DEB", "--config", std::string(ZORBELLA_BUILD_DIR) + "/CPackConfig.cmake", "-B", work.Path()});
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  std::string deb = work.Path() + "/zorbella_2.07_" + Trimmed(arch.out) + ".deb";
  ASSERT_TRUE(fs::exists(deb)) << pack.out;

  std::string root = work.Path() + "/root";
  PipedRun unpack = RunProgramWithPipes("dpkg-deb", {"-x", deb, root});
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  for (const char* file : {"usr/bin/zorbella", "usr/share/zorbella/ZORWELC", "usr/share/zorbella/ZORWELCG",
                           "usr/share/zorbella/INSTRUC", "usr/share/zorbella/INSTRUCG",
                           "usr/share/zorbella/install-xtrn.ini", "usr/share/doc/zorbella/README.md"})
    EXPECT_TRUE(fs::exists(root + "/" + file)) << file;
  for (const auto& unit : fs::directory_iterator(fs::path(ZORBELLA_README).parent_path() / "contrib")) {
    if (unit.path().filename() != "systemd") continue;
    for (const auto& file : fs::directory_iterator(unit.path()))
      EXPECT_TRUE(fs::exists(root + "/usr/lib/systemd/system/" + file.path().filename().string()) ||
                  fs::exists(root + "/lib/systemd/system/" + file.path().filename().string()))
          << file.path();
  }

  // A door directory made as the README says: the screens copied, ZORBELL.CFG written.
  std::string doorDir = work.Path() + "/door";
  fs::create_directories(doorDir);
  for (const char* screen : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG"})
    fs::copy_file(root + "/usr/share/zorbella/" + screen, doorDir + "/" + screen);
  WriteText(doorDir + "/ZORBELL.CFG", "D:\r\nTest BBS\r\n0\r\nZORBUL.TXT\r\nZORBUL.ANS\r\nZORBUL.HTM\r\n");
  std::string nodeDir = PrepareNode(work.Path(), 1, "JOHN Q PUBLIC");
  EXPECT_EQ(PlayACall(doorDir, nodeDir, {}, root + "/usr/bin/zorbella"), 0) << ReadText(nodeDir + "/stderr.txt");
  EXPECT_EQ(RecordNames(ReadText(doorDir + "/ZORSCORE.DAT")), std::vector<std::string>{"JOHN Q PUBLIC"});
  EXPECT_TRUE(fs::exists(doorDir + "/ZORBUL.HTM"));
}

}  // namespace

namespace {

TEST(Package, CmakeInstallPutsTheProgramInBinAndTheScreensInShareZorbella) {
  TempDirectory prefix;
  PipedRun install = RunProgramWithPipes("cmake", {"--install", ZORBELLA_BUILD_DIR, "--prefix", prefix.Path()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  EXPECT_TRUE(fs::exists(prefix.Path() + "/bin/zorbella"));
  for (const char* screen : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG", "install-xtrn.ini"})
    EXPECT_EQ(ReadText(prefix.Path() + "/share/zorbella/" + screen),
              ReadText(fs::path(ZORBELLA_README).parent_path().string() +
                       (std::string(screen) == "install-xtrn.ini" ? "/contrib/synchronet/" : "/screens/") + screen))
        << screen;
  PipedRun version = RunProgramWithPipes(prefix.Path() + "/bin/zorbella", {"--version"});
  EXPECT_EQ(version.out, "zorbella 2.07\n");
}

}  // namespace
